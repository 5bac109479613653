#include "platform/db/connectionstring.h"
#include "platform/db/dbconnection.h"
#include "platform/speech/recordingspeaker.h"
#include "tests/testkit/boxes.h"
#include "tests/testkit/station.h"
#include "tests/testkit/testdb.h"
#include "schema/schema.h"
#include "weylan/core/startup.h"
#include "weylan/weighing/announcementoutbox.h"
#include "weylan/weighing/ticketrow.h"
#include "weylan/weighing/ticketsave.h"
#include "weylan/weighing/vehicleidentification.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>
#include <atomic>
#include <thread>

namespace {
const QString kPrompt = QStringLiteral("毛重#，净重@，皮重*，称重完毕");
const QString kDay = QStringLiteral("20240315");

TicketSave::Request firstWeighing(const QString& plate, const QString& gross, const QString& tare = QString())
{
    TicketSave::Request r;
    r.phase = WeighPhase::First;
    r.scaleNo = ScaleNo::One;
    r.voicePrompt = kPrompt;
    r.operatorName = QStringLiteral("张三");
    r.operatorNo = QStringLiteral("0001");
    r.stationNo = QStringLiteral("1");
    r.weightDecimals = 2;
    r.weightUnitText = QStringLiteral("kg");
    r.ticket.plate = plate;
    r.ticket.gross = gross;
    r.ticket.tare = tare;
    r.ticket.goodsName = QStringLiteral("煤");
    (void)r.setWeights(gross, tare); // a text that is no number: refusedSaves reads the refusal
    return r;
}
}

class TstTicketSave : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void firstThenSecondWeighing();
    void storedTareFinishesTheTicketAtOnce();
    void planCountsTheNetOnceWhenTheTicketIsFinished_data();
    void planCountsTheNetOnceWhenTheTicketIsFinished();
    void refusedSaves_data();
    void refusedSaves();
    void ticketWithoutPlateOrWeight_data();
    void ticketWithoutPlateOrWeight();
    void weightTextsAreReadOnce_data();
    void weightTextsAreReadOnce();
    void weightsAreRoundedWhereWrittenAndSpoken_data();
    void weightsAreRoundedWhereWrittenAndSpoken();
    void textLongerThanItsColumnIsRefused_data();
    void textLongerThanItsColumnIsRefused();
    void failingInsert();
    void failingUpdate();
    void refusedAuditRowUndoesTheSave();
    void counterThatCannotCountStopsTheSave();
    void firstWeighingIsNumberedByTheStoredRows_data();
    void firstWeighingIsNumberedByTheStoredRows();
    void quotesChineseAndMoneyRoundTrip();
    void unreachableHandoffDatabaseKeepsTheTicket();
    void busyOrSilentDatabaseIsExplainedAndNotWaitedForTwice();
    void announcementWaitsUntilTheHandoffCanBeWritten_data();
    void announcementWaitsUntilTheHandoffCanBeWritten();
    void eachStationDeliversItsOwnAnnouncementsOldestFirst();
    void announcementRecordedBetweenSavesGoesOutWithTheNextSave_data();
    void announcementRecordedBetweenSavesGoesOutWithTheNextSave();
    void anotherAnnouncementUnderADeliveredIdIsDelivered_data();
    void anotherAnnouncementUnderADeliveredIdIsDelivered();
    void twoStationsSaveConcurrently();
    void killedSaverLosesNoAnnouncement();
    void announcementStaysRecordedUntilItsHandoffRowIsOnDisk();

private:
    // Identification of `plate` then its second weighing with `tare`.
    TicketSave::Outcome secondWeighing(const QString& plate, const QString& gross, const QString& tare,
                                       const QString& taskNo = QString());
    QString column(const QString& col, const QString& ticketNo) const;
    int handoffRows(const QString& sn = QString()) const;
    // Announcements recorded and not yet written to the hand-off table (a delivered one stays
    // recorded until its hand-off row is on the disk and a later save or full pass removes it).
    int waitingAnnouncements() const;
    bool makeStatementsFail(const QString& event, const QString& table = QStringLiteral("DICT_CZJL_first"));

    TestStation* m_station = nullptr;
    PinnedClock* m_clock = nullptr;
    TestDatabase* m_db = nullptr;
    TestDatabase* m_handoffDb = nullptr;
    DbConnection* m_main = nullptr;
    DbConnection* m_handoff = nullptr;
    RecordingSpeaker* m_speaker = nullptr;
    TicketSave* m_save = nullptr;
};

void TstTicketSave::init()
{
    m_station = new TestStation;
    m_clock = new PinnedClock(QDateTime(QDate(2024, 3, 15), QTime(8, 30, 0)));
    m_db = new TestDatabase;
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    m_handoffDb = new TestDatabase(TestDatabase::Kind::Handoff, DbKind::Sqlite, m_station->path(QStringLiteral("DBAccessStandradWeight/bangdan.db")));
    QVERIFY2(m_handoffDb->ok(), qPrintable(m_handoffDb->error()));
    m_main = new DbConnection(QStringLiteral("main"));
    m_main->setConnectionString(m_db->connectionString());
    m_main->open();
    m_handoff = new DbConnection(QStringLiteral("handoff"));
    m_handoff->setConnectionString(HandoffConnectionString(m_handoffDb->file())); // as the station opens it
    m_speaker = new RecordingSpeaker;
    m_save = new TicketSave(*m_main, m_handoff, m_speaker);
    QVERIFY(m_db->exec(QStringLiteral("update InforCode set Infor='1' where Code='0415'")));
}

void TstTicketSave::cleanup()
{
    delete m_save;
    delete m_speaker;
    delete m_handoff;
    delete m_main;
    delete m_handoffDb;
    delete m_db;
    delete m_clock;
    delete m_station;
    m_save = nullptr;
    m_speaker = nullptr;
    m_handoff = nullptr;
    m_main = nullptr;
    m_handoffDb = nullptr;
    m_db = nullptr;
    m_clock = nullptr;
    m_station = nullptr;
}

TicketSave::Outcome TstTicketSave::secondWeighing(const QString& plate, const QString& gross, const QString& tare,
                                                  const QString& taskNo)
{
    const VehicleIdentification::Outcome id = VehicleIdentification::identify(*m_main, WeighMode::TwoWeighings, plate, true);
    TicketSave::Request r = firstWeighing(plate, gross, tare);
    r.phase = id.phase;
    r.openTicketKey = id.loadKey ? QString::number(*id.loadKey) : QString();
    r.voicePrompt = QStringLiteral("第二次#@*");
    r.ticket.taskNo = taskNo;
    return m_save->save(r);
}

QString TstTicketSave::column(const QString& col, const QString& ticketNo) const
{
    return m_db->scalar(QStringLiteral("select %1 from DICT_CZJL_first where 磅单号='%2'").arg(col, ticketNo));
}

int TstTicketSave::handoffRows(const QString& sn) const
{
    return m_handoffDb->count(QStringLiteral("tab_curbangdan"), sn.isEmpty() ? QStringLiteral("SN<>'0'") : QStringLiteral("SN='%1'").arg(sn));
}

int TstTicketSave::waitingAnnouncements() const
{
    const QStringList recorded = m_db->scalar(QStringLiteral("select %1 from announce_outbox")
                                                  .arg(m_db->kind() == DbKind::Sqlite ? QStringLiteral("group_concat(SN, ',')")
                                                                                      : QStringLiteral("string_agg(SN, ',')")))
                                     .split(QLatin1Char(','), Qt::SkipEmptyParts);
    int waiting = 0;
    for (const QString& sn : recorded)
        waiting += handoffRows(sn) == 0 ? 1 : 0;
    return waiting;
}

// Makes every insert or update of `table` (the ticket table) fail in the database itself.
bool TstTicketSave::makeStatementsFail(const QString& event, const QString& table)
{
    if (m_db->kind() == DbKind::Sqlite)
        return m_db->exec(QStringLiteral("create trigger refuse before %1 on %2 begin select raise(abort, '拒绝写入磅单'); end").arg(event, table));
    return m_db->exec(QStringLiteral("create function refuse() returns trigger as $$ begin raise exception '拒绝写入磅单'; end $$ language plpgsql"))
        && m_db->exec(QStringLiteral("create trigger refuse before %1 on %2 for each row execute function refuse()").arg(event, table));
}

