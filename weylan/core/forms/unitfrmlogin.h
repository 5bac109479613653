#pragma once
#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// "2" while the login dialog is shown again from the menu (re-login, lock).
inline QString LoginMode;
// Wrong passwords of table operators in this run (never reset).
inline int FailedLoginCount = 0;

// The login dialog: an operator of the Operator table with his password, or the built-in
// administrator "admin". A successful login sets the logged-in operator, his rights list and
// the main window's operator panel, and writes the login audit row.
class TFrmLogin : public QDialog {
    Q_OBJECT
public:
    // `owner` is the main window (its status bar and rights follow the login), or null.
    explicit TFrmLogin(QWidget* owner = nullptr);
    ~TFrmLogin() override;

    // The dialog ended with a successful login.
    bool Accepted = false;

    QComboBox* edtCode;
    QLineEdit* edtName;
    QLineEdit* edtPass;
    QPushButton* BitBtn1; // 确认
    QPushButton* BitBtn2; // 结束
    QLabel* Label1;

    // Leaving the code field: looks the operator up.
    void edtCodeExit();
    // 确认
    void confirm();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void finish(bool ok);
    void onFocusChanged(QWidget* old, QWidget* now);
    QString typedCode() const;

    bool m_lookedUp = false;   // a look-up ran for m_lookedCode
    bool m_lookupOk = false;   // and found the operator (or "admin")
    QString m_readError;       // the operator table could not be read: what the operator is told
    QString m_lookedCode;
    bool m_inExit = false;
};
