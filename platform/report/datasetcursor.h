#pragma once
#include "platform/report/reportcursor.h"

class Dataset;

// A report cursor over an open dataset of the data layer. The dataset stays the caller's; the
// report moves its current row.
namespace Report {
class DatasetCursor : public Cursor {
public:
    explicit DatasetCursor(Dataset& dataset) : m_ds(dataset) {}
    QStringList fieldNames() const override;
    void first() override;
    void next() override;
    bool eof() const override;
    using Cursor::value;
    QVariant value(int index) const override;

private:
    Dataset& m_ds;
};
}
