/*
 * Checks plan numbering and the plan table against a fresh TestDatabase per test. The sequence
 * lives in the KEYVALUES column of the ZY_SYSINFO row with VIEWKEY '3', as an eight-digit date
 * followed by a three-digit counter. The static PlanNumbering helpers are tested directly from
 * data tables. PlanStore is tested through propose() followed by save(), which writes to dict_jhgl
 * and may advance that stored value. The checks then read the row and the sequence back with plain
 * SQL. The last tests cover concurrent saves from two threads and an update, load and remove of an
 * existing row.
 */
#include "platform/db/dbconnection.h"
#include "tests/testkit/testdb.h"
#include "weylan/records/plans.h"

#include <QtTest>

#include <latch>
#include <thread>

// Plan numbers and the plan table: the sequence of the day, option 0417, hand-typed numbers, and
// two stations adding plans at the same time.
class TstPlans : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void nextFromStored_data();
    void nextFromStored();
    void advancedAfter_data();
    void advancedAfter();
    void numberingThroughSaves_data();
    void numberingThroughSaves();
    void withoutOption0417();
    void failedInsertDoesNotAdvance();
    void twoStationsGetDistinctNumbers();
    void updateChangesTheRowOnly();

private:
    // Builds a plan row whose task number is the plan number plus "-01". The vehicle number holds
    // a quote and "--" to check that values reach the table unchanged. The quantity is left empty
    // so save() can be seen correcting it to "0".
    static QMap<QString, QString> plan(const QString& planNo)
    {
        return {{QStringLiteral("计划单号"), planNo}, {QStringLiteral("任务号"), planNo + QStringLiteral("-01")},
                {QStringLiteral("车号"), QStringLiteral("苏A'1 --")}, {QStringLiteral("计划数量"), QString()}};
    }
    // Reads the current sequence value, or an empty string when the row is missing.
    QString stored() { return m_db->scalar(QStringLiteral("select KEYVALUES from ZY_SYSINFO where VIEWKEY='3'")); }
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<DbConnection> m_conn;
    // A fixed day so every date-bearing expectation below holds on any run.
    const QDate m_today{2024, 5, 1};
};

void TstPlans::init()
{
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    m_conn = std::make_unique<DbConnection>(QStringLiteral("plans1"));
    m_conn->setConnectionString(m_db->connectionString());
    m_conn->open();
}

void TstPlans::cleanup()
{
    m_conn.reset();
    m_db.reset();
}

void TstPlans::nextFromStored_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("next");
    // A value of today is returned unchanged: 007 is the number still to be used.
    QTest::newRow("same day") << "20240501007" << "20240501007";
    // Any other date, an empty value, the seed "0" or non-digits all restart at today's 001.
    QTest::newRow("other day") << "20240430015" << "20240501001";
    QTest::newRow("empty") << "" << "20240501001";
    QTest::newRow("seed value") << "0" << "20240501001";
    QTest::newRow("not digits") << "20240501x07" << "20240501001";
}

void TstPlans::nextFromStored()
{
    QFETCH(QString, stored);
    QFETCH(QString, next);
    QCOMPARE(PlanNumbering::nextFromStored(stored, m_today), next);
}

void TstPlans::advancedAfter_data()
{
    QTest::addColumn<QString>("planNo");
    QTest::addColumn<QString>("stored"); // "-" nothing
    // Strips the JH prefix and adds one to the counter: JH20240501007 stores 20240501008.
    QTest::newRow("next of the day") << "JH20240501007" << "20240501008";
    // The counter wraps within the same date: 999 is followed by 000.
    QTest::newRow("999 wraps to 000") << "JH20240501999" << "20240501000";
    // Numbers not of the JH-date-counter form give no new value, shown here as "-".
    QTest::newRow("fixed number") << "JH1001" << "-";
    QTest::newRow("letters") << "JH2024050100A" << "-";
}

void TstPlans::advancedAfter()
{
    QFETCH(QString, planNo);
    QFETCH(QString, stored);
    const std::optional<QString> s = PlanNumbering::advancedAfter(planNo);
    QCOMPARE(s.value_or(QStringLiteral("-")), stored);
}

