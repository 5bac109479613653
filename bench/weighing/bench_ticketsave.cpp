// Cost of the whole ticket save (number, insert, cycle, plan progress, announcement, audit row,
// hand-off row) against the insert of the same ticket row by a statement prepared once and kept,
// as a careful program would write it, into a ticket table that already holds `stored` tickets.
// The insert is written two ways, each with the same durability as the save (one commit that
// waits for the disk as the save's does): through the Qt driver, and through the client library
// itself (SQLite's compiled statement, values bound; PostgreSQL's statement prepared on the server
// once, values sent beside it); in each round the faster of the two is the baseline.
// Baseline and save are timed in alternating rounds (Rounds::compare) on the embedded database
// and, when WEYLAN_TEST_PG names a reachable server ("host=...;port=...;user=..."), on
// PostgreSQL.
//   bench_ticketsave [saves] [stored] [rounds]        (defaults 600, 1000000 and 15)
#include "bench/common/rounds.h"
#include "bench/common/ticketfill.h"
#include "platform/base/apppaths.h"
#include "platform/base/clock.h"
#include "platform/db/connectionstring.h"
#include "platform/db/dataset.h"
#include "platform/db/dberror.h"
#include "platform/db/dbconnection.h"
#include "schema/schema.h"
#include "weylan/weighing/ticketrow.h"
#include "weylan/weighing/ticketsave.h"

#include <QCoreApplication>
#include <QSqlDriver>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <QUuid>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <memory>
#include <stdexcept>

namespace {
QTextStream out(stdout);

// Every request is a first weighing of the same goods and weights; only the plate differs,
// "京A<i>", so each call yields a distinct vehicle. The result of setWeights is discarded.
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

// Binds `v` to parameter `i` of the compiled `st` as a program that knows its values would.
void bindValue(sqlite3_stmt* st, int i, const QVariant& v)
{
    // A null variant or a null string binds SQL NULL, while an empty non-null string binds as
    // empty text; any type other than double or int/longlong falls through to UTF-8 text.
    if (v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isNull()))
        sqlite3_bind_null(st, i);
    else if (v.typeId() == QMetaType::Double)
        sqlite3_bind_double(st, i, v.toDouble());
    else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong)
        sqlite3_bind_int64(st, i, v.toLongLong());
    else {
        const QByteArray t = v.toString().toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because `t` is destroyed
        // when this block ends.
        sqlite3_bind_text(st, i, t.constData(), int(t.size()), SQLITE_TRANSIENT);
    }
}

// The ticket insert `sql` ("?" placeholders) through the client library of `c`: compiled or
// prepared once, then run with the values of each call.
class LibraryInsert {
public:
    // The Qt driver's handle variant holds a pointer to the native connection; any kind other than
    // SQLite is taken to be a PostgreSQL connection.
    LibraryInsert(DbConnection& c, const QString& sql)
    {
        const QVariant h = c.db().driver()->handle();
        if (c.kind() == DbKind::Sqlite) {
            m_lite = *static_cast<sqlite3* const*>(h.constData());
            if (sqlite3_prepare_v3(m_lite, sql.toUtf8().constData(), -1, SQLITE_PREPARE_PERSISTENT, &m_stmt, nullptr) != SQLITE_OK)
                throw std::runtime_error(sqlite3_errmsg(m_lite));
            return;
        }
        m_pg = *static_cast<PGconn* const*>(h.constData());
        // PostgreSQL's server-side prepare takes numbered placeholders, so each "?" becomes "$1",
        // "$2", …; "values (?, ?)" becomes "values ($1, $2)".
        QString numbered;
        int n = 0;
        for (const QChar ch : sql)
            numbered += ch == QLatin1Char('?') ? QStringLiteral("$%1").arg(++n) : QString(ch);
        // Prepared under the fixed name "bench_insert" with no parameter types, so the server
        // infers them; a second instance on the same connection while this one lives would collide
        // with that name.
        check(PQprepare(m_pg, "bench_insert", numbered.toUtf8().constData(), 0, nullptr), PGRES_COMMAND_OK);
    }
    // Finalizes the SQLite statement or deallocates the server-side statement, whichever the
    // constructor set up.
    ~LibraryInsert()
    {
        if (m_stmt)
            sqlite3_finalize(m_stmt);
        if (m_pg)
            PQclear(PQexec(m_pg, "DEALLOCATE bench_insert"));
    }
    void run(const QVariantList& values)
    {
        if (m_lite) {
            // Reset clears the previous step so the statement can run again; bindings survive a
            // reset, but every parameter is rebound here anyway.
            sqlite3_reset(m_stmt);
            for (int i = 0; i < values.size(); ++i)
                bindValue(m_stmt, i + 1, values[i]);
            if (sqlite3_step(m_stmt) != SQLITE_DONE)
                throw std::runtime_error(sqlite3_errmsg(m_lite));
            return;
        }
        // Every value is sent as text: `texts` owns the UTF-8 bytes so the pointers stay valid
        // until PQexecPrepared returns, and a null value is sent as a null pointer (SQL NULL).
        QVector<QByteArray> texts(values.size());
        QVector<const char*> pointers(values.size());
        for (int i = 0; i < values.size(); ++i) {
            const QVariant& v = values[i];
            const bool null = v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isNull());
            texts[i] = v.toString().toUtf8();
            pointers[i] = null ? nullptr : texts[i].constData();
        }
        // Null lengths and formats tell libpq that all parameters are text.
        check(PQexecPrepared(m_pg, "bench_insert", int(values.size()), pointers.constData(), nullptr, nullptr, 0), PGRES_COMMAND_OK);
    }

