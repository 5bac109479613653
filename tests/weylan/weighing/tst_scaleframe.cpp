#include "weylan/core/dmpas.h"
#include "weylan/weighing/scaleframe.h"
#include "weylan/weighing/scalereader.h"
#include "tests/testkit/boxes.h"
#include "tests/testkit/fakeserial.h"
#include "tests/testkit/indicatorconfig.h"
#include "tools/indicator-sim/indicatorframe.h"

#include <QtTest>

namespace {
// A window as the line filled it: `received` at positions 1..n (at most 24), zero bytes after.
std::array<std::uint8_t, 50> windowOf(const QByteArray& received)
{
    std::array<std::uint8_t, 50> w{};
    for (qsizetype i = 0; i < received.size() && i < 50; ++i)
        w[size_t(i)] = std::uint8_t(received[i]);
    return w;
}

QByteArray at(int position, const QByteArray& bytes, char fill = 'x')
{
    return QByteArray(position - 1, fill) + bytes;
}

FrameFormat fmt(int startTag, int space, int valid, int store = 0, bool serial = true, int decimal = 3, int receive = 8)
{
    FrameFormat f;
    f.ReceiveNumber = receive;
    f.StartTag = startTag;
    f.SpaceNumber = space;
    f.ValidNumber = valid;
    f.StoreFormat = store;
    f.Serial = serial;
    f.Decimal = decimal;
    return f;
}

const QString kNone = QStringLiteral("<none>");
}

Q_DECLARE_METATYPE(FrameFormat)

class TstScaleFrame : public QObject {
    Q_OBJECT
private slots:
    void parseWindow_data();
    void parseWindow();
    void damagedFramesOnceTheFieldIsKnown_data();
    void damagedFramesOnceTheFieldIsKnown();
    void framesAgainstTheLayout_data();
    void framesAgainstTheLayout();
    void formatsReadOnACleanLine_data();
    void formatsReadOnACleanLine();
    void chunksFillTheWindowInThirds();
    void shortAndLongChunks();
    void bytesOfAnEarlierWindowAreNotRead();
    void stabilityCount();
    void readerPurgesShowsCountsAndHooks();
    void cleanLineLosesNoFrame_data();
    void cleanLineLosesNoFrame();
    void frameAcrossTwoWindows();
    void damageAlikeIsNotShown_data();
    void damageAlikeIsNotShown();
    void damageAlikeTeachesNoFrameLength();
    void readerKeepsReadingAcrossScreens();
    void hookErrorIsShownAfterTheReading();
    void readingNeedsTwoWindowsInARow();
    void overloadEmptiesTheDisplayAtOnce();
    void takeUsesOnlyAFreshReading();
    void linePauseStartsANewWindow();
    void slowIndicatorStillReads();
    void strayStartByteNeverReadsATenth();
    void wrongLessonIsUnlearnt_data();
    void wrongLessonIsUnlearnt();
    void framesKeepTheLineRead_data();
    void framesKeepTheLineRead();
};

void TstScaleFrame::parseWindow_data()
{
    QTest::addColumn<QByteArray>("received");
    QTest::addColumn<FrameFormat>("format");
    QTest::addColumn<QString>("reading");

    const QByteArray example("\x02+012340\r", 9);
    QTest::newRow("worked example") << example << fmt(2, 1, 6) << "12.340";
    QTest::newRow("worked example reversed") << QByteArray("\x02+043210\r", 9) << fmt(2, 1, 6, 0, false) << "12.340";
    QTest::newRow("mid-stream, second frame") << QByteArray("340\r\x02+012340\r\x02+0123", 21) << fmt(2, 1, 6) << "12.340";
    QTest::newRow("no start byte") << QByteArray("+012340\r+012340\r+0123400") << fmt(2, 1, 6) << kNone;
    QTest::newRow("ReceiveNumber 50 parses") << example << fmt(2, 1, 6, 0, true, 3, 50) << "12.340";
    QTest::newRow("ReceiveNumber 51 never parses") << example << fmt(2, 1, 6, 0, true, 3, 51) << kNone;
    QTest::newRow("no room after the start byte") << at(10, "\x02") << fmt(2, 30, 12) << kNone;
    // The weight would reach positions 25-27, which the line never filled: not read (it would
    // show 1.234 for a scale carrying 12.340, and re-arm the automatic weighing).
    QTest::newRow("weight past the received bytes") << at(20, "\x02" "1234") << fmt(2, 0, 7) << kNone;
    QTest::newRow("weight ends on byte 24") << at(17, "\x02" "0012340") << fmt(2, 0, 7) << "12.340";
    QTest::newRow("start byte 0 found only past the received bytes") << QByteArray(24, '5') << fmt(0, 0, 7) << kNone;
    // line noise: a start byte whose weight is no number is passed over for the next one
    QTest::newRow("start byte in noise passed over") << QByteArray("\x02" "AB\x02+012340", 11) << fmt(2, 1, 6) << "12.340";
    QTest::newRow("frame begins inside the weight") << QByteArray("\x02+01\x02+012340\r", 13) << fmt(2, 1, 6) << "12.340";
    QTest::newRow("only noise") << QByteArray("\x02" "Ab\x7f" "c9\x02" "x-.." "\x02\x02\x02", 15) << fmt(2, 1, 6) << kNone;
    // the start value among the skipped bytes is the indicator's own (a repeated start byte, a
    // status byte): the first start byte still begins the frame
    QTest::newRow("start byte repeated in the skipped bytes") << QByteArray("\x02\x02+123400\r", 10) << fmt(2, 2, 6) << "123.400";
    QTest::newRow("status byte equal to the start byte") << QByteArray("\x02" "1\x02 012340\r", 11) << fmt(2, 3, 6) << "12.340";
    QTest::newRow("BCD start byte inside BCD weight is read") << QByteArray("\x02\x00\x01\x02", 4) << fmt(2, 0, 3, 1, true, 0) << "102";
    // frames of one window that disagree are line damage
    QTest::newRow("two frames that disagree: nothing") << QByteArray("\x02+012340\r\x02+012360\r", 18) << fmt(2, 1, 6) << kNone;
    // a stray start byte right before a frame begins a frame around the real start byte: the
    // frames without a start byte inside decide
    QTest::newRow("BCD stray start byte before a frame, a whole frame after")
        << QByteArray("\x02\x02\x00\x12\x34\x02\x00\x12\x34", 9) << fmt(2, 0, 3, 1, true, 0) << "1234";
    // a stray start byte before a frame whose status bytes and tare are digits: either start
    // byte may be the frame's own (a stray one before it, or one in place of its first status
    // byte); nothing known of the frame tells which, so neither reads (never 3250 for 32500)
    QTest::newRow("start byte before a frame with status bytes and tare")
        << QByteArray("\x02\x02" "100" "032500" "000000" "\r\x16", 19) << fmt(2, 3, 6, 0, true, 0) << kNone;
    QTest::newRow("BCD stray start byte before two frames, a whole frame after")
        << QByteArray("\x02\x02\x00\x12\x34\x02\x02\x00\x12\x34\x02\x00\x12\x34", 15) << fmt(2, 0, 3, 1, true, 0) << "1234";
    // a blank or NUL between the digits is a damaged digit, not a weight
    QTest::newRow("blank between digits: nothing") << QByteArray("\x02" "12 34\r", 7) << fmt(2, 0, 5) << kNone;
    QTest::newRow("NUL between digits: nothing") << QByteArray("\x02" "12\0" "34\r", 7) << fmt(2, 0, 5) << kNone;
    QTest::newRow("blanks between the sign and the digits") << QByteArray("\x02-  1234", 8) << fmt(2, 0, 7) << "-1.234";
    QTest::newRow("trailing NULs trimmed") << QByteArray("\x02" "1234\0\0", 7) << fmt(2, 0, 6) << "1.234";
    QTest::newRow("leading blanks trimmed") << QByteArray("\x02  1234", 7) << fmt(2, 0, 6) << "1.234";
    QTest::newRow("decimal point: no division") << QByteArray("\x02" "12.5\r", 6) << fmt(2, 0, 4, 0, true, 2) << "12.50";
    QTest::newRow("decimals 0") << example << fmt(2, 1, 6, 0, true, 0) << "12340";
    QTest::newRow("decimals 5") << example << fmt(2, 1, 6, 0, true, 5) << "0.12340";
    QTest::newRow("decimals 6: the text itself") << example << fmt(2, 1, 6, 0, true, 6) << "012340";
    QTest::newRow("negative") << QByteArray("\x02-01234", 7) << fmt(2, 0, 6) << "-1.234";
    // a weight text that is no number gives no reading (never a 0 the scale did not show)
    QTest::newRow("no number: nothing") << QByteArray("\x02" "ABCDEF", 7) << fmt(2, 0, 6, 0, true, 2) << kNone;
    QTest::newRow("two points: nothing") << QByteArray("\x02" "1.2.34", 7) << fmt(2, 0, 6, 0, true, 2) << kNone;
    QTest::newRow("sign inside: nothing") << QByteArray("\x02" "12-345", 7) << fmt(2, 0, 6, 0, true, 2) << kNone;
    QTest::newRow("blanks only: nothing") << QByteArray("\x02      ", 7) << fmt(2, 0, 6, 0, true, 2) << kNone;
    QTest::newRow("no number, decimals 6: nothing") << QByteArray("\x02" "AB12CD", 7) << fmt(2, 0, 6, 0, true, 6) << kNone;
    QTest::newRow("overload text: nothing") << QByteArray("\x02+    OL\r", 9) << fmt(2, 1, 6) << kNone;
    QTest::newRow("BCD nibble above 9: nothing") << QByteArray("\xff\x00\x1A\x34", 4) << fmt(255, 0, 3, 1, true, 3) << kNone;
    QTest::newRow("unknown store format: nothing") << example << fmt(2, 1, 6, 2) << kNone;
    QTest::newRow("BCD text") << QByteArray("\xff\x00\x12\x34", 4) << fmt(255, 0, 3, 1, true, 6) << "001234";
    QTest::newRow("BCD") << QByteArray("\xff\x00\x12\x34", 4) << fmt(255, 0, 3, 1, true, 3) << "1.234";
    QTest::newRow("BCD reversed") << QByteArray("\xff\x43\x21\x00", 4) << fmt(255, 0, 3, 1, false, 3) << "1.234";
    QTest::newRow("BCD with XON and XOFF bytes") << QByteArray("\xff\x00\x11\x13", 4) << fmt(255, 0, 3, 1, true, 0) << "1113";
    QTest::newRow("float limit: 2^24 exact") << QByteArray("\x02" "16777216", 9) << fmt(2, 0, 8, 0, true, 0) << "16777216";
    QTest::newRow("float limit: 2^24 + 1") << QByteArray("\x02" "16777217", 9) << fmt(2, 0, 8, 0, true, 0) << "16777216";
    QTest::newRow("float limit: nine digits") << QByteArray("\x02" "123456789", 10) << fmt(2, 0, 9, 0, true, 0) << "123456792";
    QTest::newRow("rounding tie away from zero") << QByteArray("\x02" "1.005", 6) << fmt(2, 0, 5, 0, true, 2) << "1.01";
    QTest::newRow("negative tie") << QByteArray("\x02-0.125", 7) << fmt(2, 0, 6, 0, true, 2) << "-0.13";
}

