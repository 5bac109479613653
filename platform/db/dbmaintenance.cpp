/*
 * Backs up and restores the program's database, either a SQLite file or a PostgreSQL catalog;
 * every entry point returns an empty string on success, else a message for the operator. SQLite
 * copies go through the backup API into a temporary file beside the destination, which replaces
 * the destination by rename only after the copy, and for a restore its checks, succeed. Every
 * destination is first refused if it is, or is a journal of, one of the databases in use.
 * PostgreSQL work runs pg_dump and pg_restore through runTool under a progress view the operator
 * can cancel. A restore fills a new catalog and then swaps names with the old one. The tool time
 * limit is one value shared by every call.
 */
#include "platform/db/dbmaintenance.h"

#include "platform/base/apppaths.h"
#include "platform/base/progress.h"
#include "platform/db/connectionstring.h"
#include "platform/db/dataset.h"
#include "platform/db/dbconnection.h"
#include "platform/db/dberror.h"
#include "platform/db/sqltext.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QCryptographicHash>
#include <QScopeGuard>
#include <QUuid>

#include <sqlite3.h>

#include <sys/stat.h>

#include <cstdio>
#include <memory>

namespace {
// Milliseconds. setToolTimeLimit stores anything not positive as 0, and runTool starts its limit
// timer only when the value is positive.
int g_toolTimeLimitMs = 0; // none: the operator watches the step and may cancel it

QString uniqueSuffix()
{
    // Id128 gives 32 hex digits with no braces or dashes; the first 16 are kept. It makes
    // connection and catalog names unique.
    return QUuid::createUuid().toString(QUuid::Id128).left(16).toLower();
}

// ---------------------------------------------------------------- SQLite
struct SqliteCloser {
    // Used as the unique_ptr deleter, so a handle is closed whenever its SqlitePtr goes out of
    // scope, including on every early return.
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using SqlitePtr = std::unique_ptr<sqlite3, SqliteCloser>;

QString sqliteMessage(sqlite3* db, int rc)
{
    // With a handle, the text of its last error. Without one, as when an open fails, the generic
    // text for the result code.
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
}

SqlitePtr openSqlite(const QString& file, int flags, QString* error)
{
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(file).constData(), &raw, flags, nullptr);
    // SQLite can hand back a handle even when the open fails. Wrapping it at once closes that
    // handle when this returns null, after its message has been read.
    SqlitePtr db(raw);
    if (rc != SQLITE_OK) {
        *error = QStringLiteral("无法打开数据库文件 ") + file + QStringLiteral("：") + sqliteMessage(raw, rc);
        return nullptr;
    }
    // A lock held elsewhere is waited on for up to 5 seconds before a call reports busy.
    sqlite3_busy_timeout(raw, 5000);
    return db;
}

// Copies the whole of `from` into `to` in one step.
QString copySqlite(sqlite3* from, sqlite3* to)
{
    // Copies the source's main database over the destination's main database, page by page.
    sqlite3_backup* b = sqlite3_backup_init(to, "main", from, "main");
    if (!b)
        return sqliteMessage(to, SQLITE_ERROR);
    // -1 copies every remaining page in one step, and only SQLITE_DONE means the copy completed.
    // finish is always called to release the backup object, but its code is looked at only when
    // the step itself succeeded.
    const int step = sqlite3_backup_step(b, -1);
    const int fin = sqlite3_backup_finish(b);
    if (step != SQLITE_DONE)
        return QString::fromUtf8(sqlite3_errstr(step));
    if (fin != SQLITE_OK)
        return sqliteMessage(to, fin);
    return {};
}

QString firstText(sqlite3* db, const char* sql, QString* error)
{
    sqlite3_stmt* st = nullptr;
    QString result;
    // Runs one statement and returns the first column of its first row. No row gives an empty
    // result with *error left untouched, so callers test *error, not the result.
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
        *error = sqliteMessage(db, SQLITE_ERROR);
        return {};
    }
    const int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW)
        result = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    else if (rc != SQLITE_DONE)
        *error = sqliteMessage(db, rc);
    sqlite3_finalize(st);
    return result;
}

