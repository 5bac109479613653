/*
 * Applies layout values from kjsz.ini or the dict_sx table to the weighing screen's controls, and
 * reads a control's current values back for the designer. Each control is mapped to Qt palette
 * roles by its widget class. The classes that paint on Base come first, then buttons, and
 * everything else paints on Window. applyToWidget does the work for one control, and the pass
 * functions loop over weighingScreenControls(), gathering skipped values and a notice into a
 * PassResult. ApplyScreenLayout picks the store by scale mode and reports problems in the status
 * line, the error log and a message box.
 */
#include "weylan/weighing/forms/screenlayout.h"

#include "platform/base/msg.h"
#include "platform/db/dberror.h"
#include "weylan/core/mdpublic.h"
#include "weylan/core/unitdm.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QStatusBar>
#include <QTextEdit>
#include <QVBoxLayout>

namespace Layout {
namespace {
// The palette role of a system colour index.
QPalette::ColorRole systemRole(int index)
{
    // Several indexes share a role; any index not listed falls back to Window.
    switch (index) {
    case 5: return QPalette::Base;             // window background
    case 6: return QPalette::Shadow;           // window frame
    case 7: return QPalette::WindowText;       // menu text
    case 8: return QPalette::Text;             // window text
    case 2:
    case 13: return QPalette::Highlight;
    case 9:
    case 14: return QPalette::HighlightedText;
    case 15: return QPalette::Button;          // button face
    case 16: return QPalette::Dark;            // button shadow
    case 18: return QPalette::ButtonText;
    case 20: return QPalette::Light;
    case 21: return QPalette::Shadow;
    case 22: return QPalette::Midlight;
    case 23: return QPalette::ToolTipText;
    case 24: return QPalette::ToolTipBase;
    case 3:
    case 10:
    case 11:
    case 17: return QPalette::Mid;
    case 12: return QPalette::Dark;
    default: return QPalette::Window;
    }
}

bool paintsOnBase(const QWidget* w)
{
    // Editors and item views draw their text on Base; textRole and backgroundRole test this before
    // the button check.
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w) || qobject_cast<const QTextEdit*>(w)
        || qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QAbstractItemView*>(w);
}

// A push or tool button paints its face and caption with the button roles; a check box or radio
// button writes its caption on the window behind it, as a label does.
bool paintsAsButton(const QWidget* w)
{
    return qobject_cast<const QAbstractButton*>(w) && !qobject_cast<const QCheckBox*>(w) && !qobject_cast<const QRadioButton*>(w);
}

QString captionOf(const QWidget* w)
{
    // Label, then button, then group box; any other widget has no caption, and setCaption leaves
    // it untouched.
    if (auto* l = qobject_cast<const QLabel*>(w))
        return l->text();
    if (auto* b = qobject_cast<const QAbstractButton*>(w))
        return b->text();
    if (auto* g = qobject_cast<const QGroupBox*>(w))
        return g->title();
    return {};
}

void setCaption(QWidget* w, const QString& text)
{
    if (auto* l = qobject_cast<QLabel*>(w))
        l->setText(text);
    else if (auto* b = qobject_cast<QAbstractButton*>(w))
        b->setText(text);
    else if (auto* g = qobject_cast<QGroupBox*>(w))
        g->setTitle(text);
}

std::optional<bool> readOnlyOf(const QWidget* w)
{
    if (auto* e = qobject_cast<const QLineEdit*>(w))
        return e->isReadOnly();
    if (auto* t = qobject_cast<const QTextEdit*>(w))
        return t->isReadOnly();
    if (auto* t = qobject_cast<const QPlainTextEdit*>(w))
        return t->isReadOnly();
    // An item view counts as read-only only when it has no edit trigger at all; widgets with no
    // read-only notion give nullopt, so seedValues writes no 只读 row for them.
    if (auto* v = qobject_cast<const QAbstractItemView*>(w))
        return v->editTriggers() == QAbstractItemView::NoEditTriggers;
    return std::nullopt;
}

void makeReadOnly(QWidget* w)
{
    if (auto* e = qobject_cast<QLineEdit*>(w))
        e->setReadOnly(true);
    else if (auto* t = qobject_cast<QTextEdit*>(w))
        t->setReadOnly(true);
    else if (auto* t = qobject_cast<QPlainTextEdit*>(w))
        t->setReadOnly(true);
    else if (auto* v = qobject_cast<QAbstractItemView*>(w))
        v->setEditTriggers(QAbstractItemView::NoEditTriggers);
}

QWidget* controlUnder(QWidget* form, const QString& name)
{
    // findChild searches every descendant by object name, not only direct children.
    return form->findChild<QWidget*>(name);
}

// The status line where the layout reports on the weighing screen, made once.
QStatusBar* statusLine(QWidget* form)
{
    if (auto* bar = form->findChild<QStatusBar*>(QStringLiteral("LayoutStatus")))
        return bar;
    auto* outer = qobject_cast<QVBoxLayout*>(form->layout());
    // Only a form whose top layout is a QVBoxLayout gets a status line; otherwise callers skip the
    // status message and the progress bar.
    if (!outer)
        return nullptr;
    auto* bar = new QStatusBar(form);
    bar->setObjectName(QStringLiteral("LayoutStatus"));
    bar->setSizeGripEnabled(false);
    auto* progress = new QProgressBar(bar);
    progress->setObjectName(QStringLiteral("pb_layout"));
    // Kept hidden; ApplyScreenLayout shows it only for the duration of a table pass.
    progress->hide();
    bar->addPermanentWidget(progress);
    outer->addWidget(bar);
    return bar;
}
}

