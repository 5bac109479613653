/*
 * Tests ticket numbering in two layers: pure rule functions fed by data rows, then numbering
 * against a fresh TestDatabase built for each test by init() and removed by cleanup(). The helpers
 * write the InforCode options and the ZY_SYSINFO sequence rows directly through the TestDatabase,
 * while the numbering calls run on a separate DbConnection. NextTicketNumber is the number shown
 * at identification. AllocateTicketNumber is the save: it takes a number and may run an insert
 * callback with it. The last test runs two threads, each on its own connection, to check that
 * concurrent allocations never collide.
 */
#include "platform/db/dataset.h"
#include "platform/db/dbconnection.h"
#include "platform/db/dberror.h"
#include "tests/testkit/testdb.h"
#include "weylan/weighing/ticketnumber.h"

#include <QSet>
#include <QtTest>
#include <thread>

using namespace TicketNumbering;
using OptText = std::optional<QString>;
// These declarations let QTest::addColumn and QFETCH hold optional texts and DbFailure values in
// data rows.
Q_DECLARE_METATYPE(OptText)
Q_DECLARE_METATYPE(DbFailure)

namespace {
// The date is pinned so every expected date-rule number starts with 20240315, whatever day the
// tests run.
const QDate kToday(2024, 3, 15);

// The row is deleted first, so a nullopt value leaves the option missing, while an empty QString
// still inserts a row whose Infor is empty. A QVERIFY failure here returns only from this helper;
// the calling test records the failure and goes on.
void setOption(const TestDatabase& db, const QString& code, const OptText& value)
{
    db.exec(QStringLiteral("delete from InforCode where Code='%1'").arg(code));
    if (value)
        QVERIFY(db.exec(QStringLiteral("insert into InforCode(Code, Name, Infor) values ('%1', 'x', '%2')").arg(code, *value)));
}

// This is an update, so the VIEWKEY row must already exist in the fresh database. counterRule
// shows that row "1" starts as "0".
void setSequence(const TestDatabase& db, const QString& key, const QString& value)
{
    QVERIFY(db.exec(QStringLiteral("update ZY_SYSINFO set KEYVALUES='%1' where VIEWKEY='%2'").arg(value, key)));
}

QString sequence(const TestDatabase& db, const QString& key)
{
    // The value is read through the TestDatabase, not through the numbering connection, so it
    // shows what was committed.
    return db.scalar(QStringLiteral("select KEYVALUES from ZY_SYSINFO where VIEWKEY='%1'").arg(key));
}

// The ticket insert a save runs with the number it was given.
bool insertTicket(DbConnection& c, const QString& number)
{
    // This mirrors the insert a save runs, so the number lands in the ticket table where the
    // uniqueness checks count it. A failing statement is expected to come out of
    // AllocateTicketNumber as a ProviderError, as failedInsertLeavesTheNumberFree checks.
    Dataset d(&c, QStringLiteral("insert"));
    d.setSql(QStringLiteral("insert into DICT_CZJL_first(磅单号, 称重日期, 车号) values (?, ?, ?)"));
    d.setParams({number, QStringLiteral("2024-03-15"), QStringLiteral("京A12345")});
    d.execSql();
    return true;
}
}

class TstTicketNumber : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    // rules
    void dateRule_data();
    void dateRule();
    void nextDateSequence_data();
    void nextDateSequence();
    void counterAndCycle_data();
    void counterAndCycle();
    void ruleOption_data();
    void ruleOption();
    void retriesOnlyWhatAnotherAttemptCanMend_data();
    void retriesOnlyWhatAnotherAttemptCanMend();

    // database
    void newDayRestartsTheDailySequence();
    void sameDayKeepsTheStoredNumber();
    void counterRule();
    void missingOrBadRuleOptionUsesTheDateRule_data();
    void missingOrBadRuleOptionUsesTheDateRule();
    void missingOrBadCounterStopsTheNumbering_data();
    void missingOrBadCounterStopsTheNumbering();
    void failedInsertLeavesTheNumberFree_data();
    void failedInsertLeavesTheNumberFree();
    void ticketCycle_data();
    void ticketCycle();
    void twoStationsNeverShareANumber_data();
    void twoStationsNeverShareANumber();

private:
    // This is replaced by init() before each test function and each data row, so no stored number
    // leaks between rows.
    TestDatabase* m_db = nullptr;
    DbConnection* m_conn = nullptr;
};

