// The weighing screen running an unattended lane: the scale indicator, the card reader and
// control box 1 are the simulators on pseudo-terminals, the station's own ports read them, and
// the lane's waits run on a clock the test moves (so an 18-second barrier sequence costs
// nothing). Trucks show their cards, stand on the scale and are weighed, saved, announced and
// printed (into PDF files) without a key pressed.
#include "screenstation.h"

#include "platform/base/handoff.h"
#include "platform/ini/inifile.h"
#include "platform/report/forms/reportprinter.h"
#include "tests/testkit/ptypair.h"
#include "tests/testkit/simprocess.h"
#include "weylan/lane/autoweigh.h"
#include "weylan/lane/lane.h"
#include "weylan/lane/laneclock.h"
#include "weylan/weighing/forms/ticketprintcommands.h"

#include <QAbstractButton>
#include <QDir>
#include <QEventLoop>
#include <QLabel>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>

using namespace screentest;

namespace {
constexpr int kRounds = 20000;  // rounds of the event loop a step may take on a loaded machine

// The station's own devices on real ports, with the lane on the test's clock.
struct LaneDevices final : WeighingDevices {
    StationWeighingDevices real;
    ManualClock* clock;
    LaneDevices(Speaker* s, ManualClock* c)
        : real(s), clock(c)
    {
    }
    void openScalePorts(Display show) override { real.openScalePorts(std::move(show)); }
    void openDevicePorts() override { real.openDevicePorts(); }
    void stopPorts() override { real.stopPorts(); }
    QString scaleProblem(int s) const override { return real.scaleProblem(s); }
    std::optional<double> scaleReading(int s) const override { return real.scaleReading(s); }
    bool scaleMoving(int s) const override { return real.scaleMoving(s); }
    Speaker* speaker() const override { return real.speaker(); }
    void setAfterWindow(std::function<void(int)> h) override { real.setAfterWindow(std::move(h)); }
    void setDeviceNotice(std::function<void(const QString&)> n) override { real.setDeviceNotice(std::move(n)); }
    SerialChannel* devicePort(int p) const override { return real.devicePort(p); }
    LaneClock* laneClock() const override { return clock; }
};

struct Lane1 {
    Station st;
    PtyPair scale, reader, box;
    QTemporaryDir out;  // printed tickets and the box's log
    ManualClock clock;
    std::unique_ptr<LaneDevices> devices;
    std::unique_ptr<SimProcess> readerSim, boxSim, indicator;
    QStringList printed;  // the PDF files, in print order
    std::function<void()> duringPrint;

    ScriptedBoxes boxes;  // no box is expected unless a test says so
    bool setUpDone = false;

    Lane1(bool infrared, const QString& boxInfrared)
    {
        if (st.ok() && scale.ok() && reader.ok() && box.ok() && out.isValid())
            setUp(infrared, boxInfrared);
    }
    bool ready() const { return setUpDone; }
    QString problem() const { return st.error() + scale.error() + reader.error() + box.error(); }
    QString pdfDir() const { return out.path() + QStringLiteral("/print"); }
    QString boxLog() const { return out.path() + QStringLiteral("/box1.log"); }

    // Scale 1, card reader 1 and control box 1 on the pseudo-terminals, automatic mode, start
    // weight 1000, settle delay 1 s, two weighings; 20 plans bound to cards.
    void setUp(bool infrared, const QString& boxInfrared)
    {
        StationConfig = TjlNodeStruct();
        TjlPortStruct& s = StationConfig.Ports[1];
        s.Port = scale.pathB();
        s.Protocl = QStringLiteral("9600,None,8,1");
        s.TimeOut = QStringLiteral("50");
        s.ReadNum = 1;
        s.ReceiveNumber = 12;
        s.StartTag = 2;
        s.SpaceNumber = 1;
        s.ValidNumber = 6;
        s.Serial = true;
        s.Decimal = 0;
        TjlPortStruct& r = StationConfig.Ports[3];
        r.Port = reader.pathB();
        r.Protocl = QStringLiteral("9600,None,8,1");
        r.TimeOut = QStringLiteral("100");
        r.ReceiveNumber = 8;
        r.ValidNumber = 8;
        TjlPortStruct& b = StationConfig.Ports[5];
        b.Port = box.pathB();
        b.Protocl = QStringLiteral("9600,None,8,1");
        TIniFile ini(st.folder.path(QStringLiteral("LocPara.ini")));
        QVERIFY(ini.WriteStrings({{"DB", "kh", "1"}, {"DB", "sx", "0"}, {"DB", "kzx1", "1"}, {"DB", "kzx2", "0"},
                                  {"DB", "hw", infrared ? "1" : "0"}, {"DB", "showprint", "0"}}));
        st.option(QStringLiteral("5105"), QStringLiteral("2"));
        st.option(QStringLiteral("5101"), QStringLiteral("1000"));
        st.option(QStringLiteral("5102"), QStringLiteral("1"));
        st.option(QStringLiteral("0406"), QStringLiteral("2"));
        st.option(QStringLiteral("0403"), QStringLiteral("1"));  // kg
        st.folder.copyFromRepo(QStringLiteral("Report/过称单.rmf"));
        for (int i = 1; i <= 20; ++i)
            QVERIFY(st.db.exec(QStringLiteral("insert into dict_jhgl(卡号, 车号, 货物名称) values ('%1', '%2', '煤')")
                                   .arg(card(i), plate(i))));
        TicketPrintCommands::setPrinter([this](const Report::PreparedReport& rep, bool, QWidget*, QString* error) {
            const QString f = ReportPrinter::printToPdfFolder(rep, pdfDir(), error);
            if (!f.isEmpty())
                printed << QFileInfo(f).fileName();
            if (duringPrint)
                duringPrint();
            return !f.isEmpty();
        });
        readerSim = std::make_unique<SimProcess>(QStringLiteral(CARDREADER_SIM), QStringList{reader.pathA()});
        QStringList boxArgs{box.pathA(), QStringLiteral("--log"), boxLog()};
        if (!boxInfrared.isEmpty())
            boxArgs << QStringLiteral("--infrared") << boxInfrared;
        boxSim = std::make_unique<SimProcess>(QStringLiteral(CONTROLBOX_SIM), boxArgs);
        QVERIFY(readerSim->started() && boxSim->started());
        st.useStationDevices();
        devices = std::make_unique<LaneDevices>(&st.speaker, &clock);
        setUpDone = true;
    }
    ~Lane1()
    {
        TicketPrintCommands::setPrinter({});
        indicator.reset();
    }
    static QString card(int i) { return QStringLiteral("C%1").arg(i, 7, 10, QLatin1Char('0')); }
    static QString plate(int i) { return QStringLiteral("京A%1").arg(i, 5, 10, QLatin1Char('0')); }

