// Creates a station database from the schema:
//   weylan-dbinit main <file.db>                     new embedded main database
//   weylan-dbinit handoff <file.db>                  new embedded hand-off database
//   weylan-dbinit main --pg host[:port] <catalog> [user] [password]
//                                                    loads the main schema into a PostgreSQL
//                                                    catalog (created when missing)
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
                           "       weylan-dbinit main|handoff --pg host[:port] <catalog> [user] [password]\n";
    return 2;
}
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 2)
        return usage();
    const QString which = args[0];
    if (which != QLatin1String("main") && which != QLatin1String("handoff"))
        return usage();
    const bool handoff = which == QLatin1String("handoff");
    QTextStream out(stdout);
    try {
        if (args[1] == QLatin1String("--pg")) {
            if (args.size() < 4)
                return usage();
            const QString server = args[2], catalog = args[3];
            const QString user = args.value(4, QStringLiteral("postgres")), password = args.value(5);
            for (QChar c : catalog)
                if (!(c.isLetterOrNumber() || c == '_'))
                    throw ProviderError(QStringLiteral("catalog name may hold letters, digits and _ only: ") + catalog);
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
            DbConnection c(QStringLiteral("target"));
            c.setConnectionString(ConnectionString::postgres(server, catalog, user, password));
            c.open();
            if (handoff)
                Schema::createHandoff(c);
            else
                Schema::createMain(c);
            out << "loaded the " << which << " schema into " << c.target() << "\n";
        } else {
            Schema::createSqliteFile(args[1], handoff);
            out << "created " << which << " database " << args[1] << "\n";
        }
    } catch (const DbError& e) {
        QTextStream(stderr) << "weylan-dbinit: " << e.message() << "\n";
        return 1;
    }
    return 0;
}