void TstScaleFrame::parseWindow()
{
    QFETCH(QByteArray, received);
    QFETCH(FrameFormat, format);
    QFETCH(QString, reading);
    QVERIFY(received.size() <= ScaleFrames::kReceivedBytes);
    const std::optional<QString> got = ScaleFrames::ParseWindow(windowOf(received), format);
    QCOMPARE(got.value_or(kNone), reading);
    // the weight a take gets is the one shown, to the last digit
    std::array<bool, 24> filled;
    filled.fill(true);
    const ScaleFrames::WindowReading w = ScaleFrames::ReadWindow(windowOf(received), filled, format);
    if (got)
        QCOMPARE(w.value, reading.toDouble());
}

void TstScaleFrame::damagedFramesOnceTheFieldIsKnown_data()
{
    // the indicator's field as readings taught it: six digits, zero-padded, no point, no sign
    QTest::addColumn<QByteArray>("received");
    QTest::addColumn<int>("pointDigits");  // of the known field
    QTest::addColumn<QString>("reading");  // "<none>", "<overload>" or the reading
    QTest::addColumn<bool>("usual");       // the frame read has the known shape

    const QString overload = QStringLiteral("<overload>");
    QTest::newRow("stray start byte right before a frame") << QByteArray("\x02\x02+012340\r", 10) << -1 << "12.340" << true;
    QTest::newRow("noise, start byte, frame") << QByteArray("Z\x02\x02-012340\r", 11) << -1 << "12.340" << true;
    QTest::newRow("byte dropped, then a whole frame") << QByteArray("\x02+02340\r\x02+012340\r", 17) << -1 << "12.340" << true;
    QTest::newRow("start byte inside a frame, then a whole frame")
        << QByteArray("\x02+01\x02" "340\r\x02+012340\r", 19) << -1 << "12.340" << true;
    QTest::newRow("digit turned into a point, then a whole frame") << QByteArray("\x02+01.340\r\x02+012340\r", 18) << -1 << "12.340" << true;
    QTest::newRow("last digit turned into a blank, then a whole frame")
        << QByteArray("\x02+01234 \r\x02+012340\r", 18) << -1 << "12.340" << true;
    QTest::newRow("letters, then a whole frame") << QByteArray("\x02+01A3B0\r\x02+012340\r", 18) << -1 << "12.340" << true;
    // alone, a frame of another shape is read as such: the reader wants more windows of it
    QTest::newRow("digit turned into a point, alone") << QByteArray("\x02+01.340\r", 9) << -1 << "1.340" << false;
    QTest::newRow("first digit turned into a blank, alone") << QByteArray("\x02+ 23400\r", 9) << -1 << "23.400" << false;
    QTest::newRow("byte dropped, alone") << QByteArray("\x02+02340\r", 8) << -1 << "2.340" << false;
    // the point where the indicator puts it, and nowhere else
    QTest::newRow("point in its place") << QByteArray("\x02+012.340\r", 10) << 3 << "12.340" << true;
    QTest::newRow("point moved") << QByteArray("\x02+01.2340\r", 10) << 3 << "1.234" << false;
    // overload texts
    QTest::newRow("OL") << QByteArray("\x02+    OL\r", 9) << -1 << overload << true;
    QTest::newRow("dashes") << QByteArray("\x02-------\r", 9) << -1 << overload << true;
    QTest::newRow("OVER") << QByteArray("\x02+  OVER\r", 9) << -1 << overload << true;
    QTest::newRow("-OL- reversed order") << QByteArray("\x02+  -LO-\r", 9) << -1 << overload << true;
    QTest::newRow("a weight, then OL") << QByteArray("\x02+012340\r\x02+    OL\r", 18) << -1 << overload << true;
}

