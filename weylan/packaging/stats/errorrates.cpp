/*
 * Computes the three error-rate tables inside PackStats::Compute. Each function first sums
 * quantities per key into hashes: one grouped statement is built on checkJoin for each route, and
 * sums from the direct and the box-scan route add into the same entry. It then walks the days or
 * products in their listed order and emits detail rows, subtotals where there are any, and a final
 * total, and writes them with insertRows. A key with no sum reads as zero, and the totals are
 * rated from the summed numbers, never from an average of the row rates.
 */
#include "weylan/packaging/stats/errorrates.h"

#include "platform/db/dataset.h"

#include <QHash>
#include <QMap>

namespace PackStats {
namespace {
// Two spaces filling the text columns of the subtotal and total rows.
const QString Blank = QStringLiteral("  ");

// Adds, per key, the integer columns of `st` from column 1 on to `out`.
void addUp(DbConnection& c, const Statement& st, QHash<QString, QVector<qlonglong>>& out, int columns)
{
    // out[] creates an empty entry for a new key, and resize keeps existing sums, so a key
    // returned again by a later statement adds on. For example, 5 from the direct route plus 3
    // from the box scan ends at 8. The select must have exactly `columns` numbers after its key
    // column.
    forEachRow(c, st, [&](const Dataset& d) {
        QVector<qlonglong>& v = out[d.field(0).asString()];
        v.resize(columns);
        for (int i = 0; i < columns; ++i)
            v[i] += d.field(i + 1).asInteger();
    });
}

// The select's first column must be the key that addUp reads. `conditions` is empty or starts with
// " and", since it follows checkJoin's filters directly.
Statement grouped(const QString& select, Route route, Window window, const Request& r, int tables,
                  const QString& conditions, const QString& keys)
{
    Statement st;
    st.add(QStringLiteral("select ") + select);
    const Statement join = checkJoin(route, window, r, tables);
    return st.add(join.sql, join.params).add(conditions + QStringLiteral(" group by ") + keys);
}

// The number of rows "select distinct <expr>" gives: a null counts as one row.
QString distinctRows(const QString& expr, const QString& when = QString())
{
    // count(distinct) skips nulls, so the max() term adds 1 when any counted row has a null value.
    // For example, A, A, null gives 1 + 1 = 2, as select distinct does. With `when`, rows failing
    // the condition become null in the case and count for neither part.
    const QString cond = when.isEmpty() ? QString() : when + QStringLiteral(" and ");
    const QString value = when.isEmpty() ? expr : QStringLiteral("case when ") + when + QStringLiteral(" then ") + expr
                                                      + QStringLiteral(" end");
    return QStringLiteral("count(distinct ") + value + QStringLiteral(") + max(case when ") + cond + expr
           + QStringLiteral(" is null then 1 else 0 end)");
}
}

void ErrorsByPicker(DbConnection& c, const Request& r)
{
    Compute(c, PickerErrorTable, [&] {
        // Grouped by day and picker number. The key joins them with '|' to match the lookup built
        // from PickersByDay.
        const QString keys = QStringLiteral("w.验货日期, e.摆货人编号");
        const QString key = QStringLiteral("w.验货日期 || '|' || e.摆货人编号");
        QHash<QString, QVector<qlonglong>> picked, errors;
        // Only passed lines (合格标志 '1') count. The error sum also joins the Errors tables, with
        // assignments within the check day.
        for (Route route : Routes) {
            addUp(c,
                  grouped(key + QStringLiteral(", sum(p.产品数量)"), route, Window::CheckDay, r, Assignments,
                          QStringLiteral(" and p.合格标志 = '1'"), keys),
                  picked, 1);
            addUp(c,
                  grouped(key + QStringLiteral(", sum(c.出错数量)"), route, Window::CheckDay, r, Assignments | Errors,
                          QStringLiteral(" and p.合格标志 = '1'"), keys),
                  errors, 1);
        }
        QList<QVariantList> rows;
        qlonglong totalE = 0, totalP = 0;
        // Rows follow PickersByDay, so sums for a day/picker pair it does not list are dropped,
        // and a listed pair with no sums shows 0 and 0.
        for (const CheckDay& day : PickersByDay(c, r)) {
            qlonglong dayE = 0, dayP = 0;
            for (const Picker& p : day.pickers) {
                const QString k = day.day + QLatin1Char('|') + p.number;
                const qlonglong e = errors.value(k, {0}).value(0), q = picked.value(k, {0}).value(0);
                rows << QVariantList{day.day, p.number, p.name, rate(e, q), e, q};
                dayE += e;
                dayP += q;
            }
            // A subtotal follows each day, even one whose pickers all have zeros.
            rows << QVariantList{QStringLiteral("小计:"), Blank, Blank, rate(dayE, dayP), dayE, dayP};
            totalE += dayE;
            totalP += dayP;
        }
        rows << QVariantList{QStringLiteral("合计:"), Blank, Blank, rate(totalE, totalP), totalE, totalP};
        insertRows(c, PickerErrorTable,
                   {QStringLiteral("验货日期"), QStringLiteral("拣货员工工号"), QStringLiteral("姓名"),
                    QStringLiteral("数量出错率"), QStringLiteral("出错货物数量"), QStringLiteral("实际拣货数量")},
                   rows);
    });
}

void ErrorsByBox(DbConnection& c, const Request& r)
{
    Compute(c, BoxErrorTable, [&] {
        QHash<QString, QVector<qlonglong>> shipped, checked;
        {
            // each line once: a location assigned on many days does not count its lines again
            Statement st;
            // count(p.订单号) counts the lines with an order number; distinctRows counts the orders,
            // with a null order number counting once.
            st.add(QStringLiteral("select p.导入时间, ") + distinctRows(QStringLiteral("p.订单号"))
                       + QStringLiteral(", count(p.订单号) from t_pd_packing_check_t p where p.导入时间 >= ? and "
                                        "p.导入时间 <= ?"),
                   {r.from, r.to});
            const Statement range = pickerRange(QStringLiteral("e.摆货人编号"), r);
            // The closing parenthesis follows the picker range condition and ends the clause begun
            // by assignedLocation's SQL.
            st.add(assignedLocation().sql + range.sql + QLatin1Char(')'), range.params)
                .add(QStringLiteral(" group by p.导入时间"));
            // shipped[day] holds the distinct orders and the line count.
            addUp(c, st, shipped, 2);
        }
        // checked[day] holds the distinct orders checked and, of them, the distinct orders whose
        // 判断结果 is 不合格.
        for (Route route : Routes)
            addUp(c,
                  grouped(QStringLiteral("p.导入时间, ") + distinctRows(QStringLiteral("p.订单号")) + QStringLiteral(", ")
                              + distinctRows(QStringLiteral("p.订单号"), QStringLiteral("w.判断结果 = '不合格'")),
                          route, Window::ImportDay, r, AssignedLocations, QString(), QStringLiteral("p.导入时间")),
                  checked, 2);
        QList<QVariantList> rows;
        qlonglong total[4] = {0, 0, 0, 0};
        for (const QString& day : CheckDays(c, r)) {
            // Days with no sums give zeros. The rate is failed checked orders over checked orders,
            // not over shipped ones.
            const QVector<qlonglong> s = shipped.value(day, {0, 0}), k = checked.value(day, {0, 0});
            const qlonglong v[4] = {s[0], s[1], k[0], k[1]};
            rows << QVariantList{day, v[0], v[1], v[2], v[3], rate(v[3], v[2])};
            for (int i = 0; i < 4; ++i)
                total[i] += v[i];
        }
        rows << QVariantList{QStringLiteral("合计："), total[0], total[1], total[2], total[3], rate(total[3], total[2])};
        insertRows(c, BoxErrorTable,
                   {QStringLiteral("验货日期"), QStringLiteral("总出货单数"), QStringLiteral("总出货箱数"),
                    QStringLiteral("实际验货箱数"), QStringLiteral("出错箱数"), QStringLiteral("出错率")},
                   rows);
    });
}

void ErrorsByProduct(DbConnection& c, const Request& r)
{
    Compute(c, ProductErrorTable, [&] {
        struct Product {
            QString code, name;
            qlonglong errors = 0;
        };
        QList<Product> products;
        // Only products with errors in the period, ordered by code. The left join keeps a product
        // that has no entry in t_base_pd_t.
        forEachRow(c,
                   Statement().add(QStringLiteral("select c.产品编码, sum(c.出错数量), max(b.产品名称) from t_weght_check_t c "
                                                  "left join t_base_pd_t b on b.产品编号 = c.产品编码 where c.验货日期 >= ? "
                                                  "and c.验货日期 <= ? group by c.产品编码 order by c.产品编码"),
                                   {r.from, r.to}),
                   [&](const Dataset& d) {
                       products.append({d.field(0).asString(), d.field(2).asString(), d.field(1).asInteger()});
                   });
        const QString sameProduct = QStringLiteral(" and p.产品编号 = c.产品编码");
        // the shipped quantity; directly also by location, which gives the locations it was packed
        // from (lines imported in the period) in the same pass
        QHash<QString, QVector<qlonglong>> quantity;
        QMap<QString, QStringList> locations;
        Statement st;
        // The flag is 1 when any line at that location was imported in the period. Its two
        // parameters come before checkJoin's, matching the placeholder order.
        st.add(QStringLiteral("select c.产品编码, p.库位, sum(p.产品数量), max(case when p.导入时间 >= ? and p.导入时间 <= ? "
                              "then 1 else 0 end)"),
               {r.from, r.to});
        const Statement direct = checkJoin(Route::Direct, Window::ErrorDay, r, Errors);
        st.add(direct.sql, direct.params)
            .add(sameProduct + QStringLiteral(" group by c.产品编码, p.库位 order by c.产品编码, p.库位"));
        forEachRow(c, st, [&](const Dataset& d) {
            const QString code = d.field(0).asString();
            QVector<qlonglong>& q = quantity[code];
            q.resize(1);
            q[0] += d.field(2).asInteger();
            // Quantity counts every location, but a location is listed only when it is not null
            // and was imported in the period.
            if (!d.field(1).isNull() && d.field(3).asInteger() == 1)
                locations[code] << d.field(1).asString();
        });
        // The box-scan route adds quantity only and contributes no locations.
        addUp(c,
              grouped(QStringLiteral("c.产品编码, sum(p.产品数量)"), Route::BoxScan, Window::ErrorDay, r, Errors, sameProduct,
                      QStringLiteral("c.产品编码")),
              quantity, 1);
        // who was assigned to each location within the period
        QHash<QString, QStringList> pickers;
        // Only assignments that lie wholly inside the period (start and end both in it).
        forEachRow(c,
                   Statement().add(QStringLiteral("select distinct 库位, 摆货人姓名 from t_agein_emp_t where 起始时间 >= ? "
                                                  "and 结束时间 <= ? order by 库位, 摆货人姓名"),
                                   {r.from, r.to}),
                   [&](const Dataset& d) { pickers[d.field(0).asString()] << d.field(1).asString(); });

        QList<QVariantList> rows;
        qlonglong totalQ = 0, totalE = 0;
        for (const Product& p : products) {
            const qlonglong q = quantity.value(p.code, {0}).value(0);
            QString places, names;
            // Each location and name gets a leading space. A picker assigned to two of the
            // product's locations is named twice.
            for (const QString& l : locations.value(p.code)) {
                places += QLatin1Char(' ') + l;
                for (const QString& n : pickers.value(l))
                    names += QLatin1Char(' ') + n;
            }
            rows << QVariantList{p.code, p.name, places, names, q, p.errors, rate(p.errors, q)};
            totalQ += q;
            totalE += p.errors;
        }
        // The total row leaves locations and names empty.
        rows << QVariantList{QStringLiteral("合计："), Blank, QString(), QString(), totalQ, totalE, rate(totalE, totalQ)};
        insertRows(c, ProductErrorTable,
                   {QStringLiteral("产品编码"), QStringLiteral("产品名称"), QStringLiteral("所在库位"),
                    QStringLiteral("负责人姓名"), QStringLiteral("总出货数量"), QStringLiteral("出错数量"),
                    QStringLiteral("出错率")},
                   rows);
    });
}
}
