// Cost of the shared database routines against a bare QSqlQuery doing the same work (prepared
// once and kept), timed in alternating rounds on the same embedded database.
//   bench_db [iterations]
#include "bench/common/rounds.h"
#include "platform/base/apppaths.h"
#include "platform/db/connectionstring.h"
#include "platform/db/dataset.h"
#include "schema/schema.h"
#include "weylan/core/mdpublic.h"
#include "weylan/core/unitdm.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTextStream>
#include <functional>

namespace {
// Fifteen alternating rounds per comparison; the n iterations are shared out among them.
constexpr int kRounds = 15;
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The default is 2000 iterations. An argument that is not a number gives 0 from toInt, and
    // perRound is then clamped to 1.
    const int n = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 2000;
    QTemporaryDir dir;
    // The temporary directory serves as the program directory, so the SQLite file created next
    // lies inside it and is removed with it.
    AppPaths::setProgramDir(dir.path());
    const QString file = dir.path() + QStringLiteral("/LocDB.db");
    Schema::createSqliteFile(file, false);
    // A global TDM is created and its main connection opened on the new file; db is that
    // connection's QSqlDatabase, which the bare queries use.
    DM = new TDM();
    DM->mainConnect.setConnectionString(ConnectionString::sqlite(file));
    DM->mainConnect.open();
    QSqlDatabase db = DM->mainConnect.db();
    QTextStream out(stdout);

    const QString insert = QStringLiteral("insert into OperateLog(OpNo,TypeNo,DealTime,Remark,SoftNo,AccountNo)values(?,?,?,?,?,?)");
    auto values = [](int i) {
        return QVariantList{QStringLiteral("0001"), QStringLiteral("0410"), QStringLiteral("2026-12-12"),
                            QStringLiteral("bench ") + QString::number(i), 1, QString()};
    };
    // the baselines: the same statements prepared once and kept, values bound
    const int perRound = std::max(1, n / kRounds);
    // With the default n = 2000, perRound is 133, so each side inserts 133 rows a round and the
    // times print per row.
    int i = 0;
    QSqlQuery bareInsert(db);
    // Prepared once, outside the rounds; each round only binds and executes, which is the
    // kept-prepared form being compared.
    bareInsert.prepare(insert);
    Rounds::compare(out, QStringLiteral("ExecSQLStr"), kRounds, perRound,
                    {QStringLiteral("kept-prepared QSqlQuery"), [&] {
                         for (int k = 0; k < perRound; ++k, ++i) {
                             const QVariantList v = values(i);
                             for (int b = 0; b < v.size(); ++b)
                                 bareInsert.bindValue(b, v[b]);
                             bareInsert.exec();
                         }
                     }},
                    {{QStringLiteral("ExecSQLStr"), [&] {
                          for (int k = 0; k < perRound; ++k, ++i)
                              ExecSQLStr(insert, values(i));
                      }}});

    const QString select = QStringLiteral("select * from InforCode where Code=?");
    // Fifty codes from 9000 to 9049 are seeded so that every lookup in the select rounds finds its
    // row.
    for (int k = 0; k < 50; ++k)
        ExecSQLStr(QStringLiteral("insert into InforCode(Code,Name,Infor) values(?,?,?)"),
                   {QStringLiteral("9%1").arg(k, 3, 10, QLatin1Char('0')), QStringLiteral("n"), QStringLiteral("v")});
    QSqlQuery bareSelect(db);
    bareSelect.setForwardOnly(true);
    bareSelect.prepare(select);
    Rounds::compare(out, QStringLiteral("SelectInfo"), kRounds, perRound,
                    {QStringLiteral("kept-prepared QSqlQuery"), [&] {
                         for (int k = 0; k < perRound; ++k, ++i) {
                             // i % 50 cycles through the seeded codes, formatted with three
                             // zero-padded digits to match them.
                             bareSelect.bindValue(0, QStringLiteral("9%1").arg(i % 50, 3, 10, QLatin1Char('0')));
                             bareSelect.exec();
                             // Reads every column of every row, so the baseline does comparable
                             // reading work to the Dataset side.
                             while (bareSelect.next())
                                 for (int c = 0; c < bareSelect.record().count(); ++c)
                                     (void)bareSelect.value(c);
                         }
                     }},
                    {{QStringLiteral("SelectInfo"), [&] {
                          for (int k = 0; k < perRound; ++k, ++i) {
                              Dataset* d = SelectInfo(select, {QStringLiteral("9%1").arg(i % 50, 3, 10, QLatin1Char('0'))});
                              (void)d->fieldByName(QStringLiteral("Infor")).asString();
                          }
                      }}});
    // The queries and the database handle are released before DM is deleted, so no query outlives
    // the connection it runs on.
    bareInsert = QSqlQuery();
    bareSelect = QSqlQuery();
    db = QSqlDatabase();
    delete DM;
    DM = nullptr;
    return 0;
}
