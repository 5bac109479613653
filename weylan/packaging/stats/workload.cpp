/*
 * Computes the picker workload lists into WorkloadTable, either by check day or over the whole
 * period. figures sums, per picker or per day and picker, the shipped locations and quantities of
 * both routes, then the assigned locations. WorkloadByDay and WorkloadSummary take the pickers the
 * view lists and fill each one's row from those sums, inside Compute.
 */
#include "weylan/packaging/stats/workload.h"

#include "platform/db/dataset.h"

#include <QHash>

namespace PackStats {
namespace {
struct Figures {
    qlonglong assigned = 0, shipped = 0, due = 0, picked = 0;
    void operator+=(const Figures& o)
    {
        assigned += o.assigned;
        shipped += o.shipped;
        due += o.due;
        picked += o.picked;
    }
};

// Figures by picker, or by check day and picker ("day|picker"), for the window.
QHash<QString, Figures> figures(DbConnection& c, const Request& r, Window window)
{
    // Daily keys have two columns, so the figures start at column n = 2 instead of 1. key joins
    // them as day|number, the same form the lookups in WorkloadByDay use.
    const bool daily = window == Window::CheckDay;
    const QString keys = daily ? QStringLiteral("w.验货日期, e.摆货人编号") : QStringLiteral("e.摆货人编号");
    const int n = daily ? 2 : 1;
    auto key = [&](const Dataset& d) {
        return daily ? d.field(0).asString() + QLatin1Char('|') + d.field(1).asString() : d.field(0).asString();
    };
    QHash<QString, Figures> out;
    // Each route is a separate query whose figures are added under the same key, so shipped, due
    // and picked are the direct value plus the box-scan value. Distinct locations are counted per
    // route, so a location reached by both routes counts once in each.
    for (Route route : Routes) {
        Statement st;
        st.add(QStringLiteral("select ") + keys
               + QStringLiteral(", count(distinct e.库位), sum(p.产品数量), "
                                "sum(case when p.合格标志 = '1' then p.产品数量 end)"));
        const Statement join = checkJoin(route, window, r);
        st.add(join.sql, join.params).add(QStringLiteral(" group by ") + keys);
        forEachRow(c, st, [&](const Dataset& d) {
            Figures& f = out[key(d)];
            f.shipped += d.field(n).asInteger();
            f.due += d.field(n + 1).asInteger();
            f.picked += d.field(n + 2).asInteger();
        });
    }
    // Assigned locations come from the assignments alone, not from the checks, so a picker with
    // assignments but no checks still gets this figure.
    Statement st;
    if (daily) {
        st.add(QStringLiteral("select d.验货日期, e.摆货人编号, count(e.库位) from t_agein_emp_t e, (select distinct "
                              "验货日期 from t_weght_list_t where 验货日期 >= ? and 验货日期 <= ?) d where "
                              "e.起始时间 >= d.验货日期 and e.结束时间 <= d.验货日期"),
               {r.from, r.to});
    } else {
        st.add(QStringLiteral("select e.摆货人编号, count(e.库位) from t_agein_emp_t e where e.起始时间 >= ? and "
                              "e.结束时间 <= ?"),
               {r.from, r.to});
    }
    const Statement range = pickerRange(QStringLiteral("e.摆货人编号"), r);
    st.add(range.sql, range.params)
        .add(daily ? QStringLiteral(" group by d.验货日期, e.摆货人编号") : QStringLiteral(" group by e.摆货人编号"));
    // This adds only assigned, into the same keys the check figures used.
    forEachRow(c, st, [&](const Dataset& d) { out[key(d)].assigned += d.field(n).asInteger(); });
    return out;
}

QVariantList row(const QString& day, const QString& number, const QString& name, const Figures& f)
{
    return {day, number, name, f.assigned, f.shipped, f.due, f.picked};
}

const QStringList Columns{QStringLiteral("验货日期"),     QStringLiteral("拣货员工工号"),  QStringLiteral("姓名"),
                          QStringLiteral("负责库位数量"), QStringLiteral("实出货库位数量"), QStringLiteral("应拣货物数量"),
                          QStringLiteral("实际拣货数量")};
const QString Blank = QStringLiteral("  ");
}

void WorkloadByDay(DbConnection& c, const Request& r)
{
    Compute(c, WorkloadTable, [&] {
        const QHash<QString, Figures> fig = figures(c, r, Window::CheckDay);
        QList<QVariantList> rows;
        Figures total;
        for (const CheckDay& day : PickersByDay(c, r)) {
            Figures sum;
            for (const Picker& p : day.pickers) {
                // A picker the view lists without figures gets zeros, since value returns a
                // default Figures.
                const Figures f = fig.value(day.day + QLatin1Char('|') + p.number);
                rows << row(day.day, p.number, p.name, f);
                sum += f;
            }
            // Each day ends with a subtotal row, even a day without pickers, and the grand total
            // adds up the subtotals.
            rows << row(QStringLiteral("小计"), Blank, Blank, sum);
            total += sum;
        }
        rows << row(QStringLiteral("合计"), Blank, Blank, total);
        insertRows(c, WorkloadTable, Columns, rows);
    });
}

void WorkloadSummary(DbConnection& c, const Request& r)
{
    Compute(c, WorkloadTable, [&] {
        const QHash<QString, Figures> fig = figures(c, r, Window::WholePeriod);
        QList<QVariantList> rows;
        Figures total;
        for (const Picker& p : PickersOfPeriod(c, r)) {
            const Figures f = fig.value(p.number);
            // Summary rows carry F in the day column.
            rows << row(r.from, p.number, p.name, f);
            total += f;
        }
        rows << row(QStringLiteral("合计"), Blank, Blank, total);
        insertRows(c, WorkloadTable, Columns, rows);
    });
}
}
