// The record screen's list over a large ticket table: the time until its first rows can be
// shown, for one day and for one month of tickets, against a bare indexed SELECT of the same
// rows (forward-only, first screenful and first page) measured in the same run on the same
// database. The screen's list reads page by page; for comparison, the list that took every row
// of the shared dataset before showing any.
//   bench_records [tickets]            embedded database (default 1000000 tickets)
//   WEYLAN_TEST_PG=host=..;port=..;user=.. bench_records [tickets]   also on PostgreSQL
#include "platform/base/apppaths.h"
#include "platform/db/dataset.h"
#include "platform/db/dberror.h"
#include "tests/testkit/testdb.h"
#include "weylan/core/mdpublic.h"
#include "weylan/core/ticketquery.h"
#include "weylan/core/unitdm.h"
#include "weylan/records/lazyticketlistmodel.h"
#include "weylan/records/ticketlistmodel.h"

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
constexpr int kScreenful = 40;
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

// The tickets spread evenly over 2024 (a million: one every 31 seconds, about 2,790 a day and
// 83,600 a month).
// Tickets first..last of n.
QString fillSql(DbKind kind, int n, int first, int last)
{
    const QString step = QString::number(std::max(1, 31536000 / n));
    const QString cols = QStringLiteral("磅单号,称重日期,称重时间1,称重时间2,车号,品名,供货单位,司磅员1,毛重,皮重,净重,结算重量,是否完成");
    if (kind == DbKind::Postgres)
        return QStringLiteral("insert into DICT_CZJL(") + cols
               + QStringLiteral(") select 'T' || i, to_char(t, 'YYYY-MM-DD'), to_char(t, 'YYYY-MM-DD HH24:MI:SS'), "
                                "to_char(t + interval '10 minutes', 'YYYY-MM-DD HH24:MI:SS'), '晋A' || (i % 9973), "
                                "'煤', '供货' || (i % 97), '值班员', 30 + i % 7, 10, 20 + i % 7, 20 + i % 7, '是' "
                                "from (select i, timestamp '2024-01-01' + i * interval '%2 seconds' as t "
                                "from generate_series(%3, %1) i) s")
                     .arg(last)
                     .arg(step)
                     .arg(first);
    return QStringLiteral("with recursive s(i) as (select %2 union all select i + 1 from s where i < %1) "
                          "insert into DICT_CZJL(")
               .arg(last)
               .arg(first)
           + cols
           + QStringLiteral(") select 'T' || i, strftime('%Y-%m-%d', '2024-01-01', '+' || (i * STEP) || ' seconds'), "
                            "strftime('%Y-%m-%d %H:%M:%S', '2024-01-01', '+' || (i * STEP) || ' seconds'), "
                            "strftime('%Y-%m-%d %H:%M:%S', '2024-01-01', '+' || (i * STEP + 600) || ' seconds'), "
                            "'晋A' || (i % 9973), '煤', '供货' || (i % 97), '值班员', 30 + i % 7, 10, 20 + i % 7, "
                            "20 + i % 7, '是' from s")
                  .replace(QStringLiteral("STEP"), step);
}