void TstTicketSave::firstThenSecondWeighing()
{
    QVERIFY(m_db->exec(QStringLiteral("update ZY_SYSINFO set KEYVALUES='999' where VIEWKEY='5'")));
    const TicketSave::Outcome first = m_save->save(firstWeighing(QStringLiteral(" 京A12345 "), QStringLiteral("32000.00")));
    QVERIFY2(first.ok, qPrintable(first.message));
    const QString no = kDay + QStringLiteral("000001");
    QCOMPARE(first.ticketNo, no);
    QCOMPARE(first.spoken, QStringLiteral("1号秤毛重32000.00，净重   32000，皮重0，称重完毕"));
    QCOMPARE(m_speaker->spoken(), QStringList{first.spoken});
    QCOMPARE(column(QStringLiteral("是否完成"), no), QStringLiteral("否"));
    QCOMPARE(column(QStringLiteral("净重"), no).toDouble(), 32000.0);
    QCOMPARE(column(QStringLiteral("皮重"), no).toDouble(), 0.0);
    QCOMPARE(column(QStringLiteral("车号"), no), QStringLiteral("京A12345"));
    QCOMPARE(column(QStringLiteral("称重时间1"), no), QStringLiteral("2024-03-15 08:30:00"));
    QCOMPARE(column(QStringLiteral("秤号1"), no), QStringLiteral("1#"));
    QCOMPARE(first.handoffSn, no + QStringLiteral("1"));
    QCOMPARE(handoffRows(no + QStringLiteral("1")), 1);
    QCOMPARE(m_db->scalar(QStringLiteral("select KEYVALUES from ZY_SYSINFO where VIEWKEY='2'")), kDay + QStringLiteral("000002"));
    QCOMPARE(m_db->count(QStringLiteral("OperateLog"), QStringLiteral("TypeNo='0409' and Remark like '%") + no + QStringLiteral("%'")), 1);

    m_clock->set(QDateTime(QDate(2024, 3, 15), QTime(9, 5, 0)));
    const TicketSave::Outcome second = secondWeighing(QStringLiteral("京A12345"), QStringLiteral("32000"), QStringLiteral("12000"));
    QVERIFY2(second.ok, qPrintable(second.message));
    QCOMPARE(second.ticketNo, no);
    QCOMPARE(second.key, first.key);
    QCOMPARE(m_db->count(QStringLiteral("DICT_CZJL_first")), 1);
    QCOMPARE(column(QStringLiteral("是否完成"), no), QStringLiteral("是"));
    QCOMPARE(column(QStringLiteral("净重"), no).toDouble(), 20000.0);
    QCOMPARE(column(QStringLiteral("称重时间1"), no), QStringLiteral("2024-03-15 08:30:00"));
    QCOMPARE(column(QStringLiteral("称重时间2"), no), QStringLiteral("2024-03-15 09:05:00"));
    QCOMPARE(column(QStringLiteral("秤号2"), no), QStringLiteral("2#"));
    QCOMPARE(second.handoffSn, no + QStringLiteral("2"));
    QCOMPARE(handoffRows(no + QStringLiteral("2")), 1);
    QCOMPARE(m_db->count(QStringLiteral("OperateLog"), QStringLiteral("TypeNo='0410'")), 1);
    // the ticket cycle counted both saves (999 -> 1000 -> 1)
    QCOMPARE(m_db->scalar(QStringLiteral("select KEYVALUES from ZY_SYSINFO where VIEWKEY='5'")), QStringLiteral("1"));
    // the next vehicle of the day gets the next number
    QCOMPARE(m_save->save(firstWeighing(QStringLiteral("京B1"), QStringLiteral("30000"))).ticketNo, kDay + QStringLiteral("000002"));
}

void TstTicketSave::storedTareFinishesTheTicketAtOnce()
{
    const TicketSave::Outcome o = m_save->save(firstWeighing(QStringLiteral("京A12345"), QStringLiteral("32000"), QStringLiteral("15000")));
    QVERIFY2(o.ok, qPrintable(o.message));
    QCOMPARE(column(QStringLiteral("是否完成"), o.ticketNo), QStringLiteral("是"));
    QCOMPARE(column(QStringLiteral("净重"), o.ticketNo).toDouble(), 17000.0);
    // a finished ticket is not continued: the plate starts a new one
    const VehicleIdentification::Outcome id = VehicleIdentification::identify(*m_main, WeighMode::TwoWeighings, QStringLiteral("京A12345"), true);
    QCOMPARE(stateText(id.phase), QStringLiteral("1"));
}

void TstTicketSave::planCountsTheNetOnceWhenTheTicketIsFinished_data()
{
    QTest::addColumn<QString>("planned");
    QTest::addColumn<QString>("doneBefore");
    QTest::addColumn<QString>("tare");
    QTest::addColumn<double>("doneAfter");
    QTest::addColumn<QString>("finished");
    QTest::newRow("plan reaches its quantity") << "50000" << "45000" << "12000" << 65000.0 << "是";
    QTest::newRow("plan goes on") << "100000" << "45000" << "12000" << 65000.0 << "否";
    QTest::newRow("no planned quantity") << "0" << "0" << "12000" << 20000.0 << "否";
    QTest::newRow("net 0 adds nothing") << "50000" << "45000" << "32000" << 45000.0 << "否";
}

// The first weighing leaves the plan alone; the second adds the net weight once to the plan of
// the ticket's own task number, also when the screen no longer shows it.
void TstTicketSave::planCountsTheNetOnceWhenTheTicketIsFinished()
{
    QFETCH(QString, planned);
    QFETCH(QString, doneBefore);
    QFETCH(QString, tare);
    QVERIFY(m_db->exec(QStringLiteral("insert into dict_jhgl(计划单号,任务号,是否完成,计划数量,完成数量) values('JH20240315001','JH20240315001-01','否',%1,%2)").arg(planned, doneBefore)));
    QVERIFY(m_db->exec(QStringLiteral("insert into dict_jhgl(计划单号,任务号,是否完成,计划数量,完成数量) values('JH20240315002','JH20240315002-01','否',50000,0)")));
    TicketSave::Request r = firstWeighing(QStringLiteral("京A12345"), QStringLiteral("32000"));
    r.ticket.planNo = QStringLiteral("JH20240315001");
    r.ticket.taskNo = QStringLiteral("JH20240315001-01");
    const TicketSave::Outcome first = m_save->save(r);
    QVERIFY2(first.ok, qPrintable(first.message));
    QVERIFY(!first.planAdvanced);
    QCOMPARE(m_db->scalar(QStringLiteral("select 完成数量 from dict_jhgl where 任务号='JH20240315001-01'")).toDouble(), doneBefore.toDouble());

    const TicketSave::Outcome second = secondWeighing(QStringLiteral("京A12345"), QStringLiteral("32000"), tare);
    QVERIFY2(second.ok, qPrintable(second.message));
    QFETCH(double, doneAfter);
    QCOMPARE(m_db->scalar(QStringLiteral("select 完成数量 from dict_jhgl where 任务号='JH20240315001-01'")).toDouble(), doneAfter);
    QTEST(m_db->scalar(QStringLiteral("select 是否完成 from dict_jhgl where 任务号='JH20240315001-01'")), "finished");
    QCOMPARE(m_db->scalar(QStringLiteral("select 完成数量 from dict_jhgl where 任务号='JH20240315002-01'")).toDouble(), 0.0);
    QCOMPARE(column(QStringLiteral("任务号"), first.ticketNo), QStringLiteral("JH20240315001-01"));
}

void TstTicketSave::refusedSaves_data()
{
    QTest::addColumn<QString>("phase");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("gross");
    QTest::addColumn<bool>("infraredBroken");
    QTest::addColumn<QString>("message");
    QTest::newRow("second weighing without an open ticket") << "2" << "" << "32000" << false
                                                            << "没有此车未完成的磅单，不能进行第二次称重，请重新输入车号!";
    QTest::newRow("second weighing of a missing row") << "2" << "999" << "32000" << false << "要第二次称重的磅单已不存在，磅单未保存!";
    QTest::newRow("second weighing of a finished ticket") << "2" << "finished" << "32000" << false
                                                          << "磅单20240315000001已经完成，不能再次称重!";
    QTest::newRow("unknown phase") << "3" << "" << "32000" << false << "称重次数不正确，磅单未保存!";
    QTest::newRow("gross not a number") << "1" << "" << "3200O" << false << "毛重“3200O”不是有效的数字，磅单未保存!";
    QTest::newRow("infrared beam broken") << "1" << "" << "32000" << true << "1号秤回送红外信号无效,请重新称重!";
}

