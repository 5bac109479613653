/*
 * Checks the control box protocol: each command's bytes, setup name, log line and reply codes, and
 * the mapping back from bytes and from reply codes to the command. It also checks the reply text
 * and infrared meaning of a code, the ReplyFramer that cuts replies out of serial chunks, the
 * command lists of the sequences, and the indicator colours. The command table is a round trip:
 * bytesOf and commandOf invert each other on all sixteen commands, and each listed reply code maps
 * back to its command. Each framing row and each split uses one fresh ReplyFramer, so what is
 * checked includes the state it carries between push calls.
 */
#include "weylan/lane/controlbox.h"

#include <QtTest>

using namespace ControlBox;
// Registers the three enums so they can be used as data columns.
Q_DECLARE_METATYPE(ControlBox::Command)
Q_DECLARE_METATYPE(ControlBox::Colour)
Q_DECLARE_METATYPE(ControlBox::InfraredReply)

class TstControlBox : public QObject {
    Q_OBJECT
private slots:
    void commandTable_data();
    void commandTable();
    void everyCommandOnce();
    void replyCodes_data();
    void replyCodes();
    void framing_data();
    void framing();
    void framingSplitAnywhere();
    void sequences();
    void indicatorColours_data();
    void indicatorColours();
};

void TstControlBox::commandTable_data()
{
    QTest::addColumn<Command>("command");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("setupName");
    QTest::addColumn<QString>("logLine");
    QTest::addColumn<QStringList>("replies");
    auto row = [](const char* tag, Command c, const char* hex, const char* setup, const char* log, QStringList replies) {
        QTest::newRow(tag) << c << QByteArray::fromHex(hex) << QString::fromUtf8(setup) << QString::fromUtf8(log) << replies;
    };
    // The log line is the setup name without its "l", followed by the bytes as spaced hexadecimal.
    row("raise 1#", Command::Raise1, "1B31310D", "I#l拦道器开", "I#拦道器开 1B 31 31 0D", {"3131"});
    row("lower 1#", Command::Lower1, "1B31300D", "I#l拦道器关", "I#拦道器关 1B 31 30 0D", {"3130"});
    row("red 1#", Command::Red1, "1B31320D", "1#红灯亮", "1#红灯亮 1B 31 32 0D", {"3132"});
    row("green 1#", Command::Green1, "1B31330D", "1#绿灯亮", "1#绿灯亮 1B 31 33 0D", {"3133"});
    row("raise 2#", Command::Raise2, "1B32310D", "2#l拦道器开", "2#拦道器开 1B 32 31 0D", {"3231"});
    row("lower 2#", Command::Lower2, "1B32300D", "2#l拦道器关", "2#拦道器关 1B 32 30 0D", {"3230"});
    row("red 2#", Command::Red2, "1B32320D", "2#红灯亮", "2#红灯亮 1B 32 32 0D", {"3232"});
    row("green 2#", Command::Green2, "1B32330D", "2#绿灯亮", "2#绿灯亮 1B 32 33 0D", {"3233"});
    // Camera, test and query commands have an empty log line.
    row("camera light on", Command::CameraLightOn, "1B334E0D", "摄像灯开", "", {"334E"});
    row("camera light off", Command::CameraLightOff, "1B334F0D", "摄像灯关", "", {"334F"});
    // The communication test's reply code is not taken from its own bytes, unlike the barrier and
    // light commands.
    row("communication test", Command::CommTest, "1B33410D", "通讯测试", "", {"1234"});
    // The output and input tests expect no reply code at all.
    row("output test", Command::OutputTest, "1B33420D", "输出功能测试", "", {});
    row("input test", Command::InputTest, "1B33430D", "输入功能测试", "", {});
    // Two codes each: the confirmation answers yes or no, and the infrared query answers valid or
    // invalid.
    row("confirmation", Command::QueryConfirm, "1B33440D", "查询确认信号", "", {"3344", "0000"});
    row("infrared", Command::QueryInfrared, "1B33460D", "回送红外信号", "", {"3350", "3357"});
    row("restart", Command::RestartBoard, "1B33520D", "重启板卡", "", {"3352"});
}

void TstControlBox::commandTable()
{
    QFETCH(Command, command);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, setupName);
    QFETCH(QString, logLine);
    QFETCH(QStringList, replies);
    QCOMPARE(bytesOf(command), bytes);
    QCOMPARE(ControlBox::setupName(command), setupName);
    QCOMPARE(ControlBox::logLine(command), logLine);
    QCOMPARE(replyCodesOf(command), replies);
    // Each command's bytes map back to it, and so does each of its reply codes.
    QCOMPARE(commandOf(bytes), std::optional<Command>(command));
    for (const QString& code : replies)
        QCOMPARE(commandOfReply(code), std::optional<Command>(command));
}