    // The control box simulator on its line again (after its line came back), answering the
    // infrared check as valid.
    void startBoxSim()
    {
        boxSim = std::make_unique<SimProcess>(QStringLiteral(CONTROLBOX_SIM), QStringList{box.pathA(), QStringLiteral("--log"), boxLog()});
        QVERIFY(boxSim->started());
    }
    void startReaderSim()
    {
        readerSim = std::make_unique<SimProcess>(QStringLiteral(CARDREADER_SIM), QStringList{reader.pathA()});
        QVERIFY(readerSim->started());
    }
    // The indicator shows `weight` from now on (a new simulator run; the last one ends).
    void indicatorShows(int weight)
    {
        if (indicator)
            indicator->kill();
        indicator = std::make_unique<SimProcess>(
            QStringLiteral(INDICATOR_SIM),
            QStringList{scale.pathA(), "--decimals", "0", "--rate", "50", "--weight", QString::number(weight)});
        QVERIFY(indicator->started());
    }
    // The screen shown on the lane with the scale empty; nullptr when the scale is not read.
    std::unique_ptr<Tfmweight_check_bf> showScreen()
    {
        auto s = std::make_unique<Tfmweight_check_bf>(*devices);
        s->show();
        indicatorShows(0);
        return until([] { return ScaleFrame1.StableCount > 3; }) ? std::move(s) : nullptr;
    }
    // The reader reads card i: true once its plan's plate is on the screen and the card's box
    // sequence has run.
    bool cardRead(Tfmweight_check_bf& s, int i)
    {
        readerSim->say(card(i).toLatin1());
        return until([&] { return s.fieldText(QStringLiteral("db_biahao")) == plate(i) && !s.lane().sequencer().busy(); });
    }
    // Runs the event loop and the lane clock (100 ms a round) until `done`.
    bool until(const std::function<bool()>& done)
    {
        for (int i = 0; i < kRounds; ++i) {
            if (done())
                return true;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QTest::qWait(2);
            clock.advance(100);
        }
        return done();
    }
    int tickets() const { return st.db.count(QStringLiteral("DICT_CZJL_first")); }
    static QStringList column(const QString& sql)
    {
        QStringList out;
        Dataset d(&DM->mainConnect, QStringLiteral("laneTest"));
        d.setSql(sql);
        d.open();
        for (d.first(); !d.eof(); d.next())
            out << d.field(0).asString();
        d.close();
        return out;
    }
};

// A lane on the station's own devices over fake channels (port 1 the indicator, ports 5 and 6
// the boxes), for what needs no simulator: the barrier buttons and automatic mode's failures.
struct FakeLane {
    Station st;
    ManualClock clock;
    std::unique_ptr<LaneDevices> devices;
    ScriptedBoxes boxes;

    bool infrared = false;
    bool box1Silent = false;  // box 1 does not answer its polls
    bool box2Answers = true;  // box 2 answers its polls
    std::array<int, 2> pollsAnswered{};

    FakeLane(bool box1On, bool box2On, bool infraredOn = false)
        : infrared(infraredOn)
    {
        if (!st.ok())
            return;
        st.useFakePorts();
        for (int n = 5; n <= 6; ++n) {
            StationConfig.Ports[size_t(n)].Port = QStringLiteral("COM%1").arg(n);
            StationConfig.Ports[size_t(n)].Protocl = QStringLiteral("9600,None,8,1");
        }
        TIniFile ini(st.folder.path(QStringLiteral("LocPara.ini")));
        ini.WriteStrings({{"DB", "kh", "0"}, {"DB", "kzx1", box1On ? "1" : "0"}, {"DB", "kzx2", box2On ? "1" : "0"},
                          {"DB", "hw", infraredOn ? "1" : "0"}, {"DB", "showprint", "0"}});
        devices = std::make_unique<LaneDevices>(&st.speaker, &clock);
    }
    // Automatic mode (start weight 1000 kg, settle delay `settle` s, two weighings, kg) with the
    // ticket template.
    void automatic(int settle)
    {
        for (const auto& [code, value] : {std::pair{"5105", "2"}, {"5101", "1000"}, {"0406", "2"}, {"0403", "1"}})
            st.option(QString::fromLatin1(code), QString::fromLatin1(value));
        st.option(QStringLiteral("5102"), QString::number(settle));
        st.folder.copyFromRepo(QStringLiteral("Report/过称单.rmf"));
    }
    // Windows of `weight` on scale 1, `gapMs` apart on the lane clock, the screen's queued work
    // handled after each.
    void stands(int weight, int windows, int gapMs = 1000)
    {
        IndicatorFormat f;
        f.decimals = 0;
        QByteArray stream;
        for (int i = 0; i < 2; ++i)
            stream += IndicatorFrames::frame(f, weight);
        for (int w = 0; w < windows; ++w) {
            st.fake[1]->deliverStream(stream);
            QCoreApplication::processEvents();
            clock.advance(gapMs);
            // the boxes answer every infrared poll: valid
            for (int box = 1; box <= 2; ++box) {
                FakeSerialChannel* port = st.fake[size_t(4 + box)];
                const int polls = int(port->written().count(QByteArray("\x1B\x33\x46\x0D")));
                const bool answers = box == 1 ? !box1Silent : box2Answers;
                for (int& answered = pollsAnswered[size_t(box - 1)]; infrared && answered < polls; ++answered)
                    if (answers)
                        port->deliver(QByteArray("\x1B\x33\x50\x0D"));
            }
        }
    }
};

// One step of a lane's day: a truck's plate typed (the card's fill), a barrier button pressed,
// or the indicator showing `weight` for `windows` windows 100 ms apart.
struct LaneStep {
    QString plate;
    QString button;
    int weight = 0;
    int windows = 0;
};
LaneStep plateOf(int truck)
{
    return LaneStep{Lane1::plate(truck), {}, 0, 0};
}
LaneStep press(const char* button)
{
    return LaneStep{{}, QString::fromLatin1(button), 0, 0};
}
LaneStep scaleShows(int weight, int windows)
{
    return LaneStep{{}, {}, weight, windows};
}

int boxCommands(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    return int(QString::fromUtf8(f.readAll()).count(QStringLiteral(" got ")));
}
}
Q_DECLARE_METATYPE(LaneStep)