private:
    // The error text is read before the result is cleared, and the result is cleared before
    // throwing, so nothing is leaked on either path.
    void check(PGresult* r, ExecStatusType wanted)
    {
        const bool ok = r && PQresultStatus(r) == wanted;
        const std::string why = ok ? std::string() : PQerrorMessage(m_pg);
        PQclear(r);
        if (!ok)
            throw std::runtime_error(why);
    }
    sqlite3* m_lite = nullptr;
    sqlite3_stmt* m_stmt = nullptr;
    PGconn* m_pg = nullptr;
};

// The save's own writes on the embedded database, each a statement compiled once through the
// client library, values bound, no checks: the number and cycle rows read, the ticket, the
// sequence and cycle advanced, the plan, the announcement (the one before it removed, as the
// save removes a settled one), the audit row, one commit that waits for the disk; then the
// hand-off row in the hand-off file. What the save would cost with nothing of its own around
// the engine: the floor of the whole save on this database.
class LibrarySaveWrites {
public:
    // Both connections must be SQLite; their native handles are taken from the Qt drivers.
    LibrarySaveWrites(DbConnection& main, DbConnection& handoff, const QString& ticketInsert)
        : m_lite(handleOf(main))
        , m_handoff(handleOf(handoff))
    {
        // Each row carries VIEWKEY, KEYVALUES and the Infor text of code 0415; run() reads only
        // the first two columns.
        const QString row = QStringLiteral("select VIEWKEY, KEYVALUES, (select Infor from InforCode where Code='0415' limit 1) "
                                           "from ZY_SYSINFO where VIEWKEY=");
        m_begin = prepare(m_lite, QStringLiteral("BEGIN IMMEDIATE"));
        // One statement returns the ticket-number row (VIEWKEY '1') and the cycle row (VIEWKEY
        // '5').
        m_read = prepare(m_lite, row + QStringLiteral("'1' union all ") + row + QStringLiteral("'5'"));
        m_ticket = prepare(m_lite, ticketInsert);
        // Rows '1' and '2' both get the next number. The unary plus keeps SQLite from using an
        // index on VIEWKEY for this term.
        m_sequence = prepare(m_lite, QStringLiteral("update ZY_SYSINFO set KEYVALUES=? where +VIEWKEY in ('1', '2')"));
        m_cycle = prepare(m_lite, QStringLiteral("update ZY_SYSINFO set KEYVALUES=? where VIEWKEY='5'"));
        // The net weight is added to the done quantity, and the plan is marked '是' once a positive
        // plan quantity is reached; the net is bound twice because it appears twice.
        m_plan = prepare(m_lite, QStringLiteral("update dict_jhgl set 完成数量=coalesce(完成数量,0)+?, "
                                                "是否完成=CASE WHEN 计划数量>0 AND coalesce(完成数量,0)+?>=计划数量 THEN '是' ELSE 是否完成 END "
                                                "where 任务号=?"));
        m_announce = prepare(m_lite, QStringLiteral("insert into announce_outbox(SN, Station, CreateTime) values (?, ?, ?)"));
        // Removes the announcement written by the previous run; on the first run the id is 0.
        m_settled = prepare(m_lite, QStringLiteral("delete from announce_outbox where id in (?)"));
        m_audit = prepare(m_lite, QStringLiteral("insert into OperateLog(OpNo,TypeNo,DealTime,Remark,SoftNo,AccountNo) values(?,?,?,?,?,?)"));
        m_commit = prepare(m_lite, QStringLiteral("COMMIT"));
        // The hand-off row goes to the other database file, outside the main transaction.
        m_handoffRow = prepare(m_handoff, QStringLiteral("insert into tab_curbangdan(SN) values(?)"));
    }
    ~LibrarySaveWrites()
    {
        for (sqlite3_stmt* st : {m_begin, m_read, m_ticket, m_sequence, m_cycle, m_plan, m_announce, m_settled, m_audit, m_commit, m_handoffRow})
            sqlite3_finalize(st);
    }
    void run(const QVariantList& ticket, double net, const QString& now, const QString& today)
    {
        // BEGIN IMMEDIATE takes the write lock up front, so every later write of this run shares
        // one transaction and one commit.
        step(m_begin);
        // Defaults used when a row is missing.
        QByteArray sequence = "20260101000001", cycle = "1";
        sqlite3_reset(m_read);
        while (sqlite3_step(m_read) == SQLITE_ROW)
            (sqlite3_column_int(m_read, 0) == 1 ? sequence : cycle) = reinterpret_cast<const char*>(sqlite3_column_text(m_read, 1));
        const QByteArray number = sequence;
        // The first 8 characters are kept and the rest is incremented to 6 digits:
        // "20260101000001" gives "20260101000002".
        const QByteArray next = sequence.left(8) + QByteArray::number(sequence.mid(8).toInt() + 1).rightJustified(6, '0');
        sqlite3_reset(m_ticket);
        for (int i = 0; i < ticket.size(); ++i)
            bindValue(m_ticket, i + 1, ticket[i]);
        step(m_ticket);
        bindText(m_sequence, 1, next);
        step(m_sequence);
        // The cycle wraps from 1000 to 1: "1" gives 2, and "1000" gives 1000 % 1000 + 1 = 1.
        bindText(m_cycle, 1, QByteArray::number(cycle.toInt() % 1000 + 1));
        step(m_cycle);
        sqlite3_bind_double(m_plan, 1, net);
        sqlite3_bind_double(m_plan, 2, net);
        bindText(m_plan, 3, "T1");
        step(m_plan);
        // The announcement number is the ticket number with "1" appended, for example
        // "202601010000011".
        const QByteArray sn = number + "1";
        const QByteArray station = "bench";
        bindText(m_announce, 1, sn);
        bindText(m_announce, 2, station);
        bindText(m_announce, 3, now.toUtf8());
        step(m_announce);
        // The previous announcement is deleted after this one is inserted. last_insert_rowid is
        // not changed by a DELETE, so it still returns this run's announcement id, which the next
        // run removes.
        sqlite3_bind_int64(m_settled, 1, m_lastAnnouncement);
        step(m_settled);
        m_lastAnnouncement = sqlite3_last_insert_rowid(m_lite);
        bindText(m_audit, 1, "0001");
        bindText(m_audit, 2, "0409");
        bindText(m_audit, 3, today.toUtf8());
        // The remark always names plate 京A1, whatever the ticket's plate.
        bindText(m_audit, 4, QStringLiteral("磅单号：%1；车号：京A1").arg(QString::fromLatin1(number)).toUtf8());
        sqlite3_bind_int(m_audit, 5, 1);
        bindText(m_audit, 6, "");
        step(m_audit);
        // The commit comes before the hand-off row, which is written as its own autocommitted
        // statement on the hand-off file.
        step(m_commit);
        bindText(m_handoffRow, 1, sn);
        step(m_handoffRow);
    }

private:
    static sqlite3* handleOf(DbConnection& c)
    {
        const QVariant h = c.db().driver()->handle();
        return *static_cast<sqlite3* const*>(h.constData());
    }
    static sqlite3_stmt* prepare(sqlite3* h, const QString& sql)
    {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v3(h, sql.toUtf8().constData(), -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(h));
        return st;
    }
    // Resetting right after the step makes every statement reusable on the next run while keeping
    // its bindings; SQLITE_ROW is accepted so statements that return rows can go through here.
    void step(sqlite3_stmt* st)
    {
        const int rc = sqlite3_step(st);
        sqlite3_reset(st);
        if (rc != SQLITE_DONE && rc != SQLITE_ROW)
            throw std::runtime_error(sqlite3_errmsg(sqlite3_db_handle(st)));
    }
    // SQLITE_TRANSIENT is required because callers pass temporaries such as now.toUtf8().
    static void bindText(sqlite3_stmt* st, int i, const QByteArray& t)
    {
        sqlite3_bind_text(st, i, t.constData(), int(t.size()), SQLITE_TRANSIENT);
    }
    sqlite3* m_lite;
    sqlite3* m_handoff;
    sqlite3_stmt *m_begin, *m_read, *m_ticket, *m_sequence, *m_cycle, *m_plan, *m_announce, *m_settled, *m_audit, *m_commit,
        *m_handoffRow;
    // 0 until the first run has written an announcement.
    qlonglong m_lastAnnouncement = 0;
};