// The path of `f` with links and ".." resolved; for a file not there (yet), that of its folder.
QString sameFileKey(const QString& f)
{
    const QFileInfo fi(f);
    const QString c = fi.canonicalFilePath();
    // canonicalFilePath is empty for a path that does not exist. For "/data/../data/new.db" not
    // yet there, the folder "/data" resolves and the key is "/data/new.db".
    if (!c.isEmpty())
        return c;
    const QString folder = QFileInfo(fi.absolutePath()).canonicalFilePath();
    // When the folder is missing too, the cleaned absolute path is compared as it is.
    return folder.isEmpty() ? QDir::cleanPath(fi.absoluteFilePath()) : folder + QLatin1Char('/') + fi.fileName();
}

// Why `file` must not be written: it is one of the open databases or a journal of one.
QString liveFileError(const QString& file, const QStringList& liveFiles)
{
    for (const QString& live : liveFiles) {
        // Blank entries are skipped; the empty companion suffix compares the file itself.
        if (live.trimmed().isEmpty())
            continue;
        for (const char* companion : {"", "-wal", "-shm", "-journal"}) {
            const QString f = live + QLatin1String(companion);
            if (DbMaintenance::sameFile(file, f))
                return QStringLiteral("数据库正在使用中，不能写入 ") + file + QStringLiteral("（即 ") + f
                    + QStringLiteral("）");
        }
    }
    return {};
}

// Puts `tmp` in the place of `target` in one step (replacing it).
QString replaceFile(const QString& tmp, const QString& target)
{
    // std::rename replaces an existing target in one step on POSIX systems. Callers remove tmp
    // when this fails.
    if (std::rename(QFile::encodeName(tmp).constData(), QFile::encodeName(target).constData()) != 0)
        return QStringLiteral("无法写入 ") + target;
    return {};
}

// ---------------------------------------------------------------- PostgreSQL
// Runs a tool of the server with the password in its environment. The window's thread keeps
// turning meanwhile: the operator sees the step and may cancel it (the tool is then stopped).
// A time limit, when one is set, stops it as well.
QString runTool(const QString& program, const QStringList& args, const DbMaintenance::PgServer& s,
                const QString& title, const QString& catalog = QString())
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // These variables could point the tool at another server, pass other options, or supply
    // another password. Once they are removed, only the host, port and user in the arguments and
    // the password set here apply.
    for (const char* k : {"PGSERVICE", "PGSERVICEFILE", "PGOPTIONS", "PGHOSTADDR", "PGPASSFILE"})
        env.remove(QString::fromLatin1(k));
    env.insert(QStringLiteral("PGPASSWORD"), s.password);
    // A server that does not answer makes the tool give up after 5 seconds instead of hanging
    // before the work starts.
    env.insert(QStringLiteral("PGCONNECT_TIMEOUT"), QStringLiteral("5"));
    // The catalog name goes only through PGDATABASE, never onto the command line.
    if (!catalog.isEmpty())
        env.insert(QStringLiteral("PGDATABASE"), catalog);
    p.setProcessEnvironment(env);
    // Error output and normal output are read as one text, which becomes the message when the tool
    // fails.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForStarted(10000))
        return program + QStringLiteral(" 无法启动：") + p.errorString();
    // Finished stays set unless cancel or the limit ends the wait. Only then is the tool killed.
    enum class End { Finished, Cancelled, OverTime } end = End::Finished;
    {
        // The view, timers and loop live in this block, so the progress view is closed before the
        // tool is killed and the result reported.
        const std::unique_ptr<Progress::View> view = Progress::open(title);
        QElapsedTimer clock;
        clock.start();
        QEventLoop loop;
        QObject::connect(&p, &QProcess::finished, &loop, &QEventLoop::quit);
        QTimer tick;
        tick.setInterval(100);
        // Every 100 ms, checks for a cancel and updates the elapsed-seconds text.
        QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
            if (view->cancelRequested())
                end = End::Cancelled;
            if (end != End::Finished) {
                loop.quit();
                return;
            }
            view->setText(Progress::elapsedText(clock.elapsed() / 1000));
        });
        tick.start();
        QTimer limit;
        limit.setSingleShot(true);
        QObject::connect(&limit, &QTimer::timeout, &loop, [&] {
            end = End::OverTime;
            loop.quit();
        });
        if (g_toolTimeLimitMs > 0)
            limit.start(g_toolTimeLimitMs);
        // A tool that already ended is not waited on.
        if (p.state() != QProcess::NotRunning)
            loop.exec();
    }
    if (end != End::Finished) {
        // A stopped tool is given up to 10 seconds to exit.
        p.kill();
        p.waitForFinished(10000);
        if (end == End::Cancelled)
            return QStringLiteral("操作已取消（") + program + QStringLiteral(" 已被终止）");
        // The limit is shown in seconds: a limit of 90000 ms reads "90".
        return program + QStringLiteral(" 在 ") + QString::number(g_toolTimeLimitMs / 1000.0, 'g', 6)
            + QStringLiteral(" 秒内没有完成，已被终止");
    }
    const QString out = QString::fromLocal8Bit(p.readAll()).trimmed();
    // A crash or a nonzero exit code fails. The tool's own output is the message, or a generic one
    // when it printed nothing.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return out.isEmpty() ? program + QStringLiteral(" 执行失败") : out;
    return {};
}

