#pragma once
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// The database connection dialog: tests and saves the server settings of LocPara.ini and
// restores a server backup as a catalog that the station then uses.
class TFrmConnect : public QDialog {
    Q_OBJECT
public:
    explicit TFrmConnect(QWidget* parent = nullptr);

    QLineEdit* edtServerName;
    QLineEdit* edtDatabaseName;
    QLineEdit* edtUserName;
    QLineEdit* edtPassword;
    QPushButton* btnConnect;  // 数据库连接
    QPushButton* btnExit;     // 退出
    QLineEdit* Edit3;         // 请选择备份文件：
    QLineEdit* Edit4;         // 恢复为数据库名：
    QPushButton* btnBrowse;   // ...
    QPushButton* btnRestore;  // 确定
    QLabel* lblStatus;

    // 数据库连接: tests the typed settings on a connection of its own.
    void TestConnection();
    // 确定 of the restore group.
    void Restore();

    // The connection string of the typed settings (catalog replaced when given).
    QString typedConnectionString(const QString& catalog = QString()) const;

private:
    void saveSettings(const QString& catalog);
    void setStatus(const QString& text);
};
