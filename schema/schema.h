#pragma once
#include <QString>
#include <QStringList>

class DbConnection;

// The main and the hand-off database definitions with their seed rows.
namespace Schema {
QString mainScript();
QString handoffScript();
// Creates the tables and seed rows of the main or the hand-off database on an open connection,
// in one transaction. Throws ProviderError naming the statement that failed.
void createMain(DbConnection& c);
void createHandoff(DbConnection& c);
// Brings an existing database to this release: creates the tables and views the database lacks (with
// their indexes and seed rows), the indexes and server functions it lacks, and the seed rows of
// the tables marked "-- upgrade key: table(columns)" in the schema whose key is not there yet;
// the columns marked "-- upgrade fills: table(columns)" of a seed row that is there take the
// seed's value where the row has none (null or blank). Never drops, alters or deletes anything, never changes a
// value that is there; running it again adds nothing. One transaction: a
// failure (ProviderError naming the statement) leaves the database as it was. Returns what was
// added (empty: the database was up to date).
QStringList upgradeMain(DbConnection& c);
// The tables of this release the main database lacks (empty: nothing for the upgrade to create).
QStringList missingMainTables(DbConnection& c);
QStringList upgradeHandoff(DbConnection& c);
// Creates a new embedded database file (refuses to overwrite an existing one).
void createSqliteFile(const QString& file, bool handoff);
}
