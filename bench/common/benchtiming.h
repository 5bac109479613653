#pragma once
#include <QString>
#include <functional>

class DbConnection;
class QTextStream;
enum class DbKind;

// The median time in milliseconds of `repeats` runs of `body`.
double medianMs(int repeats, const std::function<void()>& body);

// Runs a statement of a benchmark's set-up; a refusal throws with the database's text and the
// statement, so a benchmark never times work that did not happen.
void execOrThrow(DbConnection& c, const QString& sql);

// Runs a benchmark on SQLite and, when WEYLAN_TEST_PG names a server, on PostgreSQL, each under
// its heading on `out`. The exit status of the benchmark: 1 when a run failed (its reason is
// printed), 0 otherwise.
int runOnBothDatabases(QTextStream& out, const std::function<void(DbKind)>& run);
