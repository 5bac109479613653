// The record screen's list over a large ticket table: the time until its first page can be
// shown, for one day and for one month of tickets late in the year, against the bare indexed
// select that stops at the same number of rows (prepared once and kept), timed in alternating
// rounds on the same database: after (pages in (称重时间1, 流水号) order, on that index) and
// before (pages in key order, which walks the key index filtering by time); 末项 (the last page
// from the other end) against the same select from the range's end. Also the time to read
// every page of the list.
//   bench_records [tickets]            embedded database (default 1000000 tickets)
//   WEYLAN_TEST_PG=host=..;port=..;user=.. bench_records [tickets]   also on PostgreSQL
#include "platform/base/apppaths.h"
#include "platform/db/dataset.h"
#include "platform/db/dberror.h"
#include "bench/common/rounds.h"
#include "bench/common/ticketfill.h"
#include "tests/testkit/testdb.h"
#include "weylan/core/mdpublic.h"
#include "weylan/core/ticketquery.h"
#include "weylan/core/unitdm.h"
#include "weylan/records/lazyticketlistmodel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <functional>
#include <limits>
#include <memory>

namespace {
QTextStream out(stdout);
constexpr int kRounds = 15;

void run(TestDatabase& db, int n)
{
    DM = new TDM();
    DM->mainConnect.setConnectionString(db.connectionString());
    DM->mainConnect.open();
    QElapsedTimer fill;
    fill.start();
    FillTickets(DM->mainConnect, QStringLiteral("DICT_CZJL"), n);
    out << "  " << n << " tickets made in " << fill.elapsed() / 1000.0 << " s\n";

    CurTable = QStringLiteral("DICT_CZJL");
    LoadFieldCaptions(CurTable);
    // as the screen does: the list always carries the key
    if (!FieldNames.contains(QStringLiteral("流水号"), Qt::CaseInsensitive)) {
        FieldNames.prepend(QStringLiteral("流水号"));
        FieldCaptions.prepend(QStringLiteral("流水号"));
    }
    const QString keyCaption = FieldCaptions[int(FieldNames.indexOf(QStringLiteral("流水号")))];
    const int t1 = int(FieldNames.indexOf(QStringLiteral("称重时间1")));
    if (t1 < 0) {
        out << "  the ticket list shows no 称重时间1\n";
        return;
    }
    const QString timeCaption = FieldCaptions[t1];
    struct Range {
        const char* name;
        QDateTime from, to;
    };
    const Range ranges[] = {
        {"one day", QDateTime(QDate(2024, 11, 15), QTime(0, 0)), QDateTime(QDate(2024, 11, 15), QTime(23, 59, 59))},
        {"one month", QDateTime(QDate(2024, 11, 1), QTime(0, 0)), QDateTime(QDate(2024, 11, 30), QTime(23, 59, 59))},
    };
    for (const Range& r : ranges) {
        TicketQuery q;
        q.table = CurTable;
        q.names = FieldNames;
        q.captions = FieldCaptions;
        q.from1 = r.from;
        q.to1 = r.to;
        for (const TicketQueryRowSpec& s : TicketQueryRows())
            q.rows.append({QString::fromUtf8(s.column), true, false, QString(), false});
        const QString sql = BuildTicketQuery(q);
        // baseline: the bare indexed select that stops at the first page, prepared once and kept
        const QString bare = QStringLiteral("select ") + FieldNames.join(',')
                             + QStringLiteral(" from DICT_CZJL where 称重时间1 >= ? and 称重时间1 <= ? "
                                              "order by 称重时间1, 流水号 limit %1")
                                   .arg(LazyTicketListModel::kPageSize);
        int bareRows = 0;
        auto keptSelect = [&](const QString& statement) {
            auto query = std::make_shared<QSqlQuery>(DM->mainConnect.db());
            query->setForwardOnly(true);
            query->prepare(statement);
            return [&, query] {
                query->addBindValue(r.from.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
                query->addBindValue(r.to.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
                query->exec();
                for (bareRows = 0; query->next(); ++bareRows)
                    for (int c = 0; c < FieldNames.size(); ++c)
                        (void)query->value(c);
                query->finish();
            };
        };
        const auto bareFirst = keptSelect(bare);
        // the same from the range's end (the baseline of 末项)
        const auto bareLast = keptSelect(QString(bare).replace(QStringLiteral("order by 称重时间1, 流水号"),
                                                               QStringLiteral("order by 称重时间1 desc, 流水号 desc")));
        // the screen's list, first page: before (in key order), after (in the time index's order)
        int rows = 0;
        auto firstPage = [&](bool byTime) {
            return [&, byTime] {
                LazyTicketListModel m(&DM->mainConnect);
                if (byTime)
                    m.open(sql, timeCaption, keyCaption, FieldNames);
                else
                    m.open(sql, keyCaption, FieldNames);
                rows = m.rowCount();
            };
        };
        out << "  " << r.name << ":\n";
        Rounds::compare(out, QStringLiteral("first page of the list"), kRounds, 1,
                        {QStringLiteral("kept-prepared select of %1 rows").arg(LazyTicketListModel::kPageSize), bareFirst},
                        {{QStringLiteral("after, in (称重时间1, 流水号) order"), firstPage(true)},
                         {QStringLiteral("before, in key order"), firstPage(false)}});
        // 末项 on the open list: the last page read from the other end of the keyset
        LazyTicketListModel last(&DM->mainConnect);
        last.open(sql, timeCaption, keyCaption, FieldNames);
        Rounds::compare(out, QStringLiteral("last page (末项)"), kRounds, 1, {QStringLiteral("kept-prepared select from the end"), bareLast},
                        {{QStringLiteral("after, from the other end"), [&] {
                              last.showLast();
                              rows = last.rowCount();
                          }}});
        // every page, as the export reads them (and 末项 did before)
        QElapsedTimer e;
        e.start();
        int all = 0;
        {
            LazyTicketListModel m(&DM->mainConnect);
            m.open(sql, timeCaption, keyCaption, FieldNames);
            m.fetchAll();
            all = m.rowCount();
        }
        out << QStringLiteral("    every page (%1 rows, the export; 末项 before): %2 ms; the bare select stops at %3 rows\n")
                   .arg(all)
                   .arg(e.nsecsElapsed() / 1e6, 0, 'f', 0)
                   .arg(bareRows);
        out.flush();
    }
    delete DM;
    DM = nullptr;
}
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int n = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 1000000;
    const int pgN = argc > 2 ? QString::fromLatin1(argv[2]).toInt() : n;
    QTemporaryDir dir;
    AppPaths::setProgramDir(dir.path());
    try {
        out << "SQLite:\n";
        {
            TestDatabase db(TestDatabase::Kind::Main, DbKind::Sqlite);
            if (!db.ok()) {
                out << "  " << db.error() << "\n";
                return 1;
            }
            run(db, n);
        }
        if (!qEnvironmentVariable("WEYLAN_TEST_PG").isEmpty()) {
            out << "PostgreSQL:\n";
            TestDatabase db(TestDatabase::Kind::Main, DbKind::Postgres);
            if (!db.ok()) {
                out << "  " << db.error() << "\n";
                return 1;
            }
            run(db, pgN);
        }
    } catch (const DbError& e) {
        out << "failed: " << e.message() << "\n";
        return 1;
    }
    return 0;
}
