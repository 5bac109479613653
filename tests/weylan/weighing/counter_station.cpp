// A station that only numbers tickets, for the tests where another station changes the options
// meanwhile: takes ticket numbers with the rule of option 0415 on the given database, advancing
// the ticket cycle with each, until the stop file exists (or `count` numbers when it is a
// number). Each number taken is committed before it is printed on a line of its own.
//   counter_station <main connection string> <stop file | count>
#include "platform/db/dataset.h"
#include "platform/db/dbconnection.h"
#include "platform/db/dberror.h"
#include "weylan/weighing/ticketnumber.h"

#include <QCoreApplication>
#include <QDate>
#include <QFileInfo>
#include <QStringList>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() != 3) {
        std::fprintf(stderr, "usage: counter_station <main> <stop file | count>\n");
        return 2;
    }
    bool isCount = false;
    const int count = a[2].toInt(&isCount);
    const QString stopFile = isCount ? QString() : a[2];
    try {
        DbConnection main(QStringLiteral("main"));
        main.setConnectionString(a[1]);
        main.open();
        for (int i = 0; isCount ? i < count : !QFileInfo::exists(stopFile); ++i) {
            const QString number = AllocateTicketNumberLocked(main, QDate(2024, 5, 1), [&](const NumberingLock& lock) {
                Dataset q(&main, QStringLiteral("advance"));
                for (const NumberingAdvance& step : {lock.sequence, lock.cycle}) {
                    q.setSql(step.sql);
                    q.setParams(step.params);
                    q.execSql();
                }
                return true;
            });
            std::printf("%s\n", qPrintable(number));
            std::fflush(stdout);
        }
    } catch (const std::exception& e) {
        const auto* db = dynamic_cast<const DbError*>(&e);
        std::fprintf(stderr, "%s\n", db ? qPrintable(db->message()) : e.what());
        return 1;
    }
    return 0;
}
