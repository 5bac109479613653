// The lane's control boxes on a clock moved by hand: every sequence's bytes, pauses and
// device-log lines, the queue behind a running sequence, the infrared check failing closed and
// the barriers' auto-close.
#include "tests/testkit/fakeserial.h"
#include "weylan/lane/lane.h"
#include "weylan/lane/laneclock.h"

#include <QtTest>

using ControlBox::Colour;

namespace {
// A fake port that notes when each byte was written.
class TimedChannel : public FakeSerialChannel {
public:
    // Keeps a reference to the clock, so the clock must outlive the channel; in Rig the clock is
    // declared first and so is destroyed last.
    explicit TimedChannel(ManualClock& clock)
        : m_clock(clock)
    {
    }
    qint64 write(const QByteArray& bytes) override
    {
        // Stamps the manual-clock time after each write the base channel accepts. sent() and the
        // 20 ms check index times per byte, so they rely on the sequencer writing one byte per
        // call.
        const qint64 n = FakeSerialChannel::write(bytes);
        if (n > 0)
            times.append(m_clock.now());
        return n;
    }
    QList<qint64> times;  // one per byte

private:
    ManualClock& m_clock;
};

// Builds one lane with both control-box ports opened and attached, and records the log lines,
// indicator paints and scale readings the lane reports, so each test drives the lane only through
// its calls and the manual clock.
struct Rig {
    ManualClock clock;
    WeighingState screen;
    // Members are initialised in declaration order, so screen and clock exist before lane takes
    // them, and the boxes exist before the constructor attaches them as ports.
    Lane lane{screen, clock};
    TimedChannel box1{clock}, box2{clock};
    QStringList log;
    QList<QPair<int, Colour>> paints;
    // Indexed by scale number minus one in the view callback, so ScaleNo::One reads views[0];
    // tests set these to feed the auto-close check.
    ScaleView views[2];

    // The defaults switch both boxes and the infrared check on, in the order setSwitches takes
    // them.
    Rig(bool box1On = true, bool box2On = true, bool infrared = true)
    {
        box1.open(SerialSettings());
        box2.open(SerialSettings());
        lane.sequencer().setPort(LaneSide::One, &box1);
        lane.sequencer().setPort(LaneSide::Two, &box2);
        lane.setSwitches({box1On, box2On, infrared});
        // Each line is prefixed with the clock time in milliseconds, which is how expected log
        // rows such as "80 ..." carry their timing.
        lane.setLog([this](const QString& l) { log << QString::number(clock.now()) + QLatin1Char(' ') + l; });
        lane.setIndicator([this](LaneSide side, Colour c) { paints.append({int(side), c}); });
        lane.setScaleView([this](ScaleNo scale) { return views[int(scale) - 1]; });
        lane.setStartWeight(2.0);
        // Paints made while the screen is shown are dropped, so paints holds only what the test
        // itself causes.
        lane.screenShown();
        paints.clear();
    }
    // Command starts (time of the first byte) and the commands, from the bytes written.
    static QStringList sent(const TimedChannel& c)
    {
        QStringList out;
        const QByteArray w = c.written();
        // Steps over whole 4-byte commands, leaving out a trailing partial one. Each entry takes
        // the time of the command's first byte, e.g. bytes at 4080, 4100, 4120 and 4140 give one
        // entry stamped 4080.
        for (int i = 0; i + 4 <= w.size(); i += 4)
            out << QString::number(c.times[i]) + QLatin1Char(' ') + ControlBox::hexText(w.mid(i, 4));
        return out;
    }
};
}

class TstLaneBox : public QObject {
    Q_OBJECT
private slots:
    void sequences_data();
    void sequences();
    void refusedPortKeepsLinesAndPauses();
    void switchedOffBoxRaisesNothing();
    void laterWorkWaitsForTheSequence();
    void timerTicksDoNotPileUp();
    void timer4PollsEveryThreeSeconds();
    void cardEntryColoursAfterTheSequence();
    void infraredFailsClosed_data();
    void infraredFailsClosed();
    void switchedOffBoxKeepsItsState();
    void autoClose_data();
    void autoClose();
    void autoCloseSendsLowerBoth();
    void escapingErrorDoesNotStopTheLane();
};

