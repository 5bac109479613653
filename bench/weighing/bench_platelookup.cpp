// The open-ticket lookup that runs before every weighing (the newest ticket of a plate, compared
// trimmed) over a table of `stored` tickets, against the kept-prepared indexed select on the
// plate as stored (车号=?), timed in alternating rounds; each round looks up plates that have
// tickets and plates that have none. Then the same lookup on the table without the index on the
// trimmed plate (a station before the upgrade), in a few short rounds.
//   bench_platelookup [stored] [rounds]        (defaults 1000000 and 15)
// SQLite always; PostgreSQL too when WEYLAN_TEST_PG names a running server.
#include "bench/common/benchtiming.h"
#include "bench/common/rounds.h"
#include "bench/common/ticketfill.h"
#include "platform/base/apppaths.h"
#include "tests/testkit/testdb.h"
#include "weylan/weighing/vehicleidentification.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <QUuid>
#include <stdexcept>

namespace {
QTextStream out(stdout);

void run(DbKind kind, int stored, int rounds)
{
    TestDatabase db(TestDatabase::Kind::Main, kind);
    if (!db.ok())
        throw std::runtime_error(db.error().toStdString());
    DbConnection c(QStringLiteral("bench-") + QUuid::createUuid().toString(QUuid::WithoutBraces));
    c.setConnectionString(db.connectionString());
    c.open();
    FillTickets(c, QStringLiteral("DICT_CZJL_first"), stored);
    out << "  " << stored << " tickets stored (9,973 plates)\n";
    // a plate that has tickets, or one never weighed
    auto plate = [](int i) { return i % 2 ? QStringLiteral("晋A%1").arg(i % 9973) : QStringLiteral("京Z%1").arg(i); };
    QSqlQuery bare(c.db());
    bare.setForwardOnly(true);
    if (!bare.prepare(QStringLiteral("select 流水号, 磅单号, 毛重, 皮重 from DICT_CZJL_first where 车号=? order by 流水号 desc limit 1")))
        throw std::runtime_error(bare.lastError().text().toStdString());
    int next = 0, found = 0;
    auto lookups = [&](int n) {
        return [&, n] {
            for (int i = 0; i < n; ++i)
                found += VehicleIdentification::newestTicket(c, plate(next++)) ? 1 : 0;
        };
    };
    auto bareLookups = [&](int n) {
        return [&, n] {
            for (int i = 0; i < n; ++i) {
                bare.bindValue(0, plate(next++));
                if (!bare.exec())
                    throw std::runtime_error(bare.lastError().text().toStdString());
                while (bare.next())
                    for (int k = 0; k < 4; ++k)
                        (void)bare.value(k);
            }
        };
    };
    const int perRound = 200;
    Rounds::compare(out, QStringLiteral("open-ticket lookup"), rounds, perRound, {QStringLiteral("kept-prepared 车号=?"), bareLookups(perRound)},
                    {{QStringLiteral("trim(车号)=? on its index"), lookups(perRound)}});
    execOrThrow(c, QStringLiteral("drop index ix_czjl_first_plate_trim"));
    Rounds::compare(out, QStringLiteral("the same without the index on the trimmed plate"), 3, 4,
                    {QStringLiteral("kept-prepared 车号=?"), bareLookups(4)}, {{QStringLiteral("trim(车号)=? unindexed"), lookups(4)}});
    if (found == 0)
        throw std::runtime_error("no plate was found");
}
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int stored = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 1000000;
    const int rounds = argc > 2 ? QString::fromLatin1(argv[2]).toInt() : 15;
    QTemporaryDir dir;
    AppPaths::setProgramDir(dir.path());
    return runOnBothDatabases(out, [&](DbKind kind) { run(kind, stored, rounds); });
}
