/*
 * Builds the bytes an indicator sends for a weight from an IndicatorFormat: weightText makes the
 * digits, frame wraps them in start, space, filler and end bytes, and check rejects formats that
 * frame cannot build.
 */
#include "tools/indicator-sim/indicatorframe.h"

#include <algorithm>
#include <cmath>

namespace {
int naturalLength(const IndicatorFormat& f)
{
    // Start byte, space bytes, weight bytes and the end byte if any; the defaults give 1 + 1 + 6 +
    // 1 = 9.
    return 1 + f.spaceNumber + f.validNumber + (f.endByte >= 0 ? 1 : 0);
}

QString leftPad(QString digits, int width)
{
    // A text that is too long keeps its rightmost characters, e.g. "1234567" in width 6 gives
    // "234567".
    if (digits.size() > width)
        return digits.right(width);
    return QString(width - digits.size(), '0') + digits;
}
}

int IndicatorFrames::frameLength(const IndicatorFormat& f)
{
    return std::max(f.frameLength, naturalLength(f));
}

QString IndicatorFrames::check(const IndicatorFormat& f)
{
    if (f.spaceNumber < 0 || f.validNumber < 1)
        return QStringLiteral("space must be 0 or more and valid 1 or more");
    if (f.storeFormat != 0 && f.storeFormat != 1)
        return QStringLiteral("format must be ascii or bcd");
    if (f.decimals < 0 || f.decimals > 5)
        return QStringLiteral("decimals must be 0 to 5");
    if (f.storeFormat == 1 && f.point)
        return QStringLiteral("a BCD weight carries no decimal point");
    if (f.frameLength != 0 && f.frameLength < naturalLength(f))
        return QStringLiteral("frame length %1 is shorter than start, space, weight and end (%2)")
            .arg(f.frameLength).arg(naturalLength(f));
    return QString();
}

QString IndicatorFrames::weightText(const IndicatorFormat& f, double weight)
{
    const bool negative = weight < 0;
    const double magnitude = std::fabs(weight);
    if (f.storeFormat == 1) {
        // BCD carries no sign or point: 1.234 with 3 decimals gives 1234, padded to "001234" for 3
        // weight bytes.
        const long long raw = std::llround(magnitude * std::pow(10.0, f.decimals));
        return leftPad(QString::number(raw), 2 * f.validNumber);
    }
    QString body;
    if (f.point)
        body = QString::number(magnitude, 'f', f.decimals);
    else
        body = QString::number(std::llround(magnitude * std::pow(10.0, f.decimals)));
    if (negative) {
        // The sign takes one place: -1.5 with 3 decimals in 6 places gives "-" + "01500".
        QString t = leftPad(body, f.validNumber - 1);
        return QStringLiteral("-") + t;
    }
    return leftPad(body, f.validNumber);
}

QByteArray IndicatorFrames::frame(const IndicatorFormat& f, double weight)
{
    QString text = weightText(f, weight);
    if (!f.serial)
        std::reverse(text.begin(), text.end());
    QByteArray b;
    b.append(char(f.startTag));
    const bool bcd = f.storeFormat == 1;
    for (int k = 0; k < f.spaceNumber; ++k) {
        if (bcd)
            b.append('\0');
        else
            b.append(k == 0 ? (weight < 0 ? '-' : '+') : '0');
    }
    if (bcd) {
        // Each pair of digits is read as hex, so "12" becomes byte 0x12.
        for (int k = 0; k + 1 < text.size(); k += 2)
            b.append(char(text.mid(k, 2).toInt(nullptr, 16)));
    } else {
        b.append(text.toLatin1());
    }
    const int length = frameLength(f);
    const int end = f.endByte >= 0 ? 1 : 0;
    // Filler brings the frame up to frameLength, leaving one place for the end byte when there is
    // one.
    while (b.size() < length - end)
        b.append(bcd ? '\0' : '0');
    if (end)
        b.append(char(f.endByte));
    return b;
}
