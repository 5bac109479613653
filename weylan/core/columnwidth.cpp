#include "weylan/core/columnwidth.h"

#include "weylan/core/unitdm.h"

#include <QSqlField>
#include <QSqlRecord>

int ColumnWidth(const QString& table, const QString& column, int known)
{
    if (!DM || !DM->mainConnect.connected())
        return known;
    // the schema names tables unquoted: PostgreSQL keeps them with their ASCII letters in
    // lower case; field names are found whatever their case
    QString name = table;
    if (DM->mainConnect.kind() == DbKind::Postgres)
        for (QChar& c : name)
            if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
                c = c.toLower();
    const QSqlRecord r = DM->mainConnect.db().record(name);
    const int i = r.indexOf(column);
    if (i < 0)
        return known;
    const int width = r.field(i).length();
    return width > 0 ? width : known;
}
