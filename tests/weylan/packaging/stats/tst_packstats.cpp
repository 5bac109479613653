// The packaging line's statistics against the line's own statements, run one by one per day,
// picker, order and product as the screens first ran them (with the end day of the period
// included and no product's locations on the sum row); failures, rates and two stations
// computing at once.
#include "platform/base/numtext.h"
#include "platform/db/dataset.h"
#include "platform/db/dbconnection.h"
#include "platform/report/reportengine.h"
#include "tests/testkit/station.h"
#include "tests/testkit/testdb.h"
#include "weylan/packaging/stats/statsprint.h"
#include "tests/weylan/packaging/stats/statsdata.h"
#include "weylan/packaging/stats/errorrates.h"
#include "weylan/packaging/stats/workload.h"

#include <QtTest>
#include <barrier>
#include <thread>

using PackStats::Request;
using Rows = QList<QStringList>;
// Lets Request be a column type for QTest::addColumn and QFETCH.
Q_DECLARE_METATYPE(Request)

namespace {
// ---------------------------------------------------------------- the line's own statements
struct Oracle {
    // The connection is borrowed: it must outlive the Oracle, and every statement runs on it.
    DbConnection& c;
    // The period and the picker range; an empty picker bound adds no condition.
    Request r;

    Dataset run(const QString& sql, const QVariantList& params) const
    {
        Dataset d(&c, QStringLiteral("oracle"));
        d.setSql(sql);
        d.setParams(params);
        d.open();
        return d;
    }
    qlonglong value(const QString& sql, const QVariantList& params) const
    {
        Dataset d = run(sql, params);
        // Gives 0 when the statement yields no row.
        return d.isEmpty() ? 0 : d.field(0).asInteger();
    }
    qlonglong rows(const QString& sql, const QVariantList& params) const { return run(sql, params).recordCount(); }
    // Appends the picker bounds after whatever params already holds, pushing their values in the
    // same order as the placeholders. With firstPicker 002 and lastPicker 003 it returns "  and
    // column>=?  and  column<=?" and appends 002 and 003. With both empty it returns nothing and
    // appends nothing.
    QString filter(const QString& column, QVariantList* params) const
    {
        QString s;
        if (!r.firstPicker.isEmpty()) {
            s += QStringLiteral("  and  ") + column + QStringLiteral(">=?");
            *params << r.firstPicker;
        }
        if (!r.lastPicker.isEmpty()) {
            s += QStringLiteral("  and  ") + column + QStringLiteral("<=?");
            *params << r.lastPicker;
        }
        return s;
    }
    static QString direct(const QString& more = QString())
    {
        // In this join the weighed number is the delivery note itself.
        return QStringLiteral(" FROM t_agein_emp_t, t_pd_packing_check_t, t_weght_list_t") + more
               + QStringLiteral(" WHERE t_agein_emp_t.库位 = t_pd_packing_check_t.库位 and t_pd_packing_check_t.发货单号 = "
                                "t_weght_list_t.发货单号");
    }
    static QString sweep(const QString& more = QString())
    {
        // In this join the weighed number is a returnable box, and its t_boxsweep_t row links it
        // to the delivery note.
        return QStringLiteral(" FROM t_agein_emp_t, t_pd_packing_check_t, t_weght_list_t, t_boxsweep_t") + more
               + QStringLiteral(" WHERE t_agein_emp_t.库位 = t_pd_packing_check_t.库位 and t_boxsweep_t.周转箱箱号 = "
                                "t_weght_list_t.发货单号 and t_boxsweep_t.标准箱箱号 = t_pd_packing_check_t.发货单号");
    }
    // the value of `select` under both joins with `cond`, summed
    qlonglong both(const QString& select, const QString& more, const QString& cond, const QVariantList& p) const
    {
        // A note is counted under whichever join matches it, and the two results are added.
        return value(select + direct(more) + cond, p) + value(select + sweep(more) + cond, p);
    }
    qlonglong bothRows(const QString& select, const QString& cond, const QVariantList& p) const
    {
        return rows(select + direct() + cond, p) + rows(select + sweep() + cond, p);
    }
    QStringList days() const
    {
        QStringList out;
        // Lists only the days with at least one check in the period, end day included, in order. A
        // period without checks gives no days.
        for (Dataset d = run(QStringLiteral("SELECT DISTINCT 验货日期 FROM t_weght_list_t WHERE t_weght_list_t.验货日期 >=? "
                                            "and t_weght_list_t.验货日期 <=? order by 验货日期"),
                             {r.from, r.to});
             !d.eof(); d.next())
            out << d.field(0).asString();
        return out;
    }
    // p is taken by value, so filter appends to a copy. Each entry holds the number first and then
    // the name, the reverse of the select order.
    QList<QStringList> pickers(const QString& where, QVariantList p) const
    {
        QList<QStringList> out;
        const QString sql = QStringLiteral("SELECT DISTINCT 摆货人姓名, 摆货人编号 FROM t_view_bhry_t WHERE ") + where
                            + filter(QStringLiteral("t_view_bhry_t.摆货人编号"), &p)
                            + QStringLiteral(" order by 摆货人编号, 摆货人姓名");
        for (Dataset d = run(sql, p); !d.eof(); d.next())
            out << QStringList{d.field(1).asString(), d.field(0).asString()};
        return out;
    }
    static QString n(qlonglong v) { return QString::number(v); }
    static QString rate(qlonglong e, qlonglong base)
    {
        // A base of 0 gives the text 0. Otherwise the figure is 8 wide with 2 decimals, so 3
        // errors on 8 give "    0.38".
        return base == 0 ? QStringLiteral("0") : NumText::fixed(double(e) / double(base), 8, 2);
    }

