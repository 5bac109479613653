/*
 * Turns the columns ticked in the report form into a column list and a SELECT over dict_czjl, and
 * turns a stored pair back into ticks. Every summary statement BuildReportSql makes contains an
 * aggregate or a GROUP BY, which is what ReportChoiceOf looks for; a detail statement contains
 * neither. CheckReportChoice reuses BuildReportSql, so both agree on what an empty choice is. The
 * rest checks report names, maps a name to its template file, and reads and writes JL_BBGL
 * definition rows.
 */
#include "weylan/records/reportdefinition.h"

#include "platform/base/apppaths.h"
#include "platform/db/dataset.h"
#include "platform/db/dberror.h"
#include "platform/db/sqltext.h"

#include <QRegularExpression>

const QList<ReportColumn>& ReportColumns()
{
    using K = ReportColumnKind;
    // Group columns are listed as they are and, in a summary, grouped; Sum and Avg columns are
    // aggregated in a summary. This order fixes the column order of every built statement.
    static const QList<ReportColumn> columns{
        {"车号", K::Group},     {"毛重", K::Sum},       {"皮重", K::Sum},       {"净重", K::Sum},
        {"包装物重量", K::Sum}, {"另扣量", K::Sum},     {"结算重量", K::Sum},   {"件数", K::Sum},
        {"单价", K::Sum},       {"金额", K::Sum},       {"品名", K::Group},     {"规格", K::Group},
        {"司磅员1", K::Group},  {"称重时间1", K::Group}, {"司磅员2", K::Group}, {"称重时间2", K::Group},
        {"称重日期", K::Group}, {"磅单号", K::Group},   {"业务类别", K::Group}, {"供货单位", K::Group},
        {"运货单位", K::Group}, {"提货单位", K::Group}, {"重量单位", K::Group}, {"单件重量", K::Avg},
        {"是否完成", K::Group}, {"钢号", K::Group},     {"备注", K::Group},     {"发货人", K::Group},
        {"执行标准", K::Group}, {"货位", K::Group},     {"班次", K::Group},     {"批号", K::Group},
        {"货物重量", K::Sum},   {"监督人", K::Group},   {"收货员", K::Group},   {"驾驶员", K::Group},
        {"发货员", K::Group},   {"水份", K::Sum},       {"含油", K::Sum},       {"杂质", K::Sum},
        {"计划单号", K::Group}, {"任务号", K::Group},   {"计划数量", K::Sum},   {"已完成", K::Sum},
        {"将完成", K::Sum},     {"备用字段1", K::Group}, {"备用字段2", K::Group}, {"备用字段3", K::Group},
        {"备用字段4", K::Group}, {"备用字段5", K::Group}, {"备用字段6", K::Group}, {"备用字段7", K::Group},
        {"备用字段8", K::Group}, {"备用字段9", K::Group}, {"备用字段10", K::Group},
    };
    return columns;
}

QString ReportCountColumn()
{
    return QStringLiteral("车数");
}

ReportStatement BuildReportSql(const ReportChoice& choice)
{
    // The record count alone makes the statement a summary.
    const bool summary = choice.summary || choice.count;
    QStringList fields, select, group;
    bool any = false;
    for (const ReportColumn& c : ReportColumns()) {
        const QString name = QString::fromUtf8(c.name);
        if (choice.columns.contains(name)) {
            any = true;
            fields << name;
            // A detail statement lists each ticked column plainly; a summary lists its Group
            // columns and groups by them.
            if (!summary || c.kind == ReportColumnKind::Group) {
                select << name;
                if (summary)
                    group << name;
            } else {
                // Example: a summary with 车号 and 净重 ticked gives "select 车号,sum(净重) as 净重 from
                // dict_czjl group by 车号" and the list "车号,净重".
                select << (c.kind == ReportColumnKind::Sum ? QStringLiteral("sum(") : QStringLiteral("avg(")) + name
                              + QStringLiteral(") as ") + name;
            }
        }
        // the record count follows the plate, ticked or not
        if (name == QStringLiteral("车号") && choice.count) {
            // 车号 is the first column, so the count comes right after it when it is ticked. With
            // only the count chosen the statement is "select count(车号) as 车数 from dict_czjl", with
            // no GROUP BY.
            any = true;
            fields << ReportCountColumn();
            select << QStringLiteral("count(车号) as ") + ReportCountColumn();
        }
    }
    // Ticked names not in ReportColumns are ignored, so a choice made only of such names is empty
    // too.
    if (!any)
        return {};
    QString sql = QStringLiteral("select ") + select.join(',') + QStringLiteral(" from dict_czjl");
    if (!group.isEmpty())
        sql += QStringLiteral(" group by ") + group.join(',');
    return {fields.join(','), sql};
}

