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
    // blanks or NULs between the sign and the digits
    QString bare = core;
    bare.remove(QChar(' ')).remove(QChar(u'\0'));
    if (decimal < 0 || decimal > 5) {
        bool ok = false;
        r.Reading = core;
        r.Value = NumText::toFloat(bare, &ok);
        if (!ok)
            return std::nullopt;
        return r;
    }
    bool ok = false;
    float value = NumText::toSingle(core, &ok);
    if (!ok) {
        value = NumText::toSingle(bare, &ok);
        if (!ok)
            return std::nullopt;
    }
    if (point < 0) {
        static const double powers[] = {1, 10, 100, 1000, 10000, 100000};
        value = float(double(value) / powers[decimal]);
    }
    r.Reading = NumText::fixed(NumText::decimalValue(value), 8, decimal).trimmed();
    // the weight exactly as shown, so that the take and the display never differ
    r.Value = NumText::toFloat(r.Reading, &ok);
    return r;
}

std::optional<QString> ScaleFrames::ReadingOf(const QString& weightText, bool serial, int decimal)
{
    if (std::optional<FieldReading> r = ReadField(weightText, serial, decimal))
        return r->Reading;
    return std::nullopt;
}

namespace {
// A start byte of the window whose frame is whole, and what its weight field holds.
struct Candidate {
    int start = 0;
    int last = 0;  // last position of the weight
    bool overload = false;
    ScaleFrames::FieldReading field;
};

// Frames of one shape in a window, and their readings.
struct FrameGroup {
    std::optional<FieldShape> shape;  // the shape admitted
    FieldShape firstShape;
    QStringList readings;
    double firstValue = 0;

    void add(const ScaleFrames::FieldReading& r)
    {
        if (!shape)
            shape = r.Shape;
        if (readings.isEmpty()) {
            firstShape = r.Shape;
            firstValue = r.Value;
        }
        readings << r.Reading;
    }
    bool admits(const FieldShape& s) const { return !shape || shape->admits(s); }
    // The reading all frames give (frames of one window that disagree are line damage: a
    // damaged frame may give the same wrong weight as the one before it).
    std::optional<QString> agreed() const
    {
        if (readings.isEmpty() || readings.count(readings.first()) != readings.size())
            return std::nullopt;
        return readings.first();
    }
};

// The shape most frames of the window have; of equally many, one without a point, then one
// with the point where the decimals put it, then one without sign and padding (a byte lost or
// gained moves an end or line byte, a blank or a sign into the field), then the first one's.
std::optional<FieldShape> commonShape(const QList<Candidate>& candidates, int decimal)
{
    std::optional<FieldShape> best;
    int bestScore = 0;
    for (const Candidate& c : candidates) {
        if (c.overload)
            continue;
        int n = 0;
        for (const Candidate& d : candidates)
            n += !d.overload && d.field.Shape == c.field.Shape;
        const FieldShape& shape = c.field.Shape;
        // a digit turned into a point is more likely than a point lost
        const int point = shape.PointDigits < 0 ? 2 : shape.PointDigits == decimal ? 1 : 0;
        const bool plain = !shape.Sign && !shape.LeadingBlanks && shape.TrailingBlanks == 0;
        const int score = 8 * n + 2 * point + (plain ? 1 : 0);
        if (score > bestScore) {
            best = c.field.Shape;
            bestScore = score;
        }
    }
    return best;
}
}

ScaleFrames::WindowReading ScaleFrames::ReadWindow(const std::array<std::uint8_t, 50>& window, const std::array<bool, 24>& filled,
                                                   const FrameFormat& f, const std::optional<FieldShape>& known)
{
    WindowReading out;
    if (f.ReceiveNumber > kWindowSize)
        return out;
    // every start byte whose frame is whole and holds a weight or an overload text
    QList<Candidate> candidates;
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
        Candidate c;
        c.start = i;
        c.last = last;
        if (f.StoreFormat == 0 && IsOverloadText(text)) {
            c.overload = true;
        } else if (std::optional<FieldReading> r = ReadField(text, f.Serial, f.Decimal)) {
            c.field = *r;
        } else {
            continue; // line noise: the next start byte may begin a frame
        }
        candidates << c;
    }
    if (std::any_of(candidates.begin(), candidates.end(), [](const Candidate& c) { return c.overload; })) {
        out.kind = WindowReading::Kind::Overload;
        return out;
    }
    // `usual`: frames of the known shape (without one: of the shape most frames have), each
    // beginning after the weight of the one before; `other`: with a known shape, the frames of
    // the first other shape. A frame is contested when a start byte inside it begins another
    // frame of its shape: a stray start byte just before a frame reads a frame too (BCD: 20012
    // for 1234). The frames nothing contests decide; only without them do the contested ones.
    FrameGroup usual, other, usualContested, otherContested;
    usual.shape = usualContested.shape = known ? known : commonShape(candidates, f.Decimal);
    auto contested = [&](const Candidate& c, const FieldShape& shape) {
        return std::any_of(candidates.begin(), candidates.end(), [&](const Candidate& d) {
            return d.start > c.start && d.start <= c.last && !d.overload && shape.admits(d.field.Shape);
        });
    };
    int next = 1;
    for (const Candidate& c : candidates) {
        if (c.start < next)
            continue;
        if (usual.admits(c.field.Shape)) {
            (contested(c, *usual.shape) ? usualContested : usual).add(c.field);
            next = c.last + 1;
        } else if (known && other.admits(c.field.Shape)) {
            // a frame of another shape may hide a whole one behind its start byte: scan on
            if (!other.shape)
                other.shape = otherContested.shape = c.field.Shape;
            (contested(c, *other.shape) ? otherContested : other).add(c.field);
        }
    }
    const FrameGroup& g = !usual.readings.isEmpty()            ? usual
                          : !usualContested.readings.isEmpty() ? usualContested
                          : !other.readings.isEmpty()          ? other
                                                               : otherContested;
    const std::optional<QString> reading = g.agreed();
    if (!reading)
        return out;
    out.kind = WindowReading::Kind::Weight;
    out.reading = *reading;
    out.value = g.firstValue;
    out.shape = g.firstShape;
    out.usualShape = &g == &usual || &g == &usualContested;
    out.contested = &g == &usualContested || &g == &otherContested;
    out.frames = int(g.readings.count(*reading));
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
