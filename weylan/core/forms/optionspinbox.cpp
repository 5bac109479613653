/*
 * Keeps an option text that the spin box cannot hold as a number by using the value one below the
 * range as a marker. setStoredText lowers the minimum to reach that value. textFromValue,
 * valueFromText and validate map between the marker and the text, and updateNote explains it in a
 * label. With a range of 1 to 10 and a stored "abc", the minimum becomes 0 and the value 0 shows
 * "abc". Stepping to 1 makes storedText "1", and stepping back to 0 shows "abc" again.
 */
#include "weylan/core/forms/optionspinbox.h"

#include <QLabel>

OptionSpinBox::OptionSpinBox(int low, int high, QWidget* parent)
    : QSpinBox(parent), m_low(low), m_high(high), m_note(new QLabel(parent))
{
    setRange(low, high);
    m_note->hide();
    connect(this, &QSpinBox::valueChanged, this, [this] { updateNote(); });
}

void OptionSpinBox::setStoredText(const QString& text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    if (ok && n >= m_low && n <= m_high) {
        // A valid number drops the kept text and restores the real minimum, so the marker value
        // can no longer be reached.
        m_stored.reset();
        setMinimum(m_low);
        setValue(n);
    } else {
        m_stored = text;
        // one step below the range stands for the stored text
        setMinimum(m_low - 1);
        setValue(m_low - 1);
    }
    // Called directly because setValue emits valueChanged only when the value actually changes.
    updateNote();
}

QString OptionSpinBox::storedText() const
{
    return showsStoredText() ? *m_stored : QString::number(value());
}

QString OptionSpinBox::textFromValue(int value) const
{
    if (m_stored && value == m_low - 1)
        return *m_stored;
    return QSpinBox::textFromValue(value);
}

int OptionSpinBox::valueFromText(const QString& text) const
{
    if (m_stored && text == *m_stored)
        return m_low - 1;
    return QSpinBox::valueFromText(text);
}

QValidator::State OptionSpinBox::validate(QString& input, int& pos) const
{
    if (m_stored && input == *m_stored)
        return QValidator::Acceptable;
    return QSpinBox::validate(input, pos);
}

void OptionSpinBox::updateNote()
{
    const bool shown = showsStoredText();
    QString text;
    if (shown)
        text = (m_stored->isEmpty() ? QStringLiteral("存储的值为空") : QStringLiteral("存储的值“") + *m_stored + QStringLiteral("”"))
               + QStringLiteral("，不是%1到%2之间的整数，不改动时原样保留").arg(m_low).arg(m_high);
    m_note->setText(text);
    setToolTip(text);
    // The note stays hidden while the box itself is hidden, even when a stored text is in use.
    m_note->setVisible(shown && !isHidden());
}
