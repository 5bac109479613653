#pragma once
#include <QStringList>
#include <QVariant>

// The rows a report is prepared from. The engine reads data only through this interface and
// holds no SQL; fields are addressed by name ignoring case.
namespace Report {
class Cursor {
public:
    virtual ~Cursor() = default;
    virtual QStringList fieldNames() const = 0;
    // Moves to the first row (eof() when there is none).
    virtual void first() = 0;
    virtual void next() = 0;
    virtual bool eof() const = 0;
    // Value of field `index` (of fieldNames()) in the current row.
    virtual QVariant value(int index) const = 0;

    // Index of a field by name ignoring case, -1 when absent.
    int fieldIndex(const QString& name) const;
    // Null when the field is absent or the cursor is at its end.
    QVariant value(const QString& name) const;
};
}