void TstScaleFrame::damagedFramesOnceTheFieldIsKnown()
{
    QFETCH(QByteArray, received);
    QFETCH(int, pointDigits);
    QFETCH(QString, reading);
    QFETCH(bool, usual);
    FieldShape known;
    known.PointDigits = pointDigits;
    std::array<bool, 24> filled;
    filled.fill(true);
    const FrameFormat f = fmt(2, 1, pointDigits < 0 ? 6 : 7);
    const ScaleFrames::WindowReading r = ScaleFrames::ReadWindow(windowOf(received), filled, f, FrameLayout{known});
    using Kind = ScaleFrames::WindowReading::Kind;
    QCOMPARE(r.kind == Kind::None ? kNone : r.kind == Kind::Overload ? QStringLiteral("<overload>") : r.reading, reading);
    if (r.kind == Kind::Weight)
        QCOMPARE(r.usualShape, usual);
}

namespace {
// An indicator's frame with status bytes, the weight, the tare, an end byte and a check byte:
// 18 bytes, read with StartTag 2, SpaceNumber 3, ValidNumber 6.
QByteArray statusFrame(const char* weight)
{
    return QByteArray("\x02" "100") + QByteArray(weight) + QByteArray("000000\r\x16");
}

QString fitName(ScaleFrames::FrameFit f)
{
    switch (f) {
    case ScaleFrames::FrameFit::Unknown:
        return QStringLiteral("unknown");
    case ScaleFrames::FrameFit::Whole:
        return QStringLiteral("whole");
    case ScaleFrames::FrameFit::Cut:
        return QStringLiteral("cut");
    case ScaleFrames::FrameFit::Misfit:
        return QStringLiteral("misfit");
    }
    return QString();
}
}

void TstScaleFrame::framesAgainstTheLayout_data()
{
    // what the window's frames read, measured against what the indicator's frames taught: the
    // frame length (0: not known) and its last byte (-1: not known); the line filled positions
    // 1 to `filled`, then paused
    QTest::addColumn<QByteArray>("received");
    QTest::addColumn<int>("filled");
    QTest::addColumn<FrameFormat>("format");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("ending");
    QTest::addColumn<QStringList>("frames"); // "reading fit" of each frame read

    const FrameFormat status = fmt(2, 3, 6, 0, true, 0);
    const QByteArray frame = statusFrame("032500");
    QTest::newRow("whole frame, then the pause") << frame << 18 << status << 18 << -1 << QStringList{"32500 whole"};
    QTest::newRow("whole frame, nothing known") << frame << 18 << status << 0 << -1 << QStringList{"32500 unknown"};
    QTest::newRow("stray start byte before it") << QByteArray("\x02") + frame << 19 << status << 18 << -1 << QStringList{"32500 whole"};
    QTest::newRow("start byte in place of the first status byte")
        << QByteArray("\x02\x02" "00032500000000\r\x16", 18) << 18 << status << 18 << -1 << QStringList{"32500 whole"};
    QTest::newRow("a byte of the weight lost") << QByteArray("\x02" "10003500000000\r\x16", 17) << 17 << status << 18 << -1
                                               << QStringList{"35000 misfit"};
    QTest::newRow("a status byte lost: the tare moves into the weight")
        << QByteArray("\x02" "10032500000000\r\x16", 17) << 17 << status << 18 << -1 << QStringList{"325000 misfit"};
    QTest::newRow("a byte lost, the next frame right after it")
        << (QByteArray("\x02" "10032500000000\r\x16", 17) + frame).left(24) << 24 << status << 18 << -1 << QStringList{"325000 misfit"};
    QTest::newRow("a byte gained") << QByteArray("\x02" "1000032500000000\r\x16", 19) << 19 << status << 18 << -1
                                   << QStringList{"3250 misfit"};
    QTest::newRow("frame cut by the end of the window") << QByteArray(9, 'x') + frame.left(15) << 24 << status << 18 << -1
                                                        << QStringList{"32500 cut"};
    // the last byte, where the indicator's frames always end alike
    const FrameFormat etx = fmt(2, 1, 6, 0, true, 0);
    QTest::newRow("end byte in its place") << QByteArray("\x02+032500000\x03", 12) << 12 << etx << 12 << 3 << QStringList{"32500 whole"};
    QTest::newRow("end byte missing, the frame runs on")
        << QByteArray("\x02+0325000000\x03", 13).left(12) << 12 << etx << 12 << 3 << QStringList{"32500 misfit"};
    // BCD weight bytes equal to the start value: the frames of the indicator's length
    const QByteArray bcd("\x02\x02\x02\x02\x00\x00\x00\r", 8);
    QTest::newRow("BCD, weight bytes 02h") << bcd.repeated(3) << 24 << fmt(2, 0, 3, 1, true, 0) << 8 << 13
                                           << QStringList{"20202 whole", "20202 whole", "20202 whole"};
}

void TstScaleFrame::framesAgainstTheLayout()
{
    QFETCH(QByteArray, received);
    QFETCH(int, filled);
    QFETCH(FrameFormat, format);
    QFETCH(int, length);
    QFETCH(int, ending);
    QFETCH(QStringList, frames);
    std::array<bool, 24> f{};
    for (int i = 0; i < filled; ++i)
        f[size_t(i)] = true;
    FrameLayout known;
    known.Length = length;
    known.Ending = ending;
    QStringList got;
    for (const ScaleFrames::FrameRead& r : ScaleFrames::ReadWindow(windowOf(received.left(filled)), f, format, known).frames) {
        got << r.reading + QLatin1Char(' ') + fitName(r.fit);
        QCOMPARE(r.usual, r.fit != ScaleFrames::FrameFit::Misfit);
    }
    QCOMPARE(got, frames);
}

namespace {
// The first-start-byte reading of a window: the first start byte in positions 1-49, its weight
// bytes (when whole in the received ones), trimmed, reversed, read as a number (retried
// without blanks and NULs; 0 when no number), divided unless it has a point, formatted.
QString firstStartReading(const QByteArray& received, const FrameFormat& f)
{
    const std::array<std::uint8_t, 50> w = windowOf(received);
    for (int i = 1; i <= 49; ++i) {
        if (w[size_t(i - 1)] != f.StartTag)
            continue;
        if (50 - i - f.SpaceNumber < f.ValidNumber)
            return kNone;
        // a weight cut off by the end of the received bytes reads right only by chance
        if (i + f.SpaceNumber + f.ValidNumber > 24)
            return kNone;
        QString text = ScaleFrames::WeightText(w.data() + i + f.SpaceNumber, f.ValidNumber, f.StoreFormat);
        while (!text.isEmpty() && text.back().unicode() <= 32)
            text.chop(1);
        while (!text.isEmpty() && text.front().unicode() <= 32)
            text.remove(0, 1);
        if (!f.Serial)
            std::reverse(text.begin(), text.end());
        bool ok = false;
        double v = text.toFloat(&ok);
        if (!ok)
            v = QString(text).remove(QChar(' ')).remove(QChar(u'\0')).toFloat(&ok);
        if (!ok)
            v = 0;
        if (!text.contains(QChar('.')))
            v /= std::pow(10.0, f.Decimal);
        return QString::number(v, 'f', f.Decimal);
    }
    return kNone;
}

FrameFormat formatOf(const IndicatorFormat& i)
{
    return fmt(i.startTag, i.spaceNumber, i.validNumber, i.storeFormat, i.serial, i.decimals);
}
}

