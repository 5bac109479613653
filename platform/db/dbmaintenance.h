#pragma once
#include <QString>

// Backup and restore of a main database.
//  - SQLite: the backup is a copy made with SQLite's online backup (consistent while the
//    database is in use); a restore copies the backup into a fresh file beside the target,
//    checks it, and only then puts it in the target's place.
//  - PostgreSQL: pg_dump (custom format) and pg_restore, run as processes; a restore fills a
//    fresh catalog and renames it to the target only when it succeeded.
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

QString backupSqlite(const QString& databaseFile, const QString& backupFile);
// `inUseFile` is the database the station has open; it is never overwritten.
QString restoreSqlite(const QString& backupFile, const QString& targetFile, const QString& inUseFile);

QString backupPostgres(const PgServer& s, const QString& catalog, const QString& backupFile);
// A catalog that is in use is not replaced.
QString restorePostgres(const PgServer& s, const QString& backupFile, const QString& catalog);

// A file named by the operator: relative names are taken from the program's folder.
QString stationFile(const QString& name);
}
