#include "tools/indicator-sim/indicatorframe.h"
#include "tools/indicator-sim/weightprofile.h"
#include "weylan/weighing/scaleframe.h"

#include <QtTest>

Q_DECLARE_METATYPE(IndicatorFormat)

namespace {
IndicatorFormat ascii(int length, bool serial = true)
{
    IndicatorFormat f;
    f.frameLength = length;
    f.serial = serial;
    return f;
}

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
};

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
    QVERIFY(IndicatorFrames::check(format).isEmpty());
    const QByteArray frame = IndicatorFrames::frame(format, weight);
    QCOMPARE(frame.size(), IndicatorFrames::frameLength(format));
    const QByteArray stream = frame.repeated(6);
    FrameFormat f;
    f.StartTag = format.startTag;
    f.SpaceNumber = format.spaceNumber;
    f.ValidNumber = format.validNumber;
    f.StoreFormat = format.storeFormat;
    f.Serial = format.serial;
    f.Decimal = format.decimals;
    int read = 0;
    for (int offset = 0; offset < frame.size(); ++offset) {
        ScaleFrameState s;
        const QByteArray w = stream.mid(offset, 24);
        ScaleFrames::AssembleChunk(s, w.mid(0, 8));
        ScaleFrames::AssembleChunk(s, w.mid(8, 8));
        QVERIFY(ScaleFrames::AssembleChunk(s, w.mid(16, 8)));
        const std::optional<QString> r = ScaleFrames::ParseWindow(s.FrameWindow, f);
        if (r) {
            QCOMPARE(*r, reading);
            ++read;
        }
    }
    // a frame of up to 12 bytes is whole in every window; longer ones in most
    if (frame.size() <= 12)
        QCOMPARE(read, frame.size());
    QVERIFY(read * 3 >= frame.size() * 2);
}

void TstIndicatorFrames::profiles()
{
    std::mt19937 random(7);
    WeightProfile ramp;
    ramp.kind = WeightProfile::Kind::Ramp;
    ramp.weight = 0;
    ramp.to = 10;
    ramp.rampSeconds = 5;
    QCOMPARE(ramp.at(2.5, random), 5.0);
    QCOMPARE(ramp.at(9, random), 10.0);
    WeightProfile steps;
    steps.kind = WeightProfile::Kind::Steps;
    steps.steps = {1, 2, 3};
    steps.holdSeconds = 1;
    QCOMPARE(steps.at(0.5, random), 1.0);
    QCOMPARE(steps.at(1.5, random), 2.0);
    QCOMPARE(steps.at(99, random), 3.0);
    WeightProfile noise;
    noise.kind = WeightProfile::Kind::Noise;
    noise.weight = 10;
    noise.noise = 0.5;
    for (int k = 0; k < 100; ++k) {
        const double w = noise.at(k, random);
        QVERIFY(w >= 9.5 && w <= 10.5);
    }
}

QTEST_GUILESS_MAIN(TstIndicatorFrames)
#include "tst_indicatorframes.moc"
