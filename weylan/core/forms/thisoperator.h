#pragma once
#include <QDialog>

class QLineEdit;
class QPushButton;

// The own-account form: the logged-in operator changes his name and password.
class TfrmThisOperator : public QDialog {
    Q_OBJECT
public:
    explicit TfrmThisOperator(QWidget* parent = nullptr);

    QLineEdit* edtNo;
    QLineEdit* edtName;
    QLineEdit* edtOldPwd;
    QLineEdit* edtPwd;
    QLineEdit* edtPwdAgain;
    QPushButton* BitBtn1; // 确认

    void confirm();
};
