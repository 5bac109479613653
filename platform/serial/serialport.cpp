#include "platform/serial/serialport.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <csignal>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {
SerialPort::LogHook g_log;

QSerialPort::Parity parityOf(SerialParity p)
{
    switch (p) {
    case SerialParity::None: return QSerialPort::NoParity;
    case SerialParity::Odd: return QSerialPort::OddParity;
    case SerialParity::Even: return QSerialPort::EvenParity;
    case SerialParity::Mark: return QSerialPort::MarkParity;
    case SerialParity::Space: return QSerialPort::SpaceParity;
    }
    return QSerialPort::NoParity;
}
}

QString SerialMessages::cannotOpen()
{
    return QStringLiteral("打开串口出错\r\n此串口不存在或被占用");
}

QString SerialMessages::inUse(const QString& name)
{
    return QStringLiteral("打开串口出错\r\n串口%1已被占用（其他程序或本程序的其他画面正在使用它），或没有使用它的权限").arg(name);
}

QString SerialMessages::alreadyOpen()
{
    return QStringLiteral("此串口已经打开");
}

bool SerialChannel::devicePresent(const QString& name) const
{
    const QString path = SerialLine::devicePath(name);
    return !path.isEmpty() && QFileInfo::exists(path);
}

namespace {
// When process `pid` started, in milliseconds since the epoch (-1: not known).
qint64 processStartMs(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    QFile system(QStringLiteral("/proc/stat"));
    if (!stat.open(QIODevice::ReadOnly) || !system.open(QIODevice::ReadOnly))
        return -1;
    // the fields after the program's name in parentheses; the start time (clock ticks after
    // boot) is the 20th of them
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    bool ok = false;
    const qint64 ticks = fields.value(19).toLongLong(&ok);
    const long perSecond = ::sysconf(_SC_CLK_TCK);
    if (!ok || perSecond <= 0)
        return -1;
    for (const QByteArray& l : system.readAll().split('\n'))
        if (l.startsWith("btime "))
            return l.mid(6).trimmed().toLongLong() * 1000 + ticks * 1000 / perSecond;
    return -1;
}
}

qint64 SerialPort::lockFileHolder(const QString& devicePath)
{
    // "LCK..ttyUSB0" for /dev/ttyUSB0, "LCK..pts_3" for /dev/pts/3
    QString name = devicePath.startsWith(QLatin1String("/dev/")) ? devicePath.mid(5) : QFileInfo(devicePath).fileName();
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    for (const char* dir : {"/var/lock", "/etc/locks", "/var/spool/locks", "/var/spool/uucp"}) {
        QFile f(QString::fromLatin1(dir) + QStringLiteral("/LCK..") + name);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        // the pid as text on the first line ("      4711" or "4711\nprogram\nhost")
        bool ok = false;
        const qint64 pid = f.read(64).split('\n').value(0).trimmed().toLongLong(&ok);
        if (!ok || pid <= 0 || pid == ::getpid())
            continue;
        if (::kill(pid_t(pid), 0) != 0 && errno != EPERM)
            continue;  // left behind by a program that ended
        // a process under that number that started after the file was written has only been
        // given the number of the program that ended (numbers are used again)
        const qint64 started = processStartMs(pid);
        const qint64 written = QFileInfo(f).lastModified().toMSecsSinceEpoch();
        if (started < 0 || started <= written + 2000)
            return pid;
    }
    return 0;
}

void SerialPort::setLogHook(LogHook hook)
{
    g_log = std::move(hook);
}

void SerialPort::log(const QString& routine, const QString& message)
{
    if (g_log)
        g_log(routine, message);
    else
        qWarning().noquote() << routine << message;
}

int SerialPort::idleGapFor(const SerialSettings& s)
{
    int gap = std::max(s.readIntervalMs, kMinimumIdleGapMs);
    if (s.baud > 0)
        gap = std::max(gap, int(std::ceil(3 * SerialLine::bitsPerCharacter(s) * 1000.0 / s.baud)));
    return gap;
}

SerialPort::SerialPort(QObject* parent)
    : SerialChannel(parent)
{
    connect(&m_port, &QSerialPort::readyRead, this, &SerialPort::onReadyRead);
    connect(&m_port, &QSerialPort::errorOccurred, this, &SerialPort::onError);
    connect(&m_splitter, &ChunkSplitter::chunk, this, &SerialChannel::received);
}

SerialPort::~SerialPort()
{
    m_splitter.disconnect(this);
    m_port.close();
}

