#include "weylan/records/lazyticketlistmodel.h"

#include "platform/db/dataset.h"
#include "platform/db/dberror.h"
#include "platform/db/sqltext.h"

LazyTicketListModel::LazyTicketListModel(DbConnection* connection, QObject* parent)
    : TicketListModel(parent), m_connection(connection)
{
}

void LazyTicketListModel::open(const QString& statement, const QString& keyCaption, const QStringList& realNames,
                               bool newestFirst)
{
    m_statement = statement.trimmed();
    m_keyCaption = keyCaption;
    m_realNames = realNames;
    m_newestFirst = newestFirst;
    reload();
}

void LazyTicketListModel::reload()
{
    m_first = true;
    m_end = m_statement.isEmpty();
    m_lastKey.clear();
    m_keyColumn = -1;
    reset({}, {});
    if (m_end)
        return;
    try {
        readPage();
    } catch (const DbError&) {
        m_end = true;
        throw;
    }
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
    return QStringLiteral("select * from (") + m_statement + QStringLiteral(") q order by ")
           + SqlText::identifier(m_keyCaption) + (m_newestFirst ? QStringLiteral(" desc") : QString());
}

void LazyTicketListModel::readPage()
{
    const QString key = SqlText::identifier(m_keyCaption);
    QString sql = QStringLiteral("select * from (") + m_statement + QStringLiteral(") q");
    Dataset page(m_connection, QStringLiteral("qryListPage"));
    if (!m_first)
        sql += QStringLiteral(" where ") + key + (m_newestFirst ? QStringLiteral(" < ?") : QStringLiteral(" > ?"));
    sql += QStringLiteral(" order by ") + key + (m_newestFirst ? QStringLiteral(" desc") : QString())
           + QStringLiteral(" limit ?");
    page.setSql(sql);
    if (!m_first)
        page.addParam(m_lastKey);
    page.addParam(m_pageSize);
    page.open();
    if (m_first) {
        m_keyColumn = page.fieldIndex(m_keyCaption);
        if (m_keyColumn < 0)
            throw DatasetError(QStringLiteral("列表没有流水号列：") + m_keyCaption, DbOperation::Read);
        reset(page.fieldNames(), m_realNames);
        m_first = false;
    }
    const int n = page.recordCount();
    QVector<QVector<QVariant>> rows;
    rows.reserve(n);
    for (int r = 0; r < n; ++r) {
        QVector<QVariant> row;
        row.reserve(page.fieldCount());
        for (int c = 0; c < page.fieldCount(); ++c)
            row.append(page.value(r, c));
        rows.append(std::move(row));
    }
    if (n > 0)
        m_lastKey = page.value(n - 1, m_keyColumn);
    m_end = n < m_pageSize;
    appendRows(std::move(rows));
}

bool LazyTicketListModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && !m_end;
}

void LazyTicketListModel::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent))
        return;
    try {
        readPage();
    } catch (const DbError& e) {
        m_end = true;
        emit fetchFailed(e.userMessage());
    }
}

void LazyTicketListModel::fetchAll()
{
    while (!m_end) {
        try {
            readPage();
        } catch (const DbError&) {
            m_end = true;
            throw;
        }
    }
}