// Each command's first byte goes out at the time given; 4 bytes take 80 ms (20 ms after each).
void TstLaneBox::sequences_data()
{
    QTest::addColumn<QString>("trigger");
    QTest::addColumn<int>("scaleNo");
    QTest::addColumn<QStringList>("box1");
    QTest::addColumn<QStringList>("box2");
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<qint64>("duration");

    // A plain raise or lower: 4 bytes take 80 ms, then a 4000 ms pause, so commands start at 0,
    // 4080, 8160 and 12240 and each log line comes 80 ms after its command starts. The raise on
    // side 1 ends 6000 ms after its last line (18320); the other three rows end 4000 ms after it
    // (16320).
    QTest::newRow("抬1#杆") << "raise1" << 0
        << QStringList{"0 1B 31 31 0D", "4080 1B 31 33 0D", "8160 1B 32 31 0D", "12240 1B 32 33 0D"} << QStringList{}
        << QStringList{"80 I#拦道器开 1B 31 31 0D", "4160 1#绿灯亮 1B 31 33 0D", "8240 2#拦道器开 1B 32 31 0D",
                       "12320 2#绿灯亮 1B 32 33 0D"}
        << qint64(12320 + 6000);
    QTest::newRow("抬2#杆") << "raise2" << 0 << QStringList{}
        << QStringList{"0 1B 31 31 0D", "4080 1B 31 33 0D", "8160 1B 32 31 0D", "12240 1B 32 33 0D"}
        << QStringList{"80 I#拦道器开 1B 31 31 0D", "4160 1#绿灯亮 1B 31 33 0D", "8240 2#拦道器开 1B 32 31 0D",
                       "12320 2#绿灯亮 1B 32 33 0D"}
        << qint64(16320);
    QTest::newRow("落1#杆") << "lower1" << 0
        << QStringList{"0 1B 31 30 0D", "4080 1B 31 32 0D", "8160 1B 32 30 0D", "12240 1B 32 32 0D"} << QStringList{}
        << QStringList{"80 I#拦道器关 1B 31 30 0D", "4160 1#红灯亮 1B 31 32 0D", "8240 2#拦道器关 1B 32 30 0D",
                       "12320 2#红灯亮 1B 32 32 0D"}
        << qint64(16320);
    QTest::newRow("落2#杆") << "lower2" << 0 << QStringList{}
        << QStringList{"0 1B 31 30 0D", "4080 1B 31 32 0D", "8160 1B 32 30 0D", "12240 1B 32 32 0D"}
        << QStringList{"80 I#拦道器关 1B 31 30 0D", "4160 1#红灯亮 1B 31 32 0D", "8240 2#拦道器关 1B 32 30 0D",
                       "12320 2#红灯亮 1B 32 32 0D"}
        << qint64(16320);
    // With scale 1 the first pause is only 200 ms: the second command starts at 80 + 200 = 280,
    // the rest follow 4080 apart, and the run ends at 8520 + 4000 = 12520.
    QTest::newRow("reopen, scale 1") << "reopen" << 1
        << QStringList{"0 1B 31 31 0D", "280 1B 31 33 0D", "4360 1B 32 31 0D", "8440 1B 32 33 0D"} << QStringList{}
        << QStringList{"80 I#拦道器开 1B 31 31 0D", "360 1#绿灯亮 1B 31 33 0D", "4440 2#拦道器开 1B 32 31 0D",
                       "8520 2#绿灯亮 1B 32 33 0D"}
        << qint64(12520);
    QTest::newRow("reopen, scale 2") << "reopen" << 2 << QStringList{}
        << QStringList{"0 1B 31 31 0D", "4080 1B 31 33 0D", "8160 1B 32 31 0D", "12240 1B 32 33 0D"}
        << QStringList{"80 I#拦道器开 1B 31 31 0D", "4160 1#绿灯亮 1B 31 33 0D", "8240 2#拦道器开 1B 32 31 0D",
                       "12320 2#绿灯亮 1B 32 33 0D"}
        << qint64(16320);
    // Reopening with no current scale sends and logs nothing, so the row expects the sequencer
    // idle after the first millisecond.
    QTest::newRow("reopen, no scale") << "reopen" << 0 << QStringList{} << QStringList{} << QStringList{} << qint64(0);
    // Card entry sends five commands 280 ms apart (80 ms of bytes plus a 200 ms pause), all to box
    // 1 and with no log lines, ending at 1120 + 280 = 1400.
    QTest::newRow("card at side 1") << "card1" << 0
        << QStringList{"0 1B 31 31 0D", "280 1B 31 33 0D", "560 1B 33 4E 0D", "840 1B 32 30 0D", "1120 1B 32 32 0D"}
        << QStringList{} << QStringList{} << qint64(1400);
    QTest::newRow("card at side 2") << "card2" << 0
        << QStringList{"0 1B 31 30 0D", "280 1B 31 32 0D", "560 1B 33 4E 0D", "840 1B 32 31 0D", "1120 1B 32 33 0D"}
        << QStringList{} << QStringList{} << qint64(1400);
    // One tick polls box 1 at 0 and box 2 at 280, and the sequence ends at 560.
    QTest::newRow("infrared poll, empty lanes") << "tick" << 0 << QStringList{"0 1B 33 46 0D"}
        << QStringList{"280 1B 33 46 0D"} << QStringList{} << qint64(560);
}