QPalette::ColorRole textRole(const QWidget* w)
{
    if (paintsOnBase(w))
        return QPalette::Text;
    if (paintsAsButton(w))
        return QPalette::ButtonText;
    return QPalette::WindowText;
}

QPalette::ColorRole backgroundRole(const QWidget* w)
{
    if (paintsOnBase(w))
        return QPalette::Base;
    if (paintsAsButton(w))
        return QPalette::Button;
    return QPalette::Window;
}

QString captionText(const QWidget* w)
{
    return captionOf(w);
}

QColor toColor(const Colour& c)
{
    // A system colour is read from the application palette at call time, so it follows the current
    // palette.
    if (c.system)
        return QApplication::palette().color(systemRole(c.index));
    return QColor(c.r, c.g, c.b);
}

std::int32_t colourNumber(const QColor& c)
{
    return colourValue(c.red(), c.green(), c.blue());
}

void applyToWidget(QWidget* w, Kind kind, const ControlLayout& l, bool design)
{
    if (!w)
        return;
    // Hiding wins over every other value, and nothing else is applied to a hidden control.
    if (l.hide) {
        w->setVisible(false);
        return;
    }
    // When show is not set, no other value is applied.
    if (!l.show)
        return;
    const Publishes p = publishes(kind);
    if (l.caption && p.caption)
        setCaption(w, *l.caption);
    if (l.left || l.top || l.height || l.width) {
        // a control arranged by a layout (the tool bar's buttons) leaves it, or the layout would
        // put it back at its next pass
        if (QWidget* parent = w->parentWidget())
            if (QLayout* lay = parent->layout(); lay && lay->indexOf(w) >= 0) {
                // Activating first makes the geometry the one the layout last gave, so values
                // missing from the store keep the on-screen position.
                lay->activate();
                const QRect placed = w->geometry();
                lay->removeWidget(w);
                w->setGeometry(placed);
            }
        const QRect g = w->geometry();
        // Each missing value keeps the current one, and a negative width or height is clamped to 0
        // (width -5 becomes 0).
        w->setGeometry(l.left.value_or(g.x()), l.top.value_or(g.y()), std::max(0, l.width.value_or(g.width())),
                       std::max(0, l.height.value_or(g.height())));
    }
    if (p.font && (l.fontName || l.fontSize || l.fontStyle)) {
        QFont f = w->font();
        // A blank family name and a size of 0 or less are ignored; a style sets all four flags at
        // once.
        if (l.fontName && !l.fontName->trimmed().isEmpty())
            f.setFamily(*l.fontName);
        if (l.fontSize && *l.fontSize > 0)
            f.setPointSize(*l.fontSize);
        if (l.fontStyle) {
            f.setBold(l.fontStyle->bold);
            f.setItalic(l.fontStyle->italic);
            f.setUnderline(l.fontStyle->underline);
            f.setStrikeOut(l.fontStyle->strikeOut);
        }
        w->setFont(f);
    }
    if (p.font && l.fontColor) {
        QPalette pal = w->palette();
        pal.setColor(textRole(w), toColor(*l.fontColor));
        w->setPalette(pal);
    }
    // the colour the control already has changes nothing: a control on a panel stays see-through
    if (p.color && l.color && toColor(*l.color) != w->palette().color(backgroundRole(w))) {
        QPalette pal = w->palette();
        pal.setColor(backgroundRole(w), toColor(*l.color));
        w->setPalette(pal);
        // setBackgroundRole is made explicit, so the Window colour just set is the one the control
        // fills with.
        if (backgroundRole(w) == QPalette::Window) {
            // a check box fills with the button role unless told otherwise
            w->setBackgroundRole(QPalette::Window);
            if (!(p.transparent && l.transparent.value_or(false)))
                w->setAutoFillBackground(true);
        }
    }
    if (l.enabled)
        w->setEnabled(*l.enabled);
    // only ever towards read-only: a weight, an amount or the scale display stays untypeable
    if (p.readOnly && l.readOnly.value_or(false))
        makeReadOnly(w);
    if (p.transparent && l.transparent)
        w->setAutoFillBackground(!*l.transparent);
    // In design, 可视 "true" also shows the control; without design a control hidden beforehand
    // stays as it was.
    if (design)
        w->setVisible(true);
}

