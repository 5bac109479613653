#include "platform/db/dbconnection.h"

#include "platform/db/connectionstring.h"
#include "platform/db/dberror.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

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

void DbConnection::close()
{
    if (!QSqlDatabase::contains(m_name))
        return;
    {
        QSqlDatabase d = QSqlDatabase::database(m_name, false);
        if (d.isOpen())
            d.close();
    }
    QSqlDatabase::removeDatabase(m_name);
    m_kind = DbKind::None;
    m_target.clear();
}

namespace {
void execOrThrow(QSqlDatabase& d, const QString& sql)
{
    QSqlQuery q(d);
    if (!q.exec(sql)) {
        const QString msg = q.lastError().text();
        throw ProviderError(msg.isEmpty() ? QStringLiteral("数据库打开失败") : msg);
    }
}
}

void DbConnection::open()
{
    if (connected())
        return;
    close();
    const ConnectionString cs = ConnectionString::parse(m_connectionString);
    const QString provider = cs.value(QStringLiteral("Provider")).toUpper();
    if (provider == QLatin1String("QSQLITE")) {
        const QString file = cs.value(QStringLiteral("Data Source"));
        if (file.isEmpty() || !QFileInfo(file).isFile())
            throw ProviderError(QStringLiteral("找不到数据库文件：") + file);
        {
            QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
            d.setDatabaseName(file);
            const QString busy = cs.value(QStringLiteral("Busy Timeout"), QStringLiteral("5000"));
            d.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=") + busy);
            try {
                if (!d.open())
                    throw ProviderError(d.lastError().text());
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
        return;
    }
    if (provider == QLatin1String("QPSQL")) {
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
        {
            QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_name);
            d.setHostName(server);
            d.setPort(port);
            d.setDatabaseName(catalog);
            d.setUserName(cs.value(QStringLiteral("User ID")));
            d.setPassword(cs.value(QStringLiteral("Password")));
            d.setConnectOptions(QStringLiteral("connect_timeout=5"));
            if (!d.open()) {
                const QString msg = d.lastError().text();
                d = QSqlDatabase();
                QSqlDatabase::removeDatabase(m_name);
                throw ProviderError(msg.isEmpty() ? QStringLiteral("无法连接服务器") : msg);
            }
        }
        m_kind = DbKind::Postgres;
        m_target = server + ':' + QString::number(port) + '/' + catalog;
        return;
    }
    throw DatasetError(QStringLiteral("未知的数据库类型：") + cs.value(QStringLiteral("Provider")));
}
