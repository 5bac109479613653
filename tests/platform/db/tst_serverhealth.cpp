// A server that goes away or stops answering in the middle of a session, on a PostgreSQL
// server of the test's own.
#include "platform/db/captionedtablemodel.h"
#include "platform/db/dataset.h"
#include "platform/db/longwork.h"
#include "platform/db/dberror.h"
#include "platform/db/sqltext.h"
#include "tests/testkit/privatepgserver.h"
#include "tests/testkit/scriptedprogress.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QtTest>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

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

// Freezes the server while it lives. However the test ends, the server is thawed: at the end of
// the scope, and by a guard thread after `limit` should a call hang (it then returns, late, and
// the test's time bound fails instead of the run hanging).
class Frozen {
public:
    Frozen(PrivatePgServer& s, std::chrono::seconds limit = std::chrono::seconds(45))
        : m_srv(s)
    {
        m_srv.freeze();
        m_guard = std::thread([this, limit] {
            std::unique_lock<std::mutex> lock(m_mutex);
            if (!m_wake.wait_for(lock, limit, [this] { return m_over; }))
                m_srv.thaw();
        });
    }
    ~Frozen()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_over = true;
        }
        m_wake.notify_all();
        m_guard.join();
        m_srv.thaw();
    }

private:
    PrivatePgServer& m_srv;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_over = false;
    std::thread m_guard;
};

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
    void everyPathGivesUpOnAFrozenServer_data();
    void everyPathGivesUpOnAFrozenServer();
    void busyServerIsNotCut();
    void serverAtItsConnectionLimitIsNotTakenForFrozen();
    void pickerGridRecoversAfterARestart();
    void cancelOnAFrozenServerKeepsTheWindowTurning();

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

using Call = std::function<void(DbConnection&)>;
Q_DECLARE_METATYPE(Call)

void TstServerHealth::everyPathGivesUpOnAFrozenServer_data()
{
    QTest::addColumn<Call>("call");
    QTest::newRow("statement") << Call([](DbConnection& c) {
        Dataset d(&c, QStringLiteral("d"));
        countRows(d);
    });
    QTest::newRow("column lookup") << Call([](DbConnection& c) { c.record(QStringLiteral("probe")); });
    QTest::newRow("column widths") << Call([](DbConnection& c) { c.columnWidths(QStringLiteral("probe")); });
    QTest::newRow("picker grid") << Call([](DbConnection& c) {
        CaptionedTableModel m(&c);
        m.load(QStringLiteral("probe"), {{QStringLiteral("id"), QStringLiteral("编号")}});
    });
    QTest::newRow("transaction") << Call([](DbConnection& c) { Transaction t(c); });
    QTest::newRow("catalog statement") << Call([](DbConnection& c) {
        c.execText(QStringLiteral("alter database postgres set search_path to public"));
    });
    QTest::newRow("table definition") << Call([](DbConnection& c) {
        SchemaScript::run(c, QStringLiteral("create temporary table if not exists scratch(a integer);"));
    });
}

void TstServerHealth::everyPathGivesUpOnAFrozenServer()
{
    QFETCH(Call, call);
    DbConnection c(QStringLiteral("frozenpath"));
    c.setConnectionString(srv->connectionString());
    c.open();
    Dataset d(&c, QStringLiteral("d"));
    countRows(d); // the session is up before the server freezes
    qint64 ms = 0;
    DbError e(QStringLiteral("no error raised"));
    {
        Frozen frozen(*srv);
        QElapsedTimer t;
        t.start();
        e = failureOf([&] { call(c); });
        ms = t.elapsed();
    }
    qInfo("given up after %lld ms", ms);
    QCOMPARE(int(e.failure()), int(DbFailure::Timeout));
    QVERIFY2(e.userMessage().contains(QStringLiteral("数据库服务器没有及时响应")), qPrintable(e.userMessage()));
    // given up within 15 s; the margin covers a loaded machine, not a hang
    QVERIFY2(ms < 20000, qPrintable(QString::number(ms)));
    // thawed: the same connection works again
    QCOMPARE(countRows(d), countRows(d));
}

