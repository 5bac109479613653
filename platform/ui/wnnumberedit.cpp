/*
 * A QLineEdit for one decimal number. filterKey checks every typed, keypad or input-method
 * character against the text it would produce, and pasteChecked guards each paste route. setValue
 * clamps and formats through fixedText; value reads the text back leniently, and strictNumber
 * reads it strictly. focusInEvent saves the value that Escape and a failed focusOutEvent restore.
 * setDigits, setMinimum and setMaximum re-run setValue(value()) so the text follows the new
 * limits.
 */
#include "platform/ui/wnnumberedit.h"

#include "platform/base/msg.h"
#include "platform/base/numtext.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <cmath>

namespace {
constexpr QChar kPoint = QLatin1Char('.');
constexpr QChar kMinus = QLatin1Char('-');
constexpr int kMaxDigits = 18;
}

TWNNumberEdit::TWNNumberEdit(QWidget* parent)
    : QLineEdit(parent)
{
    setAcceptDrops(false); // a dropped text would pass no filter
    setValue(0);
}

bool TWNNumberEdit::strictNumber(const QString& text, double* v)
{
    bool ok = false;
    const double d = NumText::toFloat(text, &ok);
    if (ok && v)
        *v = d;
    return ok;
}

QString TWNNumberEdit::fixedText(double v) const
{
    QString s = NumText::fixed(v, m_digits);
    // Drops the sign of a value that rounds to zero. For "-0.00", three zeros plus the point make
    // 4, which equals size - 1, so the minus goes.
    if (s.startsWith(kMinus) && s.mid(1).count(QLatin1Char('0')) + (s.contains(kPoint) ? 1 : 0) == s.size() - 1)
        s.remove(0, 1); // no "-0.0"
    return s;
}

void TWNNumberEdit::showError() const
{
    if (!m_errorMessage.isEmpty())
        Msg::showMessage(m_errorMessage);
}

void TWNNumberEdit::setValue(double v)
{
    // Written as a negated <= so that NaN, which fails every comparison, is also replaced by the
    // maximum.
    if (!(v <= m_max)) { // also a value that is no number
        showError();
        v = m_max;
    }
    if (v < m_min) {
        showError();
        v = m_min;
    }
    QString text = fixedText(v);
    // Without autoFormat, trailing decimal zeros are removed, then a bare point: "12.300" becomes
    // "12.3" and "12.000" becomes "12".
    if (!m_autoFormat && text.contains(kPoint)) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(kPoint))
            text.chop(1);
    }
    setText(text);
}

double TWNNumberEdit::value() const
{
    QString t = text();
    if (t.isEmpty() || t == QString(kMinus) || t == QString(kPoint))
        t = QStringLiteral("0");
    double v = 0;
    if (!strictNumber(t, &v))
        return m_min;
    return std::clamp(v, m_min, m_max);
}

bool TWNNumberEdit::setAutoFormat(bool on)
{
    if (on == m_autoFormat)
        return true;
    m_autoFormat = on;
    double v = 0;
    if (!strictNumber(text(), &v))
        return false;
    setValue(v);
    return true;
}

void TWNNumberEdit::setDigits(int digits)
{
    digits = std::clamp(digits, 0, kMaxDigits);
    if (digits == m_digits)
        return;
    m_digits = digits;
    setValue(value());
}

void TWNNumberEdit::setMinimum(double min)
{
    if (min == m_min)
        return;
    if (min > m_max)
        Msg::showMessage(QStringLiteral("最小值不能够大于最大值!"));
    else
        m_min = min;
    // Runs even when the new minimum was refused, re-clamping the current text to the limits that
    // were kept.
    setValue(value());
}

void TWNNumberEdit::setMaximum(double max)
{
    if (max == m_max)
        return;
    if (max < m_min)
        Msg::showMessage(QStringLiteral("最大值不能够小于最小值!"));
    else
        m_max = max;
    setValue(value());
}

TWNNumberEdit::Key TWNNumberEdit::filterKey(QChar key)
{
    emit keyPressed(key);
    const QString t = text();
    // The candidate text is built as if `key` replaced the selection or went in at the cursor.
    // rest is the text without the selection; typed is the text with the key.
    const int selStart = hasSelectedText() ? selectionStart() : cursorPosition();
    const int selEnd = selStart + (hasSelectedText() ? int(selectedText().size()) : 0);
    const QString before = t.left(selStart);
    const QString after = t.mid(selEnd, 500);
    const QString rest = before + after;
    const QString typed = before + key + after;
    const bool isDigit = key >= QLatin1Char('0') && key <= QLatin1Char('9');
    if (!isDigit && key != kPoint && key != kMinus)
        return Key::Reject;
    if (key == kPoint && (rest.contains(kPoint) || m_digits == 0))
        return Key::Reject;
    // A minus needs a negative minimum, must be the only one, and must land at the front.
    if (key == kMinus && (rest.contains(kMinus) || m_min >= 0))
        return Key::Reject;
    // Counts the decimals the typed text would have. With Digits 2, "12.3" plus 4 gives "12.34":
    // the point is at 2, and 5-2-1 = 2, so it is taken. A further 5 would make 3 decimals and is
    // refused.
    if (const qsizetype point = typed.indexOf(kPoint); point >= 0 && typed.size() - point - 1 > m_digits)
        return Key::Reject;
    if (key == kMinus && typed.indexOf(kMinus) != 0)
        return Key::Reject;
    // A lone minus or point becomes "-0" or "0.0" with the final zero selected, so the next digit
    // replaces it. Done tells the caller the text is already set.
    if (typed == QString(kMinus)) {
        setText(QStringLiteral("-0"));
        setSelection(1, 1);
        return Key::Done;
    }
    if (typed == QString(kPoint)) {
        setText(QStringLiteral("0.0"));
        setSelection(2, 1);
        return Key::Done;
    }
    return Key::Accept;
}