void TstTicketSave::refusedSaves()
{
    QFETCH(QString, key);
    if (key == QLatin1String("finished")) {
        const TicketSave::Outcome done = m_save->save(firstWeighing(QStringLiteral("京A1"), QStringLiteral("32000"), QStringLiteral("12000")));
        QVERIFY(done.ok);
        key = QString::number(done.key);
    }
    const int rowsBefore = m_db->count(QStringLiteral("DICT_CZJL_first"));
    const int handoffBefore = handoffRows();
    const QString cycleBefore = m_db->scalar(QStringLiteral("select KEYVALUES from ZY_SYSINFO where VIEWKEY='5'"));
    m_speaker->clear();
    QFETCH(QString, phase);
    QFETCH(QString, gross);
    QFETCH(bool, infraredBroken);
    TicketSave::Request r = firstWeighing(QStringLiteral("京A12345"), gross, QStringLiteral("12000"));
    r.phase = WeighPhase(phase.toInt());
    r.openTicketKey = key;
    r.infraredOn = infraredBroken;
    r.beamValid1 = false;
    const QString finishedBefore = m_db->scalar(QStringLiteral("select 称重时间2 from DICT_CZJL_first"));
    // a weight that is no number is refused where the request reads it
    const QString unread = r.setWeights(gross, QStringLiteral("12000"));
    TicketSave::Outcome o;
    if (unread.isEmpty())
        o = m_save->save(r);
    else
        o.message = unread;
    QVERIFY(!o.ok);
    QTEST(o.message, "message");
    QCOMPARE(m_db->count(QStringLiteral("DICT_CZJL_first")), rowsBefore);
    QCOMPARE(m_db->scalar(QStringLiteral("select 称重时间2 from DICT_CZJL_first")), finishedBefore);
    QCOMPARE(handoffRows(), handoffBefore);
    QCOMPARE(waitingAnnouncements(), 0);
    QCOMPARE(m_db->scalar(QStringLiteral("select KEYVALUES from ZY_SYSINFO where VIEWKEY='5'")), cycleBefore);
    if (phase == QLatin1String("3") || gross != QLatin1String("32000") || infraredBroken)
        QCOMPARE(m_speaker->spoken(), QStringList());
}

// A ticket with neither a plate nor a weight is refused by the save itself, as the screen
// refuses it, and draws no number; a plate alone or a weight alone is a ticket.
void TstTicketSave::ticketWithoutPlateOrWeight_data()
{
    QTest::addColumn<QString>("plate");
    QTest::addColumn<QString>("gross");
    QTest::addColumn<QString>("tare");
    QTest::addColumn<bool>("saved");
    QTest::newRow("nothing at all") << "" << "" << "" << false;
    QTest::newRow("blank plate, weights 0") << "   " << "0" << "0.00" << false;
    QTest::newRow("no plate, weights not above 0") << "" << "-5" << "0" << false;
    QTest::newRow("no plate, a gross that rounds to 0") << "" << "0.004" << "" << false;
    QTest::newRow("a plate alone") << "京A12345" << "" << "" << true;
    QTest::newRow("a gross alone") << "" << "32000" << "" << true;
    QTest::newRow("a tare alone") << "" << "" << "12000" << true;
}

void TstTicketSave::ticketWithoutPlateOrWeight()
{
    QFETCH(QString, plate);
    QFETCH(QString, gross);
    QFETCH(QString, tare);
    QFETCH(bool, saved);
    auto counters = [this] {
        return m_db->scalar(QStringLiteral("select %1 from ZY_SYSINFO")
                                .arg(m_db->kind() == DbKind::Sqlite ? QStringLiteral("group_concat(VIEWKEY || '=' || KEYVALUES, ',')")
                                                                    : QStringLiteral("string_agg(VIEWKEY || '=' || KEYVALUES, ',' order by VIEWKEY)")));
    };
    const QString before = counters();
    m_speaker->clear();
    const TicketSave::Outcome o = m_save->save(firstWeighing(plate, gross, tare));
    QCOMPARE(o.ok, saved);
    QCOMPARE(m_db->count(QStringLiteral("DICT_CZJL_first")), saved ? 1 : 0);
    if (saved) {
        QVERIFY(counters() != before);
        return;
    }
    QCOMPARE(o.message, QStringLiteral("没有车号，也没有重量，磅单未保存!"));
    QVERIFY(o.ticketNo.isEmpty());
    QCOMPARE(counters(), before); // no number used, no cycle counted
    QCOMPARE(handoffRows(), 0);
    QCOMPARE(waitingAnnouncements(), 0);
    QCOMPARE(m_db->count(QStringLiteral("OperateLog"), QStringLiteral("TypeNo='0409'")), 0);
    QCOMPARE(m_speaker->spoken(), QStringList());
    // the next ticket gets the first number of the day
    QCOMPARE(m_save->save(firstWeighing(QStringLiteral("京B1"), QStringLiteral("30000"))).ticketNo, kDay + QStringLiteral("000001"));
}

// The screen's weight texts become the request's numbers in one step: an empty text is no
// weight, a text that is no number is refused by name and leaves the request's weights alone.
void TstTicketSave::weightTextsAreReadOnce_data()
{
    QTest::addColumn<QString>("grossText");
    QTest::addColumn<QString>("tareText");
    QTest::addColumn<QString>("problem");
    QTest::addColumn<QVariant>("gross"); // invalid: no weight
    QTest::addColumn<QVariant>("tare");
    QTest::newRow("both weights") << "32000.5" << " 12000 " << "" << QVariant(32000.5) << QVariant(12000.0);
    QTest::newRow("no tare yet") << "32000" << "" << "" << QVariant(32000.0) << QVariant();
    QTest::newRow("blank gross") << "  " << "15000" << "" << QVariant() << QVariant(15000.0);
    QTest::newRow("gross not a number") << "3200O" << "12000" << "毛重“3200O”不是有效的数字，磅单未保存!" << QVariant(7.0)
                                        << QVariant(8.0);
    QTest::newRow("tare not a number") << "32000" << "1,2" << "皮重“1,2”不是有效的数字，磅单未保存!" << QVariant(7.0) << QVariant(8.0);
}

void TstTicketSave::weightTextsAreReadOnce()
{
    QFETCH(QString, grossText);
    QFETCH(QString, tareText);
    QFETCH(QVariant, gross);
    QFETCH(QVariant, tare);
    TicketSave::Request r;
    r.gross = 7.0; // what the request held before
    r.tare = 8.0;
    QTEST(r.setWeights(grossText, tareText), "problem");
    QCOMPARE(r.gross.has_value(), gross.isValid());
    QCOMPARE(r.tare.has_value(), tare.isValid());
    if (gross.isValid())
        QCOMPARE(*r.gross, gross.toDouble());
    if (tare.isValid())
        QCOMPARE(*r.tare, tare.toDouble());
}

// The weights are rounded to the station's decimals where they are written and spoken, and the
// net weight is the difference of the rounded weights.
void TstTicketSave::weightsAreRoundedWhereWrittenAndSpoken_data()
{
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("grossText");
    QTest::addColumn<QString>("tareText");
    QTest::addColumn<double>("gross");
    QTest::addColumn<double>("tare");
    QTest::addColumn<double>("net");
    QTest::addColumn<QString>("spoken");
    QTest::newRow("two decimals") << 2 << "32000.456" << "12000.004" << 32000.46 << 12000.0 << 20000.46
                                  << "1号秤毛重32000.46，净重   20000，皮重12000.00，称重完毕";
    QTest::newRow("no decimals, half up") << 0 << "32000.5" << "" << 32001.0 << 0.0 << 32001.0
                                          << "1号秤毛重32001，净重   32001，皮重0，称重完毕";
    QTest::newRow("tare of 0") << 2 << "32000" << "0" << 32000.0 << 0.0 << 32000.0
                               << "1号秤毛重32000.00，净重   32000，皮重0，称重完毕";
    QTest::newRow("one decimal") << 1 << "32000.25" << "11999.94" << 32000.3 << 11999.9 << 20000.4
                                 << "1号秤毛重32000.3，净重   20000，皮重11999.9，称重完毕";
}

void TstTicketSave::weightsAreRoundedWhereWrittenAndSpoken()
{
    QFETCH(int, decimals);
    QFETCH(QString, grossText);
    QFETCH(QString, tareText);
    TicketSave::Request r = firstWeighing(QStringLiteral("京A12345"), grossText, tareText);
    r.weightDecimals = decimals;
    const TicketSave::Outcome o = m_save->save(r);
    QVERIFY2(o.ok, qPrintable(o.message));
    QTEST(column(QStringLiteral("毛重"), o.ticketNo).toDouble(), "gross");
    QTEST(column(QStringLiteral("皮重"), o.ticketNo).toDouble(), "tare");
    QTEST(column(QStringLiteral("净重"), o.ticketNo).toDouble(), "net");
    QTEST(o.spoken, "spoken");
}

