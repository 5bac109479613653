// Many stations saving at once on one PostgreSQL server: 1, 5, 10 and 20 savers (processes of
// their own, each with its own connection and hand-off file, started together) each save
// `saves` first weighings as fast as they can, and the same number of savers run the floor: a
// bare save of two kept-prepared statements in one transaction that takes its number from one
// locked counter row (update ... returning, then the ticket's insert). Floor and save alternate
// in rounds; per level the bench prints p99 save latency and throughput of both, the median of
// the per-round ratios with their spread, and checks that no number was given twice, no
// acknowledged save is missing and the date sequence has no gap.
//   WEYLAN_TEST_PG=host=..;port=..;user=.. bench_stations [saves] [rounds] [stored]
//   (defaults 100 saves per saver, 3 rounds, 100000 stored tickets)
#include "bench/common/rounds.h"
#include "bench/common/ticketfill.h"
#include "platform/base/apppaths.h"
#include "platform/db/connectionstring.h"
#include "platform/db/dataset.h"
#include "platform/db/dberror.h"
#include "platform/db/dbconnection.h"
#include "schema/schema.h"
#include "tests/testkit/testdb.h"
#include "weylan/core/startup.h"
#include "weylan/weighing/ticketsave.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <cstdio>
#include <ctime>
#include <iostream>
#include <memory>
#include <string>