class TstWeightCheckBfLane : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void twentyTrucksInARow();
    void noSecondSaveWhileADialogIsOpen();
    void silentBoxRefusesTheSave();
    void barrierButtons_data();
    void barrierButtons();
    void commandsWaitForTheSequence();
    void automaticFailuresGoToTheStatusLine();
    void pausesOnTheWayOnAreNotWeighed();
    void windowsHeldBackBySequences_data();
    void windowsHeldBackBySequences();
    void bothBoxesOnBox1Away_data();
    void bothBoxesOnBox1Away();
    void timer4PollsTheBoxes();
    void boxAndReaderGoneAndBackWhileATruckWaits();
    void unknownTruckWaitsForItsPlate();
    void lampsShowTheScaleAfterASequence();
    void truckKeepsTheSideItCameIn_data();
    void truckKeepsTheSideItCameIn();
    void exitAfterSavesAndACardAsksNothing();
};

void TstWeightCheckBfLane::initTestCase()
{
    if (!PtyPair::socatAvailable())
        QSKIP("socat is not installed");
}

void TstWeightCheckBfLane::twentyTrucksInARow()
{
    Lane1 lane(false, {});
    QVERIFY2(lane.ready(), qPrintable(lane.problem()));
    const auto screen = lane.showScreen();
    QVERIFY(screen);
    Tfmweight_check_bf& s = *screen;
    QVERIFY(s.autoWeighing().weighs());
    const int handoffBefore = lane.st.handoff.count(Handoff::kTable);
    QStringList weights;
    for (int i = 1; i <= 20; ++i) {
        const QString plate = Lane1::plate(i);
        QVERIFY2(lane.cardRead(s, i), qPrintable(plate));
        QCOMPARE(s.fieldText(QStringLiteral("db_by9")), Lane1::card(i));
        QCOMPARE(s.fieldText(QStringLiteral("db_pinming")), QStringLiteral("煤"));  // the plan fill
        const int weight = 20000 + 130 * i;
        weights << QString::number(weight);
        lane.indicatorShows(weight);
        QVERIFY2(lane.until([&] { return lane.tickets() == i && !s.lane().sequencer().busy(); }), qPrintable(plate));
        lane.indicatorShows(0);
        QVERIFY(lane.until([&] { return ScaleFrame1.AutoFlag == AutoFlagState::Armed && ScaleFrame1.StableCount > 3; }));
    }
    QVERIFY2(lane.boxes.ok(), qPrintable(lane.boxes.report()));
    QCOMPARE(s.laneStatus(), QString());
    // voice prompt 1 for every card with a plan
    QCOMPARE(lane.st.speaker.spoken().count(VoiceTexts[1]), 20);
    QVERIFY(!VoiceTexts[1].isEmpty());

    // 20 tickets, one a truck, each with its truck's weight as the gross
    QStringList plates;
    for (int i = 1; i <= 20; ++i)
        plates << Lane1::plate(i);
    QCOMPARE(lane.column(QStringLiteral("select 车号 from DICT_CZJL_first order by 流水号")), plates);
    const QStringList grosses = lane.column(QStringLiteral("select 毛重 from DICT_CZJL_first order by 流水号"));
    for (int i = 0; i < 20; ++i)
        QCOMPARE(grosses[i].toDouble(), weights[i].toDouble());
    const QStringList numbers = lane.column(QStringLiteral("select 磅单号 from DICT_CZJL_first order by 流水号"));
    QCOMPARE(QSet<QString>(numbers.begin(), numbers.end()).size(), 20);
    // each announced once
    QCOMPARE(lane.st.handoff.count(Handoff::kTable) - handoffBefore, 20);
    // each printed once
    QStringList expected;
    for (const QString& n : numbers)
        expected << n + QStringLiteral("-1.pdf");
    QCOMPARE(lane.printed, expected);
    QCOMPARE(QDir(lane.pdfDir()).entryList(QDir::Files, QDir::Name).size(), 20);
    // the box got each card's entry sequence and each save's reopening, nothing more
    QTRY_COMPARE_WITH_TIMEOUT(boxCommands(lane.boxLog()), 20 * (5 + 4), 60000);
    const QString log = s.control<QTextEdit>(QStringLiteral("me_mx"))->toPlainText();
    QCOMPARE(log.count(QStringLiteral("I#拦道器开 1B 31 31 0D")), 20);
}

