/*
 * Turns serial chunks from a card reader into whole reads, and turns a read into a card number.
 * CardReaderPort feeds each chunk to a Framer. A short chunk completes the read at once. A full
 * chunk instead starts an idle wait on the lane clock, which flushes the read unless more bytes
 * arrive first. cardNumberOf then checks the read against the port block's ReceiveNumber and
 * ValidNumber and decodes it with cardText. planPlateOf and the line helpers serve the caller that
 * looks the number up and logs refusals.
 */
#include "weylan/lane/cardreader.h"

#include "platform/db/dataset.h"
#include "platform/ini/inifile.h"
#include "platform/serial/chunksplitter.h"
#include "platform/serial/serialport.h"
#include "weylan/core/dmpas.h"
#include "weylan/lane/autoweigh.h"
#include "weylan/lane/laneclock.h"

namespace CardReading {

// An empty chunk neither starts nor completes a read.
std::optional<QByteArray> Framer::push(const QByteArray& chunk)
{
    if (chunk.isEmpty())
        return std::nullopt;
    m_started = true;
    // Bytes past kReadBuffer are dropped, but the read continues until the line goes idle. The
    // overflow only shortens the read.
    if (m_read.size() < kReadBuffer)
        m_read += chunk.left(kReadBuffer - m_read.size());
    // A 12-byte card arrives as 8 then 4: the first push returns nothing, and the second returns
    // all 12 bytes. A 16-byte card arrives as 8 then 8, and the idle timer's flush completes it.
    if (chunk.size() < ChunkSplitter::kChunkSize)
        return flush();
    return std::nullopt;
}

std::optional<QByteArray> Framer::flush()
{
    if (!m_started)
        return std::nullopt;
    // The read is copied before clear(), so the next read starts empty.
    const QByteArray read = m_read;
    clear();
    return read;
}

void Framer::clear()
{
    m_read.clear();
    m_started = false;
}

std::optional<QString> cardText(const QByteArray& bytes, TextCodec::Encoding encoding)
{
    // The text is trimmed before the character check, so a trailing CR or LF sent by a reader is
    // removed rather than refused. A control character inside the number still refuses it.
    std::optional<QString> text = TextCodec::decodeStrict(bytes, encoding);
    if (!text)
        return std::nullopt;
    *text = text->trimmed();
    // control characters (a NUL included), invisible format characters, private and unassigned
    // code points: no card number holds them
    for (const char32_t c : text->toUcs4())
        switch (QChar::category(c)) {
        // The check walks UCS-4 code points, so a character outside the BMP is tested whole.
        // Surrogate code points here can only be unpaired ones.
        case QChar::Other_Control:
        case QChar::Other_Format:
        case QChar::Other_Surrogate:
        case QChar::Other_PrivateUse:
        case QChar::Other_NotAssigned:
            return std::nullopt;
        default:
            break;
        }
    return text;
}

TextCodec::Encoding cardEncoding(const QString& locParaFile)
{
    const TIniFile ini(locParaFile);
    const std::optional<TextCodec::Encoding> named =
        TextCodec::encodingNamed(ini.ReadString(QStringLiteral("DB"), QStringLiteral("CardEncoding"), QString()));
    // Both a missing key and a name encodingNamed does not know fall back to GB18030.
    return named.value_or(TextCodec::Encoding::Gb18030);
}

CardNumber cardNumberOf(const QByteArray& read, const TjlPortStruct& block, TextCodec::Encoding encoding)
{
    CardNumber out;
    if (block.ReceiveNumber > kReadBuffer)
        return out;  // the reader's block says nothing can be read: no card number
    // Reads are capped at the same 50 bytes the Framer keeps.
    const QByteArray bytes = read.left(kReadBuffer);
    const int valid = block.ValidNumber;
    // For example, ValidNumber 6 with a 3-byte read gives TooShort. A ValidNumber of 0 gives empty
    // bytes, which decode to "" and so give Empty.
    if (bytes.size() < valid) {
        out.kind = CardNumber::Kind::TooShort;
        return out;
    }
    // Bytes after the first ValidNumber bytes are ignored.
    out.bytes = bytes.left(valid);
    const std::optional<QString> text = cardText(out.bytes, encoding);
    if (!text) {
        out.kind = CardNumber::Kind::NotText;
        return out;
    }
    out.number = *text;
    // A number of only blanks trims to "" and is reported as Empty, not Card.
    out.kind = out.number.isEmpty() ? CardNumber::Kind::Empty : CardNumber::Kind::Card;
    return out;
}

bool vehicleStillOnScale1(const QString& scale1Display, AutoFlagState scale1AutoFlag)
{
    // A vehicle counts as on the scale only after an automatic weighing.
    if (scale1AutoFlag != AutoFlagState::Weighed)
        return false;
    // A blank display is treated as 0, so the card is accepted.
    if (scale1Display.trimmed().isEmpty())
        return false;
    // a display that is no number tells nothing: the vehicle may still be there
    const std::optional<double> w = AutoWeighing::readingValue(scale1Display);
    // "1520" holds the card back, and "0" or "-20" let it through. A display that is not a number
    // also holds it back.
    return !w || *w > 0;
}

std::optional<QString> planPlateOf(DbConnection& c, const QString& card)
{
    Dataset q(&c, QStringLiteral("adqRead"));
    q.setSql(QStringLiteral("select 车号 from dict_jhgl where 卡号=? order by 流水号"));
    q.setParams({card});
    q.open();
    if (q.isEmpty())
        return std::nullopt;
    // The plate is taken from the first row the ordered query returns. A plan with a blank plate
    // gives "" rather than nothing.
    return q.field(0).asString().trimmed();
}

QString emptyCardLine(LaneSide reader)
{
    return QStringLiteral("%1号读卡器：卡号为空，未查询计划").arg(int(reader));
}

QString shortReadLine(LaneSide reader, int bytes, int validNumber)
{
    return QStringLiteral("%1号读卡器：读到%2字节，卡号应有%3字节，已忽略").arg(int(reader)).arg(bytes).arg(validNumber);
}

QString noPlanLine(LaneSide reader, const QString& card)
{
    return QStringLiteral("%1号读卡器：卡号“%2”没有计划").arg(int(reader)).arg(card);
}

// The rejected bytes appear as upper-case hex pairs separated by blanks.
QString notTextLine(LaneSide reader, const QByteArray& bytes, TextCodec::Encoding encoding)
{
    return QStringLiteral("%1号读卡器：卡号不是%2文字（%3），未查询计划")
        .arg(int(reader))
        .arg(TextCodec::nameOf(encoding), QString::fromLatin1(bytes.toHex(' ').toUpper()));
}

}  // namespace CardReading