// A text longer than its column is refused before anything is written, naming the column, for
// either weighing (the server writes the ticket with the rest of the save in one statement).
// A text longer than its column: the operator reads the field as he knows it. The operator's
// own name is written to 司磅员1/司磅员2 (50 characters) but typed nowhere on the ticket: it is
// refused as the operator's name, before the weighing is announced as saved.
void TstTicketSave::textLongerThanItsColumnIsRefused_data()
{
    QTest::addColumn<bool>("second");
    QTest::addColumn<QString>("operatorName"); // when empty, the goods name is too long
    QTest::addColumn<QString>("message");
    const QString name(51, QChar(0x5f20));
    QString beyondBasicPlane; // 51 characters of two UTF-16 units each
    for (int i = 0; i < 51; ++i)
        beyondBasicPlane += QString::fromUcs4(U"\U00020000", 1);
    QTest::newRow("first weighing") << false << QString() << "“品名”的内容太长";
    QTest::newRow("second weighing") << true << QString() << "“品名”的内容太长";
    QTest::newRow("first weighing, operator's name") << false << name << "当前操作员的姓名太长：磅单最多记下 50 个字符，姓名有 51 个字符";
    QTest::newRow("second weighing, operator's name") << true << name << "当前操作员的姓名太长：磅单最多记下 50 个字符，姓名有 51 个字符";
    QTest::newRow("name beyond the basic plane") << false << beyondBasicPlane << "当前操作员的姓名太长：磅单最多记下 50 个字符，姓名有 51 个字符";
}

void TstTicketSave::textLongerThanItsColumnIsRefused()
{
    QFETCH(bool, second);
    QFETCH(QString, operatorName);
    QFETCH(QString, message);
    const QString tooLong(101, QChar(0x7164)); // 品名 holds 100
    if (second)
        QVERIFY(m_save->save(firstWeighing(QStringLiteral("京A12345"), QStringLiteral("32000"))).ok);
    const int audits = m_db->count(QStringLiteral("OperateLog"));
    const QString cycle = m_db->scalar(QStringLiteral("select KEYVALUES from ZY_SYSINFO where VIEWKEY='5'"));
    const QString sequence = m_db->scalar(QStringLiteral("select KEYVALUES from ZY_SYSINFO where VIEWKEY='1'"));
    TicketSave::Request r = firstWeighing(QStringLiteral("京A12345"), QStringLiteral("32000"), second ? QStringLiteral("12000") : QString());
    if (!operatorName.isEmpty())
        r.operatorName = operatorName;
    else
        r.ticket.goodsName = tooLong;
    if (second) {
        const VehicleIdentification::Outcome id = VehicleIdentification::identify(*m_main, WeighMode::TwoWeighings, r.ticket.plate, true);
        r.phase = id.phase;
        r.openTicketKey = id.loadKey ? QString::number(*id.loadKey) : QString();
        QCOMPARE(stateText(r.phase), QStringLiteral("2"));
    }
    m_speaker->clear();
    const TicketSave::Outcome o = m_save->save(r);
    QVERIFY(!o.ok);
    QVERIFY2(o.message.contains(message), qPrintable(o.message));
    QVERIFY2(!o.message.contains(QStringLiteral("司磅员")), qPrintable(o.message));
    if (!operatorName.isEmpty())
        QCOMPARE(m_speaker->spoken(), QStringList());
    QCOMPARE(m_db->count(QStringLiteral("DICT_CZJL_first")), second ? 1 : 0);
    QCOMPARE(m_db->count(QStringLiteral("DICT_CZJL_first"), QStringLiteral("是否完成='是'")), 0);
    QCOMPARE(m_db->count(QStringLiteral("OperateLog")), audits);
    QCOMPARE(m_db->scalar(QStringLiteral("select KEYVALUES from ZY_SYSINFO where VIEWKEY='5'")), cycle);
    QCOMPARE(m_db->scalar(QStringLiteral("select KEYVALUES from ZY_SYSINFO where VIEWKEY='1'")), sequence);
    QCOMPARE(waitingAnnouncements(), 0);
}

// A first weighing whose insert the database refuses: the failure with the database's text, no
// row, no hand-off row, and the number stays free for the next ticket.
void TstTicketSave::failingInsert()
{
    QVERIFY(makeStatementsFail(QStringLiteral("insert")));
    const TicketSave::Outcome o = m_save->save(firstWeighing(QStringLiteral("京A12345"), QStringLiteral("32000")));
    QVERIFY(!o.ok);
    QVERIFY2(o.message.startsWith(QStringLiteral("磅单保存失败：")) && o.message.contains(QStringLiteral("拒绝写入磅单")), qPrintable(o.message));
    QCOMPARE(o.handoffSn, QString());
    QCOMPARE(m_db->count(QStringLiteral("DICT_CZJL_first")), 0);
    QCOMPARE(handoffRows(), 0);
    QCOMPARE(waitingAnnouncements(), 0);
    QVERIFY(QString::fromUtf8(m_station->readFile(QStringLiteral("ErrorLog.txt"))).contains(QStringLiteral("拒绝写入磅单")));
    QVERIFY(m_db->exec(m_db->kind() == DbKind::Sqlite ? QStringLiteral("drop trigger refuse") : QStringLiteral("drop trigger refuse on DICT_CZJL_first")));
    QCOMPARE(m_save->save(firstWeighing(QStringLiteral("京A12345"), QStringLiteral("32000"))).ticketNo, kDay + QStringLiteral("000001"));
}

void TstTicketSave::failingUpdate()
{
    const TicketSave::Outcome first = m_save->save(firstWeighing(QStringLiteral("京A12345"), QStringLiteral("32000")));
    QVERIFY(first.ok);
    QVERIFY(m_db->exec(QStringLiteral("insert into dict_jhgl(任务号,计划数量,完成数量) values('T1',50000,0)")));
    QVERIFY(makeStatementsFail(QStringLiteral("update")));
    const TicketSave::Outcome o = secondWeighing(QStringLiteral("京A12345"), QStringLiteral("32000"), QStringLiteral("12000"), QStringLiteral("T1"));
    QVERIFY(!o.ok);
    QVERIFY2(o.message.contains(QStringLiteral("拒绝写入磅单")), qPrintable(o.message));
    QCOMPARE(handoffRows(), 1); // the first weighing's only
    QCOMPARE(handoffRows(first.ticketNo + QStringLiteral("2")), 0);
    QCOMPARE(waitingAnnouncements(), 0);
    QCOMPARE(column(QStringLiteral("是否完成"), first.ticketNo), QStringLiteral("否"));
    QCOMPARE(m_db->scalar(QStringLiteral("select 完成数量 from dict_jhgl")).toDouble(), 0.0);
}

// The audit row is written with the ticket: when it is refused, neither weighing leaves
// anything behind (no row or change, no number taken, no plan progress, no announcement).
void TstTicketSave::refusedAuditRowUndoesTheSave()
{
    QVERIFY(m_db->exec(QStringLiteral("insert into dict_jhgl(任务号,计划数量,完成数量) values('T1',50000,0)")));
    const TicketSave::Outcome first = m_save->save(firstWeighing(QStringLiteral("京A12345"), QStringLiteral("32000")));
    QVERIFY(first.ok);
    const QString cycle = m_db->scalar(QStringLiteral("select KEYVALUES from ZY_SYSINFO where VIEWKEY='5'"));
    const int audits = m_db->count(QStringLiteral("OperateLog"));
    QVERIFY(makeStatementsFail(QStringLiteral("insert"), QStringLiteral("OperateLog")));
    const TicketSave::Outcome again = m_save->save(firstWeighing(QStringLiteral("京B1"), QStringLiteral("30000")));
    QVERIFY(!again.ok);
    QVERIFY2(again.message.contains(QStringLiteral("拒绝写入磅单")), qPrintable(again.message));
    const TicketSave::Outcome second = secondWeighing(QStringLiteral("京A12345"), QStringLiteral("32000"), QStringLiteral("12000"), QStringLiteral("T1"));
    QVERIFY(!second.ok);
    QCOMPARE(m_db->count(QStringLiteral("DICT_CZJL_first")), 1);
    QCOMPARE(column(QStringLiteral("是否完成"), first.ticketNo), QStringLiteral("否"));
    QCOMPARE(m_db->scalar(QStringLiteral("select 完成数量 from dict_jhgl")).toDouble(), 0.0);
    QCOMPARE(m_db->scalar(QStringLiteral("select KEYVALUES from ZY_SYSINFO where VIEWKEY='5'")), cycle);
    QCOMPARE(handoffRows(), 1); // the first weighing's only
    QCOMPARE(waitingAnnouncements(), 0);
    QCOMPARE(m_db->count(QStringLiteral("OperateLog")), audits);
    QVERIFY(m_db->exec(m_db->kind() == DbKind::Sqlite ? QStringLiteral("drop trigger refuse") : QStringLiteral("drop trigger refuse on OperateLog")));
    // the number refused stays free
    QCOMPARE(m_save->save(firstWeighing(QStringLiteral("京B1"), QStringLiteral("30000"))).ticketNo, kDay + QStringLiteral("000002"));
}