// The automatic print opens a dialog (a print dialog, a slow printer): the truck still stands
// on the scale, its windows keep coming and the settle delay passes again and again.
void TstWeightCheckBfLane::noSecondSaveWhileADialogIsOpen()
{
    Lane1 lane(false, {});
    QVERIFY2(lane.ready(), qPrintable(lane.problem()));
    const auto screen = lane.showScreen();
    QVERIFY(screen);
    Tfmweight_check_bf& s = *screen;
    int windowsInDialog = 0;
    lane.duringPrint = [&] {
        QEventLoop dialog;
        const int before = ScaleFrame1.StableCount;
        for (int i = 0; i < kRounds && ScaleFrame1.StableCount < before + 40; ++i) {
            dialog.processEvents(QEventLoop::AllEvents, 5);
            QTest::qWait(2);
            lane.clock.advance(500);
        }
        windowsInDialog = ScaleFrame1.StableCount - before;
    };
    QVERIFY(lane.cardRead(s, 3));
    lane.indicatorShows(31000);
    QVERIFY(lane.until([&] { return lane.tickets() == 1 && !s.lane().sequencer().busy(); }));
    QVERIFY2(windowsInDialog >= 40, qPrintable(QString::number(windowsInDialog)));
    // more time on the scale after the dialog closed: still one weighing of this truck
    const int after = ScaleFrame1.StableCount;
    QVERIFY(lane.until([&] { return ScaleFrame1.StableCount > after + 20; }));
    QCOMPARE(lane.tickets(), 1);
    QCOMPARE(lane.printed.size(), 1);
    QVERIFY2(lane.boxes.ok(), qPrintable(lane.boxes.report()));
}

// A control box that does not answer: the infrared state is invalid, the automatic weighing
// and the save are refused with the reason, without a box on the unattended lane; once the box
// answers again the truck is weighed.
void TstWeightCheckBfLane::silentBoxRefusesTheSave()
{
    Lane1 lane(true, QStringLiteral("silent"));
    QVERIFY2(lane.ready(), qPrintable(lane.problem()));
    const auto screen = lane.showScreen();
    QVERIFY(screen);
    Tfmweight_check_bf& s = *screen;
    QVERIFY(lane.cardRead(s, 5));
    const QString refusal = QStringLiteral("1号控制盒没有应答，红外信号无效，请检查控制盒后重新称重!");
    lane.indicatorShows(26000);
    QVERIFY(lane.until([&] { return s.laneStatus() == refusal; }));
    QVERIFY2(lane.boxes.ok(), qPrintable(lane.boxes.report()));  // no box waited for a person
    // the vehicle stays; windows go on, nothing is saved and the refusal is logged once
    const int after = ScaleFrame1.StableCount;
    QVERIFY(lane.until([&] { return ScaleFrame1.StableCount > after + 20; }));
    QCOMPARE(lane.tickets(), 0);
    QCOMPARE(s.control<QTextEdit>(QStringLiteral("me_mx"))->toPlainText().count(refusal), 1);
    // the operator's save is refused too, with the reason
    QVERIFY(s.TakeWeight(ScaleNo::One));
    lane.boxes.expect(refusal);
    QVERIFY(!s.SaveTicket());
    QVERIFY2(lane.boxes.ok(), qPrintable(lane.boxes.report()));
    QCOMPARE(lane.tickets(), 0);
    // a truck not weighed is not let go: no barrier opened
    QVERIFY(lane.until([&] { return !s.lane().sequencer().busy(); }));
    QVERIFY(!s.control<QTextEdit>(QStringLiteral("me_mx"))->toPlainText().contains(QStringLiteral("拦道器开")));
    // the box answers again: the waiting truck is weighed
    lane.boxSim->say("infrared valid");
    QVERIFY(lane.until([&] { return lane.tickets() == 1; }));
    QCOMPARE(lane.column(QStringLiteral("select 车号 from DICT_CZJL_first")), QStringList{Lane1::plate(5)});
}

void TstWeightCheckBfLane::barrierButtons_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("box1On");
    QTest::addColumn<bool>("box2On");
    QTest::addColumn<QString>("box1");  // the bytes each box got
    QTest::addColumn<QString>("box2");
    QTest::addColumn<QStringList>("log");  // the device log me_mx
    const QString raise = "1B31310D1B31330D1B32310D1B32330D";
    const QString lower = "1B31300D1B31320D1B32300D1B32320D";
    const QStringList raised{"I#拦道器开 1B 31 31 0D", "1#绿灯亮 1B 31 33 0D", "2#拦道器开 1B 32 31 0D", "2#绿灯亮 1B 32 33 0D"};
    const QStringList lowered{"I#拦道器关 1B 31 30 0D", "1#红灯亮 1B 31 32 0D", "2#拦道器关 1B 32 30 0D", "2#红灯亮 1B 32 32 0D"};
    QStringList notSent;
    for (const QString& l : lowered)
        notSent << l + BoxSequencer::notSentSuffix();
    QTest::newRow("抬1#杆") << "sb_tqg" << true << true << raise << "" << raised;
    QTest::newRow("抬2#杆") << "sb_thg" << true << true << "" << raise << raised;
    QTest::newRow("抬1#杆, box 1 off: nothing") << "sb_tqg" << false << true << "" << "" << QStringList();
    QTest::newRow("落1#杆") << "sb_lqg" << true << false << lower << "" << lowered;
    QTest::newRow("落2#杆") << "sb_lhg" << false << true << "" << lower << lowered;
    QTest::newRow("落2#杆, box 2 off: logged, not sent") << "sb_lhg" << true << false << "" << "" << notSent;
}

void TstWeightCheckBfLane::barrierButtons()
{
    QFETCH(QString, button);
    QFETCH(bool, box1On);
    QFETCH(bool, box2On);
    FakeLane lane(box1On, box2On);
    QVERIFY2(lane.devices, qPrintable(lane.st.error()));
    Tfmweight_check_bf s(*lane.devices);
    s.show();
    s.control<QAbstractButton>(button)->click();
    lane.clock.runAll(60000);
    QVERIFY(!s.lane().sequencer().busy());
    QTEST(QString::fromLatin1(lane.st.fake[5]->written().toHex().toUpper()), "box1");
    QTEST(QString::fromLatin1(lane.st.fake[6]->written().toHex().toUpper()), "box2");
    const QString log = s.control<QTextEdit>(QStringLiteral("me_mx"))->toPlainText();
    QTEST(log.isEmpty() ? QStringList() : log.split(QLatin1Char('\n')), "log");
    QVERIFY2(lane.boxes.ok(), qPrintable(lane.boxes.report()));
}