void TstTicketNumber::init()
{
    m_db = new TestDatabase;
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    // The connection under test is separate from m_db's own, as a station's would be.
    m_conn = new DbConnection(QStringLiteral("numbering"));
    m_conn->setConnectionString(m_db->connectionString());
    m_conn->open();
}

void TstTicketNumber::cleanup()
{
    // The connection is deleted before the database it points at.
    delete m_conn;
    m_conn = nullptr;
    delete m_db;
    m_db = nullptr;
}

void TstTicketNumber::dateRule_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("number");
    // The stored value is kept only when it starts with today's date followed by six digits.
    // Otherwise numbering restarts at today's 000001; for example, yesterday's 20240314000017
    // gives 20240315000001. Blanks are trimmed before the check.
    QTest::newRow("yesterday's sequence") << "20240314000017" << "20240315000001";
    QTest::newRow("today's next number") << "20240315000002" << "20240315000002";
    QTest::newRow("empty row") << "" << "20240315000001";
    QTest::newRow("seed value") << "0" << "20240315000001";
    QTest::newRow("today's date only") << "20240315" << "20240315000001";
    QTest::newRow("today with letters") << "20240315abcdef" << "20240315000001";
    QTest::newRow("blanks around") << " 20240315000009 " << "20240315000009";
}

void TstTicketNumber::dateRule()
{
    QFETCH(QString, stored);
    QFETCH(QString, number);
    QCOMPARE(dateRuleNumber(stored, kToday), number);
}

void TstTicketNumber::nextDateSequence_data()
{
    QTest::addColumn<QString>("ticket");
    QTest::addColumn<QString>("next");
    // The six-digit tail is incremented and zero-padded: 000999 becomes 001000, and 999999 wraps
    // to 000000 while keeping the date. A value that is not a date-rule number, such as counter
    // 1002, gives an empty result.
    QTest::newRow("first of the day") << "20240315000001" << "20240315000002";
    QTest::newRow("carry") << "20240315000999" << "20240315001000";
    QTest::newRow("wraps within the day") << "20240315999999" << "20240315000000";
    QTest::newRow("counter number") << "1002" << "";
    QTest::newRow("fallback number") << "1001" << "";
}

void TstTicketNumber::nextDateSequence()
{
    QFETCH(QString, ticket);
    QFETCH(QString, next);
    QCOMPARE(TicketNumbering::nextDateSequence(ticket), next);
}

void TstTicketNumber::counterAndCycle_data()
{
    QTest::addColumn<bool>("cycle");
    QTest::addColumn<OptText>("stored");
    QTest::addColumn<QString>("next");
    // The counter adds one to the trimmed value, so " 17 " becomes 18. A missing, empty or
    // non-numeric counter gives no number at all. The cycle runs from 1 to 1000, so 1000 becomes
    // 1, and a missing or damaged value counts as 1, so it becomes 2.
    QTest::newRow("counter 1001") << false << OptText(QStringLiteral("1001")) << "1002";
    QTest::newRow("counter with blanks") << false << OptText(QStringLiteral(" 17 ")) << "18";
    QTest::newRow("counter missing: no number") << false << OptText() << "";
    QTest::newRow("counter empty: no number") << false << OptText(QString()) << "";
    QTest::newRow("counter not a number: no number") << false << OptText(QStringLiteral("12a")) << "";
    QTest::newRow("cycle 1000") << true << OptText(QStringLiteral("1000")) << "1";
    QTest::newRow("cycle 999") << true << OptText(QStringLiteral("999")) << "1000";
    QTest::newRow("cycle 9") << true << OptText(QStringLiteral("9")) << "10";
    QTest::newRow("cycle missing") << true << OptText() << "2";
    QTest::newRow("cycle not a number") << true << OptText(QStringLiteral("x")) << "2";
}

void TstTicketNumber::counterAndCycle()
{
    QFETCH(bool, cycle);
    QFETCH(OptText, stored);
    QFETCH(QString, next);
    // nextCounterValue returns an optional; value_or maps "no number" to an empty text so both
    // rules share the `next` column.
    QCOMPARE(cycle ? nextCycleValue(stored) : nextCounterValue(stored).value_or(QString()), next);
}

void TstTicketNumber::ruleOption_data()
{
    QTest::addColumn<OptText>("stored");
    QTest::addColumn<bool>("counter");
    // Only "2", after trimming, selects the counter rule; everything else, including a missing
    // option, selects the date rule.
    QTest::newRow("date") << OptText(QStringLiteral("1")) << false;
    QTest::newRow("counter") << OptText(QStringLiteral("2")) << true;
    QTest::newRow("counter with blanks") << OptText(QStringLiteral(" 2 ")) << true;
    QTest::newRow("missing") << OptText() << false;
    QTest::newRow("empty") << OptText(QString()) << false;
    QTest::newRow("not a number") << OptText(QStringLiteral("abc")) << false;
}

