/*
 * Runs the six test ports of the detailed port setup over channels made by a factory, with index 0
 * of every per-port array left unused. A received chunk goes to a handler chosen by port number.
 * Ports 1 and 2 feed their own ScaleReader and build 7-byte monitor lines. Ports 3 and 4 decode a
 * card number. Ports 5 and 6 frame control-box replies, and a single-shot timer sends each box
 * command one byte per tick. open must succeed before a port receives anything, and the station
 * record passed in must outlive this object because it is held by reference.
 */
#include "weylan/weighing/forms/comsetupports.h"

#include "platform/base/apppaths.h"
#include "platform/base/msg.h"
#include "platform/serial/serialport.h"
#include "weylan/core/dmpas.h"
#include "weylan/lane/cardreader.h"
#include "weylan/weighing/scaleports.h"
#include "weylan/weighing/scalereader.h"

#include <utility>

namespace {
// The factory used by every object built after setDefaultFactory with no factory of its own; left
// empty, real SerialPort channels are made.
ComSetupPorts::PortFactory g_defaultFactory;
constexpr int kBytePauseMs = 20;
// A card chunk is cut or zero-padded to this many bytes for the monitor, and a block whose
// ReceiveNumber exceeds it shows nothing.
constexpr int kCardBuffer = 50;
}

// Bytes 0x0A and 0xFF with perLine 7 give one line " 0A FF"; empty input gives an empty list.
QStringList HexLines(const QByteArray& bytes, int perLine)
{
    QStringList lines;
    for (int at = 0; at < bytes.size(); at += perLine) {
        QString line;
        for (int i = at; i < std::min<int>(at + perLine, int(bytes.size())); ++i)
            line += QStringLiteral(" %1").arg(std::uint8_t(bytes[i]), 2, 16, QLatin1Char('0')).toUpper();
        lines << line;
    }
    return lines;
}

void ComSetupPorts::setDefaultFactory(PortFactory factory)
{
    g_defaultFactory = std::move(factory);
}

ComSetupPorts::ComSetupPorts(TjlNodeStruct& config, const PortFactory& factory, QObject* parent)
    : QObject(parent),
      m_config(config)
{
    ScalePorts::InstallSerialErrorLog();
    // The factory is chosen in this order: the argument, then the default factory, then a plain
    // SerialPort.
    const PortFactory make = factory ? factory
                                     : g_defaultFactory ? g_defaultFactory
                                                        : [](int, QObject* p) -> SerialChannel* { return new SerialPort(p); };
    for (int n = 1; n <= 6; ++n) {
        SerialChannel* c = make(n, this);
        m_comm[size_t(n)] = c;
        if (n <= 2) {
            // the scale test reads with the frame settings of its own block, in a state of its own
            auto* r = new ScaleReader(n, m_states[size_t(n)], m_config, this);
            r->setPort(c);
            r->setDisplay([this, n](const QString& value) { emit reading(n, value); });
            m_readers[size_t(n)] = r;
            connect(r, &ScaleReader::readingShown, this, [this, n] { m_readingShown[size_t(n)] = true; });
            connect(c, &SerialChannel::received, this, [this, n](const QByteArray& chunk) {
                QByteArray& pending = m_pending[size_t(n)];
                pending += chunk;
                // The length is rounded down to whole lines of 7: with 17 bytes pending, 14 are
                // shown as two lines and 3 wait for the next chunk.
                const int whole = int(pending.size()) / 7 * 7;
                QStringList lines = HexLines(pending.left(whole));
                pending.remove(0, whole);
                // the bytes that gave a weight are followed by an empty line
                if (std::exchange(m_readingShown[size_t(n)], false))
                    lines << QString();
                // A chunk that completes no line and gave no reading emits nothing.
                if (!lines.isEmpty())
                    emit monitor(n, lines);
            });
        } else if (n <= 4) {
            connect(c, &SerialChannel::received, this, [this, n](const QByteArray& chunk) { cardChunk(n, chunk); });
        } else {
            connect(c, &SerialChannel::received, this, [this, n](const QByteArray& chunk) { boxChunk(n, chunk); });
            // One single-shot timer per box port; sendNext restarts it after each byte while bytes
            // remain.
            auto* t = new QTimer(this);
            t->setSingleShot(true);
            t->setInterval(kBytePauseMs);
            connect(t, &QTimer::timeout, this, [this, n] { sendNext(n); });
            m_sendTimers[size_t(n)] = t;
        }
    }
}

ComSetupPorts::~ComSetupPorts()
{
    stopAll();
}

SerialChannel* ComSetupPorts::Comm(int port) const
{
    // Out-of-range numbers, including 0, give nullptr, and every public method checks for it
    // before use.
    return port >= 1 && port <= 6 ? m_comm[size_t(port)] : nullptr;
}

ScaleReader* ComSetupPorts::reader(int scale) const
{
    return scale == 1 || scale == 2 ? m_readers[size_t(scale)] : nullptr;
}

