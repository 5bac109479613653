#include "platform/db/dbconnection.h"

#include "platform/db/answerwatchdog.h"
#include "platform/db/connectionstring.h"
#include "platform/db/sqlitefile.h"

#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <libpq-fe.h>
#include <sqlite3.h>

namespace {
PGconn* pgHandle(const QSqlDatabase& db)
{
    if (!db.isOpen() || !db.driver())
        return nullptr;
    const QVariant v = db.driver()->handle();
    // the driver names the type by its structure
    if (!v.isValid() || (qstrcmp(v.typeName(), "PGconn*") != 0 && qstrcmp(v.typeName(), "pg_conn*") != 0))
        return nullptr;
    return *static_cast<PGconn* const*>(v.constData());
}

void execOrThrow(QSqlDatabase& d, const QString& sql)
{
    QSqlQuery q(d);
    if (!q.exec(sql)) {
        const QString msg = q.lastError().text();
        throw ProviderError(msg.isEmpty() ? QStringLiteral("数据库打开失败") : msg, DbOperation::Connect,
                            DbFailure::Refused, d.databaseName());
    }
}
}

DbConnection::DbConnection(const QString& name)
    : m_name(name)
{
}

DbConnection::~DbConnection()
{
    close();
}

QSqlDatabase DbConnection::db() const
{
    return QSqlDatabase::database(m_name, false);
}

bool DbConnection::connected() const
{
    return QSqlDatabase::contains(m_name) && QSqlDatabase::database(m_name, false).isOpen();
}

QSqlQuery& DbConnection::keptStatement(const QString& sql, DbOperation op)
{
    if (const auto it = m_kept.constFind(sql); it != m_kept.constEnd())
        return **it;
    auto q = std::make_shared<QSqlQuery>(db());
    q->setForwardOnly(true);
    if (!q->prepare(sql))
        fail(q->lastError(), op);
    return *m_kept.insert(sql, std::move(q)).value();
}