void TstTicketSave::counterThatCannotCountStopsTheSave()
{
    QVERIFY(m_db->exec(QStringLiteral("update InforCode set Infor='2' where Code='0415'")));
    QVERIFY(m_db->exec(QStringLiteral("update InforCode set Infor='' where Code='0416'")));
    const TicketSave::Outcome o = m_save->save(firstWeighing(QStringLiteral("京A12345"), QStringLiteral("32000")));
    QVERIFY(!o.ok);
    QVERIFY2(o.message.contains(QStringLiteral("0416")), qPrintable(o.message));
    QCOMPARE(m_db->count(QStringLiteral("DICT_CZJL_first")), 0);
    QCOMPARE(handoffRows(), 0);
    QCOMPARE(m_db->scalar(QStringLiteral("select Infor from InforCode where Code='0416'")), QString());
}

// What the numbering rows hold decides the number, the rows after the save and the cycle, the
// same on both databases (on a server the usual case is numbered inside the save's one
// statement, the others by locking the rows first). `rule` is option 0415, `date` and `cycle`
// rows '1' and '5' (null: no row), `counter` option 0416.
void TstTicketSave::firstWeighingIsNumberedByTheStoredRows_data()
{
    QTest::addColumn<QString>("rule");
    QTest::addColumn<QVariant>("date");
    QTest::addColumn<QVariant>("cycle");
    QTest::addColumn<QString>("counter");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("dateAfter");
    QTest::addColumn<QString>("cycleAfter");
    QTest::addColumn<QString>("counterAfter");
    // a server whose database has not been upgraded yet numbers by the save's own statement
    QTest::addColumn<bool>("upgraded");
    const QVariant none;
    const QString d = kDay;
    for (const bool upgraded : {true, false}) {
        const char* suffix = upgraded ? "" : " (server not upgraded)";
        QTest::addRow("%s%s", "today's sequence goes on", suffix) << "1" << QVariant(d + "000041") << QVariant("7") << "5" << d + "000041" << d + "000042" << "8" << "5" << upgraded;
        QTest::addRow("%s%s", "yesterday's sequence: today's first", suffix) << "1" << QVariant("20240314000041") << QVariant("7") << "5" << d + "000001" << d + "000002" << "8" << "5" << upgraded;
        QTest::addRow("%s%s", "a later day's number: today's first", suffix) << "1" << QVariant("20240316000041") << QVariant("7") << "5" << d + "000001" << d + "000002" << "8" << "5" << upgraded;
        QTest::addRow("%s%s", "empty sequence", suffix) << "1" << QVariant("") << QVariant("7") << "5" << d + "000001" << d + "000002" << "8" << "5" << upgraded;
        QTest::addRow("%s%s", "short number", suffix) << "1" << QVariant("2024031500004") << QVariant("7") << "5" << d + "000001" << d + "000002" << "8" << "5" << upgraded;
        QTest::addRow("%s%s", "sequence with blanks is read trimmed", suffix) << "1" << QVariant(" " + d + "000041 ") << QVariant("7") << "5" << d + "000041" << d + "000042" << "8" << "5" << upgraded;
        QTest::addRow("%s%s", "sequence with letters", suffix) << "1" << QVariant(d + "00004x") << QVariant("7") << "5" << d + "000001" << d + "000002" << "8" << "5" << upgraded;
        QTest::addRow("%s%s", "last of the day wraps", suffix) << "1" << QVariant(d + "999999") << QVariant("7") << "5" << d + "999999" << d + "000000" << "8" << "5" << upgraded;
        QTest::addRow("%s%s", "after the wrap", suffix) << "1" << QVariant(d + "000000") << QVariant("7") << "5" << d + "000000" << d + "000001" << "8" << "5" << upgraded;
        QTest::addRow("%s%s", "no sequence row yet", suffix) << "1" << none << QVariant("7") << "5" << d + "000001" << d + "000002" << "8" << "5" << upgraded;
        QTest::addRow("%s%s", "cycle at its end starts again", suffix) << "1" << QVariant(d + "000041") << QVariant("1000") << "5" << d + "000041" << d + "000042" << "1" << "5" << upgraded;
        QTest::addRow("%s%s", "cycle past its end starts again", suffix) << "1" << QVariant(d + "000041") << QVariant("5000") << "5" << d + "000041" << d + "000042" << "1" << "5" << upgraded;
        QTest::addRow("%s%s", "cycle that is no number", suffix) << "1" << QVariant(d + "000041") << QVariant("x") << "5" << d + "000041" << d + "000042" << "2" << "5" << upgraded;
        QTest::addRow("%s%s", "cycle with blanks", suffix) << "1" << QVariant(d + "000041") << QVariant(" 7 ") << "5" << d + "000041" << d + "000042" << "8" << "5" << upgraded;
        QTest::addRow("%s%s", "negative cycle", suffix) << "1" << QVariant(d + "000041") << QVariant("-5") << "5" << d + "000041" << d + "000042" << "-4" << "5" << upgraded;
        QTest::addRow("%s%s", "empty cycle", suffix) << "1" << QVariant(d + "000041") << QVariant("") << "5" << d + "000041" << d + "000042" << "2" << "5" << upgraded;
        QTest::addRow("%s%s", "no cycle row: stays missing", suffix) << "1" << QVariant(d + "000041") << none << "5" << d + "000041" << d + "000042" << "" << "5" << upgraded;
        QTest::addRow("%s%s", "counter rule", suffix) << "2" << QVariant(d + "000041") << QVariant("7") << "5" << "6" << d + "000041" << "8" << "6" << upgraded;
        QTest::addRow("%s%s", "counter rule with blanks", suffix) << " 2 " << QVariant(d + "000041") << QVariant("7") << "5" << "6" << d + "000041" << "8" << "6" << upgraded;
        QTest::addRow("%s%s", "a rule that is no number: date rule", suffix) << "x2" << QVariant(d + "000041") << QVariant("7") << "5" << d + "000041" << d + "000042" << "8" << "5" << upgraded;
        QTest::addRow("%s%s", "rule 12: date rule", suffix) << "12" << QVariant(d + "000041") << QVariant("7") << "5" << d + "000041" << d + "000042" << "8" << "5" << upgraded;
    }
}

void TstTicketSave::firstWeighingIsNumberedByTheStoredRows()
{
    QFETCH(QString, rule);
    QFETCH(QVariant, date);
    QFETCH(QVariant, cycle);
    QFETCH(QString, counter);
    QFETCH(bool, upgraded);
    if (!upgraded) {
        if (m_db->kind() != DbKind::Postgres)
            QSKIP("only a server's database has a numbering function");
        QVERIFY(m_db->exec(QStringLiteral("drop function weylan_date_ticket_number(text)")));
    }
    auto setRow = [&](const QString& key, const QVariant& value) {
        QVERIFY(m_db->exec(QStringLiteral("delete from ZY_SYSINFO where VIEWKEY='%1'").arg(key)));
        if (value.isValid())
            QVERIFY(m_db->exec(QStringLiteral("insert into ZY_SYSINFO(VIEWKEY, KEYVALUES, beg, en, Remark) values ('%1', '%2', '', '', '')")
                                   .arg(key, value.toString())));
    };
    setRow(QStringLiteral("1"), date);
    setRow(QStringLiteral("2"), date);
    setRow(QStringLiteral("5"), cycle);
    QVERIFY(m_db->exec(QStringLiteral("update InforCode set Infor='%1' where Code='0415'").arg(rule)));
    QVERIFY(m_db->exec(QStringLiteral("update InforCode set Infor='%1' where Code='0416'").arg(counter)));

    const TicketSave::Outcome o = m_save->save(firstWeighing(QStringLiteral("京A12345"), QStringLiteral("32000")));
    QVERIFY2(o.ok, qPrintable(o.message));
    QTEST(o.ticketNo, "number");
    QCOMPARE(column(QStringLiteral("流水号"), o.ticketNo).toLongLong(), o.key);
    QTEST(m_db->scalar(QStringLiteral("select KEYVALUES from ZY_SYSINFO where VIEWKEY='1'")), "dateAfter");
    if (date.isValid())
        QTEST(m_db->scalar(QStringLiteral("select KEYVALUES from ZY_SYSINFO where VIEWKEY='2'")), "dateAfter");
    QTEST(m_db->scalar(QStringLiteral("select KEYVALUES from ZY_SYSINFO where VIEWKEY='5'")), "cycleAfter");
    QTEST(m_db->scalar(QStringLiteral("select Infor from InforCode where Code='0416'")), "counterAfter");
    QCOMPARE(m_db->count(QStringLiteral("OperateLog"), QStringLiteral("TypeNo='0409' and Remark='磅单号：%1；车号：京A12345'").arg(o.ticketNo)), 1);
    QCOMPARE(handoffRows(o.ticketNo + QStringLiteral("1")), 1);
    QCOMPARE(m_db->count(QStringLiteral("DICT_CZJL_first")), 1);

    // the next save goes on from there
    const TicketSave::Outcome next = m_save->save(firstWeighing(QStringLiteral("京A12346"), QStringLiteral("32000")));
    QVERIFY2(next.ok, qPrintable(next.message));
    QFETCH(QString, dateAfter);
    QFETCH(QString, counterAfter);
    QCOMPARE(next.ticketNo, rule.trimmed() == QStringLiteral("2") ? QString::number(counterAfter.toInt() + 1) : dateAfter);
    QVERIFY(next.key > o.key);
}