void TstPlans::numberingThroughSaves_data()
{
    QTest::addColumn<QString>("before");  // KEYVALUES of row 3; "missing": no row
    QTest::addColumn<QString>("typed");   // "" the proposed number, else typed by hand
    QTest::addColumn<QString>("savedAs");
    QTest::addColumn<QString>("after");
    // The sequence ends one past the number actually saved; e.g. from 004 on the same day,
    // JH20240501004 is saved and 005 stored.
    QTest::newRow("other date") << "20240430005" << "" << "JH20240501001" << "20240501002";
    QTest::newRow("empty value") << "" << "" << "JH20240501001" << "20240501002";
    QTest::newRow("missing row") << "missing" << "" << "JH20240501001" << "20240501002";
    QTest::newRow("same day") << "20240501004" << "" << "JH20240501004" << "20240501005";
    QTest::newRow("999 then 000") << "20240501999" << "" << "JH20240501999" << "20240501000";
    // A hand-typed number ahead of the sequence on today's date pulls it forward: 010 saved, 011
    // stored.
    QTest::newRow("typed ahead today") << "20240501004" << "JH20240501010" << "JH20240501010" << "20240501011";
    // A typed number behind the sequence, or on another day, or as free text, leaves 004 stored.
    QTest::newRow("typed behind today") << "20240501004" << "JH20240501002" << "JH20240501002" << "20240501004";
    QTest::newRow("typed other day") << "20240501004" << "JH20230101050" << "JH20230101050" << "20240501004";
    QTest::newRow("typed free text") << "20240501004" << "计划甲" << "计划甲" << "20240501004";
}

void TstPlans::numberingThroughSaves()
{
    QFETCH(QString, before);
    QFETCH(QString, typed);
    QFETCH(QString, savedAs);
    QFETCH(QString, after);
    // "missing" deletes the sequence row; any other value is written into it.
    if (before == QStringLiteral("missing"))
        QVERIFY(m_db->exec(QStringLiteral("delete from ZY_SYSINFO where VIEWKEY='3'")));
    else
        QVERIFY(m_db->exec(QStringLiteral("update ZY_SYSINFO set KEYVALUES='%1' where VIEWKEY='3'").arg(before)));
    PlanStore store(*m_conn);
    const QString proposed = store.propose(m_today);
    // An empty key means a new plan; the proposed number is passed so save() can tell a kept
    // proposal from a typed one.
    const PlanStore::Outcome o = store.save(plan(typed.isEmpty() ? proposed : typed), QString(), proposed, m_today);
    QVERIFY2(o.ok, qPrintable(o.message));
    QCOMPARE(o.planNo, savedAs);
    QCOMPARE(o.taskNo, savedAs + QStringLiteral("-01"));
    // The empty quantity from plan() comes back corrected to "0".
    QCOMPARE(o.corrected.value(QStringLiteral("计划数量")), QStringLiteral("0"));
    QCOMPARE(m_db->scalar(QStringLiteral("select 计划单号 from dict_jhgl where 流水号=") + o.key), savedAs);
    // The quote and "--" in the vehicle number must be stored verbatim.
    QCOMPARE(m_db->scalar(QStringLiteral("select 车号 from dict_jhgl where 流水号=") + o.key), QStringLiteral("苏A'1 --"));
    QCOMPARE(stored(), after);
}

void TstPlans::withoutOption0417()
{
    // Without this InforCode row, propose() gives the fixed number JH1001 and saving leaves the
    // sequence at 20240501004.
    QVERIFY(m_db->exec(QStringLiteral("delete from InforCode where Code='0417'")));
    QVERIFY(m_db->exec(QStringLiteral("update ZY_SYSINFO set KEYVALUES='20240501004' where VIEWKEY='3'")));
    PlanStore store(*m_conn);
    QCOMPARE(store.propose(m_today), QStringLiteral("JH1001"));
    const PlanStore::Outcome o = store.save(plan(QStringLiteral("JH1001")), QString(), QStringLiteral("JH1001"), m_today);
    QVERIFY2(o.ok, qPrintable(o.message));
    QCOMPARE(o.planNo, QStringLiteral("JH1001"));
    QCOMPARE(stored(), QStringLiteral("20240501004"));
}

void TstPlans::failedInsertDoesNotAdvance()
{
    QVERIFY(m_db->exec(QStringLiteral("update ZY_SYSINFO set KEYVALUES='20240501004' where VIEWKEY='3'")));
    PlanStore store(*m_conn);
    const QString proposed = store.propose(m_today);
    QMap<QString, QString> p = plan(proposed);
    // A non-numeric price makes save() fail before any database write, with focus naming the
    // offending field.
    p[QStringLiteral("计划价格")] = QStringLiteral("十元");
    PlanStore::Outcome o = store.save(p, QString(), proposed, m_today);
    QVERIFY(!o.ok);
    QCOMPARE(o.focus, QStringLiteral("计划价格"));
    // a database failure: the table is gone
    QVERIFY(m_db->exec(QStringLiteral("drop table dict_jhgl")));
    o = store.save(plan(proposed), QString(), proposed, m_today);
    QVERIFY(!o.ok);
    QVERIFY(o.message.startsWith(QStringLiteral("保存失败：")));
    // Neither failure may move the sequence.
    QCOMPARE(stored(), QStringLiteral("20240501004"));
}

