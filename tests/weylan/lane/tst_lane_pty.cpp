// The lane against the simulated devices on pseudo-terminals: every sequence's bytes arrive at
// the simulated control box as the box logs them, its replies come back and set the infrared
// state, and a card reader's long card number arrives in one read.
#include "platform/db/dbconnection.h"
#include "platform/serial/serialport.h"
#include "tests/testkit/ptypair.h"
#include "tests/testkit/simprocess.h"
#include "tests/testkit/testdb.h"
#include "weylan/core/dmpas.h"
#include "weylan/lane/lane.h"
#include "weylan/lane/laneclock.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {
constexpr int kWaitMs = 60000;  // a loaded machine; the checks wait for an event, never for a time

using Sim = SimProcess;

// The commands the box logged ("got <hex> <name> [-> <reply>]"), without the time.
QStringList boxLog(const QString& file)
{
    QFile f(file);
    QStringList out;
    if (!f.open(QIODevice::ReadOnly))
        return out;
    for (const QString& line : QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts))
        if (line.mid(13).startsWith("got "))
            out << line.mid(13);
    return out;
}

// The box log lines expected for the given commands: their bytes, setup name and, where the
// command has reply codes, the first code framed as ESC, code, CR, plus its reply text.
QStringList gotLines(const QStringList& hexes)
{
    QStringList out;
    for (const QString& h : hexes) {
        const QByteArray bytes = QByteArray::fromHex(h.toLatin1());
        // Each hexadecimal string passed in has to be a known command, since the result is
        // dereferenced.
        const ControlBox::Command c = *ControlBox::commandOf(bytes);
        QString line = "got " + ControlBox::hexText(bytes) + " " + ControlBox::setupName(c);
        const QStringList codes = ControlBox::replyCodesOf(c);
        if (!codes.isEmpty())
            line += " -> " + ControlBox::hexText(QByteArray(1, 0x1B) + QByteArray::fromHex(codes[0].toLatin1()) + "\r") + " "
                + ControlBox::replyText(codes[0]);
        out << line;
    }
    return out;
}
}

class TstLanePty : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void sequencesReachTheBox();
    void infraredAnswersComeBack();
    void longCardArrivesInOneRead();
    void cardsInTheStationsEncoding_data();
    void cardsInTheStationsEncoding();

private:
    // Two pseudo-terminal pairs: the simulators use the A ends, the lane's ports the B ends. The
    // lane is declared after screen and clock, which it is built from.
    struct Station {
        PtyPair box1, box2;
        QTemporaryDir dir;
        ManualClock clock;
        WeighingState screen;
        Lane lane{screen, clock};
        SerialPort port1, port2;
        QStringList deviceLog;
        QString log1() const { return dir.path() + "/box1.log"; }
        QString log2() const { return dir.path() + "/box2.log"; }
        bool open()
        {
            SerialSettings s;
            s.name = box1.pathB();
            if (!port1.open(s))
                return false;
            s.name = box2.pathB();
            if (!port2.open(s))
                return false;
            lane.setBoxPort(LaneSide::One, &port1);
            lane.setBoxPort(LaneSide::Two, &port2);
            // All three switches on, so both boxes take part.
            lane.setSwitches({true, true, true});
            lane.setLog([this](const QString& l) { deviceLog << l; });
            lane.screenShown();
            return true;
        }
    };
};

void TstLanePty::initTestCase()
{
    // Each test needs socat for the pseudo-terminals; without it the whole case is skipped.
    if (!PtyPair::socatAvailable())
        QSKIP("socat is not installed");
}

