/*
 * Helpers that reach a PostgreSQL server or an SQLite file apart from the data module. Each opens
 * its own short-lived connection under a unique name, runs one statement and swallows DbError. A
 * failure therefore shows only as an empty result or as nothing done.
 */
#include "tests/weylan/core/forms/pgadmin.h"

#include "platform/db/connectionstring.h"
#include "platform/db/dbconnection.h"
#include "platform/db/dberror.h"

#include <QSqlQuery>
#include <QUuid>

namespace {
QString unique()
{
    // Twelve lowercase hex digits taken from a random UUID; these serve as both connection and
    // catalog name suffixes.
    return QUuid::createUuid().toString(QUuid::Id128).left(12).toLower();
}

QString scalarOn(const QString& connectionString, const QString& sql)
{
    DbConnection c(QStringLiteral("t-") + unique());
    c.setConnectionString(connectionString);
    try {
        c.open();
        QSqlQuery q(c.db());
        // Returns the first column of the first row as text. A failed open, a failed statement or
        // an empty result all give an empty string.
        if (q.exec(sql) && q.next())
            return q.value(0).toString();
    } catch (const DbError&) {
    }
    return {};
}
}

QString NewCatalogName()
{
    return QStringLiteral("r_") + unique();
}

QString ScalarIn(const TestDatabase& on, const QString& catalog, const QString& sql)
{
    return scalarOn(ConnectionString::postgres(on.server(), catalog, on.user(), on.password()), sql);
}

QString ScalarInFile(const QString& file, const QString& sql)
{
    return scalarOn(ConnectionString::sqlite(file), sql);
}

bool CatalogExists(const TestDatabase& on, const QString& catalog)
{
    // Asks the postgres maintenance catalog. The name is pasted inside a quoted literal, and the
    // answer must be exactly "1".
    return ScalarIn(on, QStringLiteral("postgres"),
                    QStringLiteral("select count(*) from pg_database where datname='") + catalog + QLatin1Char('\''))
        == QLatin1String("1");
}

void DropCatalog(const TestDatabase& on, const QString& catalog)
{
    DbConnection c(QStringLiteral("t-") + unique());
    c.setConnectionString(ConnectionString::postgres(on.server(), QStringLiteral("postgres"), on.user(), on.password()));
    try {
        c.open();
        QSqlQuery q(c.db());
        // The drop is built from "if exists" and "with (force)", so a catalog already gone is no
        // error and other sessions on it do not block the drop.
        q.exec(QStringLiteral("drop database if exists \"") + catalog + QStringLiteral("\" with (force)"));
    } catch (const DbError&) {
    }
}
