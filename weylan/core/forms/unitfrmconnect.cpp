/*
 * Shows a dialog that edits the database server settings, tests them, stores them in LocPara.ini
 * and restores a backup file into a named catalog. The fields start from the global Db* settings.
 * TestConnection opens a separate connection with the typed values and saves them; it connects the
 * shared DM->mainConnect only when that is not yet connected. Restore runs the server restore,
 * closes the main connection and reconnects to the restored catalog, returning to the previous
 * connection string when that fails and the old one was open. Both set DbConnected from the main
 * connection's actual state.
 */
#include "weylan/core/forms/unitfrmconnect.h"

#include "platform/ui/named.h"
#include "platform/base/apppaths.h"
#include "platform/cipher/secu.h"
#include "platform/db/connectionstring.h"
#include "platform/db/dbconnection.h"
#include "platform/db/dberror.h"
#include "platform/ini/inifile.h"
#include "platform/ui/entertotab.h"
#include "platform/base/msg.h"
#include "platform/db/dbmaintenance.h"
#include "weylan/core/mdpublic.h"
#include "weylan/core/startup.h"
#include "weylan/core/unitdm.h"

#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUuid>
#include <QVBoxLayout>

namespace {
using Ui::edit;
using Ui::button;

void infoBox(const QString& caption, const QString& text)
{
    Msg::box(caption, text, Msg::Ok, Msg::Icon::Information);
}

void errorBox(const QString& text)
{
    Msg::box(QString(), text, Msg::Ok, Msg::Icon::Error);
}

// Opens the settings on a connection of their own and closes it again. Empty on success.
QString tryConnection(const QString& connectionString)
{
    // A new UUID in the connection name gives each test its own name, distinct from the main
    // connection and from earlier tests.
    DbConnection test(QStringLiteral("connectTest-") + QUuid::createUuid().toString(QUuid::Id128));
    test.setConnectionString(connectionString);
    try {
        test.open();
        test.close();
        return {};
    } catch (const DbError& e) {
        // Only DbError is caught here; its message becomes the non-empty result that callers check
        // for failure.
        return e.message();
    }
}
}

TFrmConnect::TFrmConnect(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmConnect"));
    setWindowTitle(QStringLiteral("数据库连接设置"));
    edtServerName = edit(this, "edtServerName");
    edtDatabaseName = edit(this, "edtDatabaseName");
    edtUserName = edit(this, "edtUserName");
    edtPassword = edit(this, "edtPassword");
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("服务器名："), edtServerName);
    form->addRow(QStringLiteral("数据库名："), edtDatabaseName);
    form->addRow(QStringLiteral("用 户 名："), edtUserName);
    form->addRow(QStringLiteral("密    码："), edtPassword);
    btnConnect = button(this, "btnConnect", QStringLiteral("数据库连接"));
    btnExit = button(this, "btnExit", QStringLiteral("退出"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnConnect);
    buttons->addWidget(btnExit);

    auto* group = new QGroupBox(QStringLiteral("数据库恢复"), this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    Edit3 = edit(group, "Edit3");
    Edit4 = edit(group, "Edit4");
    btnBrowse = button(group, "btnBrowse", QStringLiteral("..."));
    btnRestore = button(group, "btnRestore", QStringLiteral("确定"));
    auto* file = new QHBoxLayout;
    file->addWidget(Edit3, 1);
    file->addWidget(btnBrowse);
    auto* gf = new QFormLayout(group);
    gf->addRow(QStringLiteral("请选择备份文件："), file);
    gf->addRow(QStringLiteral("恢复为数据库名："), Edit4);
    gf->addRow(QString(), btnRestore);
    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));

    auto* lay = new QVBoxLayout(this);
    lay->addLayout(form);
    lay->addLayout(buttons);
    lay->addWidget(group);
    lay->addWidget(lblStatus);
    setMinimumWidth(440);

    // The fields are prefilled from the settings in use, so pressing 数据库连接 without editing retests
    // them.
    edtServerName->setText(DbServerName);
    edtDatabaseName->setText(DbDatabaseName);
    edtUserName->setText(DbUserName);
    edtPassword->setText(DbPassword);

    connect(btnConnect, &QPushButton::clicked, this, [this] { Msg::guard([this] { TestConnection(); }); });
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnBrowse, &QPushButton::clicked, this, [this] {
        Edit3->setText(QFileDialog::getOpenFileName(this, QStringLiteral("备份文件"), QString(),
                                                    QStringLiteral("备份文件(*.bak);;全部文件(*.*)")));
    });
    connect(btnRestore, &QPushButton::clicked, this, [this] { Msg::guard([this] { Restore(); }); });
    InstallEnterToTab(this);
}

