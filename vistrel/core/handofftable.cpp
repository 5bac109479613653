/*
 * Lists and deletes rows of the hand-off table through a shared DbConnection, and calls connect()
 * before each query so that a closed connection is reopened.
 */
#include "vistrel/core/handofftable.h"

#include "platform/base/handoff.h"
#include "platform/db/dataset.h"
#include "platform/db/dbconnection.h"
#include "platform/db/dberror.h"
#include "platform/db/sqlitefile.h"

void HandoffTable::connect()
{
    if (!m_connection)
        throw DatasetError(QStringLiteral("没有连接到交接数据库"));
    // A SQLite handle whose file has moved is closed so that the open below reaches the file now
    // at the path.
    if (m_connection->connected() && m_connection->kind() == DbKind::Sqlite && SqliteFile::hasMoved(m_connection->db()))
        m_connection->close();
    if (!m_connection->connected())
        m_connection->open();
}

QList<HandoffRow> HandoffTable::firstRows(int limit)
{
    connect();
    Dataset rs(m_connection, QStringLiteral("rsSnapshot"));
    rs.setSql(QStringLiteral("select id, SN from ") + Handoff::kTable + QStringLiteral(" order by id limit ?"));
    // qMax keeps the SQL limit at least 1; the loop also stops at limit, so a limit of 0 or less
    // returns no rows.
    rs.addParam(qMax(1, limit));
    rs.open();
    QList<HandoffRow> rows;
    for (rs.first(); !rs.eof() && rows.size() < limit; rs.next()) {
        HandoffRow r;
        r.id = rs.fieldByName(QStringLiteral("id")).asInteger();
        const Field sn = rs.fieldByName(QStringLiteral("SN"));
        r.sn = sn.isNull() ? QString() : sn.asString();
        r.snMissing = r.sn.isEmpty();
        rows << r;
    }
    return rows;
}

bool HandoffTable::remove(const HandoffRow& row)
{
    connect();
    Dataset rs(m_connection, QStringLiteral("rsSnapshot"));
    // coalesce makes a null SN and an empty one match each other; the subquery protects the
    // smallest id, so the first row is never deleted.
    rs.setSql(QStringLiteral("delete from ") + Handoff::kTable + QStringLiteral(" where id = ? and coalesce(SN, '') = coalesce(?, '') and id <> (select min(id) from ")
               + Handoff::kTable + QStringLiteral(")"));
    rs.addParam(row.id);
    rs.addParam(row.sn);
    // True only when a row was actually deleted.
    return rs.execSql() > 0;
}
