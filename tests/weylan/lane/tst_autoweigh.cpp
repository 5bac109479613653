// Automatic weighing and the lane lamps of both scales: options, lamp colours, take marks,
// trigger conditions, one weighing per vehicle, and the guard against nested saves.
#include "weylan/lane/autoweigh.h"
#include "weylan/weighing/scaleframe.h"
#include "weylan/weighing/weighingstate.h"

#include <QtTest>

using namespace AutoWeighing;
// These registrations let Button and the two optionals serve as QTest data columns.
Q_DECLARE_METATYPE(AutoWeighing::Button)
using OptLamp = std::optional<Lamp>;
Q_DECLARE_METATYPE(OptLamp)
using OptText = std::optional<QString>;
Q_DECLARE_METATYPE(OptText)

namespace {
// Every test clock starts here. UTC keeps the added milliseconds free of any local-time shift.
const QDateTime t0 = QDateTime(QDate(2026, 3, 15), QTime(8, 0), Qt::UTC);

// Default arguments of 5 s and 2 match the defaults that Options::read gives when both values are
// missing.
Options automatic(int settleSeconds = 5, double startWeight = 2)
{
    Options o;
    o.mode = WorkMode::Automatic;
    o.settleSeconds = settleSeconds;
    o.startWeight = startWeight;
    return o;
}

// Feeds `windows` windows of `reading` to `scale`, 200 ms apart, the count climbing as the
// reader counts; returns the steps that pressed a button, as "window:button".
QStringList drive(Weigher& w, ScaleNo scale, ScaleFrameState& s, const QString& reading, int windows, const Options& o,
                  const Devices& d, QDateTime& now, QString* refusal = nullptr)
{
    QStringList pressed;
    for (int i = 0; i < windows; ++i) {
        // This imitates the reader: the count grows while the text repeats and falls back to 1
        // when it changes. For example, feeding "25.00" to a state that last read "2.00" starts
        // again at 1.
        s.StableCount = s.Reading == reading ? s.StableCount + 1 : 1;
        s.Reading = reading;
        // Every window is driven with TakeStep::Taken, so take marks play no part here.
        const Step st = w.afterWindow(scale, s, o, d, TakeStep::Taken, now);
        // Any press other than Save is labelled "print", so SaveAndPrint shows up as "print".
        if (st.press != Button::None)
            pressed << QStringLiteral("%1:%2").arg(i).arg(st.press == Button::Save ? "save" : "print");
        if (refusal && !st.refusal.isEmpty())
            *refusal = st.refusal;
        // Window i therefore falls i × 200 ms after the first one.
        now = now.addMSecs(200);
    }
    return pressed;
}
}

class TstAutoWeigh : public QObject {
    Q_OBJECT
private slots:
    void options_data();
    void options();
    void lamps_data();
    void lamps();
    void takeMarks_data();
    void takeMarks();
    void trigger_data();
    void trigger();
    void settleDelayCountsFromTheFourthWindow();
    void oneWeighingPerVehicle();
    void nestedWindowsDoNotSaveAgain();
    void readingThatIsNoNumberDoesNothing();
    void refusedVehicleIsToldOnceAndWeighedLater();
};