void TstLanePty::sequencesReachTheBox()
{
    Station st;
    QVERIFY2(st.box1.ok() && st.box2.ok(), qPrintable(st.box1.error() + st.box2.error()));
    Sim sim1(CONTROLBOX_SIM, {st.box1.pathA(), "--log", st.log1()});
    Sim sim2(CONTROLBOX_SIM, {st.box2.pathA(), "--log", st.log2()});
    QVERIFY(sim1.started() && sim2.started());
    QVERIFY(st.open());

    // logLines counts the lane's log lines, which must be the log lines of the first logLines
    // commands sent.
    struct Case {
        const char* name;
        std::function<void()> run;
        QStringList box1, box2;  // commands as hexadecimal
        int logLines;
    };
    // A raise sends the commands of both sides to the one box that is driven.
    const QStringList raise{"1B31310D", "1B31330D", "1B32310D", "1B32330D"};
    const QStringList lower{"1B31300D", "1B31320D", "1B32300D", "1B32320D"};
    // ReopenBarriers raises on the box the previous case drove: box 2 after raising 2#, box 1
    // after lowering 1#.
    const QList<Case> cases{
        {"抬1#杆", [&] { st.lane.raiseBarrier(LaneSide::One); }, raise, {}, 4},
        {"抬2#杆", [&] { st.lane.raiseBarrier(LaneSide::Two); }, {}, raise, 4},
        {"reopen box 2", [&] { st.lane.ReopenBarriers(); }, {}, raise, 4},
        {"落1#杆", [&] { st.lane.lowerBarrier(LaneSide::One); }, lower, {}, 4},
        {"reopen box 1", [&] { st.lane.ReopenBarriers(); }, raise, {}, 4},
        {"落2#杆", [&] { st.lane.lowerBarrier(LaneSide::Two); }, {}, lower, 4},
        {"card at side 1", [&] { st.lane.cardEntry(LaneSide::One, {}); },
         {"1B31310D", "1B31330D", "1B334E0D", "1B32300D", "1B32320D"}, {}, 0},
        {"card at side 2", [&] { st.lane.cardEntry(LaneSide::Two, {}); },
         {"1B31300D", "1B31320D", "1B334E0D", "1B32310D", "1B32330D"}, {}, 0},
        {"infrared poll", [&] { st.lane.timerTick(); }, {"1B33460D"}, {"1B33460D"}, 0},
    };
    QStringList expect1, expect2;
    // The expectations accumulate because the box logs grow over all cases.
    for (const Case& c : cases) {
        st.deviceLog.clear();
        c.run();
        st.clock.runAll();
        QVERIFY2(!st.lane.sequencer().busy(), c.name);
        expect1 += gotLines(c.box1);
        expect2 += gotLines(c.box2);
        // The simulator writes its log asynchronously, so the check waits until the line count
        // matches and only then compares the text.
        QTRY_COMPARE_WITH_TIMEOUT(boxLog(st.log1()).size(), expect1.size(), kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(boxLog(st.log2()).size(), expect2.size(), kWaitMs);
        QCOMPARE(boxLog(st.log1()), expect1);
        QCOMPARE(boxLog(st.log2()), expect2);
        QCOMPARE(st.deviceLog.size(), c.logLines);
        // The lane's log lines come from the box that received commands in this case.
        const QStringList& sent = c.box1.isEmpty() ? c.box2 : c.box1;
        for (int i = 0; i < c.logLines; ++i)
            QCOMPARE(st.deviceLog[i], ControlBox::logLine(*ControlBox::commandOf(QByteArray::fromHex(sent[i].toLatin1()))));
    }
}

void TstLanePty::infraredAnswersComeBack()
{
    Station st;
    QVERIFY2(st.box1.ok() && st.box2.ok(), qPrintable(st.box1.error() + st.box2.error()));
    Sim sim1(CONTROLBOX_SIM, {st.box1.pathA(), "--log", st.log1()});
    // Box 2's simulator answers every infrared query as invalid.
    Sim sim2(CONTROLBOX_SIM, {st.box2.pathA(), "--log", st.log2(), "--infrared", "invalid"});
    QVERIFY(sim1.started() && sim2.started());
    QVERIFY(st.open());
    QList<QPair<int, ControlBox::Colour>> paints;
    st.lane.setIndicator([&](LaneSide side, ControlBox::Colour c) { paints.append({int(side), c}); });
    QCOMPARE(st.screen.InfraredState1, InfraredState::Invalid);  // nothing answered yet

    // Waits for exactly one more command in box 1's log, so each poll has reached the box before
    // the next one starts.
    auto poll = [&] {
        const int before = boxLog(st.log1()).size();
        st.lane.timerTick();
        st.clock.runAll();
        QTRY_COMPARE_WITH_TIMEOUT(boxLog(st.log1()).size(), before + 1, kWaitMs);
    };
    poll();
    // Box 1's simulator answers valid by default.
    QTRY_COMPARE_WITH_TIMEOUT(st.screen.InfraredState1, InfraredState::Valid, kWaitMs);
    // box 2 answers "3357": invalid, and it does answer (the state is "0" before any answer too)
    QTRY_COMPARE_WITH_TIMEOUT(st.lane.infraredRefusal(ScaleNo::Two), QStringLiteral("2号秤回送红外信号无效,请重新称重!"), kWaitMs);
    QCOMPARE(st.screen.InfraredState2, InfraredState::Invalid);
    QCOMPARE(st.lane.infraredRefusal(ScaleNo::One), QString());
    QVERIFY(paints.contains(QPair<int, ControlBox::Colour>{1, ControlBox::Colour::White}));

    // box 1 stops answering: one silent poll is borne, the second turns the lane red
    sim1.say("infrared silent");
    // Waits until the simulator has logged that it took the instruction before polling.
    QTRY_VERIFY_WITH_TIMEOUT(QFile(st.log1()).size() > 0
                                 && QString::fromUtf8([&] { QFile f(st.log1()); f.open(QIODevice::ReadOnly); return f.readAll(); }())
                                        .contains("infrared silent"),
                             kWaitMs);
    // One silent poll leaves the state Valid.
    poll();
    QCOMPARE(st.screen.InfraredState1, InfraredState::Valid);
    // The second silent poll sets Invalid and gives the no-answer refusal.
    poll();
    QCOMPARE(st.screen.InfraredState1, InfraredState::Invalid);
    QCOMPARE(st.lane.infraredRefusal(ScaleNo::One),
             QStringLiteral("1号控制盒没有应答，红外信号无效，请检查控制盒后重新称重!"));
    QList<ControlBox::Colour> side1;
    for (const auto& p : paints)
        if (p.first == 1)
            side1 << p.second;
    QCOMPARE(side1.last(), ControlBox::Colour::Red);
    sim1.say("infrared valid");
    QTRY_VERIFY_WITH_TIMEOUT(
        QString::fromUtf8([&] { QFile f(st.log1()); f.open(QIODevice::ReadOnly); return f.readAll(); }()).contains("infrared valid"),
        kWaitMs);
    // After the simulator answers valid again, one poll brings the state back to Valid.
    poll();
    QTRY_COMPARE_WITH_TIMEOUT(st.screen.InfraredState1, InfraredState::Valid, kWaitMs);
}

void TstLanePty::longCardArrivesInOneRead()
{
    TestDatabase db(TestDatabase::Kind::Main, DbKind::Sqlite);
    QVERIFY2(db.ok(), qPrintable(db.error()));
    QVERIFY(db.exec("insert into dict_jhgl(卡号, 车号) values('ABCDEFGHIJ0123456789', '京A77777')"));
    DbConnection conn(QStringLiteral("lanepty"));
    conn.setConnectionString(db.connectionString());
    conn.open();

    PtyPair reader;
    QVERIFY2(reader.ok(), qPrintable(reader.error()));
    Sim sim(CARDREADER_SIM, {reader.pathA()});
    QVERIFY(sim.started());
    ManualClock clock;
    WeighingState screen;
    Lane lane(screen, clock);
    SerialPort port;
    SerialSettings s;
    s.name = reader.pathB();
    QVERIFY(port.open(s));
    lane.setCardPort(LaneSide::One, &port);
    QStringList seen;
    CardHooks h;
    h.db = &conn;
    // ReceiveNumber and ValidNumber of 20 cover the whole card number.
    h.block = [](LaneSide) {
        TjlPortStruct b;
        b.ReceiveNumber = 20;
        b.ValidNumber = 20;
        return b;
    };
    h.scale1AutoFlag = [] { return AutoFlagState::Armed; };
    h.showCard = [&](const QString& c) { seen << "card " + c; };
    h.showPlate = [&](const QString& p) { seen << "plate " + p; };
    h.speak = [&](int p) { seen << QStringLiteral("prompt %1").arg(p); };
    h.fill = [&](LaneSide) { seen << "fill"; };
    lane.setCardHooks(h);
    // All switches off, so the lane needs no box ports.
    lane.setSwitches({false, false, false});
    lane.screenShown();

    // The 20 characters cross the serial line in several chunks and must arrive as one read.
    sim.say("ABCDEFGHIJ0123456789");
    QTRY_VERIFY_WITH_TIMEOUT(seen.contains("fill"), kWaitMs);
    QCOMPARE(seen, (QStringList{"card ABCDEFGHIJ0123456789", "plate 京A77777", "prompt 1", "fill"}));
    sim.say("UNKNOWN-CARD-0000000");
    QTRY_VERIFY_WITH_TIMEOUT(seen.contains("prompt 5"), kWaitMs);
    // The unknown card gives prompt 5 with no plate or fill; mid(4) skips the four lines of the
    // first card.
    QCOMPARE(seen.mid(4), (QStringList{"card UNKNOWN-CARD-0000000", "prompt 5"}));
}

// A reader's bytes through a pseudo-terminal: read in the station's card encoding, looked up and
// shown as that text; bytes that are no text in it are never looked up.
void TstLanePty::cardsInTheStationsEncoding_data()
{
    QTest::addColumn<QString>("simEncoding");  // how the reader sends
    QTest::addColumn<QString>("cardEncoding"); // LocPara.ini [DB] CardEncoding
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<QStringList>("seen");
    const QStringList plan{"card 京A1234", "plate 京A77777", "prompt 1", "fill"};
    QTest::newRow("GBK reader, GB18030 station") << "GB18030" << "GB18030" << QByteArray("京A1234") << plan;
    QTest::newRow("UTF-8 reader, UTF-8 station") << "UTF-8" << "UTF-8" << QByteArray("京A1234") << plan;
    QTest::newRow("GBK bytes that are also UTF-8") << "GB18030" << "GB18030" << QByteArray("鲁A1234")
                                                   << QStringList{"card 鲁A1234", "plate 鲁A88888", "prompt 1", "fill"};
    QTest::newRow("GBK reader, UTF-8 station") << "GB18030" << "UTF-8" << QByteArray("京A1234")
                                               << QStringList{"card ", "log 1号读卡器：卡号不是UTF-8文字（BE A9 41 31 32 33 34），未查询计划", "prompt 5"};
    // In hex mode the simulator sends the bytes the hexadecimal spells.
    QTest::newRow("bytes of no encoding") << "hex" << "GB18030" << QByteArray("31FF80FE00") // a NUL too
                                          << QStringList{"card ", "log 1号读卡器：卡号不是GB18030文字（31 FF 80 FE 00），未查询计划", "prompt 5"};
}

void TstLanePty::cardsInTheStationsEncoding()
{
    QFETCH(QString, simEncoding);
    QFETCH(QString, cardEncoding);
    QFETCH(QByteArray, sent);
    QFETCH(QStringList, seen);
    TestDatabase db(TestDatabase::Kind::Main, DbKind::Sqlite);
    QVERIFY2(db.ok(), qPrintable(db.error()));
    QVERIFY(db.exec("insert into dict_jhgl(卡号, 车号) values('京A1234', '京A77777')"));
    QVERIFY(db.exec("insert into dict_jhgl(卡号, 车号) values('鲁A1234', '鲁A88888')"));
    DbConnection conn(QStringLiteral("lanepty"));
    conn.setConnectionString(db.connectionString());
    conn.open();

    PtyPair reader;
    QVERIFY2(reader.ok(), qPrintable(reader.error()));
    // CR LF behind each number (cut by ValidNumber): the read ends with a short chunk
    Sim sim(CARDREADER_SIM, {reader.pathA(), "--encoding", simEncoding, "--suffix", "0D0A"});
    QVERIFY(sim.started());
    ManualClock clock;
    WeighingState screen;
    Lane lane(screen, clock);
    SerialPort port;
    SerialSettings s;
    s.name = reader.pathB();
    QVERIFY(port.open(s));
    lane.setCardPort(LaneSide::One, &port);
    // The station's card encoding decides how the lane decodes the bytes.
    lane.setCardEncoding(*TextCodec::encodingNamed(cardEncoding));
    QStringList got;
    CardHooks h;
    h.db = &conn;
    h.block = [&](LaneSide) {
        TjlPortStruct b;
        b.ReceiveNumber = 20;
        // ValidNumber covers just the number, cutting the CR LF: half the hex length (5) in hex
        // mode, 8 bytes for the UTF-8 plate, 7 for the GB18030 plate.
        b.ValidNumber = std::uint8_t(simEncoding == "hex" ? sent.size() / 2 : simEncoding == "UTF-8" ? 8 : 7);
        return b;
    };
    h.scale1AutoFlag = [] { return AutoFlagState::Armed; };
    h.showCard = [&](const QString& c) { got << "card " + c; };
    h.showPlate = [&](const QString& p) { got << "plate " + p; };
    h.speak = [&](int p) { got << QStringLiteral("prompt %1").arg(p); };
    h.fill = [&](LaneSide) { got << "fill"; };
    lane.setCardHooks(h);
    lane.setLog([&](const QString& l) { got << "log " + l; });
    lane.setSwitches({false, false, false});
    lane.screenShown();

    sim.say(sent);
    // A run ends either with fill or with prompt 5, whichever the row expects.
    QTRY_VERIFY_WITH_TIMEOUT(got.contains("fill") || got.contains("prompt 5"), kWaitMs);
    QCOMPARE(got, seen);
}

QTEST_GUILESS_MAIN(TstLanePty)
#include "tst_lane_pty.moc"