void TstTicketSave::quotesChineseAndMoneyRoundTrip()
{
    TicketSave::Request r = firstWeighing(QStringLiteral("O'Neil--1"), QStringLiteral("32000"), QStringLiteral("12000"));
    r.ticket.remark = QStringLiteral("100% 'dry' -- 无水; drop table x");
    r.ticket.supplier = QStringLiteral("山西'晋'煤业%_");
    r.ticket.unitPrice = QStringLiteral("0.123456");
    r.ticket.amount = QStringLiteral("2469.12345678");
    r.ticket.pieces = QStringLiteral("12");
    r.ticket.spare[0] = QStringLiteral("  备注一  ");
    const TicketSave::Outcome o = m_save->save(r);
    QVERIFY2(o.ok, qPrintable(o.message));
    QCOMPARE(column(QStringLiteral("车号"), o.ticketNo), QStringLiteral("O'Neil--1"));
    QCOMPARE(column(QStringLiteral("备注"), o.ticketNo), r.ticket.remark);
    QCOMPARE(column(QStringLiteral("供货单位"), o.ticketNo), r.ticket.supplier);
    QCOMPARE(column(QStringLiteral("备用字段1"), o.ticketNo), QStringLiteral("备注一"));
    QCOMPARE(column(QStringLiteral("件数"), o.ticketNo).toDouble(), 12.0);
    QCOMPARE(column(QStringLiteral("单价"), o.ticketNo).toDouble(), 0.123456);
    QCOMPARE(column(QStringLiteral("金额"), o.ticketNo).toDouble(), 2469.12345678);
    TicketFields loaded;
    QString no;
    QVERIFY(TicketRow::load(*m_main, o.key, loaded, &no));
    QCOMPARE(no, o.ticketNo);
    QCOMPARE(loaded.plate, r.ticket.plate);
    QCOMPARE(loaded.remark, r.ticket.remark);
    QCOMPARE(loaded.unitPrice, QStringLiteral("0.123456"));
    QCOMPARE(loaded.net, QStringLiteral("20000"));
    QCOMPARE(handoffRows(o.ticketNo + QStringLiteral("1")), 1);
}

// The weighing is kept when the video companion cannot be told; the failure is logged and the
// announcement waits.
void TstTicketSave::unreachableHandoffDatabaseKeepsTheTicket()
{
    DbConnection missing(QStringLiteral("missing"));
    missing.setConnectionString(ConnectionString::sqlite(m_station->path(QStringLiteral("nowhere/bangdan.db"))));
    TicketSave save(*m_main, &missing, nullptr);
    const TicketSave::Outcome o = save.save(firstWeighing(QStringLiteral("京A12345"), QStringLiteral("32000")));
    QVERIFY(o.ok);
    QVERIFY(!o.handoffError.isEmpty());
    QCOMPARE(o.handoffSn, QString());
    QCOMPARE(o.announcementsWaiting, 1);
    QCOMPARE(waitingAnnouncements(), 1);
    QCOMPARE(m_db->count(QStringLiteral("DICT_CZJL_first")), 1);
    QVERIFY(QString::fromUtf8(m_station->readFile(QStringLiteral("ErrorLog.txt"))).contains(o.ticketNo + QStringLiteral("1")));
}

// The hand-off file is held by another program, or was deleted and comes back (the same file
// moved back, or a new one made): the save succeeds without waiting for the file, the
// announcement waits (told once in the error log, however often it is tried) and the first
// delivery after the problem is gone writes the hand-off row, into the file at the path.
void TstTicketSave::announcementWaitsUntilTheHandoffCanBeWritten_data()
{
    QTest::addColumn<QString>("problem");
    QTest::addColumn<QString>("words");
    QTest::newRow("hand-off file locked") << "locked" << "数据库正忙";
    QTest::newRow("hand-off file moved away and back") << "moved" << "数据库文件已被删除、移动或替换";
    QTest::newRow("hand-off file deleted and made again") << "deleted" << "数据库文件已被删除、移动或替换";
}

void TstTicketSave::announcementWaitsUntilTheHandoffCanBeWritten()
{
    QFETCH(QString, problem);
    QFETCH(QString, words);
    const TicketSave::Outcome before = m_save->save(firstWeighing(QStringLiteral("京B1"), QStringLiteral("30000")));
    QVERIFY(before.ok); // the hand-off is open
    const QString file = m_handoffDb->file();
    // the SNs in the file now at the path
    auto snsAtPath = [&] {
        QStringList sns;
        {
            QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("at_path"));
            d.setDatabaseName(file);
            d.open();
            QSqlQuery q(d);
            q.exec(QStringLiteral("select SN from tab_curbangdan where SN<>'0' order by id"));
            while (q.next())
                sns << q.value(0).toString();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("at_path"));
        return sns;
    };
    DbConnection holder(QStringLiteral("holder"));
    QSqlQuery* lock = nullptr;
    if (problem == QLatin1String("locked")) {
        holder.setConnectionString(m_handoffDb->connectionString());
        holder.open();
        lock = new QSqlQuery(holder.db());
        QVERIFY(lock->exec(QStringLiteral("BEGIN IMMEDIATE")));
    } else if (problem == QLatin1String("moved")) {
        QVERIFY(QFile::rename(file, file + QStringLiteral(".away")));
    } else {
        for (const QString& f : {file, file + QStringLiteral("-wal"), file + QStringLiteral("-shm")})
            QFile::remove(f);
    }

    const TicketSave::Outcome o = m_save->save(firstWeighing(QStringLiteral("京A12345"), QStringLiteral("32000")));
    QVERIFY2(o.ok, qPrintable(o.message));
    const QString sn = o.ticketNo + QStringLiteral("1");
    QCOMPARE(o.handoffSn, QString());
    QVERIFY2(o.handoffError.contains(sn) && o.handoffError.contains(words), qPrintable(o.handoffError));
    QCOMPARE(o.announcementsWaiting, 1);
    AnnouncementOutbox outbox(*m_main, m_handoff);
    const AnnouncementOutbox::Delivery stillStuck = outbox.deliver();
    QCOMPARE(stillStuck.delivered, 0);
    QCOMPARE(stillStuck.waiting, 1);
    QCOMPARE(stillStuck.problem, o.handoffError);
    QCOMPARE(QString::fromUtf8(m_station->readFile(QStringLiteral("ErrorLog.txt"))).count(o.handoffError), 1);
    if (problem == QLatin1String("locked")) {
        // the save gave the held file a moment only, not the seconds the main database gets
        QSqlQuery wait(m_handoff->db());
        QVERIFY(wait.exec(QStringLiteral("PRAGMA busy_timeout")) && wait.next());
        QVERIFY2(wait.value(0).toInt() < 1000, qPrintable(QStringLiteral("a save waits up to %1 ms for a held hand-off file")
                                                               .arg(wait.value(0).toInt())));
    }

    if (problem == QLatin1String("locked")) {
        QVERIFY(lock->exec(QStringLiteral("ROLLBACK")));
        delete lock;
    } else if (problem == QLatin1String("moved")) {
        QVERIFY(QFile::rename(file + QStringLiteral(".away"), file));
    } else {
        Schema::createSqliteFile(file, true);
    }
    QVERIFY(!snsAtPath().contains(sn));
    const AnnouncementOutbox::Delivery d = outbox.deliver();
    QCOMPARE(d.problem, QString());
    QCOMPARE(d.waiting, 0);
    // in a new file, what had gone into the deleted one (perhaps never photographed) comes again
    const QStringList expected{before.ticketNo + QStringLiteral("1"), sn};
    QCOMPARE(snsAtPath(), expected);
    QCOMPARE(outbox.deliver().delivered, 0); // delivered once
    QCOMPARE(snsAtPath(), expected);
    QCOMPARE(waitingAnnouncements(), 0);
}