void run(TestDatabase& db, int n)
{
    DM = new TDM();
    DM->mainConnect.setConnectionString(db.connectionString());
    DM->mainConnect.open();
    QElapsedTimer fill;
    fill.start();
    Dataset exec(&DM->mainConnect, QStringLiteral("fill"));
    if (db.kind() == DbKind::Postgres) {
        // in slices: one statement must end within the connection's answer time
        constexpr int kSlice = 200000;
        for (int first = 0; first < n; first += kSlice) {
            exec.setSql(fillSql(db.kind(), n, first, std::min(n, first + kSlice) - 1));
            exec.execSql();
        }
        QSqlQuery(DM->mainConnect.db()).exec(QStringLiteral("analyze DICT_CZJL"));
    } else {
        exec.setSql(fillSql(db.kind(), n, 0, n - 1));
        exec.execSql();
    }
    out << "  " << n << " tickets made in " << fill.elapsed() / 1000.0 << " s\n";

    CurTable = QStringLiteral("DICT_CZJL");
    LoadFieldCaptions(CurTable);
    // as the screen does: the list always carries the key
    if (!FieldNames.contains(QStringLiteral("流水号"), Qt::CaseInsensitive)) {
        FieldNames.prepend(QStringLiteral("流水号"));
        FieldCaptions.prepend(QStringLiteral("流水号"));
    }
    const QString keyCaption = FieldCaptions[int(FieldNames.indexOf(QStringLiteral("流水号")))];
    struct Range {
        const char* name;
        QDateTime from, to;
    };
    const Range ranges[] = {
        {"one day", QDateTime(QDate(2024, 6, 15), QTime(0, 0)), QDateTime(QDate(2024, 6, 15), QTime(23, 59, 59))},
        {"one month", QDateTime(QDate(2024, 6, 1), QTime(0, 0)), QDateTime(QDate(2024, 6, 30), QTime(23, 59, 59))},
    };
    for (const bool indexed : {false, true}) {
    // statements that cannot be prepared on every server: run as they are
    QSqlQuery(DM->mainConnect.db()).exec(indexed ? QStringLiteral("create index ix_czjl_time1 on DICT_CZJL(称重时间1)")
                                                 : QStringLiteral("drop index ix_czjl_time1"));
    if (db.kind() == DbKind::Postgres)
        QSqlQuery(DM->mainConnect.db()).exec(QStringLiteral("analyze DICT_CZJL"));
    out << (indexed ? "  with the index on 称重时间1:\n" : "  without an index on 称重时间1 (称重日期 index only):\n");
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
        // baseline: the same rows, bare, forward-only, the first screenful
        const QString bare = QStringLiteral("select ") + FieldNames.join(',')
                             + QStringLiteral(" from DICT_CZJL where 称重时间1 >= ? and 称重时间1 <= ?");
        auto bareFirst = [&](int count) {
            QSqlQuery b(DM->mainConnect.db());
            b.setForwardOnly(true);
            b.prepare(bare);
            b.addBindValue(r.from.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
            b.addBindValue(r.to.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
            b.exec();
            int n = 0;
            for (; n < count && b.next(); ++n)
                (void)b.value(0);
            return n;
        };
        int rows = 0;
        const double baseline = timeMs([&] { bareFirst(kScreenful); });
        const double barePage = timeMs([&] { bareFirst(LazyTicketListModel::kPageSize); });
        const double bareAll = timeMs([&] { rows = bareFirst(std::numeric_limits<int>::max()); });
        // the screen's list: its first page, then every page
        int firstPage = 0, all = 0;
        const double lazyFirst = timeMs([&] {
            LazyTicketListModel m(&DM->mainConnect);
            m.open(sql, keyCaption, FieldNames);
            firstPage = m.rowCount();
        });
        const double lazyAll = timeMs([&] {
            LazyTicketListModel m(&DM->mainConnect);
            m.open(sql, keyCaption, FieldNames);
            m.fetchAll();
            all = m.rowCount();
        });
        // the list as it was: the shared dataset takes every row, then the grid's model copies them
        const double eager = timeMs([&] {
            OpenQuery(DM->qryOpenDs, sql);
            TicketListModel m;
            m.load(DM->qryOpenDs, FieldNames);
        });
        out << "  " << r.name << " (" << rows << " rows): bare first " << kScreenful << " rows " << baseline
            << " ms, bare first " << LazyTicketListModel::kPageSize << " rows " << barePage << " ms, bare all rows "
            << bareAll << " ms\n"
            << "    screen list, first page (" << firstPage << " rows) shown after " << lazyFirst << " ms = "
            << lazyFirst / baseline << " x bare first " << kScreenful << " rows, " << lazyFirst / barePage
            << " x bare first " << LazyTicketListModel::kPageSize << " rows\n"
            << "    screen list, every page read (" << all << " rows): " << lazyAll << " ms = " << lazyAll / bareAll
            << " x bare all rows\n"
            << "    list reading every row before showing any: " << eager << " ms = " << eager / baseline
            << " x bare first " << kScreenful << " rows\n";
        out.flush();
    }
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