// A command of the screen pressed while a box sequence runs is handled after it: 退出 pressed
// while the barrier rises closes the screen only once the box has got the whole sequence.
void TstWeightCheckBfLane::commandsWaitForTheSequence()
{
    FakeLane lane(true, false);
    QVERIFY2(lane.devices, qPrintable(lane.st.error()));
    Tfmweight_check_bf s(*lane.devices);
    s.show();
    s.control<QAbstractButton>(QStringLiteral("sb_tqg"))->click();
    QVERIFY(s.lane().sequencer().busy());
    s.control<QAbstractButton>(QStringLiteral("ToolButton1"))->click();
    QVERIFY(s.isVisible());
    lane.clock.runAll(60000);
    QVERIFY(!s.lane().sequencer().busy());
    QVERIFY(!s.isVisible());
    QCOMPARE(QString::fromLatin1(lane.st.fake[5]->written().toHex().toUpper()),
             QStringLiteral("1B31310D1B31330D1B32310D1B32330D"));
    QVERIFY2(lane.boxes.ok(), qPrintable(lane.boxes.report()));
}

// Nobody is at an unattended lane: a print that fails shows on the status line and in the
// device log, not in a box; the ticket stays saved (for a reprint) and the next truck is weighed.
void TstWeightCheckBfLane::automaticFailuresGoToTheStatusLine()
{
    FakeLane lane(true, false);
    QVERIFY2(lane.devices, qPrintable(lane.st.error()));
    lane.automatic(1);
    int prints = 0;
    TicketPrintCommands::setPrinter([&](const Report::PreparedReport&, bool, QWidget*, QString* error) {
        ++prints;
        *error = QStringLiteral("打印机缺纸");
        return false;
    });
    Tfmweight_check_bf s(*lane.devices);
    s.show();
    for (int truck = 1; truck <= 2; ++truck) {
        s.setFieldText(QStringLiteral("db_biahao"), Lane1::plate(truck));
        lane.stands(25000 + truck, 12);
        QCOMPARE(lane.st.db.count(QStringLiteral("DICT_CZJL_first")), truck);
        QCOMPARE(prints, truck);
        QCOMPARE(s.laneStatus(), QStringLiteral("磅单打印失败：打印机缺纸"));
        lane.stands(0, 4);
    }
    TicketPrintCommands::setPrinter({});
    QVERIFY(s.control<QTextEdit>(QStringLiteral("me_mx"))->toPlainText().contains(QStringLiteral("磅单打印失败：打印机缺纸")));
    QVERIFY2(lane.boxes.ok(), qPrintable(lane.boxes.report()));
}

// A truck that stops for less than the settle delay while it drives on is weighed where it
// comes to stand, not where it paused; windows that wait behind a barrier sequence change
// nothing of that.
void TstWeightCheckBfLane::pausesOnTheWayOnAreNotWeighed()
{
    // the infrared polls every 3 s keep the lane busy for moments, as on a station
    FakeLane lane(true, false, true);
    QVERIFY2(lane.devices, qPrintable(lane.st.error()));
    for (const auto& [code, value] : {std::pair{"5105", "2"}, {"5101", "1000"}, {"5102", "5"}, {"0406", "2"}, {"0403", "1"}})
        lane.st.option(QString::fromLatin1(code), QString::fromLatin1(value));
    TicketPrintCommands::setPrinter([](const Report::PreparedReport&, bool, QWidget*, QString*) { return true; });
    Tfmweight_check_bf s(*lane.devices);
    s.show();
    for (int pass = 0; pass < 6; ++pass) {
        s.setFieldText(QStringLiteral("db_biahao"), Lane1::plate(1));
        s.IdentifyVehicle();
        // ten windows a second; each pause on the way on holds 4 s, the settle delay is 5 s
        lane.stands(0, 40, 100);
        lane.stands(8600, 40, 100);
        lane.stands(24380, 40, 100);
        lane.stands(pass % 2 ? 15520 : 32040, 200, 100);
        lane.stands(0, 80, 100);
    }
    TicketPrintCommands::setPrinter({});
    // three loaded and empty trips: three tickets of 32040 and 15520
    QCOMPARE(lane.st.db.count(QStringLiteral("DICT_CZJL_first")), 3);
    QCOMPARE(lane.st.db.count(QStringLiteral("DICT_CZJL_first"), QStringLiteral("毛重=32040 and 皮重=15520")), 3);
}

void TstWeightCheckBfLane::windowsHeldBackBySequences_data()
{
    QTest::addColumn<QList<LaneStep>>("day");
    QTest::addColumn<QStringList>("tickets");  // plate and gross of each ticket, in save order

    // The barrier is raised (18 s on box 1) as the truck drives on: it pauses at 8600 and 24380
    // for 4 s each (less than the 5-s settle delay) and comes to stand at 32040. The sequence
    // ends during the pause at 24380, whose stable windows are then held back.
    QTest::newRow("pauses while the barrier rises")
        << QList<LaneStep>{plateOf(1), scaleShows(0, 10), press("sb_tqg"), scaleShows(0, 110),
                           scaleShows(8600, 40), scaleShows(24380, 40), scaleShows(32040, 100)}
        << QStringList{Lane1::plate(1) + "=32040"};
    // The first truck is weighed and leaves during the reopening after its save (12 s); the
    // next one drives on before the reopening ends and stands there.
    QTest::newRow("a truck leaves during the reopening")
        << QList<LaneStep>{plateOf(1), scaleShows(0, 10), scaleShows(32040, 70), scaleShows(32040, 10),
                           plateOf(2), scaleShows(0, 30), scaleShows(15520, 200)}
        << QStringList{Lane1::plate(1) + "=32040", Lane1::plate(2) + "=15520"};
    // The truck stands at 24380 for 6 s while the barrier rises (long enough to be weighed) and
    // is driving on when the sequence ends: the weight it settled at is gone, the moving weight
    // is not taken, and it is weighed where it comes to stand.
    QList<LaneStep> drivingOn{plateOf(1), scaleShows(0, 10), press("sb_tqg"), scaleShows(0, 60), scaleShows(24380, 60)};
    for (int w = 24500; w < 32000; w += 100)
        drivingOn << scaleShows(w, 2);
    drivingOn << scaleShows(32040, 100);
    QTest::newRow("settled, then moving when the sequence ends") << drivingOn << QStringList{Lane1::plate(1) + "=32040"};
}

