// The ticket fill after a card with a plan, in both weighing modes, over a real database.
#include "platform/db/dbconnection.h"
#include "tests/testkit/testdb.h"
#include "weylan/lane/cardfill.h"

#include <QtTest>

using namespace CardFill;

namespace {
// The control name is looked up in TicketFieldTable. Q_ASSERT only checks that it was found in
// debug builds.
const TicketFieldTable::Field& field(const char* control)
{
    const TicketFieldTable::Field* f = TicketFieldTable::byControl(QString::fromLatin1(control));
    Q_ASSERT(f);
    return *f;
}
}

class TstCardFill : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void fill_data();
    void fill();
    void openTicketIsCopied();
    void ticketNumberWithoutOption0415();

private:
    TestDatabase* m_db = nullptr;
    DbConnection* m_conn = nullptr;
    // The day handed to FillTicketFromCard. Newly drawn ticket numbers are expected to begin with
    // its digits.
    const QDate m_day{2026, 3, 15};
};

void TstCardFill::init()
{
    // init runs before each test function, so every test gets its own database and connection.
    m_db = new TestDatabase;
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    m_conn = new DbConnection(QStringLiteral("cardfill"));
    m_conn->setConnectionString(m_db->connectionString());
    m_conn->open();
    // The plan row for card C1 and plate 京A1 supplies the plan fields checked later.
    QVERIFY(m_db->exec(QStringLiteral(
        "insert into dict_jhgl(卡号, 车号, 驾驶员, 业务类别, 货物名称, 规格, 计划价格, 供货单位, 收货单位, 货主名称) "
        "values('C1', '京A1', '王', '采购', '煤', '块', 12.5, '甲矿', '乙厂', '丙')")));
    // This is the stored tare of 15.20 that the one-weighing and stored-tare rows expect to see.
    QVERIFY(m_db->exec(QStringLiteral("insert into dict_pz(编号, 皮重, 记录时间) values('京A1', '15.20', '2026-03-01')")));
}

void TstCardFill::cleanup()
{
    // The connection is deleted before the database it was opened on.
    delete m_conn;
    m_conn = nullptr;
    delete m_db;
    m_db = nullptr;
}

// tickets: the plate's tickets as "gross/tare" (oldest first); edits: the fields the screen
// gets, "name=text" joined by "|", without the plan fill (checked by `planFill`); emptiesNumber:
// the ticket number shown is emptied.
void TstCardFill::fill_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QStringList>("tickets");
    QTest::addColumn<bool>("tareEvery");
    QTest::addColumn<QString>("edits");
    QTest::addColumn<bool>("emptiesNumber");
    QTest::addColumn<bool>("planFill");
    QTest::addColumn<QString>("phase");
    QTest::addColumn<bool>("newNumber");
    // Every phase-1 edit list ends by emptying db_jhdh and db_ranwuhao.
    const QString tail = "|db_jhdh=|db_ranwuhao=";
    // In one-weighing mode the stored tare is used and the gross is emptied, whatever tickets
    // exist.
    QTest::newRow("one weighing: stored tare") << "1" << QStringList{} << false
                                               << "db_pizhong=15.20|db_maozhong=" + tail << false << true << "1" << true;
    QTest::newRow("one weighing ignores the open ticket") << "1" << QStringList{"30.1/"} << true
                                                         << "db_pizhong=15.20|db_maozhong=" + tail << false << true << "1" << true;
    // With a tare at every weighing, gross, tare and db_jhdh are emptied, and the number shown is
    // emptied too.
    QTest::newRow("two weighings, no ticket, tare every weighing")
        << "2" << QStringList{} << true << "db_maozhong=|db_pizhong=|db_jhdh=" + tail << true << true << "1" << true;
    QTest::newRow("two weighings, no ticket, stored tare") << "2" << QStringList{} << false << "db_pizhong=15.20" + tail
                                                          << false << true << "1" << true;
    QTest::newRow("two weighings, finished tickets") << "2" << QStringList{"30.1/15.2", "31/15"} << true
                                                    << "db_maozhong=|db_pizhong=" + tail << true << true << "1" << true;
    // The newest ticket, "31.5/", has no tare, so it is open: phase 2 and no new number.
    QTest::newRow("open ticket: gross only") << "2" << QStringList{"30.1/15.2", "31.5/"} << true << "" << false << false << "2" << false;
    // An empty gross counts as 0, so this ticket is open as well.
    QTest::newRow("open ticket: empty gross counts 0") << "2" << QStringList{"/15.2"} << true << "" << false << false << "2" << false;
    // A tare of 0 also leaves the ticket open.
    QTest::newRow("open ticket: zero tare") << "2" << QStringList{"31/0"} << true << "" << false << false << "2" << false;
}

