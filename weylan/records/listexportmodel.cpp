/*
 * Serves an export every row of a list while holding one page at a time. The constructor counts
 * the rows and opens a page model like the list. data() moves that page forward when a later row
 * is asked for, calling forgetReadRows before each fetch. m_first and m_mostHeld change inside
 * const data(), which is why they are mutable.
 */
#include "weylan/records/listexportmodel.h"

#include "platform/db/dberror.h"

ListExportModel::ListExportModel(DbConnection* connection, const LazyTicketListModel& list, QObject* parent)
    : QAbstractTableModel(parent), m_page(connection)
{
    // The count is fixed here; rowCount() reports it whatever the page later holds.
    m_rows = list.countAll();
    m_page.openLike(list);
    m_mostHeld = m_page.rowCount();
}

int ListExportModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int ListExportModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_page.columnCount();
}

QVariant ListExportModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < m_first)
        return {};
    // on to the page holding the row; the pages before it are let go
    while (index.row() >= m_first + m_page.rowCount() && m_page.canFetchMore(QModelIndex())) {
        // The page's rows are added to m_first before the page is replaced, so m_first stays the
        // list row of the page's first row.
        m_first += m_page.rowCount();
        m_page.forgetReadRows();
        m_page.fetchNext();
        m_mostHeld = std::max(m_mostHeld, m_page.rowCount());
    }
    // No page is left but the row is past the last one read, as when rows were deleted after the
    // count; the row reads as empty.
    if (index.row() >= m_first + m_page.rowCount())
        return {};
    return m_page.data(m_page.index(index.row() - m_first, index.column()), role);
}

QVariant ListExportModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    return m_page.headerData(section, orientation, role);
}
