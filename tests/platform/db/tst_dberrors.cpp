// What the operator reads when the database refuses a call: a sentence saying what failed,
// then the database's own text.
#include "platform/db/connectionstring.h"
#include "platform/db/dataset.h"
#include "platform/db/dberror.h"
#include "platform/db/sqltext.h"
#include "tests/testkit/testdb.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <thread>

// Qt Test runs each private slot as a test. A slot ending in _data fills a table of rows, and the
// slot with the same stem runs once per row, reading its values with QFETCH.
class TstDbErrors : public QObject {
    Q_OBJECT
private slots:
    void refusedStatementSaysWhatFailed_data();
    void refusedStatementSaysWhatFailed();
    void unreachableDatabaseSaysSo();
    void operationOfStatement_data();
    void operationOfStatement();
    void refusalLeavesOutTheRowOfAPassword_data();
    void refusalLeavesOutTheRowOfAPassword();
    void serverTextWithoutValues_data();
    void serverTextWithoutValues();
    void lockWaitCutsWritesNotReads_data();
    void lockWaitCutsWritesNotReads();
};

// Each row has a statement against a table that does not exist, whether it is opened for rows
// (select) or executed, and the sentence expected before the database's own text. The blanks
// before update check that the verb is still found. Vacuum has no sentence of its own and gets the
// generic one.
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
        // The void cast gives both arms of the conditional the same type, since execSql returns a
        // row count.
        select ? d.open() : void(d.execSql());
        // This line is reached only when neither call threw, so an accepted statement fails the
        // row.
        QFAIL("the statement was accepted");
    } catch (const ProviderError& e) {
        QCOMPARE(int(e.failure()), int(DbFailure::Refused));
        QVERIFY(!e.message().isEmpty());
        // the sentence first, the database's own text after it, and the same in what()
        QCOMPARE(e.userMessage(), sentence + '\n' + e.message());
        // what() yields bytes, so they are decoded as UTF-8 before comparing; the sentence must
        // therefore be UTF-8 there.
        QCOMPARE(QString::fromUtf8(e.what()), e.userMessage());
    }
    // the connection still works after a refused statement
    d.setSql(QStringLiteral("select count(*) from InforCode"));
    d.open();
    // A count above zero shows that the same connection answered after the refusal.
    QVERIFY(d.field(0).asInteger() > 0);
}

void TstDbErrors::unreachableDatabaseSaysSo()
{
    // The directory starts empty, so missing.db names a file that is not there. The directory
    // removes itself at the end of the test.
    QTemporaryDir tmp;
    DbConnection c(QStringLiteral("gone"));
    const QString file = tmp.filePath(QStringLiteral("missing.db"));
    // The backend of the test run picks the target: for SQLite a file that does not exist, for
    // PostgreSQL an address at port 1.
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
        // Only the start and the end are checked: the connect sentence leads the text and the
        // database's own message closes it.
        QVERIFY2(e.userMessage().startsWith(QStringLiteral("连接数据库失败。无法连接数据库")), qPrintable(e.userMessage()));
        QVERIFY(e.userMessage().endsWith(e.message()));
    }
    // Opening must not create the SQLite file as a side effect. For PostgreSQL the path is never
    // used, so the check holds trivially.
    QVERIFY(!QFile::exists(file));
    // a later access tries again and says the same
    Dataset d(&c, QStringLiteral("d"));
    d.setSql(QStringLiteral("select 1"));
    try {
        d.open();
        QFAIL("opened");
    } catch (const ProviderError& e) {
        // Only the kind of failure is compared here, not the operation.
        QCOMPARE(int(e.failure()), int(DbFailure::Unreachable));
    }
}

// DbError::operationOf classifies statement text without any database. The rows vary the case of
// the verb, leading whitespace or a parenthesis, a with clause whose parts write, a verb inside a
// quoted literal, and empty text.
void TstDbErrors::operationOfStatement_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("op");
    QTest::newRow("select") << "SELECT 1" << int(DbOperation::Read);
    QTest::newRow("bracketed") << " (select 1) union (select 2)" << int(DbOperation::Read);
    QTest::newRow("with") << "with a as (select 1) select * from a" << int(DbOperation::Read);
    // A with clause that inserts or deletes makes the whole statement Save, even though it ends in
    // a select and one part deletes: a delete inside with is not classed as Delete.
    QTest::newRow("with writing parts") << "with w0 as (insert into t values (1) returning 1), w1 as (delete from u returning 1) "
                                           "select (select count(*) from w0)"
                                        << int(DbOperation::Save);
    // The words inside the string literal must not count as a writing part, so the classifier has
    // to look past quoted text.
    QTest::newRow("with a part named as a verb") << "with a as (select 'as (insert' x) select * from a" << int(DbOperation::Read);
    QTest::newRow("insert") << "Insert into t values (1)" << int(DbOperation::Save);
    QTest::newRow("update") << "\n update t set a = 1" << int(DbOperation::Save);
    QTest::newRow("delete") << "delete from t" << int(DbOperation::Delete);
    // Empty text has no verb and maps to Other.
    QTest::newRow("empty") << "" << int(DbOperation::Other);
}