// Scale windows that come while a box sequence runs wait behind it, each with its own reading,
// stability count and time: the settle delay counts from when the weight was read, and a truck
// that left during a sequence re-arms the weighing of the next one.
void TstWeightCheckBfLane::windowsHeldBackBySequences()
{
    QFETCH(QList<LaneStep>, day);
    QFETCH(QStringList, tickets);
    FakeLane lane(true, false);
    QVERIFY2(lane.devices, qPrintable(lane.st.error()));
    lane.automatic(5);
    TicketPrintCommands::setPrinter([](const Report::PreparedReport&, bool, QWidget*, QString*) { return true; });
    Tfmweight_check_bf s(*lane.devices);
    s.show();
    int heldBack = 0;  // windows that came while a sequence ran
    for (const LaneStep& step : day) {
        if (!step.plate.isEmpty())
            s.setFieldText(QStringLiteral("db_biahao"), step.plate);
        if (!step.button.isEmpty())
            s.control<QAbstractButton>(step.button)->click();
        for (int w = 0; w < step.windows; ++w) {
            heldBack += s.lane().sequencer().busy() ? 1 : 0;
            lane.stands(step.weight, 1, 100);
        }
    }
    lane.clock.runAll(60000);
    QCoreApplication::processEvents();
    TicketPrintCommands::setPrinter({});
    QVERIFY(!s.lane().sequencer().busy());
    QVERIFY2(heldBack >= 100, qPrintable(QString::number(heldBack)));  // the sequences really held windows back
    QStringList saved;
    const QStringList plates = Lane1::column(QStringLiteral("select 车号 from DICT_CZJL_first order by 流水号"));
    const QStringList grosses = Lane1::column(QStringLiteral("select 毛重 from DICT_CZJL_first order by 流水号"));
    for (int i = 0; i < plates.size(); ++i)
        saved << plates[i] + QLatin1Char('=') + QString::number(grosses.value(i).toDouble());
    QCOMPARE(saved, tickets);
    QCOMPARE(s.laneStatus(), QString());
}

void TstWeightCheckBfLane::bothBoxesOnBox1Away_data()
{
    QTest::addColumn<bool>("unplugged");  // false: box 1 is there and does not answer
    QTest::newRow("box 1 silent") << false;
    QTest::newRow("box 1 unplugged") << true;
}

// Both boxes are switched on with the infrared check, and box 1 does not answer (switched off,
// or its adapter pulled): the truck on scale 1 is not weighed and the lane says why; once box 1
// answers again the truck is weighed.
void TstWeightCheckBfLane::bothBoxesOnBox1Away()
{
    QFETCH(bool, unplugged);
    FakeLane lane(true, true, true);
    QVERIFY2(lane.devices, qPrintable(lane.st.error()));
    for (const auto& [code, value] : {std::pair{"5105", "2"}, {"5101", "1000"}, {"5102", "1"}, {"0406", "2"}, {"0403", "1"}})
        lane.st.option(QString::fromLatin1(code), QString::fromLatin1(value));
    TicketPrintCommands::setPrinter([](const Report::PreparedReport&, bool, QWidget*, QString*) { return true; });
    Tfmweight_check_bf s(*lane.devices);
    s.show();
    const QString refusal = QStringLiteral("1号控制盒没有应答，红外信号无效，请检查控制盒后重新称重!");
    auto log = [&] { return s.control<QTextEdit>(QStringLiteral("me_mx"))->toPlainText(); };
    lane.stands(0, 8);
    QCOMPARE(s.lane().screen().InfraredState1, InfraredState::Valid);
    if (unplugged) {
        lane.st.fake[5]->unplug();
        QCOMPARE(s.laneStatus(), QStringLiteral("1号控制盒（串口COM5）已断开，正在等待它重新连接"));
    } else {
        lane.box1Silent = true;
    }
    s.setFieldText(QStringLiteral("db_biahao"), Lane1::plate(4));
    lane.stands(25000, 14);
    QCOMPARE(lane.st.db.count(QStringLiteral("DICT_CZJL_first")), 0);
    QCOMPARE(s.laneStatus(), refusal);
    QCOMPARE(log().count(refusal), 1);

    if (unplugged) {
        lane.st.fake[5]->plugIn();
        QTRY_VERIFY_WITH_TIMEOUT(lane.st.fake[5]->isOpen(), 60000);
        QVERIFY(log().contains(QStringLiteral("1号控制盒（串口COM5）已重新连接")));
    } else {
        lane.box1Silent = false;
    }
    lane.stands(25000, 10);
    TicketPrintCommands::setPrinter({});
    QCOMPARE(lane.st.db.count(QStringLiteral("DICT_CZJL_first")), 1);
    QVERIFY2(lane.boxes.ok(), qPrintable(lane.boxes.report()));
}

// The screen's own Timer4 (every 3 s from the screen's showing, on the event loop) polls the
// infrared check of both boxes, and the answers set the infrared state.
void TstWeightCheckBfLane::timer4PollsTheBoxes()
{
    FakeLane lane(true, true, true);
    QVERIFY2(lane.devices, qPrintable(lane.st.error()));
    Tfmweight_check_bf s(lane.st.devices());  // the station's devices as the program has them: no test clock
    s.show();
    auto* timer4 = s.findChild<QTimer*>(QStringLiteral("Timer4"));
    QVERIFY(timer4);
    QVERIFY(timer4->isActive());
    QCOMPARE(timer4->interval(), 3000);
    const QByteArray poll("\x1B\x33\x46\x0D", 4);
    QCOMPARE(lane.st.fake[5]->written(), QByteArray());
    QTRY_COMPARE_WITH_TIMEOUT(lane.st.fake[5]->written(), poll, 60000);
    QTRY_COMPARE_WITH_TIMEOUT(lane.st.fake[6]->written(), poll, 60000);
    QCOMPARE(s.lane().screen().InfraredState1, InfraredState::Invalid);  // not answered yet
    lane.st.fake[5]->deliver(QByteArray("\x1B\x33\x50\x0D"));
    QTRY_COMPARE_WITH_TIMEOUT(s.lane().screen().InfraredState1, InfraredState::Valid, 60000);
    QVERIFY2(lane.boxes.ok(), qPrintable(lane.boxes.report()));
}

