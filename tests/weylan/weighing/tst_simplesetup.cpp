/*
 * Checks the simple scale setup in three ways: each of the six indicator presets in PortParams
 * must parse a simulated stream of its indicator's frames, a preset that cannot be read must yield
 * fixed defaults, and one- and two-scale saves must still hold after the station is reloaded. init
 * builds a fresh station folder with two configured ports and a test database, then creates the
 * globals DM and dmFrm; cleanup deletes them in reverse order and nulls each. The tests then act
 * on StationConfig and the station files, comparing ConfigFile.ini and LocPara.ini before and
 * after a save.
 */
#include "platform/ini/inifile.h"
#include "tests/testkit/station.h"
#include "tests/testkit/testdb.h"
#include "weylan/core/unitdm.h"
#include "tools/indicator-sim/indicatorframe.h"
#include "weylan/core/dmpas.h"
#include "weylan/core/mdpublic.h"
#include "weylan/core/startup.h"
#include "weylan/weighing/scaleframe.h"
#include "weylan/weighing/simplesetup.h"

#include <QtTest>

// The indicator presets shipped in PortParams, each read back from its indicator's frames, the
// defaults of a preset that cannot be read, and the simple setup's one- and two-scale saves as a
// restarted station sees them.
class TstSimpleSetup : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void presetReadsItsIndicator_data();
    void presetReadsItsIndicator();
    void presetDefaults_data();
    void presetDefaults();
    void saveSurvivesARestart_data();
    void saveSurvivesARestart();
    void twoScalesOnOnePortAreRefused();
    void failedWriteChangesNothing();

private:
    std::unique_ptr<TestStation> m_station;
    std::unique_ptr<TestDatabase> m_db;
};

void TstSimpleSetup::init()
{
    m_station = std::make_unique<TestStation>();
    m_station->copyFromRepo(QStringLiteral("PortParams"));
    // Port 1 is COM1 with ReadNum 2 and port 2 is COM2 with ReadNum 3; the restart test checks
    // that both ReadNum values survive a save because presets do not carry them.
    m_station->writeText(QStringLiteral("ConfigFile.ini"),
                         QStringLiteral("[SysSet]\r\nDecimal=0\r\n[SysPort]\r\nPort=COM1\r\nProtocl=9600,None,8,1\r\nTimeOut=50\r\n"
                                        "ReadNum=2\r\nPort2=COM2\r\nProtocl2=9600,None,8,1\r\nReadNum2=3\r\n"));
    // LocPara.ini starts at type 1, matching the ScaleMode of "1" set at the end of init; a save
    // rewrites this key to the new mode.
    m_station->writeText(QStringLiteral("LocPara.ini"), QStringLiteral("[DB]\r\ntype=1\r\n"));
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    DM = new TDM;
    QVERIFY(ConnectDB(m_db->connectionString()));
    dmFrm = new TdmFrm;
    ScaleMode = QStringLiteral("1");
}

void TstSimpleSetup::cleanup()
{
    delete dmFrm;
    dmFrm = nullptr;
    delete DM;
    DM = nullptr;
    m_db.reset();
    m_station.reset();
}

void TstSimpleSetup::presetReadsItsIndicator_data()
{
    // each model as its indicator sends: the frame described from the indicator's side
    QTest::addColumn<QString>("model");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("space");
    QTest::addColumn<int>("digits");
    QTest::addColumn<int>("bcd");
    QTest::addColumn<bool>("inOrder");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("end");
    // Every row below picks its model by position in simpleModels, so the count is checked first:
    // a seventh model or a new order would shift every row.
    const QStringList& m = IndicatorPresets::simpleModels();
    QCOMPARE(m.size(), 6);
    QTest::newRow("3YH-T3: STX sign 6 digits CR") << m[0] << 2 << 1 << 6 << 0 << true << 0 << 0x0D;
    // The 3190 row starts with the tag 0x3D, has no sign space and sends its digits not in order
    // (inOrder false).
    QTest::newRow("3190: = 7 digits reversed") << m[1] << 0x3D << 0 << 7 << 0 << false << 0 << -1;
    QTest::newRow("A1A9D9: STX sign 7 digits, 12 bytes, ETX") << m[2] << 2 << 1 << 7 << 0 << true << 12 << 3;
    QTest::newRow("A9: STX sign 6 digits, 12 bytes, ETX") << m[3] << 2 << 1 << 6 << 0 << true << 12 << 3;
    QTest::newRow("D2+: STX sign 6 digits CR") << m[4] << 2 << 1 << 6 << 0 << true << 0 << 0x0D;
    // D6 is the only row with BCD storage (bcd 1), starting at 0xFF with three digit units.
    QTest::newRow("D6: FF status 3 BCD bytes") << m[5] << 0xFF << 1 << 3 << 1 << true << 0 << -1;
}

