/*
 * Shows a ticket list by keyset paging. open stores the statement and its order, then reload reads
 * the first page. The view then calls canFetchMore and fetchMore, each of which reads one more
 * page after the last (time, key) read. showLast and fetchEarlier read in the reverse order from
 * the other end and reverse each page into the list's order. m_first stays true until a page has
 * given the columns. m_end and m_start mark whether the list's last and first rows are held.
 */
#include "weylan/records/lazyticketlistmodel.h"

#include "platform/db/dataset.h"
#include "platform/db/dberror.h"
#include "platform/db/sqltext.h"

#include <algorithm>

namespace {
bool wordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}
}

// Example: for "select (select 1 from u where y) from t where 'where'=x" this returns the start of
// the outer where. The parenthesised where sits at depth 1, the quoted one is skipped as text, and
// "somewhere" would fail the word-boundary test.
int LazyTicketListModel::topLevelWhere(const QString& sql)
{
    int depth = 0;
    for (int i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // to the closing quote (a doubled quote stays inside)
            for (++i; i < sql.size(); ++i)
                if (sql[i] == c && !(i + 1 < sql.size() && sql[i + 1] == c))
                    break;
                else if (sql[i] == c)
                    ++i;
            // The inner loop stops on the closing quote, and the outer ++i then moves past it. A
            // doubled quote is stepped over as a pair, so 'it''s' stays one literal.
            continue;
        }
        if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')'))
            --depth;
        else if (depth == 0 && sql.mid(i, 5).compare(QLatin1String("where"), Qt::CaseInsensitive) == 0
                 && (i == 0 || !wordChar(sql[i - 1])) && (i + 5 >= sql.size() || !wordChar(sql[i + 5])))
            return i;
    }
    return -1;
}

LazyTicketListModel::LazyTicketListModel(DbConnection* connection, QObject* parent)
    : TicketListModel(parent), m_connection(connection)
{
}

void LazyTicketListModel::open(const QString& statement, const QString& keyCaption, const QStringList& realNames,
                               bool newestFirst)
{
    open(statement, QString(), keyCaption, realNames, newestFirst);
}

void LazyTicketListModel::open(const QString& statement, const QString& timeCaption, const QString& keyCaption,
                               const QStringList& realNames, bool newestFirst)
{
    m_statement = statement.trimmed();
    m_timeCaption = timeCaption;
    m_keyCaption = keyCaption;
    m_realNames = realNames;
    m_newestFirst = newestFirst;
    reload();
}

void LazyTicketListModel::reload()
{
    // Everything is reset, so the next page is read unbounded and takes the columns again. With no
    // statement the list is at its end at once, and fetchNext reads nothing.
    m_first = true;
    m_end = m_statement.isEmpty();
    m_start = true;
    m_lastKey.clear();
    m_lastTime.clear();
    m_firstKey.clear();
    m_firstTime.clear();
    m_keyColumn = -1;
    m_timeColumn = -1;
    reset({}, {});
    // A refused first page throws from here, leaving the model empty and ended.
    fetchNext();
}

void LazyTicketListModel::openLike(const LazyTicketListModel& other)
{
    // The page size is copied before open, so the first page read already uses it.
    m_pageSize = other.m_pageSize;
    open(other.m_statement, other.m_timeCaption, other.m_keyCaption, other.m_realNames, other.m_newestFirst);
}

void LazyTicketListModel::forgetReadRows()
{
    // Only the rows go. m_lastKey, m_lastTime and m_first are untouched, so the next readPage
    // continues after the last row read, and it sets the first key again because the list is
    // empty.
    reset(captions(), m_realNames);
}

int LazyTicketListModel::countAll() const
{
    if (m_statement.isEmpty())
        return 0;
    Dataset d(m_connection, QStringLiteral("qryListCount"));
    // The statement becomes a derived table, e.g. select count(*) from (<statement>) q.
    d.setSql(QStringLiteral("select count(*) from (") + m_statement + QStringLiteral(") q"));
    d.open();
    return int(d.field(0).asInteger());
}

void LazyTicketListModel::clear()
{
    m_statement.clear();
    reload();
}