QStringList connectionArgs(const DbMaintenance::PgServer& s)
{
    // -w makes the tool fail at once if the server wants a password it lacks, instead of waiting
    // for console input.
    return {QStringLiteral("-h"), s.host, QStringLiteral("-p"), QString::number(s.port), QStringLiteral("-U"), s.user,
            QStringLiteral("-w")};
}

// A connection to the server's maintenance catalog for creating, renaming and dropping catalogs.
class Admin {
public:
    // Each Admin has a connection name of its own, so two at once, as in restorePostgres, do not
    // share a connection.
    explicit Admin(const DbMaintenance::PgServer& s, const QString& catalog = QStringLiteral("postgres"))
        : m_conn(QStringLiteral("dbmaint-") + uniqueSuffix())
    {
        m_conn.setConnectionString(ConnectionString::postgres(s.host + QLatin1Char(':') + QString::number(s.port),
                                                              catalog, s.user, s.password));
        m_conn.open();
    }
    // Empty on success, else the server's message. Every statement runs under the
    // connection's watch: a server that stops answering is given up like anywhere else.
    QString exec(const QString& sql, const QVariantList& params = {})
    {
        // Cleared first, so a failed or empty query never leaves an earlier value in last().
        m_last = QVariant();
        try {
            // Anything not classed as a read, including Other, is sent as plain text. Reads go
            // through a Dataset with bound parameters, and last() keeps the first column of the
            // first row.
            if (DbError::operationOf(sql) != DbOperation::Read) {
                m_conn.execText(sql); // statements on catalogs cannot be prepared
            } else {
                Dataset d(&m_conn, QStringLiteral("dbmaint"));
                d.setSql(sql);
                d.setParams(params);
                d.open();
                if (d.recordCount() > 0)
                    m_last = d.value(0, 0);
            }
        } catch (const DbError& e) {
            // A refused statement gives the server's own text. Lost connections, timeouts and the
            // like give the full sentence for the operator.
            return e.failure() == DbFailure::Refused ? e.message() : e.userMessage();
        }
        return {};
    }
    QVariant last() const { return m_last; }

private:
    DbConnection m_conn;
    QVariant m_last;
};
}

