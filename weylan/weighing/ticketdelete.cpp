/*
 * Deletes weighing tickets by their serial keys under the operator's rights 107 and 108. remove
 * parses and de-duplicates the keys. Then, in one transaction, it reads each ticket's finished
 * flag and deletes the ticket, sorting every key into deleted, refused, missing or invalid. A
 * database error empties those lists and is logged.
 */
#include "weylan/weighing/ticketdelete.h"

#include "platform/db/dataset.h"
#include "platform/db/dberror.h"
#include "platform/db/sqltext.h"
#include "weylan/core/mdpublic.h"
#include "weylan/core/menurights.h"

TicketDelete::Rights TicketDelete::rightsOf(Dataset& d, const QString& opNo)
{
    Rights r;
    r.any = HasFunctionRight(d, QStringLiteral("107"), opNo);
    r.unfinished = HasFunctionRight(d, QStringLiteral("108"), opNo);
    return r;
}

TicketDelete::TicketDelete(DbConnection& main, const QString& table)
    : m_main(main), m_table(table)
{
}

TicketDelete::Outcome TicketDelete::remove(const QStringList& keys, const Rights& rights)
{
    Outcome out;
    out.ok = true;
    QList<qlonglong> wanted;
    for (const QString& text : keys) {
        bool ok = false;
        // The text is trimmed before parsing, so " 12 " gives 12, while "12a" or an empty text
        // goes to invalid. A repeated key is kept once, in the order first seen.
        const qlonglong key = text.trimmed().toLongLong(&ok);
        if (!ok)
            out.invalid << text;
        else if (!wanted.contains(key))
            wanted << key;
    }
    // Without either right, every parsed key is refused before the database is touched.
    if (rights.none()) {
        out.refused = wanted;
        return out;
    }
    if (wanted.isEmpty())
        return out;
    try {
        Transaction t(m_main);
        Dataset q(&m_main, QStringLiteral("ticketDelete"));
        for (qlonglong key : wanted) {
            // the table is one of the program's ticket tables, never typed text
            q.setSql(QStringLiteral("select 是否完成 from %1 where 流水号=?").arg(m_table) + SqlText::forUpdate(m_main.kind()));
            q.addParam(key);
            q.open();
            if (q.isEmpty()) {
                out.missing << key;
                continue;
            }
            // Only a trimmed 否 counts as unfinished. Any other flag, an empty one included, is
            // treated as finished, so right 108 alone refuses it.
            const bool unfinished = q.field(0).asString().trimmed() == QStringLiteral("否");
            q.close();
            if (!rights.any && !unfinished) {
                out.refused << key;
                continue;
            }
            q.setSql(QStringLiteral("delete from %1 where 流水号=?").arg(m_table));
            q.addParam(key);
            // A delete that changes no row reports the key as missing.
            if (q.execSql() > 0)
                out.deleted << key;
            else
                out.missing << key;
        }
        t.commit();
    } catch (const DbError& e) {
        out.ok = false;
        out.message = e.message();
        out.deleted.clear();
        out.refused.clear();
        out.missing.clear();
        WriteErrorLog(e.message(), QStringLiteral("TicketDelete"), QStringLiteral("删除称重数据失败，未删除任何记录"));
    }
    return out;
}
