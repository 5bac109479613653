/*
 * Starts the program's data side. PubInit reads the database section of LocPara.ini, fills the
 * station and connection globals through ReadLocPara, and checks that the station database files
 * can be written. It then connects the main database, then the hand-off database, and lets the
 * operator correct the connection or run offline. Dialogs are reached only through the hooks in
 * Screens(), and a splash receives progress values through SplashHooks. MainDbFile depends on
 * g_mainPath, which PubInit sets, so it gives the default path until PubInit has read the file.
 */
#include "weylan/core/startup.h"

#include "platform/base/apppaths.h"
#include "platform/base/handoff.h"
#include "platform/cipher/secu.h"
#include "platform/db/connectionstring.h"
#include "platform/db/dberror.h"
#include "platform/db/sqlitefile.h"
#include "platform/ini/inifile.h"
#include "platform/base/msg.h"
#include "weylan/core/dmpas.h"
#include "weylan/core/mdpublic.h"
#include "weylan/core/unitdm.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {
QString locParaFile()
{
    return AppPaths::file(QStringLiteral("LocPara.ini"));
}

// A file named in a station file: relative names are taken from the program's folder.
QString stationPath(const QString& name)
{
    // Blanks are trimmed and backslashes turned into slashes before the absolute test.
    QString n = QDir::fromNativeSeparators(name.trimmed());
    if (QFileInfo(n).isAbsolute())
        return n;
    return AppPaths::file(n);
}

// An empty value means the default LocDB/LocDB.db beside the program.
QString g_mainPath;     // [DB] path
}

StartupScreens& Screens()
{
    // One instance is created on first call and lives for the whole run. PubInit skips any hook
    // left empty.
    static StartupScreens s;
    return s;
}

void ReadLocPara()
{
    const TIniFile ini(locParaFile());
    const QString db = QStringLiteral("DB");
    const QString ts = QStringLiteral("ThisSoft");
    DbServerName = ini.ReadString(db, QStringLiteral("ServerName"), QString());
    DbDatabaseName = ini.ReadString(db, QStringLiteral("DatabaseName"), QString());
    DbUserName = ini.ReadString(db, QStringLiteral("UserName"), QString());
    // The stored password is decrypted with DecryStrDES before use.
    DbPassword = DecryStrDES(ini.ReadString(db, QStringLiteral("Password"), QString()));
    // dbtype defaults to 2. Only 1 selects the PostgreSQL connection in MainConnectionString; any
    // other value uses SQLite.
    DbType = ini.ReadString(db, QStringLiteral("dbtype"), QStringLiteral("2"));
    ThisSoftNo = ini.ReadString(ts, QStringLiteral("SoftNo"), QString());
    ThisSoftName = ini.ReadString(ts, QStringLiteral("SoftName"), QString());
    ThisSoftType = ini.ReadString(ts, QStringLiteral("SoftType"), QString());
    ThisSoftUnit = ini.ReadString(ts, QStringLiteral("SoftUnit"), QString());
    ThisSoftComm = ini.ReadInteger(ts, QStringLiteral("SoftComm"), 0);
    ContactWebsite = ini.ReadString(ts, QStringLiteral("网站"), QString());
    ContactFax = ini.ReadString(ts, QStringLiteral("传真"), QString());
    ContactPerson = ini.ReadString(ts, QStringLiteral("联系人"), QString());
    ContactPhone = ini.ReadString(ts, QStringLiteral("联系电话"), QString());
}

QString MainDbFile()
{
    return g_mainPath.isEmpty() ? AppPaths::file(QStringLiteral("LocDB/LocDB.db")) : stationPath(g_mainPath);
}

QString HandoffDbFile()
{
    // A blank pathvs, even one made of spaces, picks bangdan.db under DBAccessStandradWeight.
    return HandoffDbPath.trimmed().isEmpty() ? AppPaths::file(QStringLiteral("DBAccessStandradWeight/bangdan.db"))
                                             : stationPath(HandoffDbPath);
}

QString MainConnectionString(const QString& mainDbFile)
{
    if (DbType == QLatin1String("1"))
        return ConnectionString::postgres(DbServerName, DbDatabaseName, DbUserName, DbPassword);
    return ConnectionString::sqlite(mainDbFile);
}

QString HandoffConnectionString(const QString& handoffDbFile)
{
    // Its commits need not wait for the disk: an announcement stays recorded in the main
    // database until its hand-off row is on the disk (AnnouncementOutbox). Nor does a save wait
    // for a hand-off file another program holds: the announcement waits, recorded, for the
    // next delivery.
    return ConnectionString::sqlite(handoffDbFile, false, Handoff::kWeighingBusyTimeoutMs);
}

