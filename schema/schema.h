#pragma once
#include <QString>

class DbConnection;

// The main and the hand-off database definitions with their seed rows.
namespace Schema {
QString mainScript();
QString handoffScript();
// Creates the tables and seed rows of the main or the hand-off database on an open connection,
// in one transaction. Throws ProviderError naming the statement that failed.
void createMain(DbConnection& c);
void createHandoff(DbConnection& c);
// Creates a new embedded database file (refuses to overwrite an existing one).
void createSqliteFile(const QString& file, bool handoff);
}