// Stations sharing one server each deliver to their own companion; what waited from before
// (a save cut off by a crash) goes out first, with the next save.
void TstTicketSave::eachStationDeliversItsOwnAnnouncementsOldestFirst()
{
    const QString here = AnnouncementOutbox::thisStation();
    QVERIFY(m_db->exec(QStringLiteral("insert into announce_outbox(SN, Station) values ('202403140000071', '%1')").arg(here)));
    QVERIFY(m_db->exec(QStringLiteral("insert into announce_outbox(SN, Station) values ('202403140000082', 'other-host:/station/')")));
    const TicketSave::Outcome o = m_save->save(firstWeighing(QStringLiteral("京A12345"), QStringLiteral("32000")));
    QVERIFY2(o.ok, qPrintable(o.message));
    QCOMPARE(o.handoffSn, o.ticketNo + QStringLiteral("1"));
    QCOMPARE(o.announcementsWaiting, 0);
    QCOMPARE(m_handoffDb->scalar(QStringLiteral("select group_concat(SN, ',') from (select SN from tab_curbangdan where SN<>'0' order by id)")),
             QStringLiteral("202403140000071,") + o.ticketNo + QStringLiteral("1"));
    QCOMPARE(waitingAnnouncements(), 1);
    // the next full pass (the weighing screen's timer) removes what was delivered, and only that
    QCOMPARE(AnnouncementOutbox(*m_main, m_handoff).deliver().delivered, 0);
    QCOMPARE(m_db->count(AnnouncementOutbox::kTable), 1);
    QCOMPARE(m_db->scalar(QStringLiteral("select Station from announce_outbox")), QStringLiteral("other-host:/station/"));
}

// A save that knows what was recorded before it still finds an announcement recorded after the
// last save by anyone else (another program, another part of this one on the same connection):
// it goes out with the next save, in its place, before that save's own.
void TstTicketSave::announcementRecordedBetweenSavesGoesOutWithTheNextSave_data()
{
    QTest::addColumn<bool>("sameConnection");
    QTest::newRow("by another connection") << false;
    QTest::newRow("on the save's own connection") << true;
}

void TstTicketSave::announcementRecordedBetweenSavesGoesOutWithTheNextSave()
{
    QFETCH(bool, sameConnection);
    const TicketSave::Outcome first = m_save->save(firstWeighing(QStringLiteral("京A1"), QStringLiteral("32000")));
    QVERIFY2(first.ok && first.announcementsWaiting == 0, qPrintable(first.message + first.handoffError));
    const QString insert = QStringLiteral("insert into announce_outbox(SN, Station) values ('202403140000071', '%1')")
                               .arg(AnnouncementOutbox::thisStation());
    if (sameConnection) {
        QSqlQuery q(m_main->db());
        QVERIFY2(q.exec(insert), qPrintable(q.lastError().text()));
    } else {
        QVERIFY(m_db->exec(insert));
    }
    const TicketSave::Outcome second = m_save->save(firstWeighing(QStringLiteral("京A2"), QStringLiteral("31000")));
    QVERIFY2(second.ok, qPrintable(second.message));
    QCOMPARE(second.handoffError, QString());
    QCOMPARE(second.announcementsWaiting, 0);
    QCOMPARE(m_handoffDb->scalar(QStringLiteral("select group_concat(SN, ',') from (select SN from tab_curbangdan where SN<>'0' order by id)")),
             first.ticketNo + QStringLiteral("1,202403140000071,") + second.ticketNo + QStringLiteral("1"));
    QCOMPARE(waitingAnnouncements(), 0);
}

// A main database put back from a copy may hold, under the id of an announcement this run has
// delivered, another weighing's announcement: that one is delivered, the others are not written
// again.
void TstTicketSave::anotherAnnouncementUnderADeliveredIdIsDelivered_data()
{
    QTest::addColumn<int>("replaced");
    QTest::newRow("the oldest") << 0;
    QTest::newRow("one between") << 1;
    QTest::newRow("the newest") << 2;
}

void TstTicketSave::anotherAnnouncementUnderADeliveredIdIsDelivered()
{
    QFETCH(int, replaced);
    QStringList sns;
    for (int i = 0; i < 3; ++i) {
        const TicketSave::Outcome o = m_save->save(firstWeighing(QStringLiteral("京A%1").arg(i), QStringLiteral("32000")));
        QVERIFY2(o.ok && o.handoffError.isEmpty(), qPrintable(o.message + o.handoffError));
        sns << o.ticketNo + QStringLiteral("1");
    }
    const QString other = QStringLiteral("202403140000071");
    QVERIFY(m_db->exec(QStringLiteral("update announce_outbox set SN='%1' where SN='%2'").arg(other, sns[replaced])));
    const AnnouncementOutbox::Delivery d = AnnouncementOutbox(*m_main, m_handoff).deliver();
    QCOMPARE(d.problem, QString());
    QCOMPARE(d.delivered, 1);
    QCOMPARE(m_handoffDb->scalar(QStringLiteral("select group_concat(SN, ',') from (select SN from tab_curbangdan where SN<>'0' order by id)")),
             (sns + QStringList{other}).join(QLatin1Char(',')));
}

// The main database is held by another program (embedded file) or the sequence row by another
// session that never lets go (server): the save fails in words the operator understands, after
// one wait only (a numbering that tried again finds the lock gone and saves), and writes nothing.
void TstTicketSave::busyOrSilentDatabaseIsExplainedAndNotWaitedForTwice()
{
    std::atomic<bool> locked{false}, saveDone{false};
    QString holderError;
    // The holder runs on its own thread with its own connection; on the server it lets go as
    // soon as the save's first wait for the lock has ended.
    std::thread holder([&] {
        DbConnection h(QStringLiteral("holder"));
        h.setConnectionString(m_db->connectionString());
        h.open();
        const bool pg = h.kind() == DbKind::Postgres;
        {
            QSqlQuery q(h.db());
            if (!q.exec(pg ? QStringLiteral("begin") : QStringLiteral("BEGIN IMMEDIATE"))
                || (pg && !q.exec(QStringLiteral("select KEYVALUES from ZY_SYSINFO where VIEWKEY='1' for update")))) {
                holderError = q.lastError().text();
                locked = true;
                return;
            }
        }
        locked = true;
        if (pg) {
            QSqlQuery w(h.db());
            QString seen; // the waiting statement: backend and start
            for (int i = 0; i < 1200 && !saveDone; ++i) {
                w.exec(QStringLiteral("select pg_stat_clear_snapshot()")); // a transaction sees one snapshot otherwise
                w.exec(QStringLiteral("select pid || '@' || query_start from pg_stat_activity "
                                      "where datname = current_database() and wait_event_type = 'Lock'"));
                const QString now = w.next() ? w.value(0).toString() : QString();
                if (seen.isEmpty())
                    seen = now;
                else if (now != seen)
                    break; // the first wait ended
                QThread::msleep(50);
            }
            w.exec(QStringLiteral("commit"));
        } else {
            while (!saveDone)
                QThread::msleep(20);
            QSqlQuery(h.db()).exec(QStringLiteral("ROLLBACK"));
        }
    });
    while (!locked)
        QThread::msleep(10);
    const TicketSave::Outcome o = m_save->save(firstWeighing(QStringLiteral("京A12345"), QStringLiteral("32000")));
    saveDone = true;
    holder.join();
    QVERIFY2(holderError.isEmpty(), qPrintable(holderError));
    QVERIFY2(!o.ok, "the numbering waited a second time and saved");
    // either engine: another program or session holds what the save needs
    const QString words = QStringLiteral("数据库正忙");
    QVERIFY2(o.message.startsWith(QStringLiteral("磅单保存失败：")) && o.message.contains(words), qPrintable(o.message));
    QCOMPARE(m_db->count(QStringLiteral("DICT_CZJL_first")), 0);
    QCOMPARE(handoffRows(), 0);
    QCOMPARE(waitingAnnouncements(), 0);
}

// Two stations on one server each weigh 500 vehicles twice at the same time.
void TstTicketSave::twoStationsSaveConcurrently()
{
    if (m_db->kind() != DbKind::Postgres)
        QSKIP("stations share a main database only through PostgreSQL");
    const int perStation = 500;
    QProcess stations[2];
    for (int i = 0; i < 2; ++i) {
        stations[i].setProcessChannelMode(QProcess::ForwardedErrorChannel);
        stations[i].start(QStringLiteral(TICKETSAVE_STATION),
                          {m_db->connectionString(), m_handoffDb->file(), m_station->dir(), QString::number(i + 1), QString::number(perStation)});
    }
    for (auto& s : stations) {
        QVERIFY(s.waitForFinished(150000));
        QCOMPARE(s.exitCode(), 0);
    }
    const int total = 2 * perStation;
    QCOMPARE(m_db->count(QStringLiteral("DICT_CZJL_first")), total);
    QCOMPARE(m_db->scalar(QStringLiteral("select count(distinct 磅单号) from DICT_CZJL_first")).toInt(), total);
    QCOMPARE(m_db->count(QStringLiteral("DICT_CZJL_first"), QStringLiteral("是否完成='是'")), total);
    QCOMPARE(m_db->count(QStringLiteral("DICT_CZJL_first"), QStringLiteral("净重=20000")), total);
    QCOMPARE(handoffRows(), 2 * total);
    // every ticket has both of its hand-off rows
    DbConnection h(QStringLiteral("check_handoff"));
    h.setConnectionString(m_handoffDb->connectionString());
    h.open();
    QSet<QString> sns;
    {
        QSqlQuery q(h.db());
        QVERIFY(q.exec(QStringLiteral("select SN from tab_curbangdan")));
        while (q.next())
            sns.insert(q.value(0).toString());
    }
    QSqlQuery t(m_main->db());
    QVERIFY(t.exec(QStringLiteral("select 磅单号 from DICT_CZJL_first")));
    int checked = 0;
    while (t.next()) {
        const QString no = t.value(0).toString();
        QVERIFY2(sns.contains(no + '1') && sns.contains(no + '2'), qPrintable(no));
        ++checked;
    }
    QCOMPARE(checked, total);
}

