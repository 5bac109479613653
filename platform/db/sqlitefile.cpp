/*
 * Asks SQLite about the file under a Qt connection. handleOf takes the sqlite3 handle from the
 * driver, and each other query returns its empty or false answer when there is no handle.
 * checkWritable works on the path alone, before any connection exists.
 */
#include "platform/db/sqlitefile.h"

#include "platform/db/dberror.h"

#include <QFileInfo>
#include <QSqlDriver>
#include <QVariant>
#include <sqlite3.h>
#include <unistd.h>

sqlite3* SqliteFile::handleOf(const QSqlDatabase& db)
{
    if (!db.isOpen() || !db.driver())
        return nullptr;
    const QVariant v = db.driver()->handle();
    // Only a driver whose handle has the type name sqlite3* is taken as SQLite; any other driver
    // gives null.
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(v.constData());
}

namespace {

bool writable(const QString& path)
{
    return ::access(QFile::encodeName(path).constData(), W_OK) == 0;
}
}

void SqliteFile::checkWritable(const QString& file)
{
    const QFileInfo fi(file);
    // An empty name, a missing file or a folder passes; opening the file reports those cases.
    if (file.isEmpty() || !fi.isFile())
        return;
    // (the mode bits: the "user" flags say what this user may do, and the system's manager may
    // write anything)
    constexpr auto anyWrite = QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    // A file marked read-only is refused also for a user the system would let write it.
    if (!(fi.permissions() & anyWrite) || !writable(file))
        throw ProviderError(QStringLiteral("文件为只读"), DbOperation::Connect, DbFailure::ReadOnly, file);
    // The write-ahead log and its index live beside the file.
    bool logsOk = true;
    for (const char* suffix : {"-wal", "-shm"}) {
        const QString log = file + QLatin1String(suffix);
        if (!QFileInfo::exists(log) || !writable(log))
            logsOk = false;
    }
    // When either log file is missing or cannot be written, SQLite has to create it, so the folder
    // must be writable.
    if (!logsOk && !writable(fi.absolutePath()))
        throw ProviderError(QStringLiteral("所在文件夹不能写入，无法建立日志文件"), DbOperation::Connect,
                            DbFailure::ReadOnly, file);
}

bool SqliteFile::hasMoved(const QSqlDatabase& db)
{
    sqlite3* h = handleOf(db);
    if (!h)
        return false;
    int moved = 0;
    if (sqlite3_file_control(h, "main", SQLITE_FCNTL_HAS_MOVED, &moved) != SQLITE_OK)
        return false;
    return moved != 0;
}

std::optional<SqliteFile::CommitMark> SqliteFile::commitMark(const QSqlDatabase& db)
{
    sqlite3* h = handleOf(db);
    if (!h)
        return std::nullopt;
    unsigned version = 0;
    if (sqlite3_file_control(h, "main", SQLITE_FCNTL_DATA_VERSION, &version) != SQLITE_OK)
        return std::nullopt;
    // The handle keeps marks taken on two connections unequal; the change count moves with this
    // connection's own writes.
    return CommitMark{h, version, qint64(sqlite3_total_changes64(h))};
}

std::optional<qlonglong> SqliteFile::lastInsertRowid(const QSqlDatabase& db)
{
    sqlite3* h = handleOf(db);
    if (!h)
        return std::nullopt;
    return qlonglong(sqlite3_last_insert_rowid(h));
}

bool SqliteFile::openedReadOnly(const QSqlDatabase& db)
{
    sqlite3* h = handleOf(db);
    // sqlite3_db_readonly gives -1 for an unknown database name, and that counts as not read-only.
    return h && sqlite3_db_readonly(h, "main") == 1;
}