void TstScaleFrame::formatsReadOnACleanLine_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<FrameFormat>("format");
    QTest::addColumn<QString>("reading");

    auto simulated = [](const char* name, IndicatorFormat i, double weight, const char* reading) {
        QVERIFY(IndicatorFrames::check(i).isEmpty());
        QTest::newRow(name) << IndicatorFrames::frame(i, weight) << formatOf(i) << QString::fromLatin1(reading);
    };
    IndicatorFormat ascii;
    simulated("ASCII, sign skipped", ascii, 12.34, "12.340");
    IndicatorFormat negative;
    negative.frameLength = 12;
    simulated("ASCII, negative, sign in the field", negative, -1.234, "-1.234");
    IndicatorFormat reversed;
    reversed.frameLength = 18;
    reversed.serial = false;
    simulated("ASCII reversed, 18 bytes", reversed, 25.18, "25.180");
    IndicatorFormat point;
    point.point = true;
    point.validNumber = 7;
    simulated("ASCII with its point", point, 12.34, "12.340");
    IndicatorFormat bcd;
    bcd.storeFormat = 1;
    bcd.startTag = 0xFF;
    bcd.spaceNumber = 0;
    bcd.validNumber = 3;
    bcd.frameLength = 8;
    simulated("BCD, start FFh", bcd, 1.234, "1.234");
    IndicatorFormat bcdReversed = bcd;
    bcdReversed.serial = false;
    simulated("BCD reversed", bcdReversed, 1.234, "1.234");
    IndicatorFormat bcdStart2 = bcd;
    bcdStart2.startTag = 2;
    bcdStart2.frameLength = 0;
    simulated("BCD, start 02h, a weight byte 02h", bcdStart2, 0.2, "0.200");
    simulated("BCD, start 02h, a weight byte 02h, heavier", bcdStart2, 20.202, "20.202");

    QTest::newRow("reversed with its point, start '='") << QByteArray("=043.210") << fmt('=', 0, 7, 0, false) << "12.340";
    QTest::newRow("blank-padded field") << QByteArray("\x02+  1234\r") << fmt(2, 1, 6) << "1.234";
    // the start value among the skipped bytes
    QTest::newRow("start byte repeated") << QByteArray("\x02\x02+123400\r") << fmt(2, 2, 6) << "123.400";
    QTest::newRow("start byte three times") << QByteArray("\x02\x02\x02" "123400\r") << fmt(2, 2, 6) << "123.400";
    QTest::newRow("status byte equal to the start byte") << QByteArray("\x02" "1\x02 123400\r") << fmt(2, 3, 6) << "123.400";
    QTest::newRow("start value after the weight") << QByteArray("\x02+123400\x02\r") << fmt(2, 1, 6) << "123.400";
}

void TstScaleFrame::formatsReadOnACleanLine()
{
    QFETCH(QByteArray, frame);
    QFETCH(FrameFormat, format);
    QFETCH(QString, reading);
    const QByteArray stream = frame.repeated(80 / int(frame.size()) + 4);
    // the window beginning with a frame reads it
    QCOMPARE(ScaleFrames::ParseWindow(windowOf(stream.left(24)), format).value_or(kNone), reading);
    // every window the first-start-byte reading reads right still reads right
    int partRight = 0;
    for (int offset = 0; offset < frame.size(); ++offset) {
        const QByteArray w = stream.mid(offset, 24);
        if (firstStartReading(w, format) != reading)
            continue;
        ++partRight;
        QVERIFY2(ScaleFrames::ParseWindow(windowOf(w), format) == reading, qPrintable(QStringLiteral("offset %1").arg(offset)));
    }
    QVERIFY(partRight > 0);

    // through the reader, windows as a line gives them (each begins where the purge left the
    // stream): only the right weight is ever shown, and it is shown
    TjlNodeStruct config;
    TjlPortStruct& b = config.Ports[1];
    b.ReceiveNumber = 8;
    b.StartTag = std::uint8_t(format.StartTag);
    b.SpaceNumber = std::uint8_t(format.SpaceNumber);
    b.ValidNumber = std::uint8_t(format.ValidNumber);
    b.StoreFormat = std::uint8_t(format.StoreFormat);
    b.Serial = format.Serial;
    b.Decimal = std::uint8_t(format.Decimal);
    ScaleFrameState state;
    ScaleReader reader(1, state, config);
    QStringList shown;
    reader.setDisplay([&](const QString& r) { shown << r; });
    int offset = 0;
    for (int k = 0; k < 4 * frame.size(); ++k) {
        const QByteArray w = stream.mid(offset, 24);
        for (int c = 0; c < 3; ++c)
            reader.receiveData(w.mid(8 * c, 8));
        offset = (offset + 24 + k % 3) % int(frame.size()); // the purge drops 0 to 2 bytes
    }
    QVERIFY(!shown.isEmpty());
    for (const QString& r : shown)
        QCOMPARE(r, reading);
}

void TstScaleFrame::chunksFillTheWindowInThirds()
{
    ScaleFrameState s;
    QVERIFY(!ScaleFrames::AssembleChunk(s, "ABCDEFGH"));
    QCOMPARE(s.ChunkCount, 1);
    QVERIFY(!ScaleFrames::AssembleChunk(s, "IJKLMNOP"));
    QVERIFY(ScaleFrames::AssembleChunk(s, "QRSTUVWX"));
    QCOMPARE(s.ChunkCount, 0);
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(s.FrameWindow.data()), 24), QByteArray("ABCDEFGHIJKLMNOPQRSTUVWX"));
    QVERIFY(std::all_of(s.FrameWindow.begin() + 24, s.FrameWindow.end(), [](std::uint8_t b) { return b == 0; }));
    // the next cycle overwrites the window from position 1
    QVERIFY(!ScaleFrames::AssembleChunk(s, "abcdefgh"));
    QCOMPARE(char(s.FrameWindow[0]), 'a');
    QCOMPARE(char(s.FrameWindow[8]), 'I');
    // a new screen starts a new cycle
    ScaleFrames::ClearReceiveState(s);
    QCOMPARE(s.ChunkCount, 0);
}

