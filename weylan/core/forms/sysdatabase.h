#pragma once
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

// Database maintenance: backup of a database of the station's kind to a file, and restore of
// a backup file as a database (never over the one the station is using).
class TfmSysDataBase : public QDialog {
    Q_OBJECT
public:
    explicit TfmSysDataBase(QWidget* parent = nullptr);

    QTabWidget* PageControl1;
    // 数据库备份
    QLineEdit* Edit1;        // 请输入欲备份的数据库：
    QLineEdit* Edit2;        // 请输入备份路径和文件名：
    QPushButton* btnBrowse2;
    QLabel* lblBackupStatus;
    QPushButton* btnBackup;  // 确 定
    // 数据库恢复
    QLineEdit* Edit3;        // 请选择备份文件：
    QLineEdit* Edit4;        // 恢复为数据库名：
    QLineEdit* Edit5;        // hidden folder field
    QPushButton* btnBrowse3;
    QLabel* lblRestoreStatus;
    QPushButton* btnRestore; // 确 定
    QPushButton* btnClose;   // 关闭

    void Backup();
    void Restore();

private:
    struct Step;
    void run(const Step& step);
    void setStatus(QLabel* l, const QString& text);
};