    // 负责库位数量, 实出货库位数量, 应拣货物数量, 实际拣货数量 of picker `no`
    QList<qlonglong> workload(const QString& no, const QString& from, const QString& to) const
    {
        // The placeholders take no, from, to, from, to in that order, and p below follows it.
        const QString cond = QStringLiteral(" and t_agein_emp_t.摆货人编号 = ? and t_weght_list_t.验货日期 >= ? and "
                                            "t_weght_list_t.验货日期 <= ? and t_agein_emp_t.起始时间 >= ? and "
                                            "t_agein_emp_t.结束时间 <= ?");
        const QVariantList p{no, from, to, from, to};
        // The first figure counts the picker's assignments lying wholly inside the period, with no
        // check involved. The second adds the distinct locations with checked lines under each
        // join. The third sums their quantities, and the fourth sums passed lines only.
        return {value(QStringLiteral("SELECT count(t_agein_emp_t.库位) FROM t_agein_emp_t WHERE t_agein_emp_t.摆货人编号 =? "
                                     "AND t_agein_emp_t.起始时间 >= ? AND t_agein_emp_t.结束时间 <= ?"),
                      {no, from, to}),
                bothRows(QStringLiteral("SELECT DISTINCT t_agein_emp_t.库位"), cond, p),
                both(QStringLiteral("SELECT DISTINCT sum(t_pd_packing_check_t.产品数量)"), QString(), cond, p),
                both(QStringLiteral("SELECT DISTINCT sum(t_pd_packing_check_t.产品数量)"), QString(),
                     cond + QStringLiteral(" and t_pd_packing_check_t.合格标志 = '1'"), p)};
    }
    static QStringList line(const QString& a, const QString& b, const QString& c, const QList<qlonglong>& v)
    {
        QStringList l{a, b, c};
        for (qlonglong x : v)
            l << n(x);
        return l;
    }
    // Adds v to to element by element; both lists hold the four workload figures.
    static void add(QList<qlonglong>& to, const QList<qlonglong>& v)
    {
        for (int i = 0; i < v.size(); ++i)
            to[i] += v[i];
    }

