// A server that goes away or stops answering in the middle of a session, on a PostgreSQL
// server of the test's own.
#include "platform/db/dataset.h"
#include "platform/db/dberror.h"
#include "platform/db/sqltext.h"
#include "tests/testkit/privatepgserver.h"

#include <QElapsedTimer>
#include <QtTest>

namespace {
// Runs `call`; the data-layer error it raised (a default error when it raised none).
template <class F>
DbError failureOf(F call)
{
    try {
        call();
    } catch (const DbError& e) {
        return e;
    }
    return DbError(QStringLiteral("no error raised"));
}

int countRows(Dataset& d)
{
    d.setSql(QStringLiteral("select count(*) from probe"));
    d.open();
    return int(d.field(0).asInteger());
}
}

class TstServerHealth : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void stoppedServerThenStartedAgain();
    void transactionBrokenByTheServerIsNotRepeated();
    void frozenServerIsReportedWithinTheBound();

private:
    std::unique_ptr<PrivatePgServer> srv;
};

void TstServerHealth::initTestCase()
{
    srv = std::make_unique<PrivatePgServer>();
    QVERIFY2(srv->ok(), qPrintable(srv->error()));
    DbConnection c(QStringLiteral("setup"));
    c.setConnectionString(srv->connectionString());
    c.open();
    SchemaScript::run(c, QStringLiteral("create table probe(id integer primary key, note text);"));
}

void TstServerHealth::stoppedServerThenStartedAgain()
{
    DbConnection c(QStringLiteral("main"));
    c.setConnectionString(srv->connectionString());
    c.open();
    Dataset d(&c, QStringLiteral("d"));
    d.setSql(QStringLiteral("delete from probe"));
    d.execSql();
    d.setSql(QStringLiteral("insert into probe(id, note) values (1, 'before')"));
    QCOMPARE(d.execSql(), 1);

    QVERIFY2(srv->stop(), qPrintable(srv->error()));
    // the session was ended: the operator is told the connection broke
    DbError lost = failureOf([&] { countRows(d); });
    QCOMPARE(int(lost.failure()), int(DbFailure::ConnectionLost));
    QVERIFY2(lost.userMessage().startsWith(QStringLiteral("读取数据失败。与数据库的连接已中断")),
             qPrintable(lost.userMessage()));
    QVERIFY(lost.userMessage().endsWith(lost.message()));
    // still down: the next access tries to connect and says it cannot
    DbError down = failureOf([&] {
        d.setSql(QStringLiteral("insert into probe(id, note) values (2, 'while down')"));
        d.execSql();
    });
    QCOMPARE(int(down.failure()), int(DbFailure::Unreachable));
    QVERIFY2(down.userMessage().startsWith(QStringLiteral("连接数据库失败。无法连接数据库")), qPrintable(down.userMessage()));

    // back again: the next action works on the same connection object, nothing reopened by hand
    QVERIFY2(srv->start(), qPrintable(srv->error()));
    d.setSql(QStringLiteral("insert into probe(id, note) values (3, 'after')"));
    QCOMPARE(d.execSql(), 1);
    QCOMPARE(countRows(d), 2);
}

void TstServerHealth::transactionBrokenByTheServerIsNotRepeated()
{
    DbConnection c(QStringLiteral("tx"));
    c.setConnectionString(srv->connectionString());
    c.open();
    Dataset d(&c, QStringLiteral("d"));
    d.setSql(QStringLiteral("delete from probe"));
    d.execSql();
    {
        Transaction t(c);
        d.setSql(QStringLiteral("insert into probe(id, note) values (10, 'first half')"));
        d.execSql();
        QVERIFY2(srv->stop(), qPrintable(srv->error()));
        QVERIFY2(srv->start(), qPrintable(srv->error()));
        // the server is back, but the transaction went with the old session: the second half
        // fails and is not run on a new connection outside the transaction
        DbError e = failureOf([&] {
            d.setSql(QStringLiteral("insert into probe(id, note) values (11, 'second half')"));
            d.execSql();
        });
        QCOMPARE(int(e.failure()), int(DbFailure::ConnectionLost));
        DbError again = failureOf([&] { countRows(d); });
        QCOMPARE(int(again.failure()), int(DbFailure::ConnectionLost));
    }
    // after the transaction: connected again, and neither half was written
    QCOMPARE(countRows(d), 0);
}

void TstServerHealth::frozenServerIsReportedWithinTheBound()
{
    DbConnection c(QStringLiteral("frozen"));
    c.setConnectionString(srv->connectionString());
    c.open();
    Dataset d(&c, QStringLiteral("d"));
    countRows(d); // the session is up before the server freezes

    srv->freeze();
    QElapsedTimer t;
    t.start();
    DbError hung = failureOf([&] { countRows(d); });
    const qint64 hungMs = t.elapsed();
    QCOMPARE(int(hung.failure()), int(DbFailure::Timeout));
    QVERIFY2(hung.userMessage().startsWith(QStringLiteral("读取数据失败。数据库服务器没有及时响应")),
             qPrintable(hung.userMessage()));
    // the bound is 15 s; the margin covers a slow machine, not a hang
    QVERIFY2(hungMs < 20000, qPrintable(QString::number(hungMs)));

    // still frozen: connecting again is bounded too
    t.restart();
    DbError unreachable = failureOf([&] {
        d.setSql(QStringLiteral("insert into probe(id, note) values (20, 'frozen')"));
        d.execSql();
    });
    const qint64 connectMs = t.elapsed();
    QCOMPARE(int(unreachable.failure()), int(DbFailure::Unreachable));
    QVERIFY2(connectMs < 20000, qPrintable(QString::number(connectMs)));

    // a server that took that long is not waited for again at once
    srv->thaw();
    d.setSql(QStringLiteral("insert into probe(id, note) values (21, 'thawed')"));
    DbError held = failureOf([&] { d.execSql(); });
    QCOMPARE(int(held.failure()), int(DbFailure::Unreachable));
    QCOMPARE(held.message(), unreachable.message());
    QTest::qWait(DbConnection::ReconnectHoldMs);
    QCOMPARE(d.execSql(), 1);
}

QTEST_GUILESS_MAIN(TstServerHealth)
#include "tst_serverhealth.moc"
