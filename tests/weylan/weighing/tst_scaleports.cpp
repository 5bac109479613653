/*
 * Checks how station port records become serial openings, how the weighing ports object opens,
 * watches and closes six ports, and how port panels are saved to ConfigFile.ini. ScalePortOpening
 * and DevicePortOpenings are tested as plain functions on a station record built by the helpers
 * below. Ports builds a WeighingPorts whose channel factory hands out fake channels indexed by
 * port number, so tests can script failures, unplug devices and push bytes. PortSaveStation writes
 * an INI file and creates the global DM and dmFrm against a test database, deleting them
 * afterwards. Message boxes are scripted with ScriptedBoxes, and each expectation is checked by
 * VERIFY_BOXES.
 */
#include "platform/ini/inifile.h"
#include "platform/serial/serialport.h"
#include "weylan/core/dmpas.h"
#include "weylan/core/mdpublic.h"
#include "weylan/core/unitdm.h"
#include "weylan/weighing/scalereader.h"
#include "weylan/weighing/scaleports.h"
#include "weylan/weighing/weighingports.h"
#include "tests/testkit/boxes.h"
#include "tests/testkit/fakeserial.h"
#include "tests/testkit/filesizelimit.h"
#include "tests/testkit/station.h"
#include "tests/testkit/testdb.h"

#include <QSignalSpy>
#include <QtTest>

#include <unistd.h>

using namespace ScalePorts;

