/*
 * A dialog with a backup tab and a restore tab. Backup and Restore each fill a Step with their two
 * fields, their messages and one action for each database engine. run then carries out the shared
 * sequence: check both fields, show the busy text, pick the action by the main connection's
 * engine, and report the outcome and log a failure. liveDatabaseFiles is handed to the SQLite
 * actions and to the Postgres backup on every call.
 */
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
#include <functional>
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
    // Only open SQLite connections contribute. With a Postgres main connection, only LocConnect's
    // file, if any, is listed, and the list may be empty.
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

    // The tab pages start without a parent, and addTab gives them one.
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
    // The dialog opens on the restore tab, at index 1.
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
        // Cancelling the file dialog returns an empty string, which clears the field.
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
    // The repaint shows the text before the blocking work below starts.
    l->repaint();
}

// Both steps: the two names asked for, then the work on the station's engine with the status
// line and the hourglass (the server's tools show a progress box with 取消 of their own), then
// the outcome in a box, the reason of a failure logged and shown.
struct TfmSysDataBase::Step {
    QLineEdit* first;
    QString firstMissing;
    QLineEdit* second;
    QString secondMissing;
    QLabel* status;
    QString busy;
    QString what;   // "备份", "恢复"
    QString source; // for the error log
    QLineEdit* logged;
    std::function<QString(const DbMaintenance::PgServer& server)> postgres;
    std::function<QString()> sqlite;
};

void TfmSysDataBase::run(const Step& step)
{
    // The fields are checked in order, and a missing one returns before the status line or the
    // cursor changes.
    if (step.first->text().trimmed().isEmpty()) {
        errorBox(step.firstMissing);
        return;
    }
    if (step.second->text().trimmed().isEmpty()) {
        errorBox(step.secondMissing);
        return;
    }
    setStatus(step.status, step.busy);
    QString error;
    // The optional lets the hourglass appear only for SQLite or a missing connection. It is reset
    // before the result box so the box is not shown under a wait cursor.
    std::optional<WaitCursor> wait;
    if (!DM || DM->mainConnect.kind() != DbKind::Postgres)
        wait.emplace();
    // A missing data module or a closed connection is reported through the same failure box and
    // log as a failed action.
    if (!DM || !DM->mainConnect.connected())
        error = QStringLiteral("数据库连接未打开");
    else if (DM->mainConnect.kind() == DbKind::Postgres)
        error = step.postgres(DbMaintenance::pgServerOf(DM->mainConnect.connectionString()));
    else
        error = step.sqlite();
    wait.reset();
    // An empty error text means success, and every action reports failure only through a non-empty
    // text.
    if (error.isEmpty()) {
        Msg::box(QString(), QStringLiteral("数据库%1成功！").arg(step.what), Msg::Ok, Msg::Icon::Information);
    } else {
        // Step.logged picks which field goes into the log: the database name for a backup, the
        // target name for a restore.
        WriteErrorLog(error, step.source, QStringLiteral("数据库%1失败：").arg(step.what) + step.logged->text());
        errorBox(QStringLiteral("数据库%1失败！\n").arg(step.what) + error); // the operator reads why
    }
    // The status line is cleared on both outcomes.
    setStatus(step.status, QString());
}

void TfmSysDataBase::Backup()
{
    // The backup file is resolved once through stationFile, before run checks that the field is
    // filled.
    const QString file = DbMaintenance::stationFile(Edit2->text());
    run({Edit1, QStringLiteral("请输入备份的数据库名！"), Edit2, QStringLiteral("请输入备份路径和文件名！"), lblBackupStatus,
         QStringLiteral("正在备份数据库，请稍候..."), QStringLiteral("备份"), QStringLiteral("SysDataBase.Backup"), Edit1,
         [&](const DbMaintenance::PgServer& server) {
             // The lambdas capture by reference, which holds because run finishes before Backup
             // returns.
             return DbMaintenance::backupPostgres(server, Edit1->text().trimmed(), file, liveDatabaseFiles());
         },
         [&] { return DbMaintenance::backupSqlite(DbMaintenance::stationFile(Edit1->text()), file, liveDatabaseFiles()); }});
}

void TfmSysDataBase::Restore()
{
    // The SQLite restore passes the target name through stationFile as well, while the Postgres
    // restore uses the trimmed name as it stands.
    const QString file = DbMaintenance::stationFile(Edit3->text());
    run({Edit3, QStringLiteral("请输入已经备份的文件名！"), Edit4, QStringLiteral("请输入将要恢复的数据库名！"), lblRestoreStatus,
         QStringLiteral("正在恢复数据库，请稍候..."), QStringLiteral("恢复"), QStringLiteral("SysDataBase.Restore"), Edit4,
         [&](const DbMaintenance::PgServer& server) { return DbMaintenance::restorePostgres(server, file, Edit4->text().trimmed()); },
         [&] { return DbMaintenance::restoreSqlite(file, DbMaintenance::stationFile(Edit4->text()), liveDatabaseFiles()); }});
}
