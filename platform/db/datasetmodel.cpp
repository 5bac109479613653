/*
 * Copies the field names and every row of a dataset into a read-only table model, so views read
 * this copy and never the dataset itself. Nothing follows the dataset on its own: after it opens,
 * closes or moves to other rows, reload() must be called for views to see the change.
 */
#include "platform/db/datasetmodel.h"

#include "platform/db/dataset.h"

DatasetModel::DatasetModel(Dataset* dataset, QObject* parent)
    : QAbstractTableModel(parent), m_dataset(dataset)
{
}

void DatasetModel::reload()
{
    // Resetting around the refill makes views drop their indexes into the old copy; a null or
    // closed dataset leaves zero rows and zero columns.
    beginResetModel();
    m_fields.clear();
    m_rows.clear();
    if (m_dataset && m_dataset->active()) {
        m_fields = m_dataset->fieldNames();
        const int rows = m_dataset->recordCount();
        m_rows.reserve(rows);
        for (int r = 0; r < rows; ++r) {
            QVector<QVariant> row;
            row.reserve(m_fields.size());
            for (int c = 0; c < m_fields.size(); ++c)
                row.append(m_dataset->value(r, c));
            m_rows.append(std::move(row));
        }
    }
    endResetModel();
}

int DatasetModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int DatasetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_fields.size());
}

QVariant DatasetModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size() || index.column() >= m_fields.size())
        return {};
    if (role == Qt::DisplayRole) {
        const QVariant& v = m_rows[index.row()][index.column()];
        // Byte-array values give an empty display value, so they show as blank cells.
        if (v.typeId() == QMetaType::QByteArray)
            return QVariant(); // pictures are not shown as text
        return v;
    }
    return {};
}

QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only column titles come from the field names; row headers and other roles fall back to the
    // base class.
    if (role == Qt::DisplayRole && orientation == Qt::Horizontal && section >= 0 && section < m_fields.size())
        return m_fields[section];
    return QAbstractTableModel::headerData(section, orientation, role);
}