void TstSimpleSetup::presetReadsItsIndicator()
{
    QFETCH(QString, model);
    QFETCH(int, start);
    QFETCH(int, space);
    QFETCH(int, digits);
    QFETCH(int, bcd);
    QFETCH(bool, inOrder);
    QFETCH(int, length);
    QFETCH(int, end);
    QVERIFY2(QFileInfo::exists(IndicatorPresets::fileOf(model)), qPrintable(IndicatorPresets::fileOf(model)));
    TjlPortStruct block;
    block.Port = QStringLiteral("COM9");
    // The protocol "x" has no commas, yet Protocl afterwards has four comma-separated parts, so an
    // unusable protocol string is not taken over; the port name must also stay untouched.
    IndicatorPresets::import(model, IndicatorPresets::simpleModels(), QStringLiteral("x"), block);
    QCOMPARE(block.Port, QStringLiteral("COM9"));
    QVERIFY(block.Protocl.count(QLatin1Char(',')) == 3);
    IndicatorFormat indicator;
    indicator.startTag = std::uint8_t(start);
    indicator.spaceNumber = space;
    indicator.validNumber = digits;
    indicator.storeFormat = bcd;
    indicator.serial = inOrder;
    indicator.decimals = 0;
    indicator.frameLength = length;
    indicator.endByte = end;
    // An empty result means the simulated frame description is valid, so a later parse failure
    // points at the preset and not at the frame.
    QCOMPARE(IndicatorFrames::check(indicator), QString());
    QByteArray stream;
    // Eight back-to-back frames for the weight 32040 let a window that starts anywhere inside the
    // first frame read ahead into the following ones.
    for (int i = 0; i < 8; ++i)
        stream += IndicatorFrames::frame(indicator, 32040);
    // wherever the window starts in the stream, the preset reads the weight
    const int frame = IndicatorFrames::frameLength(indicator);
    for (int offset = 0; offset < frame; ++offset) {
        // Only the first kReceivedBytes of the zero-filled 50-byte buffer are copied, so the
        // parser sees as many bytes as a scale frame receives.
        std::array<std::uint8_t, 50> window{};
        for (int i = 0; i < ScaleFrames::kReceivedBytes; ++i)
            window[i] = std::uint8_t(stream[offset + i]);
        // Parsing uses only the imported block through FrameFormat::of, and must give exactly
        // "32040" at every offset.
        const std::optional<QString> reading = ScaleFrames::ParseWindow(window, FrameFormat::of(block, 0));
        QVERIFY2(reading, qPrintable(QStringLiteral("offset %1").arg(offset)));
        QCOMPARE(*reading, QStringLiteral("32040"));
    }
}

void TstSimpleSetup::presetDefaults_data()
{
    QTest::addColumn<QString>("model");
    // The value "<remove>" deletes the shipped preset file instead of writing one.
    QTest::addColumn<QString>("file");    // written as PortParams/<model>.Pam; empty: none
    // The name lies outside simpleModels and contains a path part; import must ignore the
    // other.Pam that this row writes into the station folder.
    QTest::newRow("name not offered names no file") << "../other" << "[PortParams]\r\nReceiveNumber=9\r\nSerial=1\r\n";
    QTest::newRow("offered, file missing") << "耀华3190" << "<remove>";
    // Empty and non-numeric values must fall back to the same defaults as a missing file, not to
    // zero.
    QTest::newRow("keys that are no integers") << "耀华3190" << "[PortParams]\r\nReceiveNumber=x\r\nStartTag=\r\nSerial=y\r\n";
}

