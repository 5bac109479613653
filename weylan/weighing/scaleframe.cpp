#include "weylan/weighing/scaleframe.h"

#include "platform/base/numtext.h"
#include "weylan/core/dmpas.h"

#include <algorithm>

ScaleFrameState& ScaleFrameOf(int scale)
{
    return scale == 2 ? ScaleFrame2 : ScaleFrame1;
}

FrameFormat FrameFormat::of(const TjlPortStruct& block, int decimal)
{
    FrameFormat f;
    f.ReceiveNumber = block.ReceiveNumber;
    f.StartTag = block.StartTag;
    f.SpaceNumber = block.SpaceNumber;
    f.ValidNumber = block.ValidNumber;
    f.StoreFormat = block.StoreFormat;
    f.Serial = block.Serial;
    f.Decimal = decimal;
    return f;
}

void ScaleFrames::ClearReceiveState(ScaleFrameState& s)
{
    s.ChunkCount = 0;
}

bool ScaleFrames::AssembleChunk(ScaleFrameState& s, const QByteArray& chunk)
{
    const int n = std::min<int>(int(chunk.size()), int(s.ChunkBuffer.size()));
    std::copy_n(reinterpret_cast<const std::uint8_t*>(chunk.constData()), n, s.ChunkBuffer.begin());
    const int third = std::clamp(s.ChunkCount, 0, 2);
    const int used = std::min(n, 8);
    std::copy_n(s.ChunkBuffer.begin(), used, s.FrameWindow.begin() + third * 8);
    std::fill_n(s.FrameWindow.begin() + third * 8 + used, 8 - used, std::uint8_t(0));
    std::fill_n(s.FrameFilled.begin() + third * 8, used, true);
    std::fill_n(s.FrameFilled.begin() + third * 8 + used, 8 - used, false);
    if (third < 2) {
        s.ChunkCount = third + 1;
        return false;
    }
    s.ChunkCount = 0;
    return true;
}

QString ScaleFrames::WeightText(const std::uint8_t* bytes, int count, int storeFormat)
{
    static const char hex[] = "0123456789ABCDEF";
    QString t;
    for (int k = 0; k < count; ++k) {
        if (storeFormat == 0) {
            t += QChar(char16_t(bytes[k]));
        } else if (storeFormat == 1) {
            t += QChar(hex[bytes[k] >> 4]);
            t += QChar(hex[bytes[k] & 0x0F]);
        }
    }
    return t;
}

namespace {
// Removes characters with a code of 32 or less at both ends.
QString trimControl(const QString& s)
{
    qsizetype a = 0, b = s.size();
    while (a < b && s[a].unicode() <= 32)
        ++a;
    while (b > a && s[b - 1].unicode() <= 32)
        --b;
    return s.mid(a, b - a);
}

// True when `b` may stand among the weight bytes of a frame: then a start byte found there does
// not tell that another frame began (a NUL start byte, a digit, a BCD byte).
bool mayBeWeightByte(int b, int storeFormat)
{
    if (b == 0)
        return true;
    if (storeFormat == 1)
        return (b >> 4) <= 9 && (b & 0x0F) <= 9;
    return (b >= '0' && b <= '9') || b == '.' || b == '-' || b == '+' || b == ' ';
}
}

bool ScaleFrames::IsWeightText(const QString& text)
{
    qsizetype k = 0;
    if (k < text.size() && (text[k] == QChar('-') || text[k] == QChar('+')))
        ++k;
    int digits = 0, points = 0;
    for (; k < text.size(); ++k) {
        const QChar c = text[k];
        if (c.isDigit() && c.unicode() < 128)
            ++digits;
        else if (c == QChar('.'))
            ++points;
        else if (c != QChar(' ') && c != QChar(u'\0'))
            return false;
    }
    return digits > 0 && points <= 1;
}

std::optional<QString> ScaleFrames::ReadingOf(const QString& weightText, bool serial, int decimal)
{
    QString text = trimControl(weightText);
    if (!serial)
        std::reverse(text.begin(), text.end());
    if (!IsWeightText(text))
        return std::nullopt;
    if (decimal < 0 || decimal > 5)
        return trimControl(text);
    bool ok = false;
    float value = NumText::toSingle(text, &ok);
    if (!ok) {
        QString bare = text;
        bare.remove(QChar(' ')).remove(QChar(u'\0'));
        value = NumText::toSingle(bare, &ok);
        if (!ok)
            return std::nullopt;
    }
    if (!text.contains(QChar('.'))) {
        static const double powers[] = {1, 10, 100, 1000, 10000, 100000};
        value = float(double(value) / powers[decimal]);
    }
    return NumText::fixed(NumText::decimalValue(value), 8, decimal).trimmed();
}

std::optional<QString> ScaleFrames::ParseWindow(const std::array<std::uint8_t, 50>& window, const FrameFormat& f)
{
    std::array<bool, 24> all;
    all.fill(true);
    return ParseWindow(window, all, f);
}

std::optional<QString> ScaleFrames::ParseWindow(const std::array<std::uint8_t, 50>& window, const std::array<bool, 24>& filled,
                                                const FrameFormat& f)
{
    if (f.ReceiveNumber > kWindowSize)
        return std::nullopt;
    const bool startTellsFrames = !mayBeWeightByte(f.StartTag, f.StoreFormat);
    for (int i = 1; i <= kWindowSize - 1; ++i) { // position of a start byte
        if (window[size_t(i - 1)] != f.StartTag)
            continue;
        if (kWindowSize - i - f.SpaceNumber < f.ValidNumber)
            return std::nullopt; // later start bytes have even less room
        const int last = i + f.SpaceNumber + f.ValidNumber; // last position of the weight
        // Positions beyond the received bytes were never filled: a weight reaching there would be
        // read short (12.340 as 0.012) and stand for a weight the scale never showed.
        if (last > kReceivedBytes)
            return std::nullopt;
        bool usable = true;
        for (int k = i; k <= last && usable; ++k)
            usable = filled[size_t(k - 1)] && (k == i || !startTellsFrames || window[size_t(k - 1)] != f.StartTag);
        if (!usable)
            continue;
        const QString text = WeightText(window.data() + i + f.SpaceNumber, f.ValidNumber, f.StoreFormat);
        if (std::optional<QString> reading = ReadingOf(text, f.Serial, f.Decimal))
            return reading;
    }
    return std::nullopt;
}

int ScaleFrames::CountStability(ScaleFrameState& s, const QString& reading)
{
    if (reading == s.Reading)
        ++s.StableCount;
    else
        s.StableCount = 1;
    s.Reading = reading;
    return s.StableCount;
}