void TstAutoWeigh::options_data()
{
    QTest::addColumn<OptText>("o5101");
    QTest::addColumn<OptText>("o5102");
    QTest::addColumn<double>("startWeight");
    QTest::addColumn<int>("settle");
    QTest::addColumn<bool>("weighs");
    QTest::addColumn<QString>("message");
    const QString bad5101 = "系统参数“起磅点”(5101)的值“%1”不是数字，自动称重已关闭，请在系统参数中改正!";
    const QString bad5102 = "系统参数“自动稳定时间”(5102)的值“%1”不是0到60之间的秒数，自动称重已关闭，请在系统参数中改正!";
    // With neither value stored, automatic weighing runs with start weight 2 and a settle delay of
    // 5 s.
    QTest::newRow("both missing: defaults") << OptText() << OptText() << 2.0 << 5 << true << "";
    QTest::newRow("stored values") << OptText("0.5") << OptText(" 12 ") << 0.5 << 12 << true << "";
    QTest::newRow("60 seconds") << OptText("2") << OptText("60") << 2.0 << 60 << true << "";
    QTest::newRow("0 seconds: off without a message") << OptText("2") << OptText("0") << 2.0 << 0 << false << "";
    // Any settle value outside 0 to 60 gives settle 0 and no weighing. The message quotes the raw
    // text, including the empty one.
    QTest::newRow("61 seconds") << OptText("2") << OptText("61") << 2.0 << 0 << false << bad5102.arg("61");
    QTest::newRow("milliseconds stored") << OptText("2") << OptText("5000") << 2.0 << 0 << false << bad5102.arg("5000");
    QTest::newRow("negative") << OptText("2") << OptText("-1") << 2.0 << 0 << false << bad5102.arg("-1");
    QTest::newRow("text") << OptText("2") << OptText("五") << 2.0 << 0 << false << bad5102.arg("五");
    QTest::newRow("empty 5102") << OptText("2") << OptText("") << 2.0 << 0 << false << bad5102.arg("");
    // A bad start weight leaves the settle value as read, but it still stops weighing.
    QTest::newRow("start weight text") << OptText("2t") << OptText("5") << 2.0 << 5 << false << bad5101.arg("2t");
    // When both values are bad, only the start-weight message is given.
    QTest::newRow("both bad: one message, the first") << OptText("x") << OptText("y") << 2.0 << 5 << false << bad5101.arg("x");
}

void TstAutoWeigh::options()
{
    QFETCH(OptText, o5101);
    QFETCH(OptText, o5102);
    const Options o = Options::read(o5101, o5102, WorkMode::Automatic);
    // The startWeight column is compared only when read reports the start weight as known.
    if (o.startWeightKnown)
        QTEST(o.startWeight, "startWeight");
    QTEST(o.settleSeconds, "settle");
    QTEST(o.weighs(), "weighs");
    QTEST(o.message, "message");
    // Whatever the values, read in normal mode never weighs.
    QVERIFY(!Options::read(o5101, o5102, WorkMode::Normal).weighs());
}

void TstAutoWeigh::lamps_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("reading");
    QTest::addColumn<OptLamp>("lamp");
    // The start weight is 2. At counts 1 and 2 the lamp shows yellow below it and red above it.
    // Exactly at it, or at count 3, no lamp is returned. From count 4 a reading above it turns
    // green.
    QTest::newRow("moving below the start weight: yellow") << "2" << 1 << "1.50" << OptLamp(Lamp::Yellow);
    QTest::newRow("moving above: red") << "2" << 2 << "12.00" << OptLamp(Lamp::Red);
    QTest::newRow("at the start weight: kept") << "2" << 1 << "2.00" << OptLamp();
    QTest::newRow("count 3: kept") << "2" << 3 << "12.00" << OptLamp();
    QTest::newRow("still above: green") << "2" << 4 << "12.00" << OptLamp(Lamp::Green);
    QTest::newRow("still below: kept") << "2" << 9 << "1.00" << OptLamp();
    // "2" and "2.00" both keep the lamp, so the reading is compared as a number, not as text.
    QTest::newRow("still at the start weight: kept") << "2" << 9 << "2" << OptLamp();
    // Only mode "2" gives lamps in these rows.
    QTest::newRow("normal mode: no lamps") << "1" << 1 << "12.00" << OptLamp();
    QTest::newRow("command mode: no lamps") << "3" << 9 << "12.00" << OptLamp();
}

void TstAutoWeigh::lamps()
{
    QFETCH(QString, mode);
    QFETCH(int, count);
    QFETCH(QString, reading);
    QFETCH(OptLamp, lamp);
    Options o = automatic();
    o.mode = workModeOf(mode);
    // A fresh state and Weigher for each scale must give the same lamp.
    for (ScaleNo scale : {ScaleNo::One, ScaleNo::Two}) {
        ScaleFrameState s;
        s.Reading = reading;
        s.StableCount = count;
        Weigher w;
        QCOMPARE(w.afterWindow(scale, s, o, Devices{}, TakeStep::Taken, t0).lamp, lamp);
    }
    QCOMPARE(rgbOf(Lamp::Yellow), 0xFFFF00u);
    QCOMPARE(rgbOf(Lamp::Red), 0xFF0000u);
    QCOMPARE(rgbOf(Lamp::Green), 0x008000u);
}