void TstScaleFrame::shortAndLongChunks()
{
    ScaleFrameState s;
    ScaleFrames::AssembleChunk(s, "ABCDEFGH");
    ScaleFrames::AssembleChunk(s, "IJKLMNOP");
    ScaleFrames::AssembleChunk(s, "QRSTUVWX");
    ScaleFrames::AssembleChunk(s, "abcdefgh");
    // a short chunk fills only its own bytes: nothing of the window before stays in its 8 places
    ScaleFrames::AssembleChunk(s, "12");
    // only the first 8 bytes of a long chunk enter the window
    QVERIFY(ScaleFrames::AssembleChunk(s, QByteArray(60, 'z')));
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(s.FrameWindow.data()), 25),
             QByteArray("abcdefgh12\0\0\0\0\0\0zzzzzzzz\0", 25));
    for (int i = 0; i < 24; ++i)
        QVERIFY2(s.FrameFilled[size_t(i)] == !(i >= 10 && i < 16), qPrintable(QString::number(i)));
}

void TstScaleFrame::bytesOfAnEarlierWindowAreNotRead()
{
    FrameFormat f = fmt(2, 1, 6);
    ScaleFrameState s;
    ScaleFrames::AssembleChunk(s, QByteArray("\x02+087654", 8));
    ScaleFrames::AssembleChunk(s, QByteArray("0\r\x02+0876", 8));
    QVERIFY(ScaleFrames::AssembleChunk(s, QByteArray("540\r\x02+08", 8)));
    QCOMPARE(ScaleFrames::ParseWindow(s.FrameWindow, s.FrameFilled, f).value_or(kNone), QStringLiteral("87.654"));
    // next window: a short chunk "\x02+01" then idle; the rest of the frame comes later
    ScaleFrames::AssembleChunk(s, QByteArray("\x02+01", 4));
    ScaleFrames::AssembleChunk(s, QByteArray("2340\r\x02+0", 8));
    QVERIFY(ScaleFrames::AssembleChunk(s, QByteArray("12340\r", 6)));
    // the first frame is cut by the gap: with the earlier window's "7654" in its places it would
    // read 17.654; it is passed over and the next whole frame read
    QCOMPARE(ScaleFrames::ParseWindow(s.FrameWindow, s.FrameFilled, f).value_or(kNone), QStringLiteral("12.340"));
    // a window with nothing whole in it gives nothing
    ScaleFrames::AssembleChunk(s, QByteArray("\x02+01", 4));
    ScaleFrames::AssembleChunk(s, QByteArray("23", 2));
    QVERIFY(ScaleFrames::AssembleChunk(s, QByteArray("40\r", 3)));
    QCOMPARE(ScaleFrames::ParseWindow(s.FrameWindow, s.FrameFilled, f).value_or(kNone), kNone);
}

void TstScaleFrame::stabilityCount()
{
    ScaleFrameState s;
    QCOMPARE(ScaleFrames::CountStability(s, "12.340"), 1);
    QCOMPARE(ScaleFrames::CountStability(s, "12.340"), 2);
    QCOMPARE(ScaleFrames::CountStability(s, "12.340"), 3);
    QCOMPARE(ScaleFrames::CountStability(s, "12.360"), 1);
    QCOMPARE(s.Reading, QStringLiteral("12.360"));
    // exact text: the same weight with other decimals is another reading
    QCOMPARE(ScaleFrames::CountStability(s, "12.36"), 1);
}

namespace {
struct ReaderFixture {
    TjlNodeStruct config;
    ScaleFrameState state;
    FakeSerialChannel port;
    ScaleReader reader{1, state, config};
    QStringList shown;
    QList<int> hooked;
    explicit ReaderFixture(int idleGapMs = 100)
    {
        TjlPortStruct& b = config.Ports[1];
        b.ReceiveNumber = 8;
        b.StartTag = 2;
        b.SpaceNumber = 1;
        b.ValidNumber = 6;
        b.StoreFormat = 0;
        b.Serial = true;
        b.Decimal = 3;
        reader.setPort(&port);
        reader.setDisplay([this](const QString& r) { shown << r; });
        reader.setAfterWindow([this](int scale) { hooked << state.StableCount * 10 + scale; });
        SerialSettings line;
        line.readIntervalMs = idleGapMs;
        port.open(line);
    }
};

QByteArray stream(const QByteArray& frame, int bytes)
{
    QByteArray s;
    while (s.size() < bytes)
        s += frame;
    return s.left(bytes);
}
}

void TstScaleFrame::readerPurgesShowsCountsAndHooks()
{
    ReaderFixture f;
    const QByteArray frame("\x02+012340\r\n", 10);
    // frames as a line sends them, each a burst (chunks of 8 and 2): the window the third chunk
    // completes ends in the second frame, whose rest stays for the next window; the first three
    // frames of a clean line give its first reading
    for (int k = 0; k < 3; ++k) {
        QVERIFY(f.shown.isEmpty());
        QVERIFY(f.hooked.isEmpty());
        f.port.deliverStream(frame);
    }
    QCOMPARE(f.shown, QStringList{"12.340"});
    QCOMPARE(f.state.StableCount, 1);
    QCOMPARE(f.hooked, QList<int>{11});
    QCOMPARE(f.port.purges(), 0);
    // a backlog (a window's worth and more waiting when a window is complete) is purged; every
    // window that gives the weight on display counts
    f.port.deliverStream(frame);
    f.port.deliverStream(stream(frame, 70)); // 62 bytes wait when its first chunk ends the window
    QCOMPARE(f.port.purges(), 1);
    QCOMPARE(f.shown, (QStringList{"12.340", "12.340"}));
    QCOMPARE(f.hooked, (QList<int>{11, 21}));
    // a window without a start byte changes nothing and runs no hook
    f.port.deliverStream(QByteArray(24, '0'));
    QCOMPARE(f.shown.size(), 2);
    QCOMPARE(f.hooked.size(), 2);
    QCOMPARE(f.state.StableCount, 2);
    // scale 2 takes its own block, decimals from block 1
    ScaleFrameState s2;
    f.config.Ports[2] = f.config.Ports[1];
    f.config.Ports[2].Decimal = 0;
    f.config.Ports[1].Decimal = 2;
    ScaleReader r2(2, s2, f.config);
    QString shown2;
    r2.setDisplay([&](const QString& r) { shown2 = r; });
    for (int k = 0; k < 9; ++k)
        r2.receiveData(stream(frame, 24).mid(8 * (k % 3), 8));
    QCOMPARE(shown2, QStringLiteral("123.40"));
}

Q_DECLARE_METATYPE(IndicatorFormat)

void TstScaleFrame::cleanLineLosesNoFrame_data()
{
    // indicators sending 10 frames a second, each frame a burst of its own (chunks of 8, the
    // rest after the idle gap)
    QTest::addColumn<IndicatorFormat>("format");
    QTest::newRow("13 bytes, a weight of 7 digits: the window ends inside the second frame")
        << IndicatorFormat{.startTag = 2, .spaceNumber = 1, .validNumber = 7, .decimals = 0, .frameLength = 13, .endByte = 0x0D};
    QTest::newRow("9 bytes: ends inside the second frame's end byte") << IndicatorFormat{.startTag = 2, .spaceNumber = 1, .validNumber = 6, .decimals = 0, .endByte = 0x0D};
    QTest::newRow("12 bytes") << IndicatorFormat{.startTag = 2, .spaceNumber = 1, .validNumber = 6, .decimals = 0, .frameLength = 12, .endByte = 0x03};
    QTest::newRow("18 bytes, status and tare") << IndicatorFormat{.startTag = 2, .spaceNumber = 3, .validNumber = 6, .decimals = 0, .frameLength = 18, .endByte = 0x0D};
    QTest::newRow("8 bytes reversed, no end byte") << IndicatorFormat{.startTag = '=', .spaceNumber = 0, .validNumber = 7, .serial = false, .decimals = 0, .endByte = -1};
    QTest::newRow("BCD, 8 bytes") << IndicatorFormat{.startTag = 2, .spaceNumber = 0, .validNumber = 3, .storeFormat = 1, .decimals = 0, .frameLength = 8, .endByte = 0x0D};
    QTest::newRow("BCD, 18 bytes") << IndicatorFormat{.startTag = 2, .spaceNumber = 2, .validNumber = 4, .storeFormat = 1, .decimals = 0, .frameLength = 18, .endByte = 0x0D};
}

