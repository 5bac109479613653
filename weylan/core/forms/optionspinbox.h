#pragma once
#include <QSpinBox>
#include <optional>

class QLabel;

// A spin box over an option stored as text. A stored whole number within the box's range is
// shown as that number; any other stored text (a fraction, a number beyond the range, an empty
// text) is shown as it stands, the range is named beside the box, and the text is given back
// unchanged until the operator sets a number. Stepping below the range's lowest number shows the
// stored text again.
class OptionSpinBox : public QSpinBox {
    Q_OBJECT
public:
    OptionSpinBox(int low, int high, QWidget* parent = nullptr);

    void setStoredText(const QString& text);
    // The number set, or the stored text while it is shown.
    QString storedText() const;
    // Says why a stored text is shown as it stands; hidden otherwise (and with a hidden box).
    QLabel* note() const { return m_note; }

protected:
    QString textFromValue(int value) const override;
    int valueFromText(const QString& text) const override;
    QValidator::State validate(QString& input, int& pos) const override;

private:
    bool showsStoredText() const { return m_stored && value() == m_low - 1; }
    void updateNote();

    int m_low, m_high;
    std::optional<QString> m_stored; // a text the box cannot hold as a number
    QLabel* m_note;
};