void TstTicketNumber::ruleOption()
{
    QFETCH(OptText, stored);
    QFETCH(bool, counter);
    QCOMPARE(ruleOf(stored) == Rule::Counter, counter);
}

// A lock conflict may be gone at the next attempt; a server that did not answer or a file held
// by another program is not waited for twice (the operator was promised one time-out).
void TstTicketNumber::retriesOnlyWhatAnotherAttemptCanMend_data()
{
    QTest::addColumn<DbFailure>("failure");
    QTest::addColumn<bool>("retried");
    // Of these failures, only DbFailure::Refused is expected to be retried.
    QTest::newRow("refused (lock conflict)") << DbFailure::Refused << true;
    QTest::newRow("no answer in time") << DbFailure::Timeout << false;
    QTest::newRow("file busy") << DbFailure::Busy << false;
    QTest::newRow("connection lost") << DbFailure::ConnectionLost << false;
    QTest::newRow("unreachable") << DbFailure::Unreachable << false;
    QTest::newRow("file changed") << DbFailure::FileChanged << false;
    QTest::newRow("read only") << DbFailure::ReadOnly << false;
}

void TstTicketNumber::retriesOnlyWhatAnotherAttemptCanMend()
{
    QFETCH(DbFailure, failure);
    QFETCH(bool, retried);
    QCOMPARE(worthRetrying(ProviderError(QStringLiteral("x"), DbOperation::Save, failure)), retried);
}

void TstTicketNumber::newDayRestartsTheDailySequence()
{
    // Option 0415 = 1 selects the date rule; both sequence rows 1 and 2 start on yesterday's
    // number.
    setOption(*m_db, QStringLiteral("0415"), QStringLiteral("1"));
    setSequence(*m_db, QStringLiteral("1"), QStringLiteral("20240314000017"));
    setSequence(*m_db, QStringLiteral("2"), QStringLiteral("20240314000017"));
    // identification shows the number and writes nothing
    QCOMPARE(NextTicketNumber(*m_conn, kToday), QStringLiteral("20240315000001"));
    QCOMPARE(sequence(*m_db, QStringLiteral("1")), QStringLiteral("20240314000017"));
    // the save takes it and both rows move on
    QCOMPARE(AllocateTicketNumber(*m_conn, kToday, [this](const QString& n) { return insertTicket(*m_conn, n); }),
             QStringLiteral("20240315000001"));
    QCOMPARE(sequence(*m_db, QStringLiteral("1")), QStringLiteral("20240315000002"));
    QCOMPARE(sequence(*m_db, QStringLiteral("2")), QStringLiteral("20240315000002"));
    // This call has no insert callback; it still advances the row, to 000003, but adds no ticket,
    // so only one ticket row exists.
    QCOMPARE(AllocateTicketNumber(*m_conn, kToday), QStringLiteral("20240315000002"));
    QCOMPARE(sequence(*m_db, QStringLiteral("1")), QStringLiteral("20240315000003"));
    QCOMPARE(m_db->count(QStringLiteral("DICT_CZJL_first"), QStringLiteral("磅单号='20240315000001'")), 1);
}

void TstTicketNumber::sameDayKeepsTheStoredNumber()
{
    setOption(*m_db, QStringLiteral("0415"), QStringLiteral("1"));
    setSequence(*m_db, QStringLiteral("1"), QStringLiteral("20240315000002"));
    // Under the date rule a same-day stored value is returned as it is, and a repeated preview
    // does not consume it.
    QCOMPARE(NextTicketNumber(*m_conn, kToday), QStringLiteral("20240315000002"));
    QCOMPARE(NextTicketNumber(*m_conn, kToday), QStringLiteral("20240315000002"));
}