QList<Entry> seedValues(const QWidget* w, Kind kind)
{
    // Rows follow the designer's order; the font colour is a decimal number, while the fill colour
    // goes through hexText.
    QList<Entry> out;
    auto add = [&out](Key k, const QString& v) { out.append({keyText(k), v}); };
    const QRect g = w->geometry();
    add(Key::Left, QString::number(g.x()));
    add(Key::Top, QString::number(g.y()));
    add(Key::Height, QString::number(g.height()));
    add(Key::Width, QString::number(g.width()));
    const QFont f = w->font();
    add(Key::FontName, f.family());
    add(Key::FontSize, QString::number(f.pointSize()));
    add(Key::FontColor, QString::number(colourNumber(w->palette().color(textRole(w)))));
    add(Key::FontStyle, QString::number(fontStyleCode({f.bold(), f.italic(), f.underline(), f.strikeOut()})));
    add(Key::Color, hexText(colourNumber(w->palette().color(backgroundRole(w)))));
    if (seedsCaption(kind)) {
        add(Key::Caption, captionOf(w));
        add(Key::Transparent, QStringLiteral("1"));
    }
    if (publishes(kind).readOnly)
        if (const std::optional<bool> ro = readOnlyOf(w))
            add(Key::ReadOnly, flagText(*ro));
    // isHidden is used rather than isVisible, so a control inside a hidden panel still seeds as
    // visible.
    add(Key::Visible, flagText(!w->isHidden()));
    add(Key::Enabled, flagText(w->isEnabled()));
    return out;
}