DbMaintenance::PgServer DbMaintenance::pgServer(const QString& server, const QString& user, const QString& password)
{
    PgServer s;
    // of several servers named (a primary and its standby), the first
    QString host = server.section(QLatin1Char(','), 0, 0).trimmed();
    const int colon = host.lastIndexOf(QLatin1Char(':'));
    // colon > 0 leaves a text that starts with ':' unsplit.
    if (colon > 0) {
        bool ok = false;
        const int port = host.mid(colon + 1).toInt(&ok);
        if (ok) {
            s.port = port;
            host = host.left(colon);
        }
    }
    if (!host.isEmpty())
        s.host = host;
    s.user = user;
    s.password = password;
    return s;
}

DbMaintenance::PgServer DbMaintenance::pgServerOf(const QString& connectionString)
{
    // Only the server, user and password keys are read; pgServer splits the server into host and
    // port.
    const ConnectionString cs = ConnectionString::parse(connectionString);
    return pgServer(cs.value(QStringLiteral("Data Source")), cs.value(QStringLiteral("User ID")),
                    cs.value(QStringLiteral("Password")));
}

int DbMaintenance::toolTimeLimit()
{
    return g_toolTimeLimitMs;
}

void DbMaintenance::setToolTimeLimit(int ms)
{
    g_toolTimeLimitMs = ms > 0 ? ms : 0;
}

