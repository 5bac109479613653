#pragma once
#include <QLineEdit>

// A one-line edit that holds one decimal number between Min and Max with Digits decimals.
// Every typed character and every paste is filtered so that the text stays a well-formed number;
// leaving the edit reformats the text, and an unreadable or out-of-range text is replaced by the
// value from before the edit (the focus stays in the edit). The decimal separator is always "."
// (whatever the machine's settings say): the numeric keypad's decimal key types it also where the
// keyboard layout gives that key ","; a "," typed or pasted otherwise is refused.
class TWNNumberEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TWNNumberEdit(QWidget* parent = nullptr);

    bool autoFormat() const { return m_autoFormat; }
    // Reformats the current text. False (the flag is stored, the text left as it is) when the text
    // is no number.
    bool setAutoFormat(bool on);
    int digits() const { return m_digits; }
    void setDigits(int digits); // 0..18; more is stored as 18
    double minimum() const { return m_min; }
    void setMinimum(double min); // refused with a message when above the maximum
    double maximum() const { return m_max; }
    void setMaximum(double max); // refused with a message when below the minimum
    QString errorMessage() const { return m_errorMessage; }
    void setErrorMessage(const QString& text) { m_errorMessage = text; }

    // Never fails: an unreadable text reads as the minimum, "", "-" and "." as 0; out of range is
    // clamped without a message.
    double value() const;
    // Clamps to Min..Max (showing ErrorMessage first when it is set) and shows the value.
    void setValue(double v);
    // The value when the edit last received the focus.
    double savedValue() const { return m_savedValue; }

    // The fixed text of a value with the edit's decimals ("12.3000" for Digits 4).
    QString fixedText(double v) const;
    // The text converted strictly: false for an empty text, "-" or anything that is no number.
    static bool strictNumber(const QString& text, double* v);

    // Pastes the clipboard text when it is a number; otherwise beeps and pastes nothing.
    void pasteChecked();

signals:
    // Every typed character, accepted or not, before the edit takes it or drops it.
    void keyPressed(QChar key);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    enum class Key { Accept, Reject, Done };
    Key filterKey(QChar key);
    void showError() const;
    bool m_autoFormat = true;
    int m_digits = 1;
    double m_min = 0;
    double m_max = 99999999.99;
    QString m_errorMessage;
    double m_savedValue = 0;
};
