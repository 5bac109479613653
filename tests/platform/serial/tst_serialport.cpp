#include "platform/serial/serialport.h"
#include "tests/testkit/ptypair.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <QtTest>

namespace {
QByteArray allBytes()
{
    QByteArray b;
    for (int i = 0; i < 256; ++i)
        b.append(char(i));
    return b;
}

SerialSettings settingsFor(const QString& path, int intervalMs = 50)
{
    SerialSettings s;
    s.name = path;
    s.baud = 9600;
    s.readIntervalMs = intervalMs;
    return s;
}

struct Recorder {
    QList<QByteArray> chunks;
    QByteArray joined() const
    {
        QByteArray all;
        for (const QByteArray& c : chunks)
            all += c;
        return all;
    }
};
}

class TstSerialPort : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void threeChunksAreTwentyFourConsecutiveBytes();
    void idleLineDeliversTheShortRest();
    void everyBytePasses_data();
    void everyBytePasses();
    void purgeDropsUndeliveredBytes();
    void writesReachThePeer();
    void openFailures();
    void oneAndAHalfStopBitsOpenWithTwoAndLog();
    void deadPeerClosesThePort();

private:
    PtyPair* m_pty = nullptr;
    QStringList m_log;
};

void TstSerialPort::init()
{
    if (!PtyPair::socatAvailable())
        QSKIP("socat is not installed: no pseudo-terminal pair for the port tests");
    m_pty = new PtyPair;
    QVERIFY2(m_pty->ok(), qPrintable(m_pty->error()));
    m_log.clear();
    SerialPort::setLogHook([this](const QString& routine, const QString& message) { m_log << routine + ": " + message; });
}

void TstSerialPort::cleanup()
{
    SerialPort::setLogHook({});
    delete m_pty;
    m_pty = nullptr;
}

void TstSerialPort::threeChunksAreTwentyFourConsecutiveBytes()
{
    SerialPort port;
    QVERIFY2(port.open(settingsFor(m_pty->pathB(), 1000)), qPrintable(port.errorText()));
    Recorder r;
    connect(&port, &SerialChannel::received, [&](const QByteArray& c) { r.chunks << c; });
    // a stream that comes in pieces, the way an indicator's frames follow one another
    const QByteArray stream = QByteArray("\x02+012340 000000\r\n\x02+012340 0", 27);
    m_pty->writeA(stream.left(5));
    m_pty->writeA(stream.mid(5, 13));
    m_pty->writeA(stream.mid(18));
    QTRY_COMPARE(r.chunks.size(), 3);
    for (const QByteArray& c : r.chunks)
        QCOMPARE(c.size(), 8);
    QCOMPARE(r.joined(), stream.left(24));
}

void TstSerialPort::idleLineDeliversTheShortRest()
{
    SerialPort port;
    QVERIFY(port.open(settingsFor(m_pty->pathB(), 60)));
    Recorder r;
    connect(&port, &SerialChannel::received, [&](const QByteArray& c) { r.chunks << c; });
    m_pty->writeA("ABCDEFGHIJK");
    QTRY_COMPARE(r.chunks.size(), 2);
    QCOMPARE(r.chunks[0], QByteArray("ABCDEFGH"));
    QCOMPARE(r.chunks[1], QByteArray("IJK"));
}

void TstSerialPort::everyBytePasses_data()
{
    QTest::addColumn<QString>("protocl");
    QTest::newRow("8N1") << "9600,None,8,1";
    QTest::newRow("7E1") << "4800,Even,7,1";
    QTest::newRow("8O2") << "19200,Odd,8,2";
}

void TstSerialPort::everyBytePasses()
{
    // XON (11h), XOFF (13h) and NUL are data in BCD frames; nothing may swallow them
    QFETCH(QString, protocl);
    SerialSettings s = settingsFor(m_pty->pathB(), 50);
    s.applyProtoclFields(protocl);
    SerialPort port;
    QVERIFY(port.open(s));
    Recorder r;
    connect(&port, &SerialChannel::received, [&](const QByteArray& c) { r.chunks << c; });
    QVERIFY(m_pty->writeA(allBytes()));
    QTRY_COMPARE(r.joined().size(), 256);
    QCOMPARE(r.joined(), allBytes());
    QCOMPARE(r.chunks.size(), 32);
}

