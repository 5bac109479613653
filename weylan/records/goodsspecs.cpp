/*
 * Keeps the specifications (规格) of a goods name in dict_gg. Each call opens its own Dataset on the
 * shared connection. Listing and lookup let database errors through to the caller. Saving and
 * deleting return a message to show, which is empty on success, and never throw for a database
 * failure.
 */
#include "weylan/records/goodsspecs.h"

#include "platform/db/dataset.h"
#include "platform/db/dberror.h"

namespace {
// The message is `what` followed by the DbError's message, or by what() read as UTF-8 for any
// other exception.
QString failure(const QString& what, const std::exception& e)
{
    const auto* db = dynamic_cast<const DbError*>(&e);
    return what + (db ? db->message() : QString::fromUtf8(e.what()));
}

// Only 序号 is trimmed. 品名 and 规格 come back exactly as stored.
GoodsSpecs::Spec specOf(const Dataset& q)
{
    return {q.fieldByName(QStringLiteral("序号")).asString().trimmed(), q.fieldByName(QStringLiteral("品名")).asString(),
            q.fieldByName(QStringLiteral("规格")).asString()};
}

// Whitespace is ignored, so "7 " parses to 7. Empty or non-digit text sets ok to false.
qlonglong number(const QString& no, bool* ok)
{
    return no.trimmed().toLongLong(ok);
}
}

QList<GoodsSpecs::Spec> GoodsSpecs::of(const QString& goodsName) const
{
    Dataset q(&m_conn, QStringLiteral("specs"));
    q.setSql(QStringLiteral("select 序号, 品名, 规格 from dict_gg where 品名=? order by 序号"));
    q.addParam(goodsName.trimmed());
    q.open();
    QList<Spec> out;
    for (q.first(); !q.eof(); q.next())
        out << specOf(q);
    return out;
}

std::optional<GoodsSpecs::Spec> GoodsSpecs::row(const QString& no) const
{
    // An unparsable number returns nothing, without a query.
    bool ok = false;
    const qlonglong n = number(no, &ok);
    if (!ok)
        return std::nullopt;
    Dataset q(&m_conn, QStringLiteral("specs"));
    q.setSql(QStringLiteral("select 序号, 品名, 规格 from dict_gg where 序号=?"));
    q.addParam(n);
    q.open();
    // No row carries that number.
    if (q.isEmpty())
        return std::nullopt;
    return specOf(q);
}

QString GoodsSpecs::save(const QString& no, const QString& goodsName, const QString& spec) const
{
    // Validation comes first, the name before the specification, so an empty name is reported even
    // when the specification is empty too.
    const QString name = goodsName.trimmed();
    if (name.isEmpty())
        return QStringLiteral("品名不能为空，请输入!");
    if (spec.trimmed().isEmpty())
        return QStringLiteral("规格不能为空，请输入!");
    try {
        Dataset q(&m_conn, QStringLiteral("specs"));
        // No number means a new row. The database gives its 序号, and both texts are saved trimmed.
        if (no.trimmed().isEmpty()) {
            q.setSql(QStringLiteral("insert into dict_gg(品名,规格) values(?,?)"));
            q.setParams({name, spec.trimmed()});
            q.execSql();
            return QString();
        }
        bool ok = false;
        const qlonglong n = number(no, &ok);
        if (!ok)
            return QStringLiteral("保存失败：序号不是数字");
        // Only 规格 changes. The 品名 condition keeps a number that now belongs to another goods name
        // from being overwritten; 0 rows affected turns into the message below.
        q.setSql(QStringLiteral("update dict_gg set 规格=? where 序号=? and 品名=?"));
        q.setParams({spec.trimmed(), n, name});
        if (q.execSql() == 0)
            return QStringLiteral("保存失败：该规格不属于品名“") + name + QStringLiteral("”或已被删除");
    } catch (const std::exception& e) {
        return failure(QStringLiteral("保存失败："), e);
    }
    return QString();
}

QString GoodsSpecs::remove(const QString& no) const
{
    // A bad number is reported without touching the database.
    bool ok = false;
    const qlonglong n = number(no, &ok);
    if (!ok)
        return QStringLiteral("删除失败：序号不是数字");
    try {
        // The row is deleted by number alone, whatever its 品名.
        Dataset q(&m_conn, QStringLiteral("specs"));
        q.setSql(QStringLiteral("delete from dict_gg where 序号=?"));
        q.addParam(n);
        if (q.execSql() == 0)
            return QStringLiteral("删除失败：该规格已被删除");
    } catch (const std::exception& e) {
        return failure(QStringLiteral("删除失败："), e);
    }
    return QString();
}