void TstAutoWeigh::takeMarks_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("scale");
    QTest::addColumn<QString>("takeState");
    QTest::addColumn<bool>("cleared");
    // In mode "1", scale 1 clears its marks only at take state "2", while scale 2 clears them at
    // any state. In mode "2" no marks are cleared.
    QTest::newRow("scale 1 after a save") << "1" << 1 << "2" << true;
    QTest::newRow("scale 1 after a take") << "1" << 1 << "1" << false;
    QTest::newRow("scale 1, new screen") << "1" << 1 << "3" << false;
    QTest::newRow("scale 2 always") << "1" << 2 << "1" << true;
    QTest::newRow("automatic mode: never") << "2" << 2 << "2" << false;
}

void TstAutoWeigh::takeMarks()
{
    QFETCH(QString, mode);
    QFETCH(int, scale);
    QFETCH(QString, takeState);
    Options o = automatic();
    o.mode = workModeOf(mode);
    ScaleFrameState s;
    s.Reading = QStringLiteral("5");
    Weigher w;
    // The take state text is converted straight into the TakeStep value.
    QTEST(w.afterWindow(ScaleNo(scale), s, o, Devices{}, TakeStep(takeState.toInt()), t0).clearTakeMarks, "cleared");
}

// A vehicle of 25 t stands still on the scale for 60 windows (12 s); settle delay 5 s. A
// weighing that is due and not made says why, once, whichever box keeps it from being made.
void TstAutoWeigh::trigger_data()
{
    QTest::addColumn<int>("scale");
    QTest::addColumn<bool>("box1");
    QTest::addColumn<bool>("box2");
    QTest::addColumn<bool>("infrared");
    QTest::addColumn<bool>("ir1");
    QTest::addColumn<bool>("ir2");
    QTest::addColumn<QString>("reason");  // the lane's reason for the scale's infrared refusal
    QTest::addColumn<int>("settle");
    QTest::addColumn<QString>("pressed");
    QTest::addColumn<QString>("told");    // the refusal said
    QTest::addColumn<QString>("vehicle"); // why the vehicle is not weighed ("": it is)
    const QString silent1 = "1号控制盒没有应答，红外信号无效，请检查控制盒后重新称重!";
    const QString silent2 = "2号控制盒没有应答，红外信号无效，请检查控制盒后重新称重!";
    // window 0 counts 1; the delay starts at count 4 (window 3, 600 ms); the first window more
    // than 5000 ms later is window 29 (5800 ms)
    QTest::newRow("scale 1, no box 2: save and print") << 1 << false << false << false << true << true << "" << 5 << "29:print" << "" << "";
    QTest::newRow("scale 1, box 2, infrared valid: save") << 1 << true << true << true << true << true << "" << 5 << "29:save" << "" << "";
    // With the infrared check off, box 2 blocks the weighing with the noInfraredCheck() text.
    QTest::newRow("scale 1, box 2, infrared off") << 1 << true << true << false << true << true << "" << 5 << "" << noInfraredCheck() << "";
    QTest::newRow("scale 1, box 2, infrared invalid") << 1 << true << true << true << false << true
                                                      << "1号秤回送红外信号无效,请重新称重!" << 5 << ""
                                                      << "1号秤回送红外信号无效,请重新称重!" << "";
    // When the lane gives no reason, the scale's standard infrared text is said.
    QTest::newRow("scale 1, box 2, infrared invalid, no reason given") << 1 << true << true << true << false << true << "" << 5
                                                                       << "" << "1号秤回送红外信号无效,请重新称重!" << "";
    QTest::newRow("scale 1, silent box 1") << 1 << true << false << true << false << true << silent1 << 5 << "" << silent1 << "";
    QTest::newRow("scale 1, both boxes, silent box 1") << 1 << true << true << true << false << true << silent1 << 5 << ""
                                                       << silent1 << "";
    // A silent box 2 does not stop scale 1, because only ir1 is looked at.
    QTest::newRow("scale 1, both boxes, silent box 2: save") << 1 << true << true << true << true << false << "" << 5
                                                             << "29:save" << "" << "";
    QTest::newRow("scale 2, box 1: save") << 2 << true << false << false << true << true << "" << 5 << "29:save" << "" << "";
    QTest::newRow("scale 2, box 2 valid: save") << 2 << false << true << false << true << true << "" << 5 << "29:save" << "" << "";
    QTest::newRow("scale 2, box 2 invalid") << 2 << false << true << false << true << false << "" << 5 << ""
                                            << "2号秤回送红外信号无效,请重新称重!" << "";
    QTest::newRow("scale 2, silent box 2") << 2 << false << true << true << true << false << silent2 << 5 << "" << silent2 << "";
    QTest::newRow("scale 2, both boxes, silent box 2") << 2 << true << true << true << true << false << silent2 << 5 << ""
                                                       << silent2 << "";
    // Scale 2 with neither box is refused with noBoxForScale2().
    QTest::newRow("scale 2, no boxes") << 2 << false << false << false << true << true << "" << 5 << "" << noBoxForScale2() << "";
    // A delay of 0 turns weighing off, so even a silent box says nothing.
    QTest::newRow("settle delay 0: never, nothing said") << 1 << true << true << true << false << true << silent1 << 0 << ""
                                                         << "" << "";
    // The delay starts at window 3 (600 ms). Window 8 is exactly 1000 ms later, which is not more,
    // so window 9 (1800 ms) presses.
    QTest::newRow("settle delay 1 s") << 1 << false << false << false << true << true << "" << 1 << "9:print" << "" << "";
    // a ticket without a plate is never saved by itself: the vehicle waits, whatever the boxes say
    const QString noPlate = noPlateRefusal();
    // The vehicle text from the lane both blocks the weighing and is the refusal said.
    QTest::newRow("scale 1, no plate: waits") << 1 << false << false << false << true << true << "" << 5 << "" << noPlate << noPlate;
    QTest::newRow("scale 2, no plate: waits") << 2 << true << false << false << true << true << "" << 5 << "" << noPlate << noPlate;
    // When a silent box and a missing plate meet, the box's reason is said rather than the plate
    // text.
    QTest::newRow("no plate and a silent box: the box is said") << 1 << true << false << true << false << true
                                                                << "1号控制盒没有应答" << 5 << "" << "1号控制盒没有应答" << noPlate;
}

