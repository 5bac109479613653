/*
 * Moves or deletes rows of the packaging tables and shows a message box for each outcome.
 * archives() is a fixed list giving, for each Table value, the source table, the history table and
 * a display name. Move copies a source into its history table and empties the source in one
 * transaction; RunMove wraps it with a result or failure message. For the delivery notes, Count
 * and Delete share one where clause, so RunDelete can count, ask for confirmation and then delete
 * that selection. RunDelete returns -1 on a cancel or a database error.
 */
#include "weylan/packaging/commands/archive.h"

#include "platform/base/msg.h"
#include "platform/db/dataset.h"
#include "platform/db/dbconnection.h"
#include "platform/db/transaction.h"

namespace {
const QString kCaption = QStringLiteral("提示");

// On a server every statement of a transaction normally sees what others committed since the
// one before: the copy and the delete would each see their own set of rows. Pinned to the
// transaction's first snapshot, the delete sees exactly the rows the copy saw; a row another
// station changes meanwhile makes the delete fail (and the whole move with it) instead of being
// lost. The embedded database holds its write lock for the whole transaction.
void pinSnapshot(DbConnection& c)
{
    if (c.kind() == DbKind::Postgres)
        c.execText(QStringLiteral("set transaction isolation level repeatable read"), DbOperation::Save);
}

QString whereOf(PackArchive::Deletion d)
{
    // Marked limits both the count and the delete to rows flagged 标志='1'; any other value selects
    // the whole table.
    return d == PackArchive::Deletion::Marked ? QStringLiteral(" where 标志='1'") : QString();
}
}

const QList<PackArchive::Archive>& PackArchive::archives()
{
    static const QList<Archive> list{
        {Table::DeliveryNotes, QStringLiteral("ArchiveDeliveryNotes"), QStringLiteral("t_pd_packing_check_t"),
         QStringLiteral("t_pd_packing_check_t_his"), QStringLiteral("出货信息")},
        {Table::Products, QStringLiteral("ArchiveProducts"), QStringLiteral("t_base_pd_t"), QStringLiteral("t_base_pd_t_his"),
         QStringLiteral("产品信息")},
        {Table::Boxes, QStringLiteral("ArchiveBoxes"), QStringLiteral("t_box_fbzx_t"), QStringLiteral("t_box_fbzx_t_his"),
         QStringLiteral("装箱信息")},
        {Table::BoxScans, QStringLiteral("ArchiveBoxScans"), QStringLiteral("t_boxsweep_t"),
         QStringLiteral("t_boxsweep_t_his"), QStringLiteral("周转箱扫描信息")},
    };
    return list;
}

const PackArchive::Archive& PackArchive::archive(Table t)
{
    for (const Archive& a : archives())
        if (a.table == t)
            return a;
    // A Table with no entry in the list falls back to the first entry, the delivery notes.
    return archives().front();
}

int PackArchive::Move(DbConnection& c, Table t)
{
    const Archive& a = archive(t);
    Transaction tr(c);
    pinSnapshot(c);
    Dataset q(&c, QStringLiteral("archive"));
    // Copying with select * relies on the history table having the source's columns in the same
    // order.
    q.setSql(QStringLiteral("insert into ") + a.history + QStringLiteral(" select * from ") + a.source);
    const int copied = q.execSql();
    q.setSql(QStringLiteral("delete from ") + a.source);
    const int deleted = q.execSql();
    // Equal counts show that the delete removed what was copied; e.g. 120 copied but 121 deleted
    // throws before the commit, and the message reports both numbers.
    if (deleted != copied)
        throw DbError(QStringLiteral("转存%1时复制了%2行，删除的却是%3行；已撤销。").arg(a.what).arg(copied).arg(deleted),
                      DbOperation::Save);
    tr.commit();
    return copied;
}

int PackArchive::Count(DbConnection& c, Deletion d)
{
    Dataset q(&c, QStringLiteral("archiveCount"));
    q.setSql(QStringLiteral("select count(*) from t_pd_packing_check_t") + whereOf(d));
    q.open();
    // The count query yields one row with one column.
    return int(q.field(0).asInteger());
}

int PackArchive::Delete(DbConnection& c, Deletion d)
{
    Transaction tr(c);
    Dataset q(&c, QStringLiteral("archiveDelete"));
    q.setSql(QStringLiteral("delete from t_pd_packing_check_t") + whereOf(d));
    const int n = q.execSql();
    tr.commit();
    return n;
}

int PackArchive::RunMove(DbConnection& c, Table t)
{
    const Archive& a = archive(t);
    try {
        const int n = Move(c, t);
        // Zero rows is not an error: the move still ran and committed, and only the message
        // differs.
        if (n == 0)
            Msg::box(kCaption, QStringLiteral("%1中没有数据，没有转存。").arg(a.what), Msg::Ok, Msg::Icon::Information);
        else
            Msg::box(kCaption, QStringLiteral("已将%1条%2转存到历史表。").arg(n).arg(a.what), Msg::Ok, Msg::Icon::Information);
        return n;
    } catch (const DbError& e) {
        Msg::box(kCaption, QStringLiteral("转存%1失败，没有删除任何数据。\n%2").arg(a.what, e.userMessage()), Msg::Ok,
                 Msg::Icon::Error);
        // -1 tells the caller the move failed, as distinct from 0 when there was nothing to move.
        return -1;
    }
}

int PackArchive::RunDelete(DbConnection& c, Deletion d)
{
    const bool marked = d == Deletion::Marked;
    try {
        // The count runs before the question so the operator sees how many rows will go; it runs
        // outside the delete's transaction.
        const int n = Count(c, d);
        if (n == 0) {
            Msg::box(kCaption, marked ? QStringLiteral("没有已标记删除的出货信息。") : QStringLiteral("出货信息中没有数据。"),
                     Msg::Ok, Msg::Icon::Information);
            return 0;
        }
        const QString question = marked
            ? QStringLiteral("您确定删除%1条已标记删除的出货信息吗？删除后不能恢复。").arg(n)
            : QStringLiteral("您确定清空全部出货信息（%1条）吗？清空后不能恢复。").arg(n);
        // Any answer but Yes cancels with -1, the same return value as a failure.
        if (Msg::box(kCaption, question, Msg::Yes | Msg::No, Msg::Icon::Question) != Msg::Yes)
            return -1;
        const int removed = Delete(c, d);
        // The reported number comes from the delete itself, which can differ from the count shown
        // in the question if rows changed between the two statements.
        Msg::box(kCaption, QStringLiteral("已删除%1条出货信息。").arg(removed), Msg::Ok, Msg::Icon::Information);
        return removed;
    } catch (const DbError& e) {
        Msg::box(kCaption, QStringLiteral("删除出货信息失败，没有删除任何数据。\n%1").arg(e.userMessage()), Msg::Ok,
                 Msg::Icon::Error);
        return -1;
    }
}