    Rows workloadByDay() const
    {
        Rows out;
        QList<qlonglong> total{0, 0, 0, 0};
        // Each check day gives one row per picker and then a 小计 row. A 合计 row always closes the
        // list, so a period without checks yields that row alone, with zeros.
        for (const QString& d : days()) {
            QList<qlonglong> sum{0, 0, 0, 0};
            for (const QStringList& p : pickers(QStringLiteral("验货日期 =?"), {d})) {
                const QList<qlonglong> v = workload(p[0], d, d);
                out << line(d, p[0], p[1], v);
                add(sum, v);
            }
            // Subtotal and sum rows put two blanks in the number and name columns.
            out << line(QStringLiteral("小计"), QStringLiteral("  "), QStringLiteral("  "), sum);
            add(total, sum);
        }
        out << line(QStringLiteral("合计"), QStringLiteral("  "), QStringLiteral("  "), total);
        return out;
    }
    Rows workloadSummary() const
    {
        Rows out;
        QList<qlonglong> total{0, 0, 0, 0};
        // One row per picker over the whole period, dated with its start day, and no subtotals.
        for (const QStringList& p : pickers(QStringLiteral("验货日期 >=? and 验货日期 <=?"), {r.from, r.to})) {
            const QList<qlonglong> v = workload(p[0], r.from, r.to);
            out << line(r.from, p[0], p[1], v);
            add(total, v);
        }
        out << line(QStringLiteral("合计"), QStringLiteral("  "), QStringLiteral("  "), total);
        return out;
    }
    Rows errorsByPicker() const
    {
        Rows out;
        qlonglong tE = 0, tP = 0;
        auto row = [](const QString& a, const QString& b, const QString& c, qlonglong e, qlonglong p) {
            // The cells run rate, errors, picked, in the order of PickerErrorColumns.
            return QStringList{a, b, c, rate(e, p), n(e), n(p)};
        };
        for (const QString& d : days()) {
            qlonglong dE = 0, dP = 0;
            for (const QStringList& p : pickers(QStringLiteral("验货日期 =?"), {d})) {
                const QString cond = QStringLiteral(" and t_agein_emp_t.摆货人编号 = ? and t_weght_list_t.验货日期 = ? and "
                                                    "t_agein_emp_t.起始时间 >= ? and t_agein_emp_t.结束时间 <= ? and "
                                                    "t_pd_packing_check_t.合格标志 = '1'");
                const QVariantList v{p[0], d, d, d};
                // Picked counts passed lines only, so a picker whose lines all failed gets 0 and
                // the rate 0.
                const qlonglong picked = both(QStringLiteral("SELECT DISTINCT sum(t_pd_packing_check_t.产品数量)"), QString(), cond, v);
                // Errors come from the t_weght_check_t rows of the weighed number, joined in
                // through the extra table.
                const qlonglong errors = both(QStringLiteral(" SELECT DISTINCT sum(t_weght_check_t.出错数量)"),
                                              QStringLiteral(", t_weght_check_t"),
                                              QStringLiteral(" and t_weght_check_t.发货单号= t_weght_list_t.发货单号") + cond, v);
                out << row(d, p[0], p[1], errors, picked);
                dE += errors;
                dP += picked;
            }
            // Subtotal and sum rates come from the summed counts, not from the picker rates. For
            // example, 3 on 8 and 0 on 5 give 3 on 13, printed "    0.23".
            out << row(QStringLiteral("小计:"), QStringLiteral("  "), QStringLiteral("  "), dE, dP);
            tE += dE;
            tP += dP;
        }
        // The sum row here ends with an ASCII colon.
        out << row(QStringLiteral("合计:"), QStringLiteral("  "), QStringLiteral("  "), tE, tP);
        return out;
    }
    Rows errorsByBox() const
    {
        Rows out;
        qlonglong t[4] = {0, 0, 0, 0};
        for (const QString& d : days()) {
            // Two lists are needed because filter appends to the list it is given, and the two
            // statements below are built with separate filter calls. One shared list would pass
            // each bound twice.
            QVariantList p{d}, pb{d};
            const QString cond = QStringLiteral(" and t_pd_packing_check_t.导入时间 = ?")
                                 + filter(QStringLiteral("t_agein_emp_t.摆货人编号"), &p);
            const QString lines = QStringLiteral(" FROM t_agein_emp_t, t_pd_packing_check_t WHERE ( t_agein_emp_t.库位 = "
                                                 "t_pd_packing_check_t.库位 )");
            // Per day: distinct orders at assigned locations, lines counted once each through
            // exists, distinct checked orders, and distinct failed orders.
            const qlonglong v[4] = {
                rows(QStringLiteral(" SELECT DISTINCT t_pd_packing_check_t.订单号") + lines + cond, p),
                // the order lines of the day, each once (not once per assignment of its location)
                value(QStringLiteral(" SELECT count(t_pd_packing_check_t.订单号) as \t总出货箱数 FROM t_pd_packing_check_t "
                                     "WHERE t_pd_packing_check_t.导入时间 = ? and exists (select 1 from t_agein_emp_t where "
                                     "t_agein_emp_t.库位 = t_pd_packing_check_t.库位")
                          + filter(QStringLiteral("t_agein_emp_t.摆货人编号"), &pb) + QLatin1Char(')'),
                      pb),
                bothRows(QStringLiteral("SELECT DISTINCT t_pd_packing_check_t.订单号"), cond, p),
                bothRows(QStringLiteral("SELECT DISTINCT t_pd_packing_check_t.订单号"),
                         cond + QStringLiteral(" and t_weght_list_t.判断结果 = '不合格'"), p)};
            // The rate is failed orders over checked orders.
            out << QStringList{d, n(v[0]), n(v[1]), n(v[2]), n(v[3]), rate(v[3], v[2])};
            for (int i = 0; i < 4; ++i)
                t[i] += v[i];
        }
        // The sum row ends with a full-width colon, and its rate comes from the summed counts.
        out << QStringList{QStringLiteral("合计："), n(t[0]), n(t[1]), n(t[2]), n(t[3]), rate(t[3], t[2])};
        return out;
    }
    Rows errorsByProduct() const
    {
        Rows out;
        qlonglong tQ = 0, tE = 0;
        const QString k1 = QStringLiteral(" and t_weght_check_t.验货日期 >=? and t_weght_check_t.验货日期 <=?");
        // Only products with error rows in the period appear, ordered by code, each with its
        // summed error quantity.
        for (Dataset pr = run(QStringLiteral("SELECT DISTINCT 产品编码, sum(出错数量) as 出错数量 FROM t_weght_check_t WHERE "
                                             "t_weght_check_t.验货日期 >=? and t_weght_check_t.验货日期 <=? group by 产品编码 "
                                             "order by 产品编码"),
                              {r.from, r.to});
             !pr.eof(); pr.next()) {
            const QString code = pr.field(0).asString();
            const qlonglong e = pr.field(1).asInteger();
            Dataset nm = run(QStringLiteral("SELECT DISTINCT 产品名称 FROM t_base_pd_t WHERE 产品编号=?"), {code});
            // A code without a t_base_pd_t row gets an empty name.
            const QString name = nm.isEmpty() ? QString() : nm.field(0).asString();
            const QString product = QStringLiteral(" and t_pd_packing_check_t.产品编号 = ? and t_weght_check_t.产品编码 = ?");
            // Placeholder order: the code for both product conditions, then the period for the
            // error rows' day.
            const QVariantList p{code, code, r.from, r.to};
            // The shipped quantity of this product in notes that have an error row for it, added
            // up over both joins.
            const qlonglong q =
                value(QStringLiteral("SELECT sum(产品数量) FROM t_weght_check_t, t_pd_packing_check_t, t_weght_list_t WHERE "
                                     "t_weght_check_t.发货单号 = t_weght_list_t.发货单号 and t_pd_packing_check_t.发货单号 = "
                                     "t_weght_list_t.发货单号")
                          + product + k1,
                      p)
                + value(QStringLiteral("SELECT sum(产品数量) FROM t_weght_check_t, t_pd_packing_check_t, t_weght_list_t, "
                                       "t_boxsweep_t WHERE t_weght_check_t.发货单号 = t_weght_list_t.发货单号 and "
                                       "t_boxsweep_t.周转箱箱号 = t_weght_list_t.发货单号 and t_boxsweep_t.标准箱箱号 = "
                                       "t_pd_packing_check_t.发货单号")
                            + product + k1,
                        p);
            QString places, names;
            // Locations come from the direct join only, further limited to lines imported within
            // the period.
            for (Dataset l = run(QStringLiteral(" SELECT DISTINCT t_pd_packing_check_t.库位 FROM t_weght_check_t, "
                                                "t_pd_packing_check_t, t_weght_list_t WHERE t_weght_check_t.发货单号 = "
                                                "t_weght_list_t.发货单号 and t_pd_packing_check_t.发货单号 = "
                                                "t_weght_list_t.发货单号 and t_pd_packing_check_t.库位 is not null")
                                     + product + k1
                                     + QStringLiteral(" and t_pd_packing_check_t.导入时间 >=? and t_pd_packing_check_t.导入时间 "
                                                      "<=? order by 库位"),
                                 p + QVariantList{r.from, r.to});
                 !l.eof(); l.next()) {
                const QString loc = l.field(0).asString();
                // Each location and each name is prefixed by a blank, so location A with picker 甲
                // gives " A" and " 甲".
                places += QLatin1Char(' ') + loc;
                // Names of the pickers whose assignments of the location lie inside the period; a
                // name repeats for each location that lists it.
                for (Dataset who = run(QStringLiteral("SELECT DISTINCT 摆货人姓名 from t_agein_emp_t WHERE t_agein_emp_t.库位 "
                                                      "=? and 起始时间 >=? and 结束时间 <=? order by 摆货人姓名"),
                                       {loc, r.from, r.to});
                     !who.eof(); who.next())
                    names += QLatin1Char(' ') + who.field(0).asString();
            }
            out << QStringList{code, name, places, names, n(q), n(e), rate(e, q)};
            tQ += q;
            tE += e;
        }
        // The sum row puts 合计： in the code column and two blanks for the name, and names no
        // location or picker.
        out << QStringList{QStringLiteral("合计："), QStringLiteral("  "), QString(), QString(), n(tQ), n(tE), rate(tE, tQ)};
        return out;
    }
};

// Reads a result table's columns as text in 序号 order, in the same shape the Oracle builds.
Rows result(DbConnection& c, const QString& table, const QString& columns)
{
    Rows out;
    Dataset d(&c, QStringLiteral("result"));
    d.setSql(QStringLiteral("select ") + columns + QStringLiteral(" from ") + table + QStringLiteral(" order by 序号"));
    d.open();
    for (; !d.eof(); d.next()) {
        QStringList l;
        for (int i = 0; i < d.fieldCount(); ++i)
            l << d.field(i).asString();
        out << l;
    }
    return out;
}

// Each column list follows the order of the Oracle's cells for that report.
const QString WorkloadColumns = QStringLiteral("验货日期, 拣货员工工号, 姓名, 负责库位数量, 实出货库位数量, 应拣货物数量, 实际拣货数量");
const QString PickerErrorColumns = QStringLiteral("验货日期, 拣货员工工号, 姓名, 数量出错率, 出错货物数量, 实际拣货数量");
const QString BoxColumns = QStringLiteral("验货日期, 总出货单数, 总出货箱数, 实际验货箱数, 出错箱数, 出错率");
const QString ProductColumns = QStringLiteral("产品编码, 产品名称, 所在库位, 负责人姓名, 总出货数量, 出错数量, 出错率");
}

