#include "vistrel/core/handofftable.h"

#include "platform/db/dataset.h"
#include "platform/db/dbconnection.h"
#include "platform/db/dberror.h"

void HandoffTable::connect()
{
    if (!m_connection)
        throw DatasetError(QStringLiteral("没有连接到交接数据库"));
    if (!m_connection->connected())
        m_connection->open();
}

HandoffHead HandoffTable::head()
{
    connect();
    Dataset rs(m_connection, QStringLiteral("rsSnapshot"));
    rs.setSql(QStringLiteral("select id, SN from tab_curbangdan order by id limit 2"));
    rs.open();
    HandoffHead h;
    for (rs.first(); !rs.eof() && h.rows < 2; rs.next()) {
        HandoffRow r;
        r.id = rs.fieldByName(QStringLiteral("id")).asInteger();
        const Field sn = rs.fieldByName(QStringLiteral("SN"));
        r.sn = sn.isNull() ? QString() : sn.asString();
        r.snMissing = r.sn.isEmpty();
        (h.rows == 0 ? h.first : h.second) = r;
        ++h.rows;
    }
    return h;
}

bool HandoffTable::remove(qlonglong id)
{
    connect();
    Dataset rs(m_connection, QStringLiteral("rsSnapshot"));
    rs.setSql(QStringLiteral("delete from tab_curbangdan where id = ? and id <> (select min(id) from tab_curbangdan)"));
    rs.addParam(id);
    return rs.execSql() > 0;
}