bool ComSetupPorts::open(int port)
{
    SerialChannel* c = Comm(port);
    if (!c)
        return false;
    const TjlPortStruct& block = m_config.Ports[size_t(port)];
    if (block.Port.trimmed().isEmpty()) {
        Msg::box(QStringLiteral("Error"), QStringLiteral("Please, enter a valid port name."), Msg::Ok, Msg::Icon::Error);
        return false;
    }
    const SerialLine::Protocl p = SerialLine::parseProtocl(block.Protocl);
    if (p.baud < ScalePorts::kMinScaleBaud || p.baud > ScalePorts::kMaxScaleBaud) {
        Msg::box(QStringLiteral("Error"), QStringLiteral("Please, enter a valid baud rate."), Msg::Ok, Msg::Icon::Error);
        return false;
    }
    // the boxes read at the interval of block 1
    const QString timeOut = m_config.Ports[size_t(port >= 5 ? 1 : port)].TimeOut;
    const std::optional<int> interval = ScalePorts::WholeNumber(timeOut);
    if (!interval) {
        Msg::showError(ScalePorts::NotAnIntegerMessage(timeOut));
        return false;
    }
    SerialSettings s;
    s.name = block.Port.trimmed();
    s.baud = p.baud;
    s.readIntervalMs = *interval;
    s.applyProtoclFields(block.Protocl);
    // Closing first lets a repeated open apply changed block settings to a port that is already
    // open.
    c->close();
    // Ports 3 to 6 clear slot 0, which no scale test uses, so only a scale port loses its
    // half-line. Box ports also drop a partly framed reply from the previous session.
    m_pending[size_t(port <= 2 ? port : 0)].clear();
    m_readingShown[size_t(port <= 2 ? port : 0)] = false;
    if (port >= 5)
        m_framers[size_t(port)].clear();
    if (!c->open(s)) {
        Msg::showError(c->errorText());
        if (port <= 2)
            m_readers[size_t(port)]->notRead(c->errorText());
        return false;
    }
    // The receive state is cleared only after the port has really opened; a failed open instead
    // reports its error text to the reader.
    if (port <= 2) {
        ScaleFrames::ClearReceiveState(m_states[size_t(port)]);
        m_readers[size_t(port)]->portOpened();
    }
    return true;
}

void ComSetupPorts::stop(int port)
{
    SerialChannel* c = Comm(port);
    if (!c)
        return;
    c->close();
    // Resetting Send makes sending() false at once, and the stopped timer cannot send another byte
    // of the old command.
    if (port >= 5) {
        m_sendTimers[size_t(port)]->stop();
        m_sends[size_t(port)] = Send();
    }
    if (port <= 2)
        m_readers[size_t(port)]->notRead(QString());
}

void ComSetupPorts::stopAll()
{
    // stop runs on every port, including ports never opened, so the destructor relies on stop
    // being harmless on closed channels.
    for (int n = 1; n <= 6; ++n)
        stop(n);
}

bool ComSetupPorts::isOpen(int port) const
{
    const SerialChannel* c = Comm(port);
    return c && c->isOpen();
}

void ComSetupPorts::cardChunk(int port, const QByteArray& chunk)
{
    Msg::guard([&] {
        SerialChannel* c = Comm(port);
        QByteArray buffer = chunk.left(kCardBuffer);
        c->purge();
        const TjlPortStruct& block = m_config.Ports[size_t(port)];
        // The chunk is already purged and cut when this check returns, so an oversized
        // ReceiveNumber shows nothing at all.
        if (block.ReceiveNumber > kCardBuffer)
            return;
        // A 12-byte chunk gets 38 zero bytes, and the monitor always shows 8 lines: 7 lines of 7
        // bytes, then byte 50 alone.
        buffer.append(QByteArray(kCardBuffer - int(buffer.size()), '\0'));
        // bytes 1 to 49 seven a line, byte 50 on a line of its own
        QStringList lines = HexLines(buffer.left(kCardBuffer - 1));
        lines << HexLines(buffer.mid(kCardBuffer - 1));
        // the number as the lane reads it: in the station's card encoding, or not at all
        const std::optional<QString> number =
            CardReading::cardText(chunk.left(block.ValidNumber), CardReading::cardEncoding(AppPaths::file(QStringLiteral("LocPara.ini"))));
        if (!number)
            lines << QStringLiteral("（卡号不是文本，不能登记）");
        emit monitor(port, lines);
        // A number that decodes to empty text still gives monitor lines but no card signal.
        if (number && !number->isEmpty())
            emit card(port, *number);
    });
}

void ComSetupPorts::boxChunk(int port, const QByteArray& chunk)
{
    Msg::guard([&] {
        for (const QByteArray& r : m_framers[size_t(port)].push(chunk)) {
            const QString code = ControlBox::replyCode(r);
            // value(0) gives an empty string when the reply has no bytes, since HexLines then
            // returns no line.
            emit reply(port, HexLines(r.left(4), 4).value(0), ControlBox::replyText(code));
        }
    });
}

QString ComSetupPorts::sendCommand(int port, const QString& name)
{
    if (port != 5 && port != 6)
        return QString();
    for (ControlBox::Command command : ControlBox::commands()) {
        if (ControlBox::setupName(command) != name)
            continue;
        const QByteArray bytes = ControlBox::bytesOf(command);
        // A new command replaces any send under way on that port.
        m_sends[size_t(port)] = Send{bytes, 0};
        // Stopping the timer keeps the old pause from firing right after the new first byte, which
        // would send the second byte without its 20 ms gap.
        m_sendTimers[size_t(port)]->stop();
        // The first byte goes out now; a 4-byte command sends its others about 20, 40 and 60 ms
        // later.
        sendNext(port);
        return ControlBox::hexText(bytes);
    }
    return QString();
}

bool ComSetupPorts::sending(int port) const
{
    return (port == 5 || port == 6) && m_sends[size_t(port)].next < m_sends[size_t(port)].bytes.size();
}

void ComSetupPorts::sendNext(int port)
{
    Send& s = m_sends[size_t(port)];
    // A timer that fires after stop or a refused byte finds next at 0 of an empty array and sends
    // nothing.
    if (s.next >= s.bytes.size())
        return;
    if (Comm(port)->write(s.bytes.mid(s.next, 1)) != 1) {
        s = Send(); // the port took nothing: the rest is not sent
        return;
    }
    ++s.next;
    // The timer restarts only while bytes remain, so sending() turns false right after the last
    // byte is written.
    if (s.next < s.bytes.size())
        m_sendTimers[size_t(port)]->start();
}