// Two stations, each with its own connection in its own thread, save plans at the same time,
// every one under the number both were proposed: every plan gets a number of its own and the
// sequence moves on by one per plan.
void TstPlans::twoStationsGetDistinctNumbers()
{
    QVERIFY(m_db->exec(QStringLiteral("update ZY_SYSINFO set KEYVALUES='20240501004' where VIEWKEY='3'")));
    constexpr int kEach = 15;
    const QString connectionString = m_db->connectionString();
    const QDate today = m_today;
    // Both threads must reach the latch, so each proposes before either saves.
    std::latch start(2);
    QStringList numbers[2], proposals[2], errors[2];
    auto station = [&](int i) {
        std::unique_ptr<DbConnection> c;
        std::unique_ptr<PlanStore> store;
        // Setup failures are caught into the thread's error list, since checks can only run on the
        // test thread after join; the latch is still reached afterwards so the other thread is not
        // left waiting.
        try {
            c = std::make_unique<DbConnection>(QStringLiteral("plans_station%1").arg(i));
            c->setConnectionString(connectionString);
            c->open();
            store = std::make_unique<PlanStore>(*c);
            proposals[i] << store->propose(today); // both press 添加 before either saves
        } catch (const std::exception& e) {
            errors[i] << QString::fromUtf8(e.what());
        }
        start.arrive_and_wait(); // from here on both save at once
        // The store test skips saving when setup failed.
        for (int n = 0; store && n < kEach; ++n) {
            // Every save passes the same proposed number, so each one after the first must be
            // renumbered by save().
            const PlanStore::Outcome o = store->save(plan(proposals[i].value(0)), QString(), proposals[i].value(0), today);
            if (o.ok)
                numbers[i] << o.planNo;
            else
                errors[i] << o.message;
        }
    };
    std::thread a(station, 0), b(station, 1);
    a.join();
    b.join();
    QVERIFY2(errors[0].isEmpty() && errors[1].isEmpty(), qPrintable((errors[0] + errors[1]).join('\n')));
    QCOMPARE(proposals[0], QStringList{QStringLiteral("JH20240501004")});
    QCOMPARE(proposals[1], proposals[0]);
    QStringList all = numbers[0] + numbers[1];
    QCOMPARE(all.size(), 2 * kEach);
    all.sort();
    all.removeDuplicates();
    QCOMPARE(all.size(), 2 * kEach); // no number given twice
    // 30 distinct numbers from 004 give 004 … 033, and the sequence then stores 034.
    QCOMPARE(all.first(), QStringLiteral("JH20240501004"));
    QCOMPARE(all.last(), QStringLiteral("JH20240501033"));
    QCOMPARE(stored(), QStringLiteral("20240501034"));
    QCOMPARE(m_db->count(QStringLiteral("dict_jhgl")), 2 * kEach);
}

void TstPlans::updateChangesTheRowOnly()
{
    PlanStore store(*m_conn);
    const QString proposed = store.propose(m_today);
    const PlanStore::Outcome first = store.save(plan(proposed), QString(), proposed, m_today);
    QVERIFY(first.ok);
    const QString seq = stored();
    QMap<QString, QString> changed = plan(first.planNo);
    changed[QStringLiteral("完成数量")] = QStringLiteral("12.5");
    changed[QStringLiteral("是否完成")] = QStringLiteral("是");
    // Passing the key of the saved row and no proposal updates that row.
    const PlanStore::Outcome second = store.save(changed, first.key, QString(), m_today);
    QVERIFY2(second.ok, qPrintable(second.message));
    // Still one row, and the sequence unchanged: an update takes no number.
    QCOMPARE(m_db->count(QStringLiteral("dict_jhgl")), 1);
    QCOMPARE(m_db->scalar(QStringLiteral("select 完成数量 from dict_jhgl")).toDouble(), 12.5);
    QCOMPARE(stored(), seq);
    QCOMPARE(store.load(first.key).value(QStringLiteral("是否完成")), QStringLiteral("是"));
    // remove() returns an empty string on success and a message when the row is already gone.
    QCOMPARE(store.remove(first.key), QString());
    QVERIFY(!store.remove(first.key).isEmpty());
}

QTEST_GUILESS_MAIN(TstPlans)
#include "tst_plans.moc"
