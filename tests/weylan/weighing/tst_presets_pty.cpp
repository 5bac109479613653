// Every indicator preset of PortParams read end to end: the indicator simulator sends the
// model's frames, described from the indicator's side, on one side of a pseudo-terminal pair;
// the weighing screen's port object, set up from the preset alone, reads the other side.
#include "platform/serial/serialport.h"
#include "tests/testkit/boxes.h"
#include "tests/testkit/ptypair.h"
#include "tests/testkit/station.h"
#include "weylan/core/dmpas.h"
#include "weylan/weighing/scalereader.h"
#include "weylan/weighing/simplesetup.h"
#include "weylan/weighing/weighingports.h"

#include <QProcess>
#include <QtTest>

class TstPresetsPty : public QObject {
    Q_OBJECT
private slots:
    void everyModelHasItsRow();
    void presetReadsItsIndicator_data();
    void presetReadsItsIndicator();
};

namespace {
// What an indicator of the model sends: its line and its frame, as simulator arguments.
struct Indicator {
    const char* model;
    // Line settings text that the imported preset must put in `Protocl`; the same text goes to the
    // simulator after `--protocl`, so both ends of the pair use one line setup.
    const char* protocl;
    // Model-specific simulator arguments, appended after the fixed path, line, weight and decimals
    // arguments.
    QStringList frame;
};

const QList<Indicator>& indicators()
{
    // A function-local static is built once, on the first call, and shared by the coverage check
    // and the data rows, so the two never see different tables.
    static const QList<Indicator> list = {
        {"耀华3YH-T3（DB2，1（T），2（G））", "9600,None,8,1", {"--valid", "6"}},
        {"耀华3190", "4800,None,8,1", {"--start-tag", "61", "--space", "0", "--valid", "7", "--reversed", "--end-byte", "-1"}},
        {"耀华3190A1A9D9", "9600,None,8,1", {"--valid", "7", "--frame-length", "12", "--end-byte", "3"}},
        {"耀华3190A9（D9）", "4800,None,8,1", {"--valid", "6", "--frame-length", "12", "--end-byte", "3"}},
        {"耀华3190D2+", "2400,None,8,1", {"--valid", "6"}},
        {"耀华3190D6（DB15，7（T），8（G））", "9600,None,8,1",
         {"--format", "bcd", "--start-tag", "255", "--space", "1", "--valid", "3", "--end-byte", "-1"}},
        {"远东XK3130A4(1200bps)", "1200,None,8,1", {"--start-tag", "61", "--space", "0", "--valid", "7", "--reversed", "--end-byte", "-1"}},
        {"远东XK3130D2(9600bps)", "9600,None,8,1", {"--valid", "6", "--frame-length", "12", "--end-byte", "3"}},
        {"志美PT650F", "9600,None,8,1", {"--valid", "7", "--frame-length", "12", "--end-byte", "3"}},
        {"HT9800B（C）（232接法：3，7，DB9孔）", "4800,None,8,1", {"--valid", "6"}},
        {"WS-822（杭州万博F04，6；232接法：4，8，DB15针）", "9600,None,8,1", {"--valid", "7", "--frame-length", "12", "--end-byte", "3"}},
        {"济南金钟3102（DB9针，3（T），5（G）；F-17设成连续方式）", "9600,None,8,1",
         {"--valid", "6", "--frame-length", "12", "--end-byte", "3"}},
        {"三积分T3805（DB15，15（T），13（G）；标定程序第15步设成8位）", "9600,None,8,1", {"--valid", "6"}},
        {"三积分T3817（6，8）（DB15，1（T），3（G））", "2400,None,8,1", {"--valid", "6"}},
        {"上海唐衡T9901（DB9针，3（T），5（G））", "4800,None,8,1", {"--valid", "7", "--end-byte", "3"}},
        {"上海友声XK3100D（DB15，1（T），3（G））", "9600,None,8,1", {"--valid", "6", "--frame-length", "12", "--end-byte", "3"}},
        // status bytes between the start and the weight, the tare after it
        {"托利多8142（仪表F5.1设成2连续；232接法：2，7，DB25针）", "4800,Even,7,1",
         {"--space", "3", "--valid", "6", "--frame-length", "18"}},
        {"托利多8142", "9600,Even,7,1", {"--space", "3", "--valid", "6", "--frame-length", "18"}},
    };
    return list;
}
}

