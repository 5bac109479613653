/*
 * Builds the find dialog's where-clause and edits the column order and visibility of one table in
 * dict_sz. build turns a mode and a text into a parameterised clause over the lowered column, with
 * the values kept apart from the SQL. ColumnOrder reads the table's dictionary rows through
 * rows(), sorted by placeBefore. toggleShown and move each read those rows again before writing
 * with bound parameters on the same connection. move exchanges the xh values of two neighbouring
 * rows inside one Transaction.
 */
#include "weylan/core/listfind.h"

#include "platform/db/dataset.h"
#include "platform/db/dberror.h"
#include "platform/db/sqltext.h"

#include <algorithm>

QStringList ListFind::modes()
{
    // build picks a clause by the index of these entries, so reordering them changes which match
    // each dialog entry gives.
    return {QStringLiteral("与项目内任何部分匹配"), QStringLiteral("匹配整个项目"), QStringLiteral("从项目开始匹配"),
            QStringLiteral("从尾部开始匹配")};
}

ListFind::Condition ListFind::build(const QString& column, const QString& mode, const QString& text, DbKind kind)
{
    const QString v = text.trimmed();
    const QString m = mode.trimmed();
    // Both sides pass through lower() so the match ignores case; the column also goes through
    // SqlText::castText for the given database kind.
    const QString lhs = QStringLiteral("lower(") + SqlText::castText(column, kind) + QStringLiteral(")");
    Condition c;
    // An empty mode falls to the contains match; a mode that equals none of the four leaves both
    // clause and params empty, so the caller adds no where and every row matches.
    if (m.isEmpty() || m == modes()[0]) {
        c.clause = QStringLiteral(" where ") + lhs + QStringLiteral(" like lower(?)") + SqlText::likeEscapeClause();
        c.params << SqlText::likeContains(v);
    } else if (m == modes()[1]) {
        c.clause = QStringLiteral(" where ") + lhs + QStringLiteral(" = lower(?)");
        c.params << v;
    } else if (m == modes()[2]) { // the value begins with the text
        c.clause = QStringLiteral(" where ") + lhs + QStringLiteral(" like lower(?)") + SqlText::likeEscapeClause();
        // The text is escaped by likeEscape so any % or _ in it matches literally, then % is
        // appended: "ab" matches "abc" but not "cab".
        c.params << SqlText::likeEscape(v) + '%';
    } else if (m == modes()[3]) { // the value ends with the text
        c.clause = QStringLiteral(" where ") + lhs + QStringLiteral(" like lower(?)") + SqlText::likeEscapeClause();
        c.params << '%' + SqlText::likeEscape(v);
    }
    return c;
}

bool ColumnOrder::placeBefore(const QString& a, const QString& b)
{
    bool okA = false, okB = false;
    const int na = a.trimmed().toInt(&okA), nb = b.trimmed().toInt(&okB);
    // A numeric place comes before a non-numeric one: "10" against "x" gives true, "x" against
    // "10" gives false.
    if (okA != okB)
        return okA;
    // "9" against "10" gives 9 < 10, true, where text order would put "10" first.
    if (okA && na != nb)
        return na < nb;
    // Equal numbers, or two non-numbers, fall back to text order: "07" and "7" are both 7, and
    // "07" < "7" is true.
    return a < b;
}

QList<ColumnOrder::Row> ColumnOrder::rows() const
{
    Dataset d(&m_conn, QStringLiteral("columnorder"));
    d.setSql(QStringLiteral("select jdywmc, jdzwmc, xh, bz from dict_sz where lower(bm)=lower(?)"));
    d.addParam(m_table);
    d.open();
    QList<Row> out;
    for (d.first(); !d.eof(); d.next())
        out.append({d.fieldByName(QStringLiteral("jdywmc")).asString().trimmed(),
                    d.fieldByName(QStringLiteral("jdzwmc")).asString().trimmed(),
                    d.fieldByName(QStringLiteral("xh")).asString().trimmed(),
                    d.fieldByName(QStringLiteral("bz")).asString().trimmed() == QStringLiteral("√")});
    // The stable sort keeps the query's row order among rows whose places compare equal.
    std::stable_sort(out.begin(), out.end(), [](const Row& a, const Row& b) { return placeBefore(a.place, b.place); });
    return out;
}

bool ColumnOrder::toggleShown(const QString& column, const QString& keyColumn)
{
    // Rows are read again on each call; only the first row whose name matches the column, ignoring
    // case, is considered, and the function returns after it.
    for (const Row& r : rows()) {
        if (r.column.compare(column, Qt::CaseInsensitive) != 0)
            continue;
        const QString key = keyColumn.trimmed();
        // The key column is refused by real name or by caption, so it cannot be hidden or shown
        // from here.
        if (r.column.compare(key, Qt::CaseInsensitive) == 0 || r.caption.compare(key, Qt::CaseInsensitive) == 0)
            return false;
        Dataset d(&m_conn, QStringLiteral("columnorder"));
        d.setSql(QStringLiteral("update dict_sz set bz=? where lower(bm)=lower(?) and jdywmc=?"));
        // shown is true only for "√", so a row with a blank or any other bz is set to "√".
        d.setParams({r.shown ? QStringLiteral("×") : QStringLiteral("√"), m_table, r.column});
        d.execSql();
        return true;
    }
    return false;
}

bool ColumnOrder::move(const QString& column, bool up)
{
    // Both updates run under t and are committed only after both have executed.
    Transaction t(m_conn);
    const QList<Row> all = rows();
    int at = -1;
    for (int i = 0; i < all.size(); ++i) {
        // Every row's place is checked before anything is written, so one non-integer place
        // anywhere in the table stops the move, even far from the moved column.
        bool isNumber = false;
        all[i].place.toInt(&isNumber);
        if (!isNumber)
            throw DatasetError(QStringLiteral("移动失败：项目“") + all[i].caption + QStringLiteral("”的序号“")
                               + all[i].place + QStringLiteral("”不是整数"));
        if (all[i].column.compare(column, Qt::CaseInsensitive) == 0)
            at = i;
    }
    // A column not found leaves at = -1; at = 0 moving up gives other = -1. Either way false is
    // returned with nothing written.
    const int other = up ? at - 1 : at + 1;
    if (at < 0 || other < 0 || other >= all.size())
        return false;
    Dataset d(&m_conn, QStringLiteral("columnorder"));
    d.setSql(QStringLiteral("update dict_sz set xh=? where lower(bm)=lower(?) and jdywmc=?"));
    d.setParams({all[other].place, m_table, all[at].column});
    d.execSql();
    // The second update writes the moved column's old place onto the neighbour, so the two rows
    // exchange their place texts.
    d.setSql(QStringLiteral("update dict_sz set xh=? where lower(bm)=lower(?) and jdywmc=?"));
    d.setParams({all[at].place, m_table, all[other].column});
    d.execSql();
    t.commit();
    return true;
}
