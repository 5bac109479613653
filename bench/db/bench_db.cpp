// Cost of the shared database routines against a bare QSqlQuery doing the same work, measured
// in the same run on the same embedded database. Prints the ratios.
//   bench_db [iterations]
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
double timeIt(int n, const std::function<void(int)>& body)
{
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < n; ++i)
        body(i);
    return double(t.nsecsElapsed()) / n;
}
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int n = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 2000;
    QTemporaryDir dir;
    AppPaths::setProgramDir(dir.path());
    const QString file = dir.path() + QStringLiteral("/LocDB.db");
    Schema::createSqliteFile(file, false);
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
    // warm-up
    ExecSQLStr(insert, values(-1));
    const double bareExec = timeIt(n, [&](int i) {
        QSqlQuery q(db);
        q.prepare(insert);
        const QVariantList v = values(i);
        for (int k = 0; k < v.size(); ++k)
            q.bindValue(k, v[k]);
        q.exec();
    });
    const double routineExec = timeIt(n, [&](int i) { ExecSQLStr(insert, values(i)); });

    const QString select = QStringLiteral("select * from InforCode where Code=?");
    for (int i = 0; i < 50; ++i)
        ExecSQLStr(QStringLiteral("insert into InforCode(Code,Name,Infor) values(?,?,?)"),
                   {QStringLiteral("9%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("n"), QStringLiteral("v")});
    const double bareSelect = timeIt(n, [&](int i) {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.prepare(select);
        q.bindValue(0, QStringLiteral("9%1").arg(i % 50, 3, 10, QLatin1Char('0')));
        q.exec();
        while (q.next())
            for (int c = 0; c < q.record().count(); ++c)
                (void)q.value(c);
    });
    const double routineSelect = timeIt(n, [&](int i) {
        Dataset* d = SelectInfo(select, {QStringLiteral("9%1").arg(i % 50, 3, 10, QLatin1Char('0'))});
        (void)d->fieldByName(QStringLiteral("Infor")).asString();
    });

    out << "iterations: " << n << "\n";
    out << QStringLiteral("ExecSQLStr   %1 us/statement, bare QSqlQuery %2 us: ratio %3\n")
               .arg(routineExec / 1000, 0, 'f', 1).arg(bareExec / 1000, 0, 'f', 1).arg(routineExec / bareExec, 0, 'f', 2);
    out << QStringLiteral("SelectInfo   %1 us/query,     bare QSqlQuery %2 us: ratio %3\n")
               .arg(routineSelect / 1000, 0, 'f', 1).arg(bareSelect / 1000, 0, 'f', 1).arg(routineSelect / bareSelect, 0, 'f', 2);
    db = QSqlDatabase();
    delete DM;
    DM = nullptr;
    return 0;
}
