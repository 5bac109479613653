#pragma once
#include <QDate>
#include <QString>
#include <QVariantMap>

class Dataset;
class DbConnection;

// Running a statistics report: the stored statement with a condition spliced in, and for the
// period reports the scratch table dict_czjl_cx that the report reads.

// `statement` with `condition` added: before its GROUP BY / ORDER BY part, after " where " when
// it has no WHERE of its own, else joined with " and " (both sides in parentheses). A statement
// without GROUP BY or ORDER BY gets the condition at its end. An empty condition leaves the
// statement as it is.
QString SpliceReportCondition(const QString& statement, const QString& condition);

// The period conditions on the ticket date 称重日期 ("yyyy-MM-dd" text): a day by equality, a
// month, quarter or year as the range from its first day up to the first day after it, so the
// date index serves them. A month or year that is no date gives a condition no ticket meets.
QString DayCondition(const QDate& day);
QString MonthCondition(int year, int month);
// Empty for a quarter outside 1..4 (every ticket).
QString QuarterCondition(int year, int quarter);
QString YearCondition(int year);

// The period as the report prints it, in the variable ReportPeriodVariable():
// "2024年5月1日", "2024年5月", "2024年第2季度", "2024年" (a quarter outside 1..4: "全部日期").
QString ReportPeriodVariable();
QString DayPeriodText(const QDate& day);
QString MonthPeriodText(int year, int month);
QString QuarterPeriodText(int year, int quarter);
QString YearPeriodText(int year);

// The statement of a period report: the condition spliced in, and " order by 称重时间1" at the
// end when the statement lists 称重时间1 and has no order of its own.
QString PeriodReportStatement(const QString& reportSql, const QString& condition);

// Empties this connection's scratch table (creating it first: it is a temporary table, so a
// station never sees another station's rows) and fills it with `statement`'s rows into the
// columns `fieldList`. The statement's :name placeholders are bound to the values of that name
// (what the report's dialog page asked). Throws ProviderError with the database's message.
void FillReportScratch(DbConnection& c, const QString& fieldList, const QString& statement,
                       const QVariantMap& values = {});
// The statement that reads the scratch table back in the order the rows were put in.
QString ReportScratchSelect(const QString& fieldList);