void TstScaleFrame::cleanLineLosesNoFrame()
{
    // Each frame a burst, as an indicator sends it: the rest of the frame a window ends in is
    // what the line sends now, not a backlog: it is not purged, and that frame is read from
    // both windows. The first three frames give the first reading, whatever the frame; then
    // every window shows the weight, and no frame is ever dropped.
    QFETCH(IndicatorFormat, format);
    ReaderFixture f;
    f.config = IndicatorConfig(format);
    const QByteArray frame = IndicatorFrames::frame(format, 32500);
    int sent = 0;
    while (f.shown.isEmpty() && sent < 10) {
        f.port.deliverStream(frame);
        ++sent;
    }
    QCOMPARE(f.shown, QStringList{"32500"});
    QCOMPARE(sent, ScaleReader::kCleanStartFrames);
    const qint64 first = f.reader.windowCount();
    // a take waits for a fourth frame that gives it (three frames alike may be one damage)
    QVERIFY(!f.reader.freshWeight());
    for (int k = 0; k < 3 && !f.reader.freshWeight(); ++k) // (the next window)
        f.port.deliverStream(frame);
    QCOMPARE(f.reader.freshWeight().value_or(-1), 32500.0);
    for (int k = 0; k < 30; ++k)
        f.port.deliverStream(frame);
    QCOMPARE(f.reader.freshWeight().value_or(-1), 32500.0);
    QCOMPARE(f.port.purges(), 0);
    QCOMPARE(f.shown, QStringList(f.shown.size(), QStringLiteral("32500")));
    QCOMPARE(qint64(f.shown.size()), f.reader.windowCount() - first + 1);
    QCOMPARE(qint64(f.state.StableCount), f.reader.windowCount() - first + 1);
}

void TstScaleFrame::frameAcrossTwoWindows()
{
    // 13-byte frames with a weight of 7 digits: the first window ends inside the second frame
    const QByteArray frame("\x02+0032507000\r", 13);
    const FrameFormat f = fmt(2, 1, 7, 0, true, 0);
    ScaleFrameState s;
    ScaleFrames::AssembleChunk(s, frame.left(8));
    ScaleFrames::AssembleChunk(s, frame.mid(8));
    QVERIFY(ScaleFrames::AssembleChunk(s, frame.left(8)));
    const ScaleFrames::WindowReading first = ScaleFrames::ReadWindow(s.FrameWindow, s.FrameFilled, f);
    QCOMPARE(first.frames.size(), 1);
    QCOMPARE(first.cutAt, 17);
    QCOMPARE(first.passedOver, 0);
    const QByteArray head = frame.left(8);
    // the next window begins with the rest of it: read whole
    ScaleFrames::AssembleChunk(s, frame.mid(8));
    ScaleFrames::AssembleChunk(s, frame.left(8));
    QVERIFY(ScaleFrames::AssembleChunk(s, frame.mid(8)));
    int tail = -1;
    std::optional<ScaleFrames::FrameRead> across = ScaleFrames::ReadAcross(head, s.FrameWindow, s.FrameFilled, f, {}, &tail);
    QVERIFY(across);
    QCOMPARE(across->reading, QStringLiteral("32507"));
    QCOMPARE(across->length, 13);
    QCOMPARE(tail, 5);
    // a byte lost between the two windows (the weight's last digit) reads another weight, but
    // the frame is shorter than the indicator's: the reader takes nothing from it
    ScaleFrames::AssembleChunk(s, frame.mid(9));
    ScaleFrames::AssembleChunk(s, frame.left(8));
    QVERIFY(ScaleFrames::AssembleChunk(s, frame.mid(8)));
    across = ScaleFrames::ReadAcross(head, s.FrameWindow, s.FrameFilled, f, {}, &tail);
    QVERIFY(!across || across->length != 13);
    FrameLayout known;
    known.Length = 13;
    known.Ending = 0x0D;
    QVERIFY(!ScaleFrames::ReadAcross(head, s.FrameWindow, s.FrameFilled, f, known, &tail));
}

void TstScaleFrame::damageAlikeIsNotShown_data()
{
    // 8-byte frames, each a chunk of its own (three a window): a damage that reads another
    // weight comes back alike after one frame of the right weight (twice within six frames);
    // a first reading needs four frames in a row, none of another weight between them (the
    // line is not clean: its first frame is not damaged alike)
    QTest::addColumn<QStringList>("weights"); // the frames' weights, in turn
    // the first three frames alike, but with a blank where the last digit was: no clean line
    // gives that field
    QTest::newRow("the first three frames, a blank at the end")
        << QStringList{"03250 ", "03250 ", "03250 ", "032500", "032500", "032500"};
    QTest::newRow("three and three")
        << QStringList{"032500", "023500", "023500", "023500", "032500", "023500", "023500", "023500", "032500"};
    QTest::newRow("two and two") << QStringList{"023500", "023500", "032500", "023500", "023500", "032500"};
    QTest::newRow("three and two, then three") << QStringList{"032500", "035200", "035200", "035200", "032500", "035200",
                                                             "035200", "032500", "035200", "035200", "035200"};
}

void TstScaleFrame::damageAlikeIsNotShown()
{
    QFETCH(QStringList, weights);
    ReaderFixture f;
    f.config.Ports[1].Decimal = 0;
    for (int k = 0; k < 3 * 8; ++k) // whole windows of the pattern, over and over
        f.port.deliver(QByteArray("\x02+") + weights[k % weights.size()].toLatin1());
    QCOMPARE(f.shown, QStringList());
    // four frames in a row of the right weight give it
    for (int k = 0; k < 6; ++k)
        f.port.deliver(QByteArray("\x02+032500"));
    QVERIFY(!f.shown.isEmpty());
    QCOMPARE(f.shown, QStringList(f.shown.size(), QStringLiteral("32500")));
}