void run(const QString& label, DbConnection& main, DbConnection& handoff, int n, int stored, int rounds)
{
    QElapsedTimer fill;
    fill.start();
    // The fill is timed separately and printed, and is kept out of the rounds.
    FillTickets(main, TicketSave::kTable, stored);
    out << label << QStringLiteral(": %1 tickets stored in %2 s\n").arg(stored).arg(fill.elapsed() / 1000.0);
    Dataset plan(&main, QStringLiteral("plan"));
    // A planned quantity of 1e12 means the plan never reaches done during the bench, so every save
    // updates the same open plan.
    plan.setSql(QStringLiteral("insert into dict_jhgl(任务号,计划数量,完成数量) values('T1',1e12,0)"));
    plan.execSql();
    TicketSave save(main, &handoff, nullptr);

    // the baseline: the ticket row's insert, prepared once and kept, values bound
    TicketRow::Context ctx;
    // Time texts are taken once, so every baseline row shares the same now/today.
    ctx.now = Clock::dateTimeText();
    ctx.today = Clock::dateText();
    ctx.operatorName = QStringLiteral("张三");
    ctx.weightUnitText = QStringLiteral("kg");
    ctx.taskNo = QStringLiteral("T1");
    QString error;
    const TicketSave::Request r0 = request(0);
    // The weights come from request 0 and are reused for every row; this is valid because every
    // request carries the same gross and tare.
    const TicketRow::Weights w = TicketRow::weights(r0.gross, r0.tare, r0.weightDecimals);
    // The SQL text comes from request 0's values and serves both kept-prepared inserts; `error` is
    // never checked.
    const QString insertSql = TicketRow::insertSql(TicketSave::kTable, TicketRow::insertValues(r0.ticket, w, ctx, QStringLiteral("B"), &error));
    QSqlQuery bare(main.db());
    if (!bare.prepare(insertSql))
        throw std::runtime_error(bare.lastError().text().toStdString());
    LibraryInsert library(main, insertSql);

    // The saves are split evenly over the rounds, at least one per round: 600 saves over 15 rounds
    // gives 40 per side per round.
    const int perRound = std::max(1, n / rounds);
    // `next` is shared by every side, so each row in the table gets its own plate and its own
    // number ("B<next>" or "F<next>"), whichever side wrote it; `failed` counts saves whose result
    // is not ok.
    int next = 0, failed = 0;
    auto saves = [&] {
        for (int i = 0; i < perRound; ++i)
            failed += save.save(request(next++)).ok ? 0 : 1;
    };
    auto inserts = [&] {
        for (int i = 0; i < perRound; ++i) {
            const TicketSave::Request r = request(next++);
            const QVariantList v = TicketRow::params(TicketRow::insertValues(r.ticket, w, ctx, QStringLiteral("B%1").arg(next), &error));
            for (int k = 0; k < v.size(); ++k)
                bare.bindValue(k, v[k]);
            if (!bare.exec())
                throw std::runtime_error(bare.lastError().text().toStdString());
        }
    };
    auto libraryInserts = [&] {
        for (int i = 0; i < perRound; ++i) {
            const TicketSave::Request r = request(next++);
            library.run(TicketRow::params(TicketRow::insertValues(r.ticket, w, ctx, QStringLiteral("B%1").arg(next), &error)));
        }
    };
    QList<Rounds::Side> programs{{QStringLiteral("whole save"), saves}};
    std::unique_ptr<LibrarySaveWrites> floor;
    // The write-only floor uses raw SQLite handles, so it runs only on the embedded database.
    if (main.kind() == DbKind::Sqlite) {
        floor = std::make_unique<LibrarySaveWrites>(main, handoff, insertSql);
        programs << Rounds::Side{QStringLiteral("the save's writes alone (client library, no checks)"), [&] {
                                     for (int i = 0; i < perRound; ++i) {
                                         const TicketSave::Request r = request(next++);
                                         floor->run(TicketRow::params(TicketRow::insertValues(r.ticket, w, ctx, QStringLiteral("F%1").arg(next), &error)),
                                                    w.net, ctx.now, ctx.today);
                                     }
                                 }};
    }
    // Two baselines are given, and in each round the faster of the two is the one the programs are
    // compared to.
    Rounds::compare(out, label + QStringLiteral(" whole save"), rounds, perRound,
                    QList<Rounds::Side>{{QStringLiteral("kept-prepared insert (Qt driver)"), inserts},
                                        {QStringLiteral("kept-prepared insert (client library)"), libraryInserts}},
                    programs);
    // Failures are reported only after timing, so one failed save still fails the run.
    if (failed)
        throw std::runtime_error(QStringLiteral("%1 saves failed").arg(failed).toStdString());
}
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Positional arguments: saves, stored tickets, rounds; a missing one takes its default.
    const int n = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 600;
    const int stored = argc > 2 ? QString::fromLatin1(argv[2]).toInt() : 1000000;
    const int rounds = argc > 3 ? QString::fromLatin1(argv[3]).toInt() : 15;
    QTemporaryDir dir;
    AppPaths::setProgramDir(dir.path());
    out << "saves: " << n << "\n";

    // The hand-off file is always SQLite, also during the PostgreSQL run.
    const QString handoffFile = dir.path() + QStringLiteral("/bangdan.db");
    Schema::createSqliteFile(handoffFile, true);
    DbConnection handoff(QStringLiteral("handoff"));
    handoff.setConnectionString(ConnectionString::sqlite(handoffFile, false)); // as the station writes it
    handoff.open();
    // Any failure on SQLite returns 1 without trying PostgreSQL.
    try {
        const QString file = dir.path() + QStringLiteral("/LocDB.db");
        Schema::createSqliteFile(file, false);
        DbConnection main(QStringLiteral("sqlite"));
        main.setConnectionString(ConnectionString::sqlite(file));
        main.open();
        run(QStringLiteral("SQLite"), main, handoff, n, stored, rounds);
    } catch (const DbError& e) {
        out << "SQLite: failed: " << e.message() << "\n";
        return 1;
    } catch (const std::exception& e) {
        out << "SQLite: failed: " << e.what() << "\n";
        return 1;
    }

    const ConnectionString pg = ConnectionString::parse(qEnvironmentVariable("WEYLAN_TEST_PG"));
    // No host in WEYLAN_TEST_PG skips PostgreSQL with success.
    if (!pg.has(QStringLiteral("host"))) {
        out << "PostgreSQL: skipped, WEYLAN_TEST_PG names no server\n";
        return 0;
    }
    // Port defaults to 5432 and user to postgres; the password is left empty.
    const QString server = pg.value(QStringLiteral("host")) + QLatin1Char(':') + pg.value(QStringLiteral("port"), QStringLiteral("5432"));
    const QString user = pg.value(QStringLiteral("user"), QStringLiteral("postgres"));
    // A fresh database named "bench_" plus 12 UUID characters, so runs never share tables.
    const QString catalog = QStringLiteral("bench_") + QUuid::createUuid().toString(QUuid::Id128).left(12);
    DbConnection admin(QStringLiteral("admin"));
    // The admin connection uses the "postgres" maintenance database to create and drop the bench
    // database.
    admin.setConnectionString(ConnectionString::postgres(server, QStringLiteral("postgres"), user, QString()));
    try {
        admin.open();
    } catch (const DbError& e) {
        out << "PostgreSQL: skipped, no server reachable at " << server << " (" << e.message() << ")\n";
        return 0;
    }
    // The result is not checked; a failed create surfaces when `main` opens.
    QSqlQuery(admin.db()).exec(QStringLiteral("create database ") + catalog + QStringLiteral(" encoding 'UTF8' template template0"));
    int status = 0;
    // Failures only set the status, so the drop below still runs; `main` goes out of scope before
    // it.
    try {
        DbConnection main(QStringLiteral("pg"));
        main.setConnectionString(ConnectionString::postgres(server, catalog, user, QString()));
        main.open();
        Schema::createMain(main);
        run(QStringLiteral("PostgreSQL"), main, handoff, n, stored, rounds);
        main.close();
    } catch (const DbError& e) {
        out << "PostgreSQL: failed: " << e.message() << "\n";
        status = 1;
    } catch (const std::exception& e) {
        out << "PostgreSQL: failed: " << e.what() << "\n";
        status = 1;
    }
    // "with (force)" drops the database even if other sessions are still connected to it.
    QSqlQuery(admin.db()).exec(QStringLiteral("drop database if exists ") + catalog + QStringLiteral(" with (force)"));
    return status;
}