void TstTicketNumber::counterRule()
{
    // Option 0415 = 2 selects the counter rule, and 0416 holds the counter. Unlike the date rule,
    // identification already takes 1001 + 1 = 1002 and writes it back, so the save gets 1003.
    setOption(*m_db, QStringLiteral("0415"), QStringLiteral("2"));
    setOption(*m_db, QStringLiteral("0416"), QStringLiteral("1001"));
    // identification takes a counter value
    QCOMPARE(NextTicketNumber(*m_conn, kToday), QStringLiteral("1002"));
    QCOMPARE(m_db->scalar(QStringLiteral("select Infor from InforCode where Code='0416'")), QStringLiteral("1002"));
    // the save takes the next one
    QCOMPARE(AllocateTicketNumber(*m_conn, kToday, [this](const QString& n) { return insertTicket(*m_conn, n); }),
             QStringLiteral("1003"));
    QCOMPARE(m_db->scalar(QStringLiteral("select Infor from InforCode where Code='0416'")), QStringLiteral("1003"));
    // the date sequence is not touched by counter numbers
    QCOMPARE(sequence(*m_db, QStringLiteral("1")), QStringLiteral("0"));
}

void TstTicketNumber::missingOrBadRuleOptionUsesTheDateRule_data()
{
    QTest::addColumn<OptText>("rule");
    QTest::newRow("missing") << OptText();
    QTest::newRow("not a number") << OptText(QStringLiteral("abc"));
    QTest::newRow("empty") << OptText(QString());
}

void TstTicketNumber::missingOrBadRuleOptionUsesTheDateRule()
{
    QFETCH(OptText, rule);
    // Each bad rule falls back to the date rule: sequence row 1 starts at the seed "0", so the
    // numbers go 000001, then 000002, while counter 0416 stays at 1001.
    setOption(*m_db, QStringLiteral("0415"), rule);
    setOption(*m_db, QStringLiteral("0416"), QStringLiteral("1001"));
    const QString first = AllocateTicketNumber(*m_conn, kToday);
    const QString second = AllocateTicketNumber(*m_conn, kToday);
    QCOMPARE(first, QStringLiteral("20240315000001"));
    QCOMPARE(second, QStringLiteral("20240315000002"));
    QCOMPARE(m_db->scalar(QStringLiteral("select Infor from InforCode where Code='0416'")), QStringLiteral("1001"));
}

void TstTicketNumber::missingOrBadCounterStopsTheNumbering_data()
{
    QTest::addColumn<OptText>("counter");
    QTest::addColumn<QString>("message");
    // The message quotes the option's value, so an emptied option shows empty quotes “”.
    QTest::newRow("missing row") << OptText() << "系统参数0416（基号）不存在，磅单无法编号，请在系统参数中设置基号!";
    QTest::newRow("not a number") << OptText(QStringLiteral("x1"))
                                  << "系统参数0416（基号）的值“x1”不是数字，磅单无法编号，请在系统参数中设置基号!";
    QTest::newRow("emptied") << OptText(QString())
                             << "系统参数0416（基号）的值“”不是数字，磅单无法编号，请在系统参数中设置基号!";
}

// Counting again from a default would hand out numbers already on tickets: the numbering stops
// with a message naming the option, and nothing is written.
void TstTicketNumber::missingOrBadCounterStopsTheNumbering()
{
    QFETCH(OptText, counter);
    QFETCH(QString, message);
    setOption(*m_db, QStringLiteral("0415"), QStringLiteral("2"));
    setOption(*m_db, QStringLiteral("0416"), counter);
    // Pass 0 runs the save and pass 1 runs identification; both must throw NumberingError, and a
    // returned number fails the test.
    for (int identification = 0; identification < 2; ++identification) {
        try {
            if (identification)
                NextTicketNumber(*m_conn, kToday);
            else
                AllocateTicketNumber(*m_conn, kToday, [this](const QString& n) { return insertTicket(*m_conn, n); });
            QFAIL("a number was given");
        } catch (const NumberingError& e) {
            QCOMPARE(e.message(), message);
        }
    }
    QCOMPARE(m_db->count(QStringLiteral("DICT_CZJL_first")), 0);
    // A missing option must stay missing; a present one must keep its bad value, which shows
    // nothing was written back.
    QCOMPARE(m_db->count(QStringLiteral("InforCode"), QStringLiteral("Code='0416'")), counter ? 1 : 0);
    if (counter)
        QCOMPARE(m_db->scalar(QStringLiteral("select Infor from InforCode where Code='0416'")), *counter);
}

void TstTicketNumber::failedInsertLeavesTheNumberFree_data()
{
    QTest::addColumn<QString>("rule");
    QTest::addColumn<QString>("number");
    QTest::newRow("date rule") << "1" << "20240315000001";
    QTest::newRow("counter rule") << "2" << "1002";
}