namespace {
// Builds one port record in which the frame format stays fixed: 8 received bytes, start tag 2, 1
// space, 6 valid digits, serial on and 3 decimals. Only the name, the protocol string and the
// time-out vary. The display test relies on Decimal 3 when it expects digits 012340 to show as
// 12.340.
TjlPortStruct block(const QString& port, const QString& protocl, const QString& timeOut = QStringLiteral("50"))
{
    TjlPortStruct b;
    b.Port = port;
    b.Protocl = protocl;
    b.TimeOut = timeOut;
    b.ReceiveNumber = 8;
    b.StartTag = 2;
    b.SpaceNumber = 1;
    b.ValidNumber = 6;
    b.Serial = true;
    b.Decimal = 3;
    return b;
}

// Fills ports 1 to 6 and leaves index 0 untouched. Port 2 is the odd one out (4800, Even, 7 data
// bits, time-out 80), which scalePortsByMode checks. Port 5 uses 19200, Odd, 8 data bits and 2
// stop bits.
TjlNodeStruct station()
{
    TjlNodeStruct c;
    c.Ports[1] = block(QStringLiteral("COM1"), QStringLiteral("9600,None,8,1"));
    c.Ports[2] = block(QStringLiteral("COM2"), QStringLiteral("4800,Even,7,1"), QStringLiteral("80"));
    c.Ports[3] = block(QStringLiteral("COM3"), QStringLiteral("9600,None,8,1"));
    c.Ports[4] = block(QStringLiteral("COM4"), QStringLiteral("9600,None,8,1"));
    c.Ports[5] = block(QStringLiteral("COM5"), QStringLiteral("19200,Odd,8,2"));
    c.Ports[6] = block(QStringLiteral("COM6"), QStringLiteral("9600,None,8,1"));
    return c;
}

// Gives the four switches for ports 3 to 6. Only the value "1" counts as on, as the "switch must
// be 1" row shows.
DeviceSwitches allOn()
{
    return {QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1")};
}

// A station whose ConfigFile.ini sets all six ports, with the data module and the
// configuration module loaded from it.
struct PortSaveStation {
    // Supplies the folder whose ConfigFile.ini is written here and read back by the save tests.
    TestStation station;
    TestDatabase db;
    // Stays false when the database is unavailable, so ok() fails and the test prints db.error().
    bool connected = false;
    PortSaveStation()
    {
        // Port 1's keys carry no suffix, while ports 2 to 4 carry their number. So n=1 gives
        // "Port=COM1" and n=3 gives "Port3=COM3". Ports 5 and 6 get no TimeOut key.
        QString config = QStringLiteral("[SysSet]\nDecimal=2\n[SysPort]\n");
        for (int n = 1; n <= 4; ++n) {
            const QString sfx = n == 1 ? QString() : QString::number(n);
            config += QStringLiteral("Port%1=COM%2\nProtocl%1=9600,None,8,1\nTimeOut%1=50\n").arg(sfx).arg(n);
        }
        config += QStringLiteral("Port5=COM5\nProtocl5=9600,None,8,1\nPort6=COM6\nProtocl6=9600,None,8,1\n");
        station.writeText(QStringLiteral("ConfigFile.ini"), config);
        // Without a database, no global is created. The destructor then deletes null pointers,
        // which does nothing.
        if (!db.ok())
            return;
        // DM exists before ConnectDB is called, and dmFrm is created after the connection. The
        // save tests read StationConfig straight after construction and expect the COM1 and 9600
        // values written above.
        DM = new TDM;
        connected = ConnectDB(db.connectionString());
        dmFrm = new TdmFrm;
    }
    // Deletes in reverse order of creation and resets both globals, so the next row or test builds
    // its own.
    ~PortSaveStation()
    {
        delete dmFrm;
        dmFrm = nullptr;
        delete DM;
        DM = nullptr;
    }
    bool ok() const { return db.ok() && connected; }
};

// Six fake channels and the ports object on a station record of the test's own.
struct Ports {
    // Declared before ports, as fake is too, because both are used while ports is being built.
    // Tests edit config after construction and expect the ports object to act on the edited
    // values.
    TjlNodeStruct config = station();
    // Index 0 is never filled. Tests use fake[1] to fake[6] straight after construction, before
    // any opening.
    std::array<FakeSerialChannel*, 7> fake{};
    // Each channel is parented to the object WeighingPorts passes in, so Ports never deletes them
    // itself.
    WeighingPorts ports{config, [this](int n, QObject* parent) {
                            fake[size_t(n)] = new FakeSerialChannel(parent);
                            return fake[size_t(n)];
                        }};
    // Returns the numbers of the open ports in ascending order, so results compare directly with
    // lists such as {3, 5, 6}.
    QList<int> open() const
    {
        QList<int> l;
        for (int n = 1; n <= 6; ++n)
            if (fake[size_t(n)]->isOpen())
                l << n;
        return l;
    }
};
}

// Each private slot runs as one QtTest case, and a slot ending in _data supplies the rows for the
// slot of the same name.
class TstScalePorts : public QObject {
    Q_OBJECT
private slots:
    void scalePortOpening_data();
    void scalePortOpening();
    void devicePortOpenings_data();
    void devicePortOpenings();
    void scalePortsByMode();
    void baudOutOfRangeKeepsPort1Closed();
    void failedOpeningIsShownAndTheRestGoesOn();
    void missingDeviceMessage();
    void devicePortsAndTheirData();
    void scaleReadingReachesTheDisplay();
    void stopAllClosesEveryPort();
    void lostPortsAreOpenedAgain_data();
    void lostPortsAreOpenedAgain();
    void portMissingAtTheStartOpensWhenItsDeviceComes();
    void theWatchRunsByItselfUntilStopAll();
    void savePortPanels();
    void unchangedPanelKeepsWhatItCouldNotShow();
    void failedPortSaveIsReported_data();
    void failedPortSaveIsReported();
};

// Baud 110 and 921600 are accepted, while 100 and 921601 give no opening. An empty name or an
// unreadable protocol also gives none. A bad time-out still yields an opening, but it carries the
// conversion message in error.
void TstScalePorts::scalePortOpening_data()
{
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("protocl");
    QTest::addColumn<QString>("timeOut");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<int>("baud");
    QTest::addColumn<QString>("error");
    QTest::newRow("usual") << "\\\\.\\COM1" << "9600,None,8,1" << "50" << true << 9600 << "";
    QTest::newRow("empty name") << "" << "9600,None,8,1" << "50" << false << 0 << "";
    QTest::newRow("baud 100") << "COM1" << "100,None,8,1" << "50" << false << 0 << "";
    QTest::newRow("baud 110") << "COM1" << "110,None,8,1" << "50" << true << 110 << "";
    QTest::newRow("baud 921600") << "COM1" << "921600,None,8,1" << "50" << true << 921600 << "";
    QTest::newRow("baud 921601") << "COM1" << "921601,None,8,1" << "50" << false << 0 << "";
    QTest::newRow("no baud") << "COM1" << "####" << "50" << false << 0 << "";
    QTest::newRow("unset name still tried") << "####" << "9600,None,8,1" << "50" << true << 9600 << "";
    QTest::newRow("time-out no number") << "COM1" << "9600,None,8,1" << "abc" << true << 9600
                                        << "“abc”不是有效的整数";
    QTest::newRow("time-out unset") << "COM1" << "9600,None,8,1" << "####" << true << 9600
                                    << "“####”不是有效的整数";
}

void TstScalePorts::scalePortOpening()
{
    QFETCH(QString, port);
    QFETCH(QString, protocl);
    QFETCH(QString, timeOut);
    QFETCH(bool, opens);
    QFETCH(int, baud);
    QFETCH(QString, error);
    // Port number 1 is passed in, and the opening echoes it back in o->port.
    const std::optional<Opening> o = ScalePortOpening(block(port, protocl, timeOut), 1);
    QCOMPARE(o.has_value(), opens);
    if (!o)
        return;
    QCOMPARE(o->port, 1);
    QCOMPARE(o->error, error);
    QCOMPARE(o->settings.name, port);
    QCOMPARE(o->settings.baud, baud);
    // Only a time-out that parses is checked as the read interval, for example "50" gives 50 ms.
    // Rows with an error text check nothing beyond the message.
    if (error.isEmpty())
        QCOMPARE(o->settings.readIntervalMs, timeOut.toInt());
}

// A switch must be exactly "1". An empty name on a port that is switched on stops that port and
// every later one, while an empty name on a switched-off port stops nothing.
void TstScalePorts::devicePortOpenings_data()
{
    QTest::addColumn<DeviceSwitches>("on");
    QTest::addColumn<QStringList>("names"); // ports 3 to 6
    QTest::addColumn<QList<int>>("opened");
    const QStringList named{"COM3", "COM4", "COM5", "COM6"};
    QTest::newRow("all on") << allOn() << named << QList<int>{3, 4, 5, 6};
    QTest::newRow("all off") << DeviceSwitches{"0", "0", "0", "0"} << named << QList<int>{};
    QTest::newRow("switch must be 1") << DeviceSwitches{"2", "1", "", "1"} << named << QList<int>{4, 6};
    QTest::newRow("empty port 3 stops 4 to 6") << allOn() << QStringList{"", "COM4", "COM5", "COM6"} << QList<int>{};
    QTest::newRow("empty port 4 stops 5 and 6") << allOn() << QStringList{"COM3", "", "COM5", "COM6"} << QList<int>{3};
    QTest::newRow("empty port 3 switched off") << DeviceSwitches{"0", "1", "1", "1"} << QStringList{"", "COM4", "COM5", "COM6"}
                                               << QList<int>{4, 5, 6};
}

void TstScalePorts::devicePortOpenings()
{
    QFETCH(DeviceSwitches, on);
    QFETCH(QStringList, names);
    QFETCH(QList<int>, opened);
    TjlNodeStruct c = station();
    // names[0] belongs to port 3, so n - 3 maps ports 3 to 6 onto indices 0 to 3.
    for (int n = 3; n <= 6; ++n)
        c.Ports[size_t(n)].Port = names[n - 3];
    QList<int> got;
    for (const Opening& o : DevicePortOpenings(c, on)) {
        got << o.port;
        // Device ports read every 100 ms whatever the block's TimeOut (50 or 80) says, and they
        // never carry an error text.
        QCOMPARE(o.settings.readIntervalMs, 100);
        QVERIFY(o.error.isEmpty());
    }
    QCOMPARE(got, opened);
}

// Mode "1" opens port 1 alone, reading at its time-out of 50 ms. Mode "2" also opens port 2, whose
// "4800,Even,7,1" with time-out 80 must arrive as baud 4800, even parity, 7 data bits and 80 ms.
// Each block gets a fresh Ports.
void TstScalePorts::scalePortsByMode()
{
    {
        Ports p;
        p.ports.OpenScalePorts(QStringLiteral("1"));
        QCOMPARE(p.open(), QList<int>{1});
        QCOMPARE(p.fake[1]->settings().readIntervalMs, 50);
    }
    {
        Ports p;
        p.ports.OpenScalePorts(QStringLiteral("2"));
        QCOMPARE(p.open(), (QList<int>{1, 2}));
        const SerialSettings s = p.fake[2]->settings();
        QCOMPARE(s.baud, 4800);
        QCOMPARE(s.parity, SerialParity::Even);
        QCOMPARE(s.dataBits, 7);
        QCOMPARE(s.readIntervalMs, 80);
    }
}

void TstScalePorts::baudOutOfRangeKeepsPort1Closed()
{
    // An empty script fails VERIFY_BOXES if any box appears, so a rejected baud must stay silent.
    ScriptedBoxes boxes; // no box
    Ports p;
    p.config.Ports[1].Protocl = QStringLiteral("100,None,8,1");
    QVERIFY(!p.ports.OpenScalePort(1));
    // opens() is 0, which shows the channel was never asked to open.
    QCOMPARE(p.fake[1]->opens(), 0);
    VERIFY_BOXES(boxes);
}

void TstScalePorts::failedOpeningIsShownAndTheRestGoesOn()
{
    // The boxes must appear in this order: port 1's open failure, port 2's time-out conversion
    // message, then port 4's open failure.
    ScriptedBoxes boxes;
    boxes.expect(SerialMessages::cannotOpen())
        .expect(QStringLiteral("“x”不是有效的整数"))
        .expect(SerialMessages::cannotOpen());
    Ports p;
    p.fake[1]->failOpenWith(SerialMessages::cannotOpen());
    p.config.Ports[2].TimeOut = QStringLiteral("x");
    p.fake[4]->failOpenWith(SerialMessages::cannotOpen());
    p.ports.OpenScalePorts(QStringLiteral("2"));
    p.ports.OpenDevicePorts(allOn());
    // port 1 and 2 failed, port 4 failed: the others open all the same
    QCOMPARE(p.open(), (QList<int>{3, 5, 6}));
    VERIFY_BOXES(boxes);
    // a second opening of an open port is refused with the component's message
    boxes.expect(QStringLiteral("此串口已经打开"));
    // Only port 3 is switched on, and it is already open, so exactly one box is expected.
    p.ports.OpenDevicePorts(DeviceSwitches{"1", "0", "0", "0"});
    VERIFY_BOXES(boxes);
}

void TstScalePorts::missingDeviceMessage()
{
    TestStation st; // the serial layer's log goes to this station's ErrorLog.txt
    ScriptedBoxes boxes;
    boxes.expect(QStringLiteral("打开串口出错\r\n此串口不存在或被占用"));
    TjlNodeStruct c = station();
    c.Ports[1].Port = QStringLiteral("/dev/no-such-indicator");
    // Uses the real SerialPort instead of a fake, so the message comes from the serial layer. Its
    // two lines are joined by "\r\n".
    WeighingPorts ports(c, [](int, QObject* parent) -> SerialChannel* { return new SerialPort(parent); });
    QVERIFY(!ports.OpenScalePort(1));
    QVERIFY(!ports.Comm(1)->isOpen());
    VERIFY_BOXES(boxes);
}

void TstScalePorts::devicePortsAndTheirData()
{
    Ports p;
    p.ports.OpenScalePorts(QStringLiteral("1"));
    p.ports.OpenDevicePorts(allOn());
    // deviceData carries the port number and the raw bytes.
    QSignalSpy data(&p.ports, &WeighingPorts::deviceData);
    // The explicit length of 4 keeps every byte. Bytes on scale port 1 are read as a weighing
    // frame and raise no deviceData, so the count stays 1.
    p.fake[5]->deliver(QByteArray("\x1b\x33\x50\x0d", 4));
    p.fake[1]->deliver("\x02+012340");
    QCOMPARE(data.count(), 1);
    QCOMPARE(data[0][0].toInt(), 5);
    QCOMPARE(data[0][1].toByteArray(), QByteArray("\x1b\x33\x50\x0d", 4));
    // Writes through Comm(6) go straight to fake 6 and return the byte count, 4.
    QCOMPARE(p.ports.Comm(6)->write("\x1b\x31\x31\x0d"), qint64(4));
    QCOMPARE(p.fake[6]->written(), QByteArray("\x1b\x31\x31\x0d"));
}

void TstScalePorts::scaleReadingReachesTheDisplay()
{
    // ScaleFrame1 and ScaleFrame2 are globals, reset here so StableCount does not carry over from
    // earlier tests.
    ScaleFrame1 = ScaleFrameState();
    ScaleFrame2 = ScaleFrameState();
    Ports p;
    QString edit14 = QStringLiteral("0"), edit17 = QStringLiteral("0");
    p.ports.setDisplay(1, [&](const QString& r) { edit14 = r; });
    p.ports.setDisplay(2, [&](const QString& r) { edit17 = r; });
    QList<int> after;
    // Records the scale number each time a reading window closes, in the order the windows close.
    p.ports.setAfterWindow([&](int scale) { after << scale; });
    // Receive states are cleared before opening, so both scales start with no partial frame.
    p.ports.ClearReceiveStates();
    p.ports.OpenScalePorts(QStringLiteral("2"));
    // Each chunk is 24 bytes. One frame "\x02+012340\r\n" is 1 + 7 + 2 = 10 bytes, so two frames
    // make 20, plus the 4-byte start of a third. The explicit length keeps the count exact.
    const QByteArray s1("\x02+012340\r\n\x02+012340\r\n\x02+01", 24);
    const QByteArray s2("\x02+000560\r\n\x02+000560\r\n\x02+00", 24);
    // each indicator's first reading takes four frames in a row: two windows of two frames
    for (int k = 0; k < 2; ++k) {
        p.fake[1]->deliverStream(s1);
        p.fake[2]->deliverStream(s2);
    }
    p.fake[1]->deliverStream(s1);
    // The digits 012340 with Decimal 3 show as 12.340, and 000560 shows as 0.560.
    QCOMPARE(edit14, QStringLiteral("12.340"));
    QCOMPARE(edit17, QStringLiteral("0.560"));
    QCOMPARE(ScaleFrame1.StableCount, 2);
    QCOMPARE(ScaleFrame2.StableCount, 1);
    // Scale 1 received one extra chunk, which gives it a second window and a StableCount of 2
    // against scale 2's 1.
    QCOMPARE(after, (QList<int>{1, 2, 1}));
    // nothing waited beyond the windows: nothing was purged
    QCOMPARE(p.fake[1]->purges(), 0);
}

void TstScalePorts::stopAllClosesEveryPort()
{
    Ports p;
    // Mode "2" plus all four switches opens all six ports, so every one is open before StopAll.
    p.ports.OpenScalePorts(QStringLiteral("2"));
    p.ports.OpenDevicePorts(allOn());
    QCOMPARE(p.open().size(), 6);
    p.ports.StopAll();
    QVERIFY(p.open().isEmpty());
}

void TstScalePorts::lostPortsAreOpenedAgain_data()
{
    // The device column holds the label that notices use for that port and its COM name.
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("device");
    QTest::newRow("scale 1") << 1 << "1号秤仪表（串口COM1）";
    QTest::newRow("scale 2") << 2 << "2号秤仪表（串口COM2）";
    QTest::newRow("card reader 1") << 3 << "1号读卡器（串口COM3）";
    QTest::newRow("card reader 2") << 4 << "2号读卡器（串口COM4）";
    QTest::newRow("control box 1") << 5 << "1号控制盒（串口COM5）";
    QTest::newRow("control box 2") << 6 << "2号控制盒（串口COM6）";
}

// A device goes away and comes back: it is said once that it is lost, nothing is tried while it
// is not there, a device back that cannot be opened is said once, and once it opens it is said
// to be back and reads again. The other ports are not touched.
void TstScalePorts::lostPortsAreOpenedAgain()
{
    QFETCH(int, port);
    QFETCH(QString, device);
    Ports p;
    p.ports.OpenScalePorts(QStringLiteral("2"));
    p.ports.OpenDevicePorts(allOn());
    QCOMPARE(p.open().size(), 6);
    QSignalSpy notices(&p.ports, &WeighingPorts::deviceNotice);
    // Turns each deviceNotice into "port:text", so whole notices can be compared as strings.
    auto said = [&] {
        QStringList out;
        for (const QList<QVariant>& n : notices)
            out << QString::number(n[0].toInt()) + ":" + n[1].toString();
        return out;
    };
    const QString n = QString::number(port) + ":";
    FakeSerialChannel* f = p.fake[size_t(port)];

    f->unplug();
    QCOMPARE(said(), QStringList{n + device + "已断开，正在等待它重新连接"});
    QVERIFY(p.ports.Waiting(port));
    // Only ports 1 and 2 have a scale reader, whose problem text must report the loss.
    if (port <= 2)
        QVERIFY2(p.ports.reader(port)->problem().contains(QStringLiteral("已断开")), qPrintable(p.ports.reader(port)->problem()));
    const int attempts = f->openAttempts();
    for (int i = 0; i < 3; ++i)
        p.ports.RetryClosedPorts();
    // While the device is absent, retries only look for it and never call open. They add no
    // notice.
    QCOMPARE(f->openAttempts(), attempts);  // not there: only looked for
    QCOMPARE(notices.count(), 1);

    f->plugIn();
    f->failOpenWith(QStringLiteral("打开串口出错\r\n串口被占用"));
    p.ports.RetryClosedPorts();
    p.ports.RetryClosedPorts();
    // Each retry tries to open, so two retries add two attempts. Only one notice is said, since
    // mid(1) holds a single entry.
    QCOMPARE(f->openAttempts(), attempts + 2);
    // The "\r\n" inside the open error shows as a single space in the notice.
    QCOMPARE(said().mid(1), QStringList{n + device + "已接上，但打不开：打开串口出错 串口被占用"});

    // Lets the next open succeed, as the isOpen check below shows.
    f->failOpenWith({});
    p.ports.RetryClosedPorts();
    QVERIFY(f->isOpen());
    QVERIFY(!p.ports.Waiting(port));
    QCOMPARE(said().mid(2), QStringList{n + device + "已重新连接"});
    QCOMPARE(f->settings().name, p.config.Ports[size_t(port)].Port);
    p.ports.RetryClosedPorts();
    // A retry once the port is back open adds nothing: the notices stay lost, cannot open and
    // reconnected, three in all.
    QCOMPARE(notices.count(), 3);
    for (int other = 1; other <= 6; ++other)
        QCOMPARE(p.fake[size_t(other)]->opens(), other == port ? 2 : 1);

    if (port <= 2) {
        // Reconnecting a scale port clears its reader's problem text.
        QCOMPARE(p.ports.reader(port)->problem(), QString());
    } else {
        QSignalSpy data(&p.ports, &WeighingPorts::deviceData);
        f->deliver("\x1b\x33\x50\x0d");
        QCOMPARE(data.count(), 1);
        QCOMPARE(data[0][0].toInt(), port);
    }
}

// A device that is not there when the screen opens: the box says so then, and the port opens
// when the device comes, said once.
void TstScalePorts::portMissingAtTheStartOpensWhenItsDeviceComes()
{
    ScriptedBoxes boxes;
    boxes.expect(SerialMessages::cannotOpen());
    Ports p;
    // Port 5 is absent before the first opening, so that opening shows one cannotOpen box and
    // leaves ports 3, 4 and 6 open.
    p.fake[5]->unplug();
    p.ports.OpenDevicePorts(allOn());
    VERIFY_BOXES(boxes);
    QCOMPARE(p.open(), (QList<int>{3, 4, 6}));
    QSignalSpy notices(&p.ports, &WeighingPorts::deviceNotice);
    p.ports.RetryClosedPorts();
    QCOMPARE(notices.count(), 0);
    p.fake[5]->plugIn();
    p.ports.RetryClosedPorts();
    QCOMPARE(p.open(), (QList<int>{3, 4, 5, 6}));
    QCOMPARE(notices.count(), 1);
    // The port was never open, so the notice says connected rather than reconnected.
    QCOMPARE(notices[0][1].toString(), QStringLiteral("1号控制盒（串口COM5）已连接"));
}

// Nobody calls the watch: its own timer opens the port that came back; after StopAll nothing
// is opened again.
void TstScalePorts::theWatchRunsByItselfUntilStopAll()
{
    Ports p;
    p.ports.OpenScalePorts(QStringLiteral("1"));
    p.ports.OpenDevicePorts(allOn());
    p.fake[3]->unplug();
    p.fake[3]->plugIn();
    // RetryClosedPorts is never called here. QTRY_VERIFY keeps the event loop running for up to 60
    // s, so only the ports object's own timer can reopen port 3.
    QTRY_VERIFY_WITH_TIMEOUT(p.fake[3]->isOpen(), 60000);

    p.fake[3]->unplug();
    p.ports.StopAll();
    p.fake[3]->plugIn();
    p.ports.RetryClosedPorts();
    // After StopAll, even an explicit retry opens nothing, and port 3 is not marked as waiting.
    QVERIFY(p.open().isEmpty());
    QVERIFY(!p.ports.Waiting(3));
}

void TstScalePorts::savePortPanels()
{
    PortSaveStation st;
    QVERIFY2(st.ok(), qPrintable(st.db.error()));

    PortPanel p1 = PortPanelOf(StationConfig, 1);
    QCOMPARE(p1.Port, QStringLiteral("COM1"));
    QCOMPARE(p1.Baud, QStringLiteral("9600"));
    QCOMPARE(p1.Parity, QStringLiteral("None"));
    PortPanel p2 = PortPanelOf(StationConfig, 2);
    p1.Port = QStringLiteral("  /dev/ttyUSB0 ");
    p1.Parity = QStringLiteral("Even");
    p1.DataBits = QStringLiteral("7");
    // 255 is the largest value a byte field takes; 300 is rejected below.
    p1.StartTag = QStringLiteral("255");
    p1.StoreFormat = 1;
    p1.Serial = false;
    p1.IndicatorNo = QStringLiteral("01");
    p2.ValidNumber = QStringLiteral("8");

    {
        // a field that is no whole number: its message, nothing applied or written
        ScriptedBoxes boxes;
        boxes.expect(QStringLiteral("“1a”不是有效的整数"));
        PortPanel bad = p2;
        bad.SpaceNumber = QStringLiteral("1a");
        // Port 1's edits are valid, yet nothing is applied: StationConfig and the INI file both
        // still hold COM1.
        QVERIFY(!SavePortPanels(p1, bad));
        VERIFY_BOXES(boxes);
        QCOMPARE(StationConfig.Ports[1].Port, QStringLiteral("COM1"));
        QCOMPARE(TIniFile(st.station.path("ConfigFile.ini")).ReadString("SysPort", "Port", ""), QStringLiteral("COM1"));
    }
    {
        // a byte field cannot hold 300
        ScriptedBoxes boxes;
        boxes.expect(QStringLiteral("数值 300 超出范围（0-255）"));
        PortPanel bad = p1;
        bad.ReceiveNumber = QStringLiteral("300");
        QVERIFY(!SavePortPanels(bad, p2));
        VERIFY_BOXES(boxes);
    }
    ScriptedBoxes boxes;
    boxes.expect(QStringLiteral("参数保存成功!"));
    // On success the INI file holds the trimmed port name and a protocol rebuilt as
    // "9600,Even,7,1". Port 2's fields take the suffix 2, as in ValidNumber2. TimeOut keeps its
    // 50.
    QVERIFY(SavePortPanels(p1, p2));
    VERIFY_BOXES(boxes);
    QCOMPARE(boxes.requests().value(0).caption, QStringLiteral("提示"));
    const TIniFile ini(st.station.path("ConfigFile.ini"));
    QCOMPARE(ini.ReadString("SysPort", "Port", ""), QStringLiteral("/dev/ttyUSB0"));
    QCOMPARE(ini.ReadString("SysPort", "Protocl", ""), QStringLiteral("9600,Even,7,1"));
    QCOMPARE(ini.ReadString("SysPort", "gybbh1", "?"), QStringLiteral("01"));
    QCOMPARE(ini.ReadInteger("DataFormat", "StartTag", 0), 255);
    QCOMPARE(ini.ReadInteger("DataFormat", "StoreFormat", 0), 1);
    QCOMPARE(ini.ReadBool("DataFormat", "Serial", true), false);
    QCOMPARE(ini.ReadInteger("DataFormat", "ValidNumber2", 0), 8);
    QCOMPARE(ini.ReadString("SysPort", "TimeOut", ""), QStringLiteral("50"));
    // the next load gives the same panels back
    dmFrm->LoadPortConfig();
    QCOMPARE(PortPanelOf(StationConfig, 1).Parity, QStringLiteral("Even"));
    QCOMPARE(PortPanelOf(StationConfig, 1).Port, QStringLiteral("/dev/ttyUSB0"));
}

// A parity or bit count no list entry matches shows empty and a store format 2 shows as BCD:
// saved as shown they stay as stored; a changed baud rate changes only its own field.
void TstScalePorts::unchangedPanelKeepsWhatItCouldNotShow()
{
    PortSaveStation st;
    QVERIFY2(st.ok(), qPrintable(st.db.error()));
    // Parity "n" and the extra field "x" match no list entry, so the panel shows an empty parity.
    // StoreFormat 2 shows as 1.
    StationConfig.Ports[1].Protocl = QStringLiteral("4800,n,8,1,x");
    StationConfig.Ports[1].StoreFormat = 2;
    PortPanel p1 = PortPanelOf(StationConfig, 1);
    const PortPanel p2 = PortPanelOf(StationConfig, 2);
    QCOMPARE(p1.Parity, QString());
    QCOMPARE(p1.StoreFormat, 1);
    ScriptedBoxes boxes;
    boxes.expect(QStringLiteral("参数保存成功!"));
    boxes.expect(QStringLiteral("参数保存成功!"));
    QVERIFY(SavePortPanels(p1, p2));
    // A save without edits writes the stored protocol string and StoreFormat 2 back unchanged.
    QCOMPARE(TIniFile(st.station.path("ConfigFile.ini")).ReadString("SysPort", "Protocl", ""), QStringLiteral("4800,n,8,1,x"));
    QCOMPARE(TIniFile(st.station.path("ConfigFile.ini")).ReadInteger("DataFormat", "StoreFormat", 0), 2);
    p1.Baud = QStringLiteral("9600");
    QVERIFY(SavePortPanels(p1, p2));
    VERIFY_BOXES(boxes);
    // Only the baud field is rewritten: "4800,n,8,1,x" becomes "9600,n,8,1,x".
    QCOMPARE(TIniFile(st.station.path("ConfigFile.ini")).ReadString("SysPort", "Protocl", ""), QStringLiteral("9600,n,8,1,x"));
    QCOMPARE(StationConfig.Ports[1].StoreFormat, std::uint8_t(2));
}

void TstScalePorts::failedPortSaveIsReported_data()
{
    // Each row blocks the INI write in a different way: a read-only file, a read-only folder or a
    // size cap.
    QTest::addColumn<QString>("obstacle");
    QTest::newRow("read-only file") << "file";
    QTest::newRow("read-only folder") << "folder";
    QTest::newRow("disk full") << "disk";
}

// A save that changes only settings the station file cannot take must not say it saved: the
// operator would leave with the old frame format on the indicator line.
void TstScalePorts::failedPortSaveIsReported()
{
    QFETCH(QString, obstacle);
    PortSaveStation st;
    QVERIFY2(st.ok(), qPrintable(st.db.error()));
    const QString file = st.station.path(QStringLiteral("ConfigFile.ini"));
    const QString folder = st.station.dir();
    // The file's bytes are kept, to prove below that a failed save leaves it untouched.
    const QByteArray before = st.station.readFile(QStringLiteral("ConfigFile.ini"));
    PortPanel p1 = PortPanelOf(StationConfig, 1);
    PortPanel p2 = PortPanelOf(StationConfig, 2);
    p1.ValidNumber = QStringLiteral("6");
    p2.StartTag = QStringLiteral("2");

    const auto writable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    // Restores the permissions even when a check fails early, so the station folder can be cleared
    // afterwards.
    auto restore = qScopeGuard([&] {
        QFile::setPermissions(folder, writable);
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    });
    std::unique_ptr<FileSizeLimit> limit;
    if (obstacle == QLatin1String("disk")) {
        limit = std::make_unique<FileSizeLimit>(16);
        QVERIFY(limit->ok());
    } else {
        // Running as root ignores permission bits, so the read-only rows could not fail; they are
        // skipped.
        if (geteuid() == 0)
            QSKIP("the administrator writes read-only files and folders: the disk-full row covers this run");
        if (obstacle == QLatin1String("file"))
            QVERIFY(QFile::setPermissions(file, QFile::ReadOwner));
        else
            QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    }

    ScriptedBoxes boxes;
    boxes.expectPrefix(QStringLiteral("参数保存失败："));
    const bool saved = SavePortPanels(p1, p2);
    // The cap is released straight after the save, so the steps after it run without it.
    limit.reset();
    QVERIFY(!saved);
    VERIFY_BOXES(boxes);
    // The failure message must name ConfigFile.ini.
    QVERIFY2(boxes.shown().value(0).contains(QLatin1String("ConfigFile.ini")), qPrintable(boxes.shown().value(0)));
    QCOMPARE(st.station.readFile(QStringLiteral("ConfigFile.ini")), before);
}

QTEST_MAIN(TstScalePorts)
#include "tst_scaleports.moc"