class TstPackStats : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void matchesTheLineStatements_data();
    void matchesTheLineStatements();
    void oneDayPeriodCountsItsDay();
    void ratesAndSumRows();
    void boxCountsAgainstAHandCount_data();
    void boxCountsAgainstAHandCount();
    void aFailureLeavesNoReport();
    void twoStationsComputeAtOnce();
    void shippedTemplatesAreTheGenerators();

private:
    TestDatabase* db = nullptr;
    DbConnection* conn = nullptr;
};

void TstPackStats::init()
{
    // Each test gets a fresh database with no rows until it inserts them.
    db = new TestDatabase;
    QVERIFY2(db->ok(), qPrintable(db->error()));
    conn = new DbConnection(QStringLiteral("stats"));
    conn->setConnectionString(db->connectionString());
    conn->open();
}

void TstPackStats::cleanup()
{
    // The connection is deleted before the database it points at.
    delete conn;
    delete db;
    conn = nullptr;
    db = nullptr;
}

void TstPackStats::matchesTheLineStatements_data()
{
    QTest::addColumn<Request>("request");
    const QString d1 = QStringLiteral("2026-03-01"), d2 = QStringLiteral("2026-03-02"), d4 = QStringLiteral("2026-03-04"),
                  d5 = QStringLiteral("2026-03-05");
    // The periods cover all five days, the inner days and one day, and picker bounds on both
    // sides, the lower side and the upper side.
    QTest::newRow("whole line") << Request{d1, d5, {}, {}};
    QTest::newRow("inner days") << Request{d2, d4, {}, {}};
    QTest::newRow("one day") << Request{d4, d4, {}, {}};
    QTest::newRow("picker range") << Request{d1, d5, QStringLiteral("002"), QStringLiteral("003")};
    QTest::newRow("from a picker on") << Request{d2, d5, QStringLiteral("003"), {}};
    QTest::newRow("up to a picker") << Request{d1, d4, {}, QStringLiteral("002")};
    // A period without checks, where each report is its sum row alone.
    QTest::newRow("no checks") << Request{QStringLiteral("2026-04-01"), QStringLiteral("2026-04-30"), {}, {}};
}