// A station killed at random moments while it saves, round after round: once the waiting
// announcements are delivered (as the next start does), every weighing acknowledged to the
// operator, and every weighing stored, has its hand-off row.
void TstTicketSave::killedSaverLosesNoAnnouncement()
{
    const quint32 seed = QRandomGenerator::global()->generate();
    qInfo("seed %u", seed);
    QRandomGenerator rnd(seed);
    QSet<QString> acknowledged;
    const int rounds = 60;
    int cutBetween = 0; // kills that fell between a ticket's commit and its hand-off row
    for (int round = 0; round < rounds; ++round) {
        QProcess saver;
        saver.start(QStringLiteral(TICKETSAVE_STATION),
                    {m_db->connectionString(), m_handoffDb->file(), m_station->dir(), QStringLiteral("1"), QStringLiteral("0")});
        QVERIFY2(saver.waitForStarted(10000), qPrintable(saver.errorString()));
        // the first acknowledged save, then a kill at a random moment
        while (saver.bytesAvailable() == 0 && saver.state() == QProcess::Running)
            saver.waitForReadyRead(100);
        QTest::qSleep(int(rnd.bounded(300)));
        saver.kill(); // SIGKILL
        QVERIFY(saver.waitForFinished(10000));
        QVERIFY2(saver.exitStatus() == QProcess::CrashExit,
                 qPrintable(QStringLiteral("round %1: the station stopped by itself: ").arg(round)
                            + QString::fromLocal8Bit(saver.readAllStandardError())));
        QList<QByteArray> lines = saver.readAllStandardOutput().split('\n');
        lines.removeLast(); // a line cut off by the kill was not acknowledged
        QVERIFY2(!lines.isEmpty(), qPrintable(QStringLiteral("round %1 acknowledged nothing").arg(round)));
        for (const QByteArray& line : std::as_const(lines))
            acknowledged.insert(QString::fromUtf8(line.trimmed()));
        if (waitingAnnouncements() > 0)
            ++cutBetween; // the next round's first save delivers it
    }

    const AnnouncementOutbox::Delivery d = AnnouncementOutbox(*m_main, m_handoff, QStringLiteral("station 1")).deliver();
    QCOMPARE(d.problem, QString());
    QCOMPARE(d.waiting, 0);
    qInfo("%d weighings acknowledged in %d rounds; %d kills fell between a commit and its hand-off row",
          int(acknowledged.size()), rounds, cutBetween);

    QSet<QString> announced;
    {
        DbConnection h(QStringLiteral("check_handoff"));
        h.setConnectionString(m_handoffDb->connectionString());
        h.open();
        QSqlQuery q(h.db());
        QVERIFY(q.exec(QStringLiteral("select SN from tab_curbangdan")));
        while (q.next())
            announced.insert(q.value(0).toString());
    }
    QStringList missing;
    for (const QString& sn : std::as_const(acknowledged))
        if (!announced.contains(sn))
            missing << sn;
    QSqlQuery t(m_main->db());
    QVERIFY(t.exec(QStringLiteral("select 磅单号, 是否完成 from DICT_CZJL_first")));
    while (t.next()) {
        const QString no = t.value(0).toString();
        if (!announced.contains(no + '1'))
            missing << no + '1';
        if (t.value(1).toString() == QStringLiteral("是") && !announced.contains(no + '2'))
            missing << no + '2';
    }
    missing.removeDuplicates();
    QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("never announced: ") + missing.join(QLatin1Char(' '))));
}

// The station writes the hand-off file without waiting for the disk: a power cut may take back
// its last rows (they sit in the file's log until a checkpoint copies them into the file proper).
// An announcement therefore stays recorded until its row is in the file proper; the program
// started again after a power cut writes it again.
void TstTicketSave::announcementStaysRecordedUntilItsHandoffRowIsOnDisk()
{
    const QString file = m_station->path(QStringLiteral("ondisk/bangdan.db"));
    QVERIFY(QDir().mkpath(QFileInfo(file).absolutePath()));
    Schema::createSqliteFile(file, true);
    // the SNs in the hand-off file proper, as a power cut leaves it: the file without its log
    auto onDisk = [&](const QString& copyName) {
        const QString copy = m_station->path(copyName);
        QFile::remove(copy);
        if (!QFile::copy(file, copy))
            return QStringList{QStringLiteral("copy failed")};
        QStringList sns;
        {
            QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), copyName);
            d.setDatabaseName(copy);
            d.open();
            QSqlQuery q(d);
            q.exec(QStringLiteral("select SN from tab_curbangdan where SN<>'0' order by id"));
            while (q.next())
                sns << q.value(0).toString();
        }
        QSqlDatabase::removeDatabase(copyName);
        return sns;
    };
    auto recorded = [&] { return m_db->count(AnnouncementOutbox::kTable); };

    auto* handoff = new DbConnection(QStringLiteral("handoff_station"));
    handoff->setConnectionString(HandoffConnectionString(file));
    TicketSave save(*m_main, handoff, nullptr);
    const TicketSave::Outcome a = save.save(firstWeighing(QStringLiteral("京A1"), QStringLiteral("32000")));
    QVERIFY2(a.ok && a.handoffError.isEmpty(), qPrintable(a.message + a.handoffError));
    const QString snA = a.ticketNo + QStringLiteral("1");
    QCOMPARE(onDisk(QStringLiteral("power-cut.db")), QStringList()); // written, not yet on the disk
    const TicketSave::Outcome b = save.save(firstWeighing(QStringLiteral("京B2"), QStringLiteral("31000")));
    QVERIFY2(b.ok && b.handoffError.isEmpty(), qPrintable(b.message + b.handoffError));
    const QString snB = b.ticketNo + QStringLiteral("1");
    QCOMPARE(b.announcementsWaiting, 0);
    QCOMPARE(recorded(), 2); // both delivered, neither on the disk: both stay recorded

    // the power cut: the hand-off file as the disk kept it, the program started again
    delete handoff;
    for (const QString& f : {file, file + QStringLiteral("-wal"), file + QStringLiteral("-shm")})
        QFile::remove(f);
    QVERIFY(QFile::copy(m_station->path(QStringLiteral("power-cut.db")), file));
    AnnouncementOutbox::forgetDeliveries();
    handoff = new DbConnection(QStringLiteral("handoff_station"));
    handoff->setConnectionString(HandoffConnectionString(file));
    const AnnouncementOutbox::Delivery again = AnnouncementOutbox(*m_main, handoff).deliver();
    QCOMPARE(again.problem, QString());
    QCOMPARE(again.delivered, 2);
    QCOMPARE(again.waiting, 0);
    // the full pass settles: the rows are in the file proper before their records go
    QCOMPARE(recorded(), 0);
    QCOMPARE(onDisk(QStringLiteral("after.db")), (QStringList{snA, snB}));

    // after enough deliveries a save's own pass has them settled (off the save, on the settling
    // thread), and the next save removes them in its own transaction; whatever a save removed is
    // on the disk
    TicketSave save2(*m_main, handoff, nullptr);
    for (int i = 0; i <= AnnouncementOutbox::kSettleAfterRows; ++i) {
        if (i == AnnouncementOutbox::kSettleAfterRows)
            AnnouncementOutbox::waitForSettling();
        QVERIFY(save2.save(firstWeighing(QStringLiteral("京D%1").arg(i), QStringLiteral("30000"))).ok);
    }
    QVERIFY(recorded() < AnnouncementOutbox::kSettleAfterRows);
    const QStringList kept = onDisk(QStringLiteral("later.db"));
    QSqlQuery r(m_main->db());
    QVERIFY(r.exec(QStringLiteral("select SN from announce_outbox")));
    QSet<QString> stillRecorded;
    while (r.next())
        stillRecorded.insert(r.value(0).toString());
    QSqlQuery t(m_main->db());
    QVERIFY(t.exec(QStringLiteral("select 磅单号 from DICT_CZJL_first")));
    while (t.next()) {
        const QString sn = t.value(0).toString() + QLatin1Char('1');
        QVERIFY2(stillRecorded.contains(sn) || kept.contains(sn), qPrintable(sn + QStringLiteral(" neither recorded nor on the disk")));
    }
    delete handoff;
}

QTEST_GUILESS_MAIN(TstTicketSave)
#include "tst_ticketsave.moc"