void TstDbErrors::operationOfStatement()
{
    QFETCH(QString, sql);
    QFETCH(int, op);
    // Both sides are cast to int, so the table can hold the operation as a plain int column.
    QCOMPARE(int(DbError::operationOf(sql)), op);
}

// A table with a password column refuses a row: the server quotes the row (or the value it could
// not read) back. What the data layer raises keeps what failed and never the password.
void TstDbErrors::refusalLeavesOutTheRowOfAPassword_data()
{
    // Each row makes the server refuse a statement on acct, or on plain in the last row. The
    // secret must not appear in any of the three texts the error exposes.
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariantList>("params");
    QTest::addColumn<bool>("script");    // run as a statement of a schema script (text, not prepared)
    QTest::addColumn<QString>("secret"); // "" for a table without passwords: the server's text stays whole
    QTest::addColumn<QString>("kept");   // what the message still says (PostgreSQL)
    // stored is the password of the row inserted during setup; given is the one a statement tries
    // to write.
    const QString stored = QStringLiteral("2368FA09C0DE");
    const QString given = QStringLiteral("7C1D2E3F4A5B");
    // The update does not mention pwd, yet the refused row still carries the stored password, so
    // that value must not appear in the error.
    QTest::newRow("update not naming the password")
        << "update acct set name = ? where no = ?" << QVariantList{QStringLiteral("LongerName"), QStringLiteral("0007")} << false
        << stored << "acct_name_short";
    // The insert is by position, so given lands in pwd. LongerName has 10 characters, which breaks
    // acct_name_short (at most 8).
    QTest::newRow("insert without its columns")
        << "insert into acct values (?, ?, ?)" << QVariantList{QStringLiteral("0008"), QStringLiteral("LongerName"), given}
        << false << given << "acct_name_short";
    // The view casts pwd to numeric on PostgreSQL or parses it as JSON on SQLite, so reading it
    // fails on the stored password. The type is named in the error, the value is not.
    QTest::newRow("view reading the password") << "select * from acct_check" << QVariantList{} << false << stored << "numeric";
    // With script set, the text goes through SchemaScript unprepared, so the password is a literal
    // inside the statement rather than a bound value.
    QTest::newRow("schema statement with literals")
        << "insert into acct(no, name, pwd) values ('0009', 'LongerName', '7C1D2E3F4A5B')" << QVariantList{} << true << given
        << "acct_name_short";
    // plain has no password column. The secret is empty, so the failing-row detail must survive
    // whole on PostgreSQL.
    QTest::newRow("table without passwords") << "update plain set name = ? where no = ?"
                                             << QVariantList{QStringLiteral("LongerName"), QStringLiteral("0007")} << false
                                             << QString() << "Failing row contains (0007, LongerName)";
}

void TstDbErrors::refusalLeavesOutTheRowOfAPassword()
{
    QFETCH(QString, sql);
    QFETCH(QVariantList, params);
    QFETCH(bool, script);
    QFETCH(QString, secret);
    QFETCH(QString, kept);
    TestDatabase db;
    QVERIFY2(db.ok(), qPrintable(db.error()));
    // kept is PostgreSQL wording, so it is checked only on that backend; the secret check runs on
    // both.
    const bool pg = db.kind() == DbKind::Postgres;
    for (const QString& setup :
         {QStringLiteral("create table acct (no varchar(4), name varchar(20), pwd varchar(100), "
                         "constraint acct_name_short check (length(name) <= 8))"),
          QStringLiteral("insert into acct values ('0007', 'Short', '2368FA09C0DE')"),
          // reading it fails on the stored password (which it does not show)
          pg ? QStringLiteral("create view acct_check as select no from acct where cast(pwd as numeric) > 0")
             : QStringLiteral("create view acct_check as select no from acct where json(pwd) is not null"),
          QStringLiteral("create table plain (no varchar(4), name varchar(20), constraint plain_name_short check (length(name) <= 8))"),
          QStringLiteral("insert into plain values ('0007', 'Short')")}) {
        QString error;
        QVERIFY2(db.exec(setup, &error), qPrintable(error));
    }
    DbConnection c(QStringLiteral("c"));
    c.setConnectionString(db.connectionString());
    c.open();
    try {
        if (script) {
            SchemaScript::exec(c, sql);
        } else {
            Dataset d(&c, QStringLiteral("d"));
            d.setSql(sql);
            d.setParams(params);
            // The statement's own class picks open or execSql: the view row is opened, and the
            // writes are executed.
            DbError::operationOf(sql) == DbOperation::Read ? d.open() : void(d.execSql());
        }
        QFAIL("the statement was accepted");
    } catch (const ProviderError& e) {
        for (const QString& text : {e.message(), e.userMessage(), QString::fromUtf8(e.what())}) {
            // An empty secret, as in the plain row, skips the check.
            if (!secret.isEmpty())
                QVERIFY2(!text.contains(secret), qPrintable(text));
            if (pg)
                QVERIFY2(text.contains(kept), qPrintable(text));
        }
    }
}