// Each computation gives, row for row, what the line's statements give one by one.
void TstPackStats::matchesTheLineStatements()
{
    QFETCH(Request, request);
    QString error;
    QVERIFY2(StatsData::fill(*db, 120, &error), qPrintable(error));
    const Oracle o{*conn, request};

    // Each computation refills its result table. WorkloadByDay and WorkloadSummary share
    // WorkloadTable, so each result is read before the next computation runs.
    PackStats::WorkloadByDay(*conn, request);
    QCOMPARE(result(*conn, PackStats::WorkloadTable, WorkloadColumns), o.workloadByDay());
    PackStats::WorkloadSummary(*conn, request);
    QCOMPARE(result(*conn, PackStats::WorkloadTable, WorkloadColumns), o.workloadSummary());
    PackStats::ErrorsByPicker(*conn, request);
    QCOMPARE(result(*conn, PackStats::PickerErrorTable, PickerErrorColumns), o.errorsByPicker());
    PackStats::ErrorsByBox(*conn, request);
    QCOMPARE(result(*conn, PackStats::BoxErrorTable, BoxColumns), o.errorsByBox());
    PackStats::ErrorsByProduct(*conn, request);
    QCOMPARE(result(*conn, PackStats::ProductErrorTable, ProductColumns), o.errorsByProduct());
}