void TstSerialPort::purgeDropsUndeliveredBytes()
{
    SerialPort port;
    QVERIFY(port.open(settingsFor(m_pty->pathB(), 1000)));
    Recorder r;
    connect(&port, &SerialChannel::received, [&](const QByteArray& c) {
        r.chunks << c;
        port.purge();
    });
    m_pty->writeA("12345678abcdefgh");
    QTRY_COMPARE(r.chunks.size(), 1);
    QTest::qWait(50);
    QCOMPARE(r.chunks, QList<QByteArray>{"12345678"});
    // what comes after the purge is delivered from its first byte
    m_pty->writeA("ABCDEFGH");
    QTRY_COMPARE(r.chunks.size(), 2);
    QCOMPARE(r.chunks[1], QByteArray("ABCDEFGH"));
}

void TstSerialPort::writesReachThePeer()
{
    SerialPort port;
    QVERIFY(port.open(settingsFor(m_pty->pathB())));
    const QByteArray cmd("\x1b\x31\x31\x0d", 4);
    QCOMPARE(port.write(cmd), qint64(4));
    QCOMPARE(m_pty->readA(2000, 4), cmd);
    port.close();
    QCOMPARE(port.write(cmd), qint64(-1));
}

void TstSerialPort::openFailures()
{
    SerialPort missing;
    QVERIFY(!missing.open(settingsFor(QStringLiteral("/dev/no-such-serial-device"))));
    QCOMPARE(missing.errorText(), QStringLiteral("打开串口出错\r\n此串口不存在或被占用"));
    QVERIFY(!missing.isOpen());

    SerialPort unset;
    QVERIFY(!unset.open(settingsFor(QStringLiteral("####"))));
    QCOMPARE(unset.errorText(), SerialMessages::cannotOpen());

    SerialPort first;
    QVERIFY(first.open(settingsFor(m_pty->pathB())));
    QVERIFY(!first.open(settingsFor(m_pty->pathB())));
    QCOMPARE(first.errorText(), QStringLiteral("此串口已经打开"));
    QVERIFY(first.isOpen());

    // a device another port holds is occupied, also under another name of the same device
    const QString inUse = SerialMessages::inUse(m_pty->pathB());
    QVERIFY2(inUse.contains(m_pty->pathB()), qPrintable(inUse));
    SerialPort second;
    QVERIFY(!second.open(settingsFor(m_pty->pathB())));
    QCOMPARE(second.errorText(), inUse);
    const QString device = QFileInfo(m_pty->pathB()).canonicalFilePath();
    QVERIFY(device != m_pty->pathB());
    SerialPort alias;
    QVERIFY(!alias.open(settingsFor(device)));
    QCOMPARE(alias.errorText(), SerialMessages::inUse(device));
    QVERIFY(!alias.isOpen());
    // once the first lets it go, the device opens again
    first.close();
    QVERIFY(alias.open(settingsFor(device)));

    SerialSettings bad = settingsFor(m_pty->pathA());
    bad.baud = -1;
    SerialPort badRate;
    QVERIFY(!badRate.open(bad));
    QVERIFY(!badRate.errorText().isEmpty());
    QVERIFY(!badRate.isOpen());
}

void TstSerialPort::oneAndAHalfStopBitsOpenWithTwoAndLog()
{
    SerialSettings s = settingsFor(m_pty->pathB());
    s.applyProtoclFields(QStringLiteral("1200,None,8,1.5"));
    SerialPort port;
    QVERIFY(port.open(s));
    QCOMPARE(m_log.size(), 1);
    QVERIFY2(m_log[0].contains(QStringLiteral("1.5")), qPrintable(m_log[0]));
    Recorder r;
    connect(&port, &SerialChannel::received, [&](const QByteArray& c) { r.chunks << c; });
    m_pty->writeA("12345678");
    QTRY_COMPARE(r.chunks.size(), 1);
}

void TstSerialPort::deadPeerClosesThePort()
{
    SerialPort port;
    QVERIFY(port.open(settingsFor(m_pty->pathB())));
    QSignalSpy lost(&port, &SerialChannel::lost);
    m_pty->stop();
    QTRY_VERIFY(!port.isOpen());
    QTest::qWait(100);
    QCOMPARE(lost.count(), 1);
    QCOMPARE(m_log.size(), 1);
}

QTEST_GUILESS_MAIN(TstSerialPort)
#include "tst_serialport.moc"
