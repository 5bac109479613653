#pragma once
#include <QDialog>
#include <QIcon>

// The about box: the program's icon, "Vistrel 1.0 版" and 确定.
class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);
    // The program's icon (a camera), drawn at the asked size.
    static QIcon programIcon();
};