bool DbMaintenance::sameFile(const QString& a, const QString& b)
{
    // Equal keys settle it. Otherwise the device and inode numbers catch hard links and other
    // spellings of one file, which requires both paths to exist.
    if (sameFileKey(a) == sameFileKey(b))
        return true;
    struct stat sa {}, sb {};
    return ::stat(QFile::encodeName(a).constData(), &sa) == 0 && ::stat(QFile::encodeName(b).constData(), &sb) == 0
        && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

QString DbMaintenance::catalogNameError(const QString& name)
{
    if (name.isEmpty())
        return QStringLiteral("没有数据库名");
    // The name may not start with '-', must fit 63 UTF-8 bytes (PostgreSQL's identifier length),
    // and may hold only letters, digits, '_' and '-'.
    bool plain = !name.startsWith(QLatin1Char('-')) && name.toUtf8().size() <= 63;
    for (const QChar c : name)
        plain = plain && (c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('-'));
    if (!plain)
        return QStringLiteral("数据库名只能由字母、数字和下划线组成：") + name;
    return {};
}

QString DbMaintenance::restoreCatalogPrefix(const QString& catalog)
{
    // The first 8 hex digits of the name's SHA-1, so every restore of one catalog shares a prefix.
    // With 12 more characters the name has 36 characters.
    const QByteArray h = QCryptographicHash::hash(catalog.toUtf8(), QCryptographicHash::Sha1).toHex().left(8);
    return QStringLiteral("weylan_restore_") + QString::fromLatin1(h) + QLatin1Char('_');
}

QString DbMaintenance::stationFile(const QString& name)
{
    const QString n = QDir::fromNativeSeparators(name.trimmed());
    // A blank name gives an empty path and an absolute one is kept. A relative name is placed
    // through AppPaths::file.
    if (n.isEmpty() || QFileInfo(n).isAbsolute())
        return n;
    return AppPaths::file(n);
}

QString DbMaintenance::backupSqlite(const QString& databaseFile, const QString& backupFile, const QStringList& liveFiles)
{
    if (!QFileInfo(databaseFile).isFile())
        return QStringLiteral("找不到数据库文件：") + databaseFile;
    QString error = liveFileError(backupFile, liveFiles);
    if (!error.isEmpty())
        return error;
    if (sameFile(databaseFile, backupFile))
        return QStringLiteral("备份文件不能是数据库文件本身");
    // The database file is added to the live list here, so a backup named like its journal, such
    // as "a.db-wal", is refused too.
    for (const QString& f : {backupFile, backupFile + QStringLiteral(".part")}) {
        error = liveFileError(f, liveFiles + QStringList{databaseFile});
        if (!error.isEmpty())
            return error;
    }
    SqlitePtr src = openSqlite(databaseFile, SQLITE_OPEN_READWRITE, &error);
    if (!src)
        return error;
    const QString tmp = backupFile + QStringLiteral(".part");
    // A .part file left by an earlier failed run is removed first.
    QFile::remove(tmp);
    QDir().mkpath(QFileInfo(backupFile).absolutePath());
    {
        SqlitePtr dst = openSqlite(tmp, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, &error);
        if (!dst)
            return error;
        error = copySqlite(src.get(), dst.get());
    }
    if (error.isEmpty())
        error = replaceFile(tmp, backupFile);
    if (!error.isEmpty())
        QFile::remove(tmp);
    return error;
}

QString DbMaintenance::restoreSqlite(const QString& backupFile, const QString& targetFile, const QStringList& liveFiles)
{
    if (!QFileInfo(backupFile).isFile())
        return QStringLiteral("找不到备份文件：") + backupFile;
    // The temporary file sits next to the target, so the final rename stays within one folder.
    const QString tmp = targetFile + QStringLiteral(".restore");
    QString error;
    // The target, the temporary file and the target's journals must all be outside the databases
    // in use.
    for (const QString& f : {targetFile, tmp, targetFile + QStringLiteral("-wal"), targetFile + QStringLiteral("-shm"),
                             targetFile + QStringLiteral("-journal")}) {
        error = liveFileError(f, liveFiles);
        if (!error.isEmpty())
            return error;
    }
    if (sameFile(targetFile, backupFile))
        return QStringLiteral("不能恢复到备份文件本身");
    QFile::remove(tmp);
    QDir().mkpath(QFileInfo(targetFile).absolutePath());
    {
        SqlitePtr src = openSqlite(backupFile, SQLITE_OPEN_READONLY, &error);
        if (!src)
            return error;
        SqlitePtr dst = openSqlite(tmp, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, &error);
        // When the temporary file cannot be opened, error already holds openSqlite's message and
        // the checks below are skipped.
        if (dst)
            error = copySqlite(src.get(), dst.get());
        if (error.isEmpty()) {
            // integrity_check returns the single row "ok" for a sound file; otherwise its first
            // row names the first problem found.
            const QString check = firstText(dst.get(), "PRAGMA integrity_check", &error);
            if (error.isEmpty() && check != QLatin1String("ok"))
                error = QStringLiteral("备份文件已损坏：") + check;
        }
        if (error.isEmpty()) {
            // Exactly one table named operator, matched without regard to case, marks the
            // program's database.
            const QString n = firstText(
                dst.get(), "select count(*) from sqlite_master where type='table' and lower(name)='operator'", &error);
            if (error.isEmpty() && n.toInt() != 1)
                error = QStringLiteral("备份文件不是称重管理系统的数据库");
        }
    }
    // Both handles were closed at the end of the block above, so the temporary file is complete
    // before it replaces the target.
    if (error.isEmpty()) {
        // journal files of an earlier database in that place would be applied to the new one
        QFile::remove(targetFile + QStringLiteral("-wal"));
        QFile::remove(targetFile + QStringLiteral("-shm"));
        QFile::remove(targetFile + QStringLiteral("-journal"));
        error = replaceFile(tmp, targetFile);
    }
    if (!error.isEmpty())
        QFile::remove(tmp);
    return error;
}

QString DbMaintenance::backupPostgres(const PgServer& s, const QString& catalog, const QString& backupFile,
                                     const QStringList& liveFiles)
{
    // Only a valid trimmed name goes further; nothing is written before this check passes.
    const QString name = catalog.trimmed();
    QString error = catalogNameError(name);
    if (!error.isEmpty())
        return error;
    const QString tmp = backupFile + QStringLiteral(".part");
    for (const QString& f : {backupFile, tmp}) {
        error = liveFileError(f, liveFiles);
        if (!error.isEmpty())
            return error;
    }
    // A .part file left by an earlier failed run is removed before pg_dump writes a new one.
    QFile::remove(tmp);
    QDir().mkpath(QFileInfo(backupFile).absolutePath());
    QStringList args = connectionArgs(s);
    // the catalog goes through the environment: a name there is never read as a connection
    args << QStringLiteral("-Fc") << QStringLiteral("-f") << tmp;
    error = runTool(QStringLiteral("pg_dump"), args, s, QStringLiteral("正在备份数据库"), name);
    if (error.isEmpty())
        error = replaceFile(tmp, backupFile);
    if (!error.isEmpty())
        QFile::remove(tmp);
    return error;
}

QString DbMaintenance::restorePostgres(const PgServer& s, const QString& backupFile, const QString& catalog)
{
    const QString target = catalog.trimmed();
    QString error = catalogNameError(target);
    if (!error.isEmpty())
        return error;
    if (!QFileInfo(backupFile).isFile())
        return QStringLiteral("找不到备份文件：") + backupFile;
    try {
        Admin admin(s);
        // The new catalog is created empty from template0 in UTF-8 under a name of its own, so the
        // existing catalog stays untouched until the swap.
        const QString fresh = restoreCatalogPrefix(target) + uniqueSuffix().left(12);
        error = admin.exec(QStringLiteral("create database ") + SqlText::identifier(fresh)
                           + QStringLiteral(" encoding 'UTF8' template template0"));
        if (!error.isEmpty())
            return error;
        // whatever happens from here on, a restore that did not finish leaves no catalog behind
        // (also when a stopped tool's session is still on the server)
        bool switched = false;
        // Runs on every return or exception from here on. WITH (FORCE) drops the catalog even
        // while sessions are still connected to it.
        auto dropFresh = qScopeGuard([&] {
            if (!switched)
                admin.exec(QStringLiteral("drop database if exists ") + SqlText::identifier(fresh) + QStringLiteral(" with (force)"));
        });

        QStringList args = connectionArgs(s);
        // Objects come out owned by the restoring user with no grants copied. The first error
        // stops pg_restore instead of leaving a partial restore reported as done.
        args << QStringLiteral("--no-owner") << QStringLiteral("--no-privileges") << QStringLiteral("--exit-on-error")
             << (QStringLiteral("--dbname=") + fresh) << backupFile;
        error = runTool(QStringLiteral("pg_restore"), args, s, QStringLiteral("正在恢复数据库"));
        if (error.isEmpty()) {
            // A second connection opens the new catalog itself to look for the operator table.
            Admin check(s, fresh);
            error = check.exec(QStringLiteral("select count(*) from information_schema.tables where lower(table_name)='operator'"));
            if (error.isEmpty() && check.last().toInt() != 1)
                error = QStringLiteral("备份文件不是称重管理系统的数据库");
        }
        if (!error.isEmpty())
            return error;

        // switch: the old catalog steps aside (refused while anybody uses it), the new one takes its name
        error = admin.exec(QStringLiteral("select count(*) from pg_database where datname=?"), {target});
        if (!error.isEmpty())
            return error;
        const bool exists = admin.last().toInt() > 0;
        const QString old = QStringLiteral("weylan_old_") + uniqueSuffix();
        if (exists) {
            error = admin.exec(QStringLiteral("alter database ") + SqlText::identifier(target) + QStringLiteral(" rename to ")
                               + SqlText::identifier(old));
            if (!error.isEmpty())
                return error;
        }
        // When this rename fails, the old catalog gets its name back; the guard still drops the
        // new one.
        error = admin.exec(QStringLiteral("alter database ") + SqlText::identifier(fresh) + QStringLiteral(" rename to ")
                           + SqlText::identifier(target));
        if (!error.isEmpty()) {
            if (exists)
                admin.exec(QStringLiteral("alter database ") + SqlText::identifier(old) + QStringLiteral(" rename to ")
                           + SqlText::identifier(target));
            return error;
        }
        // Setting switched disables the guard. A failure to drop the old catalog is ignored,
        // because the restore itself has succeeded.
        switched = true;
        if (exists)
            admin.exec(QStringLiteral("drop database if exists ") + SqlText::identifier(old));
        return {};
    } catch (const DbError& e) {
        // Any DbError not caught in Admin::exec ends the restore with the database's own text.
        return e.message();
    }
}