void TstCardFill::fill()
{
    QFETCH(QString, mode);
    QFETCH(QStringList, tickets);
    QFETCH(bool, tareEvery);
    QFETCH(QString, edits);
    QFETCH(bool, emptiesNumber);
    QFETCH(bool, planFill);
    QFETCH(QString, phase);
    QFETCH(bool, newNumber);
    int n = 0;
    for (const QString& t : tickets) {
        const QStringList gt = t.split('/');
        // Tickets are numbered from 1 in insertion order. An empty half of "gross/tare" is stored
        // as SQL null.
        QVERIFY(m_db->exec(QStringLiteral("insert into DICT_CZJL_first(磅单号, 车号, 毛重, 皮重) values('%1', '京A1', %2, %3)")
                               .arg(QStringLiteral("2026031500%1").arg(++n))
                               .arg(gt[0].isEmpty() ? "null" : "'" + gt[0] + "'", gt[1].isEmpty() ? "null" : "'" + gt[1] + "'")));
    }
    Input in;
    in.mode = weighModeOf(mode);
    in.plate = QStringLiteral("京A1");
    in.card = QStringLiteral("C1");
    in.tareEveryWeighing = tareEvery;
    in.plateEdit = QStringLiteral("京A1");
    in.ticketNoEdit = QStringLiteral("20260314001");  // the ticket shown before
    in.ticketNo = QStringLiteral("20260314001");
    const Result r = FillTicketFromCard(*m_conn, in, m_day);
    QCOMPARE(stateText(r.phase), phase);
    QCOMPARE(r.openTicket, phase == "2");

    QStringList got;
    const QStringList plan{"db_jiashiyuan", "db_yiewulaibi", "db_pinming", "db_guige", "db_danjia", "db_ghdw", "db_thdw", "db_pihao"};
    bool planSeen = false;
    // In phase 1 the plan fields are only noted as seen. db_by10 and every phase-2 field are left
    // out of the edit list.
    for (const FieldText& e : r.fields) {
        const QString name = e.field->control();
        if (plan.contains(name) && phase == "1") {
            planSeen = true;
            continue;
        }
        if (name == "db_by10" || phase == "2")
            continue;
        got << name + "=" + e.text;
    }
    if (phase == "1") {
        QCOMPARE(got.join('|'), edits);
        // openNumber equals QString() only when it holds an empty string, which is how an emptied
        // shown number is reported.
        QCOMPARE(r.openNumber == QString(), emptiesNumber);
        // A phase-1 result carries no open ticket key.
        QVERIFY(!r.openKey);
    }
    QCOMPARE(planSeen, planFill);
    if (planFill) {
        QCOMPARE(r.text(field("db_pinming")), QStringLiteral("煤"));
        QCOMPARE(r.text(field("db_thdw")), QStringLiteral("乙厂"));
        QCOMPARE(r.text(field("db_pihao")), QStringLiteral("丙"));
        // The plan price of 12.5 comes back as text, so it is compared as a number.
        QCOMPARE(r.text(field("db_danjia")).toDouble(), 12.5);
    }
    // a new ticket draws the next number; one-weighing mode keeps the number the edit shows
    if (newNumber && r.openNumber)
        QVERIFY2(r.ticketNo.startsWith("20260315"), qPrintable(r.ticketNo));
    else if (phase == "2")
        QCOMPARE(r.ticketNo, QStringLiteral("2026031500%1").arg(n));
    else
        QCOMPARE(r.ticketNo, QStringLiteral("20260314001"));
    // db_by10 repeats the ticket number and is always the last field filled.
    QCOMPARE(r.text(field("db_by10")), r.ticketNo);
    QCOMPARE(r.fields.last().field->control(), QStringLiteral("db_by10"));
}

void TstCardFill::openTicketIsCopied()
{
    // This open ticket has a gross but no tare, and carries the card in 备用字段9.
    QVERIFY(m_db->exec(QStringLiteral(
        "insert into DICT_CZJL_first(磅单号, 车号, 毛重, 品名, 驾驶员, 备用字段9, 提货单位) "
        "values('202603150007', '京A1', '31.50', '铁矿', '李', 'C1', '丁')")));
    Input in;
    in.mode = WeighMode::TwoWeighings;
    // The spaces around the plate still find the ticket, so the plate is trimmed before the
    // lookup.
    in.plate = QStringLiteral(" 京A1 ");
    in.card = QStringLiteral("C1");
    in.plateEdit = QStringLiteral("京A1");
    const Result r = FillTicketFromCard(*m_conn, in, m_day);
    QCOMPARE(r.phase, WeighPhase::Second);
    QCOMPARE(r.openNumber.value_or(QString()), QStringLiteral("202603150007"));
    // A second weighing must carry a non-empty key for the open ticket.
    QVERIFY(!r.openKey.value_or(QString()).isEmpty());
    QCOMPARE(r.text(field("db_maozhong")).toDouble(), 31.5);
    QCOMPARE(r.text(field("db_pinming")), QStringLiteral("铁矿"));  // the ticket's goods, not the plan's
    QCOMPARE(r.text(field("db_jiashiyuan")), QStringLiteral("李"));
    QCOMPARE(r.text(field("db_thdw")), QStringLiteral("丁"));
    QCOMPARE(r.text(field("db_by9")), QStringLiteral("C1"));
    QCOMPARE(r.ticketNo, QStringLiteral("202603150007"));
    // db_jhdh is emptied, and db_ranwuhao is touched even though its text is not checked.
    QCOMPARE(r.text(field("db_jhdh")), QString());
    QVERIFY(r.touches(field("db_ranwuhao")));
}

void TstCardFill::ticketNumberWithoutOption0415()
{
    // With option 0415 gone, the drawn number is "1001".
    QVERIFY(m_db->exec(QStringLiteral("delete from InforCode where Code='0415'")));
    Input in;
    in.mode = WeighMode::TwoWeighings;
    in.plate = QStringLiteral("京A1");
    in.card = QStringLiteral("C1");
    in.plateEdit = QStringLiteral("京A1");
    in.tareEveryWeighing = true;
    QCOMPARE(FillTicketFromCard(*m_conn, in, m_day).ticketNo, QStringLiteral("1001"));
    // no plate on screen: no number is drawn
    in.plateEdit.clear();
    // With no plate on screen, the ticket number passed in comes back unchanged.
    in.ticketNo = QStringLiteral("77");
    QCOMPARE(FillTicketFromCard(*m_conn, in, m_day).ticketNo, QStringLiteral("77"));
}

QTEST_GUILESS_MAIN(TstCardFill)
#include "tst_cardfill.moc"
