/*
 * Reduces the dictionary rows of one ticket column to a caption and a shown flag, closing the
 * caller's dataset before and after the query.
 */
#include "weylan/records/ticketcolumncaption.h"

#include "platform/db/dataset.h"

TicketColumnCaption TicketColumnCaptionOf(Dataset& d, const QString& column)
{
    TicketColumnCaption r{column, false};
    try {
        d.close();
        d.setSql(QStringLiteral("select jdzwmc,bz from dict_sz where jdywmc=? and bm='DICT_CZJL'"));
        d.setParams({column});
        d.open();
        for (; !d.eof(); d.next()) {
            const QString c = d.fieldByName(QStringLiteral("jdzwmc")).asString().trimmed();
            // The first non-blank jdzwmc wins; later rows fill the caption only while it still
            // equals the column name.
            if (r.caption == column && !c.isEmpty())
                r.caption = c;
            // One row marked √ is enough to show the column.
            r.shown = r.shown || d.fieldByName(QStringLiteral("bz")).asString().trimmed() == QStringLiteral("√");
        }
        d.close();
    } catch (const std::exception&) {
        // A failure hides the column but keeps any caption already read.
        d.close();
        r.shown = false;
    }
    return r;
}
