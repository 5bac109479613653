// The record screen's list over a large ticket table: the time until its first page can be
// shown, for one day and for one month of tickets late in the year, against the bare indexed
// select that stops at the same number of rows, measured in the same run on the same database:
// before (pages in key order, which walks the key index filtering by time) and after (pages in
// (称重时间1, 流水号) order, on that index). Also the time to read every page of the list.
//   bench_records [tickets]            embedded database (default 1000000 tickets)
//   WEYLAN_TEST_PG=host=..;port=..;user=.. bench_records [tickets]   also on PostgreSQL
#include "platform/base/apppaths.h"
#include "platform/db/dataset.h"
#include "platform/db/dberror.h"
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

namespace {
QTextStream out(stdout);
constexpr int kRuns = 5;

double median(QVector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double timeMs(const std::function<void()>& body)
{
    QVector<double> runs;
    for (int i = 0; i < kRuns; ++i) {
        QElapsedTimer t;
        t.start();
        body();
        runs << t.nsecsElapsed() / 1e6;
    }
    return median(runs);
}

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
        // baseline: the bare indexed select that stops at the first page
        const QString bare = QStringLiteral("select ") + FieldNames.join(',')
                             + QStringLiteral(" from DICT_CZJL where 称重时间1 >= ? and 称重时间1 <= ? "
                                              "order by 称重时间1, 流水号 limit %1")
                                   .arg(LazyTicketListModel::kPageSize);
        int bareRows = 0;
        auto bareSelect = [&](const QString& statement) {
            return timeMs([&] {
                QSqlQuery b(DM->mainConnect.db());
                b.setForwardOnly(true);
                b.prepare(statement);
                b.addBindValue(r.from.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
                b.addBindValue(r.to.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
                b.exec();
                for (bareRows = 0; b.next(); ++bareRows)
                    for (int c = 0; c < FieldNames.size(); ++c)
                        (void)b.value(c);
            });
        };
        const double baseline = bareSelect(bare);
        // the same from the range's end (the baseline of 末项)
        const double baselineLast = bareSelect(QString(bare).replace(QStringLiteral("order by 称重时间1, 流水号"),
                                                                     QStringLiteral("order by 称重时间1 desc, 流水号 desc")));
        // the screen's list, first page: before (in key order), after (in the time index's order)
        auto firstPage = [&](bool byTime) {
            int rows = 0;
            const double ms = timeMs([&] {
                LazyTicketListModel m(&DM->mainConnect);
                if (byTime)
                    m.open(sql, timeCaption, keyCaption, FieldNames);
                else
                    m.open(sql, keyCaption, FieldNames);
                rows = m.rowCount();
            });
            return qMakePair(ms, rows);
        };
        const auto before = firstPage(false), after = firstPage(true);
        // every page, as 末项 and the export read them
        int all = 0;
        QElapsedTimer e;
        e.start();
        {
            LazyTicketListModel m(&DM->mainConnect);
            m.open(sql, timeCaption, keyCaption, FieldNames);
            m.fetchAll();
            all = m.rowCount();
        }
        const double everyPage = e.nsecsElapsed() / 1e6;
        // 末项 on the open list: the last page read from the other end of the keyset
        int lastRows = 0;
        double lastPage = 0;
        {
            LazyTicketListModel m(&DM->mainConnect);
            m.open(sql, timeCaption, keyCaption, FieldNames);
            lastPage = timeMs([&] {
                m.showLast();
                lastRows = m.rowCount();
            });
        }
        out << QStringLiteral("  %1: bare select stopping at %2 rows %3 ms\n")
                   .arg(QLatin1String(r.name))
                   .arg(bareRows)
                   .arg(baseline, 0, 'f', 2)
            << QStringLiteral("    first page (%1 rows) before, in key order:        %2 ms = %3 x bare\n")
                   .arg(before.second)
                   .arg(before.first, 0, 'f', 2)
                   .arg(before.first / baseline, 0, 'f', 2)
            << QStringLiteral("    first page (%1 rows) after, in (称重时间1, 流水号) order: %2 ms = %3 x bare\n")
                   .arg(after.second)
                   .arg(after.first, 0, 'f', 2)
                   .arg(after.first / baseline, 0, 'f', 2)
            << QStringLiteral("    every page (%1 rows, the export; 末项 before): %2 ms = %3 x bare\n")
                   .arg(all)
                   .arg(everyPage, 0, 'f', 0)
                   .arg(everyPage / baseline, 0, 'f', 0)
            << QStringLiteral("    last page (%1 rows) after, 末项 from the other end: %2 ms = %3 x the bare select from the end (%4 ms)\n")
                   .arg(lastRows)
                   .arg(lastPage, 0, 'f', 2)
                   .arg(lastPage / baselineLast, 0, 'f', 2)
                   .arg(baselineLast, 0, 'f', 2);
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
