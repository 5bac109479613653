// What the operator reads when the database refuses a call: a sentence saying what failed,
// then the database's own text.
#include "platform/db/connectionstring.h"
#include "platform/db/dataset.h"
#include "platform/db/dberror.h"
#include "tests/testkit/testdb.h"

#include <QTemporaryDir>
#include <QtTest>

class TstDbErrors : public QObject {
    Q_OBJECT
private slots:
    void refusedStatementSaysWhatFailed_data();
    void refusedStatementSaysWhatFailed();
    void unreachableDatabaseSaysSo();
    void operationOfStatement_data();
    void operationOfStatement();
};

void TstDbErrors::refusedStatementSaysWhatFailed_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("select");
    QTest::addColumn<QString>("sentence");
    QTest::newRow("read") << "select * from no_such_table" << true << "读取数据失败。";
    QTest::newRow("insert") << "insert into no_such_table(a) values (1)" << false << "保存数据失败。";
    QTest::newRow("update") << "  update no_such_table set a = 1" << false << "保存数据失败。";
    QTest::newRow("delete") << "delete from no_such_table" << false << "删除数据失败。";
    QTest::newRow("other") << "vacuum no_such_table" << false << "数据库操作失败。";
}

void TstDbErrors::refusedStatementSaysWhatFailed()
{
    QFETCH(QString, sql);
    QFETCH(bool, select);
    QFETCH(QString, sentence);
    TestDatabase db;
    QVERIFY2(db.ok(), qPrintable(db.error()));
    DbConnection c(QStringLiteral("c"));
    c.setConnectionString(db.connectionString());
    c.open();
    Dataset d(&c, QStringLiteral("d"));
    d.setSql(sql);
    try {
        select ? d.open() : void(d.execSql());
        QFAIL("the statement was accepted");
    } catch (const ProviderError& e) {
        QCOMPARE(int(e.failure()), int(DbFailure::Refused));
        QVERIFY(!e.message().isEmpty());
        // the sentence first, the database's own text after it, and the same in what()
        QCOMPARE(e.userMessage(), sentence + '\n' + e.message());
        QCOMPARE(QString::fromUtf8(e.what()), e.userMessage());
    }
    // the connection still works after a refused statement
    d.setSql(QStringLiteral("select count(*) from InforCode"));
    d.open();
    QVERIFY(d.field(0).asInteger() > 0);
}

void TstDbErrors::unreachableDatabaseSaysSo()
{
    QTemporaryDir tmp;
    DbConnection c(QStringLiteral("gone"));
    const QString file = tmp.filePath(QStringLiteral("missing.db"));
    c.setConnectionString(TestDatabase::backend() == DbKind::Sqlite
                              ? ConnectionString::sqlite(file)
                              // a port nobody listens on
                              : ConnectionString::postgres(QStringLiteral("127.0.0.1:1"), QStringLiteral("x"),
                                                           QStringLiteral("postgres"), QString()));
    try {
        c.open();
        QFAIL("opened");
    } catch (const ProviderError& e) {
        QCOMPARE(int(e.operation()), int(DbOperation::Connect));
        QCOMPARE(int(e.failure()), int(DbFailure::Unreachable));
        QVERIFY2(e.userMessage().startsWith(QStringLiteral("连接数据库失败。无法连接数据库")), qPrintable(e.userMessage()));
        QVERIFY(e.userMessage().endsWith(e.message()));
    }
    QVERIFY(!QFile::exists(file));
    // a later access tries again and says the same
    Dataset d(&c, QStringLiteral("d"));
    d.setSql(QStringLiteral("select 1"));
    try {
        d.open();
        QFAIL("opened");
    } catch (const ProviderError& e) {
        QCOMPARE(int(e.failure()), int(DbFailure::Unreachable));
    }
}

void TstDbErrors::operationOfStatement_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("op");
    QTest::newRow("select") << "SELECT 1" << int(DbOperation::Read);
    QTest::newRow("bracketed") << " (select 1) union (select 2)" << int(DbOperation::Read);
    QTest::newRow("with") << "with a as (select 1) select * from a" << int(DbOperation::Read);
    QTest::newRow("with writing parts") << "with w0 as (insert into t values (1) returning 1), w1 as (delete from u returning 1) "
                                           "select (select count(*) from w0)"
                                        << int(DbOperation::Save);
    QTest::newRow("with a part named as a verb") << "with a as (select 'as (insert' x) select * from a" << int(DbOperation::Read);
    QTest::newRow("insert") << "Insert into t values (1)" << int(DbOperation::Save);
    QTest::newRow("update") << "\n update t set a = 1" << int(DbOperation::Save);
    QTest::newRow("delete") << "delete from t" << int(DbOperation::Delete);
    QTest::newRow("empty") << "" << int(DbOperation::Other);
}

void TstDbErrors::operationOfStatement()
{
    QFETCH(QString, sql);
    QFETCH(int, op);
    QCOMPARE(int(DbError::operationOf(sql)), op);
}

QTEST_GUILESS_MAIN(TstDbErrors)
#include "tst_dberrors.moc"