// A period of one day is the default of every screen: its checks are counted.
void TstPackStats::oneDayPeriodCountsItsDay()
{
    QString error;
    QVERIFY2(StatsData::fill(*db, 120, &error), qPrintable(error));
    const QString day = QStringLiteral("2026-03-03");
    // The period starts and ends on the same day.
    PackStats::WorkloadByDay(*conn, {day, day, {}, {}});
    const Rows rows = result(*conn, PackStats::WorkloadTable, WorkloadColumns);
    // At least one picker row, the 小计 row and the 合计 row.
    QVERIFY(rows.size() > 2);
    QCOMPARE(rows.first().first(), day);
    // Index 5 is 应拣货物数量 of the 合计 row.
    QVERIFY(rows.last()[5].toLongLong() > 0);
    PackStats::ErrorsByPicker(*conn, {day, day, {}, {}});
    QVERIFY(result(*conn, PackStats::PickerErrorTable, PickerErrorColumns).size() > 2);
}

// Rates: "%8.2f" of errors per base, "0" where the base is 0; the products' sum row names no
// location or picker; a quote in a product code is a character of the code.
void TstPackStats::ratesAndSumRows()
{
    const char* rows[] = {
        "insert into t_agein_emp_t(库位, 摆货人编号, 摆货人姓名, 起始时间, 结束时间) values ('A', '001', '甲', '2026-05-01', '2026-05-01')",
        "insert into t_agein_emp_t(库位, 摆货人编号, 摆货人姓名, 起始时间, 结束时间) values ('B', '002', '乙', '2026-05-01', '2026-05-01')",
        "insert into t_agein_emp_t(库位, 摆货人编号, 摆货人姓名, 起始时间, 结束时间) values ('C', '003', '丙', '2026-05-01', '2026-05-01')",
        // location A was also 甲's on another day: its lines still count once
        "insert into t_agein_emp_t(库位, 摆货人编号, 摆货人姓名, 起始时间, 结束时间) values ('A', '001', '甲', '2026-04-30', '2026-04-30')",
        "insert into t_base_pd_t(产品编号, 产品名称) values ('X''1', '带引号')",
        // 甲: 8 passed, 3 errors; 乙: 5 passed, no error; 丙: nothing passed
        "insert into t_pd_packing_check_t(发货单号, 产品编号, 产品数量, 库位, 订单号, 导入时间, 合格标志) values ('F1', 'X''1', 8, 'A', 'O1', '2026-05-01', '1')",
        "insert into t_pd_packing_check_t(发货单号, 产品编号, 产品数量, 库位, 订单号, 导入时间, 合格标志) values ('F2', 'Y', 5, 'B', 'O2', '2026-05-01', '1')",
        "insert into t_pd_packing_check_t(发货单号, 产品编号, 产品数量, 库位, 订单号, 导入时间, 合格标志) values ('F3', 'Z', 4, 'C', 'O3', '2026-05-01', '0')",
        "insert into t_weght_list_t(发货单号, 验货日期, 判断结果) values ('F1', '2026-05-01', '不合格')",
        "insert into t_weght_list_t(发货单号, 验货日期, 判断结果) values ('F2', '2026-05-01', '合格')",
        "insert into t_weght_list_t(发货单号, 验货日期, 判断结果) values ('F3', '2026-05-01', '合格')",
        "insert into t_weght_check_t(发货单号, 产品编码, 出错数量, 验货日期) values ('F1', 'X''1', 3, '2026-05-01')",
    };
    for (const char* s : rows)
        QVERIFY(db->exec(QString::fromUtf8(s)));
    const Request r{QStringLiteral("2026-05-01"), QStringLiteral("2026-05-01"), {}, {}};
    PackStats::ErrorsByPicker(*conn, r);
    const Rows pickers = result(*conn, PackStats::PickerErrorTable, PickerErrorColumns);
    // Three picker rows, then 小计: and 合计:.
    QCOMPARE(pickers.size(), 5);
    // 甲 has 3 errors on 8 passed, and 0.375 prints as "    0.38". 甲's assignment of A on the
    // earlier day starts before the period, so A's line counts once.
    QCOMPARE(pickers[0], (QStringList{r.from, "001", "甲", "    0.38", "3", "8"}));
    QCOMPARE(pickers[1], (QStringList{r.from, "002", "乙", "    0.00", "0", "5"}));
    // 丙's only line failed, so nothing counts as picked and the rate is the bare text 0.
    QCOMPARE(pickers[2], (QStringList{r.from, "003", "丙", "0", "0", "0"}));
    QCOMPARE(pickers[3], (QStringList{"小计:", "  ", "  ", "    0.23", "3", "13"}));

    PackStats::ErrorsByProduct(*conn, r);
    const Rows products = result(*conn, PackStats::ProductErrorTable, ProductColumns);
    // X'1 is the only product with an error row: 8 shipped, 3 wrong, at A under 甲.
    QCOMPARE(products, (Rows{{"X'1", "带引号", " A", " 甲", "8", "3", "    0.38"},
                             {"合计：", "  ", "", "", "8", "3", "    0.38"}}));

    // The second day has no checks, so it gives no row. Orders O1 to O3 lie at assigned locations
    // and are all checked, and one of them failed: 1 on 3.
    PackStats::ErrorsByBox(*conn, {QStringLiteral("2026-05-01"), QStringLiteral("2026-05-02"), {}, {}});
    QCOMPARE(result(*conn, PackStats::BoxErrorTable, BoxColumns),
             (Rows{{"2026-05-01", "3", "3", "3", "1", "    0.33"}, {"合计：", "3", "3", "3", "1", "    0.33"}}));
}