void TstPresetsPty::everyModelHasItsRow()
{
    QStringList described;
    for (const Indicator& i : indicators())
        described << QString::fromUtf8(i.model);
    QStringList models = IndicatorPresets::allModels();
    // The table has 18 rows, so a preset added or removed fails here, before the names are
    // compared.
    QCOMPARE(models.size(), 18);
    // Sorting both lists makes the comparison ignore order; it still needs the same names with the
    // same number of repeats.
    std::sort(models.begin(), models.end());
    std::sort(described.begin(), described.end());
    QCOMPARE(described, models);
}

void TstPresetsPty::presetReadsItsIndicator_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("protocl");
    QTest::addColumn<QStringList>("frame");
    for (const Indicator& i : indicators())
        QTest::newRow(i.model) << QString::fromUtf8(i.model) << QString::fromLatin1(i.protocl) << i.frame;
}

void TstPresetsPty::presetReadsItsIndicator()
{
    QFETCH(QString, model);
    QFETCH(QString, protocl);
    QFETCH(QStringList, frame);
    if (!PtyPair::socatAvailable())
        QSKIP("socat is not installed: no pseudo-terminal pair");
    TestStation station;
    // `fileOf` is checked only after `PortParams` has been copied into the station, because the
    // preset files come from that copy.
    station.copyFromRepo(QStringLiteral("PortParams"));
    PtyPair pty;
    QVERIFY2(pty.ok(), qPrintable(pty.error()));
    QVERIFY2(QFileInfo::exists(IndicatorPresets::fileOf(model)), qPrintable(IndicatorPresets::fileOf(model)));

    TjlNodeStruct config;
    TjlPortStruct& block = config.Ports[1];
    // Port block 1 is filled from the preset alone; only `Port` and `Decimal` are overridden after
    // it.
    IndicatorPresets::import(model, IndicatorPresets::allModels(), QStringLiteral("<none>"), block);
    QCOMPARE(block.Protocl, protocl); // the indicator's line
    // The reader opens side B of the pair; the simulator writes to side A.
    block.Port = pty.pathB();
    // Decimal 0 matches `--decimals 0` below: a sent weight of 32040 must show as the text
    // "32040".
    block.Decimal = 0;
    // `ScaleFrame1` is shared across rows, so it is reset here; otherwise a previous row's
    // `StableCount` and `Reading` could satisfy the wait at once.
    ScaleFrame1 = ScaleFrameState();
    ScriptedBoxes boxes;
    WeighingPorts ports(config, [](int, QObject* parent) -> SerialChannel* { return new SerialPort(parent); });
    QStringList readings;
    // Empty texts are dropped because the filter at the end would also match an empty string.
    ports.setDisplay(1, [&](const QString& r) {
        if (!r.isEmpty())
            readings << r;
    });
    QVERIFY(ports.OpenScalePort(1));

    QProcess sim;
    sim.setProgram(QStringLiteral(INDICATOR_SIM));
    sim.setArguments(QStringList{pty.pathA(), QStringLiteral("--protocl"), protocl, QStringLiteral("--weight"), QStringLiteral("32040"),
                                 QStringLiteral("--decimals"), QStringLiteral("0")}
                     + frame);
    sim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    sim.start();
    QVERIFY(sim.waitForStarted(5000));
    // This waits up to 60 s for the same reading to be counted three times in a row.
    QTRY_VERIFY_WITH_TIMEOUT(ScaleFrame1.StableCount >= 3, 60000);
    sim.kill();
    sim.waitForFinished(3000);
    QCOMPARE(ScaleFrame1.Reading, QStringLiteral("32040"));
    // never another weight on the way
    QCOMPARE(readings.filter(QRegularExpression(QStringLiteral("^(?!32040$)"))), QStringList());
    VERIFY_BOXES(boxes);
}

// The GUI-less main still runs an event loop, which `QTRY_VERIFY_WITH_TIMEOUT` and the serial and
// process objects need.
QTEST_GUILESS_MAIN(TstPresetsPty)
#include "tst_presets_pty.moc"
