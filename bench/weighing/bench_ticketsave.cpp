// Cost of the whole ticket save (number, insert, cycle, plan progress, hand-off row, audit row)
// against the bare insert of the same ticket row, measured in the same run on the embedded
// database and, when WEYLAN_TEST_PG names a reachable server ("host=...;port=...;user=..."), on
// PostgreSQL, into a ticket table that already holds `stored` tickets. "before" is the save as it
// was before its writes were batched: each statement on its own, the hand-off file written with
// a wait for the disk and the delivered announcement removed in a commit of its own. The three
// are timed in turns (a few rounds each) so that a machine busy meanwhile weighs on all alike.
//   bench_ticketsave [saves] [stored]        (defaults 300 and 1000000)
#include "bench/common/ticketfill.h"
#include "platform/base/apppaths.h"
#include "platform/db/connectionstring.h"
#include "platform/db/dataset.h"
#include "platform/db/dberror.h"
#include "platform/db/dbconnection.h"
#include "schema/schema.h"
#include "platform/base/clock.h"
#include "platform/base/handoff.h"
#include "weylan/weighing/announcementoutbox.h"
#include "weylan/weighing/ticketnumber.h"
#include "weylan/weighing/ticketrow.h"
#include "weylan/weighing/ticketsave.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <QUuid>
#include <functional>

namespace {
QTextStream out(stdout);

double timeIt(int n, const std::function<void(int)>& body)
{
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < n; ++i)
        body(i);
    return double(t.nsecsElapsed()) / n;
}

TicketSave::Request request(int i)
{
    TicketSave::Request r;
    r.phase = WeighPhase::First;
    r.scaleNo = ScaleNo::One;
    r.operatorName = QStringLiteral("张三");
    r.operatorNo = QStringLiteral("0001");
    r.stationNo = QStringLiteral("1");
    r.weightUnitText = QStringLiteral("kg");
    r.ticket.plate = QStringLiteral("京A%1").arg(i);
    r.ticket.gross = QStringLiteral("32000");
    r.ticket.tare = QStringLiteral("12000");
    r.ticket.goodsName = QStringLiteral("煤");
    r.ticket.taskNo = QStringLiteral("T1");
    (void)r.setWeights(r.ticket.gross, r.ticket.tare);
    return r;
}

int exec(Dataset& q, const QString& sql, const QVariantList& params)
{
    q.close();
    q.setSql(sql);
    q.setParams(params);
    return q.execSql();
}

// The first weighing's save as it ran before its writes were batched: the numbering's own reads,
// then the insert, the plan, the cycle (read, then written), the announcement and the audit row
// each a statement of its own; after the commit the waiting announcements read, the hand-off row
// written on a file whose commits wait for the disk, and the announcement removed in a commit of
// its own.
bool previousSave(DbConnection& main, DbConnection& handoffFull, const TicketSave::Request& r)
{
    const QString station = QStringLiteral("bench-before");
    TicketRow::Context ctx;
    ctx.now = Clock::dateTimeText();
    ctx.today = Clock::dateText();
    ctx.operatorName = r.operatorName;
    ctx.weightUnitText = r.weightUnitText;
    ctx.taskNo = r.ticket.taskNo;
    QString error;
    const TicketRow::Weights w = TicketRow::weights(r.gross, r.tare, r.weightDecimals);
    try {
        Dataset q(&main, QStringLiteral("PreviousSave"));
        q.setKeepPrepared(true);
        const QString number = AllocateTicketNumber(main, Clock::today(), [&](const QString& number) {
            const TicketRow::Values v = TicketRow::insertValues(r.ticket, w, ctx, number, &error);
            q.close();
            q.setSql(TicketRow::insertSql(TicketSave::kTable, v) + QStringLiteral(" returning 流水号"));
            q.setParams(TicketRow::params(v));
            q.open();
            q.close();
            if (w.finished && !ctx.taskNo.isEmpty() && w.net > 0)
                exec(q,
                     QStringLiteral("update dict_jhgl set 完成数量=coalesce(完成数量,0)+?, "
                                    "是否完成=CASE WHEN 计划数量>0 AND coalesce(完成数量,0)+?>=计划数量 THEN '是' ELSE 是否完成 END "
                                    "where 任务号=?"),
                     {w.net, w.net, ctx.taskNo});
            AdvanceTicketCycleIn(q);
            exec(q, QStringLiteral("insert into announce_outbox(SN, Station, CreateTime) values (?, ?, ?)"),
                 {Handoff::sn(number, stateText(r.phase)), station, Clock::dateTimeText()});
            exec(q, QStringLiteral("insert into OperateLog(OpNo,TypeNo,DealTime,Remark,SoftNo,AccountNo) values(?,?,?,?,?,?)"),
                 {r.operatorNo, QStringLiteral("0409"), ctx.today, QStringLiteral("磅单号：") + number + QStringLiteral("；车号：") + r.ticket.plate,
                  qlonglong(1), QStringLiteral("")});
            return true;
        });
        if (number.isEmpty())
            return false;
        q.close();
        q.setSql(QStringLiteral("select id, SN from announce_outbox where Station=? order by id"));
        q.setParams({station});
        q.open();
        QList<QPair<qlonglong, QString>> rows;
        for (q.first(); !q.eof(); q.next())
            rows.append({q.field(0).asInteger(), q.field(1).asString()});
        Dataset h(&handoffFull, QStringLiteral("PreviousHandoff"));
        h.setKeepPrepared(true);
        for (const auto& [id, sn] : std::as_const(rows)) {
            exec(h, QStringLiteral("insert into tab_curbangdan(SN) values(?)"), {sn});
            exec(q, QStringLiteral("delete from announce_outbox where id=?"), {id});
        }
        return true;
    } catch (const DbError&) {
        return false;
    }
}

