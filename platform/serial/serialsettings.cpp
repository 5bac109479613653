/*
 * Turns configured line-settings texts and port names into values the serial code uses.
 * parseProtocl splits a comma-separated settings text into baud, parity, data bits and stop bits,
 * and applyProtoclFields copies all of them but the baud onto a SerialSettings. devicePath maps a
 * COM-style name to a ttyS device path, sameDevice compares two names through that mapping and the
 * file system, and bitsPerCharacter counts the bits one character takes on the line.
 */
#include "platform/serial/serialsettings.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

SerialLine::Protocl SerialLine::parseProtocl(const QString& text)
{
    Protocl p;
    const QStringList f = text.split(',');
    bool ok = false;
    // f.value gives an empty string for a field past the end, so an empty text, a missing field or
    // a non-number such as "fast" leaves ok false and the baud becomes -1.
    const int baud = f.value(0).trimmed().toInt(&ok);
    p.baud = ok ? baud : -1;
    // Any other word, "none" and a blank field included, keeps the default None.
    const QString parity = f.value(1).trimmed().toLower();
    if (parity == QLatin1String("odd"))
        p.parity = SerialParity::Odd;
    else if (parity == QLatin1String("even"))
        p.parity = SerialParity::Even;
    else if (parity == QLatin1String("mark"))
        p.parity = SerialParity::Mark;
    else if (parity == QLatin1String("space"))
        p.parity = SerialParity::Space;
    const QString data = f.value(2).trimmed();
    // Only the exact digits 5 to 8 are taken; "9" or "8.0" keep the default 8.
    if (data == QLatin1String("5") || data == QLatin1String("6") || data == QLatin1String("7") || data == QLatin1String("8"))
        p.dataBits = data.toInt();
    const QString stop = f.value(3).trimmed();
    // "1", any other text or a missing field keeps the default One.
    if (stop == QLatin1String("1.5"))
        p.stopBits = SerialStopBits::OneAndHalf;
    else if (stop == QLatin1String("2"))
        p.stopBits = SerialStopBits::Two;
    return p;
}

void SerialSettings::applyProtoclFields(const QString& protocl)
{
    // The whole text is parsed and p.baud is then ignored, so a bad baud field cannot disturb the
    // other three fields.
    const SerialLine::Protocl p = SerialLine::parseProtocl(protocl);
    parity = p.parity;
    dataBits = p.dataBits;
    stopBits = p.stopBits;
}

QString SerialLine::devicePath(const QString& portName)
{
    // Static, so the pattern is compiled once. The optional prefix and the case option let "com3"
    // match too, and [1-9] refuses COM0 and leading zeros.
    static const QRegularExpression com(QStringLiteral("^(?:\\\\\\\\\\.\\\\)?COM([1-9][0-9]*)$"),
                                        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = com.match(portName);
    // COM numbering starts at 1 and ttyS at 0: COM3 captures "3" and gives /dev/ttyS2.
    if (m.hasMatch())
        return QStringLiteral("/dev/ttyS") + QString::number(m.captured(1).toInt() - 1);
    return portName;
}

bool SerialLine::sameDevice(const QString& a, const QString& b)
{
    // Names are trimmed before mapping, so " COM1 " and "/dev/ttyS0" compare equal.
    const QString pa = devicePath(a.trimmed()), pb = devicePath(b.trimmed());
    // An empty name never matches anything, not even another empty name.
    if (pa.isEmpty() || pb.isEmpty())
        return false;
    if (pa == pb)
        return true;
    // When the paths differ, both must exist and resolve to one canonical file, so a symbolic link
    // to the tty counts as the same device, and a device that does not exist never does.
    const QFileInfo fa(pa), fb(pb);
    return fa.exists() && fb.exists() && fa.canonicalFilePath() == fb.canonicalFilePath();
}

double SerialLine::bitsPerCharacter(const SerialSettings& s)
{
    // One start bit plus the data bits. Example: 7 data bits, even parity and 1 stop bit give 1 +
    // 7 + 1 + 1 = 10. The result is a double so that 1.5 stop bits fit.
    double bits = 1 + s.dataBits;
    if (s.parity != SerialParity::None)
        bits += 1;
    switch (s.stopBits) {
    case SerialStopBits::One: bits += 1; break;
    case SerialStopBits::OneAndHalf: bits += 1.5; break;
    case SerialStopBits::Two: bits += 2; break;
    }
    return bits;
}
