#include "weylan/core/forms/sysdatabase.h"

#include "platform/ui/named.h"
#include "platform/ui/waitcursor.h"
#include "platform/base/msg.h"
#include "platform/db/dbmaintenance.h"
#include "weylan/core/mdpublic.h"
#include "weylan/core/unitdm.h"

#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <optional>

namespace {
using Ui::edit;
using Ui::button;

const QString kFilter = QStringLiteral("备份文件(*.bak);;全部文件(*.*)");

void errorBox(const QString& text)
{
    Msg::box(QString(), text, Msg::Ok, Msg::Icon::Error);
}

// The database files the programs have open: never a backup file, never a restore target.
QStringList liveDatabaseFiles()
{
    QStringList files;
    if (DM && DM->mainConnect.connected() && DM->mainConnect.kind() == DbKind::Sqlite)
        files << DM->mainConnect.target();
    if (DM && DM->LocConnect.connected() && DM->LocConnect.kind() == DbKind::Sqlite)
        files << DM->LocConnect.target();
    return files;
}

QHBoxLayout* withButton(QLineEdit* e, QPushButton* b)
{
    auto* h = new QHBoxLayout;
    h->addWidget(e, 1);
    h->addWidget(b);
    return h;
}
}

TfmSysDataBase::TfmSysDataBase(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("fmSysDataBase"));
    setWindowTitle(QStringLiteral("数据库维护"));
    auto* header = new QLabel(QStringLiteral("数据库维护"), this);
    header->setObjectName(QStringLiteral("lblHeader"));
    QFont f = header->font();
    f.setPointSize(f.pointSize() + 6);
    f.setBold(true);
    header->setFont(f);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));

    auto* backup = new QWidget;
    Edit1 = edit(backup, "Edit1");
    Edit2 = edit(backup, "Edit2");
    btnBrowse2 = button(backup, "btnBrowse2", QStringLiteral("..."));
    lblBackupStatus = new QLabel(backup);
    lblBackupStatus->setObjectName(QStringLiteral("lblBackupStatus"));
    btnBackup = button(backup, "btnBackup", QStringLiteral("确 定"));
    auto* bf = new QFormLayout(backup);
    bf->addRow(QStringLiteral("请输入欲备份的数据库："), Edit1);
    bf->addRow(QStringLiteral("请输入备份路径和文件名："), withButton(Edit2, btnBrowse2));
    bf->addRow(lblBackupStatus);
    bf->addRow(QString(), btnBackup);
    PageControl1->addTab(backup, QStringLiteral("数据库备份"));

    auto* restore = new QWidget;
    Edit3 = edit(restore, "Edit3");
    Edit4 = edit(restore, "Edit4");
    Edit5 = edit(restore, "Edit5");
    Edit5->setVisible(false);
    btnBrowse3 = button(restore, "btnBrowse3", QStringLiteral("..."));
    lblRestoreStatus = new QLabel(restore);
    lblRestoreStatus->setObjectName(QStringLiteral("lblRestoreStatus"));
    btnRestore = button(restore, "btnRestore", QStringLiteral("确 定"));
    auto* rf = new QFormLayout(restore);
    rf->addRow(QStringLiteral("请选择备份文件："), withButton(Edit3, btnBrowse3));
    rf->addRow(QStringLiteral("恢复为数据库名："), Edit4);
    rf->addRow(lblRestoreStatus);
    rf->addRow(QString(), btnRestore);
    PageControl1->addTab(restore, QStringLiteral("数据库恢复"));
    PageControl1->setCurrentIndex(1);

    btnClose = button(this, "btnClose", QStringLiteral("关闭"));
    auto* b = new QHBoxLayout;
    b->addStretch(1);
    b->addWidget(btnClose);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(header);
    lay->addWidget(PageControl1);
    lay->addLayout(b);
    setMinimumWidth(520);

    connect(btnBrowse2, &QPushButton::clicked, this, [this] {
        Edit2->setText(QFileDialog::getSaveFileName(this, QStringLiteral("备份文件"), QString(), kFilter));
    });
    connect(btnBrowse3, &QPushButton::clicked, this, [this] {
        Edit3->setText(QFileDialog::getOpenFileName(this, QStringLiteral("备份文件"), QString(), kFilter));
    });
    connect(btnBackup, &QPushButton::clicked, this, [this] { Msg::guard([this] { Backup(); }); });
    connect(btnRestore, &QPushButton::clicked, this, [this] { Msg::guard([this] { Restore(); }); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

void TfmSysDataBase::setStatus(QLabel* l, const QString& text)
{
    l->setText(text);
    l->repaint();
}

void TfmSysDataBase::Backup()
{
    if (Edit1->text().trimmed().isEmpty()) {
        errorBox(QStringLiteral("请输入备份的数据库名！"));
        return;
    }
    if (Edit2->text().trimmed().isEmpty()) {
        errorBox(QStringLiteral("请输入备份路径和文件名！"));
        return;
    }
    setStatus(lblBackupStatus, QStringLiteral("正在备份数据库，请稍候..."));
    QString error;
    const QString file = DbMaintenance::stationFile(Edit2->text());
    // the server's tools show a progress box with 取消; the file copy shows the hourglass
    std::optional<WaitCursor> wait;
    if (!DM || DM->mainConnect.kind() != DbKind::Postgres)
        wait.emplace();
    if (!DM || !DM->mainConnect.connected())
        error = QStringLiteral("数据库连接未打开");
    else if (DM->mainConnect.kind() == DbKind::Postgres)
        error = DbMaintenance::backupPostgres(DbMaintenance::pgServerOf(DM->mainConnect.connectionString()),
                                              Edit1->text().trimmed(), file, liveDatabaseFiles());
    else
        error = DbMaintenance::backupSqlite(DbMaintenance::stationFile(Edit1->text()), file, liveDatabaseFiles());
    wait.reset();
    if (error.isEmpty()) {
        Msg::box(QString(), QStringLiteral("数据库备份成功！"), Msg::Ok, Msg::Icon::Information);
    } else {
        WriteErrorLog(error, QStringLiteral("SysDataBase.Backup"), QStringLiteral("数据库备份失败：") + Edit1->text());
        errorBox(QStringLiteral("数据库备份失败！\n") + error); // the operator reads why
    }
    setStatus(lblBackupStatus, QString());
}

void TfmSysDataBase::Restore()
{
    if (Edit3->text().trimmed().isEmpty()) {
        errorBox(QStringLiteral("请输入已经备份的文件名！"));
        return;
    }
    if (Edit4->text().trimmed().isEmpty()) {
        errorBox(QStringLiteral("请输入将要恢复的数据库名！"));
        return;
    }
    setStatus(lblRestoreStatus, QStringLiteral("正在恢复数据库，请稍候..."));
    QString error;
    const QString file = DbMaintenance::stationFile(Edit3->text());
    std::optional<WaitCursor> wait;
    if (!DM || DM->mainConnect.kind() != DbKind::Postgres)
        wait.emplace();
    if (!DM || !DM->mainConnect.connected())
        error = QStringLiteral("数据库连接未打开");
    else if (DM->mainConnect.kind() == DbKind::Postgres)
        error = DbMaintenance::restorePostgres(DbMaintenance::pgServerOf(DM->mainConnect.connectionString()), file,
                                               Edit4->text().trimmed());
    else
        error = DbMaintenance::restoreSqlite(file, DbMaintenance::stationFile(Edit4->text()), liveDatabaseFiles());
    wait.reset();
    if (error.isEmpty()) {
        Msg::box(QString(), QStringLiteral("数据库恢复成功！"), Msg::Ok, Msg::Icon::Information);
    } else {
        WriteErrorLog(error, QStringLiteral("SysDataBase.Restore"), QStringLiteral("数据库恢复失败：") + Edit4->text());
        errorBox(QStringLiteral("数据库恢复失败！\n") + error); // the operator reads why
    }
    setStatus(lblRestoreStatus, QString());
}