void TWNNumberEdit::keyPressEvent(QKeyEvent* e)
{
    // The paste shortcut goes through the same number check as the menu's paste.
    if (e->matches(QKeySequence::Paste)) {
        pasteChecked();
        return;
    }
    const QString t = e->text();
    if (t.size() != 1 || (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        QLineEdit::keyPressEvent(e); // moves, deletes, shortcuts: no typed character
        return;
    }
    const QChar key = t[0];
    // the numeric keypad's decimal key types the point whatever the keyboard layout gives it (","
    // on many); a "," of the main keyboard is refused like any other character (it may be meant
    // as a thousands separator, so it is never read as the point)
    if ((e->modifiers() & Qt::KeypadModifier) && key == QLatin1Char(',')) {
        if (filterKey(kPoint) == Key::Accept)
            insert(QString(kPoint));
        e->accept();
        return;
    }
    // Escape puts back the value from when the edit got the focus and selects it before the base
    // class sees the key.
    if (key.unicode() == 27) {
        emit keyPressed(key);
        setValue(m_savedValue);
        selectAll();
        QLineEdit::keyPressEvent(e);
        return;
    }
    // Other control characters, such as backspace, Return and Tab, pass to the base class
    // unfiltered but still raise keyPressed.
    if (key.unicode() < 32) {
        emit keyPressed(key);
        QLineEdit::keyPressEvent(e);
        return;
    }
    if (filterKey(key) == Key::Accept)
        QLineEdit::keyPressEvent(e);
    else
        e->accept();
}

// Characters from an input method go through the same filter one by one.
void TWNNumberEdit::inputMethodEvent(QInputMethodEvent* e)
{
    const QString commit = e->commitString();
    for (const QChar c : commit)
        if (filterKey(c) == Key::Accept)
            insert(QString(c));
    e->accept();
}

void TWNNumberEdit::pasteChecked()
{
    const QString clip = QGuiApplication::clipboard()->text();
    if (isReadOnly() || !strictNumber(clip, nullptr)) {
        QApplication::beep();
        return;
    }
    insert(clip);
}

void TWNNumberEdit::contextMenuEvent(QContextMenuEvent* e)
{
    QPointer<QMenu> menu = createStandardContextMenu();
    // The standard menu's paste action, found by its object name, is rewired from the plain paste
    // to pasteChecked.
    if (QAction* paste = menu->findChild<QAction*>(QStringLiteral("edit-paste"))) {
        disconnect(paste, &QAction::triggered, nullptr, nullptr);
        connect(paste, &QAction::triggered, this, &TWNNumberEdit::pasteChecked);
    }
    menu->exec(e->globalPos());
    delete menu;
}

// The middle button pastes the selection on X11: not in this edit.
void TWNNumberEdit::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::MiddleButton) {
        e->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(e);
}

void TWNNumberEdit::focusInEvent(QFocusEvent* e)
{
    m_savedValue = value();
    QLineEdit::focusInEvent(e);
}

void TWNNumberEdit::focusOutEvent(QFocusEvent* e)
{
    const QString taken = text();
    QLineEdit::focusOutEvent(e);
    // Another window or a pop-up taking the focus is no exit from the edit.
    if (e->reason() == Qt::ActiveWindowFocusReason || e->reason() == Qt::PopupFocusReason)
        return;
    double v = 0;
    if (!strictNumber(taken, &v) || v < m_min || v > m_max) {
        showError();
        setValue(m_savedValue);
        selectAll();
        QPointer<TWNNumberEdit> self(this);
        // The call is queued so the focus is taken back after the move to the other widget is
        // done. The QPointer skips it if the edit was destroyed in the meantime.
        QMetaObject::invokeMethod(this, [self] {
            if (self) {
                self->setFocus(Qt::OtherFocusReason);
                self->selectAll();
            }
        }, Qt::QueuedConnection);
        return;
    }
    // A valid text is rewritten with Digits decimals, then read back and passed through setValue,
    // which trims zeros when autoFormat is off. With Digits 2, "3.5" gives "3.50", or "3.5" again
    // without autoFormat.
    setText(fixedText(value()));
    double rounded = 0;
    if (strictNumber(text(), &rounded))
        setValue(rounded);
}
