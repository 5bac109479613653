/*
 * Checks how a serial line is described and set up: parsing a comma-separated text of baud,
 * parity, data bits and stop bits, applying those fields to a SerialSettings, mapping port names
 * to device paths, and the idle gap SerialPort derives from the settings. Each check is a
 * data-driven QtTest pair. The _data slot adds named rows, and the slot of the same name fetches
 * one row per run. SerialParity and SerialStopBits are declared as metatypes so they can serve as
 * table columns.
 */
#include "platform/serial/serialport.h"
#include "platform/serial/serialsettings.h"

#include <QtTest>

Q_DECLARE_METATYPE(SerialParity)
Q_DECLARE_METATYPE(SerialStopBits)

class TstSerialSettings : public QObject {
    Q_OBJECT
private slots:
    void protocl_data();
    void protocl();
    void devicePath_data();
    void devicePath();
    void idleGap_data();
    void idleGap();
};

void TstSerialSettings::protocl_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("baud");
    QTest::addColumn<SerialParity>("parity");
    QTest::addColumn<int>("dataBits");
    QTest::addColumn<SerialStopBits>("stopBits");
    // The rows expect parity words in any letter case and stop bits written as 1, 1.5 or 2, with
    // blanks around a field ignored.
    QTest::newRow("preset") << "4800,Even,7,1" << 4800 << SerialParity::Even << 7 << SerialStopBits::One;
    QTest::newRow("lower-case parity, two stop bits") << "9600,even,8,2" << 9600 << SerialParity::Even << 8 << SerialStopBits::Two;
    QTest::newRow("one and a half") << "1200,None,8,1.5" << 1200 << SerialParity::None << 8 << SerialStopBits::OneAndHalf;
    QTest::newRow("odd") << "2400,ODD,5,1" << 2400 << SerialParity::Odd << 5 << SerialStopBits::One;
    QTest::newRow("mark") << "19200,Mark,6,2" << 19200 << SerialParity::Mark << 6 << SerialStopBits::Two;
    QTest::newRow("space") << "115200,space,8,1" << 115200 << SerialParity::Space << 8 << SerialStopBits::One;
    // Parity, data bits or stop bits that are not recognised fall back to None, 8 and One, while a
    // valid baud in the same text still counts.
    QTest::newRow("unknown words keep the defaults") << "9600,Weird,9,3" << 9600 << SerialParity::None << 8 << SerialStopBits::One;
    QTest::newRow("blanks around fields") << " 9600 , Even , 7 , 2 " << 9600 << SerialParity::Even << 7 << SerialStopBits::Two;
    // A baud field that is not a number gives -1, yet the fields after it are still read.
    QTest::newRow("no number before the comma") << "abc,Even,7,1" << -1 << SerialParity::Even << 7 << SerialStopBits::One;
    QTest::newRow("empty") << "" << -1 << SerialParity::None << 8 << SerialStopBits::One;
    QTest::newRow("unset") << "####" << -1 << SerialParity::None << 8 << SerialStopBits::One;
    // A text with no comma yields the baud alone, and the other three fields keep their defaults.
    QTest::newRow("baud only") << "4800" << 4800 << SerialParity::None << 8 << SerialStopBits::One;
    // A fractional baud is not taken as a number, so 9600.5 gives -1.
    QTest::newRow("decimal baud") << "9600.5,None,8,1" << -1 << SerialParity::None << 8 << SerialStopBits::One;
}

void TstSerialSettings::protocl()
{
    QFETCH(QString, text);
    QFETCH(int, baud);
    QFETCH(SerialParity, parity);
    QFETCH(int, dataBits);
    QFETCH(SerialStopBits, stopBits);
    const SerialLine::Protocl p = SerialLine::parseProtocl(text);
    QCOMPARE(p.baud, baud);
    QCOMPARE(p.parity, parity);
    QCOMPARE(p.dataBits, dataBits);
    QCOMPARE(p.stopBits, stopBits);
    // applying fields 2 to 4 to a port overrides whatever it held before
    SerialSettings s;
    s.baud = 1234;
    s.parity = SerialParity::Odd;
    s.dataBits = 5;
    s.stopBits = SerialStopBits::Two;
    s.applyProtoclFields(text);
    // The baud is never taken from the text: it stays 1234 even where the text parses to a baud.
    // Parity, data bits and stop bits take the parsed values, defaults included, so the empty and
    // unset rows still override Odd, 5 and Two.
    QCOMPARE(s.baud, 1234);
    QCOMPARE(s.parity, parity);
    QCOMPARE(s.dataBits, dataBits);
    QCOMPARE(s.stopBits, stopBits);
}

void TstSerialSettings::devicePath_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("path");
    QTest::newRow("COM1") << "COM1" << "/dev/ttyS0";
    QTest::newRow("device prefix") << "\\\\.\\COM3" << "/dev/ttyS2";
    QTest::newRow("two digits") << "\\\\.\\COM16" << "/dev/ttyS15";
    QTest::newRow("lower case") << "com2" << "/dev/ttyS1";
    // Device paths, COM0 and a COM name with text after the number are returned unchanged.
    QTest::newRow("usb adapter") << "/dev/ttyUSB0" << "/dev/ttyUSB0";
    QTest::newRow("pty") << "/tmp/x/B" << "/tmp/x/B";
    QTest::newRow("COM0 is no COM port") << "COM0" << "COM0";
    QTest::newRow("text after the number") << "COM1x" << "COM1x";
    QTest::newRow("unset") << "####" << "####";
}

void TstSerialSettings::devicePath()
{
    QFETCH(QString, name);
    QFETCH(QString, path);
    QCOMPARE(SerialLine::devicePath(name), path);
}

void TstSerialSettings::idleGap_data()
{
    QTest::addColumn<int>("baud");
    QTest::addColumn<int>("interval");
    QTest::addColumn<int>("gap");
    // At 9600 baud three characters take about 3 ms, so the configured 100 ms is what the row
    // expects.
    QTest::newRow("configured") << 9600 << 100 << 100;
    // A configured interval of 1 or 0 ms is raised to SerialPort::kMinimumIdleGapMs.
    QTest::newRow("below a timer tick") << 9600 << 1 << SerialPort::kMinimumIdleGapMs;
    QTest::newRow("zero") << 9600 << 0 << SerialPort::kMinimumIdleGapMs;
    // 110 baud, 10 bits a character: three characters take 273 ms
    QTest::newRow("three characters at 110 baud") << 110 << 50 << 273;
}

void TstSerialSettings::idleGap()
{
    QFETCH(int, baud);
    QFETCH(int, interval);
    QFETCH(int, gap);
    SerialSettings s;
    // Only baud and readIntervalMs are set, so each row varies the gap through these two alone.
    s.baud = baud;
    s.readIntervalMs = interval;
    QCOMPARE(SerialPort::idleGapFor(s), gap);
}

QTEST_GUILESS_MAIN(TstSerialSettings)
#include "tst_serialsettings.moc"
