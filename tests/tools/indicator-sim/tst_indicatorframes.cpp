/*
 * Tests the indicator simulator from both sides. It turns weights into digit text and frames,
 * checks that the weighing side's chunk assembly and window parser read those frames back from any
 * starting offset, checks how weight profiles change over time, and checks what line damages do to
 * frames. The ascii and bcd helpers build the IndicatorFormat rows that each data function hands
 * to its test through QFETCH. The window test connects the two sides by copying the simulator's
 * IndicatorFormat fields into the parser's FrameFormat.
 */
#include "tools/indicator-sim/indicatorframe.h"
#include "tools/indicator-sim/linedamage.h"
#include "tools/indicator-sim/weightprofile.h"
#include "weylan/weighing/scaleframe.h"

#include <QtTest>

// QTest columns and QFETCH need a registered metatype, so this lets an IndicatorFormat travel in a
// data row.
Q_DECLARE_METATYPE(IndicatorFormat)

namespace {
// Sets only the frame length and byte order; every other field keeps the default of
// IndicatorFormat.
IndicatorFormat ascii(int length, bool serial = true)
{
    IndicatorFormat f;
    f.frameLength = length;
    f.serial = serial;
    return f;
}

// storeFormat 1 is the case swappedDigits reads through toHex, so each byte of the weight field
// carries two digits; the field is validNumber bytes long after spaceNumber skipped bytes.
IndicatorFormat bcd(int space, int valid, bool serial, int length = 0)
{
    IndicatorFormat f;
    f.storeFormat = 1;
    f.startTag = 0xFF;
    f.spaceNumber = space;
    f.validNumber = valid;
    f.serial = serial;
    f.frameLength = length;
    return f;
}
}

class TstIndicatorFrames : public QObject {
    Q_OBJECT
private slots:
    void weightText_data();
    void weightText();
    void everyWindowOfTheStreamReadsTheWeightOrNothing_data();
    void everyWindowOfTheStreamReadsTheWeightOrNothing();
    void profiles();
    void swappedDigits_data();
    void swappedDigits();
    void damageLastsItsFrames_data();
    void damageLastsItsFrames();
};

// Worked rows: 12.34 becomes "012340" (six digits, three of them decimals); 1234.5 would need
// seven digits, 1234500, and keeps the last six, "234500"; bcd with three valid bytes gives 3 × 2
// = 6 digits, "001234".
void TstIndicatorFrames::weightText_data()
{
    QTest::addColumn<IndicatorFormat>("format");
    QTest::addColumn<double>("weight");
    QTest::addColumn<QString>("text");
    QTest::newRow("ascii") << ascii(0) << 12.34 << "012340";
    QTest::newRow("negative") << ascii(0) << -1.5 << "-01500";
    IndicatorFormat point = ascii(0);
    point.point = true;
    point.validNumber = 7;
    QTest::newRow("with point") << point << 3.5 << "003.500";
    QTest::newRow("too long keeps the last digits") << ascii(0) << 1234.5 << "234500";
    QTest::newRow("bcd") << bcd(0, 3, true) << 1.234 << "001234";
}

void TstIndicatorFrames::weightText()
{
    QFETCH(IndicatorFormat, format);
    QFETCH(double, weight);
    QFETCH(QString, text);
    QCOMPARE(IndicatorFrames::weightText(format, weight), text);
}

void TstIndicatorFrames::everyWindowOfTheStreamReadsTheWeightOrNothing_data()
{
    QTest::addColumn<IndicatorFormat>("format");
    QTest::addColumn<double>("weight");
    QTest::addColumn<QString>("reading");
    // The expected reading has the decimal point and sign that the frame text itself may lack.
    QTest::newRow("ascii 8 bytes") << ascii(0) << 12.34 << "12.340";
    QTest::newRow("ascii 12 bytes reversed") << ascii(12, false) << 12.34 << "12.340";
    QTest::newRow("ascii 18 bytes") << ascii(18) << 40.02 << "40.020";
    QTest::newRow("ascii negative") << ascii(10) << -0.25 << "-0.250";
    QTest::newRow("bcd 5 bytes") << bcd(0, 3, true) << 1.234 << "1.234";
    QTest::newRow("bcd 18 bytes reversed") << bcd(2, 4, false, 18) << 81.5 << "81.500";
}