void TstControlBox::everyCommandOnce()
{
    QCOMPARE(commands().size(), 16);
    QSet<QByteArray> seen;
    for (Command c : commands())
        seen.insert(bytesOf(c));
    QCOMPARE(seen.size(), 16);
    // A trailing byte makes the bytes no command: only an exact match counts.
    QVERIFY(!commandOf(QByteArray::fromHex("1B31310D00")));
    QVERIFY(!commandOf(QByteArray::fromHex("1B39310D")));
}

void TstControlBox::replyCodes_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("text");
    QTest::addColumn<InfraredReply>("infrared");
    auto row = [](const char* tag, const char* hex, const char* code, const char* text, InfraredReply ir) {
        QTest::newRow(tag) << QByteArray::fromHex(hex) << QString::fromLatin1(code) << QString::fromUtf8(text) << ir;
    };
    const auto none = InfraredReply::None;
    // The code is the two bytes after ESC as upper-case hexadecimal.
    row("raise 1#", "1B31310D", "3131", "I#l拦道器开 成功！", none);
    row("lower 1#", "1B31300D", "3130", "I#l拦道器关 成功！", none);
    row("red 1#", "1B31320D", "3132", "1#红灯亮 成功！", none);
    row("green 1#", "1B31330D", "3133", "1#绿灯亮 成功！", none);
    row("raise 2#", "1B32310D", "3231", "2#l拦道器开 成功！", none);
    row("lower 2#", "1B32300D", "3230", "2#l拦道器关 成功！", none);
    row("red 2#", "1B32320D", "3232", "2#红灯亮 成功！", none);
    row("green 2#", "1B32330D", "3233", "2#绿灯亮 成功！", none);
    row("camera on", "1B334E0D", "334E", "摄像灯开 成功！", none);
    row("camera off", "1B334F0D", "334F", "摄像灯关 成功！", none);
    row("communication", "1B12340D", "1234", "通讯测试 成功！", none);
    row("confirmation yes", "1B33440D", "3344", "查询确认信号 有！", none);
    row("confirmation no", "1B00000D", "0000", "查询确认信号 无！", none);
    row("infrared valid", "1B33500D", "3350", "回送红外信号 有效！", InfraredReply::Valid);
    row("infrared invalid", "1B33570D", "3357", "回送红外信号 无效！", InfraredReply::Invalid);
    row("restart", "1B33520D", "3352", "重启板卡 成功！", none);
    row("unknown code", "1B41420D", "4142", "", none);
    // The code comes out in upper case whatever the hex spelling of the bytes; 3A4E is no known
    // code, so text and infrared are empty.
    row("lower-case hex digits", "1B3a4e0D", "3A4E", "", none);
    // Only the two bytes after ESC count, however long the reply is.
    row("longer reply keeps bytes 2 and 3", "1B335099880D", "3350", "回送红外信号 有效！", InfraredReply::Valid);
    // Three bytes are too short to hold a code, so the code is empty.
    row("too short: no code", "1B330D", "", "", none);
    row("empty", "", "", "", none);
}

void TstControlBox::replyCodes()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, code);
    QFETCH(QString, text);
    QFETCH(InfraredReply, infrared);
    QCOMPARE(replyCode(reply), code);
    QCOMPARE(replyText(code), text);
    QCOMPARE(infraredOf(code), infrared);
}

void TstControlBox::framing_data()
{
    QTest::addColumn<QList<QByteArray>>("chunks");
    QTest::addColumn<QList<QByteArray>>("replies");
    auto hex = [](std::initializer_list<const char*> l) {
        QList<QByteArray> out;
        for (const char* h : l)
            out << QByteArray::fromHex(h);
        return out;
    };
    QTest::newRow("one reply") << hex({"1B33500D"}) << hex({"1B33500D"});
    // The half-received second reply stays inside the framer and is not joined to the first.
    QTest::newRow("two replies in one chunk never merge") << hex({"1B33500D1B3131"}) << hex({"1B33500D"});
    QTest::newRow("two whole replies in one chunk") << hex({"1B33500D1B31310D"}) << hex({"1B33500D", "1B31310D"});
    QTest::newRow("split over chunks") << hex({"1B", "33", "50", "0D"}) << hex({"1B33500D"});
    // Bytes before an ESC are dropped, and the CR at the start of the second chunk has no ESC, so
    // it is noise as well.
    QTest::newRow("noise before is dropped") << hex({"00FF3350", "0D1B33570D"}) << hex({"1B33570D"});
    // An ESC in the middle of a frame drops what came before and starts a new frame.
    QTest::newRow("lost end: next ESC starts again") << hex({"1B3350", "1B33570D"}) << hex({"1B33570D"});
    // Two- and three-byte frames are dropped; only the four-byte one is returned.
    QTest::newRow("too short replies are ignored") << hex({"1B0D1B330D1B31330D"}) << hex({"1B31330D"});
    QTest::newRow("CR without ESC is noise") << hex({"0D0D33500D"}) << hex({});
    // ESC and 49 bytes make 50 without a CR, so the CR arriving as the 51st byte closes nothing,
    // and the next reply comes through intact.
    QTest::newRow("no CR within 50 bytes is dropped")
        << QList<QByteArray>{QByteArray(1, 0x1B) + QByteArray(49, 'x'), QByteArray("\r"), QByteArray::fromHex("1B33500D")}
        << hex({"1B33500D"});
    // ESC, "3P", 46 bytes and CR make exactly 50 bytes, which is still kept whole.
    QTest::newRow("reply of exactly 50 bytes is kept")
        << QList<QByteArray>{QByteArray(1, 0x1B) + QByteArray("3P") + QByteArray(46, 'x') + QByteArray("\r")}
        << QList<QByteArray>{QByteArray(1, 0x1B) + QByteArray("3P") + QByteArray(46, 'x') + QByteArray("\r")};
}

