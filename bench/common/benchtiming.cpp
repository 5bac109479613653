/*
 * Shared timing and set-up helpers for the benches. medianMs gives a median over repeated
 * wall-clock runs, and execOrThrow turns a database refusal into an exception. runOnBothDatabases
 * runs a benchmark on SQLite, then on PostgreSQL when the environment asks for it, and turns any
 * such exception into an exit status.
 */
#include "bench/common/benchtiming.h"

#include "platform/db/dbconnection.h"

#include <QElapsedTimer>
#include <QTextStream>
#include <QSqlError>
#include <QSqlQuery>
#include <QVector>
#include <algorithm>
#include <stdexcept>

double medianMs(int repeats, const std::function<void()>& body)
{
    QVector<double> t;
    for (int i = 0; i < repeats; ++i) {
        QElapsedTimer e;
        e.start();
        body();
        t << e.nsecsElapsed() / 1e6;
    }
    std::sort(t.begin(), t.end());
    // For an even count this takes the upper middle: four sorted runs of 1, 2, 3 and 4 ms give
    // t[2], which is 3 ms.
    return t[t.size() / 2];
}

void execOrThrow(DbConnection& c, const QString& sql)
{
    QSqlQuery q(c.db());
    if (!q.exec(sql))
        throw std::runtime_error((q.lastError().text() + QLatin1Char('\n') + sql).toStdString());
}

int runOnBothDatabases(QTextStream& out, const std::function<void(DbKind)>& run)
{
    try {
        out << "SQLite\n";
        // The heading is flushed before the run, so it shows even while a long run is still
        // working or after it throws.
        out.flush();
        run(DbKind::Sqlite);
        if (!qEnvironmentVariableIsEmpty("WEYLAN_TEST_PG")) {
            out << "PostgreSQL\n";
            out.flush();
            run(DbKind::Postgres);
        }
    } catch (const std::exception& e) {
        out << "failed: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
