/*
 * Reads the eight picture columns of one ticket row, found either by its 流水号 or by its 磅单号,
 * through one shared reader. The select of 图片1 to 图片8 is run with one bound value, and the first
 * row's columns are copied in order into the array.
 */
#include "weylan/weighing/ticketpictures.h"

#include "platform/db/dataset.h"
#include "platform/db/sqltext.h"

namespace {
QString pictureColumns()
{
    QStringList c;
    for (int i = 1; i <= 8; ++i)
        c << QStringLiteral("图片%1").arg(i);
    return c.join(QLatin1Char(','));
}

TicketPictures::Pictures read(DbConnection& c, const QString& sql, const QVariant& value)
{
    Dataset q(&c, QStringLiteral("TicketPictures"));
    q.setSql(sql);
    q.setParams({value});
    q.open();
    TicketPictures::Pictures p;
    // With no matching row, all eight entries stay default-constructed empty byte arrays, the same
    // as a ticket whose cameras took nothing.
    if (!q.isEmpty())
        for (int i = 0; i < 8; ++i)
            p[size_t(i)] = q.field(i).asBytes();
    q.close();
    return p;
}
}

TicketPictures::Pictures TicketPictures::ofKey(DbConnection& c, qlonglong key, const QString& table)
{
    return read(c, QStringLiteral("select ") + pictureColumns() + QStringLiteral(" from ") + table + QStringLiteral(" where 流水号=?"), key);
}

TicketPictures::Pictures TicketPictures::ofTicket(DbConnection& c, const QString& ticketNo, const QString& table)
{
    return read(c,
                QStringLiteral("select ") + pictureColumns() + QStringLiteral(" from ") + table
                    + QStringLiteral(" where 磅单号=? order by 流水号 desc ") + SqlText::limit(1),
                ticketNo);
}