void TstLaneBox::sequences()
{
    QFETCH(QString, trigger);
    QFETCH(int, scaleNo);
    QFETCH(QStringList, box1);
    QFETCH(QStringList, box2);
    QFETCH(QStringList, log);
    QFETCH(qint64, duration);
    // The scale number is set before the trigger, since the reopen rows depend on it.
    Rig r;
    r.screen.CurrentScaleNo = ScaleNo(scaleNo);
    bool done = false;
    // idle marks the end of the sequence, its last pause included.
    QObject::connect(&r.lane.sequencer(), &BoxSequencer::idle, [&] { done = true; });
    if (trigger == "raise1")
        r.lane.raiseBarrier(LaneSide::One);
    else if (trigger == "raise2")
        r.lane.raiseBarrier(LaneSide::Two);
    else if (trigger == "lower1")
        r.lane.lowerBarrier(LaneSide::One);
    else if (trigger == "lower2")
        r.lane.lowerBarrier(LaneSide::Two);
    else if (trigger == "reopen")
        r.lane.ReopenBarriers();
    else if (trigger == "card1")
        r.lane.cardEntry(LaneSide::One, {});
    else if (trigger == "card2")
        r.lane.cardEntry(LaneSide::Two, {});
    else if (trigger == "tick")
        r.lane.timerTick();
    // Stopping one millisecond short proves the final pause is counted as part of the run; a row
    // with duration 0 skips this and must be idle after the single millisecond below.
    if (duration > 0) {
        r.clock.advance(duration - 1);
        QVERIFY2(!done, "the last pause is part of the sequence");
        QVERIFY(r.lane.sequencer().busy());
    }
    r.clock.advance(1);
    QVERIFY(done);
    QVERIFY(!r.lane.sequencer().busy());
    // The manual clock must also report idle once the sequence is over.
    QVERIFY(r.clock.idle());
    QCOMPARE(Rig::sent(r.box1), box1);
    QCOMPARE(Rig::sent(r.box2), box2);
    QCOMPARE(r.log, log);
    // the bytes of each command 20 ms apart
    for (const TimedChannel* c : {&r.box1, &r.box2})
        for (int i = 0; i < c->times.size(); i += 4)
            for (int b = 1; b < 4; ++b)
                QCOMPARE(c->times[i + b] - c->times[i + b - 1], 20);
    // The lane's state holds four box commands after every row except a reopen with no scale,
    // which holds none.
    QCOMPARE(r.lane.state().BoxCommand.size(), trigger == "reopen" && scaleNo == 0 ? 0 : 4);
}

