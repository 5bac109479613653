// A station that names several servers (a primary and a standby): it works on one that takes
// writes whenever one answers, and says in words when all it reaches takes reads only.
#include "platform/db/connectionstring.h"
#include "platform/db/dataset.h"
#include "platform/db/dberror.h"
#include "tests/testkit/privatepgserver.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

namespace {
const QString kCatalog = QStringLiteral("station");

// The number the server's probe table holds (1 on the writable server, 2 on the read-only one).
int serverMark(DbConnection& c)
{
    Dataset d(&c, QStringLiteral("mark"));
    d.setSql(QStringLiteral("select min(n) from probe"));
    d.open();
    return int(d.field(0).asInteger());
}

// The failure of a write, or an empty text when it was written.
DbError writeFailure(DbConnection& c)
{
    try {
        Dataset d(&c, QStringLiteral("write"));
        d.setSql(QStringLiteral("insert into probe(n) values (?)"));
        d.setParams({7});
        d.execSql();
    } catch (const DbError& e) {
        return e;
    }
    return DbError(QString());
}
}

class TstServerChoice : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void serverThatTakesWritesIsChosen_data();
    void serverThatTakesWritesIsChosen();
    void writableServerBackIsFoundAgain();

private:
    QString serverList(const QString& names) const;
    std::unique_ptr<PrivatePgServer> rw, ro;
};

void TstServerChoice::initTestCase()
{
    rw = std::make_unique<PrivatePgServer>();
    ro = std::make_unique<PrivatePgServer>();
    for (PrivatePgServer* s : {rw.get(), ro.get()}) {
        QVERIFY2(s->ok(), qPrintable(s->error()));
        DbConnection admin(QStringLiteral("admin"));
        admin.setConnectionString(s->connectionString());
        admin.open();
        admin.execText(QStringLiteral("create database ") + kCatalog);
        DbConnection c(QStringLiteral("setup"));
        c.setConnectionString(s->connectionString(kCatalog));
        c.open();
        c.execText(QStringLiteral("create table probe(n integer)"));
        c.execText(QStringLiteral("insert into probe(n) values (%1)").arg(s == rw.get() ? 1 : 2));
    }
    // a standby as the station sees it: every session of the catalog takes reads only
    DbConnection admin(QStringLiteral("admin"));
    admin.setConnectionString(ro->connectionString());
    admin.open();
    admin.execText(QStringLiteral("alter database ") + kCatalog + QStringLiteral(" set default_transaction_read_only = on"));
}

void TstServerChoice::init()
{
    // each case starts with the writable server's one row
    DbConnection c(QStringLiteral("clean"));
    c.setConnectionString(rw->connectionString(kCatalog));
    c.open();
    c.execText(QStringLiteral("delete from probe where n = 7"));
}

// "rw", "ro" and "down" (a port nobody listens on) as a station's server names.
QString TstServerChoice::serverList(const QString& names) const
{
    QStringList out;
    for (const QString& n : names.split(QLatin1Char(',')))
        out << (n == QLatin1String("rw") ? rw->server() : n == QLatin1String("ro") ? ro->server() : QStringLiteral("127.0.0.1:1"));
    return out.join(QLatin1Char(','));
}

void TstServerChoice::serverThatTakesWritesIsChosen_data()
{
    QTest::addColumn<QString>("servers");
    QTest::addColumn<int>("mark"); // the server worked on: 1 writable, 2 read-only
    QTest::newRow("read-only one named first") << "ro,rw" << 1;
    QTest::newRow("writable one named first") << "rw,ro" << 1;
    QTest::newRow("writable one down") << "down,ro" << 2;
    QTest::newRow("only a read-only one") << "ro" << 2;
}

void TstServerChoice::serverThatTakesWritesIsChosen()
{
    QFETCH(QString, servers);
    QFETCH(int, mark);
    DbConnection c(QStringLiteral("station"));
    c.setConnectionString(ConnectionString::postgres(serverList(servers), kCatalog, QStringLiteral("postgres"), QString()));
    c.open();
    QCOMPARE(serverMark(c), mark);
    const DbError e = writeFailure(c);
    if (mark == 1) {
        QVERIFY2(e.message().isEmpty(), qPrintable(e.userMessage()));
        return;
    }
    // the operator reads in words that the server takes no writes, and nothing was written
    QCOMPARE(int(e.failure()), int(DbFailure::ReadOnlyServer));
    QVERIFY2(e.userMessage().startsWith(QStringLiteral("保存数据失败。数据库服务器只能读取、不接受写入")), qPrintable(e.userMessage()));
    QVERIFY2(e.userMessage().contains(QStringLiteral("本次数据未写入")), qPrintable(e.userMessage()));
    QCOMPARE(serverMark(c), 2);
}

// The writable server was down when the station connected; once it is back, the next write
// after a refused one goes to it.
void TstServerChoice::writableServerBackIsFoundAgain()
{
    QVERIFY2(rw->stop(), qPrintable(rw->error()));
    DbConnection c(QStringLiteral("station"));
    c.setConnectionString(ConnectionString::postgres(serverList(QStringLiteral("rw,ro")), kCatalog, QStringLiteral("postgres"), QString()));
    c.open();
    QCOMPARE(serverMark(c), 2);
    QCOMPARE(int(writeFailure(c).failure()), int(DbFailure::ReadOnlyServer));
    QVERIFY2(rw->start(), qPrintable(rw->error()));
    const DbError e = writeFailure(c);
    QVERIFY2(e.message().isEmpty(), qPrintable(e.userMessage()));
    QCOMPARE(serverMark(c), 1);
}

QTEST_GUILESS_MAIN(TstServerChoice)
#include "tst_serverchoice.moc"
