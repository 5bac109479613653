// Creates a station database from the schema, or brings an existing one to this release:
//   weylan-dbinit main <file.db>                     new embedded main database
//   weylan-dbinit handoff <file.db>                  new embedded hand-off database
//   weylan-dbinit main --pg host[:port] <catalog> [user] [password]
//                                                    loads the main schema into a PostgreSQL
//                                                    catalog (created when missing)
//   weylan-dbinit upgrade main|handoff <file.db>
//   weylan-dbinit upgrade main|handoff --pg host[:port] <catalog> [user] [password]
//                                                    adds what this release needs to an existing
//                                                    database (tables, indexes, seed rows);
//                                                    never drops or changes what is there
#include "platform/db/connectionstring.h"
#include "platform/db/dbconnection.h"
#include "platform/db/dberror.h"
#include "schema/schema.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>

namespace {
int usage()
{
    QTextStream(stderr) << "usage: weylan-dbinit main|handoff <file.db>\n"
                           "       weylan-dbinit main|handoff --pg host[:port] <catalog> [user] [password]\n"
                           "       weylan-dbinit upgrade main|handoff <file.db>\n"
                           "       weylan-dbinit upgrade main|handoff --pg host[:port] <catalog> [user] [password]\n";
    return 2;
}

void checkCatalogName(const QString& catalog)
{
    for (QChar c : catalog)
        if (!(c.isLetterOrNumber() || c == '_'))
            throw ProviderError(QStringLiteral("catalog name may hold letters, digits and _ only: ") + catalog);
}

void createCatalog(const QString& server, const QString& catalog, const QString& user, const QString& password)
{
    DbConnection admin(QStringLiteral("admin"));
    admin.setConnectionString(ConnectionString::postgres(server, QStringLiteral("postgres"), user, password));
    admin.open();
    QSqlQuery q(admin.db());
    q.prepare(QStringLiteral("select 1 from pg_database where datname = ?"));
    q.addBindValue(catalog.toLower());
    if (!q.exec())
        throw ProviderError(q.lastError().text());
    if (!q.next()) {
        QSqlQuery c(admin.db());
        if (!c.exec(QStringLiteral("create database ") + catalog + QStringLiteral(" encoding 'UTF8' template template0")))
            throw ProviderError(c.lastError().text());
    }
}
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const bool upgrade = !args.isEmpty() && args[0] == QLatin1String("upgrade");
    if (upgrade)
        args.removeFirst();
    if (args.size() < 2)
        return usage();
    const QString which = args[0];
    if (which != QLatin1String("main") && which != QLatin1String("handoff"))
        return usage();
    const bool handoff = which == QLatin1String("handoff");
    const bool pg = args[1] == QLatin1String("--pg");
    if (pg && args.size() < 4)
        return usage();
    QTextStream out(stdout);
    try {
        if (!upgrade && !pg) {
            Schema::createSqliteFile(args[1], handoff);
            out << "created " << which << " database " << args[1] << "\n";
            return 0;
        }
        DbConnection c(QStringLiteral("target"));
        if (pg) {
            const QString server = args[2], catalog = args[3];
            const QString user = args.value(4, QStringLiteral("postgres")), password = args.value(5);
            checkCatalogName(catalog);
            if (!upgrade) // an upgrade works on the station's catalog, never on a new one
                createCatalog(server, catalog, user, password);
            c.setConnectionString(ConnectionString::postgres(server, catalog, user, password));
        } else {
            c.setConnectionString(ConnectionString::sqlite(args[1])); // a missing file is refused
        }
        c.open();
        if (!upgrade) {
            if (handoff)
                Schema::createHandoff(c);
            else
                Schema::createMain(c);
            out << "loaded the " << which << " schema into " << c.target() << "\n";
            return 0;
        }
        const QStringList added = handoff ? Schema::upgradeHandoff(c) : Schema::upgradeMain(c);
        if (added.isEmpty()) {
            out << "the " << which << " database " << c.target() << " is up to date: nothing added\n";
        } else {
            out << "upgraded the " << which << " database " << c.target() << ":\n";
            for (const QString& a : added)
                out << (a.startsWith(QLatin1String("filled ")) ? "  " : "  added ") << a << "\n";
        }
    } catch (const DbError& e) {
        QTextStream(stderr) << "weylan-dbinit: " << e.message() << "\n";
        return 1;
    }
    return 0;
}