ReportChoice ReportChoiceOf(const QString& fieldList, const QString& sql)
{
    ReportChoice c;
    // Empty entries and surrounding spaces are dropped; other names are kept even when they are
    // not in ReportColumns.
    for (const QString& f : fieldList.split(',', Qt::SkipEmptyParts)) {
        const QString name = f.trimmed();
        if (name == ReportCountColumn())
            c.count = true;
        else if (!name.isEmpty())
            c.columns << name;
    }
    // Any sum(, avg( or count(, or a GROUP BY, in any letter case marks the statement as a
    // summary.
    static const QRegularExpression aggregate(QStringLiteral("\\b(sum|avg|count)\\s*\\(|\\bgroup\\s+by\\b"),
                                              QRegularExpression::CaseInsensitiveOption);
    c.summary = c.count || aggregate.match(sql).hasMatch();
    return c;
}

QString CheckReportChoice(const ReportChoice& choice)
{
    if (BuildReportSql(choice).sql.isEmpty())
        return QStringLiteral("请至少选择一个显示字段！");
    return {};
}

QString CheckReportName(const QString& name)
{
    const QString n = name.trimmed();
    if (n.isEmpty())
        return QStringLiteral("请输入报表名称！");
    // The name becomes a file name under Report/, so path separators and ".." are refused.
    if (n.contains('/') || n.contains('\\') || n.contains(QStringLiteral("..")))
        return QStringLiteral("报表名称不能包含“/”、“\\”或“..”！");
    return {};
}

QString ReportTemplatePath(const QString& name)
{
    return AppPaths::file(QStringLiteral("Report/") + name.trimmed() + QStringLiteral(".rls"));
}

namespace {
QString text(const Dataset& d, const char* field)
{
    return d.fieldByName(QString::fromUtf8(field)).asString();
}
}

ReportDefinition ReportDefinitions::load(DbConnection& c, int bbbh)
{
    Dataset d(&c, QStringLiteral("reportDefinition"));
    d.setSql(QStringLiteral("select bbbh,bblxbh,bbmc,bbms,bbsql,bblj,jdm from JL_BBGL where bbbh=?"));
    d.addParam(bbbh);
    d.open();
    // A missing key throws instead of returning an empty definition.
    if (d.isEmpty())
        throw ProviderError(QStringLiteral("报表定义不存在：") + QString::number(bbbh));
    ReportDefinition r;
    r.bbbh = int(d.fieldByName(QStringLiteral("bbbh")).asInteger());
    r.bblxbh = text(d, "bblxbh");
    r.bbmc = text(d, "bbmc");
    r.bbms = text(d, "bbms");
    r.bbsql = text(d, "bbsql");
    r.bblj = text(d, "bblj");
    r.jdm = text(d, "jdm");
    return r;
}

void ReportDefinitions::save(DbConnection& c, ReportDefinition& r)
{
    Dataset d(&c, QStringLiteral("reportDefinition"));
    // Bound in the order of the placeholders of both statements; the name is stored trimmed.
    const QVariantList values{r.bblxbh, r.bbmc.trimmed(), r.bbms, r.bbsql, r.bblj, r.jdm};
    if (r.bbbh > 0) {
        d.setSql(QStringLiteral("update JL_BBGL set bblxbh=?,bbmc=?,bbms=?,bbsql=?,bblj=?,jdm=? where bbbh=?"));
        d.setParams(values + QVariantList{r.bbbh});
        // Anything but exactly one updated row throws, so a definition deleted meanwhile is
        // reported.
        if (d.execSql() != 1)
            throw ProviderError(QStringLiteral("报表定义已被删除：") + r.bbmc);
        return;
    }
    d.setSql(QStringLiteral("insert into JL_BBGL(bblxbh,bbmc,bbms,bbsql,bblj,jdm) values(?,?,?,?,?,?) returning bbbh"));
    d.setParams(values);
    d.open();
    // The generated key is written back, so the next save of the same object is an update.
    r.bbbh = int(d.field(0).asInteger());
}

void ReportDefinitions::remove(DbConnection& c, int bbbh)
{
    Dataset d(&c, QStringLiteral("reportDefinition"));
    d.setSql(QStringLiteral("delete from JL_BBGL where bbbh=?"));
    d.addParam(bbbh);
    // The number of deleted rows is not checked.
    d.execSql();
}

QString ReportDefinitions::listSql(const QString& typeName, bool all)
{
    const QString select = QStringLiteral("select bbmc as 报表名称,bbms as 报表说明,bblj as 报表位置,bbbh,bblxbh from JL_BBGL");
    // For one type, typeName is quoted into the text, since the function returns a statement and
    // binds nothing. The id is cast to text because bblxbh keeps the type number as text.
    if (all)
        return select + QStringLiteral(" order by bblxbh,bbbh");
    // the type number is kept as text in the definition
    return select + QStringLiteral(" where bblxbh in (select ") + SqlText::castText(QStringLiteral("id"), DbKind::None)
           + QStringLiteral(" from JL_BBLX where bblxmc=") + SqlText::quote(typeName)
           + QStringLiteral(") order by bblxbh,bbbh");
}

QString ReportDefinitions::typeNumberOf(DbConnection& c, const QString& typeName)
{
    Dataset d(&c, QStringLiteral("reportType"));
    // When several types share a name, the lowest id is returned.
    d.setSql(QStringLiteral("select id from JL_BBLX where bblxmc=? order by id") + SqlText::limit(1));
    d.addParam(typeName);
    d.open();
    return d.isEmpty() ? QString() : d.field(0).asString();
}
