// Long work on a connection of its own: it may run as long as the database needs, the calling
// thread keeps turning and shows the step, and the operator's cancel stops the statement.
#include "platform/db/dataset.h"
#include "platform/db/dberror.h"
#include "platform/db/longwork.h"
#include "platform/db/sqltext.h"
#include "tests/testkit/scriptedprogress.h"
#include "tests/testkit/testdb.h"

#include <QTimer>
#include <QtTest>

namespace {
// A database and the program's own connection to it.
struct Fixture {
    TestDatabase db;
    DbConnection main{QStringLiteral("main")};
    Fixture()
    {
        if (!db.ok())
            return;
        main.setConnectionString(db.connectionString());
        main.open();
    }
};

// A statement that runs for minutes unless it is stopped.
QString endlessStatement(DbKind kind)
{
    if (kind == DbKind::Postgres)
        return QStringLiteral("select pg_sleep(600)");
    return QStringLiteral("with recursive c(x) as (select 1 union all select x + 1 from c where x < 4000000000) "
                          "select count(*) from c");
}
}

class TstLongWork : public QObject {
    Q_OBJECT
private slots:
    void runsOnItsOwnConnectionAndShowsTheStep();
    void cancelStopsTheStatementAndRollsBack();
    void errorOfTheWorkReachesTheCaller();
};

void TstLongWork::runsOnItsOwnConnectionAndShowsTheStep()
{
    Fixture f;
    QVERIFY2(f.db.ok(), qPrintable(f.db.error()));
    TestDatabase& db = f.db;
    DbConnection& main = f.main;
    ScriptedProgress hook;
    int rows = -1;
    bool ownConnection = false;
    bool timerFired = false;
    // the calling thread's timers run while the work runs
    QTimer::singleShot(0, [&] { timerFired = true; });
    const bool done = LongWork::run(main, QStringLiteral("正在统计"), [&](DbConnection& c, LongWork& step) {
        ownConnection = c.name() != main.name() && c.connected();
        step.setStep(QStringLiteral("读取操作员"));
        Dataset d(&c, QStringLiteral("d"));
        d.setSql(QStringLiteral("select count(*) from Operator"));
        d.open();
        rows = int(d.field(0).asInteger());
        // long enough for the caller's loop to show the step at least once
        QThread::msleep(400);
    });
    QVERIFY(done);
    QVERIFY(ownConnection);
    QCOMPARE(rows, db.scalar(QStringLiteral("select count(*) from Operator")).toInt());
    QVERIFY(timerFired);
    QCOMPARE(hook.titles, QStringList{QStringLiteral("正在统计")});
    QVERIFY(!hook.texts.isEmpty());
    QVERIFY2(hook.texts.last().startsWith(QStringLiteral("读取操作员，已用时")), qPrintable(hook.texts.last()));
}

void TstLongWork::cancelStopsTheStatementAndRollsBack()
{
    Fixture f;
    QVERIFY2(f.db.ok(), qPrintable(f.db.error()));
    TestDatabase& db = f.db;
    DbConnection& main = f.main;
    ScriptedProgress hook(3); // after about 0.3 s the operator presses 取消
    bool reachedTheEnd = false;
    const bool done = LongWork::run(main, QStringLiteral("正在提取"), [&](DbConnection& c, LongWork&) {
        Transaction t(c);
        Dataset d(&c, QStringLiteral("d"));
        d.setSql(QStringLiteral("insert into InforCode(Code, Name) values ('9901', 'x')"));
        d.execSql();
        d.setSql(endlessStatement(c.kind()));
        d.open();
        t.commit();
        reachedTheEnd = true;
    });
    QVERIFY(!done);
    QVERIFY(!reachedTheEnd);
    QCOMPARE(db.scalar(QStringLiteral("select count(*) from InforCode where Code='9901'")), QStringLiteral("0"));
    // the program's own connection is untouched
    Dataset d(&main, QStringLiteral("d"));
    d.setSql(QStringLiteral("select count(*) from InforCode"));
    d.open();
    QVERIFY(d.field(0).asInteger() > 0);
}

void TstLongWork::errorOfTheWorkReachesTheCaller()
{
    Fixture f;
    QVERIFY2(f.db.ok(), qPrintable(f.db.error()));
    ScriptedProgress hook;
    try {
        LongWork::run(f.main, QStringLiteral("正在统计"), [](DbConnection& c, LongWork&) {
            Dataset d(&c, QStringLiteral("d"));
            d.setSql(QStringLiteral("select * from no_such_table"));
            d.open();
        });
        QFAIL("no error reached the caller");
    } catch (const ProviderError& e) {
        QVERIFY2(e.userMessage().startsWith(QStringLiteral("读取数据失败。")), qPrintable(e.userMessage()));
    }
}

QTEST_GUILESS_MAIN(TstLongWork)
#include "tst_longwork.moc"
