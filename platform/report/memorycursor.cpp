/*
 * Walks rows held in memory, one position at a time.
 */
#include "platform/report/memorycursor.h"

namespace Report {

MemoryCursor::MemoryCursor(const QStringList& fields, const QVector<QVariantList>& rows)
    : m_fields(fields), m_rows(rows)
{
}

void MemoryCursor::next()
{
    if (m_pos < m_rows.size())
        ++m_pos;
}

QVariant MemoryCursor::value(int index) const
{
    // Rows may be shorter than the field list; missing cells read as an invalid value.
    if (eof() || index < 0 || index >= m_rows[m_pos].size())
        return QVariant();
    return m_rows[m_pos][index];
}

}
