#pragma once
#include <QDialog>
#include <QPointer>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class TFrmWorkFlow;

// The desktop picture picker: the pictures of the Imagesbf folder, a preview, and 确 定 to show
// the chosen one on the desktop and keep it as option "5111".
class Tfmdesk : public QDialog {
    Q_OBJECT
public:
    Tfmdesk(QWidget* parent, TFrmWorkFlow* desktop);

    QTabWidget* PageControl1;
    QListWidget* ListBox1;
    QLabel* Image2;
    QLineEdit* Edit1;     // 图片路径：
    QLineEdit* edtEntry;  // the chosen entry (hidden)
    QPushButton* btnOk;   // 确 定
    QPushButton* btnClose;

    void entryClicked(const QString& entry);
    void confirm();

private:
    QPointer<TFrmWorkFlow> m_desktop;
};
