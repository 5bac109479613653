#include "platform/db/writebatch.h"

#include "platform/db/dataset.h"
#include "platform/db/dbconnection.h"
#include "platform/db/sqlitefile.h"

void WriteBatch::add(const QString& sql, const QVariantList& params, bool returnsValue)
{
    m_writes.append({sql, params, returnsValue, QString()});
}

void WriteBatch::addInsert(const QString& sql, const QVariantList& params, const QString& keyColumn)
{
    m_writes.append({sql, params, true, keyColumn});
}

QVariantList WriteBatch::run(Dataset& q) const
{
    QVariantList results;
    if (q.connection()->kind() != DbKind::Postgres) {
        for (const Write& w : m_writes) {
            q.close();
            q.setSql(w.sql);
            q.setParams(w.params);
            if (!w.keyColumn.isEmpty()) {
                // the key column is the row's number there: the number of the row just inserted
                const int inserted = q.execSql();
                const std::optional<qlonglong> key = SqliteFile::lastInsertRowid(q.connection()->db());
                results << (inserted == 1 && key ? QVariant(*key) : QVariant());
            } else if (w.returnsValue) {
                q.open();
                results << (q.isEmpty() ? QVariant() : q.field(0).value());
                q.close();
            } else {
                results << q.execSql();
            }
        }
        return results;
    }

    // with w0 as (<write> returning ...), w1 as (<write> returning 1), ...
    // select (select * from w0 limit 1), (select count(*) from w1), ...
    QString with, select;
    QVariantList params;
    for (int i = 0; i < m_writes.size(); ++i) {
        const Write& w = m_writes[i];
        const QString sql = w.keyColumn.isEmpty() ? w.sql : w.sql + QStringLiteral(" returning ") + w.keyColumn;
        // the values are checked per write, as a statement of its own would be (naming its columns)
        Dataset::checkValues(*q.connection(), DbOperation::Save, sql, w.params);

        const QString name = QStringLiteral("w%1").arg(i);
        with += (i ? QStringLiteral(", ") : QStringLiteral("with ")) + name + QStringLiteral(" as (") + sql
            + (w.returnsValue ? QString() : QStringLiteral(" returning 1")) + QLatin1Char(')');
        select += (i ? QStringLiteral(", ") : QStringLiteral(" select "))
            + (w.returnsValue ? QStringLiteral("(select * from %1 limit 1)") : QStringLiteral("(select count(*) from %1)")).arg(name);
        params << w.params;
    }
    q.close();
    q.setSql(with + select);
    q.setParams(params);
    q.open();
    for (int i = 0; i < m_writes.size(); ++i) {
        const QVariant v = q.isEmpty() ? QVariant() : q.field(i).value();
        results << (m_writes[i].returnsValue ? v : QVariant(v.toInt()));
    }
    q.close();
    return results;
}
