// Loading a large delivery-note file: the importer (read, decode, check every line, derive the
// weights, write in one transaction) against a bare prepared insert of the same rows in one
// transaction, measured in the same run on fresh databases of the same kind.
//   bench_import [lines]        embedded database (default 100000 lines)
//   WEYLAN_TEST_BACKEND=pg WEYLAN_TEST_PG=host=..;port=..;user=.. bench_import [lines]
#include "platform/db/dbconnection.h"
#include "platform/db/transaction.h"
#include "tests/testkit/testdb.h"
#include "weylan/packaging/textimport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <functional>

namespace {
QTextStream out(stdout);
constexpr int kRuns = 3;

// Each run on a fresh database; the median of the runs in milliseconds.
double timeMs(const std::function<void(DbConnection&)>& body)
{
    QVector<double> runs;
    for (int i = 0; i < kRuns; ++i) {
        TestDatabase db;
        if (!db.ok())
            qFatal("%s", qPrintable(db.error()));
        DbConnection c(QStringLiteral("bench"));
        c.setConnectionString(db.connectionString());
        c.open();
        QElapsedTimer t;
        t.start();
        body(c);
        runs << t.nsecsElapsed() / 1e6;
    }
    std::sort(runs.begin(), runs.end());
    return runs[runs.size() / 2];
}
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int n = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("notes.txt"));
    {
        QFile f(file);
        f.open(QIODevice::WriteOnly);
        for (int i = 0; i < n; ++i)
            f.write(QStringLiteral("DN%1-%2,P%3,%4,库位%5,%6.5,K1,账户%7\r\n")
                        .arg(i / 10).arg(i % 10).arg(i % 1000).arg(1 + i % 9).arg(i % 50).arg(10 + i % 90).arg(i % 300)
                        .toUtf8());
    }
    out << "bench_import: " << n << " delivery-note lines on " << TestDatabase::backendName() << "\n";
    // 库位 and 账户 in UTF-8 read as GB18030 too: the station says its files are UTF-8
    const PackImport::Context context{QDate(2024, 3, 15), QStringLiteral("0001"), QVariant(1),
                                      QStringLiteral("2024-03-15 08:00:00"), QString(), TextCodec::Encoding::Utf8};
    auto prepareBoxes = [](DbConnection& c) {
        QSqlQuery(c.db()).exec(QStringLiteral("insert into t_standard_set_t(空箱型号, 重量, 整箱重量增加) values ('K1', 0.5, 0.1)"));
    };
    const double bare = timeMs([&](DbConnection& c) {
        prepareBoxes(c);
        Transaction t(c);
        QSqlQuery q(c.db());
        q.prepare(QStringLiteral("insert into t_pd_packing_check_t(发货单号,产品编号,产品数量,库位,合计重量,箱子型号,帐号,单件重量,订单号,箱号,"
                                 "导入时间,特殊产品重量上限,特殊产品重量下限) values (?,?,?,?,?,?,?,?,?,?,?,?,?)"));
        for (int i = 0; i < n; ++i) {
            const QVariantList v{QStringLiteral("DN%1-%2").arg(i / 10).arg(i % 10), QStringLiteral("P%1").arg(i % 1000),
                                 1 + i % 9, QStringLiteral("库位"), 10.5, QStringLiteral("K1"), QStringLiteral("账户"), 1.5,
                                 QStringLiteral("DN"), QStringLiteral("1"), QStringLiteral("2024-03-15"), QStringLiteral("0"),
                                 QStringLiteral("0")};
            for (int k = 0; k < v.size(); ++k)
                q.bindValue(k, v[k]);
            if (!q.exec())
                qFatal("%s", qPrintable(q.lastError().text()));
        }
        t.commit();
    });
    int written = 0;
    const double imported = timeMs([&](DbConnection& c) {
        prepareBoxes(c);
        PackImport::Importer imp(c, PackImport::Member::DeliveryNotes, context);
        const PackImport::Outcome o = imp.run(file);
        if (!o.ok)
            qFatal("%s\n%s", qPrintable(o.message), qPrintable(o.findings.join(QLatin1Char('\n'))));
        written = o.written;
    });
    const double checked = timeMs([&](DbConnection& c) {
        prepareBoxes(c);
        PackImport::Importer imp(c, PackImport::Member::DeliveryNotes, context);
        if (!imp.check(file).ok)
            qFatal("check failed");
    });
    out << "  bare prepared insert: " << bare << " ms\n";
    out << "  importer:             " << imported << " ms (" << written << " rows)\n";
    out << "  of which the check:   " << checked << " ms\n";
    out << "  ratio importer/bare:  " << imported / bare << "\n";
    return 0;
}
