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
    std::copy_n(s.ChunkBuffer.begin(), 8, s.FrameWindow.begin() + third * 8);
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
}

QString ScaleFrames::ReadingOf(const QString& weightText, bool serial, int decimal)
{
    QString text = trimControl(weightText);
    if (!serial)
        std::reverse(text.begin(), text.end());
    if (decimal < 0 || decimal > 5)
        return trimControl(text);
    bool ok = false;
    float value = NumText::toSingle(text, &ok);
    if (!ok) {
        QString bare = text;
        bare.remove(QChar(' ')).remove(QChar(u'\0'));
        value = NumText::toSingle(bare, &ok);
        if (!ok)
            value = 0;
    }
    if (!text.contains(QChar('.'))) {
        static const double powers[] = {1, 10, 100, 1000, 10000, 100000};
        value = float(double(value) / powers[decimal]);
    }
    return NumText::fixed(NumText::decimalValue(value), 8, decimal).trimmed();
}

std::optional<QString> ScaleFrames::ParseWindow(const std::array<std::uint8_t, 50>& window, const FrameFormat& f)
{
    if (f.ReceiveNumber > kWindowSize)
        return std::nullopt;
    int start = 0; // position 1 to 49 of the first start byte
    for (int i = 1; i <= kWindowSize - 1; ++i) {
        if (window[size_t(i - 1)] == f.StartTag) {
            start = i;
            break;
        }
    }
    if (start == 0)
        return std::nullopt;
    if (kWindowSize - start - f.SpaceNumber < f.ValidNumber)
        return std::nullopt;
    // Positions beyond the received bytes were never filled: a weight reaching there would be
    // read short (12.340 as 0.012) and stand for a weight the scale never showed.
    if (start + f.SpaceNumber + f.ValidNumber > kReceivedBytes)
        return std::nullopt;
    const QString text = WeightText(window.data() + start + f.SpaceNumber, f.ValidNumber, f.StoreFormat);
    return ReadingOf(text, f.Serial, f.Decimal);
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
