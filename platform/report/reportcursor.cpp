/*
 * Looks up a field by name through the abstract Cursor: the trimmed name is matched against
 * fieldNames() ignoring case, and its index then reads the current row.
 */
#include "platform/report/reportcursor.h"

namespace Report {

int Cursor::fieldIndex(const QString& name) const
{
    const QStringList names = fieldNames();
    const QString wanted = name.trimmed();
    for (int i = 0; i < names.size(); ++i)
        if (names[i].compare(wanted, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant Cursor::value(const QString& name) const
{
    const int i = fieldIndex(name);
    return i < 0 || eof() ? QVariant() : value(i);
}

}