PassResult ApplyIniLayout(QWidget* form, const QString& path, bool design, const QStringList& skip)
{
    PassResult r;
    const std::optional<Entries> all = readIni(path);
    // A missing file leaves applied false and touches no control.
    if (!all) {
        r.notice = missingIniNotice(path);
        return r;
    }
    r.applied = true;
    for (const ScreenControl& c : weighingScreenControls()) {
        if (!iniHandles(c.kind) || skip.contains(c.name))
            continue;
        QWidget* w = controlUnder(form, c.name);
        if (!w)
            continue;
        // Controls that wait for a layout are applied as in design, so 可视 "true" shows them on the
        // weighing screen too.
        applyToWidget(w, c.kind, fromIni(c.name, iniSection(*all, c.name), &r.problems), design || waitsForLayout(c.name));
        // handled counts only the controls actually found under the form.
        ++r.handled;
    }
    return r;
}

PassResult ApplyTableLayout(QWidget* form, DbConnection& c, QProgressBar* progress)
{
    PassResult r;
    Entries all;
    // Only DbError is caught; the notice's first line is what ApplyScreenLayout shows in the
    // status line.
    try {
        all = readTable(c);
    } catch (const DbError& e) {
        r.notice = QStringLiteral("读取界面布局（dict_sx）失败，称重界面按默认布局显示。\n") + e.message();
        return r;
    }
    r.applied = true;
    const QList<ScreenControl>& controls = weighingScreenControls();
    if (progress) {
        // The range counts every screen control, including those the table does not handle, so the
        // bar ends full after the last one.
        progress->setRange(0, int(controls.size()));
        progress->setValue(0);
    }
    int index = 0;
    for (const ScreenControl& sc : controls) {
        ++index;
        if (tableHandles(sc.kind))
            if (QWidget* w = controlUnder(form, sc.name)) {
                applyToWidget(w, sc.kind, fromTable(sc.name, all.value(sc.name), &r.problems), waitsForLayout(sc.name));
                ++r.handled;
            }
        if (progress)
            progress->setValue(index);
    }
    return r;
}

PassResult ApplyControlRows(QWidget* form, const QString& control, DbConnection& c, bool design)
{
    PassResult r;
    const std::optional<ScreenControl> sc = screenControl(control);
    QWidget* w = sc ? controlUnder(form, control) : nullptr;
    // An unknown control name or a missing widget returns applied false with no notice.
    if (!w)
        return r;
    try {
        // A read failure leaves applied false and sets handled to 0, with the error in notice.
        applyToWidget(w, sc->kind, fromTable(control, readTableRows(c, control), &r.problems), design);
    } catch (const DbError& e) {
        r.notice = e.message();
        return r;
    }
    r.applied = true;
    r.handled = 1;
    return r;
}

void ApplyScreenLayout(QWidget* form, const QString& scaleMode)
{
    PassResult r;
    if (scaleMode == QLatin1String("1")) {
        r = ApplyIniLayout(form, iniPath());
    } else if (scaleMode == QLatin1String("2")) {
        // Without the data module there is no connection, so the table layout is skipped silently.
        if (!DM)
            return;
        QStatusBar* bar = statusLine(form);
        auto* progress = bar ? bar->findChild<QProgressBar*>(QStringLiteral("pb_layout")) : nullptr;
        if (progress)
            progress->show();
        r = ApplyTableLayout(form, DM->mainConnect, progress);
        if (progress)
            progress->hide();
    } else {
        return;
    }
    // The full notice goes to the error log; the status line shows only its first line.
    if (!r.notice.isEmpty()) {
        WriteErrorLog(r.notice, QStringLiteral("ApplyScreenLayout"), QStringLiteral("称重界面布局未应用"));
        if (QStatusBar* bar = statusLine(form))
            bar->showMessage(r.notice.section(QLatin1Char('\n'), 0, 0));
    }
    // All skipped values are collected into one warning box, shown even after a notice.
    if (!r.problems.isEmpty())
        Msg::box(Msg::applicationTitle(), problemsMessage(r.problems), Msg::Ok, Msg::Icon::Warning);
}
}
