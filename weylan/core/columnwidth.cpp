#include "weylan/core/columnwidth.h"

#include "platform/db/dberror.h"
#include "weylan/core/unitdm.h"

int ColumnWidth(const QString& table, const QString& column, int known)
{
    if (!DM || !DM->mainConnect.configured())
        return known;
    try {
        // asked under the connection's watch: a server that stops answering is given up
        const int width = DM->mainConnect.columnWidths(table).value(column.toLower(), 0);
        return width > 0 ? width : known;
    } catch (const DbError&) {
        return known; // the screen still opens; its first statement reports the failure
    }
}
