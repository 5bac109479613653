/*
 * Holds a ticket list as copied rows of variants, each column carrying a display caption and a
 * real column name that every lookup and edit uses. Rows come either whole from an open dataset
 * through load, or in pages through reset followed by appendRows and prependRows. m_pending keeps
 * one map per row, always as long as m_rows, collecting edits by real column until the caller
 * reads them with pendingRows and pending and drops them with clearPending. Edits arrive from
 * views through setData, which is gated by flags and number parsing, or directly through setValue.
 */
#include "weylan/records/ticketlistmodel.h"

#include "platform/base/numtext.h"
#include "platform/db/dataset.h"
#include "weylan/records/ticketweights.h"

TicketListModel::TicketListModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

void TicketListModel::load(const Dataset& dataset, const QStringList& realNames)
{
    // Everything is cleared inside one model reset, so views never see captions and rows from
    // different lists.
    beginResetModel();
    m_captions.clear();
    m_real.clear();
    m_rows.clear();
    m_pending.clear();
    if (dataset.active()) {
        m_captions = dataset.fieldNames();
        // A field beyond the end of realNames keeps its caption as real name: three fields with
        // two real names give the third field its own name.
        for (int c = 0; c < m_captions.size(); ++c)
            m_real << (c < realNames.size() ? realNames[c] : m_captions[c]);
        const int rows = dataset.recordCount();
        m_rows.reserve(rows);
        for (int r = 0; r < rows; ++r) {
            QVector<QVariant> row;
            row.reserve(m_captions.size());
            for (int c = 0; c < m_captions.size(); ++c)
                row.append(dataset.value(r, c));
            m_rows.append(std::move(row));
        }
        // One empty pending map per loaded row keeps m_pending aligned with m_rows.
        m_pending.resize(rows);
    }
    endResetModel();
}

void TicketListModel::reset(const QStringList& captions, const QStringList& realNames)
{
    beginResetModel();
    m_captions = captions;
    m_real.clear();
    for (int c = 0; c < m_captions.size(); ++c)
        m_real << (c < realNames.size() ? realNames[c] : m_captions[c]);
    m_rows.clear();
    m_pending.clear();
    endResetModel();
}

void TicketListModel::appendRows(QVector<QVector<QVariant>> rows)
{
    if (rows.isEmpty())
        return;
    // With 3 rows held and 2 appended, the views are told of rows 3 to 4.
    const int first = int(m_rows.size());
    beginInsertRows(QModelIndex(), first, first + int(rows.size()) - 1);
    if (m_rows.isEmpty())
        m_rows = std::move(rows);
    else
        for (QVector<QVariant>& row : rows)
            m_rows.append(std::move(row));
    // Resizing adds empty maps for the new rows and leaves the existing ones in place.
    m_pending.resize(m_rows.size());
    endInsertRows();
}

void TicketListModel::prependRows(QVector<QVector<QVariant>> rows)
{
    if (rows.isEmpty())
        return;
    beginInsertRows(QModelIndex(), 0, int(rows.size()) - 1);
    m_rows = std::move(rows) + m_rows;
    // Empty maps go in front: 3 rows plus 2 prepended make 5, so 2 empty maps precede the 3 old
    // ones, which follow their rows to positions 2 to 4.
    m_pending = QVector<QVariantMap>(qsizetype(m_rows.size()) - m_pending.size()) + m_pending;
    endInsertRows();
}

QString TicketListModel::realName(int column) const
{
    return column >= 0 && column < m_real.size() ? m_real[column] : QString();
}

// Returns the first real name that matches, ignoring case.
int TicketListModel::columnOf(const QString& realName) const
{
    for (int c = 0; c < m_real.size(); ++c)
        if (m_real[c].compare(realName, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

QVariant TicketListModel::value(int row, const QString& realName) const
{
    const int c = columnOf(realName);
    if (row < 0 || row >= m_rows.size() || c < 0)
        return {};
    return m_rows[row][c];
}

qlonglong TicketListModel::key(int row) const
{
    // An absent or non-numeric 流水号 converts to 0.
    return value(row, QStringLiteral("流水号")).toLongLong();
}

void TicketListModel::setEditable(bool on)
{
    m_editable = on;
}

void TicketListModel::setReadOnlyColumns(const QSet<QString>& realNames)
{
    m_readOnly = realNames;
}

void TicketListModel::setValue(int row, const QString& realName, const QVariant& value)
{
    if (row < 0 || row >= m_rows.size())
        return;
    // The pending map is keyed by the name exactly as passed, so the change is kept for writing
    // even for a column the list does not show.
    m_pending[row].insert(realName, value);
    const int c = columnOf(realName);
    if (c >= 0) {
        m_rows[row][c] = value;
        emit dataChanged(index(row, c), index(row, c));
    }
}

QVariantMap TicketListModel::pending(int row) const
{
    return row >= 0 && row < m_pending.size() ? m_pending[row] : QVariantMap();
}

// Rows come back in ascending order, only those with at least one pending value.
QList<int> TicketListModel::pendingRows() const
{
    QList<int> rows;
    for (int r = 0; r < m_pending.size(); ++r)
        if (!m_pending[r].isEmpty())
            rows << r;
    return rows;
}

void TicketListModel::clearPending(int row)
{
    if (row >= 0 && row < m_pending.size())
        m_pending[row].clear();
}

int TicketListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TicketListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_captions.size());
}

QVariant TicketListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size() || index.column() >= m_captions.size())
        return {};
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    const QVariant& v = m_rows[index.row()][index.column()];
    // Applies to both display and edit roles, so an editor on a picture cell starts empty.
    if (v.typeId() == QMetaType::QByteArray)
        return {}; // pictures are not shown as text
    return v;
}

bool TicketListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // flags withholds the editable flag for invalid indexes, read-only columns and while editing
    // is off, so those are refused here.
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    const QString column = m_real[index.column()];
    QVariant v = value;
    // Number columns store a double: blank becomes 0, " 12.5 " becomes 12.5, and text that does
    // not parse is refused, leaving the cell and its pending map unchanged.
    if (TicketNumberColumns().contains(column)) {
        const QString t = value.toString().trimmed();
        bool ok = true;
        const double d = t.isEmpty() ? 0 : NumText::toFloat(t, &ok);
        if (!ok)
            return false;
        v = d;
    }
    setValue(index.row(), column, v);
    return true;
}

Qt::ItemFlags TicketListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    // Read-only columns are matched by exact real name, unlike columnOf, which ignores case.
    if (m_editable && !m_readOnly.contains(m_real.value(index.column())))
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant TicketListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only horizontal display headers come from the captions; row headers and other roles fall
    // back to the base class.
    if (role == Qt::DisplayRole && orientation == Qt::Horizontal && section >= 0 && section < m_captions.size())
        return m_captions[section];
    return QAbstractTableModel::headerData(section, orientation, role);
}