// The control box and the card reader go away (their lines end, their paths are gone) and come
// back on the same paths while a truck stands on the scale: the lane says each loss and each
// return, reads the truck's card once the reader is back, weighs the truck once the box
// answers again, and the truck gets exactly one ticket.
void TstWeightCheckBfLane::boxAndReaderGoneAndBackWhileATruckWaits()
{
    Lane1 lane(true, QStringLiteral("valid"));
    QVERIFY2(lane.ready(), qPrintable(lane.problem()));
    const auto screen = lane.showScreen();
    QVERIFY(screen);
    Tfmweight_check_bf& s = *screen;
    auto log = [&] { return s.control<QTextEdit>(QStringLiteral("me_mx"))->toPlainText(); };
    QVERIFY(lane.until([&] { return s.lane().screen().InfraredState1 == InfraredState::Valid && boxCommands(lane.boxLog()) >= 2; }));

    const QString boxName = QStringLiteral("1号控制盒（串口%1）").arg(lane.box.pathB());
    const QString readerName = QStringLiteral("1号读卡器（串口%1）").arg(lane.reader.pathB());
    const QString gone = QStringLiteral("已断开，正在等待它重新连接");
    const QString back = QStringLiteral("已重新连接");
    lane.box.stop();
    lane.reader.stop();
    QVERIFY(lane.until([&] { return log().contains(boxName + gone) && log().contains(readerName + gone); }));

    // the truck drives on and waits: no box answers the infrared check
    const QString refusal = QStringLiteral("1号控制盒没有应答，红外信号无效，请检查控制盒后重新称重!");
    lane.indicatorShows(26000);
    QVERIFY(lane.until([&] { return log().contains(refusal); }));
    QCOMPARE(lane.tickets(), 0);

    // the reader comes back on its path; the truck's card is read
    QVERIFY2(lane.reader.start(), qPrintable(lane.reader.error()));
    QVERIFY(lane.until([&] { return log().contains(readerName + back); }));
    QCOMPARE(s.laneStatus(), readerName + back);
    lane.startReaderSim();
    QVERIFY(lane.cardRead(s, 7));
    QCOMPARE(lane.tickets(), 0);

    // the box comes back: it answers the next polls and the waiting truck is weighed
    QVERIFY2(lane.box.start(), qPrintable(lane.box.error()));
    QVERIFY(lane.until([&] { return log().contains(boxName + back); }));
    lane.startBoxSim();
    QVERIFY(lane.until([&] { return lane.tickets() == 1 && !s.lane().sequencer().busy(); }));
    const int after = ScaleFrame1.StableCount;
    QVERIFY(lane.until([&] { return ScaleFrame1.StableCount > after + 20; }));
    QCOMPARE(lane.tickets(), 1);
    QCOMPARE(lane.column(QStringLiteral("select 车号 from DICT_CZJL_first")), QStringList{Lane1::plate(7)});
    QCOMPARE(lane.column(QStringLiteral("select 毛重 from DICT_CZJL_first")).value(0).toDouble(), 26000.0);
    // each loss and each return said once, not once per try
    for (const QString& line : {boxName + gone, readerName + gone, boxName + back, readerName + back})
        QCOMPARE(log().count(line), 1);
    // the box took the reopening after the save
    QVERIFY(log().contains(QStringLiteral("I#拦道器开 1B 31 31 0D")));
    QTRY_VERIFY_WITH_TIMEOUT(QString::fromUtf8([&] {
                                 QFile f(lane.boxLog());
                                 f.open(QIODevice::ReadOnly);
                                 return f.readAll();
                             }())
                                 .contains(QStringLiteral("got 1B 31 31 0D")),
                             60000);
}

// A truck already standing when the screen opens, with no card read and no plate typed: the
// automatic weighing saves no ticket for nobody; it says once why it waits, and weighs the truck
// as soon as the operator types its plate.
void TstWeightCheckBfLane::unknownTruckWaitsForItsPlate()
{
    FakeLane lane(true, false);
    QVERIFY2(lane.devices, qPrintable(lane.st.error()));
    lane.automatic(1);
    TicketPrintCommands::setPrinter([](const Report::PreparedReport&, bool, QWidget*, QString*) { return true; });
    Tfmweight_check_bf s(*lane.devices);
    s.show();
    lane.stands(26000, 30);
    QCOMPARE(lane.st.db.count(QStringLiteral("DICT_CZJL_first")), 0);
    const QString waits = AutoWeighing::noPlateRefusal();
    QCOMPARE(s.laneStatus(), waits);
    QCOMPARE(s.control<QTextEdit>(QStringLiteral("me_mx"))->toPlainText().count(waits), 1);
    // nothing let the truck go
    QCOMPARE(lane.st.fake[5]->written(), QByteArray());
    s.setFieldText(QStringLiteral("db_biahao"), Lane1::plate(7));
    lane.stands(26000, 4);
    lane.clock.runAll(60000);
    TicketPrintCommands::setPrinter({});
    QCOMPARE(Lane1::column(QStringLiteral("select 车号 from DICT_CZJL_first")), QStringList{Lane1::plate(7)});
    QCOMPARE(Lane1::column(QStringLiteral("select 毛重 from DICT_CZJL_first")).value(0).toDouble(), 26000.0);
    QVERIFY2(lane.boxes.ok(), qPrintable(lane.boxes.report()));
}