void TstControlBox::framing()
{
    QFETCH(QList<QByteArray>, chunks);
    QFETCH(QList<QByteArray>, replies);
    ReplyFramer f;
    QList<QByteArray> got;
    for (const QByteArray& c : chunks)
        got += f.push(c);
    QCOMPARE(got, replies);
}

// A stream of replies gives the same replies however the line cuts it into chunks.
void TstControlBox::framingSplitAnywhere()
{
    // Four replies of four bytes each.
    const QByteArray stream = QByteArray::fromHex("1B33500D1B33570D1B12340D1B00000D");
    // Every pair a ≤ b cuts the 16 bytes into three chunks, some possibly empty: 153 splits in
    // all.
    for (int a = 0; a <= stream.size(); ++a)
        for (int b = a; b <= stream.size(); ++b) {
            ReplyFramer f;
            QList<QByteArray> got = f.push(stream.left(a));
            got += f.push(stream.mid(a, b - a));
            got += f.push(stream.mid(b));
            QCOMPARE(got.size(), 4);
            QCOMPARE(replyCode(got[0]), QStringLiteral("3350"));
            QCOMPARE(replyCode(got[3]), QStringLiteral("0000"));
            // After the last CR nothing is left pending.
            QCOMPARE(f.pending(), 0);
        }
}

void TstControlBox::sequences()
{
    auto hexes = [](Sequence s) {
        QStringList l;
        for (Command c : commandsOf(s))
            l << hexText(bytesOf(c));
        return l;
    };
    // RaiseBoth raises the barrier and turns green on side 1, then does the same on side 2;
    // LowerBoth lowers and turns red in the same order.
    QCOMPARE(hexes(Sequence::RaiseBoth), (QStringList{"1B 31 31 0D", "1B 31 33 0D", "1B 32 31 0D", "1B 32 33 0D"}));
    QCOMPARE(hexes(Sequence::LowerBoth), (QStringList{"1B 31 30 0D", "1B 31 32 0D", "1B 32 30 0D", "1B 32 32 0D"}));
    // Side 1 entry raises 1#, turns it green, switches the camera light on, then lowers 2# and
    // turns it red; side 2 mirrors this.
    QCOMPARE(hexes(Sequence::CardEntrySide1),
             (QStringList{"1B 31 31 0D", "1B 31 33 0D", "1B 33 4E 0D", "1B 32 30 0D", "1B 32 32 0D"}));
    QCOMPARE(hexes(Sequence::CardEntrySide2),
             (QStringList{"1B 31 30 0D", "1B 31 32 0D", "1B 33 4E 0D", "1B 32 31 0D", "1B 32 33 0D"}));
}

void TstControlBox::indicatorColours_data()
{
    QTest::addColumn<bool>("infraredOn");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<Colour>("colour");
    // Only infrared on and valid gives white; every other case gives red.
    QTest::newRow("on, valid: white") << true << true << Colour::White;
    QTest::newRow("on, invalid: red") << true << false << Colour::Red;
    QTest::newRow("off, valid: red") << false << true << Colour::Red;
    QTest::newRow("off, invalid: red") << false << false << Colour::Red;
}

void TstControlBox::indicatorColours()
{
    QFETCH(bool, infraredOn);
    QFETCH(bool, valid);
    QFETCH(Colour, colour);
    QCOMPARE(infraredIndicator(infraredOn, valid), colour);
    // Card entry colours paint the entering side blue and the other side red; these checks do not
    // depend on the row.
    QCOMPARE(cardEntryIndicators(LaneSide::One).by2, Colour::Blue);
    QCOMPARE(cardEntryIndicators(LaneSide::One).by3, Colour::Red);
    QCOMPARE(cardEntryIndicators(LaneSide::Two).by2, Colour::Red);
    QCOMPARE(cardEntryIndicators(LaneSide::Two).by3, Colour::Blue);
    QCOMPARE(rgbOf(Colour::White), 0xFFFFFFu);
    QCOMPARE(rgbOf(Colour::Red), 0xFF0000u);
    QCOMPARE(rgbOf(Colour::Blue), 0x0000FFu);
}

QTEST_GUILESS_MAIN(TstControlBox)
#include "tst_controlbox.moc"