namespace {
// Carries the parent's report; saver processes write with printf instead, and the parent reads
// that output through a pipe.
QTextStream out(stdout);
// Untimed saves made before "ready", so the first timed save does not pay for work the earlier
// saves would have done.
constexpr int kWarmUp = 3;

// CLOCK_MONOTONIC is system-wide, so start and end times from different saver processes can be
// compared when the parent merges their spans.
qint64 nowNs()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// A first weighing of 32000 kg; the station goes into the operator name and the plate, and the
// index i into the plate, so each request has its own plate. The result of setWeights is
// discarded.
TicketSave::Request request(const QString& station, int i)
{
    TicketSave::Request r;
    r.phase = WeighPhase::First;
    r.scaleNo = ScaleNo::One;
    r.operatorName = QStringLiteral("站") + station;
    r.operatorNo = QStringLiteral("0001");
    r.stationNo = station;
    r.weightUnitText = QStringLiteral("kg");
    r.ticket.plate = QStringLiteral("测%1-%2").arg(station).arg(i);
    r.ticket.goodsName = QStringLiteral("煤");
    (void)r.setWeights(QStringLiteral("32000"), QString());
    return r;
}

// One saver: `count` saves after kWarmUp untimed ones, started when the parent says "go".
// Prints "n <number>" for every acknowledged save, "lat <ns>" for every timed one and
// "span <start ns> <end ns>"; exits 1 after a failed save.
int saver(const QString& mode, const QString& connection, const QString& handoffFile, const QString& station, int count)
{
    DbConnection main(QStringLiteral("main"));
    main.setConnectionString(connection);
    main.open();
    DbConnection handoff(QStringLiteral("handoff"));
    handoff.setConnectionString(HandoffConnectionString(handoffFile)); // as the station opens it
    handoff.open();
    // Saves through the main connection and the handoff connection opened above, in the same order
    // a station opens them.
    TicketSave save(main, &handoff, nullptr, QStringLiteral("bench station ") + station);
    // Prepared once and reused on every floor save, so the floor pays no prepare cost per save.
    QSqlQuery take(main.db()), insert(main.db());
    take.prepare(QStringLiteral("update bench_floor_counter set v=v+1 where id=1 returning v"));
    insert.prepare(QStringLiteral("insert into DICT_CZJL_first(磅单号,称重日期,称重时间1,车号,品名,毛重,司磅员1) values(?,?,?,?,?,?,?)"));
    // Only the exact text "floor" selects the bare path; any other mode goes through TicketSave.
    const bool floor = mode == QLatin1String("floor");
    int next = 0;
    QString failure;
    // Makes one save and prints "n <number>" on success; on failure it returns false with the
    // error text in failure, and the caller exits 1.
    auto one = [&]() -> bool {
        const TicketSave::Request r = request(station, next++);
        if (!floor) {
            const TicketSave::Outcome o = save.save(r);
            if (!o.ok) {
                failure = o.message;
                return false;
            }
            std::printf("n %s\n", qPrintable(o.ticketNo));
            return true;
        }
        QSqlDatabase db = main.db();
        // In PostgreSQL the update locks the single counter row until commit or rollback, so
        // concurrent floor savers queue on it and no two can get the same value.
        if (!db.transaction() || !take.exec() || !take.next()) {
            failure = take.lastError().text();
            db.rollback();
            return false;
        }
        // The "F" prefix keeps floor numbers apart from TicketSave numbers, which the final check
        // matches with "20%".
        const QString number = QStringLiteral("F") + take.value(0).toString();
        const QVariantList v{number, QStringLiteral("2026-12-13"), QStringLiteral("2026-12-13 10:00:00"), r.ticket.plate,
                             r.ticket.goodsName, 32000.0, r.operatorName};
        for (int k = 0; k < v.size(); ++k)
            insert.bindValue(k, v[k]);
        if (!insert.exec() || !db.commit()) {
            failure = insert.lastError().text() + db.lastError().text();
            db.rollback();
            return false;
        }
        std::printf("n %s\n", qPrintable(number));
        return true;
    };
    // The warm-up saves print their "n" lines too, so their numbers are included in the duplicate
    // and lost checks.
    for (int i = 0; i < kWarmUp; ++i)
        if (!one())
            return std::fprintf(stderr, "%s\n", qPrintable(failure)), 1;
    // stdout is a pipe here and would be fully buffered, so without the flush the parent could
    // wait for "ready" indefinitely.
    std::printf("ready\n");
    std::fflush(stdout);
    std::string go;
    // Blocks until the parent writes a line, so all savers at one level start their timed saves
    // together.
    std::getline(std::cin, go);
    QVector<qint64> lat;
    const qint64 start = nowNs();
    for (int i = 0; i < count; ++i) {
        const qint64 t = nowNs();
        if (!one())
            return std::fprintf(stderr, "%s\n", qPrintable(failure)), 1;
        lat << nowNs() - t;
    }
    // The end time is taken before the latencies are printed, so printing falls outside the span
    // used for throughput.
    const qint64 end = nowNs();
    for (const qint64 l : std::as_const(lat))
        std::printf("lat %lld\n", static_cast<long long>(l));
    std::printf("span %lld %lld\n", static_cast<long long>(start), static_cast<long long>(end));
    std::fflush(stdout);
    return 0;
}

struct RunResult {
    double p99Ms = 0, perSecond = 0;
    QStringList numbers; // every acknowledged save's number
    int failed = 0;      // savers that stopped on a failed save
};

// Starts each saver as a new process of this same executable with --saver. Its station name, for
// example "save-5-2-3", is unique for each mode, level, round and index, so it gets its own
// handoff file and its own plates.
RunResult runSavers(const QString& mode, int savers, int count, const TestDatabase& db, const QString& dir, int round)
{
    std::vector<std::unique_ptr<QProcess>> procs;
    for (int i = 0; i < savers; ++i) {
        const QString station = QStringLiteral("%1-%2-%3-%4").arg(mode).arg(savers).arg(round).arg(i);
        const QString handoffFile = dir + QStringLiteral("/bangdan-") + station + QStringLiteral(".db");
        // The handoff SQLite file must exist before the saver opens it.
        Schema::createSqliteFile(handoffFile, true);
        auto p = std::make_unique<QProcess>();
        // Saver stderr goes straight to this process's stderr; only stdout is read and parsed
        // here.
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--saver"), mode, db.connectionString(), handoffFile, station, QString::number(count)});
        procs.push_back(std::move(p));
    }
    RunResult res;
    QVector<QStringList> lines(savers);
    // Reads each saver's warm-up lines until "ready". If a saver exits first, the loop stops at
    // end of output, and the nonzero exit is counted below.
    for (int i = 0; i < savers; ++i) {
        QProcess& p = *procs[i];
        for (;;) {
            while (!p.canReadLine() && p.state() != QProcess::NotRunning)
                p.waitForReadyRead(100);
            if (!p.canReadLine())
                break;
            const QString line = QString::fromUtf8(p.readLine()).trimmed();
            if (line == QLatin1String("ready"))
                break;
            lines[i] << line;
        }
    }
    // a QProcess sends what it was given only while it is waited on: every saver gets its "go"
    // now, not once the savers before it have finished
    for (auto& p : procs)
        p->write("go\n");
    // Waits per process until its "go" has actually been written, then waits for every saver to
    // finish, with no timeout.
    for (auto& p : procs)
        p->waitForBytesWritten(-1);
    for (auto& p : procs)
        p->waitForFinished(-1);
    QVector<double> lat;
    qint64 first = std::numeric_limits<qint64>::max(), last = 0;
    int done = 0;
    for (int i = 0; i < savers; ++i) {
        QProcess& p = *procs[i];
        // The rest of the output is read only after exit; lines[i] already holds the warm-up
        // lines.
        lines[i] << QString::fromUtf8(p.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // A crash or a nonzero exit counts as a failure, but the lines that saver printed are
        // still counted.
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            ++res.failed;
        for (const QString& l : std::as_const(lines[i])) {
            const QStringList f = l.split(QLatin1Char(' '));
            if (f[0] == QLatin1String("n"))
                res.numbers << f.value(1);
            else if (f[0] == QLatin1String("lat"))
                lat << f.value(1).toDouble() / 1e6, ++done;
            else if (f[0] == QLatin1String("span")) {
                // The earliest start and the latest end over all savers form one span for the
                // level.
                first = std::min(first, f.value(1).toLongLong());
                last = std::max(last, f.value(2).toLongLong());
            }
        }
    }
    // The p99 is taken over the pooled latencies of all savers, not per saver.
    res.p99Ms = Rounds::quantile(lat, 0.99);
    // Timed saves divided by span seconds: 20 savers × 100 saves over a 4 s span gives 500
    // saves/s. The result is 0 when no span was read.
    res.perSecond = last > first ? done / ((last - first) / 1e9) : 0;
    return res;
}

// Numbers given twice, and acknowledged saves whose row is not there.
QPair<int, int> check(DbConnection& c, const QStringList& numbers, const QString& pattern)
{
    // Repeats within the acknowledged list: 5 numbers with one given twice leave 4 distinct,
    // giving 1.
    int duplicates = int(numbers.size() - QSet<QString>(numbers.begin(), numbers.end()).size());
    QSqlQuery q(c.db());
    // Each number's row count; a number stored in n rows adds n−1 duplicates.
    q.prepare(QStringLiteral("select 磅单号, count(*) from DICT_CZJL_first where 磅单号 like ? group by 磅单号"));
    q.addBindValue(pattern);
    q.exec();
    QHash<QString, int> rows;
    while (q.next()) {
        rows.insert(q.value(0).toString(), q.value(1).toInt());
        if (q.value(1).toInt() > 1)
            duplicates += q.value(1).toInt() - 1;
    }
    // An acknowledged number with no row counts as lost.
    int lost = 0;
    for (const QString& n : numbers)
        lost += rows.contains(n) ? 0 : 1;
    return {duplicates, lost};
}

// The date rule's numbers of one day must run from 000001 without a gap.
int gaps(DbConnection& c)
{
    QSqlQuery q(c.db());
    // Compares the largest 6-digit serial (from character 9) with the count of distinct
    // 14-character numbers. Serials 000001–000050 give 50 − 50 = 0; if 000049 is missing, the
    // result is 50 − 49 = 1. This holds only while all the numbers share one day.
    q.exec(QStringLiteral("select count(distinct 磅单号), max(substr(磅单号, 9, 6)) from DICT_CZJL_first where 磅单号 like '20%' "
                          "and length(磅单号) = 14"));
    q.next();
    return q.value(1).toString().toInt() - q.value(0).toInt();
}
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    // Saver mode: the parent passes mode, connection, handoff file, station and count in that
    // order.
    if (a.value(1) == QLatin1String("--saver")) {
        try {
            return saver(a.value(2), a.value(3), a.value(4), a.value(5), a.value(6).toInt());
        } catch (const DbError& e) {
            std::fprintf(stderr, "%s\n", qPrintable(e.message()));
            return 1;
        }
    }
    const int count = a.size() > 1 ? a[1].toInt() : 100;
    const int rounds = a.size() > 2 ? a[2].toInt() : 3;
    const int stored = a.size() > 3 ? a[3].toInt() : 100000;
    if (qEnvironmentVariableIsEmpty("WEYLAN_TEST_PG")) {
        out << "bench_stations: WEYLAN_TEST_PG names no server\n";
        return 1;
    }
    QTemporaryDir dir;
    // Puts program files in the temporary directory, which is removed when dir goes out of scope.
    AppPaths::setProgramDir(dir.path());
    TestDatabase db(TestDatabase::Kind::Main, DbKind::Postgres);
    if (!db.ok()) {
        out << db.error() << "\n";
        return 1;
    }
    int status = 0;
    try {
        DbConnection c(QStringLiteral("bench"));
        c.setConnectionString(db.connectionString());
        c.open();
        // Saves then run against a table already holding `stored` tickets.
        FillTickets(c, TicketSave::kTable, stored);
        // One counter row, id 1 starting at 0, which every floor saver locks.
        QSqlQuery(c.db()).exec(QStringLiteral("create table bench_floor_counter(id int primary key, v bigint)"));
        QSqlQuery(c.db()).exec(QStringLiteral("insert into bench_floor_counter values (1, 0)"));
        out << "bench_stations: " << count << " saves per saver, " << rounds << " rounds, " << stored << " tickets stored\n";
        QStringList saved, floorSaved;
        int failed = 0;
        for (const int savers : {1, 5, 10, 20}) {
            QVector<double> p99Ratio, rateRatio, p99Floor, p99Save, rateFloor, rateSave;
            for (int r = 0; r < rounds; ++r) {
                RunResult f, s;
                // Odd rounds reverse the order, so neither mode always runs first on a warmer or
                // fuller database.
                if (r % 2 == 0) {
                    f = runSavers(QStringLiteral("floor"), savers, count, db, dir.path(), r);
                    s = runSavers(QStringLiteral("save"), savers, count, db, dir.path(), r);
                } else {
                    s = runSavers(QStringLiteral("save"), savers, count, db, dir.path(), r);
                    f = runSavers(QStringLiteral("floor"), savers, count, db, dir.path(), r);
                }
                failed += f.failed + s.failed;
                // These are collected across all rounds and levels and checked once at the end.
                saved << s.numbers;
                floorSaved << f.numbers;
                p99Floor << f.p99Ms;
                p99Save << s.p99Ms;
                rateFloor << f.perSecond;
                rateSave << s.perSecond;
                // Per-round ratios; above 1 means the full save is slower than the floor.
                p99Ratio << s.p99Ms / f.p99Ms;
                rateRatio << s.perSecond / f.perSecond;
            }
            out << QStringLiteral("  %1 savers: p99 floor %2 ms, save %3 ms: ratio %4\n")
                       .arg(savers, 2)
                       .arg(Rounds::median(p99Floor), 0, 'f', 2)
                       .arg(Rounds::median(p99Save), 0, 'f', 2)
                       .arg(Rounds::text(Rounds::summarize(p99Ratio)))
                << QStringLiteral("             saves/s floor %1, save %2: ratio %3\n")
                       .arg(Rounds::median(rateFloor), 0, 'f', 0)
                       .arg(Rounds::median(rateSave), 0, 'f', 0)
                       .arg(Rounds::text(Rounds::summarize(rateRatio)));
            out.flush();
        }
        // "20%" matches TicketSave's date-rule numbers, and "F%" matches the floor's numbers.
        const auto [dupSave, lostSave] = check(c, saved, QStringLiteral("20%"));
        const auto [dupFloor, lostFloor] = check(c, floorSaved, QStringLiteral("F%"));
        const int gap = gaps(c);
        out << QStringLiteral("  save: %1 acknowledged, duplicates %2, lost %3, gaps in the date sequence %4; floor: %5 acknowledged, "
                              "duplicates %6, lost %7; savers stopped by a failure %8\n")
                   .arg(saved.size()).arg(dupSave).arg(lostSave).arg(gap).arg(floorSaved.size()).arg(dupFloor).arg(lostFloor).arg(failed);
        // Any duplicate, lost save, gap or failed saver makes the run exit 1.
        if (dupSave || lostSave || gap || dupFloor || lostFloor || failed)
            status = 1;
    } catch (const DbError& e) {
        out << "failed: " << e.message() << "\n";
        status = 1;
    }
    return status;
}
