#pragma once
#include "weylan/packaging/textimport.h"

#include <QDialog>

class DbConnection;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

// The importer form of the packaging line's files: one form, shown with the description of the
// kind of file it loads (caption, file filter, questions). The file is previewed and checked
// whole before anything is written; the rows go in in one transaction, or none do.
class TFmoutfile : public QDialog {
    Q_OBJECT
public:
    TFmoutfile(DbConnection& c, PackImport::Member member, QWidget* parent = nullptr);

    QLabel* Label1;
    QLineEdit* Edit1;           // path and file name
    QPushButton* BitBtn3;       // 查找文件
    QPushButton* BitBtn1;       // 确 定
    QPushButton* BitBtn2;       // 取消
    QPlainTextEdit* Memo1;      // 导入信息
    QProgressBar* ProgressBar1;

    const PackImport::Description& description() const { return m_desc; }

    void chooseFile(); // 查找文件
    void runImport();  // 确 定

private:
    bool ask(const QString& path);
    void showFindings(const PackImport::Outcome& o);
    DbConnection& m_conn;
    const PackImport::Description& m_desc;
};

// Opens the importer of `member` on the main database (the 导入 buttons of the data screens).
void OpenImporter(PackImport::Member member, QWidget* parent);
