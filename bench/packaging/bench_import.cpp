// Loading a large delivery-note file: the importer (read, decode, check every line, derive the
// weights, write in one transaction) against a bare prepared insert of the same rows in one
// transaction, timed in alternating rounds on one database, each run into an emptied table.
// The bare insert is written two ways: through the Qt driver, and through the client library
// itself (SQLite's compiled statement, values bound as they are; PostgreSQL's statement prepared
// on the server once, values sent beside it), as the importer's own statements run; in each round
// the faster of the two is the baseline. Both make the same values of each row the same way.
//   bench_import [lines]        embedded database (default 100000 lines)
//   WEYLAN_TEST_BACKEND=pg WEYLAN_TEST_PG=host=..;port=..;user=.. bench_import [lines]
#include "bench/common/rounds.h"
#include "platform/db/dbconnection.h"
#include "platform/db/transaction.h"
#include "tests/testkit/testdb.h"
#include "weylan/packaging/textimport.h"

#include <QCoreApplication>
#include <QSqlDriver>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <functional>
#include <libpq-fe.h>
#include <sqlite3.h>

namespace {
QTextStream out(stdout);
constexpr int kRounds = 7;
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
    TestDatabase db;
    if (!db.ok())
        qFatal("%s", qPrintable(db.error()));
    DbConnection c(QStringLiteral("bench"));
    c.setConnectionString(db.connectionString());
    c.open();
    QSqlQuery(c.db()).exec(QStringLiteral("insert into t_standard_set_t(空箱型号, 重量, 整箱重量增加) values ('K1', 0.5, 0.1)"));
    // every run starts from an empty table (and audit)
    auto empty = [&c] {
        for (const QString& t : {QStringLiteral("t_pd_packing_check_t"), QStringLiteral("OperateLog")})
            if (!QSqlQuery(c.db()).exec(QStringLiteral("delete from ") + t))
                qFatal("cannot empty %s", qPrintable(t));
    };
    const QString insert = QStringLiteral("insert into t_pd_packing_check_t(发货单号,产品编号,产品数量,库位,合计重量,箱子型号,帐号,"
                                          "单件重量,订单号,箱号,导入时间,特殊产品重量上限,特殊产品重量下限) "
                                          "values (?,?,?,?,?,?,?,?,?,?,?,?,?)");
    auto row = [](int i) {
        return QVariantList{QStringLiteral("DN%1-%2").arg(i / 10).arg(i % 10), QStringLiteral("P%1").arg(i % 1000),
                            1 + i % 9, QStringLiteral("库位"), 10.5, QStringLiteral("K1"), QStringLiteral("账户"), 1.5,
                            QStringLiteral("DN"), QStringLiteral("1"), QStringLiteral("2024-03-15"), QStringLiteral("0"),
                            QStringLiteral("0")};
    };
    QSqlQuery q(c.db());
    q.prepare(insert);
    const auto bare = [&] {
        Transaction t(c);
        for (int i = 0; i < n; ++i) {
            const QVariantList v = row(i);
            for (int k = 0; k < v.size(); ++k)
                q.bindValue(k, v[k]);
            if (!q.exec())
                qFatal("%s", qPrintable(q.lastError().text()));
        }
        t.commit();
    };
    // the same insert through the client library: compiled (or prepared on the server) once
    const QVariant handle = c.db().driver()->handle();
    sqlite3* lite = c.kind() == DbKind::Sqlite ? *static_cast<sqlite3* const*>(handle.constData()) : nullptr;
    PGconn* pg = c.kind() == DbKind::Postgres ? *static_cast<PGconn* const*>(handle.constData()) : nullptr;
    sqlite3_stmt* compiled = nullptr;
    if (lite && sqlite3_prepare_v3(lite, insert.toUtf8().constData(), -1, SQLITE_PREPARE_PERSISTENT, &compiled, nullptr) != SQLITE_OK)
        qFatal("%s", sqlite3_errmsg(lite));
    if (pg) {
        QString numbered;
        int k = 0;
        for (const QChar ch : insert)
            numbered += ch == QLatin1Char('?') ? QStringLiteral("$%1").arg(++k) : QString(ch);
        PGresult* r = PQprepare(pg, "bench_import", numbered.toUtf8().constData(), 0, nullptr);
        if (PQresultStatus(r) != PGRES_COMMAND_OK)
            qFatal("%s", PQerrorMessage(pg));
        PQclear(r);
    }
    const auto library = [&] {
        Transaction t(c);
        for (int i = 0; i < n; ++i) {
            const QVariantList v = row(i);
            if (lite) {
                for (int k = 0; k < v.size(); ++k) {
                    if (v[k].typeId() == QMetaType::Double)
                        sqlite3_bind_double(compiled, k + 1, v[k].toDouble());
                    else if (v[k].typeId() == QMetaType::Int)
                        sqlite3_bind_int64(compiled, k + 1, v[k].toLongLong());
                    else {
                        const QString* s = static_cast<const QString*>(v[k].constData());
                        sqlite3_bind_text16(compiled, k + 1, s->utf16(), int(s->size() * sizeof(QChar)), SQLITE_STATIC);
                    }
                }
                if (sqlite3_step(compiled) != SQLITE_DONE)
                    qFatal("%s", sqlite3_errmsg(lite));
                sqlite3_reset(compiled);
                continue;
            }
            QByteArray texts[13];
            const char* values[13];
            for (int k = 0; k < v.size(); ++k) {
                texts[k] = v[k].toString().toUtf8();
                values[k] = texts[k].constData();
            }
            PGresult* r = PQexecPrepared(pg, "bench_import", int(v.size()), values, nullptr, nullptr, 0);
            if (PQresultStatus(r) != PGRES_COMMAND_OK)
                qFatal("%s", PQerrorMessage(pg));
            PQclear(r);
        }
        t.commit();
    };
    int written = 0;
    const auto imported = [&] {
        PackImport::Importer imp(c, PackImport::Member::DeliveryNotes, context);
        const PackImport::Outcome o = imp.run(file);
        if (!o.ok)
            qFatal("%s\n%s", qPrintable(o.message), qPrintable(o.findings.join(QLatin1Char('\n'))));
        written = o.written;
    };
    const auto checked = [&] {
        PackImport::Importer imp(c, PackImport::Member::DeliveryNotes, context);
        if (!imp.check(file).ok)
            qFatal("check failed");
    };
    Rounds::compare(out, QStringLiteral("delivery notes"), kRounds, 1,
                    {{QStringLiteral("bare prepared insert in one transaction, Qt driver"), bare, empty},
                     {QStringLiteral("the same, client library"), library, empty}},
                    {{QStringLiteral("importer"), imported, empty}, {QStringLiteral("of which the check of the whole file"), checked, empty}});
    out << "    rows written: " << written << "\n";
    if (compiled)
        sqlite3_finalize(compiled);
    if (pg)
        PQclear(PQexec(pg, "DEALLOCATE bench_import"));
    return 0;
}
