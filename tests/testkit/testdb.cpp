/*
 * Creates, describes and removes the scratch database a test runs against: a SQLite file, or a
 * freshly named PostgreSQL catalog on the server found from the environment. The constructor
 * records failure in m_error rather than throwing, so callers check ok() first. The destructor
 * closes the cached connection before deleting the folder or dropping the catalog. exec, scalar
 * and count share one lazily opened connection and turn every error into a false, empty or zero
 * result.
 */
#include "tests/testkit/testdb.h"

#include "platform/db/connectionstring.h"
#include "platform/db/dberror.h"
#include "platform/db/sqltext.h"
#include "schema/schema.h"

#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>

namespace {
// The prefix is followed by the first 16 of the 32 hex digits of a random UUID, e.g. "t_" plus 16
// digits.
QString newName(const QString& prefix)
{
    return prefix + QUuid::createUuid().toString(QUuid::Id128).left(16);
}

struct PgServer {
    QString host = QStringLiteral("127.0.0.1");
    int port = 25432;
    QString user = QStringLiteral("postgres");
};

PgServer pgServer()
{
    PgServer s;
    const QString env = qEnvironmentVariable("WEYLAN_TEST_PG");
    const ConnectionString cs = ConnectionString::parse(env);
    if (cs.has(QStringLiteral("host")))
        s.host = cs.value(QStringLiteral("host"));
    if (cs.has(QStringLiteral("port")))
        s.port = cs.value(QStringLiteral("port")).toInt();
    if (cs.has(QStringLiteral("user")))
        s.user = cs.value(QStringLiteral("user"));
    // The server took another port because the configured one was busy: it wrote the port it
    // listens on to this file.
    const QString portFile = qEnvironmentVariable("WEYLAN_TEST_PG_PORT_FILE");
    if (!portFile.isEmpty()) {
        QFile f(portFile);
        if (f.open(QIODevice::ReadOnly)) {
            bool ok = false;
            const int port = QString::fromLatin1(f.readAll()).trimmed().toInt(&ok);
            if (ok && port > 0 && port < 65536)
                s.port = port;
        }
    }
    return s;
}
}

DbKind TestDatabase::backend()
{
    return qEnvironmentVariable("WEYLAN_TEST_BACKEND") == QLatin1String("pg") ? DbKind::Postgres : DbKind::Sqlite;
}

QString TestDatabase::backendName()
{
    return backend() == DbKind::Postgres ? QStringLiteral("PostgreSQL") : QStringLiteral("SQLite");
}

TestDatabase::TestDatabase(Kind kind, DbKind backend, const QString& file)
    : m_backend(backend)
{
    try {
        if (backend == DbKind::Sqlite) {
            if (file.isEmpty()) {
                // Auto-removal is off so the folder outlives this local object; the destructor
                // deletes it through m_tmpDir, and only when it was made here, never for a
                // caller's file.
                QTemporaryDir tmp;
                tmp.setAutoRemove(false);
                m_tmpDir = tmp.path();
                m_file = m_tmpDir + QStringLiteral("/test.db");
            } else {
                m_file = file;
            }
            // On SQLite an Empty database is a zero-byte file with its folder created first; the
            // other kinds get the schema, and the Handoff flag chooses which.
            if (kind == Kind::Empty) {
                QDir().mkpath(QFileInfo(m_file).absolutePath());
                QFile f(m_file);
                f.open(QIODevice::WriteOnly);
            } else {
                Schema::createSqliteFile(m_file, kind == Kind::Handoff);
            }
        } else {
            const PgServer s = pgServer();
            m_server = s.host + ':' + QString::number(s.port);
            m_user = s.user;
            m_catalog = newName(QStringLiteral("t_"));
            {
                // The admin connection lives only in this block and targets the server's postgres
                // catalog, because the new catalog does not exist yet; template0 gives a catalog
                // without anything added to template1.
                DbConnection admin(newName(QStringLiteral("admin_")));
                admin.setConnectionString(ConnectionString::postgres(m_server, QStringLiteral("postgres"), m_user, QString()));
                admin.open();
                QSqlQuery q(admin.db());
                if (!q.exec(QStringLiteral("create database ") + m_catalog + QStringLiteral(" encoding 'UTF8' template template0")))
                    throw ProviderError(q.lastError().text());
            }
            if (kind != Kind::Empty) {
                DbConnection c(newName(QStringLiteral("schema_")));
                c.setConnectionString(connectionString());
                c.open();
                if (kind == Kind::Handoff)
                    Schema::createHandoff(c);
                else
                    Schema::createMain(c);
            }
        }
        m_ok = true;
    } catch (const DbError& e) {
        m_error = e.message();
    }
}

// The cached connection is closed first so this object holds no session on the catalog it drops;
// drop errors are swallowed, since an exception leaving a destructor would terminate the test.
TestDatabase::~TestDatabase()
{
    if (m_conn) {
        m_conn->close();
        delete m_conn;
    }
    if (m_backend == DbKind::Sqlite) {
        if (!m_tmpDir.isEmpty())
            QDir(m_tmpDir).removeRecursively();
    } else if (m_ok) {
        try {
            DbConnection admin(newName(QStringLiteral("admin_")));
            admin.setConnectionString(ConnectionString::postgres(m_server, QStringLiteral("postgres"), m_user, QString()));
            admin.open();
            QSqlQuery q(admin.db());
            q.exec(QStringLiteral("drop database if exists ") + m_catalog + QStringLiteral(" with (force)"));
        } catch (...) {
        }
    }
}

QString TestDatabase::connectionString() const
{
    if (m_backend == DbKind::Sqlite)
        return ConnectionString::sqlite(m_file);
    return ConnectionString::postgres(m_server, m_catalog, m_user, m_password);
}

// Created on first use and reopened whenever it is not connected; m_conn is mutable so the const
// helpers can share it, and only the destructor deletes it.
DbConnection& TestDatabase::adminConnection() const
{
    if (!m_conn) {
        m_conn = new DbConnection(newName(QStringLiteral("check_")));
        m_conn->setConnectionString(connectionString());
    }
    if (!m_conn->connected())
        m_conn->open();
    return *m_conn;
}

bool TestDatabase::exec(const QString& sql, QString* error) const
{
    try {
        QSqlQuery q(adminConnection().db());
        if (!q.exec(sql)) {
            if (error)
                *error = q.lastError().text();
            return false;
        }
        return true;
    } catch (const DbError& e) {
        if (error)
            *error = e.message();
        return false;
    }
}

QString TestDatabase::scalar(const QString& sql) const
{
    try {
        QSqlQuery q(adminConnection().db());
        if (q.exec(sql) && q.next())
            return q.value(0).toString();
    } catch (const DbError&) {
    }
    return {};
}

int TestDatabase::count(const QString& table, const QString& where) const
{
    QString sql = QStringLiteral("select count(*) from ") + table;
    if (!where.isEmpty())
        sql += QStringLiteral(" where ") + where;
    // scalar returns an empty text on failure or no row, which converts to 0, so a failed count
    // reads as zero rows; e.g. count("InforCode", "Code='0416'") runs select count(*) from
    // InforCode where Code='0416'.
    return scalar(sql).toInt();
}
