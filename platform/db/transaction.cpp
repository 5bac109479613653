#include "platform/db/transaction.h"

#include <QSqlError>
#include <QSqlQuery>

Transaction::Transaction(DbConnection& c)
    : m_conn(c)
{
    if (!c.configured())
        throw DatasetError(QStringLiteral("数据库连接未打开"), DbOperation::Save, DbFailure::NotOpen);
    c.ready(DbOperation::Save);
    // on a server, each statement of the transaction waits for another session's lock at most
    // the connection's lock wait
    run(c.kind() == DbKind::Sqlite ? QStringLiteral("BEGIN IMMEDIATE")
                                   : QStringLiteral("BEGIN; SET LOCAL lock_timeout = %1").arg(c.lockWaitMs()));
    m_open = true;
    c.setInTransaction(true);
}

Transaction::~Transaction()
{
    if (m_open) {
        try {
            rollback();
        } catch (...) {
        }
    }
}

void Transaction::run(const QString& sql)
{
    DbConnection::Watch watch(m_conn);
    if (m_conn.kind() == DbKind::Sqlite) {
        // the same few texts on every save: compiled once per connection and run by the
        // database's library itself, reset after each run
        DbConnection::KeptRows none;
        if (m_conn.runKeptByLibrary(sql, {}, DbOperation::Save, &none))
            return;
        QSqlQuery& kept = m_conn.keptStatement(sql, DbOperation::Save);
        const bool ok = kept.exec();
        const QSqlError error = kept.lastError();
        kept.finish();
        if (!ok)
            m_conn.fail(error, DbOperation::Save, sql);
        return;
    }
    QSqlQuery q(m_conn.db());
    if (!q.exec(sql))
        m_conn.fail(q.lastError(), DbOperation::Save, sql);
}

void Transaction::commit()
{
    if (!m_open)
        return;
    run(QStringLiteral("COMMIT"));
    m_open = false;
    m_conn.setInTransaction(false);
}

void Transaction::rollback()
{
    if (!m_open)
        return;
    m_open = false;
    m_conn.setInTransaction(false);
    if (!m_conn.broken()) // a broken session's transaction ended with it
        run(QStringLiteral("ROLLBACK"));
}
