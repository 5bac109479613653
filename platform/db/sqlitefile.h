#pragma once
#include <QSqlDatabase>
#include <QString>
#include <optional>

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
// What moves on whenever a transaction is committed to the file open on `db`, by this connection
// or any other, as this connection last saw the file (inside a transaction of its own: its
// start; else the end of its last one), with the connection it was read on: two equal marks
// mean that nothing was committed to the file between them. Nothing when `db` is not an open
// SQLite connection.
struct CommitMark {
    const sqlite3* handle = nullptr;
    unsigned version = 0;    // the file's data version as this connection saw it
    qint64 ownChanges = 0;   // rows this connection has changed since it was opened
    bool operator==(const CommitMark&) const = default;
};
std::optional<CommitMark> commitMark(const QSqlDatabase& db);
// The number of the row the last successful insert on `db` made (SQLite's last insert rowid;
// an integer key column is that number). Nothing when `db` is not an open SQLite connection.
std::optional<qlonglong> lastInsertRowid(const QSqlDatabase& db);
// The SQLite connection under `db`; null when `db` is not an open SQLite connection.
sqlite3* handleOf(const QSqlDatabase& db);
}