void TstServerHealth::busyServerIsNotCut()
{
    DbConnection c(QStringLiteral("busy"));
    c.setConnectionString(srv->connectionString());
    c.open();
    Dataset d(&c, QStringLiteral("d"));
    // a statement a healthy server needs 30 s for, far longer than any time-out of the watch
    d.setSql(QStringLiteral("select pg_sleep(30), 7"));
    d.open();
    QCOMPARE(d.field(1).asInteger(), qlonglong(7));
    QVERIFY(!c.broken());
}

// Every connection of the server is taken: the probe is refused in the server's own words,
// which shows the server working, and the statement is not cut.
void TstServerHealth::serverAtItsConnectionLimitIsNotTakenForFrozen()
{
    DbConnection c(QStringLiteral("full"));
    c.setConnectionString(srv->connectionString());
    c.open();
    QStringList extra;
    QString refusal;
    for (int i = 0; i < 80 && refusal.isEmpty(); ++i) {
        const QString name = QStringLiteral("extra%1").arg(i);
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        d.setHostName(QStringLiteral("127.0.0.1"));
        d.setPort(srv->port());
        d.setDatabaseName(QStringLiteral("postgres"));
        d.setUserName(QStringLiteral("postgres"));
        extra << name;
        if (!d.open())
            refusal = d.lastError().text();
    }
    auto closeExtra = qScopeGuard([&extra] {
        for (const QString& name : extra) {
            QSqlDatabase::database(name, false).close();
            QSqlDatabase::removeDatabase(name);
        }
    });
    QVERIFY2(refusal.contains(QStringLiteral("too many clients")), qPrintable(refusal));
    Dataset d(&c, QStringLiteral("d"));
    d.setSql(QStringLiteral("select pg_sleep(%1), 7").arg((DbConnection::SilenceBeforeProbeMs + 3000) / 1000));
    d.open();
    QCOMPARE(d.field(1).asInteger(), qlonglong(7));
}

void TstServerHealth::pickerGridRecoversAfterARestart()
{
    DbConnection c(QStringLiteral("picker"));
    c.setConnectionString(srv->connectionString());
    c.open();
    CaptionedTableModel m(&c);
    const QVector<CaptionedTableModel::Column> cols{{QStringLiteral("id"), QStringLiteral("编号")},
                                                    {QStringLiteral("note"), QStringLiteral("说明")}};
    m.load(QStringLiteral("probe"), cols);
    QVERIFY2(srv->stop(), qPrintable(srv->error()));
    QVERIFY2(srv->start(), qPrintable(srv->error()));
    // the session went with the old server: said as a lost connection, never as a missing table
    const DbError lost = failureOf([&] { m.load(QStringLiteral("probe"), cols); });
    QCOMPARE(int(lost.failure()), int(DbFailure::ConnectionLost));
    QVERIFY2(!lost.userMessage().contains(QStringLiteral("不存在")), qPrintable(lost.userMessage()));
    // and the next opening connects again
    m.load(QStringLiteral("probe"), cols);
    QCOMPARE(m.columnCount(), 2);
}

// Long work waits on a server that froze meanwhile; the operator cancels. The cancel request
// (which the frozen server never answers) must not hold the window's thread: its loop keeps
// turning and the work ends once the watch gives the server up.
void TstServerHealth::cancelOnAFrozenServerKeepsTheWindowTurning()
{
    DbConnection c(QStringLiteral("longfrozen"));
    c.setConnectionString(srv->connectionString());
    c.open();
    std::unique_ptr<Frozen> frozen;
    QTimer::singleShot(300, [&] { frozen = std::make_unique<Frozen>(*srv); });
    ScriptedProgress progress(10); // the operator presses 取消 after about a second
    QElapsedTimer t;
    t.start();
    const bool done = LongWork::run(c, QStringLiteral("正在统计"), [](DbConnection& own, LongWork&) {
        Dataset d(&own, QStringLiteral("d"));
        d.setSql(QStringLiteral("select pg_sleep(600)"));
        d.open();
    });
    const qint64 ms = t.elapsed();
    const qsizetype shown = progress.texts.size();
    frozen.reset();
    QVERIFY(!done);
    QVERIFY2(ms < 20000, qPrintable(QString::number(ms)));
    // the progress kept being shown after the cancel (about ten times a second)
    QVERIFY2(shown > progress.cancelAfter + 20, qPrintable(QString::number(shown)));
}

QTEST_GUILESS_MAIN(TstServerHealth)
#include "tst_serverhealth.moc"
