/*
 * A cursor over rows kept in the cursor itself, given at construction or appended afterwards.
 */
#pragma once
#include "platform/report/reportcursor.h"

#include <QVector>

// Rows held in memory (tests, lists built by the program).
namespace Report {
class MemoryCursor : public Cursor {
public:
    MemoryCursor() = default;
    MemoryCursor(const QStringList& fields, const QVector<QVariantList>& rows);
    // A row added while at eof becomes the current row, because the position then lies below the
    // new count.
    void addRow(const QVariantList& row) { m_rows << row; }

    QStringList fieldNames() const override { return m_fields; }
    void first() override { m_pos = 0; }
    void next() override;
    bool eof() const override { return m_pos >= m_rows.size(); }
    using Cursor::value;
    QVariant value(int index) const override;

private:
    QStringList m_fields;
    QVector<QVariantList> m_rows;
    // Starts at 0, so a new cursor stands on its first row without first(); equals the row count
    // at eof.
    int m_pos = 0;
};
}
