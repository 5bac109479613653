/*
 * Adapts a Dataset to the report Cursor interface. Each method first checks that the dataset is
 * active, so a closed dataset behaves as an empty cursor with no fields.
 */
#include "platform/report/datasetcursor.h"

#include "platform/db/dataset.h"

namespace Report {

QStringList DatasetCursor::fieldNames() const
{
    return m_ds.active() ? m_ds.fieldNames() : QStringList();
}

void DatasetCursor::first()
{
    if (m_ds.active())
        m_ds.first();
}

void DatasetCursor::next()
{
    if (m_ds.active())
        m_ds.next();
}

bool DatasetCursor::eof() const
{
    return !m_ds.active() || m_ds.isEmpty() || m_ds.eof();
}

QVariant DatasetCursor::value(int index) const
{
    return eof() ? QVariant() : m_ds.value(m_ds.recNo(), index);
}

}