QString TFrmConnect::typedConnectionString(const QString& catalog) const
{
    // An empty catalog means the typed database name. Restore passes its target catalog instead,
    // so the same server, user and password reach the restored database. The password is the only
    // field that is not trimmed.
    return ConnectionString::postgres(edtServerName->text().trimmed(),
                                      catalog.isEmpty() ? edtDatabaseName->text().trimmed() : catalog,
                                      edtUserName->text().trimmed(), edtPassword->text());
}

void TFrmConnect::saveSettings(const QString& catalog)
{
    // DatabaseName is written from the catalog argument, not the field, so after a restore the ini
    // names the restored catalog. The password is stored through EncryStrDES. A failed write only
    // shows the error.
    TIniFile ini(AppPaths::file(QStringLiteral("LocPara.ini")));
    const QString db = QStringLiteral("DB");
    if (!ini.WriteStrings({{db, QStringLiteral("ServerName"), edtServerName->text().trimmed()},
                           {db, QStringLiteral("DatabaseName"), catalog},
                           {db, QStringLiteral("UserName"), edtUserName->text().trimmed()},
                           {db, QStringLiteral("Password"), EncryStrDES(edtPassword->text())}}))
        Msg::showError(ini.errorString());
}

void TFrmConnect::setStatus(const QString& text)
{
    lblStatus->setText(text);
    // repaint draws the label at once, so the text is visible before the long restore call
    // returns.
    lblStatus->repaint();
}

void TFrmConnect::TestConnection()
{
    const QString cs = typedConnectionString();
    // The test uses its own connection, so a failed test leaves the main connection as it was.
    const QString error = tryConnection(cs);
    if (!error.isEmpty()) {
        WriteErrorLog(error, QStringLiteral("mdPublic=>ConnectDB"), QStringLiteral("无法连接服务器"));
        infoBox(QStringLiteral("提示"), QStringLiteral("连接失败!"));
        return;
    }
    // Settings are written only after a successful test.
    saveSettings(edtDatabaseName->text().trimmed());
    // A station that has no main database yet takes the tested one for this run.
    if (DM && !DM->mainConnect.connected())
        ConnectDB(cs);
    // The flag is read back from the connection rather than assumed, since ConnectDB can fail;
    // with no DM it is false.
    DbConnected = DM && DM->mainConnect.connected();
    infoBox(QStringLiteral("提示"), QStringLiteral("连接成功!"));
}

void TFrmConnect::Restore()
{
    if (Edit3->text().trimmed().isEmpty()) {
        errorBox(QStringLiteral("请输入已经备份的文件名！"));
        return;
    }
    const QString catalog = Edit4->text().trimmed();
    if (catalog.isEmpty()) {
        errorBox(QStringLiteral("请输入将要恢复的数据库名！"));
        return;
    }
    setStatus(QStringLiteral("正在恢复数据库，请稍候..."));
    // The server handle is built from the typed server, user and password, so the restore goes to
    // the server being edited.
    const DbMaintenance::PgServer server =
        DbMaintenance::pgServer(edtServerName->text(), edtUserName->text().trimmed(), edtPassword->text());
    // the restore shows a progress box with 取消 while the server's tool runs
    const QString error = DbMaintenance::restorePostgres(server, DbMaintenance::stationFile(Edit3->text()), catalog);
    if (!error.isEmpty()) {
        WriteErrorLog(error, QStringLiteral("UnitFrmConnect.Restore"), QStringLiteral("数据库恢复失败：") + catalog);
        errorBox(QStringLiteral("数据库恢复失败！\n") + error); // the operator reads why
        setStatus(QString());
        return;
    }
    // the station changes over to the restored catalog
    const QString before = DM ? DM->mainConnect.connectionString() : QString();
    const bool wasOpen = DM && DM->mainConnect.connected();
    // DbConnected stays false while the connection is being switched and is set again from the
    // real state afterwards.
    DbConnected = false;
    bool switched = false;
    if (DM) {
        DM->mainConnect.close();
        switched = ConnectDB(typedConnectionString(catalog));
        if (switched) {
            // The ini is updated only when the restored catalog actually opened.
            saveSettings(catalog);
        } else if (wasOpen) {
            // The old database is reopened only if it was open before; a station that was not
            // connected stays disconnected.
            ConnectDB(before);
        }
        DbConnected = DM->mainConnect.connected();
    }
    // ReadLocPara runs whether or not the switch succeeded.
    ReadLocPara();
    // The restore itself succeeded at this point, so success is always reported; a failed switch
    // adds a second 连接失败 box.
    infoBox(QString(), QStringLiteral("数据库恢复成功！"));
    if (!switched)
        infoBox(QStringLiteral("提示"), QStringLiteral("连接失败!"));
    setStatus(QString());
}