void TstSimpleSetup::presetDefaults()
{
    QFETCH(QString, model);
    QFETCH(QString, file);
    if (file == QLatin1String("<remove>"))
        QVERIFY(QFile::remove(IndicatorPresets::fileOf(model)));
    else if (!file.isEmpty())
        m_station->writeText(QStringLiteral("PortParams/") + model + QStringLiteral(".Pam"), file);
    TjlPortStruct block;
    // Serial starts true so the test can show the defaults overwrite it with false.
    block.Serial = true;
    IndicatorPresets::import(model, IndicatorPresets::simpleModels(), QStringLiteral("4800,Even,7,1"), block);
    // All three rows expect the same defaults, while the protocol string passed in is still
    // stored.
    QCOMPARE(block.TimeOut, QStringLiteral("1"));
    QCOMPARE(int(block.ReceiveNumber), 4);
    QCOMPARE(int(block.StartTag), 27);
    QCOMPARE(int(block.SpaceNumber), 3);
    QCOMPARE(int(block.ValidNumber), 8);
    QCOMPARE(int(block.StoreFormat), 0);
    QCOMPARE(block.Serial, false);
    QCOMPARE(block.Protocl, QStringLiteral("4800,Even,7,1"));
}

void TstSimpleSetup::saveSurvivesARestart_data()
{
    QTest::addColumn<bool>("use1");
    QTest::addColumn<bool>("use2");
    QTest::addColumn<QString>("mode");
    QTest::newRow("one scale") << true << false << "1";
    QTest::newRow("two scales") << true << true << "2";
    // Ticking only the second scale still counts as one scale: the mode is "1", and after the
    // restart model2 is empty and use2 is false.
    QTest::newRow("only the second ticked") << false << true << "1";
}

void TstSimpleSetup::saveSurvivesARestart()
{
    QFETCH(bool, use1);
    QFETCH(bool, use2);
    QFETCH(QString, mode);
    const QStringList& m = IndicatorPresets::simpleModels();
    // Port 1's block is copied before the save so that the row with use1 false can show it is left
    // as it was.
    const TjlPortStruct block1Before = StationConfig.Ports[1];
    SimpleSetup s = SimpleSetup::read();
    QCOMPARE(s.port1, QStringLiteral("COM1"));
    // The surrounding spaces are dropped by the save, as the read-back of "/dev/ttyUSB0" shows.
    s.port1 = QStringLiteral(" /dev/ttyUSB0 ");
    s.port2 = QStringLiteral("/dev/ttyUSB1");
    // m[5] is D6 and m[1] is 3190, whose StartTag, StoreFormat and Serial values are checked after
    // the restart.
    s.model1 = m[5];
    s.model2 = m[1];
    s.use1 = use1;
    s.use2 = use2;
    QCOMPARE(s.save(), QString());
    QCOMPARE(ScaleMode, mode);
    // a restart: the station files read afresh
    // the start takes the mode from LocPara.ini [DB] type
    QCOMPARE(TIniFile(m_station->path(QStringLiteral("LocPara.ini"))).ReadString(QStringLiteral("DB"), QStringLiteral("type"), QString()),
             mode);
    // Recreating dmFrm after the save, with SimpleSetup::read afterwards, makes the values below
    // come from the files written.
    delete dmFrm;
    dmFrm = new TdmFrm;
    const SimpleSetup after = SimpleSetup::read();
    QCOMPARE(after.port1, QStringLiteral("/dev/ttyUSB0"));
    QCOMPARE(after.port2, QStringLiteral("/dev/ttyUSB1"));
    QCOMPARE(after.model1, m[5]);
    // With one scale the second model is not kept, even when only the second box was ticked.
    QCOMPARE(after.model2, mode == QLatin1String("2") ? m[1] : QString());
    QCOMPARE(after.use2, mode == QLatin1String("2"));
    const TjlPortStruct& b1 = StationConfig.Ports[1];
    const TjlPortStruct& b2 = StationConfig.Ports[2];
    QCOMPARE(int(b1.ReadNum), 2); // not part of a preset
    QCOMPARE(int(b2.ReadNum), 3);
    if (use1) {
        QCOMPARE(int(b1.StartTag), 255);
        QCOMPARE(int(b1.StoreFormat), 1);
    } else {
        QCOMPARE(int(b1.StartTag), int(block1Before.StartTag));
        QCOMPARE(b1.Protocl, block1Before.Protocl);
    }
    if (use2) {
        QCOMPARE(int(b2.StartTag), 0x3D);
        QCOMPARE(b2.Serial, false);
    }
}

