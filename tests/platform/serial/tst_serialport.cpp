#include "platform/serial/serialport.h"
#include "tests/testkit/ptypair.h"

#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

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
    void pendingCountsWhatIsNotDelivered();
    void writesReachThePeer();
    void openFailures();
    void oneAndAHalfStopBitsOpenWithTwoAndLog();
    void deadPeerClosesThePort();
    void anotherOpenerIsRefused_data();
    void anotherOpenerIsRefused();
    void anOpenPortIsHeldAgainstOthers();
    void staleLockFilesDoNotHold_data();
    void staleLockFilesDoNotHold();
    void deviceGoneAndBackOnTheSamePath();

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

void TstSerialPort::pendingCountsWhatIsNotDelivered()
{
    // a receiver that decides by what waits (a backlog or the rest of a frame) sees every byte
    // the line sent that it has not had yet
    SerialPort port;
    QVERIFY(port.open(settingsFor(m_pty->pathB(), 1000)));
    QList<qint64> waiting;
    connect(&port, &SerialChannel::received, [&](const QByteArray&) { waiting << port.pending(); });
    QCOMPARE(port.pending(), qint64(0));
    m_pty->writeA("12345678abcde");
    QTRY_COMPARE(waiting.size(), 2);
    QCOMPARE(waiting, (QList<qint64>{5, 0}));
    QCOMPARE(port.pending(), qint64(0));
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

namespace {
// Whether someone holds the flock of `device` (probed without keeping it).
bool flockHeld(const QString& device)
{
    const int fd = ::open(QFile::encodeName(device).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return errno == EBUSY;
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

// Whether the device is in the terminal's exclusive mode (an open() that the mode refuses counts).
bool exclusiveMode(const QString& device)
{
    const int fd = ::open(QFile::encodeName(device).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return errno == EBUSY;
    int exclusive = 0;
    ::ioctl(fd, TIOCGEXCL, &exclusive);
    ::close(fd);
    return exclusive != 0;
}

// The UUCP lock file of a device as programs that use one name it.
QString lockFileOf(const QString& device)
{
    QString name = device.mid(5);  // past "/dev/"
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    return QStringLiteral("/var/lock/LCK..") + name;
}

// A second opener of the device that is no Qt port: it holds the device until release().
struct OtherOpener {
    virtual ~OtherOpener() = default;
    virtual bool hold(const QString& device) = 0;
    virtual void release() = 0;
};

// This test itself: a plain open() and an flock().
struct PlainOpenAndFlock final : OtherOpener {
    int fd = -1;
    bool hold(const QString& device) override
    {
        fd = ::open(QFile::encodeName(device).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        return fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    }
    void release() override
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
    ~PlainOpenAndFlock() override { release(); }
};

// Another program: flock(1) holding the device while `cat` runs.
struct FlockProgram final : OtherOpener {
    QProcess p;
    bool hold(const QString& device) override
    {
        p.start(QStringLiteral("flock"), {device, QStringLiteral("cat")});
        if (!p.waitForStarted(10000))
            return false;
        for (int i = 0; i < 2000 && !flockHeld(device); ++i)
            QTest::qWait(5);
        return flockHeld(device);
    }
    void release() override
    {
        p.closeWriteChannel();
        if (!p.waitForFinished(10000))
            p.kill();
        p.waitForFinished(10000);
    }
    ~FlockProgram() override { release(); }
};

// Another running program that announced its use with a lock file of the UUCP convention.
struct LockFileProgram final : OtherOpener {
    QProcess p;
    QString file;
    bool hold(const QString& device) override
    {
        file = lockFileOf(device);
        p.start(QStringLiteral("cat"), {});
        if (!p.waitForStarted(10000))
            return false;
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return false;
        f.write(QStringLiteral("%1\n").arg(p.processId(), 10).toLatin1());
        return true;
    }
    void release() override
    {
        // the program ends and leaves its lock file behind
        p.closeWriteChannel();
        p.waitForFinished(10000);
    }
    ~LockFileProgram() override
    {
        release();
        QFile::remove(file);
    }
};
}

void TstSerialPort::anotherOpenerIsRefused_data()
{
    QTest::addColumn<int>("opener");
    QTest::newRow("plain open() and flock() in this test") << 0;
    QTest::newRow("flock(1), another program") << 1;
    QTest::newRow("a lock file of another running program") << 2;
}

// A device held by an opener that is no Qt port is refused with the in-use message, under its
// link's name and its own, and the refused opening leaves the device as it was (not in
// exclusive mode, which would lock out the holder's own next opening); once the opener lets go
// it opens.
void TstSerialPort::anotherOpenerIsRefused()
{
    QFETCH(int, opener);
    const QString device = QFileInfo(m_pty->pathB()).canonicalFilePath();
    if (opener == 2 && !QFileInfo(QStringLiteral("/var/lock")).isWritable())
        QSKIP("/var/lock cannot be written here");
    std::unique_ptr<OtherOpener> other;
    if (opener == 0)
        other = std::make_unique<PlainOpenAndFlock>();
    else if (opener == 1)
        other = std::make_unique<FlockProgram>();
    else
        other = std::make_unique<LockFileProgram>();
    QVERIFY(other->hold(device));
    for (const QString& name : {m_pty->pathB(), device}) {
        SerialPort port;
        QVERIFY2(!port.open(settingsFor(name)), qPrintable(name));
        QCOMPARE(port.errorText(), SerialMessages::inUse(name));
        QVERIFY(!port.isOpen());
        QVERIFY(!exclusiveMode(device));
    }
    other->release();
    SerialPort port;
    QVERIFY2(port.open(settingsFor(m_pty->pathB())), qPrintable(port.errorText()));
    QVERIFY(m_pty->writeA("12345678"));
    QSignalSpy got(&port, &SerialChannel::received);
    QTRY_COMPARE(got.count(), 1);
}

void TstSerialPort::staleLockFilesDoNotHold_data()
{
    QTest::addColumn<bool>("running");  // the number in the file is a running process's
    QTest::addColumn<int>("writtenSecondsBeforeItStarted");
    QTest::newRow("the program ended") << false << 0;
    QTest::newRow("its number given to a process started later") << true << 3600;
}

// A lock file whose program ended (killed, it could not remove it) does not keep the device
// from being opened, also when its process number has since been given to another process.
void TstSerialPort::staleLockFilesDoNotHold()
{
    QFETCH(bool, running);
    QFETCH(int, writtenSecondsBeforeItStarted);
    if (!QFileInfo(QStringLiteral("/var/lock")).isWritable())
        QSKIP("/var/lock cannot be written here");
    const QString device = QFileInfo(m_pty->pathB()).canonicalFilePath();
    LockFileProgram other;
    QVERIFY(other.hold(device));
    if (!running)
        other.release();
    QFile f(other.file);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(-writtenSecondsBeforeItStarted), QFileDevice::FileModificationTime));
    f.close();
    SerialPort port;
    QVERIFY2(port.open(settingsFor(m_pty->pathB())), qPrintable(port.errorText()));
}

// While a port is open, other programs find the device taken: its flock is held (flock(1)
// gives up at once), it is in exclusive mode (an open() fails, except for root, whom the mode
// does not stop), and the lock file names this program.
void TstSerialPort::anOpenPortIsHeldAgainstOthers()
{
    const QString device = QFileInfo(m_pty->pathB()).canonicalFilePath();
    {
        SerialPort port;
        QVERIFY(port.open(settingsFor(m_pty->pathB())));
        QVERIFY(flockHeld(device));
        QProcess tryLock;
        tryLock.start(QStringLiteral("flock"), {QStringLiteral("--nonblock"), device, QStringLiteral("true")});
        QVERIFY(tryLock.waitForFinished(10000));
        QCOMPARE(tryLock.exitCode(), 1);

        const int fd = ::open(QFile::encodeName(device).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (::geteuid() != 0) {
            QCOMPARE(fd, -1);
            QCOMPARE(errno, EBUSY);
        } else {
            QVERIFY(fd >= 0);
            int exclusive = 0;
            QCOMPARE(::ioctl(fd, TIOCGEXCL, &exclusive), 0);
            QCOMPARE(exclusive, 1);
            ::close(fd);
        }
        if (QFileInfo(QStringLiteral("/var/lock")).isWritable()) {
            QFile lock(lockFileOf(device));
            QVERIFY(lock.open(QIODevice::ReadOnly));
            QCOMPARE(lock.readLine().trimmed().toLongLong(), qint64(::getpid()));
        }
    }
    // closed: free for the others
    QVERIFY(!flockHeld(device));
    QProcess tryLock;
    tryLock.start(QStringLiteral("flock"), {QStringLiteral("--nonblock"), device, QStringLiteral("true")});
    QVERIFY(tryLock.waitForFinished(10000));
    QCOMPARE(tryLock.exitCode(), 0);
}

// The device goes away (the pseudo-terminal's peer ends, its path is gone) and comes back on
// the same path: the port says it is lost, the device is not there, then it is, and the same
// port opens on it again and reads.
void TstSerialPort::deviceGoneAndBackOnTheSamePath()
{
    SerialPort port;
    const SerialSettings s = settingsFor(m_pty->pathB());
    QVERIFY(port.devicePresent(s.name));
    QVERIFY(port.open(s));
    QSignalSpy lost(&port, &SerialChannel::lost);
    m_pty->stop();
    QTRY_COMPARE(lost.count(), 1);
    QVERIFY(!port.isOpen());
    QVERIFY(!port.devicePresent(s.name));
    QVERIFY(!port.open(s));
    QCOMPARE(port.errorText(), SerialMessages::cannotOpen());

    QVERIFY2(m_pty->start(), qPrintable(m_pty->error()));
    QVERIFY(port.devicePresent(s.name));
    QVERIFY2(port.open(s), qPrintable(port.errorText()));
    Recorder r;
    connect(&port, &SerialChannel::received, [&](const QByteArray& c) { r.chunks << c; });
    QVERIFY(m_pty->writeA("ABCDEFGH"));
    QTRY_COMPARE(r.joined(), QByteArray("ABCDEFGH"));
    QCOMPARE(lost.count(), 1);
}

QTEST_GUILESS_MAIN(TstSerialPort)
#include "tst_serialport.moc"
