#include "platform/db/dbconnection.h"

#include "platform/db/answerwatchdog.h"
#include "platform/db/connectionstring.h"
#include "platform/db/sqlitefile.h"
#include "platform/db/sqltext.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlField>
#include <QSqlError>
#include <QSqlQuery>
#include <libpq-fe.h>
#include <poll.h>

#include <cstring>
#include <thread>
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

// Asks the server of `params` for an answer on a connection of its own: true when it was
// reached and answered a trivial statement within `budget`.
bool serverAnswers(const std::vector<std::pair<std::string, std::string>>& params, std::chrono::milliseconds budget,
                   const std::atomic<bool>& stop)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + budget;
    std::vector<const char*> keys, values;
    for (const auto& p : params) {
        keys.push_back(p.first.c_str());
        values.push_back(p.second.c_str());
    }
    keys.push_back(nullptr);
    values.push_back(nullptr);
    PGconn* c = PQconnectStartParams(keys.data(), values.data(), 0);
    if (!c)
        return false;
    // Waits until the socket is ready for `events`; false at the deadline or when unwanted.
    auto waitFor = [&](short events) {
        while (!stop.load()) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0)
                return false;
            pollfd p{PQsocket(c), events, 0};
            const int r = ::poll(&p, 1, int(std::min<long long>(left, 100)));
            if (r > 0)
                return true;
            if (r < 0 && errno != EINTR)
                return false;
        }
        return false;
    };
    bool ok = false;
    if (PQstatus(c) != CONNECTION_BAD) {
        PostgresPollingStatusType st = PGRES_POLLING_WRITING;
        bool silent = false;
        while (st != PGRES_POLLING_OK && st != PGRES_POLLING_FAILED) {
            if (!waitFor(st == PGRES_POLLING_READING ? POLLIN : POLLOUT)) {
                st = PGRES_POLLING_FAILED;
                silent = true;
                break;
            }
            st = PQconnectPoll(c);
        }
        // a server that refuses the probe in its own words ("too many clients") is working
        if (st == PGRES_POLLING_FAILED && !silent && std::strstr(PQerrorMessage(c), "FATAL")) {
            PQfinish(c);
            return true;
        }
        if (st == PGRES_POLLING_OK && PQsendQuery(c, "select 1")) {
            bool done = false;
            while (!done && waitFor(POLLIN)) {
                if (!PQconsumeInput(c))
                    break;
                while (!PQisBusy(c)) {
                    PGresult* r = PQgetResult(c);
                    if (!r) {
                        done = true;
                        break;
                    }
                    ok = ok || PQresultStatus(r) == PGRES_TUPLES_OK;
                    PQclear(r);
                }
            }
            ok = ok && done;
        }
    }
    PQfinish(c);
    return ok;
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
    bool prepared = false;
    {
        Watch w(*this); // preparing asks the server
        prepared = q->prepare(sql);
    }
    if (!prepared)
        fail(q->lastError(), op);
    return *m_kept.insert(sql, std::move(q)).value();
}

void DbConnection::closeHandle()
{
    m_widths.clear();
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
    // No statement time-out on the server: a long statement of a busy server is not cut; the
    // watch tells a frozen server from a busy one instead. A wait for a row another session
    // holds is not work, though: it ends after LockWaitMs as "busy" (another station may hold
    // the row for ever), so an operator's save never waits without end.
    QSqlQuery lock(db());
    if (!lock.exec(QStringLiteral("set lock_timeout = %1").arg(LockWaitMs)))
        qWarning().noquote() << "lock_timeout:" << lock.lastError().text();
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
        } else if (code == QLatin1String("53100")) {
            failure = DbFailure::DiskFull;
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
        else if (primary == SQLITE_FULL)
            failure = DbFailure::DiskFull;
    }
    throw ProviderError(text, op, failure, m_target);
}

QSqlRecord DbConnection::record(const QString& table)
{
    ready(DbOperation::Read);
    QSqlRecord r;
    {
        Watch w(*this);
        r = db().record(table);
    }
    if (m_broken) // the watch cut a server that stopped answering
        throw ProviderError(QStringLiteral("读取表结构时服务器没有响应：") + table, DbOperation::Read, DbFailure::Timeout,
                            m_target);
    if (r.isEmpty() && m_kind == DbKind::Postgres) {
        // an empty answer may be a connection that went away, not a missing table
        PGconn* pg = pgHandle(db());
        if (!pg || PQstatus(pg) == CONNECTION_BAD) {
            m_broken = true;
            throw ProviderError(QStringLiteral("读取表结构时与数据库的连接中断：") + table, DbOperation::Read,
                                DbFailure::ConnectionLost, m_target);
        }
    }
    return r;
}