// The per-box counts of one day over a small line counted by hand: every delivery-note line of
// an assigned location counts once, however many assignments its location has (location A has
// three, so a line-by-assignment join would count F1 and F2 three times: 8 boxes, not 4); a line
// whose location nobody was assigned to counts nowhere.
void TstPackStats::boxCountsAgainstAHandCount_data()
{
    QTest::addColumn<Request>("request");
    QTest::addColumn<QStringList>("day"); // 验货日期, 总出货单数, 总出货箱数, 实际验货箱数, 出错箱数, 出错率
    // F5 at the unassigned location C and F6 on another day appear in no row. 001's second
    // assignment of A adds no lines.
    const QString d = QStringLiteral("2026-06-01");
    // all: lines F1, F2 (O1 at A), F3 (O1 at B), F4 (O2 at B); checked O1 (F1, failed) and O2 (F4)
    QTest::newRow("every picker") << Request{d, d, {}, {}} << QStringList{d, "2", "4", "2", "1", "    0.50"};
    // 001 holds A (twice) and B: the same four lines
    QTest::newRow("picker 001") << Request{d, d, QStringLiteral("001"), QStringLiteral("001")}
                                << QStringList{d, "2", "4", "2", "1", "    0.50"};
    // 002 holds A only: F1 and F2, one order, checked and failed
    QTest::newRow("picker 002") << Request{d, d, QStringLiteral("002"), QStringLiteral("002")}
                                << QStringList{d, "1", "2", "1", "1", "    1.00"};
    // 003 holds nothing
    QTest::newRow("picker 003") << Request{d, d, QStringLiteral("003"), QStringLiteral("003")}
                                << QStringList{d, "0", "0", "0", "0", "0"};
}

void TstPackStats::boxCountsAgainstAHandCount()
{
    const char* rows[] = {
        "insert into t_agein_emp_t(库位, 摆货人编号, 摆货人姓名, 起始时间, 结束时间) values ('A', '001', '甲', '2026-06-01', '2026-06-01')",
        "insert into t_agein_emp_t(库位, 摆货人编号, 摆货人姓名, 起始时间, 结束时间) values ('A', '002', '乙', '2026-06-01', '2026-06-01')",
        "insert into t_agein_emp_t(库位, 摆货人编号, 摆货人姓名, 起始时间, 结束时间) values ('A', '001', '甲', '2026-05-31', '2026-05-31')",
        "insert into t_agein_emp_t(库位, 摆货人编号, 摆货人姓名, 起始时间, 结束时间) values ('B', '001', '甲', '2026-06-01', '2026-06-01')",
        "insert into t_pd_packing_check_t(发货单号, 产品编号, 产品数量, 库位, 订单号, 导入时间) values ('F1', 'X', 1, 'A', 'O1', '2026-06-01')",
        "insert into t_pd_packing_check_t(发货单号, 产品编号, 产品数量, 库位, 订单号, 导入时间) values ('F2', 'Y', 1, 'A', 'O1', '2026-06-01')",
        "insert into t_pd_packing_check_t(发货单号, 产品编号, 产品数量, 库位, 订单号, 导入时间) values ('F3', 'Z', 1, 'B', 'O1', '2026-06-01')",
        "insert into t_pd_packing_check_t(发货单号, 产品编号, 产品数量, 库位, 订单号, 导入时间) values ('F4', 'X', 1, 'B', 'O2', '2026-06-01')",
        // no assignment of C; F6 is another day's
        "insert into t_pd_packing_check_t(发货单号, 产品编号, 产品数量, 库位, 订单号, 导入时间) values ('F5', 'X', 1, 'C', 'O3', '2026-06-01')",
        "insert into t_pd_packing_check_t(发货单号, 产品编号, 产品数量, 库位, 订单号, 导入时间) values ('F6', 'X', 1, 'A', 'O4', '2026-06-02')",
        "insert into t_weght_list_t(发货单号, 验货日期, 判断结果) values ('F1', '2026-06-01', '不合格')",
        "insert into t_weght_list_t(发货单号, 验货日期, 判断结果) values ('F4', '2026-06-01', '合格')",
    };
    for (const char* s : rows)
        QVERIFY(db->exec(QString::fromUtf8(s)));
    QFETCH(Request, request);
    QFETCH(QStringList, day);
    PackStats::ErrorsByBox(*conn, request);
    // With a one-day period, the sum row repeats the day row under 合计：.
    QStringList total = day;
    total[0] = QStringLiteral("合计：");
    // The table holds exactly the day row and the sum row.
    QCOMPARE(result(*conn, PackStats::BoxErrorTable, BoxColumns), (Rows{day, total}));
}

