#pragma once
#include <QString>
#include <QStringList>

class DbConnection;

// A statistics report definition: a name, a description, its type, the result columns and one
// SELECT statement over the finished tickets (dict_czjl), stored in JL_BBGL.
struct ReportDefinition {
    int bbbh = 0;          // key; 0 for a definition not stored yet
    QString bblxbh;        // type number as text ("1" day ... "7")
    QString bbmc;          // name, also the template file's base name
    QString bbms;          // description
    QString bbsql;         // the statement
    QString bblj;          // template path
    QString jdm;           // result columns, comma-separated, in statement order
};

// How a ticket column enters a summary: listed and grouped, summed, or averaged.
enum class ReportColumnKind { Group, Sum, Avg };
struct ReportColumn {
    const char* name;
    ReportColumnKind kind;
};
// The ticket columns a definition can show, in the order they enter the statement.
const QList<ReportColumn>& ReportColumns();
// The result column of the record count (it follows 车号).
QString ReportCountColumn();

// What the operator ticked in the definition form.
struct ReportChoice {
    QStringList columns;   // ticked ticket columns, any order
    bool count = false;    // 记录数
    bool summary = false;  // 是称重明细数据的汇总
    bool operator==(const ReportChoice& o) const = default;
};

// The column list (jdm) and the statement (bbsql) of a choice. Columns enter in table order;
// a summary (chosen, or implied by the record count) sums and averages its number columns and
// groups by the listed text columns (no GROUP BY when none is listed). Empty texts for a
// choice with nothing ticked.
struct ReportStatement {
    QString fieldList;
    QString sql;
};
ReportStatement BuildReportSql(const ReportChoice& choice);

// The choice a stored definition was built from, so reopening shows it ticked as stored.
ReportChoice ReportChoiceOf(const QString& fieldList, const QString& sql);

// Why a choice or a name cannot be stored (an empty text when it can). The name becomes a
// file name, so separators, ".." and an empty name are refused.
QString CheckReportChoice(const ReportChoice& choice);
QString CheckReportName(const QString& name);

// The template file of a report: Report/<name>.rls in the program's folder.
QString ReportTemplatePath(const QString& name);

// JL_BBGL rows. Throw ProviderError with the database's message.
namespace ReportDefinitions {
ReportDefinition load(DbConnection& c, int bbbh);
// Inserts a new definition (bbbh is set) or updates a stored one.
void save(DbConnection& c, ReportDefinition& d);
void remove(DbConnection& c, int bbbh);
// The statement listing the definitions (报表名称, 报表说明, 报表位置, then the key bbbh and the
// type bblxbh): all, or those of the type named `typeName`.
QString listSql(const QString& typeName, bool all);
// The type number of a type name ("" when none).
QString typeNumberOf(DbConnection& c, const QString& typeName);
}