// A window may start anywhere in a continuous stream (after the purge). Whatever it catches,
// it either reads the weight the indicator sends or reads nothing: never a weight cut short.
void TstIndicatorFrames::everyWindowOfTheStreamReadsTheWeightOrNothing()
{
    QFETCH(IndicatorFormat, format);
    QFETCH(double, weight);
    QFETCH(QString, reading);
    // An empty check result means the format is accepted, so a bad format fails here instead of
    // surfacing later as a parse mismatch.
    QVERIFY(IndicatorFrames::check(format).isEmpty());
    const QByteArray frame = IndicatorFrames::frame(format, weight);
    QCOMPARE(frame.size(), IndicatorFrames::frameLength(format));
    // Six copies are enough for every window: the largest offset is one less than the frame size,
    // so for an 18-byte frame the last window ends at 17 + 24 = 41, well inside 108 bytes.
    const QByteArray stream = frame.repeated(6);
    // FrameLength is not copied. The parser gets only the tag, field sizes, storage kind, byte
    // order and decimals, and it must find the frame from those.
    FrameFormat f;
    f.StartTag = format.startTag;
    f.SpaceNumber = format.spaceNumber;
    f.ValidNumber = format.validNumber;
    f.StoreFormat = format.storeFormat;
    f.Serial = format.serial;
    f.Decimal = format.decimals;
    int read = 0;
    // Each offset gets a fresh ScaleFrameState, so no window inherits bytes left over from the one
    // before.
    for (int offset = 0; offset < frame.size(); ++offset) {
        ScaleFrameState s;
        const QByteArray w = stream.mid(offset, 24);
        // Feeds the 24-byte window as three 8-byte chunks. Only the third result is checked, and
        // it must report a window ready.
        ScaleFrames::AssembleChunk(s, w.mid(0, 8));
        ScaleFrames::AssembleChunk(s, w.mid(8, 8));
        QVERIFY(ScaleFrames::AssembleChunk(s, w.mid(16, 8)));
        const std::optional<QString> r = ScaleFrames::ParseWindow(s.FrameWindow, f);
        // Reading nothing is allowed; reading something other than the full weight is a failure.
        if (r) {
            QCOMPARE(*r, reading);
            ++read;
        }
    }
    // a frame of up to 12 bytes is whole in every window; longer ones in most
    if (frame.size() <= 12)
        QCOMPARE(read, frame.size());
    // For longer frames at least two thirds of the offsets must read; for 18 bytes that is 12 or
    // more.
    QVERIFY(read * 3 >= frame.size() * 2);
}

void TstIndicatorFrames::profiles()
{
    // The fixed seed keeps the noise profile's draws the same on every run.
    std::mt19937 random(7);
    WeightProfile ramp;
    ramp.kind = WeightProfile::Kind::Ramp;
    ramp.weight = 0;
    ramp.to = 10;
    ramp.rampSeconds = 5;
    // A ramp from 0 to 10 over 5 s is halfway at 2.5 s and holds 10 once it has ended.
    QCOMPARE(ramp.at(2.5, random), 5.0);
    QCOMPARE(ramp.at(9, random), 10.0);
    // a ramp that begins later holds its first weight until then
    ramp.rampStart = 3;
    QCOMPARE(ramp.at(2.5, random), 0.0);
    // With the start moved to 3 s, 5.5 s is 2.5 s into the ramp, so the weight is again 5.
    QCOMPARE(ramp.at(5.5, random), 5.0);
    QCOMPARE(ramp.at(9, random), 10.0);
    WeightProfile steps;
    steps.kind = WeightProfile::Kind::Steps;
    steps.steps = {1, 2, 3};
    steps.holdSeconds = 1;
    // Each step holds 1 s. Past the last step, as at 99 s, the weight stays on the last value.
    QCOMPARE(steps.at(0.5, random), 1.0);
    QCOMPARE(steps.at(1.5, random), 2.0);
    QCOMPARE(steps.at(99, random), 3.0);
    WeightProfile noise;
    noise.kind = WeightProfile::Kind::Noise;
    noise.weight = 10;
    noise.noise = 0.5;
    // Each of the 100 samples must lie within weight ± noise.
    for (int k = 0; k < 100; ++k) {
        const double w = noise.at(k, random);
        QVERIFY(w >= 9.5 && w <= 10.5);
    }
}

void TstIndicatorFrames::swappedDigits_data()
{
    QTest::addColumn<IndicatorFormat>("format");
    QTest::addColumn<double>("weight");
    // Zero weights make every digit equal, so a swap cannot change the frame.
    QTest::addColumn<bool>("whole"); // no two neighbouring digits differ: nothing to swap
    IndicatorFormat ascii18 = ascii(18);
    ascii18.spaceNumber = 3;
    QTest::newRow("ascii") << ascii(0) << 12.34 << false;
    QTest::newRow("ascii, status bytes and tare") << ascii18 << 32.5 << false;
    QTest::newRow("bcd") << bcd(1, 3, true) << 1.234 << false;
    QTest::newRow("ascii zero") << ascii(0) << 0.0 << true;
    QTest::newRow("bcd zero") << bcd(0, 3, true) << 0.0 << true;
}