void TstLaneBox::refusedPortKeepsLinesAndPauses()
{
    Rig r;
    // With box 1's port closed nothing is written, yet each line is still logged with the not-sent
    // suffix and every pause still runs: without the 80 ms of bytes the lines land at 0, 4000,
    // 8000 and 12000, and the run ends at 16000.
    r.box1.close();
    r.lane.lowerBarrier(LaneSide::One);
    r.clock.advance(4 * 4000 - 1);
    QVERIFY(r.lane.sequencer().busy());
    r.clock.advance(1);
    QVERIFY(!r.lane.sequencer().busy());
    QCOMPARE(r.box1.written(), QByteArray());
    const QString notSent = BoxSequencer::notSentSuffix();
    QCOMPARE(r.log, (QStringList{"0 I#拦道器关 1B 31 30 0D" + notSent, "4000 1#红灯亮 1B 31 32 0D" + notSent,
                                 "8000 2#拦道器关 1B 32 30 0D" + notSent, "12000 2#红灯亮 1B 32 32 0D" + notSent}));
    // The lane's state still follows the lowering although no byte reached the box.
    QCOMPARE(r.screen.BarrierState1, BarrierState::Lowered);
    QCOMPARE(r.screen.CurrentScaleNo, ScaleNo::One);

    // no port at all
    Rig n;
    // A null port behaves like a refused one: four lines, each marked not sent.
    n.lane.sequencer().setPort(LaneSide::Two, nullptr);
    n.lane.lowerBarrier(LaneSide::Two);
    n.clock.runAll();
    QCOMPARE(n.log.size(), 4);
    QVERIFY(n.log.last().endsWith(notSent));
}

void TstLaneBox::switchedOffBoxRaisesNothing()
{
    // Both boxes off with the infrared check on: raises neither start the sequencer nor change the
    // barrier state or the current scale.
    Rig r(false, false);
    r.lane.raiseBarrier(LaneSide::One);
    r.lane.raiseBarrier(LaneSide::Two);
    QVERIFY(!r.lane.sequencer().busy());
    r.clock.runAll();
    QVERIFY(r.box1.written().isEmpty());
    QVERIFY(r.box2.written().isEmpty());
    QVERIFY(r.log.isEmpty());
    QCOMPARE(r.screen.CurrentScaleNo, ScaleNo::None);
    QCOMPARE(r.screen.BarrierState1, BarrierState::Unmoved);
    // a card with box 1 off: no commands, no colours, CurrentScaleNo kept, the fill runs at once
    bool filled = false;
    // The fill callback runs synchronously, so filled is already true on return.
    r.lane.cardEntry(LaneSide::One, [&] { filled = true; });
    QVERIFY(filled);
    QVERIFY(r.paints.isEmpty());
    QCOMPARE(r.screen.CurrentScaleNo, ScaleNo::None);
    // a save on a station without boxes: no reopening that would hold the next command
    for (ScaleNo scale : {ScaleNo::One, ScaleNo::Two}) {
        r.screen.CurrentScaleNo = scale;
        r.lane.ReopenBarriers();
        QVERIFY(!r.lane.sequencer().busy());
    }
    r.clock.runAll();
    QVERIFY(r.box1.written().isEmpty() && r.box2.written().isEmpty());
    QVERIFY(r.log.isEmpty());
}

void TstLaneBox::laterWorkWaitsForTheSequence()
{
    Rig r;
    QStringList order;
    // The raise on side 1 runs 18320 ms; the button work, the lowering of side 2 and the later
    // work queue behind it in submission order.
    r.lane.raiseBarrier(LaneSide::One);
    QVERIFY(r.lane.sequencer().busy());
    r.lane.sequencer().submit([&] { order << "button"; });
    r.lane.lowerBarrier(LaneSide::Two);
    r.lane.sequencer().submit([&] { order << "after lower"; });
    r.clock.advance(18000);
    QVERIFY(order.isEmpty());
    QVERIFY(r.box2.written().isEmpty());
    r.clock.advance(320);  // the raise ends: the button, then the lowering of box 2
    QCOMPARE(order, QStringList{"button"});
    // The lowering sets the current scale as soon as it starts, before any of its bytes go out.
    QCOMPARE(r.screen.CurrentScaleNo, ScaleNo::Two);
    // Four bytes starting at 18320, 20 ms apart, are all written by 18420.
    r.clock.advance(100);
    QCOMPARE(r.box2.written(), ControlBox::bytesOf(ControlBox::Command::Lower1));
    r.clock.runAll();
    // The work submitted after the lowering waits for the whole lowering, its pauses included.
    QCOMPARE(order, (QStringList{"button", "after lower"}));
    QCOMPARE(Rig::sent(r.box2).first(), QStringLiteral("18320 1B 31 30 0D"));
}

