/*
 * Assembles the schema scripts from Qt resources and runs them. The main script is every .sql file
 * under :/schema/main, joined in file-name order; the hand-off script is a single file. createMain
 * and createHandoff each run a script inside one Transaction, and createSqliteFile makes a new
 * file and applies one of them to it.
 */
#include "schema/schema.h"

#include "platform/db/connectionstring.h"
#include "platform/db/dbconnection.h"
#include "platform/db/dberror.h"
#include "platform/db/sqltext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QUuid>

namespace {
QString readResource(const QString& name)
{
    QFile f(QStringLiteral(":/schema/") + name);
    if (!f.open(QIODevice::ReadOnly))
        throw ProviderError(QStringLiteral("schema resource missing: ") + name);
    return QString::fromUtf8(f.readAll());
}

void runInTransaction(DbConnection& c, const QString& script)
{
    Transaction t(c);
    // commit is reached only when every statement ran; a throw from run leaves the transaction
    // uncommitted.
    SchemaScript::run(c, script);
    t.commit();
}
}

QString Schema::mainScript()
{
    QStringList files = QDir(QStringLiteral(":/schema/main")).entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
    QString script;
    for (const QString& f : files)
        script += readResource(QStringLiteral("main/") + f) + QStringLiteral("\n");
    return script;
}

QString Schema::handoffScript()
{
    return readResource(QStringLiteral("handoff.sql"));
}

void Schema::createMain(DbConnection& c)
{
    runInTransaction(c, mainScript());
}

void Schema::createHandoff(DbConnection& c)
{
    runInTransaction(c, handoffScript());
}

void Schema::createSqliteFile(const QString& file, bool handoff)
{
    if (QFileInfo::exists(file))
        throw ProviderError(QStringLiteral("file already exists: ") + file);
    QDir().mkpath(QFileInfo(file).absolutePath());
    {
        // An empty file is a valid empty SQLite database.
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly))
            throw ProviderError(QStringLiteral("cannot create ") + file + QStringLiteral(": ") + f.errorString());
    }
    // A fresh unique name on each call, so this connection never shares a name with another one.
    DbConnection c(QStringLiteral("schema-") + QUuid::createUuid().toString(QUuid::WithoutBraces));
    c.setConnectionString(ConnectionString::sqlite(file));
    try {
        c.open();
        if (handoff)
            createHandoff(c);
        else
            createMain(c);
    } catch (...) {
        // On any failure the half-made file is removed before the error goes on, so a retry does
        // not hit the exists check.
        c.close();
        QFile::remove(file);
        throw;
    }
    c.close();
}
