/*
 * Builds the text of a ticket query and the text of its condition from a TicketQuery that the
 * dialog has filled in. BuildTicketQuery adds the select list and table in front of
 * TicketQueryConditions. That condition is built in a fixed order: the time ranges, the
 * ticket-number bounds or a fallback term, the row terms, then the finished state. Each typed
 * value and timestamp passes through SqlText::quote. TicketQueryPagingColumn reads the same fields
 * to decide whether a single time range bounds every row that the condition lets through.
 */
#include "weylan/core/ticketquery.h"

#include "platform/db/sqltext.h"

namespace {
// Uses a fixed 24-hour pattern, so the second bound of a range includes every row up to that whole
// second.
QString stamp(const QDateTime& t)
{
    return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Doubles any embedded double quote before wrapping, so a caption `A"B` becomes `"A""B"` and stays
// one quoted alias.
QString alias(const QString& caption)
{
    QString c = caption;
    c.replace('"', QStringLiteral("\"\""));
    return '"' + c + '"';
}
}

QString BuildTicketQuery(const TicketQuery& q)
{
    QStringList items;
    // Names and captions are paired by index up to the shorter list, so 3 names with 2 captions
    // give a select list of 2 columns.
    for (int i = 0; i < q.names.size() && i < q.captions.size(); ++i)
        items << q.names[i] + QStringLiteral(" as ") + alias(q.captions[i]);
    return QStringLiteral("select ") + items.join(',') + QStringLiteral(" from ") + q.table + QStringLiteral(" where ")
           + TicketQueryConditions(q);
}

QString TicketQueryConditions(const TicketQuery& q)
{
    QString s;
    if (q.range1)
        s += QStringLiteral(" 称重时间1 >=") + SqlText::quote(stamp(q.from1)) + QStringLiteral(" and 称重时间1 <=")
             + SqlText::quote(stamp(q.to1));
    if (q.range2)
        s += (q.range1 ? QStringLiteral(" and  称重时间2 >=") : QStringLiteral("   称重时间2 >=")) + SqlText::quote(stamp(q.from2))
             + QStringLiteral("  and 称重时间2 <=") + SqlText::quote(stamp(q.to2));
    const bool timeRange = q.range1 || q.range2;
    // `term` records whether `s` already holds a complete condition, which decides whether the
    // next term needs a leading "and".
    bool term = timeRange;
    const QString start = q.start.trimmed(), end = q.end.trimmed();
    if (q.startOn && !start.isEmpty()) {
        s += (term ? QStringLiteral(" and  磅单号 >=") : QStringLiteral("   磅单号 >=")) + SqlText::quote(start);
        term = true;
    }
    if (q.endOn && !end.isEmpty()) {
        s += (term ? QStringLiteral(" and  磅单号 <=") : QStringLiteral("   磅单号 <=")) + SqlText::quote(end);
        term = true;
    }
    // every ticket with a number stands in for an empty condition, so the joins below always
    // follow a complete condition
    if (!term)
        s += QStringLiteral("  磅单号 <>'' ");
    for (int i = 0; i < q.rows.size(); ++i) {
        const TicketQuery::Row& r = q.rows[i];
        const QString v = r.text.trimmed();
        // Hidden rows, switched-off rows and rows whose text is blank after trimming add nothing.
        if (!r.visible || !r.on || v.isEmpty())
            continue;
        // `s` is never empty here, so every row term carries its join word, the first one
        // included; `i == 0` only changes the spacing.
        const QString join = r.orJoin ? (i == 0 ? QStringLiteral("    or ") : QStringLiteral("  or "))
                                      : (i == 0 ? QStringLiteral("    and ") : QStringLiteral("  and "));
        s += join + QStringLiteral("  ") + r.column + QStringLiteral(" =") + SqlText::quote(v);
    }
    // Finished::All adds no term.
    if (q.finished == TicketQuery::Finished::Done)
        s += QStringLiteral(" and  是否完成 ='是'");
    else if (q.finished == TicketQuery::Finished::NotDone)
        s += QStringLiteral(" and  是否完成 ='否'");
    return s;
}

QString TicketQueryPagingColumn(const TicketQuery& q)
{
    if (!q.range1 && !q.range2)
        return {};
    // Any active row joined with "or" can admit rows outside the time range, so no paging column
    // is returned.
    for (const TicketQuery::Row& r : q.rows)
        if (r.visible && r.on && r.orJoin && !r.text.trimmed().isEmpty())
            return {};
    // When both ranges are on, the first time column is preferred.
    return q.range1 ? QStringLiteral("称重时间1") : QStringLiteral("称重时间2");
}

const QList<TicketQueryRowSpec>& TicketQueryRows()
{
    // Built once on the first call, as a function-local static, and returned by reference after
    // that.
    static const QList<TicketQueryRowSpec> rows{
        {"车号", false},   {"供货单位", false}, {"品名", true},   {"运货单位", false}, {"规格", false},
        {"钢号", false},   {"货位", true},      {"提货单位", false}, {"班次", true},      {"业务类别", false},
        {"司磅员1", true}, {"司磅员2", true},   {"驾驶员", false}, {"磅单号", false},
    };
    return rows;
}
