// Cost of the whole ticket save (number, insert, plan progress, hand-off row, audit row) against
// the bare insert of the same ticket row, measured in the same run on the embedded database and,
// when WEYLAN_TEST_PG names a reachable server ("host=...;port=...;user=..."), on PostgreSQL,
// into a ticket table that already holds `stored` tickets.
//   bench_ticketsave [saves] [stored]        (defaults 300 and 1000000)
#include "bench/common/ticketfill.h"
#include "platform/base/apppaths.h"
#include "platform/db/connectionstring.h"
#include "platform/db/dataset.h"
#include "platform/db/dberror.h"
#include "platform/db/dbconnection.h"
#include "schema/schema.h"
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
    r.phase = QStringLiteral("1");
    r.scaleNo = QStringLiteral("1");
    r.operatorName = QStringLiteral("张三");
    r.operatorNo = QStringLiteral("0001");
    r.stationNo = QStringLiteral("1");
    r.weightUnitText = QStringLiteral("kg");
    r.ticket.plate = QStringLiteral("京A%1").arg(i);
    r.ticket.gross = QStringLiteral("32000");
    r.ticket.tare = QStringLiteral("12000");
    r.ticket.goodsName = QStringLiteral("煤");
    r.ticket.taskNo = QStringLiteral("T1");
    return r;
}

void run(const QString& label, DbConnection& main, DbConnection& handoff, int n, int stored)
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
    save.save(request(-1));

    TicketRow::Context ctx;
    ctx.now = QStringLiteral("2026-12-12 10:00:00");
    ctx.today = QStringLiteral("2026-12-12");
    ctx.operatorName = QStringLiteral("张三");
    ctx.taskNo = QStringLiteral("T1");
    Dataset bare(&main, QStringLiteral("bare"));
    QString error;
    const double insert = timeIt(n, [&](int i) {
        const TicketRow::Values v = TicketRow::insertValues(request(i).ticket, ctx, QStringLiteral("B%1").arg(i), &error);
        bare.setSql(TicketRow::insertSql(TicketSave::kTable, v));
        bare.setParams(TicketRow::params(v));
        bare.execSql();
    });
    Dataset h(&handoff, QStringLiteral("handoffBare"));
    const double handoffInsert = timeIt(n, [&](int i) {
        h.setSql(QStringLiteral("insert into tab_curbangdan(SN) values(?)"));
        h.setParams({QStringLiteral("H%1").arg(i)});
        h.execSql();
    });
    int failed = 0;
    const double whole = timeIt(n, [&](int i) { failed += save.save(request(i)).saved ? 0 : 1; });
    out << QStringLiteral("%1: whole save %2 us/ticket, bare insert %3 us: ratio %4%5\n")
               .arg(label)
               .arg(whole / 1000, 0, 'f', 1)
               .arg(insert / 1000, 0, 'f', 1)
               .arg(whole / insert, 0, 'f', 2)
               .arg(failed ? QStringLiteral(" (%1 saves failed)").arg(failed) : QString());
    out << QStringLiteral("%1  of which the hand-off insert alone (embedded file) %2 us: save without it / bare insert %3\n")
               .arg(label)
               .arg(handoffInsert / 1000, 0, 'f', 1)
               .arg((whole - handoffInsert) / insert, 0, 'f', 2);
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
    {
        const QString file = dir.path() + QStringLiteral("/LocDB.db");
        Schema::createSqliteFile(file, false);
        DbConnection main(QStringLiteral("sqlite"));
        main.setConnectionString(ConnectionString::sqlite(file));
        main.open();
        run(QStringLiteral("SQLite    "), main, handoff, n, stored);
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
        run(QStringLiteral("PostgreSQL"), main, handoff, n, stored);
        main.close();
    } catch (const DbError& e) {
        out << "PostgreSQL: failed: " << e.message() << "\n";
    }
    QSqlQuery(admin.db()).exec(QStringLiteral("drop database if exists ") + catalog + QStringLiteral(" with (force)"));
    return 0;
}