void TstScaleFrame::damageAlikeTeachesNoFrameLength()
{
    // 12-byte frames; a byte of the filler lost on three frames, then again on three after one
    // whole frame: they read the weight, but the frame length is learnt from seven of nine
    // frames, so the whole frames never become the ones that differ
    ReaderFixture f;
    const IndicatorFormat format{.startTag = 2, .spaceNumber = 1, .validNumber = 6, .decimals = 0, .frameLength = 12, .endByte = 0x03};
    f.config = IndicatorConfig(format);
    const QByteArray frame = IndicatorFrames::frame(format, 32500);
    QByteArray shorter = frame;
    shorter.remove(9, 1);
    for (const QByteArray& sent : {frame, frame, frame, frame, shorter, shorter, shorter, frame, shorter, shorter, shorter})
        f.port.deliverStream(sent);
    QCOMPARE(f.shown.value(0), QStringLiteral("32500"));
    QVERIFY2(f.state.Layout.Length != 11, "the frames with a byte lost taught their length");
    // (a frame the window ends in gives no length: about every other one does)
    for (int k = 0; k < 18; ++k)
        f.port.deliverStream(frame);
    QCOMPARE(f.state.Layout.Length, 12);
    QCOMPARE(f.shown, QStringList(f.shown.size(), QStringLiteral("32500")));
}

void TstScaleFrame::readerKeepsReadingAcrossScreens()
{
    // the reading and the count belong to the run, not to one opening of the screen
    ScaleFrame1 = ScaleFrameState();
    TjlNodeStruct config;
    config.Ports[1].StartTag = 2;
    config.Ports[1].SpaceNumber = 1;
    config.Ports[1].ValidNumber = 6;
    config.Ports[1].Serial = true;
    config.Ports[1].Decimal = 3;
    const QByteArray window("\x02+012340\r\n\x02+012340\r\n\x02+01", 24);
    {
        // two windows (four frames) teach the reader the indicator's field and give the first
        // reading
        ScaleReader first(1, ScaleFrameOf(1), config);
        for (int k = 0; k < 6; ++k)
            first.receiveData(window.mid(8 * (k % 3), 8));
        QCOMPARE(ScaleFrame1.StableCount, 1);
        QVERIFY(ScaleFrame1.Layout.Shape.has_value());
    }
    // the next opening of the screen counts on from there
    ScaleReader second(1, ScaleFrameOf(1), config);
    ScaleFrames::ClearReceiveState(ScaleFrameOf(1));
    for (int k = 0; k < 6; ++k)
        second.receiveData(window.mid(8 * (k % 3), 8));
    QCOMPARE(ScaleFrame1.StableCount, 2);
    QCOMPARE(ScaleFrame1.Reading, QStringLiteral("12.340"));
}

void TstScaleFrame::hookErrorIsShownAfterTheReading()
{
    ReaderFixture f;
    ScriptedBoxes boxes;
    boxes.expect(QStringLiteral("'' is not a valid floating point value"));
    f.reader.setAfterWindow([](int) { throw std::runtime_error("'' is not a valid floating point value"); });
    for (int k = 0; k < 2; ++k)
        f.port.deliverStream(QByteArray("\x02+012340\r\n\x02+012340\r\n\x02+01", 24));
    QCOMPARE(f.shown, QStringList{"12.340"});
    VERIFY_BOXES(boxes);
}

namespace {
const QByteArray k12340("\x02+012340\r", 9);
const QByteArray k12360("\x02+012360\r", 9);
const QDateTime kMorning(QDate(2024, 3, 15), QTime(9, 0));

// The reader of `f` has shown 12.340 (the first reading: two windows of two frames).
void showWeight(ReaderFixture& f)
{
    for (int k = 0; k < 2; ++k)
        f.port.deliverStream(stream(k12340, 24));
    QCOMPARE(f.shown, QStringList{"12.340"});
}
}

void TstScaleFrame::readingNeedsTwoWindowsInARow()
{
    ReaderFixture f;
    showWeight(f);
    // one window with another weight is not shown, and the next window of the weight on display
    // is read and counted
    f.port.deliverStream(stream(QByteArray("\x02+012350\r", 9), 24));
    f.port.deliverStream(QByteArray("xxxxxx\x02+002340\rxxxxxxxxx", 24)); // a damaged frame alone
    QCOMPARE(f.shown.size(), 1);
    f.port.deliverStream(stream(k12340, 24));
    QCOMPARE(f.shown, (QStringList{"12.340", "12.340"}));
    QCOMPARE(f.state.StableCount, 2);
    // the load changes: the new weight is shown once seven of the last nine frames gave it (the
    // fourth window of two frames); until then the display keeps the old weight and a take
    // refuses
    for (int k = 0; k < 3; ++k) {
        f.port.deliverStream(stream(k12360, 24));
        QCOMPARE(f.shown.size(), 2);
        QVERIFY(!f.reader.freshWeight());
    }
    f.port.deliverStream(stream(k12360, 24));
    QCOMPARE(f.shown, (QStringList{"12.340", "12.340", "12.360"}));
    QCOMPARE(f.state.StableCount, 1);
    QCOMPARE(f.reader.freshReading().value_or(kNone), QStringLiteral("12.360"));
    QCOMPARE(f.reader.freshWeight().value_or(-1), 12.36);
}

void TstScaleFrame::overloadEmptiesTheDisplayAtOnce()
{
    ReaderFixture f;
    showWeight(f);
    QCOMPARE(f.reader.freshReading().value_or(kNone), QStringLiteral("12.340"));
    f.port.deliverStream(stream(QByteArray("\x02+    OL\r", 9), 24));
    QCOMPARE(f.shown.constLast(), QString());
    QCOMPARE(f.state.Reading, QString());
    QCOMPARE(f.state.StableCount, 0);
    QVERIFY(!f.reader.freshReading());
    QVERIFY2(f.reader.problem().contains(QStringLiteral("超载")), qPrintable(f.reader.problem()));
    // the weight comes back: shown by the second window, as any new reading
    f.port.deliverStream(stream(k12340, 24));
    QCOMPARE(f.shown.constLast(), QString());
    QVERIFY(!f.reader.freshReading());
    f.port.deliverStream(stream(k12340, 24));
    QCOMPARE(f.shown.constLast(), QStringLiteral("12.340"));
    QCOMPARE(f.reader.problem(), QString());
    QCOMPARE(f.reader.freshReading().value_or(kNone), QStringLiteral("12.340"));
}

void TstScaleFrame::takeUsesOnlyAFreshReading()
{
    PinnedClock clock(kMorning);
    ReaderFixture f; // idle gap 100 ms: a pause is 300 ms without a chunk
    showWeight(f);
    // the indicator sends frames whose weight is no number: the display keeps the weight, but
    // after two such windows it is no longer current
    const QByteArray noNumber = stream(QByteArray("\x02+0A1.C.\r", 9), 24);
    f.port.deliverStream(noNumber);
    QCOMPARE(f.reader.freshReading().value_or(kNone), QStringLiteral("12.340"));
    f.port.deliverStream(noNumber);
    QVERIFY(!f.reader.freshReading());
    QCOMPARE(f.shown.constLast(), QStringLiteral("12.340"));
    f.port.deliverStream(stream(k12340, 24));
    QCOMPARE(f.reader.freshReading().value_or(kNone), QStringLiteral("12.340"));
    // the line goes silent
    clock.set(kMorning.addMSecs(250));
    QCOMPARE(f.reader.freshReading().value_or(kNone), QStringLiteral("12.340"));
    clock.set(kMorning.addMSecs(350));
    QVERIFY(!f.reader.freshReading());
    QVERIFY(!f.reader.freshWeight());
}