// A statement that fails stops the computation: the failure reaches the caller and the list is
// left empty, neither half-filled nor showing the result of an earlier period.
void TstPackStats::aFailureLeavesNoReport()
{
    QString error;
    QVERIFY2(StatsData::fill(*db, 60, &error), qPrintable(error));
    const Request r{QStringLiteral("2026-03-01"), QStringLiteral("2026-03-05"), {}, {}};
    PackStats::WorkloadByDay(*conn, r);
    // The earlier result is in place before the failure.
    QVERIFY(result(*conn, PackStats::WorkloadTable, WorkloadColumns).size() > 5);
    // Without this view the next computation's statements fail.
    QVERIFY(db->exec(QStringLiteral("drop view t_view_bhry_t")));
    bool failed = false;
    try {
        // The failure must reach the caller as a DbError.
        PackStats::WorkloadByDay(*conn, r);
    } catch (const DbError&) {
        failed = true;
    }
    QVERIFY(failed);
    // The earlier rows are gone, not kept under the new request.
    QCOMPARE(result(*conn, PackStats::WorkloadTable, WorkloadColumns), Rows());
}

// Two stations compute the same report for different periods at the same moment; each sees its
// own rows only.
void TstPackStats::twoStationsComputeAtOnce()
{
    QString error;
    // With 200 notes, both periods have checks.
    QVERIFY2(StatsData::fill(*db, 200, &error), qPrintable(error));
    const Request periods[2] = {{QStringLiteral("2026-03-01"), QStringLiteral("2026-03-02"), {}, {}},
                                {QStringLiteral("2026-03-04"), QStringLiteral("2026-03-05"), {}, {}}};
    Rows expected[2], got[2];
    // The expected rows are computed on the test's own connection before the threads start.
    for (int i = 0; i < 2; ++i)
        expected[i] = Oracle{*conn, periods[i]}.workloadByDay();
    QString errors[2];
    const QString cs = db->connectionString();
    // Both stations reach the barrier only after opening their connection and calling
    // EnsureResultTables, so their computing rounds overlap.
    std::barrier start(2);
    auto station = [&](int i) {
        DbConnection c(QStringLiteral("station%1").arg(i));
        c.setConnectionString(cs);
        try {
            c.open();
            PackStats::EnsureResultTables(c);
            start.arrive_and_wait();
            // Three rounds per station. A mismatch stops the loop, so got keeps the wrong rows for
            // the comparison below.
            for (int round = 0; round < 3; ++round) {
                PackStats::WorkloadByDay(c, periods[i]);
                got[i] = result(c, PackStats::WorkloadTable, WorkloadColumns);
                if (got[i] != expected[i])
                    break;
            }
        } catch (const DbError& e) {
            // Only DbError is caught. Its message is kept per station and checked after both
            // threads are joined.
            errors[i] = e.message();
        }
    };
    std::thread a(station, 0), b(station, 1);
    a.join();
    b.join();
    QVERIFY2(errors[0].isEmpty(), qPrintable(errors[0]));
    QVERIFY2(errors[1].isEmpty(), qPrintable(errors[1]));
    QCOMPARE(got[0], expected[0]);
    QCOMPARE(got[1], expected[1]);
    // The two periods give different rows, so matching each expectation shows that each station
    // read its own.
    QVERIFY(got[0] != got[1]);
}

// The templates of the station folder are the ones the template generator writes (a changed
// layout is generated again and shipped).
void TstPackStats::shippedTemplatesAreTheGenerators()
{
    // Each pair is a path under the station folder and the layout the generator makes for it; the
    // shipped file must load and equal that layout exactly.
    for (const auto& [relative, layout] : StatsPrint::DefaultTemplates()) {
        Report::Template shipped;
        QString error;
        QVERIFY2(ReportEngine::loadTemplate(repoPath(QStringLiteral("station/") + relative), &shipped, &error),
                 qPrintable(relative + ": " + error));
        // The relative path names the template that differs.
        QVERIFY2(shipped == layout, qPrintable(relative));
    }
}

QTEST_GUILESS_MAIN(TstPackStats)
#include "tst_packstats.moc"