void run(const QString& label, DbConnection& main, DbConnection& handoff, DbConnection& handoffFull, int n, int stored)
{
    QElapsedTimer fill;
    fill.start();
    FillTickets(main, TicketSave::kTable, stored);
    out << label << QStringLiteral(": %1 tickets stored in %2 s\n").arg(stored).arg(fill.elapsed() / 1000.0);
    Dataset plan(&main, QStringLiteral("plan"));
    plan.setSql(QStringLiteral("insert into dict_jhgl(任务号,计划数量,完成数量) values('T1',1e12,0)"));
    plan.execSql();
    TicketSave save(main, &handoff, nullptr);
    // warm-up
    (void)save.save(request(-1));
    previousSave(main, handoffFull, request(-2));

    TicketRow::Context ctx;
    ctx.now = QStringLiteral("2026-12-12 10:00:00");
    ctx.today = QStringLiteral("2026-12-12");
    ctx.operatorName = QStringLiteral("张三");
    ctx.taskNo = QStringLiteral("T1");
    Dataset bare(&main, QStringLiteral("bare"));
    QString error;
    int failedBefore = 0, failedAfter = 0;
    double insert = 0, before = 0, after = 0;
    const int rounds = 5;
    for (int round = 0; round < rounds; ++round) {
        const int from = round * n / rounds, count = (round + 1) * n / rounds - from;
        insert += count * timeIt(count, [&](int i) {
            const TicketSave::Request r = request(from + i);
            const TicketRow::Values v = TicketRow::insertValues(r.ticket, TicketRow::weights(r.gross, r.tare, r.weightDecimals), ctx,
                                                                QStringLiteral("B%1").arg(from + i), &error);
            bare.setSql(TicketRow::insertSql(TicketSave::kTable, v));
            bare.setParams(TicketRow::params(v));
            bare.execSql();
        });
        before += count * timeIt(count, [&](int i) { failedBefore += previousSave(main, handoffFull, request(from + i)) ? 0 : 1; });
        after += count * timeIt(count, [&](int i) { failedAfter += save.save(request(from + i)).saved ? 0 : 1; });
    }
    insert /= n;
    before /= n;
    after /= n;
    auto failures = [](int failed) { return failed ? QStringLiteral(" (%1 saves failed)").arg(failed) : QString(); };
    out << QStringLiteral("%1: bare insert %2 us; whole save before %3 us: ratio %4%5; after %6 us: ratio %7%8\n")
               .arg(label)
               .arg(insert / 1000, 0, 'f', 1)
               .arg(before / 1000, 0, 'f', 1)
               .arg(before / insert, 0, 'f', 2)
               .arg(failures(failedBefore))
               .arg(after / 1000, 0, 'f', 1)
               .arg(after / insert, 0, 'f', 2)
               .arg(failures(failedAfter));
    out.flush();
}
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int n = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 300;
    const int stored = argc > 2 ? QString::fromLatin1(argv[2]).toInt() : 1000000;
    QTemporaryDir dir;
    AppPaths::setProgramDir(dir.path());
    out << "tickets: " << n << "\n";

    const QString handoffFile = dir.path() + QStringLiteral("/bangdan.db");
    Schema::createSqliteFile(handoffFile, true);
    DbConnection handoff(QStringLiteral("handoff"));
    handoff.setConnectionString(ConnectionString::sqlite(handoffFile, false)); // as the station writes it
    handoff.open();
    DbConnection handoffFull(QStringLiteral("handoffFull")); // as it was written before
    handoffFull.setConnectionString(ConnectionString::sqlite(handoffFile));
    handoffFull.open();
    {
        const QString file = dir.path() + QStringLiteral("/LocDB.db");
        Schema::createSqliteFile(file, false);
        DbConnection main(QStringLiteral("sqlite"));
        main.setConnectionString(ConnectionString::sqlite(file));
        main.open();
        run(QStringLiteral("SQLite    "), main, handoff, handoffFull, n, stored);
    }

    const ConnectionString pg = ConnectionString::parse(qEnvironmentVariable("WEYLAN_TEST_PG"));
    if (!pg.has(QStringLiteral("host"))) {
        out << "PostgreSQL: skipped, WEYLAN_TEST_PG names no server\n";
        return 0;
    }
    const QString server = pg.value(QStringLiteral("host")) + QLatin1Char(':') + pg.value(QStringLiteral("port"), QStringLiteral("5432"));
    const QString user = pg.value(QStringLiteral("user"), QStringLiteral("postgres"));
    const QString catalog = QStringLiteral("bench_") + QUuid::createUuid().toString(QUuid::Id128).left(12);
    DbConnection admin(QStringLiteral("admin"));
    admin.setConnectionString(ConnectionString::postgres(server, QStringLiteral("postgres"), user, QString()));
    try {
        admin.open();
    } catch (const DbError& e) {
        out << "PostgreSQL: skipped, no server reachable at " << server << " (" << e.message() << ")\n";
        return 0;
    }
    QSqlQuery(admin.db()).exec(QStringLiteral("create database ") + catalog + QStringLiteral(" encoding 'UTF8' template template0"));
    try {
        DbConnection main(QStringLiteral("pg"));
        main.setConnectionString(ConnectionString::postgres(server, catalog, user, QString()));
        main.open();
        Schema::createMain(main);
        run(QStringLiteral("PostgreSQL"), main, handoff, handoffFull, n, stored);
        main.close();
    } catch (const DbError& e) {
        out << "PostgreSQL: failed: " << e.message() << "\n";
    }
    QSqlQuery(admin.db()).exec(QStringLiteral("drop database if exists ") + catalog + QStringLiteral(" with (force)"));
    return 0;
}
