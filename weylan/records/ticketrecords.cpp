/*
 * Runs the record screens' statements against one ticket table named at construction, addressing
 * tickets by 流水号 with every value bound and only table and column names written into the SQL text.
 * update is the single write path for values: recompute reads stored weights through read, hands
 * them to RecomputeTicketWeights and writes the result back through update, where bindable turns
 * number-column texts into doubles. moveFinished reads from the live table whatever table was
 * given, copying and deleting in chunks inside one transaction that is committed only after every
 * chunk matched its expected row count.
 */
#include "weylan/records/ticketrecords.h"

#include "platform/db/dataset.h"
#include "platform/db/dberror.h"
#include "platform/db/sqltext.h"
#include "weylan/records/ticketweights.h"

namespace {
// The source of moveFinished, whatever table this object was built on.
const QString kLiveTable = QStringLiteral("dict_czjl_first");
const QString kKey = QStringLiteral("流水号");
// Keys bound per statement (well below the bound-value limit of every database used).
constexpr int kChunk = 500;

// Produces the comma-joined markers of an IN list; 3 gives "?,?,?".
QString placeholders(int n)
{
    QStringList p;
    for (int i = 0; i < n; ++i)
        p << QStringLiteral("?");
    return p.join(',');
}

// Leaves other columns as they are; for number columns a text is trimmed and parsed, blank or null
// becomes 0.0, "abc" in 毛重 raises DatasetError naming the column, and any other non-null type
// passes through.
QVariant bindable(const QString& column, const QVariant& value)
{
    if (!TicketNumberColumns().contains(column))
        return value;
    if (value.typeId() == QMetaType::QString) {
        const QString t = value.toString().trimmed();
        if (t.isEmpty())
            return 0.0;
        bool ok = false;
        const double v = t.toDouble(&ok);
        if (!ok)
            throw DatasetError(column + QStringLiteral("：“") + t + QStringLiteral("”不是数字"));
        return v;
    }
    return value.isNull() ? QVariant(0.0) : value;
}
}

int TicketRecords::remove(const QList<qlonglong>& keys)
{
    // Deletes run one key at a time and a key with no row adds 0; the commit follows only after
    // every delete ran.
    Transaction tx(m_conn);
    Dataset d(&m_conn, QStringLiteral("records_delete"));
    int deleted = 0;
    for (qlonglong key : keys) {
        d.setSql(QStringLiteral("delete from ") + m_table + QStringLiteral(" where ") + kKey + QStringLiteral("=?"));
        d.addParam(key);
        deleted += d.execSql();
    }
    tx.commit();
    return deleted;
}

void TicketRecords::update(qlonglong key, const QVariantMap& values)
{
    if (values.isEmpty())
        return;
    QStringList sets;
    QVariantList params;
    // The map is iterated in key order; SET clauses and parameters are built in the same pass, so
    // each marker lines up with its value.
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        sets << it.key() + QStringLiteral("=?");
        params << bindable(it.key(), it.value());
    }
    // The key goes last to fill the WHERE marker.
    params << key;
    Dataset d(&m_conn, QStringLiteral("records_update"));
    d.setSql(QStringLiteral("update ") + m_table + QStringLiteral(" set ") + sets.join(',') + QStringLiteral(" where ")
             + kKey + QStringLiteral("=?"));
    d.setParams(params);
    // Anything but exactly one changed row counts as the ticket being gone.
    if (d.execSql() != 1)
        throw DatasetError(QStringLiteral("该称重记录已不存在（流水号 ") + QString::number(key) + QStringLiteral("）"));
}

TicketWeightResult TicketRecords::recompute(qlonglong key, const QSet<QString>& shown)
{
    const QString gross = QStringLiteral("毛重"), tare = QStringLiteral("皮重"), pack = QStringLiteral("包装物重量"),
                  deduction = QStringLiteral("另扣量"), net = QStringLiteral("净重"), settlement = QStringLiteral("结算重量");
    const QString unit = QStringLiteral("重量单位"), capitals = QStringLiteral("备用字段7");
    const QVariantMap v = read(key, {gross, tare, pack, deduction, settlement, unit});
    if (v.isEmpty())
        throw DatasetError(QStringLiteral("该称重记录已不存在（流水号 ") + QString::number(key) + QStringLiteral("）"));
    // A null column becomes empty text, which the weight computation counts as 0.
    auto text = [&v](const QString& c) { return v.value(c).isNull() ? QString() : v.value(c).toString(); };
    TicketWeightInput in{text(gross),          text(tare),      text(pack),
                         text(deduction),      shown.contains(pack), shown.contains(deduction),
                         shown.contains(settlement), text(settlement), text(unit)};
    const TicketWeightResult r = RecomputeTicketWeights(in);
    // A negative net leaves the stored ticket untouched.
    if (!r.write)
        return r;
    // 净重 and 备用字段7 are always written together; 结算重量 only when the list shows it, so a hidden
    // settlement keeps its stored value.
    QVariantMap out{{net, r.net}, {capitals, r.capitals}};
    if (r.writeSettlement)
        out.insert(settlement, r.settlement);
    update(key, out);
    return r;
}