// withoutValues is fed server text directly. In each expected result the error line and the code
// line are kept, the DETAIL, LINE and caret lines are dropped, quoted values become an ellipsis,
// and note is appended.
void TstDbErrors::serverTextWithoutValues_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("kept");
    const QString code = QStringLiteral("(23514) QPSQL: Unable to create query");
    const QString note = QStringLiteral("（所涉记录的内容已略去）");
    // The DETAIL spans two lines, so both lines go, up to the one ending in ")." The leading blank
    // of the input is gone in the result.
    QTest::newRow("row over two lines")
        << " ERROR:  new row for relation \"op\" violates check constraint \"op_name_check\"\nDETAIL:  Failing row contains "
           "(0007, Longer\nName, 2368FA09).\n(23514) QPSQL: Unable to create query"
        << "ERROR:  new row for relation \"op\" violates check constraint \"op_name_check\"\n" + code + '\n' + note;
    // The value holds a quote, so the replacement must run to the last quote on the line. The LINE
    // line and its caret echo the value and are dropped.
    QTest::newRow("value after a colon, holding a quote")
        << "ERROR:  invalid input syntax for type numeric: \"018F\"x\"\nLINE 1: EXECUTE qpsqlpstmt_2 ('018F\"x')\n"
           "                              ^\n(22P02) QPSQL: Unable to create query"
        << "ERROR:  invalid input syntax for type numeric: \"…\"\n(22P02) QPSQL: Unable to create query\n" + note;
    // A value quoted in the middle of the sentence is replaced as well.
    QTest::newRow("value inside the sentence")
        << "ERROR:  value \"123456789012\" is out of range for type integer\n(22003) QPSQL: Unable to create query"
        << "ERROR:  value \"…\" is out of range for type integer\n(22003) QPSQL: Unable to create query\n" + note;
    // The Key detail line shows the key's value and is dropped whole.
    QTest::newRow("key of a unique index")
        << "ERROR:  duplicate key value violates unique constraint \"operator_pkey\"\nDETAIL:  Key (opno)=(0007) already "
           "exists.\n(23505) QPSQL: Unable to create query"
        << "ERROR:  duplicate key value violates unique constraint \"operator_pkey\"\n(23505) QPSQL: Unable to create query\n"
               + note;
    // Text with nothing quoted and no detail lines comes back unchanged, without the note.
    QTest::newRow("embedded database: nothing quoted")
        << "CHECK constraint failed: acct_name_short Unable to fetch row" << "CHECK constraint failed: acct_name_short Unable to fetch row";
}

void TstDbErrors::serverTextWithoutValues()
{
    QFETCH(QString, text);
    QFETCH(QString, kept);
    QCOMPARE(DbError::withoutValues(text), kept);
}

// A write waits for another session's lock at most the connection's lock wait, then fails
// "busy" saying nothing was written. A read outside a transaction is not cut for waiting on a
// server (it goes on when the lock is let go); where it is (an embedded file held by another
// program), it says nothing was read.
void TstDbErrors::lockWaitCutsWritesNotReads_data()
{
    // Each row runs one statement while another thread holds InforCode locked. busyWords is a
    // phrase the error must contain, or empty when the statement must wait and succeed.
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("inTransaction");
    QTest::addColumn<QString>("busyWords"); // "" when the statement waits and succeeds
    // On PostgreSQL a plain read is expected to wait out the lock and finish; on SQLite it must
    // fail busy.
    const bool pg = TestDatabase::backend() == DbKind::Postgres;
    QTest::newRow("read") << "select count(*) from InforCode" << false
                          << (pg ? QString() : QStringLiteral("本次没有读取数据"));
    QTest::newRow("write") << "update InforCode set Name = Name where Code = '0302'" << false << "本次数据未写入";
    QTest::newRow("write in a transaction") << "update InforCode set Name = Name where Code = '0302'" << true
                                            << "本次数据未写入";
}