void TstTicketNumber::failedInsertLeavesTheNumberFree()
{
    QFETCH(QString, rule);
    QFETCH(QString, number);
    // The expected numbers are the first ones each rule would give, 20240315000001 and 1001 + 1.
    setOption(*m_db, QStringLiteral("0415"), rule);
    setOption(*m_db, QStringLiteral("0416"), QStringLiteral("1001"));
    // the insert reports failure
    QCOMPARE(AllocateTicketNumber(*m_conn, kToday, [](const QString&) { return false; }), QString());
    // the insert raises a database error
    QVERIFY_THROWS_EXCEPTION(ProviderError, AllocateTicketNumber(*m_conn, kToday, [this](const QString&) {
                                 Dataset d(m_conn, QStringLiteral("bad"));
                                 d.setSql(QStringLiteral("insert into no_such_table(x) values (1)"));
                                 d.execSql();
                                 return true;
                             }));
    QCOMPARE(m_db->count(QStringLiteral("DICT_CZJL_first")), 0);
    // nothing was taken: the next ticket gets the same number
    QCOMPARE(AllocateTicketNumber(*m_conn, kToday, [this](const QString& n) { return insertTicket(*m_conn, n); }), number);
}

void TstTicketNumber::ticketCycle_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("next");
    QTest::newRow("wraps after 1000") << "1000" << "1";
    QTest::newRow("reaches 1000") << "999" << "1000";
    QTest::newRow("9 to 10") << "9" << "10";
    QTest::newRow("damaged value") << "abc" << "2";
}

void TstTicketNumber::ticketCycle()
{
    QFETCH(QString, stored);
    QFETCH(QString, next);
    // Row 5 holds the ticket cycle; AdvanceTicketCycle returns the new value and also stores it.
    setSequence(*m_db, QStringLiteral("5"), stored);
    QCOMPARE(AdvanceTicketCycle(*m_conn), next);
    QCOMPARE(sequence(*m_db, QStringLiteral("5")), next);
}

void TstTicketNumber::twoStationsNeverShareANumber_data()
{
    QTest::addColumn<QString>("rule");
    QTest::newRow("date rule") << "1";
    QTest::newRow("counter rule") << "2";
}

// Two stations on one database save tickets at the same moment: each thread has its own
// connection, as each station has.
void TstTicketNumber::twoStationsNeverShareANumber()
{
    QFETCH(QString, rule);
    setOption(*m_db, QStringLiteral("0415"), rule);
    setOption(*m_db, QStringLiteral("0416"), QStringLiteral("1001"));
    constexpr int perStation = 40;
    const QString cs = m_db->connectionString();
    QStringList numbers[2];
    QString errors[2];
    // The lambda captures by reference, but each thread writes only its own slot of numbers and
    // errors, so the arrays need no lock. Failures are checked on the test thread after both
    // threads join.
    auto station = [&](int i) {
        DbConnection c(QStringLiteral("station%1").arg(i));
        c.setConnectionString(cs);
        try {
            c.open();
            for (int n = 0; n < perStation; ++n) {
                // A preview runs between saves, so identification traffic interleaves with the
                // other station's allocations.
                numbers[i].append(AllocateTicketNumber(c, kToday, [&c](const QString& t) { return insertTicket(c, t); }));
                // and the number shown at identification in between
                NextTicketNumber(c, kToday);
            }
        } catch (const DbError& e) {
            errors[i] = e.message();
        }
    };
    std::thread a(station, 0), b(station, 1);
    a.join();
    b.join();
    QVERIFY2(errors[0].isEmpty(), qPrintable(errors[0]));
    QVERIFY2(errors[1].isEmpty(), qPrintable(errors[1]));
    const QStringList all = numbers[0] + numbers[1];
    QCOMPARE(all.size(), 2 * perStation);
    // The check needs 80 numbers, all distinct, none empty, and 80 distinct ticket rows in the
    // table.
    QCOMPARE(QSet<QString>(all.begin(), all.end()).size(), 2 * perStation);
    QVERIFY(!all.contains(QString()));
    QCOMPARE(m_db->scalar(QStringLiteral("select count(distinct 磅单号) from DICT_CZJL_first")), QString::number(2 * perStation));
    // Under the date rule, 80 numbers were taken, so the stored next number is 20240315 followed
    // by 81 padded to six digits: 20240315000081.
    if (rule == QLatin1String("1"))
        QCOMPARE(sequence(*m_db, QStringLiteral("1")), QStringLiteral("20240315%1").arg(2 * perStation + 1, 6, 10, QLatin1Char('0')));
}

QTEST_GUILESS_MAIN(TstTicketNumber)
#include "tst_ticketnumber.moc"
