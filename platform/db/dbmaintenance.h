#pragma once
#include <QString>
#include <QStringList>

// Backup and restore of a main database.
//  - SQLite: the backup is a copy made with SQLite's online backup (consistent while the
//    database is in use); a restore copies the backup into a fresh file beside the target,
//    checks it, and only then puts it in the target's place.
//  - PostgreSQL: pg_dump (custom format) and pg_restore, run as processes while the calling
//    thread's event loop keeps turning, with a progress view and a cancel button (Progress::open;
//    a cancelled tool is stopped and the routine fails saying so); the password reaches them through their environment, the
//    catalog only as a checked plain name. A restore fills a fresh catalog and renames it to
//    the target only when it succeeded; a failed one drops it again.
// The files of the databases the station has open ("live" files: the main database file, the
// hand-off database) are never written: neither as a backup file nor as a restore target,
// under whatever name they are given (links, "..", journal files beside them).
// Each routine returns an empty text on success, else the reason.
namespace DbMaintenance {
struct PgServer {
    QString host = QStringLiteral("127.0.0.1");
    int port = 5432;
    QString user;
    QString password;
};
// The server of a PostgreSQL connection string ("Data Source" = host or host:port).
PgServer pgServerOf(const QString& connectionString);
PgServer pgServer(const QString& server, const QString& user, const QString& password);

QString backupSqlite(const QString& databaseFile, const QString& backupFile, const QStringList& liveFiles = {});
QString restoreSqlite(const QString& backupFile, const QString& targetFile, const QStringList& liveFiles);

QString backupPostgres(const PgServer& s, const QString& catalog, const QString& backupFile,
                       const QStringList& liveFiles = {});
// A catalog that is in use is not replaced.
QString restorePostgres(const PgServer& s, const QString& backupFile, const QString& catalog);

// Why `name` cannot be a catalog name for the tools (empty when it can): a plain name of
// letters, digits and "_" (a "-" inside), at most 63 bytes; never blanks, quotes, "=" or ":".
QString catalogNameError(const QString& name);
// The beginning of every temporary catalog a restore to `catalog` fills.
QString restoreCatalogPrefix(const QString& catalog);
// True when `a` and `b` are one file: the same path once links and ".." are resolved, or the
// same device and inode (hard links).
bool sameFile(const QString& a, const QString& b);

// How long pg_dump or pg_restore may run before it is stopped (milliseconds; 0, the default:
// no limit, the operator cancels).
int toolTimeLimit();
void setToolTimeLimit(int ms);

// A file named by the operator: relative names are taken from the program's folder.
QString stationFile(const QString& name);
}