void TstDbErrors::lockWaitCutsWritesNotReads()
{
    QFETCH(QString, sql);
    QFETCH(bool, inTransaction);
    QFETCH(QString, busyWords);
    TestDatabase db;
    QVERIFY2(db.ok(), qPrintable(db.error()));
    const bool pg = db.kind() == DbKind::Postgres;
    // 300 ms is the connection's lock wait. The holder also uses it to let go only after a
    // statement has waited 3 × 300 = 900 ms.
    const int waitMs = 300;
    // an embedded file whose writer keeps readers out while it holds the file
    const QString connection = pg ? db.connectionString() + QStringLiteral(";Lock Timeout=%1").arg(waitMs)
                                  : QString(db.connectionString()).replace(QStringLiteral("Journal Mode=WAL"), QStringLiteral("Journal Mode=DELETE"))
                                        + QStringLiteral(";Busy Timeout=%1").arg(waitMs);
    DbConnection c(QStringLiteral("waiting"));
    c.setConnectionString(connection);
    c.open();
    // held tells the main thread that the lock was taken or that taking it failed. done tells the
    // holder the statement has ended. sawWait records that a wait past 900 ms was seen. These are
    // atomic because two threads share them.
    std::atomic<bool> held{false}, done{false}, sawWait{false};
    QString holderError;
    // The holder makes its own connection inside the thread, because a Qt SQL connection is used
    // only on the thread that created it. Both connections share one string and so the same lock
    // wait.
    std::thread holder([&] {
        DbConnection h(QStringLiteral("holder"));
        h.setConnectionString(connection);
        h.open();
        QSqlQuery q(h.db());
        // On PostgreSQL, begin plus an access exclusive lock blocks both reads and writes of
        // InforCode. On SQLite, BEGIN EXCLUSIVE takes the file lock at once.
        if (!q.exec(pg ? QStringLiteral("begin") : QStringLiteral("BEGIN EXCLUSIVE"))
            || (pg && !q.exec(QStringLiteral("lock table InforCode in access exclusive mode")))) {
            holderError = q.lastError().text();
            // held is set even when taking the lock failed, so the main thread does not spin
            // forever. The error is checked after join.
            held = true;
            return;
        }
        held = true;
        // on the server: let go once the statement has waited three times the lock wait (as the
        // server counts), or when it has ended
        QSqlQuery w(h.db());
        // At most 3000 turns of 20 ms, about a minute, unless done ends the loop first. On SQLite
        // nothing is polled; the holder only keeps the lock.
        for (int i = 0; i < 3000 && !done; ++i) {
            if (pg) {
                // This discards the cached statistics snapshot, so each poll reads current rows of
                // pg_stat_activity.
                w.exec(QStringLiteral("select pg_stat_clear_snapshot()"));
                // This counts sessions in this database that have been waiting on a lock for
                // longer than 900 ms since their statement started.
                w.exec(QStringLiteral("select count(*) from pg_stat_activity where datname = current_database() "
                                      "and wait_event_type = 'Lock' and clock_timestamp() - query_start > interval '%1 milliseconds'")
                           .arg(3 * waitMs));
                if (w.next() && w.value(0).toInt() > 0) {
                    sawWait = true;
                    break;
                }
            }
            QThread::msleep(20);
        }
        // Ending the transaction releases the lock. Nothing was changed, so commit and rollback
        // have the same effect.
        q.exec(pg ? QStringLiteral("commit") : QStringLiteral("ROLLBACK"));
    });
    // The statement must start only once the lock is held, or it could run without waiting.
    while (!held)
        QThread::msleep(5);
    QString failure;
    int rows = -1;
    try {
        Dataset d(&c, QStringLiteral("d"));
        d.setSql(sql);
        if (inTransaction) {
            // commit runs only if execSql returns. If it throws, tx leaves scope uncommitted.
            Transaction tx(c);
            rows = d.execSql();
            tx.commit();
        } else if (DbError::operationOf(sql) == DbOperation::Read) {
            d.open();
            rows = int(d.field(0).asInteger());
        } else {
            rows = d.execSql();
        }
    } catch (const DbError& e) {
        // Any DbError here must be a Busy failure; its user message is kept for the checks below.
        failure = e.userMessage();
        QCOMPARE(int(e.failure()), int(DbFailure::Busy));
    }
    // done is set before join, so the holder leaves its loop and releases the lock instead of
    // running out its cap.
    done = true;
    holder.join();
    QVERIFY2(holderError.isEmpty(), qPrintable(holderError));
    if (busyWords.isEmpty()) {
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        // A successful read must have been seen waiting past three lock waits, which proves it was
        // not cut at the wait that cuts a write.
        QVERIFY(sawWait); // it did wait past the lock wait of a write
        QVERIFY(rows > 0);
    } else {
        QVERIFY2(failure.contains(busyWords), qPrintable(failure));
    }
}

QTEST_GUILESS_MAIN(TstDbErrors)
#include "tst_dberrors.moc"