// The barriers rise after a save and the weighed truck drives off while they do: when the
// sequence ends the lamps show the empty scale at once, although the windows of the standing
// truck and an infrared poll still wait in turn behind it.
void TstWeightCheckBfLane::lampsShowTheScaleAfterASequence()
{
    FakeLane lane(true, false, true);
    QVERIFY2(lane.devices, qPrintable(lane.st.error()));
    lane.automatic(1);
    TicketPrintCommands::setPrinter([](const Report::PreparedReport&, bool, QWidget*, QString*) { return true; });
    Tfmweight_check_bf s(*lane.devices);
    s.show();
    const auto lamp = [&s] {
        return s.control<QLabel>(QStringLiteral("Image"))->pixmap().toImage().pixelColor(15, 15).name();
    };
    const QString green = QStringLiteral("#008000"), yellow = QStringLiteral("#ffff00");
    s.setFieldText(QStringLiteral("db_biahao"), Lane1::plate(1));
    lane.stands(26000, 12);
    QCOMPARE(lane.st.db.count(QStringLiteral("DICT_CZJL_first")), 1);
    QVERIFY(s.lane().sequencer().sequenceRunning());  // the barriers are rising
    QCOMPARE(lamp(), green);
    QStringList whenASequenceEnds;
    connect(&s.lane().sequencer(), &BoxSequencer::sequenceEnded, &s, [&] { whenASequenceEnds << lamp(); });
    lane.stands(0, 20, 100);
    QVERIFY(s.lane().sequencer().sequenceRunning());
    lane.clock.runAll(60000);
    QCoreApplication::processEvents();
    TicketPrintCommands::setPrinter({});
    QVERIFY(!whenASequenceEnds.isEmpty());
    QCOMPARE(whenASequenceEnds.first(), yellow);
    QCOMPARE(lamp(), yellow);
}

void TstWeightCheckBfLane::truckKeepsTheSideItCameIn_data()
{
    QTest::addColumn<int>("side");       // the card reader the truck came in at (0: none, plate typed)
    QTest::addColumn<bool>("box2Answers");  // box 1 answers its infrared polls; box 2 too, or never
    QTest::addColumn<QString>("box1");   // what each box got after the truck came in (polls left out)
    QTest::addColumn<QString>("box2");
    QTest::addColumn<int>("tickets");
    QTest::addColumn<QString>("status");
    const QString raise = "1B31310D1B31330D1B32310D1B32330D";
    QTest::newRow("side 1: box 1 lets it out") << 1 << true << raise << "" << 1 << "";
    QTest::newRow("side 2: box 2 lets it out") << 2 << true << "" << raise << 1 << "";
    QTest::newRow("no side said: box 1, the scale's own") << 0 << true << raise << "" << 1 << "";
    QTest::newRow("side 1: box 2 silent, box 1 checked") << 1 << false << raise << "" << 1 << "";
    QTest::newRow("side 2: box 2 silent, box 2 checked")
        << 2 << false << "" << "" << 0 << "2号控制盒没有应答，红外信号无效，请检查控制盒后重新称重!";
}

// One scale, both boxes on. A truck that came in at side 2 is weighed on scale 1 (the only
// scale); taking its weight does not move it to side 1: the save checks box 2's infrared and
// box 2 raises the barriers after it.
void TstWeightCheckBfLane::truckKeepsTheSideItCameIn()
{
    QFETCH(int, side);
    QFETCH(bool, box2Answers);
    // two boxes on one scale weigh automatically only with the infrared check on
    FakeLane lane(true, true, true);
    lane.box2Answers = box2Answers;
    QVERIFY2(lane.devices, qPrintable(lane.st.error()));
    lane.automatic(1);
    TicketPrintCommands::setPrinter([](const Report::PreparedReport&, bool, QWidget*, QString*) { return true; });
    Tfmweight_check_bf s(*lane.devices);
    s.show();
    lane.stands(0, 4);
    if (side != 0)
        s.lane().cardEntry(LaneSide(side), {});
    lane.clock.runAll(60000);
    QCOMPARE(s.state().CurrentScaleNo, side == 2 ? ScaleNo::Two : side == 1 ? ScaleNo::One : ScaleNo::None);
    const qsizetype before1 = lane.st.fake[5]->written().size(), before2 = lane.st.fake[6]->written().size();
    s.setFieldText(QStringLiteral("db_biahao"), Lane1::plate(4));
    lane.stands(26000, 12);
    lane.clock.runAll(60000);
    QCoreApplication::processEvents();
    TicketPrintCommands::setPrinter({});
    QVERIFY(!s.lane().sequencer().busy());
    const auto got = [&](int port, qsizetype from) {
        return QString::fromLatin1(lane.st.fake[port]->written().mid(from).toHex().toUpper()).remove(QStringLiteral("1B33460D"));
    };
    QTEST(got(5, before1), "box1");
    QTEST(got(6, before2), "box2");
    QTEST(int(lane.st.db.count(QStringLiteral("DICT_CZJL_first"))), "tickets");
    QTEST(s.laneStatus(), "status");
    QVERIFY2(lane.boxes.ok(), qPrintable(lane.boxes.report()));
}

// Every ticket saved, then the next truck's card filled the screen: nothing typed and nothing
// taken is lost by closing, so 退出 closes without asking.
void TstWeightCheckBfLane::exitAfterSavesAndACardAsksNothing()
{
    Lane1 lane(false, {});
    QVERIFY2(lane.ready(), qPrintable(lane.problem()));
    const auto screen = lane.showScreen();
    QVERIFY(screen);
    Tfmweight_check_bf& s = *screen;
    QVERIFY(lane.cardRead(s, 1));
    lane.indicatorShows(24000);
    QVERIFY(lane.until([&] { return lane.tickets() == 1 && !s.lane().sequencer().busy(); }));
    lane.indicatorShows(0);
    QVERIFY(lane.until([&] { return ScaleFrame1.AutoFlag == AutoFlagState::Armed && ScaleFrame1.StableCount > 3; }));
    QVERIFY(lane.cardRead(s, 2));
    s.control<QAbstractButton>(QStringLiteral("ToolButton1"))->click();
    QVERIFY(lane.until([&] { return !s.isVisible(); }));
    QVERIFY2(lane.boxes.ok(), qPrintable(lane.boxes.report()));
    QCOMPARE(lane.tickets(), 1);
}

QTEST_MAIN(TstWeightCheckBfLane)
#include "tst_weight_check_bf_lane.moc"