void TstLaneBox::timerTicksDoNotPileUp()
{
    Rig r;
    r.lane.lowerBarrier(LaneSide::One);
    for (int i = 0; i < 5; ++i)
        r.lane.timerTick();  // 16 s of ticks while the lowering runs
    // Ticks arriving while one is already queued add nothing: a single tick waits, and only one
    // infrared query is written in the end.
    QCOMPARE(r.lane.sequencer().queued(), 1);
    r.clock.runAll();
    QCOMPARE(r.box1.written().count(ControlBox::bytesOf(ControlBox::Command::QueryInfrared)), 1);
}

void TstLaneBox::timer4PollsEveryThreeSeconds()
{
    Rig r;
    const QByteArray poll = ControlBox::bytesOf(ControlBox::Command::QueryInfrared);
    // Polls come every 3000 ms from the start; the extra 100 ms below lets the query's four bytes
    // (80 ms) go out.
    r.lane.startTimer4();
    r.clock.advance(2999);
    QCOMPARE(r.box1.written().count(poll), 0);
    r.clock.advance(1);
    r.clock.advance(100);
    QCOMPARE(r.box1.written().count(poll), 1);
    // Polls at 6000 and 9000 bring the count to 3 by 9100.
    r.clock.advance(6000);
    QCOMPARE(r.box1.written().count(poll), 3);
    r.lane.stopTimer4();
    r.clock.advance(30000);
    QCOMPARE(r.box1.written().count(poll), 3);
    // Restarted at 39100: the next poll starts at 42100 and the one after at 45100, so 5900 ms
    // sees one new poll, where a second timer would have added two.
    r.lane.startTimer4();
    r.lane.startTimer4();  // started twice: still one timer
    r.clock.advance(5900);
    QCOMPARE(r.box1.written().count(poll), 4);
    r.clock.advance(3000);
    QCOMPARE(r.box1.written().count(poll), 5);
}

void TstLaneBox::cardEntryColoursAfterTheSequence()
{
    for (int side : {1, 2}) {
        Rig r;
        bool filled = false;
        // The fill checks from inside that both indicators are already painted when it runs.
        r.lane.cardEntry(LaneSide(side), [&] {
            filled = true;
            QCOMPARE(r.paints.size(), 2);
        });
        // The card sequence ends at 1400 ms; neither colours nor fill come earlier.
        r.clock.advance(1399);
        QVERIFY(!filled);
        QVERIFY(r.paints.isEmpty());
        r.clock.advance(1);
        QVERIFY(filled);
        const Colour entry = Colour::Blue, other = Colour::Red;
        // The entry side is painted blue and the other red, side 1 first.
        QCOMPARE(r.paints, (QList<QPair<int, Colour>>{{1, side == 1 ? entry : other}, {2, side == 2 ? entry : other}}));
        QCOMPARE(r.screen.CurrentScaleNo, side == 1 ? ScaleNo::One : ScaleNo::Two);
        QVERIFY(r.box2.written().isEmpty());  // both sides go to box 1
    }
}

// Events: "p" a poll goes out (timer), "v" box 1 answers 3350, "i" 3357, "c" 3131 (a raise
// confirmed), "x" the poll goes nowhere (port closed).
void TstLaneBox::infraredFailsClosed_data()
{
    QTest::addColumn<QString>("events");
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("silent");
    QTest::newRow("shown, nothing answered yet") << "" << "0" << true;
    QTest::newRow("answered valid") << "pv" << "1" << false;
    QTest::newRow("one silent poll after a valid answer") << "pvp" << "1" << false;
    QTest::newRow("two silent polls") << "pvpp" << "0" << true;
    QTest::newRow("port closed twice") << "pvxx" << "0" << true;
    QTest::newRow("answered invalid") << "pvpi" << "0" << false;
    QTest::newRow("invalid, then silent: still invalid") << "pip" << "0" << false;
    QTest::newRow("valid again") << "pipv" << "1" << false;
    QTest::newRow("other codes change nothing") << "pvc" << "1" << false;
    QTest::newRow("a confirmation is no infrared answer") << "pcpc" << "0" << true;
}

