/*
 * Builds the bound SQL pieces the statistics share and runs them. pickerRange and assignedLocation
 * give conditions, and checkJoin assembles the from and where of a check join from them. The
 * readers CheckDays, PickersByDay and PickersOfPeriod walk their rows through forEachRow. The
 * computations write through insertRows into the temporary result tables that EnsureResultTables
 * makes, each inside Compute. Every piece keeps its ? placeholders and its values in the same
 * order, so pieces must be appended in the order they are read.
 */
#include "weylan/packaging/stats/statsjoin.h"

#include "platform/base/numtext.h"
#include "platform/db/dataset.h"
#include "platform/db/dbconnection.h"
#include "platform/db/sqltext.h"
#include "platform/db/transaction.h"

#include <QHash>

namespace PackStats {

// Each given side adds one placeholder and one value. For N1 "0010" and N2 empty the result is "
// and <column> >= ?" with {"0010"}; with both empty it is an empty statement that adds nothing.
Statement pickerRange(const QString& column, const Request& r)
{
    Statement st;
    if (!r.firstPicker.isEmpty())
        st.add(QStringLiteral(" and ") + column + QStringLiteral(" >= ?"), {r.firstPicker});
    if (!r.lastPicker.isEmpty())
        st.add(QStringLiteral(" and ") + column + QStringLiteral(" <= ?"), {r.lastPicker});
    return st;
}

Statement assignedLocation()
{
    // The bracket is left open so the caller can put the picker range inside the subquery before
    // closing it.
    return Statement().add(QStringLiteral(" and exists (select 1 from t_agein_emp_t e where e.库位 = p.库位"));
}

Statement checkJoin(Route route, Window window, const Request& r, int tables)
{
    Statement st;
    st.add(QStringLiteral(" from t_pd_packing_check_t p, t_weght_list_t w"));
    if (route == Route::BoxScan)
        st.add(QStringLiteral(", t_boxsweep_t s"));
    if (tables & Assignments)
        st.add(QStringLiteral(", t_agein_emp_t e"));
    if (tables & Errors)
        st.add(QStringLiteral(", t_weght_check_t c"));
    // The box-scan route needs the alias s added above, while the direct route matches the check
    // to the delivery note itself.
    if (route == Route::Direct)
        st.add(QStringLiteral(" where p.发货单号 = w.发货单号"));
    else
        st.add(QStringLiteral(" where s.周转箱箱号 = w.发货单号 and s.标准箱箱号 = p.发货单号"));
    if (tables & Assignments)
        st.add(QStringLiteral(" and e.库位 = p.库位"));
    if (tables & Errors)
        st.add(QStringLiteral(" and c.发货单号 = w.发货单号"));
    // The from list and the join conditions carry no placeholders, so the window's values are the
    // first values of the statement.
    switch (window) {
    case Window::CheckDay:
        st.add(QStringLiteral(" and w.验货日期 >= ? and w.验货日期 <= ?"), {r.from, r.to});
        st.add(QStringLiteral(" and e.起始时间 >= w.验货日期 and e.结束时间 <= w.验货日期"));
        break;
    case Window::WholePeriod:
        st.add(QStringLiteral(" and w.验货日期 >= ? and w.验货日期 <= ?"), {r.from, r.to});
        st.add(QStringLiteral(" and e.起始时间 >= ? and e.结束时间 <= ?"), {r.from, r.to});
        break;
    case Window::ImportDay:
        st.add(QStringLiteral(" and p.导入时间 >= ? and p.导入时间 <= ?"), {r.from, r.to});
        break;
    case Window::ErrorDay:
        st.add(QStringLiteral(" and c.验货日期 >= ? and c.验货日期 <= ?"), {r.from, r.to});
        break;
    }
    // The range is built once and used by whichever table option asks for it. With both set, its
    // values are bound twice, once for each copy of its placeholders.
    const Statement pickers = pickerRange(QStringLiteral("e.摆货人编号"), r);
    if (tables & Assignments)
        st.add(pickers.sql, pickers.params);
    // The range goes between the opened subquery and its closing bracket, so it filters the
    // assignments of the line's location rather than joining them, and a line counts once however
    // many assignments match.
    if (tables & AssignedLocations)
        st.add(assignedLocation().sql + pickers.sql + QLatin1Char(')'), pickers.params);
    return st;
}

QStringList CheckDays(DbConnection& c, const Request& r)
{
    QStringList days;
    // distinct gives each check day once even when it has many checks.
    forEachRow(c,
               Statement().add(QStringLiteral("select distinct 验货日期 from t_weght_list_t where 验货日期 >= ? and "
                                              "验货日期 <= ? order by 验货日期"),
                               {r.from, r.to}),
               [&](const Dataset& d) { days << d.field(0).asString(); });
    return days;
}

QList<CheckDay> PickersByDay(DbConnection& c, const Request& r)
{
    QList<CheckDay> days;
    // Every check day gets an entry first, so a day for which the view lists no picker still
    // appears, with an empty list.
    for (const QString& day : CheckDays(c, r))
        days.append({day, {}});
    Statement st;
    st.add(QStringLiteral("select distinct 验货日期, 摆货人编号, 摆货人姓名 from t_view_bhry_t where 验货日期 >= ? and "
                          "验货日期 <= ?"),
           {r.from, r.to});
    const Statement range = pickerRange(QStringLiteral("摆货人编号"), r);
    st.add(range.sql, range.params).add(QStringLiteral(" order by 验货日期, 摆货人编号, 摆货人姓名"));
    // Indexing by the day text lets each view row find its day in one lookup. The view rows come
    // in day and number order, so appending keeps each day's pickers in number order.
    QHash<QString, int> index;
    for (int i = 0; i < days.size(); ++i)
        index.insert(days[i].day, i);
    forEachRow(c, st, [&](const Dataset& d) {
        const auto at = index.constFind(d.field(0).asString());
        // View rows for a day without checks have no entry and are dropped.
        if (at != index.constEnd())
            days[*at].pickers.append({d.field(1).asString(), d.field(2).asString()});
    });
    return days;
}

QList<Picker> PickersOfPeriod(DbConnection& c, const Request& r)
{
    QList<Picker> pickers;
    Statement st;
    st.add(QStringLiteral("select distinct 摆货人编号, 摆货人姓名 from t_view_bhry_t where 验货日期 >= ? and 验货日期 <= ?"),
           {r.from, r.to});
    const Statement range = pickerRange(QStringLiteral("摆货人编号"), r);
    st.add(range.sql, range.params).add(QStringLiteral(" order by 摆货人编号, 摆货人姓名"));
    forEachRow(c, st, [&](const Dataset& d) { pickers.append({d.field(0).asString(), d.field(1).asString()}); });
    return pickers;
}

void forEachRow(DbConnection& c, const Statement& st, const std::function<void(const Dataset&)>& row)
{
    // A new dataset is opened for each call and closed after the walk; row sees it positioned at
    // each row in turn.
    Dataset d(&c, QStringLiteral("packStats"));
    d.setSql(st.sql);
    d.setParams(st.params);
    d.open();
    for (d.first(); !d.eof(); d.next())
        row(d);
    d.close();
}

void insertRows(DbConnection& c, const QString& table, const QStringList& columns, const QList<QVariantList>& rows)
{
    // a few rows per statement: one round trip each on a server
    constexpr int PerStatement = 50;
    // One group of placeholders per row, e.g. "(?,?,?)" for three columns.
    QString one = QStringLiteral("(?");
    for (int i = 1; i < columns.size(); ++i)
        one += QStringLiteral(",?");
    one += QLatin1Char(')');
    const QString head = QStringLiteral("insert into ") + table + QLatin1Char('(') + columns.join(QLatin1Char(','))
                         + QStringLiteral(") values ");
    Dataset d(&c, QStringLiteral("packStatsInsert"));
    // Example: 120 rows run as statements of 50, 50 and 20 rows, each binding its rows' values in
    // order, and an empty list runs no statement. Each row must hold one value per column.
    for (int at = 0; at < rows.size(); at += PerStatement) {
        const int n = qMin(PerStatement, int(rows.size()) - at);
        QStringList values;
        QVariantList params;
        for (int i = 0; i < n; ++i) {
            values << one;
            params += rows[at + i];
        }
        d.setSql(head + values.join(QLatin1Char(',')));
        d.setParams(params);
        d.execSql();
    }
}

QString rate(qlonglong errors, qlonglong base)
{
    // A zero base gives "0" instead of dividing by zero. Otherwise, e.g., 3 errors of 40 give
    // 0.075, formatted with width 8 and 2 decimals.
    if (base == 0)
        return QStringLiteral("0");
    return NumText::fixed(double(errors) / double(base), 8, 2);
}

namespace {
// A result table by its name and the column list its create statement uses.
struct ResultTable {
    const QString* name;
    const char* columns;
};

const ResultTable ResultTables[] = {
    {&WorkloadTable, "序号 {AUTOID}, 验货日期 varchar(10), 拣货员工工号 varchar(10), 姓名 varchar(20), "
                     "负责库位数量 bigint, 实出货库位数量 bigint, 应拣货物数量 bigint, 实际拣货数量 bigint"},
    {&PickerErrorTable, "序号 {AUTOID}, 验货日期 varchar(10), 拣货员工工号 varchar(10), 姓名 varchar(20), "
                        "数量出错率 varchar(20), 出错货物数量 bigint, 实际拣货数量 bigint"},
    {&BoxErrorTable, "序号 {AUTOID}, 验货日期 varchar(10), 总出货单数 bigint, 总出货箱数 bigint, 实际验货箱数 bigint, "
                     "出错箱数 bigint, 出错率 varchar(20)"},
    {&ProductErrorTable, "序号 {AUTOID}, 产品编码 varchar(20), 产品名称 varchar(80), 所在库位 text, 负责人姓名 text, "
                         "总出货数量 bigint, 出错数量 bigint, 出错率 varchar(20)"},
};
}

void EnsureResultTables(DbConnection& c)
{
    Dataset d(&c, QStringLiteral("packStatsTables"));
    // Each table is checked by itself, so a connection that already has some of them gets only the
    // missing ones.
    for (const ResultTable& t : ResultTables) {
        // asking first keeps the server's "already exists" notice away
        d.setSql(c.kind() == DbKind::Postgres
                     ? QStringLiteral("select count(*) from pg_tables where tablename=? and schemaname="
                                      "(select nspname from pg_namespace where oid=pg_my_temp_schema())")
                     : QStringLiteral("select count(*) from sqlite_temp_master where type='table' and name=?"));
        d.setParams({*t.name});
        d.open();
        const bool exists = d.field(0).asInteger() > 0;
        d.close();
        if (!exists)
            SchemaScript::run(c, QStringLiteral("create temporary table ") + *t.name + QStringLiteral(" (")
                                     + QString::fromUtf8(t.columns) + QLatin1Char(')'));
    }
}

void Compute(DbConnection& c, const QString& table, const std::function<void()>& fill)
{
    // The tables are made before the transaction starts, outside it.
    EnsureResultTables(c);
    try {
        Transaction t(c);
        Dataset d(&c, QStringLiteral("packStatsClear"));
        d.setSql(QStringLiteral("delete from ") + table);
        d.execSql();
        // fill runs inside the transaction after the old rows are gone, so it starts from an empty
        // table.
        fill();
        t.commit();
    } catch (...) {
        // The transaction object has already left scope here, so this emptying runs outside it.
        // Its own failure is swallowed so that the rethrow below passes on the first failure.
        try {
            Dataset d(&c, QStringLiteral("packStatsClear"));
            d.setSql(QStringLiteral("delete from ") + table);
            d.execSql();
        } catch (...) {
            // the list shows what the table holds; the caller reports the first failure
        }
        throw;
    }
}
}