bool SerialPort::open(const SerialSettings& settings)
{
    m_error.clear();
    if (m_port.isOpen()) {
        m_error = SerialMessages::alreadyOpen();
        return false;
    }
    m_settings = settings;
    if (settings.baud <= 0) {
        m_error = QStringLiteral("串口波特率设置错误：") + QString::number(settings.baud);
        return false;
    }
    if (settings.name.isEmpty()) {
        m_error = SerialMessages::cannotOpen();
        return false;
    }
    // The device by its real path: the lock that keeps a port to one opener is taken on it, so
    // another name of the same device (a link, COMn for /dev/ttyS(n-1)) finds it held as well.
    const QString path = SerialLine::devicePath(settings.name);
    const QFileInfo device(path);
    const QString real = device.exists() ? device.canonicalFilePath() : path;
    // another program's lock file: the serial library would take it for a stale one of its own
    // and remove it
    if (device.exists() && lockFileHolder(real) != 0) {
        m_error = SerialMessages::inUse(settings.name);
        return false;
    }
    m_port.setPortName(real);
    m_port.setBaudRate(settings.baud);
    m_port.setDataBits(QSerialPort::DataBits(settings.dataBits));
    m_port.setParity(parityOf(settings.parity));
    if (settings.stopBits == SerialStopBits::OneAndHalf) {
        log(QStringLiteral("SerialPort=>Open"),
            QStringLiteral("串口 %1 不支持1.5位停止位，已按2位停止位打开").arg(settings.name));
        m_port.setStopBits(QSerialPort::TwoStop);
    } else {
        m_port.setStopBits(settings.stopBits == SerialStopBits::Two ? QSerialPort::TwoStop : QSerialPort::OneStop);
    }
    m_port.setFlowControl(QSerialPort::NoFlowControl);
    if (!m_port.open(QIODevice::ReadWrite)) {
        // a device that is there but refused: held by another opener (or not ours to use)
        m_error = device.exists() && m_port.error() == QSerialPort::PermissionError ? SerialMessages::inUse(settings.name)
                                                                                   : SerialMessages::cannotOpen();
        return false;
    }
    if (!holdExclusively()) {
        m_port.close();
        m_error = SerialMessages::inUse(settings.name);
        return false;
    }
    // Modem lines: a pseudo-terminal refuses them, which is no reason to give up the port.
    m_port.setDataTerminalReady(true);
    m_port.setRequestToSend(true);
    fixLine();
    m_splitter.clear();
    m_splitter.setIdleGap(idleGapFor(settings));
    return true;
}

// The terminal's exclusive mode and an flock() on the device. False when another opener
// holds the flock; a device that takes no flock (not a terminal) is used without it.
bool SerialPort::holdExclusively()
{
    const int fd = int(m_port.handle());
    if (fd < 0)
        return true;
    if (::ioctl(fd, TIOCEXCL) != 0)
        log(QStringLiteral("SerialPort=>Open"),
            QStringLiteral("串口 %1 不能设为独占：%2").arg(m_settings.name, QString::fromLocal8Bit(std::strerror(errno))));
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
        return true;
    return errno != EWOULDBLOCK;
}

// Every byte passes: no XON/XOFF (11h and 13h are data in BCD frames), no parity checking
// (a byte with a parity error is delivered as received, not dropped or replaced), no
// stripping of the eighth bit.
void SerialPort::fixLine()
{
    const int fd = int(m_port.handle());
    termios t{};
    if (fd < 0 || ::tcgetattr(fd, &t) != 0)
        return;
    t.c_iflag &= ~tcflag_t(IXON | IXOFF | IXANY | INPCK | IGNPAR | PARMRK | ISTRIP);
    ::tcsetattr(fd, TCSANOW, &t);
}

void SerialPort::close()
{
    m_splitter.clear();
    if (m_port.isOpen())
        m_port.close();
}

bool SerialPort::isOpen() const
{
    return m_port.isOpen();
}

qint64 SerialPort::write(const QByteArray& bytes)
{
    if (!m_port.isOpen())
        return -1;
    const qint64 n = m_port.write(bytes);
    // Callers pause between bytes without running the event loop: hand the bytes over now.
    m_port.flush();
    return n;
}

void SerialPort::purge()
{
    m_splitter.clear();
    if (m_port.isOpen())
        m_port.clear(QSerialPort::Input);
}

qint64 SerialPort::pending() const
{
    qint64 n = m_splitter.pending();
    if (!m_port.isOpen())
        return n;
    n += m_port.bytesAvailable();
    // what the driver holds and the serial library has not read yet
    int queued = 0;
    const int fd = int(m_port.handle());
    if (fd >= 0 && ::ioctl(fd, FIONREAD, &queued) == 0 && queued > 0)
        n += queued;
    return n;
}

void SerialPort::onReadyRead()
{
    m_splitter.push(m_port.readAll());
}

void SerialPort::onError(QSerialPort::SerialPortError e)
{
    if (e != QSerialPort::ReadError && e != QSerialPort::ResourceError)
        return;
    if (!m_port.isOpen())
        return;
    const QString reason = m_port.errorString();
    log(QStringLiteral("SerialPort=>Read"),
        QStringLiteral("串口 %1 读取出错，已关闭：%2").arg(m_settings.name, reason));
    close();
    emit lost(reason);
}