void DbConnection::closeHandle()
{
    // kept statements belong to the handle that goes away
    m_kept.clear();
    if (m_watchdog)
        m_watchdog->disarm();
    m_broken = false;
    m_kind = DbKind::None;
    m_target.clear();
    if (!QSqlDatabase::contains(m_name))
        return;
    {
        QSqlDatabase d = QSqlDatabase::database(m_name, false);
        if (d.isOpen())
            d.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

void DbConnection::close()
{
    closeHandle();
    m_configured = false;
    m_inTransaction = false;
}

void DbConnection::open()
{
    if (connected() && !m_broken)
        return;
    closeHandle();
    const ConnectionString cs = ConnectionString::parse(m_connectionString);
    const QString provider = cs.value(QStringLiteral("Provider")).toUpper();
    if (provider == QLatin1String("QSQLITE")) {
        m_configured = true;
        openSqlite(cs.value(QStringLiteral("Data Source")), cs);
        return;
    }
    if (provider == QLatin1String("QPSQL")) {
        m_configured = true;
        openPostgres(cs);
        return;
    }
    throw DatasetError(QStringLiteral("未知的数据库类型：") + cs.value(QStringLiteral("Provider")),
                       DbOperation::Connect);
}

void DbConnection::openSqlite(const QString& file, const ConnectionString& cs)
{
    if (file.isEmpty() || !QFileInfo(file).isFile())
        throw ProviderError(QStringLiteral("找不到数据库文件：") + file, DbOperation::Connect,
                            DbFailure::Unreachable, file);
    SqliteFile::checkWritable(file);
    {
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        d.setDatabaseName(file);
        const QString busy = cs.value(QStringLiteral("Busy Timeout"), QStringLiteral("5000"));
        d.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=") + busy);
        try {
            if (!d.open())
                throw ProviderError(d.lastError().text(), DbOperation::Connect, DbFailure::Unreachable, file);
            if (SqliteFile::openedReadOnly(d))
                throw ProviderError(QStringLiteral("文件只能以只读方式打开"), DbOperation::Connect,
                                    DbFailure::ReadOnly, file);
            // A file that is not a database opens without complaint: read its catalogue.
            execOrThrow(d, QStringLiteral("select count(*) from sqlite_master"));
            const QString journal = cs.value(QStringLiteral("Journal Mode"), QStringLiteral("WAL"));
            const QString sync = cs.value(QStringLiteral("Synchronous"), QStringLiteral("FULL"));
            execOrThrow(d, QStringLiteral("PRAGMA journal_mode=") + journal);
            execOrThrow(d, QStringLiteral("PRAGMA synchronous=") + sync);
        } catch (...) {
            d.close();
            d = QSqlDatabase();
            QSqlDatabase::removeDatabase(m_name);
            throw;
        }
    }
    m_kind = DbKind::Sqlite;
    m_target = file;
}

void DbConnection::openPostgres(const ConnectionString& cs)
{
    QString server = cs.value(QStringLiteral("Data Source"));
    int port = 5432;
    const int colon = server.lastIndexOf(':');
    if (colon > 0) {
        bool ok = false;
        const int p = server.mid(colon + 1).toInt(&ok);
        if (ok) {
            port = p;
            server = server.left(colon);
        }
    }
    const QString catalog = cs.value(QStringLiteral("Initial Catalog"));
    const QString target = server + ':' + QString::number(port) + '/' + catalog;
    {
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_name);
        d.setHostName(server);
        d.setPort(port);
        d.setDatabaseName(catalog);
        d.setUserName(cs.value(QStringLiteral("User ID")));
        d.setPassword(cs.value(QStringLiteral("Password")));
        // Keep-alives find a dead peer while idle; the user time-out ends a send nobody
        // acknowledges; the connect time-out bounds reaching a server that does not answer.
        d.setConnectOptions(QStringLiteral("connect_timeout=%1;keepalives=1;keepalives_idle=5;keepalives_interval=2;"
                                           "keepalives_count=3;tcp_user_timeout=%2")
                                .arg(ConnectTimeoutSeconds)
                                .arg(AnswerTimeoutMs - 4000));
        if (!d.open()) {
            const QString msg = d.lastError().text();
            d = QSqlDatabase();
            QSqlDatabase::removeDatabase(m_name);
            throw ProviderError(msg.isEmpty() ? QStringLiteral("无法连接服务器") : msg, DbOperation::Connect,
                                DbFailure::Unreachable, target);
        }
    }
    m_kind = DbKind::Postgres;
    m_target = target;
    QString error;
    {
        Watch w(*this);
        QSqlQuery q(db());
        if (!q.exec(QStringLiteral("set statement_timeout = ") + QString::number(StatementTimeoutMs)))
            error = q.lastError().text();
    }
    if (!error.isEmpty() || m_broken) {
        closeHandle();
        throw ProviderError(error, DbOperation::Connect, DbFailure::Unreachable, target);
    }
}

void DbConnection::ready(DbOperation op)
{
    if (!m_configured)
        throw DatasetError(m_name + QStringLiteral(": 数据库连接未打开"), op, DbFailure::NotOpen);
    if (m_broken || !connected()) {
        if (m_inTransaction)
            throw ProviderError(QStringLiteral("事务进行中与数据库的连接已中断"), op, DbFailure::ConnectionLost,
                                m_target);
        using Clock = std::chrono::steady_clock;
        const Clock::time_point started = Clock::now();
        if (started < m_holdUntil)
            throw ProviderError(m_holdError, DbOperation::Connect, DbFailure::Unreachable, m_target);
        try {
            open();
        } catch (const ProviderError& e) {
            if (Clock::now() - started > std::chrono::seconds(2)) {
                m_holdUntil = Clock::now() + std::chrono::milliseconds(ReconnectHoldMs);
                m_holdError = e.message();
            }
            throw;
        }
    }
    if (op != DbOperation::Read && !m_inTransaction)
        checkFile(op);
}

void DbConnection::checkFile(DbOperation op)
{
    if (m_kind != DbKind::Sqlite)
        return;
    if (SqliteFile::hasMoved(db()))
        throw ProviderError(QStringLiteral("数据库文件已被删除、移动或替换：") + m_target, op,
                            DbFailure::FileChanged, m_target);
}

void DbConnection::fail(const QSqlError& error, DbOperation op)
{
    const bool cut = endWatch();
    const QString code = error.nativeErrorCode();
    QString text = error.text().trimmed();
    if (text.isEmpty())
        text = QStringLiteral("数据库没有说明原因");
    DbFailure failure = DbFailure::Refused;
    if (m_kind == DbKind::Postgres) {
        PGconn* pg = pgHandle(db());
        if (cut) {
            m_broken = true;
            failure = DbFailure::Timeout;
        } else if (!pg || PQstatus(pg) == CONNECTION_BAD || code.startsWith(QLatin1String("08"))
                   || code.startsWith(QLatin1String("57P"))) {
            m_broken = true;
            failure = DbFailure::ConnectionLost;
        } else if (code == QLatin1String("57014")) {
            failure = DbFailure::Timeout;
        } else if (code == QLatin1String("55P03") || code == QLatin1String("40P01")) {
            failure = DbFailure::Busy;
        }
    } else if (m_kind == DbKind::Sqlite) {
        const int primary = code.toInt() & 0xff;
        if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
            failure = DbFailure::Busy;
        else if (primary == SQLITE_READONLY)
            failure = DbFailure::ReadOnly;
    }
    throw ProviderError(text, op, failure, m_target);
}

bool DbConnection::endWatch()
{
    return m_watchdog && m_watchdog->disarm();
}

DbConnection::Watch::Watch(DbConnection& c)
    : m_conn(c)
{
    if (c.m_kind != DbKind::Postgres)
        return;
    PGconn* pg = pgHandle(c.db());
    if (!pg)
        return;
    if (!c.m_watchdog)
        c.m_watchdog = std::make_unique<AnswerWatchdog>();
    c.m_watchdog->arm(PQsocket(pg), std::chrono::milliseconds(AnswerTimeoutMs));
}

DbConnection::Watch::~Watch()
{
    if (m_conn.endWatch())
        m_conn.m_broken = true;
}
