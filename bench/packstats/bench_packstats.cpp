// The packaging line's five statistics over a month of checks, each against the bare aggregate
// statements that give the same figures (the fastest plain form each round: one statement, one
// per route, or for the workload and the errors per picker the computation's own statements run
// bare), timed in
// alternating rounds on the same database.
//   bench_packstats [checks] [rounds]
// SQLite always; PostgreSQL too when WEYLAN_TEST_PG names a running server
// ("host=127.0.0.1;port=N;user=postgres", as the test server prints).
#include "bench/common/benchtiming.h"
#include "bench/common/rounds.h"
#include "platform/db/dataset.h"
#include "tests/testkit/testdb.h"
#include "weylan/packaging/stats/errorrates.h"
#include "weylan/packaging/stats/statsjoin.h"
#include "weylan/packaging/stats/workload.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>
#include <QUuid>
#include <algorithm>
#include <functional>

namespace {
QTextStream out(stdout);
const QString From = QStringLiteral("2026-03-01"), To = QStringLiteral("2026-03-30");


// Reads every value of every row, as a report would: the statement as given (`split` false) or
// each part of its "union all" as a statement of its own, as the computations do per route.
void readOne(DbConnection& c, const QString& sql);
bool split = false;

void readAll(DbConnection& c, const QString& sql)
{
    if (!split)
        return readOne(c, sql);
    for (const QString& part : sql.split(QStringLiteral(" union all ")))
        readOne(c, part);
}

// Reads every value of every row of `st` (its values bound).
void readStatement(DbConnection& c, const PackStats::Statement& st)
{
    QSqlQuery q(c.db());
    q.setForwardOnly(true);
    if (!q.prepare(st.sql))
        throw std::runtime_error(q.lastError().text().toStdString());
    for (const QVariant& v : st.params)
        q.addBindValue(v);
    if (!q.exec())
        throw std::runtime_error((q.lastError().text() + QLatin1Char('\n') + st.sql).toStdString());
    while (q.next())
        for (int i = 0; i < q.record().count(); ++i)
            (void)q.value(i);
}

// The workload figures by the statements the computation itself runs (one per route, then the
// assignments), bare: no result table, no rows assembled.
void workloadStatements(DbConnection& c, const PackStats::Request& r, bool daily)
{
    using namespace PackStats;
    const QString keys = daily ? QStringLiteral("w.验货日期, e.摆货人编号") : QStringLiteral("e.摆货人编号");
    for (Route route : Routes) {
        Statement st;
        st.add(QStringLiteral("select ") + keys
               + QStringLiteral(", count(distinct e.库位), sum(p.产品数量), sum(case when p.合格标志 = '1' then p.产品数量 end)"));
        const Statement join = checkJoin(route, daily ? Window::CheckDay : Window::WholePeriod, r);
        st.add(join.sql, join.params).add(QStringLiteral(" group by ") + keys);
        readStatement(c, st);
    }
    Statement st;
    if (daily)
        st.add(QStringLiteral("select d.验货日期, e.摆货人编号, count(e.库位) from t_agein_emp_t e, (select distinct 验货日期 from "
                              "t_weght_list_t where 验货日期 >= ? and 验货日期 <= ?) d where e.起始时间 >= d.验货日期 and "
                              "e.结束时间 <= d.验货日期 group by d.验货日期, e.摆货人编号"),
               {r.from, r.to});
    else
        st.add(QStringLiteral("select e.摆货人编号, count(e.库位) from t_agein_emp_t e where e.起始时间 >= ? and e.结束时间 <= ? "
                              "group by e.摆货人编号"),
               {r.from, r.to});
    readStatement(c, st);
}

// The error-rate-per-picker figures by the statements the computation itself runs, bare.
void pickerErrorStatements(DbConnection& c, const PackStats::Request& r)
{
    using namespace PackStats;
    const QString keys = QStringLiteral("w.验货日期, e.摆货人编号");
    auto grouped = [&](const QString& figure, Route route, int tables) {
        Statement st;
        st.add(QStringLiteral("select w.验货日期 || '|' || e.摆货人编号, ") + figure);
        const Statement join = checkJoin(route, Window::CheckDay, r, tables);
        return st.add(join.sql, join.params).add(QStringLiteral(" and p.合格标志 = '1' group by ") + keys);
    };
    for (Route route : Routes) {
        readStatement(c, grouped(QStringLiteral("sum(p.产品数量)"), route, Assignments));
        readStatement(c, grouped(QStringLiteral("sum(c.出错数量)"), route, Assignments | Errors));
    }
}

void readOne(DbConnection& c, const QString& sql)
{
    QSqlQuery q(c.db());
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw std::runtime_error(q.lastError().text().toStdString());
    // every "?" pair is the period
    for (int i = 0; i < sql.count(QLatin1Char('?')); ++i)
        q.addBindValue(i % 2 ? To : From);
    if (!q.exec())
        throw std::runtime_error((q.lastError().text() + QLatin1Char('\n') + sql).toStdString());
    while (q.next())
        for (int i = 0; i < q.record().count(); ++i)
            (void)q.value(i);
}

// A month of checks: note i has two lines at one of 40 locations, is checked on day i % 30 -
// every third one as a returnable box through the box scan - and every fifth one failed with an
// error row. Each location has one of ten pickers per day.
void generate(DbConnection& c, int n)
{
    const bool pg = c.kind() == DbKind::Postgres;
    execOrThrow(c, QStringLiteral("begin"));
    for (int d = 0; d < 30; ++d)
        for (int l = 0; l < 40; ++l) {
            const QString day = QStringLiteral("2026-03-%1").arg(d + 1, 2, 10, QLatin1Char('0'));
            execOrThrow(c, QStringLiteral("insert into t_agein_emp_t(库位, 摆货人编号, 摆货人姓名, 起始时间, 结束时间) values "
                                   "('L%1', 'E%2', '拣货员%2', '%3', '%3')")
                        .arg(l)
                        .arg((l + d) % 10)
                        .arg(day));
        }
    const QString series = pg ? QStringLiteral("select i from generate_series(1,%1) as s(i)").arg(n)
                              : QStringLiteral("with recursive s(i) as (select 1 union all select i+1 from s where i<%1) "
                                               "select i from s").arg(n);
    const QString day = pg ? QStringLiteral("to_char(date '2026-03-01' + (i % 30), 'YYYY-MM-DD')")
                           : QStringLiteral("date('2026-03-01', '+' || (i % 30) || ' days')");
    const QString rows = QStringLiteral(" from (select i, %1 as d from (%2) as g) as t").arg(day, series);
    for (int k = 0; k < 2; ++k)
        execOrThrow(c, QStringLiteral("insert into t_pd_packing_check_t(发货单号, 产品编号, 产品数量, 库位, 订单号, 导入时间, 合格标志) "
                               "select 'N' || i, 'P' || ((i + %1) % 50), 1 + i % 20, 'L' || ((i * 7 + %1) % 40), 'O' || (i / 2), d, "
                               "case when i % 4 = 0 then '0' else '1' end")
                    .arg(k) + rows);
    execOrThrow(c, QStringLiteral("insert into t_boxsweep_t(周转箱箱号, 标准箱箱号, 扫描人员, 扫描时间, 标志) select 'R' || i, 'N' || i, "
                           "'0001', d, '1'") + rows + QStringLiteral(" where i % 3 = 0"));
    const QString checked = QStringLiteral("case when i % 3 = 0 then 'R' else 'N' end || i");
    execOrThrow(c, QStringLiteral("insert into t_weght_list_t(发货单号, 验货日期, 判断结果, 实际重量, 理论重量) select ") + checked
                + QStringLiteral(", d, case when i % 5 = 0 then '不合格' else '合格' end, 10, 10") + rows);
    execOrThrow(c, QStringLiteral("insert into t_weght_check_t(发货单号, 产品编码, 出错数量, 验货日期) select ") + checked
                + QStringLiteral(", 'P' || (i % 50), 1 + i % 3, d") + rows + QStringLiteral(" where i % 5 = 0"));
    for (const char* t : {"t_agein_emp_t", "t_pd_packing_check_t", "t_boxsweep_t", "t_weght_list_t", "t_weght_check_t"})
        execOrThrow(c, QStringLiteral("analyze ") + QString::fromLatin1(t));
    execOrThrow(c, QStringLiteral("commit"));
}

// The figures of a computation by both joins in one statement, bare: no result table, no rows
// assembled. `select` and `group` name the columns; `more` the extra tables and conditions.
QString bare(const QString& select, const QString& group, const QString& window, const QString& extraTables = QString(),
             const QString& extra = QString())
{
    auto one = [&](bool sweep) {
        return QStringLiteral("select ") + select + QStringLiteral(" from t_agein_emp_t e, t_pd_packing_check_t p, t_weght_list_t w")
               + (sweep ? QStringLiteral(", t_boxsweep_t s") : QString()) + extraTables
               + QStringLiteral(" where e.库位 = p.库位 and ")
               + (sweep ? QStringLiteral("s.周转箱箱号 = w.发货单号 and s.标准箱箱号 = p.发货单号")
                        : QStringLiteral("p.发货单号 = w.发货单号"))
               + extra + window + QStringLiteral(" group by ") + group;
    };
    return one(false) + QStringLiteral(" union all ") + one(true);
}

void run(DbKind kind, int n, int repeats)
{
    TestDatabase db(TestDatabase::Kind::Main, kind);
    if (!db.ok()) {
        out << "  cannot create the database: " << db.error() << "\n";
        return;
    }
    DbConnection c(QStringLiteral("bench-") + QUuid::createUuid().toString(QUuid::WithoutBraces));
    c.setConnectionString(db.connectionString());
    c.open();
    QElapsedTimer g;
    g.start();
    generate(c, n);
    out << "  " << n << " checks generated in " << g.elapsed() / 1000.0 << " s\n";
    const PackStats::Request r{From, To, {}, {}};
    const QString checkDay = QStringLiteral(" and w.验货日期 >= ? and w.验货日期 <= ? and e.起始时间 >= w.验货日期 and e.结束时间 <= w.验货日期");
    const QString period = QStringLiteral(" and w.验货日期 >= ? and w.验货日期 <= ? and e.起始时间 >= '2026-03-01' and e.结束时间 <= '2026-03-30'");
    const QString figures = QStringLiteral("count(distinct e.库位), sum(p.产品数量), sum(case when p.合格标志 = '1' then p.产品数量 end)");
    struct Case {
        const char* name;
        std::function<void()> computation;
        std::function<void()> baseline;
        std::function<void()> ownStatements = {}; // the computation's own statements, bare
    };
    const QList<Case> cases{
        {"workload per day", [&] { PackStats::WorkloadByDay(c, r); },
         [&] { readAll(c, bare(QStringLiteral("w.验货日期, e.摆货人编号, ") + figures, QStringLiteral("w.验货日期, e.摆货人编号"), checkDay)); },
         [&] { workloadStatements(c, r, true); }},
        {"workload of the period", [&] { PackStats::WorkloadSummary(c, r); },
         [&] { readAll(c, bare(QStringLiteral("e.摆货人编号, ") + figures, QStringLiteral("e.摆货人编号"), period)); },
         [&] { workloadStatements(c, r, false); }},
        {"error rates per picker", [&] { PackStats::ErrorsByPicker(c, r); },
         [&] {
             readAll(c, bare(QStringLiteral("w.验货日期, e.摆货人编号, sum(p.产品数量)"), QStringLiteral("w.验货日期, e.摆货人编号"),
                             checkDay, QString(), QStringLiteral(" and p.合格标志 = '1'")));
             readAll(c, bare(QStringLiteral("w.验货日期, e.摆货人编号, sum(c.出错数量)"), QStringLiteral("w.验货日期, e.摆货人编号"),
                             checkDay, QStringLiteral(", t_weght_check_t c"),
                             QStringLiteral(" and c.发货单号 = w.发货单号 and p.合格标志 = '1'")));
         },
         [&] { pickerErrorStatements(c, r); }},
        {"error rates per box", [&] { PackStats::ErrorsByBox(c, r); },
         [&] {
             const QString assigned = QStringLiteral(" and exists (select 1 from t_agein_emp_t e where e.库位 = p.库位)");
             readAll(c, QStringLiteral("select p.导入时间, count(distinct p.订单号), count(p.订单号) from t_pd_packing_check_t p "
                                       "where p.导入时间 >= ? and p.导入时间 <= ?") + assigned + QStringLiteral(" group by p.导入时间"));
             auto checked = [&](bool sweep) {
                 return QStringLiteral("select p.导入时间, count(distinct p.订单号), count(distinct case when w.判断结果 = '不合格' "
                                       "then p.订单号 end) from t_pd_packing_check_t p, t_weght_list_t w")
                        + (sweep ? QStringLiteral(", t_boxsweep_t s where s.周转箱箱号 = w.发货单号 and s.标准箱箱号 = p.发货单号")
                                 : QStringLiteral(" where p.发货单号 = w.发货单号"))
                        + QStringLiteral(" and p.导入时间 >= ? and p.导入时间 <= ?") + assigned + QStringLiteral(" group by p.导入时间");
             };
             readAll(c, checked(false) + QStringLiteral(" union all ") + checked(true));
         }},
        {"error rates per product", [&] { PackStats::ErrorsByProduct(c, r); },
         [&] {
             readAll(c, QStringLiteral("select c.产品编码, sum(p.产品数量) from t_weght_check_t c, t_pd_packing_check_t p, t_weght_list_t w "
                                       "where c.发货单号 = w.发货单号 and p.发货单号 = w.发货单号 and p.产品编号 = c.产品编码 and "
                                       "c.验货日期 >= ? and c.验货日期 <= ? group by c.产品编码 union all "
                                       "select c.产品编码, sum(p.产品数量) from t_weght_check_t c, t_pd_packing_check_t p, t_weght_list_t w, "
                                       "t_boxsweep_t s where c.发货单号 = w.发货单号 and s.周转箱箱号 = w.发货单号 and s.标准箱箱号 = "
                                       "p.发货单号 and p.产品编号 = c.产品编码 and c.验货日期 >= ? and c.验货日期 <= ? group by c.产品编码"));
         }},
    };
    for (const Case& k : cases) {
        // the fastest of the plain forms is the baseline each round
        QList<Rounds::Side> plain{{QStringLiteral("bare, one statement"), [&] { split = false; k.baseline(); }},
                                  {QStringLiteral("bare, one statement per route"), [&] { split = true; k.baseline(); }}};
        if (k.ownStatements)
            plain.append({QStringLiteral("bare, the computation's own statements"), k.ownStatements});
        Rounds::compare(out, QString::fromUtf8(k.name), repeats, 1, plain, {{QStringLiteral("the computation"), k.computation}});
    }
    c.close();
}
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int n = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 100000;
    const int repeats = argc > 2 ? QString::fromLatin1(argv[2]).toInt() : 7;
    return runOnBothDatabases(out, [&](DbKind kind) { run(kind, n, repeats); });
}
