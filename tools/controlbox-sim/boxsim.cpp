/*
 * Turns the bytes a station sends into replies. The framer cuts whole frames out of the stream,
 * each frame is mapped to a command, and replyTo picks one of the codes ControlBox lists for that
 * command, according to the infrared, confirmation and mute settings.
 */
#include "tools/controlbox-sim/boxsim.h"

using ControlBox::Command;

namespace {
// The code is hex text, so "3131" yields ESC, 0x31, 0x31, CR.
QByteArray replyOf(const QString& code)
{
    return QByteArray(1, ControlBox::kEsc) + QByteArray::fromHex(code.toLatin1()) + QByteArray(1, ControlBox::kCr);
}
}

QByteArray BoxSimulator::replyTo(Command c) const
{
    if (m_mute)
        return {};
    const QStringList codes = ControlBox::replyCodesOf(c);
    if (codes.isEmpty())
        return {};
    // Infrared takes the first code when valid, the second when invalid and none when silent. The
    // confirmation query splits the same way on m_confirm.
    if (c == Command::QueryInfrared) {
        if (m_infrared == Infrared::Silent)
            return {};
        return replyOf(m_infrared == Infrared::Valid ? codes[0] : codes[1]);
    }
    if (c == Command::QueryConfirm)
        return replyOf(m_confirm ? codes[0] : codes[1]);
    return replyOf(codes[0]);
}

QByteArray BoxSimulator::receive(const QByteArray& bytes, QStringList* log)
{
    QByteArray out;
    // The framer keeps a partial frame between calls, so one chunk can give no frame or several,
    // and their replies are joined in order. A frame still gets its log line when muted or
    // unknown.
    for (const QByteArray& frame : m_framer.push(bytes)) {
        const std::optional<Command> c = ControlBox::commandOf(frame);
        QString line = QStringLiteral("got ") + ControlBox::hexText(frame) + QLatin1Char(' ')
            + (c ? ControlBox::setupName(*c) : QStringLiteral("(unknown command)"));
        if (c) {
            const QByteArray reply = replyTo(*c);
            if (!reply.isEmpty()) {
                out += reply;
                line += QStringLiteral(" -> ") + ControlBox::hexText(reply) + QLatin1Char(' ')
                    + ControlBox::replyText(ControlBox::replyCode(reply));
            }
        }
        if (log)
            log->append(line);
    }
    return out;
}

bool BoxSimulator::infraredOf(const QString& word, Infrared* out)
{
    const QString w = word.trimmed().toLower();
    if (w == QLatin1String("valid"))
        *out = Infrared::Valid;
    else if (w == QLatin1String("invalid"))
        *out = Infrared::Invalid;
    else if (w == QLatin1String("silent"))
        *out = Infrared::Silent;
    else
        return false;
    return true;
}