// Two neighbouring digits of the weight change places and nothing else does: the frame keeps
// its length, and its weight digits are those of the weight in another order.
void TstIndicatorFrames::swappedDigits()
{
    QFETCH(IndicatorFormat, format);
    QFETCH(double, weight);
    QFETCH(bool, whole);
    const QByteArray frame = IndicatorFrames::frame(format, weight);
    // The test takes the weight field to start after one leading byte plus spaceNumber bytes, and
    // to span validNumber bytes.
    const int first = 1 + format.spaceNumber;
    const auto digitsOf = [&](const QByteArray& b) {
        const QByteArray field = b.mid(first, format.validNumber);
        // Hex text turns each BCD nibble into a character, so bytes 00 12 34 compare as "001234"
        // and a swap inside one byte shows up too.
        return format.storeFormat == 1 ? field.toHex() : field;
    };
    // Twenty seeds move the swap to different places in the field.
    for (unsigned seed = 1; seed <= 20; ++seed) {
        std::mt19937 random(seed);
        const QByteArray d = LineDamages::damaged(format, frame, LineDamage::SwapDigits, random);
        QCOMPARE(d.size(), frame.size());
        // Everything before and after the weight field must come through unchanged.
        QCOMPARE(d.left(first), frame.left(first));
        QCOMPARE(d.mid(first + format.validNumber), frame.mid(first + format.validNumber));
        if (whole) {
            QCOMPARE(d, frame);
            continue;
        }
        QByteArray a = digitsOf(d), b = digitsOf(frame);
        QVERIFY(a != b);
        // exactly two neighbours changed places
        int k = 0;
        // a != b guarantees k stops inside the field. For example, "012340" against "021340" stops
        // at k = 1, and the two following checks then see the 1 and 2 exchanged.
        while (a[k] == b[k])
            ++k;
        QCOMPARE(a[k], b[k + 1]);
        QCOMPARE(a[k + 1], b[k]);
        QCOMPARE(a.mid(k + 2), b.mid(k + 2));
    }
}

void TstIndicatorFrames::damageLastsItsFrames_data()
{
    QTest::addColumn<int>("repeat");
    QTest::addColumn<double>("rate");
    QTest::newRow("each damage once, 30 %") << 1 << 0.3;
    QTest::newRow("twice in a row, 30 %") << 2 << 0.3;
    QTest::newRow("three times in a row, 30 %") << 3 << 0.3;
    QTest::newRow("three times in a row, 10 %") << 3 << 0.1;
}

// A damage covers `repeat` frames in a row, alike (the same kind at the same place), and the
// share of frames damaged is the rate asked for.
void TstIndicatorFrames::damageLastsItsFrames()
{
    QFETCH(int, repeat);
    QFETCH(double, rate);
    const IndicatorFormat f = ascii(12);
    const QByteArray frame = IndicatorFrames::frame(f, 12.34);
    // Three damage kinds at the row's rate, each lasting `repeat` frames, with seed 7 for a
    // repeatable sequence.
    DamagingLine line({LineDamage::DropByte, LineDamage::SwapDigits, LineDamage::StartInside}, rate, repeat, 7);
    const int frames = 20000;
    QList<QByteArray> out;
    for (int k = 0; k < frames; ++k)
        out << line.pass(f, frame);
    int damaged = 0;
    // Walks the output. Untouched frames equal the original; a damaged run is counted as up to
    // `repeat` identical copies.
    for (int k = 0; k < frames;) {
        if (out[k] == frame) {
            ++k;
            continue;
        }
        // a damage: `repeat` frames alike (the last one may be cut by the end of the line)
        int n = 1;
        while (k + n < frames && n < repeat && out[k + n] == out[k])
            ++n;
        // A run shorter than `repeat` is allowed only when it reaches the end of the 20000 frames.
        QVERIFY2(n == repeat || k + n == frames, qPrintable(QStringLiteral("frame %1: %2 alike").arg(k).arg(n)));
        damaged += n;
        k += n;
    }
    // At rate 0.3 the damaged count must lie strictly between 5600 and 6400 of 20000 frames.
    QVERIFY2(std::abs(double(damaged) / frames - rate) < 0.02, qPrintable(QString::number(double(damaged) / frames)));
}

QTEST_GUILESS_MAIN(TstIndicatorFrames)
#include "tst_indicatorframes.moc"