void TstScaleFrame::linePauseStartsANewWindow()
{
    PinnedClock clock(kMorning);
    ReaderFixture f;
    showWeight(f);
    // two chunks of a window, then the line pauses and the truck drives off meanwhile
    const QByteArray before = stream(k12340, 24);
    f.port.deliver(before.mid(0, 8));
    f.port.deliver(before.mid(8, 8));
    clock.set(kMorning.addSecs(5));
    QVERIFY(!f.reader.freshReading());
    QStringList after;
    connect(&f.reader, &ScaleReader::readingShown, this, [&](int, const QString& r) {
        if (!r.isEmpty())
            after << r;
    });
    // the chunks from before the pause make no window with the new bytes: the weight from
    // before the pause is never shown again, the new one once its frames confirm it
    for (int k = 0; k < 4 && after.isEmpty(); ++k) {
        QVERIFY(!f.reader.freshReading());
        f.port.deliverStream(stream(QByteArray("\x02+000000\r", 9), 24));
    }
    QCOMPARE(after, QStringList{"0.000"});
    QCOMPARE(f.reader.freshReading().value_or(kNone), QStringLiteral("0.000"));
}

void TstScaleFrame::slowIndicatorStillReads()
{
    // 10-byte frames five times a second on a line with a 20 ms idle gap: each frame comes as a
    // chunk of 8 and, after the idle gap, one of 2; then the line rests 178 ms
    PinnedClock clock(kMorning);
    ReaderFixture f(20);
    const QByteArray frame("\x02+012340\r\n", 10);
    QDateTime t = kMorning;
    for (int k = 0; k < 15; ++k) {
        f.port.deliver(frame.left(8));
        t = t.addMSecs(22);
        clock.set(t);
        f.port.deliver(frame.mid(8));
        t = t.addMSecs(178);
        clock.set(t);
    }
    QVERIFY(f.shown.size() >= 2);
    for (const QString& r : f.shown)
        QCOMPARE(r, QStringLiteral("12.340"));
}

namespace {
// A reader of 18-byte frames with status bytes and a tare, at 10 frames a second: each frame a
// burst of its own, 100 ms after the one before.
struct StatusLine : ReaderFixture {
    PinnedClock clock{kMorning};
    int frames = 0;
    StatusLine()
        : ReaderFixture(50)
    {
        config.Ports[1].SpaceNumber = 3;
        config.Ports[1].Decimal = 0;
    }
    void send(const QByteArray& frame)
    {
        clock.set(kMorning.addMSecs(100 * ++frames));
        port.deliverStream(frame);
    }
};
}

void TstScaleFrame::strayStartByteNeverReadsATenth()
{
    // A start byte just before a frame, frame after frame: the frame it stands before is read,
    // never the one that begins at it (3250 for 32500), whether the indicator's frames are known
    // yet or not.
    StatusLine line;
    const QByteArray frame = statusFrame("032500");
    const QByteArray stray = QByteArray("\x02") + frame;
    for (int k = 0; k < 6; ++k)
        line.send(stray);
    QVERIFY(line.shown.isEmpty());
    // nine frames: seven of them teach the frame's length
    for (int k = 0; k < 9; ++k)
        line.send(frame);
    QCOMPARE(line.shown.constLast(), QStringLiteral("32500"));
    QCOMPARE(line.state.Layout.Length, 18);
    for (int k = 0; k < 3; ++k) {
        line.send(stray);
        QCOMPARE(line.shown.constLast(), QStringLiteral("32500"));
        QCOMPARE(line.reader.freshWeight().value_or(-1), 32500.0);
    }
    QCOMPARE(line.shown, QStringList(line.shown.size(), QStringLiteral("32500")));
}

void TstScaleFrame::wrongLessonIsUnlearnt_data()
{
    // a lesson that does not fit the indicator's frames (damaged frames taught it, or the
    // indicator was set up anew): its frames, all alike, teach the right one
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("ending");
    QTest::addColumn<int>("trailingBlanks");
    QTest::newRow("a byte too short") << 17 << -1 << 0;
    QTest::newRow("a byte too long") << 19 << -1 << 0;
    QTest::newRow("another end byte") << 18 << 0x0D << 0;
    QTest::newRow("an end byte read into the weight") << 0 << -1 << 1;
}

void TstScaleFrame::wrongLessonIsUnlearnt()
{
    QFETCH(int, length);
    QFETCH(int, ending);
    QFETCH(int, trailingBlanks);
    StatusLine line;
    FieldShape shape;
    shape.TrailingBlanks = trailingBlanks;
    line.state.Layout.Shape = shape;
    line.state.Layout.Length = length;
    line.state.Layout.Ending = ending;
    const QByteArray frame = statusFrame("032500");
    int sent = 0;
    while (line.shown.isEmpty() && sent < 20) {
        line.send(frame);
        ++sent;
    }
    QCOMPARE(line.shown, QStringList{"32500"});
    QCOMPARE(sent, ScaleReader::kRelearnFrames);
    QCOMPARE(line.state.Layout.Length, 18);
    QCOMPARE(line.state.Layout.Shape->TrailingBlanks, 0);
    // the frames fit again: each window shows and counts the weight
    line.send(frame);
    QCOMPARE(line.shown, (QStringList{"32500", "32500"}));
    QCOMPARE(line.state.StableCount, 2);
}

void TstScaleFrame::framesKeepTheLineRead_data()
{
    // Windows of three 8-byte frames, each frame a chunk of its own, whose frames never all
    // agree: while they keep coming, the line is read (no "收不到有效的重量数据"), and a window
    // that gives nothing contradicts nothing.
    QTest::addColumn<QStringList>("weights"); // the frames' weights, in turn
    QTest::addColumn<QString>("shown");       // on display at the end ("": the load moves)
    // (a first reading needs four frames in a row without one of another weight between them:
    // once in the nine frames)
    QTest::newRow("a damaged frame in most windows")
        << QStringList{"032500", "032500", "035200", "032500", "032500", "032500", "032500", "023500", "032500"} << "32500";
    QStringList ramp;
    for (int w = 35700; w > 0; w -= 900)
        ramp << QStringLiteral("%1").arg(w, 6, 10, QLatin1Char('0'));
    QTest::newRow("a load that moves") << ramp << "";
}

void TstScaleFrame::framesKeepTheLineRead()
{
    QFETCH(QStringList, weights);
    QFETCH(QString, shown);
    PinnedClock clock(kMorning);
    ReaderFixture f(50);
    f.config.Ports[1].Decimal = 0;
    f.reader.setNoReadingTimeout(1000);
    f.reader.portOpened();
    QStringList problems;
    // real time passes for the reader's watch: about 2.5 s of frames, 30 ms apart
    for (int k = 0; k < 81; ++k) {
        clock.set(kMorning.addMSecs(100 * k));
        f.port.deliver(QByteArray("\x02+") + weights[k % weights.size()].toLatin1());
        if (k % 3 == 2)
            f.port.deliverStream(QByteArray(24, 'x')); // then a window without a frame
        QTest::qWait(30);
        if (!f.reader.problem().isEmpty())
            problems << f.reader.problem();
    }
    QCOMPARE(problems, QStringList());
    QVERIFY(!f.shown.isEmpty());
    QCOMPARE(f.shown.constLast(), shown);
    QCOMPARE(f.reader.moving(), shown.isEmpty());
}

QTEST_MAIN(TstScaleFrame)
#include "tst_scaleframe.moc"