QVariantMap TicketRecords::read(qlonglong key, const QStringList& columns)
{
    QVariantMap values;
    Dataset d(&m_conn, QStringLiteral("records_read"));
    d.setSql(QStringLiteral("select ") + columns.join(',') + QStringLiteral(" from ") + m_table + QStringLiteral(" where ")
             + kKey + QStringLiteral("=?"));
    d.addParam(key);
    d.open();
    if (d.isEmpty())
        return values;
    // Values are taken by position, matching the order of `columns` in the select list.
    for (int i = 0; i < columns.size(); ++i)
        values.insert(columns[i], d.field(i).value());
    return values;
}

QVector<QByteArray> TicketRecords::photos(qlonglong key)
{
    QStringList columns;
    // Always eight entries; a null or missing picture gives an empty byte array.
    for (int i = 1; i <= 8; ++i)
        columns << QStringLiteral("图片") + QString::number(i);
    const QVariantMap v = read(key, columns);
    QVector<QByteArray> pictures;
    for (const QString& c : columns)
        pictures << v.value(c).toByteArray();
    return pictures;
}

int TicketRecords::moveFinished()
{
    Transaction tx(m_conn);
    Dataset d(&m_conn, QStringLiteral("records_move"));
    // the finished tickets as they stand now; on a server they stay locked until the end, so
    // no other station changes or removes them between the copy and the delete
    d.setSql(QStringLiteral("select ") + kKey + QStringLiteral(" from ") + kLiveTable
             + QStringLiteral(" where 是否完成=? order by ") + kKey + QStringLiteral(" asc")
             + SqlText::forUpdate(m_conn.kind()));
    d.addParam(QStringLiteral("是"));
    d.open();
    QList<qlonglong> keys;
    // Keys are gathered before any copy, so the chunks below work on this fixed set.
    for (d.first(); !d.eof(); d.next())
        keys << d.field(0).asInteger();
    d.close();

    // The key is left out of the column list, so the target table assigns its own.
    const QString columns = MovedColumns().join(',');
    // Works in slices of kChunk keys: 1203 finished tickets run as 500, 500 and 203.
    for (int at = 0; at < keys.size(); at += kChunk) {
        const QList<qlonglong> part = keys.mid(at, kChunk);
        QVariantList params;
        for (qlonglong k : part)
            params << k;
        // The same IN clause drives the copy and the delete, so only the keys just copied are
        // removed.
        const QString in = QStringLiteral(" where ") + kKey + QStringLiteral(" in (") + placeholders(int(part.size()))
                           + QStringLiteral(")");
        d.setSql(QStringLiteral("insert into ") + m_table + QStringLiteral("(") + columns + QStringLiteral(") select ")
                 + columns + QStringLiteral(" from ") + kLiveTable + in + QStringLiteral(" order by ") + kKey
                 + QStringLiteral(" asc"));
        d.setParams(params);
        const int copied = d.execSql();
        // A short copy aborts before its delete and before the commit.
        if (copied != part.size())
            throw DatasetError(QStringLiteral("复制的记录数（") + QString::number(copied) + QStringLiteral("）与待移动的记录数（")
                               + QString::number(part.size()) + QStringLiteral("）不符"));
        d.setSql(QStringLiteral("delete from ") + kLiveTable + in);
        d.setParams(params);
        const int deleted = d.execSql();
        if (deleted != part.size())
            throw DatasetError(QStringLiteral("删除的记录数（") + QString::number(deleted) + QStringLiteral("）与已复制的记录数（")
                               + QString::number(part.size()) + QStringLiteral("）不符"));
    }
    tx.commit();
    // The count is of the keys read at the start, each confirmed copied and deleted.
    return int(keys.size());
}

const QStringList& TicketRecords::MovedColumns()
{
    // Built once on first call; this order is the order of both the INSERT and the SELECT column
    // lists.
    static const QStringList columns = [] {
        QStringList c = QStringLiteral(
                            "称重时间2,称重时间1,称重日期,磅单号,车号,业务类别,品名,规格,供货单位,运货单位,提货单位,重量单位,"
                            "毛重,净重,包装物重量,另扣量,结算重量,件数,单价,金额,司磅员1,司磅员2,秤号1,秤号2,计划单号,任务号,"
                            "备注,原皮重,发货人,执行标准,单件重量,货位,班次,钢号,批号,货物重量,皮重,货物数量,监督人,收货员,"
                            "驾驶员,发货员,水份,含油,杂质,另增")
                            .split(',');
        for (int i = 1; i <= 10; ++i)
            c << QStringLiteral("备用字段") + QString::number(i);
        c << QStringLiteral("计划数量") << QStringLiteral("已完成") << QStringLiteral("将完成") << QStringLiteral("剩余")
          << QStringLiteral("是否完成");
        for (int i = 1; i <= 8; ++i)
            c << QStringLiteral("图片") + QString::number(i);
        // the sample values travel with the ticket too: the archive row carries every value
        c << QStringLiteral("样本重量") << QStringLiteral("样本数量");
        return c;
    }();
    return columns;
}

QSet<QString> TicketRecords::ShownColumns(DbConnection& connection)
{
    QSet<QString> shown;
    Dataset d(&connection, QStringLiteral("records_shown"));
    d.setSql(QStringLiteral("select jdywmc from dict_sz where bm=? and bz=?"));
    d.setParams({QStringLiteral("DICT_CZJL"), QStringLiteral("√")});
    d.open();
    // Names are trimmed, so padded dictionary entries still match column names.
    for (d.first(); !d.eof(); d.next())
        shown.insert(d.field(0).asString().trimmed());
    return shown;
}
