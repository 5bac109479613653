// Writes to an embedded database until it is killed: each transaction inserts one numbered row
// and moves a running total, and the id is printed on stdout only after the commit returned.
//   dbkillwriter <database file>
#include "platform/db/connectionstring.h"
#include "platform/db/dataset.h"
#include "platform/db/dberror.h"
#include "platform/db/sqltext.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: dbkillwriter <file>\n");
        return 2;
    }
    try {
        DbConnection c(QStringLiteral("writer"));
        c.setConnectionString(ConnectionString::sqlite(QString::fromLocal8Bit(argv[1])));
        c.open();
        Dataset d(&c, QStringLiteral("d"));
        d.setSql(QStringLiteral("select coalesce(max(id), 0) from acked"));
        d.open();
        qlonglong id = d.field(0).asInteger();
        // a payload large enough that one commit spans several pages
        const QString payload(3000, QLatin1Char('x'));
        for (;;) {
            ++id;
            Transaction t(c);
            d.setSql(QStringLiteral("insert into acked(id, payload) values (?, ?)"));
            d.setParams({id, payload});
            d.execSql();
            d.setSql(QStringLiteral("update total set n = n + 1, last = ?"));
            d.setParams({id});
            d.execSql();
            t.commit();
            std::printf("%lld\n", id);
            std::fflush(stdout);
        }
    } catch (const DbError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