namespace {
void progress(const SplashHooks* splash, int v)
{
    // Without a splash progress hook, pending events are processed so the window keeps responding.
    if (splash && splash->progress)
        splash->progress(v);
    else
        QCoreApplication::processEvents();
}

void openHandoff()
{
    // The connection is closed first so that a reconnect after the connection dialog picks up the
    // current hand-off path.
    DM->LocConnect.close();
    DM->LocConnect.setConnectionString(HandoffConnectionString(HandoffDbFile()));
    DM->LocConnect.open();
}
}

void PubInit(const SplashHooks* splash)
{
    const TIniFile ini(locParaFile());
    // This is read before anything else, since MainDbFile depends on it.
    g_mainPath = ini.ReadString(QStringLiteral("DB"), QStringLiteral("path"), QString());
    ScaleMode = ini.ReadString(QStringLiteral("DB"), QStringLiteral("type"), QStringLiteral("1"));
    // A missing key behaves like an empty one: the default hand-off database.
    HandoffDbPath = ini.ReadString(QStringLiteral("DB"), QStringLiteral("pathvs"), QString());

    AppVersion = QStringLiteral("v8.20");
    VersionCaption = QStringLiteral("版本号：V8.20 ");
    if (splash && splash->version)
        splash->version(QStringLiteral(" VERSION ") + AppVersion);

    try {
        // The flag is reset so that any exit before a successful connection leaves it false.
        DbConnected = false;
        ReadLocPara();
        // The connect dialog is offered when server, database or user is blank, whatever the
        // dbtype.
        if (DbServerName.isEmpty() || DbDatabaseName.isEmpty() || DbUserName.isEmpty()) {
            if (Screens().connectDialog)
                Screens().connectDialog();
        }
        // A station file that cannot be written would take weighings and lose them.
        try {
            // A PostgreSQL main database has no station file to check; the hand-off file is
            // checked in every case.
            if (DbType != QLatin1String("1"))
                SqliteFile::checkWritable(MainDbFile());
            SqliteFile::checkWritable(HandoffDbFile());
        } catch (const DbError& e) {
            WriteErrorLog(e.message(), QStringLiteral("mdPublic->PubInit"), e.userMessage());
            Msg::box(QStringLiteral("错误"), e.userMessage(), Msg::Ok, Msg::Icon::Error);
            // PubInit returns right after ending the program, so nothing else runs against an
            // unwritable file.
            TerminateApplication();
            return;
        }
        if (ConnectDB(MainConnectionString(MainDbFile()))) {
            openHandoff();
            DbConnected = true;
        } else if (Msg::box(QStringLiteral("询问"), QStringLiteral("无法连接中心数据库，您确定检查数据库的连接配置吗？"),
                            Msg::Yes | Msg::No, Msg::Icon::Question) == Msg::Yes) {
            if (Screens().connectDialog)
                Screens().connectDialog();
            // The dialog connected the main database: the hand-off database goes with it, or
            // every hand-off row of this run would be lost.
            if (DM->mainConnect.connected()) {
                openHandoff();
                DbConnected = true;
            }
        }
        // Declining offline running ends the program; accepting continues with DbConnected false.
        if (!DbConnected) {
            if (Msg::box(QStringLiteral("确认"), QStringLiteral("无法连接中心服务器，您确定脱机运行吗？"),
                         Msg::Yes | Msg::No, Msg::Icon::Question) != Msg::Yes) {
                TerminateApplication();
                return;
            }
        }
        progress(splash, 20);
        if (ThisSoftNo.isEmpty()) {
            if (Screens().thisParaDialog)
                Screens().thisParaDialog();
            // The number is checked again because the dialog may have set it.
            if (ThisSoftNo.isEmpty())
                Msg::box(QStringLiteral("提示"), QStringLiteral("本系统参数设置不正确，请稍后设置！"), Msg::Yes,
                         Msg::Icon::Information);
        }
        progress(splash, 40);
        progress(splash, 80);
    } catch (const std::exception& e) {
        // Only exceptions derived from std::exception are caught here. A DbError contributes its
        // own message, and any other exception its what() text.
        const auto* db = dynamic_cast<const DbError*>(&e);
        WriteErrorLog(db ? db->message() : QString::fromUtf8(e.what()), QStringLiteral("mdPublic->PubInit"),
                      QStringLiteral("系统初始化数据库连接异常"));
        TerminateApplication();
    }
}