QString LazyTicketListModel::orderedStatement() const
{
    if (m_statement.isEmpty())
        return QString();
    return QStringLiteral("select * from (") + m_statement + QStringLiteral(") q") + orderBy(m_newestFirst);
}

// Example: time 开票时间, key 流水号, descending gives " order by <time> desc, <key> desc". The key is
// always the last term, which keeps the order total.
QString LazyTicketListModel::orderBy(bool descending) const
{
    const QString dir = descending ? QStringLiteral(" desc") : QString();
    QString s = QStringLiteral(" order by ");
    if (!m_timeCaption.isEmpty())
        s += SqlText::identifier(m_timeCaption) + dir + QStringLiteral(", ");
    return s + SqlText::identifier(m_keyCaption) + dir;
}

QString LazyTicketListModel::pageSql(bool backwards, bool bounded, const QVariant& lastTime, const QVariant& lastKey,
                                     QVariantList* params) const
{
    // The direction flips when reading backwards: a list with newestFirst false, read backwards,
    // runs descending and bounds with "< ?".
    const bool descending = m_newestFirst != backwards;
    const QString key = SqlText::identifier(m_keyCaption);
    const QString after = descending ? QStringLiteral(" < ?") : QStringLiteral(" > ?");
    QString sql = QStringLiteral("select * from (") + m_statement + QStringLiteral(") q");
    if (bounded) {
        if (m_timeCaption.isEmpty()) {
            sql += QStringLiteral(" where ") + key + after;
        } else {
            // (time, key) after the last pair, written so that the time's index bounds the scan;
            // an embedded database bounds it by the first bound it meets, so the page's bound goes
            // before the list's own condition
            const int w = topLevelWhere(m_statement);
            const bool inside = w >= 0;
            const QString time = inside ? realName(m_timeColumn) : SqlText::identifier(m_timeCaption);
            const QString keyAfter = inside ? realName(m_keyColumn) + after : key + after;
            const QString bound = time + (descending ? QStringLiteral(" <= ?") : QStringLiteral(" >= ?"))
                                  + QStringLiteral(" and (") + time + after + QStringLiteral(" or ") + keyAfter + ')';
            // Example: "select ... from tk where d=1" becomes "select * from (select ... from tk
            // where T >= ? and (T > ? or K > ?) and ( d=1)) q".
            if (inside)
                sql = QStringLiteral("select * from (") + m_statement.left(w) + QStringLiteral("where ") + bound
                      + QStringLiteral(" and (") + m_statement.mid(w + 5) + QStringLiteral(")) q");
            else
                sql += QStringLiteral(" where ") + bound;
            *params << lastTime << lastTime;
        }
        *params << lastKey;
    }
    // the page size is the model's own whole number: written into the text, so that a first or
    // last page has no value to bind and is run in one step
    return sql + orderBy(descending) + QStringLiteral(" limit ") + QString::number(m_pageSize);
}

// A statement without the key column, or without the time column it is ordered by, fails here as a
// read error, since no page after the first could be bounded.
void LazyTicketListModel::takeColumns(const Dataset& page)
{
    m_keyColumn = page.fieldIndex(m_keyCaption);
    if (m_keyColumn < 0)
        throw DatasetError(QStringLiteral("列表没有流水号列：") + m_keyCaption, DbOperation::Read);
    m_timeColumn = m_timeCaption.isEmpty() ? -1 : page.fieldIndex(m_timeCaption);
    if (!m_timeCaption.isEmpty() && m_timeColumn < 0)
        throw DatasetError(QStringLiteral("列表没有时间列：") + m_timeCaption, DbOperation::Read);
    reset(page.fieldNames(), m_realNames);
    // From now on, pages are bounded by the last row read.
    m_first = false;
}

QVector<QVector<QVariant>> LazyTicketListModel::rowsOf(Dataset& page, bool reversed)
{
    QVector<QVector<QVariant>> rows = page.takeRows();
    if (reversed)
        std::reverse(rows.begin(), rows.end());
    return rows;
}