// The clock is held by reference and must outlive this port.
CardReaderPort::CardReaderPort(LaneSide reader, LaneClock& clock, QObject* parent)
    : QObject(parent)
    , m_reader(reader)
    , m_clock(clock)
{
}

// Replacing the port drops any half-assembled read. Bumping the generation turns an idle timer
// already scheduled for the old port into a no-op. A null port only detaches.
void CardReaderPort::setPort(SerialChannel* port)
{
    if (m_connection)
        disconnect(m_connection);
    m_port = port;
    m_framer.clear();
    ++m_generation;
    if (port)
        m_connection = connect(port, &SerialChannel::received, this, &CardReaderPort::receive);
}

int CardReaderPort::idleWait() const
{
    if (m_idleWaitMs >= 0)
        return m_idleWaitMs;
    // Three times the port's idle gap. Without a port, three times the minimum gap is used.
    return 3 * (m_port ? SerialPort::idleGapFor(m_port->settings()) : SerialPort::kMinimumIdleGapMs);
}

void CardReaderPort::receive(const QByteArray& chunk)
{
    // Every chunk bumps the generation, so any earlier idle timer finds a newer generation and
    // does nothing.
    const quint64 generation = ++m_generation;
    if (const auto read = m_framer.push(chunk)) {
        emit cardRead(m_reader, *read);
        return;
    }
    // Only an empty chunk with no read underway reaches this point without pending data.
    if (!m_framer.pending())
        return;
    QPointer<CardReaderPort> self(this);
    // The QPointer check keeps the timer from touching a destroyed port. A generation match means
    // no chunk arrived during the wait.
    m_clock.after(idleWait(), [self, generation] {
        if (!self || self->m_generation != generation)
            return;  // more bytes came: the read goes on
        if (const auto read = self->m_framer.flush())
            emit self->cardRead(self->m_reader, *read);
    });
}
