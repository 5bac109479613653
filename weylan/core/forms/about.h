#pragma once
#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

// The about box: program name, version and the station's contact lines.
class TFm_about : public QDialog {
    Q_OBJECT
public:
    explicit TFm_about(QWidget* parent = nullptr);

    QLabel* lblVersion;
    QLabel* lblPhone;
    QLabel* lblPerson;
    QLabel* lblFax;
    QLabel* lblWebsite; // hidden
    QPlainTextEdit* Memo1;
    QPushButton* btnOk;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void fill();
};
