/*
 * Reads and writes rows of dict_pz, one Dataset per call, binding every value as a parameter and
 * matching trimmed plates against trim(编号). read runs the select and returns the tare of the first
 * row. With lock it appends the connection's for-update clause, so store and insert hold the row
 * inside their Transaction between the check and the write. store validates its input, checks the
 * rights, then updates or inserts and commits; each refusal returns before the commit.
 */
#include "weylan/weighing/storedtares.h"

#include "platform/base/numtext.h"
#include "platform/db/dataset.h"
#include "platform/db/sqltext.h"

namespace {
std::optional<QString> read(DbConnection& c, Dataset& q, const QString& plate, bool lock)
{
    q.close();
    // The locking clause comes from SqlText for the connection's database kind.
    q.setSql(QStringLiteral("select 皮重 from dict_pz where trim(编号)=?") + (lock ? SqlText::forUpdate(c.kind()) : QString()));
    q.setParams({plate.trimmed()});
    q.open();
    std::optional<QString> tare;
    // Only the first row's tare is taken; no row gives no value.
    if (!q.isEmpty())
        tare = q.field(0).asString();
    q.close();
    return tare;
}

int exec(Dataset& q, const QString& sql, const QVariantList& params)
{
    q.close();
    q.setSql(sql);
    q.setParams(params);
    return q.execSql();
}

const QString kInsert = QStringLiteral("insert into dict_pz(编号,皮重,记录时间) values(?,?,?)");
const QString kUpdate = QStringLiteral("update dict_pz set 皮重=?,记录时间=? where trim(编号)=?");
}

StoredTares::StoredTares(DbConnection& c)
    : m_c(c)
{
}

std::optional<QString> StoredTares::lookup(const QString& plate)
{
    Dataset q(&m_c, QStringLiteral("StoredTares"));
    return read(m_c, q, plate, false);
}

StoredTares::Result StoredTares::store(const QString& plate, const QString& tare, const QString& time, bool mayAdd,
                                       bool mayChange)
{
    const QString p = plate.trimmed(), t = tare.trimmed();
    // The checks run in order (plate, tare, number), and each names the field the screen should
    // focus.
    if (p.isEmpty())
        return {Action::None, QStringLiteral("车号不能为空，请输入!"), QStringLiteral("车号")};
    if (t.isEmpty())
        return {Action::None, QStringLiteral("皮重重量不能为空，请输入!"), QStringLiteral("皮重")};
    bool ok = false;
    // The tare must parse and be above zero: "0" or "-5" is refused. The trimmed text, not the
    // parsed value, is what gets stored.
    const double value = NumText::toFloat(t, &ok);
    if (!ok || value <= 0)
        return {Action::None, QStringLiteral("皮重“") + t + QStringLiteral("”不是有效的重量，请重新输入!"), QStringLiteral("皮重")};

    Dataset q(&m_c, QStringLiteral("StoredTares"));
    Transaction tx(m_c);
    const bool exists = read(m_c, q, p, true).has_value();
    // Which right is needed depends on the locked lookup: changing a row needs mayChange, a new
    // plate needs mayAdd.
    if (exists && !mayChange)
        return {Action::None, QStringLiteral("您没有修改存皮的权限，皮重未保存!"), QString()};
    if (!exists && !mayAdd)
        return {Action::None, QStringLiteral("您没有存皮的权限，皮重未保存!"), QString()};
    if (exists)
        exec(q, kUpdate, {t, time, p});
    else
        exec(q, kInsert, {p, t, time});
    tx.commit();
    return {exists ? Action::Updated : Action::Inserted, QString(), QString()};
}

bool StoredTares::insert(const QString& plate, const QString& tare, const QString& time)
{
    Dataset q(&m_c, QStringLiteral("StoredTares"));
    Transaction tx(m_c);
    // Unlike store, this checks no rights and does not validate the tare; an existing row returns
    // false before the commit.
    if (read(m_c, q, plate, true))
        return false;
    exec(q, kInsert, {plate.trimmed(), tare.trimmed(), time});
    tx.commit();
    return true;
}

bool StoredTares::update(const QString& plate, const QString& tare, const QString& time)
{
    Dataset q(&m_c, QStringLiteral("StoredTares"));
    // Runs without a transaction; zero affected rows, meaning no such plate, gives false.
    return exec(q, kUpdate, {tare.trimmed(), time, plate.trimmed()}) > 0;
}

bool StoredTares::remove(const QString& plate)
{
    Dataset q(&m_c, QStringLiteral("StoredTares"));
    return exec(q, QStringLiteral("delete from dict_pz where trim(编号)=?"), {plate.trimmed()}) > 0;
}