void TstSimpleSetup::twoScalesOnOnePortAreRefused()
{
    // The file's bytes are kept so the test can show that a refused save writes nothing.
    const QByteArray config = m_station->readFile(QStringLiteral("ConfigFile.ini"));
    SimpleSetup s = SimpleSetup::read();
    s.port1 = QStringLiteral("COM3");
    // Case and surrounding spaces are ignored when ports are compared, so " com3" clashes with
    // "COM3".
    s.port2 = QStringLiteral(" com3");
    s.model1 = s.model2 = IndicatorPresets::simpleModels()[0];
    s.use1 = s.use2 = true;
    // The refusal leaves ScaleMode, the file and Ports[1] as init set them.
    QCOMPARE(s.save(), QStringLiteral("主,副设备的串口号不能相同，请为两台秤选择不同的串口！"));
    QCOMPARE(ScaleMode, QStringLiteral("1"));
    QCOMPARE(m_station->readFile(QStringLiteral("ConfigFile.ini")), config);
    QCOMPARE(StationConfig.Ports[1].Port, QStringLiteral("COM1"));
    // the same device under its other names, and through a link to it
    const QString link = m_station->path(QStringLiteral("scale"));
    QVERIFY(QFile::link(QStringLiteral("/dev/null"), link));
    // Each pair must be refused as one device: COM3 with /dev/ttyS2, the device path \\.\COM3 with
    // com3, and /dev/null with a symbolic link to it in the station folder.
    for (const auto& [a, b] : {std::pair{"COM3", "/dev/ttyS2"}, {"\\\\.\\COM3", "com3"}, {"/dev/null", "<link>"}}) {
        s.port1 = QString::fromLatin1(a);
        s.port2 = QLatin1String(b) == QLatin1String("<link>") ? link : QString::fromLatin1(b);
        QCOMPARE(s.save(), QStringLiteral("主,副设备的串口号不能相同，请为两台秤选择不同的串口！"));
    }
    QCOMPARE(m_station->readFile(QStringLiteral("ConfigFile.ini")), config);
    // one scale may share the port it names for the unused second one
    s.use2 = false;
    // With use2 false the clash no longer counts, and the mode stays "1".
    QCOMPARE(s.save(), QString());
    QCOMPARE(ScaleMode, QStringLiteral("1"));
}

// LocPara.ini cannot be written (a folder stands in its place): the save stops with the reason,
// and neither ConfigFile.ini nor the running setup has changed.
void TstSimpleSetup::failedWriteChangesNothing()
{
    const QByteArray config = m_station->readFile(QStringLiteral("ConfigFile.ini"));
    QVERIFY(QFile::remove(m_station->path(QStringLiteral("LocPara.ini"))));
    // A directory named LocPara.ini makes writing that file fail.
    QVERIFY(QDir(m_station->dir()).mkdir(QStringLiteral("LocPara.ini")));
    // All of StationConfig is copied so the running setup can be compared after the failed save.
    const TjlNodeStruct before = StationConfig;
    SimpleSetup s = SimpleSetup::read();
    s.port1 = QStringLiteral("/dev/ttyUSB3");
    s.port2 = QStringLiteral("/dev/ttyUSB4");
    s.model1 = s.model2 = IndicatorPresets::simpleModels()[5];
    s.use1 = s.use2 = true;
    const QString error = s.save();
    QVERIFY2(error.contains(QStringLiteral("LocPara.ini")), qPrintable(error));
    // The unchanged bytes show that ConfigFile.ini is not left partly saved, whatever order the
    // writes take.
    QCOMPARE(m_station->readFile(QStringLiteral("ConfigFile.ini")), config);
    QCOMPARE(ScaleMode, QStringLiteral("1"));
    QCOMPARE(StationConfig.Ports[1].Port, before.Ports[1].Port);
    QCOMPARE(int(StationConfig.Ports[1].StartTag), int(before.Ports[1].StartTag));
}

QTEST_GUILESS_MAIN(TstSimpleSetup)
#include "tst_simplesetup.moc"