void TstAutoWeigh::trigger()
{
    QFETCH(int, scale);
    QFETCH(bool, box1);
    QFETCH(bool, box2);
    QFETCH(bool, infrared);
    QFETCH(bool, ir1);
    QFETCH(bool, ir2);
    QFETCH(QString, reason);
    QFETCH(int, settle);
    QFETCH(QString, pressed);
    QFETCH(QString, told);
    QFETCH(QString, vehicle);
    // In order, the fields are: the two boxes, the infrared check, the two infrared results, the
    // two scales' refusal texts and the vehicle's refusal.
    Devices d{box1, box2, infrared, ir1, ir2, {}, {}, vehicle};
    (scale == 1 ? d.infraredRefusal1 : d.infraredRefusal2) = reason;
    Weigher w;
    ScaleFrameState s;
    QDateTime now = t0;
    QString refused;
    // Sixty windows of 25.00 give 12 s of standing. An empty join means nothing was pressed.
    QCOMPARE(drive(w, ScaleNo(scale), s, QStringLiteral("25.00"), 60, automatic(settle), d, now, &refused).join(','), pressed);
    // a refused weighing waits ("1"), a pressed one is done ("2")
    QCOMPARE(stateText(s.AutoFlag), !told.isEmpty() ? QStringLiteral("1") : pressed.isEmpty() ? QStringLiteral("0") : QStringLiteral("2"));
    QCOMPARE(refused, told);
}

