/*
 * Reads and writes the 规格 rows of dict_gg for one goods name, each call through its own Dataset on
 * the shared connection. `of` and `row` let database errors through to the caller. `save` and
 * `remove` turn both bad input and database failures into a message to show, which is empty on
 * success. A row belongs to a goods item only through its trimmed 品名 text.
 */
#include "weylan/records/goodsgrades.h"

#include "platform/db/dataset.h"
#include "platform/db/dberror.h"

namespace {
// A DbError contributes its own message; any other exception contributes its what() text, read as
// UTF-8. `what` is put in front, e.g. 保存失败： followed by the database's message.
QString failure(const QString& what, const std::exception& e)
{
    const auto* db = dynamic_cast<const DbError*>(&e);
    return what + (db ? db->message() : QString::fromUtf8(e.what()));
}

// 序号 is trimmed so that it can be shown and parsed like edit text. 品名 and 规格 are kept exactly as
// stored.
GoodsGrades::Grade gradeOf(const Dataset& q)
{
    return {q.fieldByName(QStringLiteral("序号")).asString().trimmed(), q.fieldByName(QStringLiteral("品名")).asString(),
            q.fieldByName(QStringLiteral("规格")).asString()};
}

// Surrounding spaces are ignored: " 12 " gives 12 with ok true, while "" or "12a" set ok false.
qlonglong number(const QString& no, bool* ok)
{
    return no.trimmed().toLongLong(ok);
}
}

QList<GoodsGrades::Grade> GoodsGrades::of(const QString& goodsName) const
{
    Dataset q(&m_conn, QStringLiteral("grades"));
    q.setSql(QStringLiteral("select 序号, 品名, 规格 from dict_gg where 品名=? order by 序号"));
    q.addParam(goodsName.trimmed());
    q.open();
    QList<Grade> out;
    for (q.first(); !q.eof(); q.next())
        out << gradeOf(q);
    return out;
}

std::optional<GoodsGrades::Grade> GoodsGrades::row(const QString& no) const
{
    // A number that does not parse gives nothing, without running a query.
    bool ok = false;
    const qlonglong n = number(no, &ok);
    if (!ok)
        return std::nullopt;
    Dataset q(&m_conn, QStringLiteral("grades"));
    q.setSql(QStringLiteral("select 序号, 品名, 规格 from dict_gg where 序号=?"));
    q.addParam(n);
    q.open();
    if (q.isEmpty())
        return std::nullopt;
    return gradeOf(q);
}

QString GoodsGrades::save(const QString& no, const QString& goodsName, const QString& grade) const
{
    const QString name = goodsName.trimmed();
    // The checks run in order: the goods name first, then the grade, both before any database
    // work.
    if (name.isEmpty())
        return QStringLiteral("品名不能为空，请输入!");
    if (grade.trimmed().isEmpty())
        return QStringLiteral("规格不能为空，请输入!");
    try {
        Dataset q(&m_conn, QStringLiteral("grades"));
        // An empty number means a new row, and 序号 is left for the database to give. The goods name
        // and the grade are stored trimmed.
        if (no.trimmed().isEmpty()) {
            q.setSql(QStringLiteral("insert into dict_gg(品名,规格) values(?,?)"));
            q.setParams({name, grade.trimmed()});
            q.execSql();
            return QString();
        }
        bool ok = false;
        const qlonglong n = number(no, &ok);
        if (!ok)
            return QStringLiteral("保存失败：序号不是数字");
        // The update also requires 品名 to match. A number that belongs to another goods item, or
        // one already deleted, changes 0 rows and gets the message below.
        q.setSql(QStringLiteral("update dict_gg set 规格=? where 序号=? and 品名=?"));
        q.setParams({grade.trimmed(), n, name});
        if (q.execSql() == 0)
            return QStringLiteral("保存失败：该规格不属于品名“") + name + QStringLiteral("”或已被删除");
    } catch (const std::exception& e) {
        return failure(QStringLiteral("保存失败："), e);
    }
    return QString();
}

// Deletes by number alone, without checking 品名. 0 rows affected means the row was already gone.
QString GoodsGrades::remove(const QString& no) const
{
    bool ok = false;
    const qlonglong n = number(no, &ok);
    if (!ok)
        return QStringLiteral("删除失败：序号不是数字");
    try {
        Dataset q(&m_conn, QStringLiteral("grades"));
        q.setSql(QStringLiteral("delete from dict_gg where 序号=?"));
        q.addParam(n);
        if (q.execSql() == 0)
            return QStringLiteral("删除失败：该规格已被删除");
    } catch (const std::exception& e) {
        return failure(QStringLiteral("删除失败："), e);
    }
    return QString();
}
