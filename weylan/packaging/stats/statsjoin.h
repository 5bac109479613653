#pragma once
#include <QList>
#include <QStringList>
#include <QString>
#include <QVariantList>
#include <functional>

class DbConnection;
class Dataset;

// The shared ground of the packaging line's statistics: the period and picker range an operator
// asks for, the two ways a check reaches the picker of a location (directly by its delivery note,
// or through the returnable-box scan), the per-connection result tables and the one transaction
// every computation runs in.
namespace PackStats {

// F and T ("yyyy-MM-dd", both days included) and the picker numbers N1 and N2 (trimmed; an empty
// one leaves that side open).
struct Request {
    QString from;
    QString to;
    QString firstPicker;
    QString lastPicker;
};

// How a check row of t_weght_list_t reaches the delivery-note lines and so the locations of
// t_agein_emp_t: by the same delivery note, or through the box scan that paired the returnable
// box (checked under its number) with the standard box (the delivery note). Every shipped
// figure is the direct value plus the box-scan value.
enum class Route { Direct, BoxScan };
inline constexpr Route Routes[] = {Route::Direct, Route::BoxScan};

// The period condition of a join:
// - CheckDay: checks of the period (w.验货日期 from F to T) and the assignments that lie within
//   the check's own day (起始时间 >= day, 结束时间 <= day);
// - WholePeriod: checks of the period and the assignments that lie within it (起始时间 >= F,
//   结束时间 <= T);
// - ImportDay: delivery-note lines imported in the period (p.导入时间 from F to T), whatever the
//   check day;
// - ErrorDay: errors found in the period (c.验货日期 from F to T).
enum class Window { CheckDay, WholePeriod, ImportDay, ErrorDay };

// What a join takes beside the delivery-note lines and the checks: the assignments of the
// lines' locations (one joined row per assignment), the errors of the checks, or only the lines
// whose location has an assignment of the picker range (each line once, however many
// assignments its location had).
enum Tables { Assignments = 1, Errors = 2, AssignedLocations = 4 };

// A statement with its values, built piece by piece; values are always bound.
struct Statement {
    QString sql;
    QVariantList params;
    Statement& add(const QString& text, const QVariantList& values = {})
    {
        sql += text;
        params += values;
        return *this;
    }
};

// " from t_pd_packing_check_t p, t_weght_list_t w[, t_boxsweep_t s][, t_agein_emp_t e]
// [, t_weght_check_t c] where <the route's join>[ and e.库位 = p.库位][ and c.发货单号 =
// w.发货单号] and <the window>", followed by the picker range on e.摆货人编号 when the
// assignments are joined or asked for (AssignedLocations: " and exists (an assignment of
// p.库位 in the range)"). The aliases p, w, s, e, c are what the caller's select list and
// further conditions use.
Statement checkJoin(Route route, Window window, const Request& r, int tables = Assignments);
// " and exists (select 1 from t_agein_emp_t e where e.库位 = p.库位": the caller adds the picker
// range on e.摆货人编号 and the closing bracket.
Statement assignedLocation();
// " and <column> >= N1 and <column> <= N2" for the sides that are given.
Statement pickerRange(const QString& column, const Request& r);

// A picker as the view t_view_bhry_t lists him.
struct Picker {
    QString number;
    QString name;
};
struct CheckDay {
    QString day;
    QList<Picker> pickers; // in number order
};
// The days of the period with checks (t_weght_list_t.验货日期), in order.
QStringList CheckDays(DbConnection& c, const Request& r);
// The check days of the period in order, each with the pickers of the range the view lists for it.
QList<CheckDay> PickersByDay(DbConnection& c, const Request& r);
// The pickers of the range the view lists for any day of the period, in number order.
QList<Picker> PickersOfPeriod(DbConnection& c, const Request& r);

// Opens `st` on a dataset of `c` and calls `row` for each row (the dataset at that row).
void forEachRow(DbConnection& c, const Statement& st, const std::function<void(const Dataset&)>& row);
// Inserts `rows` into `table` (columns in order), a few rows per statement.
void insertRows(DbConnection& c, const QString& table, const QStringList& columns, const QList<QVariantList>& rows);

// The rate errors / base as "%8.2f", or "0" when the base is 0.
QString rate(qlonglong errors, qlonglong base);

// The result tables, temporary tables of each connection.
inline const QString WorkloadTable = QStringLiteral("t_lhrybb_t");
inline const QString PickerErrorTable = QStringLiteral("t_lhccbb_t");
inline const QString BoxErrorTable = QStringLiteral("t_lhcc_zxd_t");
inline const QString ProductErrorTable = QStringLiteral("t_lhcpccl_t");
// Makes the four result tables on `c` when they are not there yet (a screen lists them at once).
void EnsureResultTables(DbConnection& c);

// Runs one computation: in one transaction `table` is emptied and `fill` writes the new rows.
// The first failure rolls everything back, then the table is emptied so that no earlier result
// stands for the new period, and the failure is raised to the caller.
void Compute(DbConnection& c, const QString& table, const std::function<void()>& fill);
}