void TstAutoWeigh::settleDelayCountsFromTheFourthWindow()
{
    Weigher w;
    ScaleFrameState s;
    const Options o = automatic(1);
    const Devices d;
    QDateTime now = t0;
    // slow windows: 1 s apart; count 3 at 2 s, count 4 at 3 s: the delay runs from 3 s
    for (int i = 0; i < 6; ++i) {
        // The count is set by hand instead of through drive, so the windows can be 1 s apart.
        s.StableCount = i + 1;
        s.Reading = QStringLiteral("25");
        const Step st = w.afterWindow(ScaleNo::One, s, o, d, TakeStep::Taken, now);
        // StableSince is set at count 3 (2 s) and set again at count 4 (3 s), so the delay runs
        // from the later time.
        if (i + 1 == 3 || i + 1 == 4)
            QCOMPARE(s.StableSince, now);
        QCOMPARE(st.press, Button::None);  // the count must be above 6
        now = now.addSecs(1);
    }
    // At 6 s the count is 7 and 3 s have passed since 3 s. Both conditions hold, and with no boxes
    // the press is SaveAndPrint.
    s.StableCount = 7;
    QCOMPARE(w.afterWindow(ScaleNo::One, s, o, d, TakeStep::Taken, now).press, Button::SaveAndPrint);
    QCOMPARE(s.StableSince, t0.addSecs(3));
}

void TstAutoWeigh::oneWeighingPerVehicle()
{
    Weigher w;
    ScaleFrameState s;
    QDateTime now = t0;
    const Options o = automatic(1);
    const Devices d;
    // A hundred windows with a 1 s delay still give exactly one press.
    QCOMPARE(drive(w, ScaleNo::One, s, QStringLiteral("25.00"), 100, o, d, now).size(), 1);
    // the vehicle stays, then drives off only to the start weight: not re-armed
    QCOMPARE(drive(w, ScaleNo::One, s, QStringLiteral("2.00"), 5, o, d, now).size(), 0);
    QCOMPARE(stateText(s.AutoFlag), QStringLiteral("2"));
    // Even a different weight is not weighed until the scale is re-armed.
    QCOMPARE(drive(w, ScaleNo::One, s, QStringLiteral("24.00"), 100, o, d, now).size(), 0);
    // the scale reads below the start weight: the next vehicle is weighed
    QCOMPARE(drive(w, ScaleNo::One, s, QStringLiteral("0.00"), 2, o, d, now).size(), 0);
    QCOMPARE(stateText(s.AutoFlag), QStringLiteral("0"));
    QCOMPARE(drive(w, ScaleNo::One, s, QStringLiteral("31.00"), 100, o, d, now).size(), 1);
    // re-arm happens in every mode
    Options normal = o;
    normal.mode = WorkMode::Normal;
    // The count left by the last drive is kept. Only the reading and the mode matter for
    // re-arming.
    s.Reading = QStringLiteral("0");
    w.afterWindow(ScaleNo::One, s, normal, d, TakeStep::Taken, now);
    QCOMPARE(stateText(s.AutoFlag), QStringLiteral("0"));
    ScaleFrameState a, b;
    a.AutoFlag = b.AutoFlag = AutoFlagState::Weighed;
    // rearm resets both scales' flags in one call.
    Weigher::rearm(a, b);
    QCOMPARE(stateText(a.AutoFlag) + stateText(b.AutoFlag), QStringLiteral("00"));
}

