/*
 * Turns the operator's condition rows into one select on table() and saves those rows for later.
 * Build walks the rows in order and skips incomplete ones. It checks each remaining row against
 * the column dictionary from LoadColumns and the list from comparisons(), then appends one term
 * per accepted row. The first refusal ends the walk with a warning and no SQL. Store replaces the
 * saved rows wholesale inside one transaction and keeps incomplete rows too.
 */
#include "weylan/packaging/combinedquery.h"

#include "platform/db/dataset.h"
#include "platform/db/dbconnection.h"
#include "platform/db/sqltext.h"
#include "platform/db/transaction.h"

namespace {
const QString kWrongInput = QStringLiteral("条件输入不对，请重新输入!");
const QString kNoCondition = QStringLiteral("查询条件设置不对,请查核!");

// Only the dictionary caption is trimmed here; callers pass an already trimmed caption, so a
// dictionary caption padded with spaces still matches.
const CombinedQuery::Column* find(const QList<CombinedQuery::Column>& columns, const QString& caption)
{
    for (const CombinedQuery::Column& c : columns)
        if (c.caption.trimmed() == caption)
            return &c;
    return nullptr;
}

// A row counts only when caption, comparison and value each hold more than whitespace; the
// relation may be empty.
bool complete(const CombinedQuery::Condition& r)
{
    return !r.caption.trimmed().isEmpty() && !r.comparison.trimmed().isEmpty() && !r.value.trimmed().isEmpty();
}
}

QString CombinedQuery::table()
{
    return QStringLiteral("DICT_CZJL");
}

const QStringList& CombinedQuery::comparisons()
{
    static const QStringList list{QStringLiteral("="),  QStringLiteral("<>"),   QStringLiteral(">"),
                                  QStringLiteral(">="), QStringLiteral("<"),    QStringLiteral("<="),
                                  QStringLiteral("like"), QStringLiteral("包含")};
    return list;
}

QList<CombinedQuery::Column> CombinedQuery::LoadColumns(DbConnection& c)
{
    Dataset q(&c, QStringLiteral("combinedQueryColumns"));
    q.setSql(QStringLiteral("select jdywmc,jdzwmc,lb from dict_sz where bm=? order by xh"));
    q.setParams({table()});
    q.open();
    QList<Column> out;
    for (; !q.eof(); q.next())
        out.append({q.field(0).asString().trimmed(), q.field(1).asString().trimmed(), q.field(2).asString().trimmed()});
    return out;
}

CombinedQuery::Statement CombinedQuery::Build(const QList<Condition>& rows, const QList<Column>& columns,
                                              const QStringList& names, const QStringList& captions)
{
    QString where;
    QString join;
    // Set by any complete row, even one later left out for its column kind, so "no complete row"
    // and "complete rows but no usable term" give different warnings.
    bool any = false;
    for (const Condition& r : rows) {
        if (!complete(r))
            continue;
        any = true;
        const Column* col = find(columns, r.caption.trimmed());
        const QString cmp = r.comparison.trimmed();
        const QString v = r.value.trimmed();
        if (!col || !comparisons().contains(cmp))
            return {{}, kWrongInput};
        const bool contains = cmp == QLatin1String("like") || cmp == QStringLiteral("包含");
        QString term;
        // A numeric column takes the value unquoted, which is why the value must pass isNumber
        // first; e.g. ">=" with "10" gives "<identifier> >= 10", while "10t" is refused.
        if (col->kind == QLatin1String("n")) {
            if (contains || !SqlText::isNumber(v))
                return {{}, kWrongInput};
            term = SqlText::identifier(col->name) + ' ' + cmp + ' ' + v;
        } else if (col->kind.isEmpty()) {
            // Both "like" and "包含" become a like with the value passed through likeContains and
            // quoted, followed by the escape clause, so the two comparisons give the same term.
            term = contains ? SqlText::identifier(col->name) + QStringLiteral(" like ") + SqlText::quote(SqlText::likeContains(v))
                                  + SqlText::likeEscapeClause()
                            : SqlText::identifier(col->name) + ' ' + cmp + ' ' + SqlText::quote(v);
        } else {
            continue;
        }
        where += join + term;
        // This row's relation decides how the next accepted row is joined, so the last accepted
        // row's relation is never used; e.g. rows A(并且), B(或者), C give "A and B or C".
        join = r.relation.trimmed() == QStringLiteral("并且") ? QStringLiteral(" and ") : QStringLiteral(" or ");
    }
    if (!any)
        return {{}, kNoCondition};
    if (where.isEmpty())
        return {{}, kWrongInput};
    QStringList items;
    // Names and captions are paired by position; the extra entries of the longer list are dropped.
    for (int i = 0; i < names.size() && i < captions.size(); ++i)
        items << SqlText::identifier(names[i]) + QStringLiteral(" as ") + SqlText::identifier(captions[i]);
    return {QStringLiteral("select ") + items.join(',') + QStringLiteral(" from ") + table() + QStringLiteral(" where ")
                + where + QStringLiteral(" order by 流水号"),
            {}};
}

void CombinedQuery::Store(DbConnection& c, const QList<Condition>& rows, const QList<Column>& columns)
{
    Transaction t(c);
    Dataset q(&c, QStringLiteral("combinedQueryStore"));
    q.setSql(QStringLiteral("delete from t_zhcx_t"));
    q.execSql();
    q.setSql(QStringLiteral("insert into t_zhcx_t(关系,检索项目,检索项目1,条件,取值,lb) values (?,?,?,?,?,?)"));
    for (const Condition& r : rows) {
        const Column* col = find(columns, r.caption.trimmed());
        // A row with an unknown caption is stored with an empty column name and kind rather than
        // refused.
        q.setParams({r.relation, r.caption, col ? col->name : QString(), r.comparison, r.value, col ? col->kind : QString()});
        q.execSql();
    }
    // The commit comes only after the delete and every insert have run.
    t.commit();
}