void LazyTicketListModel::readPage()
{
    QVariantList params;
    Dataset page(m_connection, QStringLiteral("qryListPage"));
    // Only the first page is unbounded.
    page.setSql(pageSql(false, !m_first, m_lastTime, m_lastKey, &params));
    page.setParams(params);
    page.open();
    if (m_first)
        takeColumns(page);
    QVector<QVector<QVariant>> rows = rowsOf(page, false);
    const int n = int(rows.size());
    if (n > 0) {
        m_lastKey = rows.last()[m_keyColumn];
        if (m_timeColumn >= 0)
            m_lastTime = rows.last()[m_timeColumn];
        // The first key is taken only while the list is empty: on the first page, or the first
        // page after forgetReadRows.
        if (rowCount() == 0) {
            m_firstKey = rows.first()[m_keyColumn];
            if (m_timeColumn >= 0)
                m_firstTime = rows.first()[m_timeColumn];
        }
    }
    // A short page ends the list. When the last page is exactly full, one more empty read is
    // needed to find the end.
    m_end = n < m_pageSize;
    appendRows(std::move(rows));
}

void LazyTicketListModel::showLast()
{
    if (m_statement.isEmpty())
        return;
    QVariantList params;
    Dataset page(m_connection, QStringLiteral("qryListPage"));
    // An unbounded backwards page is the list's last m_pageSize rows.
    page.setSql(pageSql(true, false, {}, {}, &params));
    page.setParams(params);
    try {
        page.open();
        // The columns are taken afresh from this page, and the model is reset to them.
        takeColumns(page);
    } catch (const DbError&) {
        // On a refusal the list is left empty, with nothing to fetch in either direction.
        reset({}, {});
        m_end = true;
        m_start = true;
        throw;
    }
    QVector<QVector<QVariant>> rows = rowsOf(page, true);
    m_end = true; // nothing follows the last row
    // Fewer rows than a page means the whole list fits, so nothing lies before it.
    m_start = rows.size() < m_pageSize;
    m_firstKey = m_lastKey = QVariant();
    m_firstTime = m_lastTime = QVariant();
    if (!rows.isEmpty()) {
        m_firstKey = rows.first()[m_keyColumn];
        m_lastKey = rows.last()[m_keyColumn];
        if (m_timeColumn >= 0) {
            m_firstTime = rows.first()[m_timeColumn];
            m_lastTime = rows.last()[m_timeColumn];
        }
    }
    appendRows(std::move(rows));
}

int LazyTicketListModel::fetchEarlier()
{
    // Nothing is read before the list's first row, or before any page has given the columns and
    // the first key.
    if (m_start || m_first)
        return 0;
    QVariantList params;
    Dataset page(m_connection, QStringLiteral("qryListPage"));
    page.setSql(pageSql(true, true, m_firstTime, m_firstKey, &params));
    page.setParams(params);
    page.open();
    QVector<QVector<QVariant>> rows = rowsOf(page, true);
    const int n = int(rows.size());
    // A short page reaches the list's first row.
    m_start = n < m_pageSize;
    if (n > 0) {
        m_firstKey = rows.first()[m_keyColumn];
        if (m_timeColumn >= 0)
            m_firstTime = rows.first()[m_timeColumn];
    }
    prependRows(std::move(rows));
    return n;
}

bool LazyTicketListModel::canFetchMore(const QModelIndex& parent) const
{
    // Only the top level has rows.
    return !parent.isValid() && !m_end;
}

void LazyTicketListModel::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent))
        return;
    try {
        readPage();
    } catch (const DbError& e) {
        // Ending the list stops the view from asking again for a page that was refused.
        m_end = true;
        emit fetchFailed(e.userMessage());
    }
}

void LazyTicketListModel::fetchNext()
{
    if (m_end)
        return;
    try {
        readPage();
    } catch (const DbError&) {
        // Marks the end before rethrowing, so fetchAll and the view stop instead of retrying the
        // refused page.
        m_end = true;
        throw;
    }
}

void LazyTicketListModel::fetchAll()
{
    // A refused page throws out of the loop through fetchNext.
    while (!m_end)
        fetchNext();
}