void TstLaneBox::infraredFailsClosed()
{
    QFETCH(QString, events);
    QFETCH(QString, state);
    QFETCH(bool, silent);
    Rig r;
    // Each poll event runs the tick to completion and then reopens the port, so an "x" closes it
    // for that one poll only; other events deliver the reply bytes and hand them to the lane as
    // box 1's answer.
    for (QChar e : events) {
        if (e == 'p' || e == 'x') {
            if (e == 'x')
                r.box1.close();
            r.lane.timerTick();
            r.clock.runAll();
            r.box1.open(SerialSettings());
        } else {
            const char* hex = e == 'v' ? "1B33500D" : e == 'i' ? "1B33570D" : "1B31310D";
            r.box1.deliver(QByteArray::fromHex(hex));
            r.lane.boxReceived(LaneSide::One, QByteArray::fromHex(hex));
        }
    }
    r.clock.runAll();
    // The state starts invalid; two polls in a row without an infrared answer make it invalid, one
    // does not, and an invalid answer stays invalid through silence until a valid one arrives.
    QCOMPARE(stateText(r.screen.InfraredState1), state);
    QCOMPARE(r.lane.infraredValid(LaneSide::One), state == "1");
    // The refusal is empty only when valid; the unanswered-box text is chosen when no infrared
    // answer came, the other text when the box answered invalid.
    const QString refusal = r.lane.infraredRefusal(ScaleNo::One);
    if (state == "1")
        QCOMPARE(refusal, QString());
    else if (silent)
        QCOMPARE(refusal, QStringLiteral("1号控制盒没有应答，红外信号无效，请检查控制盒后重新称重!"));
    else
        QCOMPARE(refusal, QStringLiteral("1号秤回送红外信号无效,请重新称重!"));
    if (!events.isEmpty()) {
        QList<Colour> side1;
        for (const auto& p : r.paints)
            if (p.first == 1)
                side1 << p.second;
        QVERIFY(!side1.isEmpty());
        // The last paint on side 1 follows the final state: white when valid, red otherwise.
        QCOMPARE(side1.last(), state == "1" ? Colour::White : Colour::Red);
    }
}

void TstLaneBox::switchedOffBoxKeepsItsState()
{
    // Box 2 off, infrared check on: three unanswered polls make box 1 invalid while box 2 keeps a
    // valid state and gives no refusal.
    Rig r(true, false);
    for (int i = 0; i < 3; ++i) {
        r.lane.timerTick();
        r.clock.runAll();
    }
    r.lane.boxReceived(LaneSide::Two, QByteArray::fromHex("1B33570D"));  // ignored: box 2 is off
    r.clock.runAll();
    QCOMPARE(r.screen.InfraredState2, InfraredState::Valid);
    QCOMPARE(r.lane.infraredRefusal(ScaleNo::Two), QString());
    QCOMPARE(r.screen.InfraredState1, InfraredState::Invalid);  // box 1 on and silent
    // infrared check off: no polls, no refusal, indicator red after a reply
    Rig off(true, true, false);
    off.lane.timerTick();
    off.clock.runAll();
    QVERIFY(off.box1.written().isEmpty());
    QCOMPARE(off.lane.infraredRefusal(ScaleNo::One), QString());
    off.lane.boxReceived(LaneSide::One, QByteArray::fromHex("1B33500D"));
    QCOMPARE(off.paints.last(), (QPair<int, Colour>{1, Colour::Red}));
}