QHash<QString, int> DbConnection::columnWidths(const QString& table)
{
    const QString key = table.trimmed().toLower();
    ready(DbOperation::Read); // a connection opened again forgets what it knew
    const auto known = m_widths.constFind(key);
    if (known != m_widths.constEnd())
        return *known;
    QHash<QString, int> widths;
    if (m_kind == DbKind::Sqlite) {
        // the declared type ("varchar(50)") is the width; the file itself keeps any length
        QSqlQuery q(db());
        if (!q.exec(QStringLiteral("PRAGMA table_info(") + SqlText::quote(table.trimmed()) + QLatin1Char(')')))
            fail(q.lastError(), DbOperation::Read);
        static const QRegularExpression declared(QStringLiteral("char\\s*\\(\\s*(\\d+)\\s*\\)"),
                                                 QRegularExpression::CaseInsensitiveOption);
        while (q.next()) {
            const QRegularExpressionMatch m = declared.match(q.value(2).toString());
            if (m.hasMatch())
                widths.insert(q.value(1).toString().toLower(), m.captured(1).toInt());
        }
    } else {
        QSqlRecord r = record(table.trimmed());
        if (r.isEmpty() && m_kind == DbKind::Postgres && table.trimmed() != key)
            r = record(key); // unquoted names fold to lower case there
        for (int i = 0; i < r.count(); ++i) {
            const QSqlField f = r.field(i);
            if (f.metaType().id() == QMetaType::QString && f.length() > 0)
                widths.insert(f.name().toLower(), f.length());
        }
    }
    m_widths.insert(key, widths);
    return widths;
}

void DbConnection::checkWidths(const QString& table, const QList<QPair<QString, QVariant>>& values)
{
    QHash<QString, int> widths;
    for (const auto& v : values) {
        if (v.first.isEmpty() || v.second.isNull() || v.second.typeId() != QMetaType::QString)
            continue;
        if (widths.isEmpty())
            widths = columnWidths(table);
        const int width = widths.value(v.first.toLower(), 0);
        const int length = int(v.second.toString().toUcs4().size());
        if (width > 0 && length > width)
            throw DatasetError(QStringLiteral("“%1”的内容太长：最多 %2 个字符，现有 %3 个字符，未保存。")
                                   .arg(v.first)
                                   .arg(width)
                                   .arg(length),
                               DbOperation::Save);
    }
}

std::function<void()> DbConnection::interrupter() const
{
    const QSqlDatabase d = db();
    if (!d.isOpen() || !d.driver())
        return {};
    if (m_kind == DbKind::Postgres) {
        PGconn* pg = pgHandle(d);
        PGcancel* raw = pg ? PQgetCancel(pg) : nullptr;
        if (!raw)
            return {};
        std::shared_ptr<PGcancel> cancel(raw, PQfreeCancel);
        // The request goes on a connection of its own and waits for the server: never on the
        // caller's thread (a frozen server would hold it); the request object lives with it.
        return [cancel] {
            std::thread([cancel] {
                char why[256];
                PQcancel(cancel.get(), why, int(sizeof why));
            }).detach();
        };
    }
    if (m_kind == DbKind::Sqlite) {
        const QVariant v = d.driver()->handle();
        if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
            return {};
        sqlite3* handle = *static_cast<sqlite3* const*>(v.constData());
        return [handle] { sqlite3_interrupt(handle); };
    }
    return {};
}

void DbConnection::execText(const QString& sql, DbOperation op)
{
    ready(op);
    Watch w(*this);
    QSqlQuery q(db());
    if (!q.exec(sql))
        fail(q.lastError(), op);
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
    // the probe reaches the same server as the same user, on a connection of its own
    std::vector<std::pair<std::string, std::string>> params;
    auto add = [&params](const char* key, const char* value) {
        if (value && *value)
            params.emplace_back(key, value);
    };
    add("host", PQhost(pg));
    add("port", PQport(pg));
    add("dbname", PQdb(pg));
    add("user", PQuser(pg));
    add("password", PQpass(pg));
    params.emplace_back("connect_timeout", std::to_string(ProbeAnswerMs / 1000));
    params.emplace_back("application_name", "weylan-probe");
    c.m_watchdog->arm(
        PQsocket(pg), std::chrono::milliseconds(SilenceBeforeProbeMs),
        [params](std::chrono::milliseconds budget, const std::atomic<bool>& stop) {
            return serverAnswers(params, budget, stop);
        },
        std::chrono::milliseconds(ProbeAnswerMs));
}

DbConnection::Watch::~Watch()
{
    if (m_conn.endWatch())
        m_conn.m_broken = true;
}