// The pressed save opens a dialog; windows of both scales keep coming while it is open.
void TstAutoWeigh::nestedWindowsDoNotSaveAgain()
{
    Weigher w;
    ScaleFrameState s1, s2;
    QDateTime now = t0;
    const Options o = automatic(1);
    const Devices d{true, false, false, true, true, {}, {}, {}};
    Step first;
    // The loop stops at the first press. The count grows by one each window, as in drive.
    for (int i = 0; i < 40 && first.press == Button::None; ++i) {
        s1.StableCount = i + 1;
        s1.Reading = QStringLiteral("25");
        first = w.afterWindow(ScaleNo::One, s1, o, d, TakeStep::Taken, now);
        now = now.addMSecs(200);
    }
    QCOMPARE(first.press, Button::SaveAndPrint);
    // The flag is already Weighed when afterWindow returns the press, so windows that arrive later
    // on scale 1 cannot press again.
    QCOMPARE(stateText(s1.AutoFlag), QStringLiteral("2"));  // before anything is pressed
    QStringList calls;
    int nestedPresses = 0;
    // run receives the step plus a take callback, given the scale number, and a press callback. It
    // returns whether it ran them.
    const bool ran = w.run(
        first, [&](ScaleNo scale) { calls << QStringLiteral("take %1").arg(int(scale)); },
        [&](Button) {
            calls << "press";
            // the dialog's event loop delivers more windows of both scales
            QStringList again = drive(w, ScaleNo::One, s1, QStringLiteral("25"), 50, o, d, now);
            again += drive(w, ScaleNo::Two, s2, QStringLiteral("18"), 50, o, d, now);
            nestedPresses = int(again.size());
            // A nested run returns false and calls neither callback.
            QVERIFY(!w.run(first, [&](ScaleNo) { calls << "nested take"; }, [&](Button) { calls << "nested press"; }));
        });
    QVERIFY(ran);
    // Only the outer run's calls appear, with the take before the press.
    QCOMPARE(calls, (QStringList{"take 1", "press"}));
    QCOMPARE(nestedPresses, 0);
    QCOMPARE(stateText(s2.AutoFlag), QStringLiteral("0"));  // scale 2's vehicle waits, it is not lost
    QVERIFY(!w.running());
    // Scale 2's count and delay were already met during the nested windows, so it saves on its
    // first window. The answer is save, not print, because box 1 is present.
    QCOMPARE(drive(w, ScaleNo::Two, s2, QStringLiteral("18"), 5, o, d, now), QStringList{"0:save"});
}

void TstAutoWeigh::readingThatIsNoNumberDoesNothing()
{
    Weigher w;
    // None of these texts is a number. Even with count 50 and the delay long past, nothing is
    // pressed, no lamp is returned and the Weighed flag is not re-armed.
    for (const char* text : {"", "  ", "OL", "1 2"}) {
        ScaleFrameState s;
        s.Reading = QString::fromLatin1(text);
        s.StableCount = 50;
        s.StableSince = t0;
        s.AutoFlag = AutoFlagState::Weighed;
        const Step st = w.afterWindow(ScaleNo::One, s, automatic(1), Devices{}, TakeStep::Taken, t0.addSecs(60));
        QCOMPARE(st.press, Button::None);
        QVERIFY(!st.lamp);
        QCOMPARE(stateText(s.AutoFlag), QStringLiteral("2"));
    }
}

// A silent box refuses the weighing of a vehicle standing on scale 1: the refusal is said once,
// not on every window, and the vehicle is weighed once the box answers again.
void TstAutoWeigh::refusedVehicleIsToldOnceAndWeighedLater()
{
    Weigher w;
    ScaleFrameState s;
    QDateTime now = t0;
    const Options o = automatic(1);
    // Box 1 is present and the infrared check is on, but ir1 is false and the box's reason is
    // given.
    Devices silent{true, false, true, false, true, QStringLiteral("1号控制盒没有应答"), {}, {}};
    int refusals = 0;
    for (int i = 0; i < 60; ++i) {
        s.StableCount = i + 1;
        s.Reading = QStringLiteral("25");
        const Step st = w.afterWindow(ScaleNo::One, s, o, silent, TakeStep::Taken, now);
        QCOMPARE(st.press, Button::None);
        // Every window is counted that carries a refusal text; only the first should.
        refusals += st.refusal.isEmpty() ? 0 : 1;
        now = now.addMSecs(200);
    }
    QCOMPARE(refusals, 1);
    // The refused vehicle is still waiting, flag "1", rather than being marked Weighed.
    QCOMPARE(stateText(s.AutoFlag), QStringLiteral("1"));
    const Devices answering{true, false, true, true, true, {}, {}, {}};
    // The reading stays "25", so the count keeps rising and the delay is long past. The first
    // answering window presses "print", since box 2 is absent.
    QCOMPARE(drive(w, ScaleNo::One, s, QStringLiteral("25"), 5, o, answering, now), QStringList{"0:print"});
    QCOMPARE(stateText(s.AutoFlag), QStringLiteral("2"));
}

QTEST_GUILESS_MAIN(TstAutoWeigh)
#include "tst_autoweigh.moc"
