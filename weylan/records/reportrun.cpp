/*
 * Builds the date conditions of the period reports and splices a condition into a stored statement
 * ahead of its GROUP BY or ORDER BY. It then fills a per-connection temporary table dict_czjl_cx
 * from the result. A run goes through PeriodReportStatement, then FillReportScratch, then reads
 * back with ReportScratchSelect, whose order by cx_rowno returns the rows in insertion order.
 */
#include "weylan/records/reportrun.h"

#include "platform/db/dataset.h"
#include "platform/db/dberror.h"
#include "platform/db/sqltext.h"
#include "platform/report/dialogpage.h"
#include "weylan/records/reportdefinition.h"

#include <QRegularExpression>

namespace {
int find(const QString& s, const char* pattern)
{
    // Matches in any letter case and returns the start of the first match, or -1; the expression
    // is compiled on each call.
    const QRegularExpression re(QString::fromLatin1(pattern), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = re.match(s);
    return m.hasMatch() ? int(m.capturedStart()) : -1;
}

// a period that is no date (month 13, year 0) holds no ticket
const QString kNoDay = QStringLiteral("1=0");

// The days from `first` up to, not including, `end`, as a range the date index serves.
QString dateRange(const QDate& first, const QDate& end)
{
    QString c = QStringLiteral("称重日期>=") + SqlText::quote(first.toString(QStringLiteral("yyyy-MM-dd")));
    // past year 9999 the text would no longer sort after the range: no upper end is needed there
    if (end.year() <= 9999)
        c += QStringLiteral(" and 称重日期<") + SqlText::quote(end.toString(QStringLiteral("yyyy-MM-dd")));
    return c;
}
}

QString SpliceReportCondition(const QString& statement, const QString& condition)
{
    const QString s = statement.trimmed();
    const QString cond = condition.trimmed();
    if (cond.isEmpty())
        return s;
    int tail = -1;
    // The earlier of GROUP BY and ORDER BY starts the tail that must stay after the condition.
    for (int p : {find(s, "\\bGROUP\\s+BY\\b"), find(s, "\\bORDER\\s+BY\\b")})
        if (p >= 0 && (tail < 0 || p < tail))
            tail = p;
    QString head = (tail >= 0 ? s.left(tail) : s).trimmed();
    const QString rest = tail >= 0 ? s.mid(tail).trimmed() : QString();
    const int w = find(head, "\\bWHERE\\b");
    // Example: "select a from t where x=1 group by a" with 称重日期='2024-05-01' becomes "select a
    // from t where (x=1) and (称重日期='2024-05-01') group by a". w + 5 skips the word WHERE itself.
    if (w >= 0)
        head = head.left(w) + QStringLiteral("where (") + head.mid(w + 5).trimmed() + QStringLiteral(") and (") + cond
               + QStringLiteral(")");
    else
        head += QStringLiteral(" where ") + cond;
    return rest.isEmpty() ? head : head + ' ' + rest;
}

QString DayCondition(const QDate& day)
{
    return QStringLiteral("称重日期=") + SqlText::quote(day.toString(QStringLiteral("yyyy-MM-dd")));
}

QString MonthCondition(int year, int m)
{
    // An invalid date, such as month 13 or year 0, gives the condition that no row meets.
    const QDate first(year, m, 1);
    return first.isValid() ? dateRange(first, first.addMonths(1)) : kNoDay;
}

QString QuarterCondition(int year, int quarter)
{
    if (quarter < 1 || quarter > 4)
        return {};
    // Quarter 2 starts in month (2-1)*3+1 = 4 and runs up to, not including, 1 July.
    const QDate first(year, (quarter - 1) * 3 + 1, 1);
    return first.isValid() ? dateRange(first, first.addMonths(3)) : kNoDay;
}

QString YearCondition(int year)
{
    const QDate first(year, 1, 1);
    return first.isValid() ? dateRange(first, first.addYears(1)) : kNoDay;
}

QString ReportPeriodVariable()
{
    return QStringLiteral("统计期间");
}

QString DayPeriodText(const QDate& day)
{
    // Numbers have no leading zeros, e.g. 2024年5月1日.
    return QStringLiteral("%1年%2月%3日").arg(day.year()).arg(day.month()).arg(day.day());
}

QString MonthPeriodText(int year, int month)
{
    return QStringLiteral("%1年%2月").arg(year).arg(month);
}

QString QuarterPeriodText(int year, int quarter)
{
    if (quarter < 1 || quarter > 4)
        return QStringLiteral("全部日期");
    return QStringLiteral("%1年第%2季度").arg(year).arg(quarter);
}

QString YearPeriodText(int year)
{
    return QStringLiteral("%1年").arg(year);
}

QString PeriodReportStatement(const QString& reportSql, const QString& condition)
{
    QString q = SpliceReportCondition(reportSql, condition);
    // 称重时间1 is looked for as plain text anywhere in the statement, not only in the select list.
    if (q.contains(QStringLiteral("称重时间1")) && find(q, "\\bORDER\\s+BY\\b") < 0)
        q += QStringLiteral(" order by 称重时间1");
    return q;
}

namespace {
QString scratchTable()
{
    QStringList cols{QStringLiteral("cx_rowno {AUTOID}")};
    for (const ReportColumn& c : ReportColumns()) {
        const QString name = QString::fromUtf8(c.name);
        QString type = QStringLiteral("varchar(255)");
        // Group columns are text. 单价 and 金额 take {MONEY}, the other aggregated columns {FLOAT},
        // and 车数 follows 车号 as in BuildReportSql.
        if (c.kind != ReportColumnKind::Group)
            type = (name == QStringLiteral("单价") || name == QStringLiteral("金额")) ? QStringLiteral("{MONEY}")
                                                                                     : QStringLiteral("{FLOAT}");
        cols << name + ' ' + type;
        if (name == QStringLiteral("车号"))
            cols << ReportCountColumn() + QStringLiteral(" integer");
    }
    return QStringLiteral("create temporary table if not exists dict_czjl_cx (") + cols.join(QStringLiteral(", ")) + ')';
}
}

void FillReportScratch(DbConnection& c, const QString& fieldList, const QString& statement, const QVariantMap& values)
{
    QStringList known{ReportCountColumn()};
    for (const ReportColumn& col : ReportColumns())
        known << QString::fromUtf8(col.name);
    // fieldList goes into the statement text, so each entry must be a report column or 车数. An
    // empty entry counts as unknown and throws.
    for (const QString& f : fieldList.split(','))
        if (!known.contains(f.trimmed()))
            throw ProviderError(QStringLiteral("报表字段不正确：") + f);
    Dataset d(&c, QStringLiteral("reportScratch"));
    // made once per connection (asking first keeps the server's "already exists" notice away)
    d.setSql(c.kind() == DbKind::Postgres
                 ? QStringLiteral("select count(*) from pg_class where relname='dict_czjl_cx' and relnamespace=pg_my_temp_schema()")
                 : QStringLiteral("select count(*) from sqlite_temp_master where name='dict_czjl_cx'"));
    d.open();
    // On PostgreSQL the table is looked for in the connection's own temporary schema, otherwise in
    // sqlite_temp_master.
    const bool exists = d.field(0).asInteger() > 0;
    d.close();
    // a definition statement, not a prepared one (PostgreSQL prepares no table definitions)
    if (!exists)
        SchemaScript::run(c, scratchTable());
    // Rows of an earlier run on the same connection are removed before the new fill.
    d.setSql(QStringLiteral("delete from dict_czjl_cx"));
    d.execSql();
    d.setSql(QStringLiteral("insert into dict_czjl_cx(") + fieldList + QStringLiteral(") ") + statement);
    // Each name and value pair Report::statementValues returns for the statement is bound by name.
    for (const auto& [name, value] : Report::statementValues(statement, values))
        d.setParam(name, value);
    d.execSql();
}

QString ReportScratchSelect(const QString& fieldList)
{
    return QStringLiteral("select ") + fieldList + QStringLiteral(" from dict_czjl_cx order by cx_rowno");
}
