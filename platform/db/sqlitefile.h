#pragma once
#include <QSqlDatabase>
#include <QString>

struct sqlite3;

// Checks on the embedded database file of a station.
namespace SqliteFile {
// Raises ProviderError (DbFailure::ReadOnly, naming the file) when the file exists but cannot be
// written: marked read-only, not writable by this user, or in a folder where the journal files
// cannot be made. A missing file passes (opening it reports that).
void checkWritable(const QString& file);
// True when the file open on `db` is no longer the file at its path (deleted, renamed or
// replaced since it was opened).
bool hasMoved(const QSqlDatabase& db);
// True when SQLite opened the file read-only.
bool openedReadOnly(const QSqlDatabase& db);
// The SQLite connection under `db`; null when `db` is not an open SQLite connection.
sqlite3* handleOf(const QSqlDatabase& db);
}
