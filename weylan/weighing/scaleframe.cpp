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

bool FieldShape::admits(const FieldShape& s) const
{
    return PointDigits == s.PointDigits && TrailingBlanks == s.TrailingBlanks && Sign == s.Sign
        && (LeadingBlanks || !s.LeadingBlanks);
}

namespace {
bool isSign(QChar c)
{
    return c == QChar('-') || c == QChar('+');
}

bool isBlank(QChar c)
{
    return c == QChar(' ') || c == QChar(u'\0');
}
}

bool ScaleFrames::IsWeightText(const QString& text)
{
    qsizetype k = 0;
    if (k < text.size() && isSign(text[k]))
        ++k;
    while (k < text.size() && isBlank(text[k]))
        ++k;
    int digits = 0, points = 0;
    for (; k < text.size(); ++k) {
        const QChar c = text[k];
        if (c.isDigit() && c.unicode() < 128)
            ++digits;
        else if (c == QChar('.'))
            ++points;
        else
            return false;
    }
    return digits > 0 && points <= 1;
}

bool ScaleFrames::IsOverloadText(const QString& text)
{
    QString t;
    for (QChar c : text)
        if (c.unicode() > 32)
            t += c.toUpper();
    if (t.size() >= 2 && std::all_of(t.begin(), t.end(), [](QChar c) { return c == QChar('-'); }))
        return true;
    qsizetype a = 0, b = t.size();
    while (a < b && (isSign(t[a]) || t[a] == QChar('=')))
        ++a;
    while (b > a && (isSign(t[b - 1]) || t[b - 1] == QChar('=')))
        --b;
    QString word = t.mid(a, b - a);
    static const QStringList words{QStringLiteral("OL"), QStringLiteral("OVER"), QStringLiteral("OVERLOAD"),
                                   QStringLiteral("OFL")};
    if (words.contains(word))
        return true;
    std::reverse(word.begin(), word.end());
    return words.contains(word);
}

std::optional<ScaleFrames::FieldReading> ScaleFrames::ReadField(const QString& weightText, bool serial, int decimal)
{
    // Before its first character a field holds at most padding: a control byte there (a start,
    // end or line byte) is the field read across the edge of a frame.
    for (QChar c : weightText) {
        if (c.unicode() > 32)
            break;
        if (!isBlank(c))
            return std::nullopt;
    }
    QString text = weightText;
    if (!serial)
        std::reverse(text.begin(), text.end());
    // trimmed: codes of 32 and below at both ends
    qsizetype a = 0, b = text.size();
    while (a < b && text[a].unicode() <= 32)
        ++a;
    while (b > a && text[b - 1].unicode() <= 32)
        --b;
    const QString core = text.mid(a, b - a);
    if (!IsWeightText(core))
        return std::nullopt;

    FieldReading r;
    r.Shape.Sign = isSign(core[0]);
    r.Shape.LeadingBlanks = a > 0 || (r.Shape.Sign && core.size() > 1 && isBlank(core[1]));
    r.Shape.TrailingBlanks = int(text.size() - b);
    const qsizetype point = core.indexOf(QChar('.'));
    r.Shape.PointDigits = point < 0 ? -1 : int(core.size() - point - 1);
    if (decimal < 0 || decimal > 5) {
        r.Reading = core;
        return r;
    }
    bool ok = false;
    float value = NumText::toSingle(core, &ok);
    if (!ok) {
        // blanks or NULs between the sign and the digits
        QString bare = core;
        bare.remove(QChar(' ')).remove(QChar(u'\0'));
        value = NumText::toSingle(bare, &ok);
        if (!ok)
            return std::nullopt;
    }
    if (point < 0) {
        static const double powers[] = {1, 10, 100, 1000, 10000, 100000};
        value = float(double(value) / powers[decimal]);
    }
    r.Reading = NumText::fixed(NumText::decimalValue(value), 8, decimal).trimmed();
    return r;
}

std::optional<QString> ScaleFrames::ReadingOf(const QString& weightText, bool serial, int decimal)
{
    if (std::optional<FieldReading> r = ReadField(weightText, serial, decimal))
        return r->Reading;
    return std::nullopt;
}

namespace {
// Frames of one shape in a window: the first one's reading, and whether all agree with it.
struct FrameGroup {
    std::optional<FieldShape> shape;  // the shape admitted
    FieldShape firstShape;
    QString reading;
    int frames = 0;
    bool disagree = false;

    void add(const ScaleFrames::FieldReading& r)
    {
        if (!shape)
            shape = r.Shape;
        if (frames == 0) {
            firstShape = r.Shape;
            reading = r.Reading;
        } else if (r.Reading != reading) {
            disagree = true;
        }
        ++frames;
    }
    bool admits(const FieldShape& s) const { return !shape || shape->admits(s); }
};
}

ScaleFrames::WindowReading ScaleFrames::ReadWindow(const std::array<std::uint8_t, 50>& window, const std::array<bool, 24>& filled,
                                                   const FrameFormat& f, const std::optional<FieldShape>& known)
{
    WindowReading out;
    if (f.ReceiveNumber > kWindowSize)
        return out;
    // `usual`: the frames of the known shape (without one: of the first frame's shape); `other`:
    // with a known shape, the frames of the first other shape
    FrameGroup usual, other;
    usual.shape = known;
    bool overload = false;
    for (int i = 1; i <= kWindowSize - 1; ++i) { // position of a start byte
        if (window[size_t(i - 1)] != f.StartTag)
            continue;
        if (kWindowSize - i - f.SpaceNumber < f.ValidNumber)
            break; // later start bytes have even less room
        const int last = i + f.SpaceNumber + f.ValidNumber; // last position of the weight
        // Positions beyond the received bytes were never filled: a weight reaching there would be
        // read short (12.340 as 0.012) and stand for a weight the scale never showed.
        if (last > kReceivedBytes)
            break;
        if (!std::all_of(filled.begin() + (i - 1), filled.begin() + last, [](bool b) { return b; }))
            continue;
        const QString text = WeightText(window.data() + i + f.SpaceNumber, f.ValidNumber, f.StoreFormat);
        if (f.StoreFormat == 0 && IsOverloadText(text)) {
            overload = true;
            i = last; // the next frame begins after this one
            continue;
        }
        const std::optional<FieldReading> r = ReadField(text, f.Serial, f.Decimal);
        if (!r)
            continue; // line noise: the next start byte may begin a frame
        if (usual.admits(r->Shape)) {
            usual.add(*r);
            i = last;
        } else if (known && other.admits(r->Shape)) {
            // a frame of another shape may hide a whole one behind its start byte: scan on
            other.add(*r);
        }
    }
    if (overload) {
        out.kind = WindowReading::Kind::Overload;
        return out;
    }
    const FrameGroup& g = usual.frames > 0 ? usual : other;
    if (g.frames == 0 || g.disagree)
        return out;
    out.kind = WindowReading::Kind::Weight;
    out.reading = g.reading;
    out.shape = g.firstShape;
    out.usualShape = &g == &usual;
    out.frames = g.frames;
    return out;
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
    const WindowReading r = ReadWindow(window, filled, f);
    if (r.kind != WindowReading::Kind::Weight)
        return std::nullopt;
    return r.reading;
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