void TstLaneBox::autoClose_data()
{
    // The barrier column is a state number (the row names take 1 as raised by hand), then the
    // displayed reading, how many readings it has been stable and whether the start weight (2.0
    // from Rig) is known. A reading of zero or below closes regardless of stability; a positive
    // one closes only at or above the start weight after at least 9 stable readings; text that is
    // not a number never closes; an unknown start weight lets only the empty scale close.
    QTest::addColumn<QString>("barrier");
    QTest::addColumn<QString>("display");
    QTest::addColumn<int>("stable");
    QTest::addColumn<bool>("startWeightKnown");
    QTest::addColumn<bool>("closes");
    QTest::newRow("empty scale") << "1" << "0.00" << 0 << true << true;
    QTest::newRow("below zero") << "1" << "-0.02" << 0 << true << true;
    QTest::newRow("empty display is no reading") << "1" << "" << 20 << true << false;
    QTest::newRow("blank display is no reading") << "1" << "   " << 20 << true << false;
    QTest::newRow("damaged display is no reading") << "1" << "12.3x" << 20 << true << false;
    QTest::newRow("standing still above the start weight") << "1" << "25.40" << 9 << true << true;
    QTest::newRow("at the start weight") << "1" << "2.00" << 9 << true << true;
    QTest::newRow("not still long enough") << "1" << "25.40" << 8 << true << false;
    QTest::newRow("below the start weight") << "1" << "1.50" << 20 << true << false;
    QTest::newRow("start weight unknown") << "1" << "25.40" << 20 << false << false;
    QTest::newRow("start weight unknown, empty scale") << "1" << "0" << 0 << false << true;
    QTest::newRow("not raised by hand") << "0" << "0" << 0 << true << false;
    QTest::newRow("already lowered") << "2" << "0" << 0 << true << false;
}

void TstLaneBox::autoClose()
{
    QFETCH(QString, barrier);
    QFETCH(QString, display);
    QFETCH(int, stable);
    QFETCH(bool, startWeightKnown);
    QFETCH(bool, closes);
    for (int side : {1, 2}) {
        Rig r;
        if (!startWeightKnown)
            r.lane.setStartWeight(std::nullopt);
        (side == 1 ? r.screen.BarrierState1 : r.screen.BarrierState2) = BarrierState(barrier.toInt());
        r.views[side - 1] = {display, stable};
        // The other side reads a moving 30.00 with its barrier untouched, so it must never be due.
        r.views[2 - side] = {QStringLiteral("30.00"), 0};  // the other lane: a vehicle moving
        QCOMPARE(r.lane.autoCloseDue(LaneSide(side)), closes);
        QVERIFY(!r.lane.autoCloseDue(LaneSide(3 - side)));
    }
}

void TstLaneBox::autoCloseSendsLowerBoth()
{
    Rig r;
    r.lane.raiseBarrier(LaneSide::One);
    r.clock.runAll();
    r.box1.deliver({});
    r.log.clear();
    const int before = r.box1.written().size();
    // An empty, still scale on side 1 makes the next tick close: its poll is followed by the four
    // lowering commands, all on box 1.
    r.views[0] = {QStringLiteral("0"), 0};
    r.lane.timerTick();
    r.clock.runAll();
    QCOMPARE(r.screen.BarrierState1, BarrierState::Lowered);
    const QByteArray after = r.box1.written().mid(before);
    QCOMPARE(ControlBox::hexText(after),
             QStringLiteral("1B 33 46 0D 1B 31 30 0D 1B 31 32 0D 1B 32 30 0D 1B 32 32 0D"));
    QCOMPARE(r.log.size(), 4);
    QVERIFY(r.log[0].endsWith(QStringLiteral("I#拦道器关 1B 31 30 0D")));
    // disarmed: the next tick only polls
    const int polled = r.box1.written().size();
    r.lane.timerTick();
    r.clock.runAll();
    QCOMPARE(r.box1.written().size(), polled + 4);
}

void TstLaneBox::escapingErrorDoesNotStopTheLane()
{
    Rig r;
    QStringList errors;
    r.lane.sequencer().setErrorSink([&](const QString& m) { errors << m; });
    // The fill throws; the sequencer passes the message to the error sink, goes idle and still
    // runs the next lowering.
    r.lane.cardEntry(LaneSide::One, [] { throw std::runtime_error("database gone"); });
    r.clock.runAll();
    QCOMPARE(errors, QStringList{"database gone"});
    QVERIFY(!r.lane.sequencer().busy());
    r.lane.lowerBarrier(LaneSide::One);
    r.clock.runAll();
    QCOMPARE(r.log.size(), 4);
}

QTEST_GUILESS_MAIN(TstLaneBox)
#include "tst_lanebox.moc"
