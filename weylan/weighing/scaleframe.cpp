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
// A start byte of the window whose weight field is whole, and what the field holds.
struct Candidate {
    bool overload = false;
    int last = 0; // last position of the weight
    ScaleFrames::FrameRead frame;
};

// How usual a field's shape is for an indicator: no point, then the point where the decimals
// put it (a digit turned into a point is more likely than a point lost); no sign, padding or
// end bytes in the field (a byte lost or gained moves an end or line byte, a blank or a sign
// into the field).
int plausibility(const FieldShape& shape, int decimal)
{
    const int point = shape.PointDigits < 0 ? 2 : shape.PointDigits == decimal ? 1 : 0;
    const bool plain = !shape.Sign && !shape.LeadingBlanks && shape.TrailingBlanks == 0;
    return 2 * point + (plain ? 1 : 0);
}

// The shape most of the frames have; of equally many, the more usual one, then the first one's.
FieldShape commonShape(const QList<ScaleFrames::FrameRead>& frames, int decimal)
{
    FieldShape best = frames.first().shape;
    int bestScore = -1;
    for (const ScaleFrames::FrameRead& c : frames) {
        const int n = int(std::count_if(frames.begin(), frames.end(), [&](const ScaleFrames::FrameRead& d) { return d.shape == c.shape; }));
        const int score = 8 * n + plausibility(c.shape, decimal);
        if (score > bestScore) {
            best = c.shape;
            bestScore = score;
        }
    }
    return best;
}

// Where a frame stands against the frame length and last byte the indicator's frames taught.
ScaleFrames::FrameFit fitOf(const std::array<std::uint8_t, 50>& window, const std::array<bool, 24>& filled, int start, int last,
                            const FrameLayout& known, int startTag)
{
    using Fit = ScaleFrames::FrameFit;
    if (known.Length <= 0)
        return Fit::Unknown;
    const int kReceived = ScaleFrames::kReceivedBytes;
    const int end = start + known.Length - 1; // last position of the frame
    // the line paused inside the frame: it is shorter than the indicator's
    for (int p = last + 1; p <= std::min(end, kReceived); ++p)
        if (!filled[size_t(p - 1)])
            return Fit::Misfit;
    if (end > kReceived)
        return Fit::Cut;
    if (known.Ending >= 0 && window[size_t(end - 1)] != known.Ending)
        return Fit::Misfit;
    // after it: the next frame's start byte, a pause, or the end of the window
    const int next = end + 1;
    if (next <= kReceived && filled[size_t(next - 1)] && window[size_t(next - 1)] != startTag)
        return Fit::Misfit;
    return Fit::Whole;
}
}

ScaleFrames::WindowReading ScaleFrames::ReadWindow(const std::array<std::uint8_t, 50>& window, const std::array<bool, 24>& filled,
                                                   const FrameFormat& f, const FrameLayout& known)
{
    WindowReading out;
    if (f.ReceiveNumber > kWindowSize)
        return out;
    // every start byte whose weight field is whole and holds a weight or an overload text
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
        c.last = last;
        c.frame.start = i;
        if (f.StoreFormat == 0 && IsOverloadText(text)) {
            c.overload = true;
        } else if (std::optional<FieldReading> r = ReadField(text, f.Serial, f.Decimal)) {
            c.frame.reading = r->Reading;
            c.frame.value = r->Value;
            c.frame.shape = r->Shape;
        } else {
            continue; // line noise: the next start byte may begin a frame
        }
        candidates << c;
    }
    out.wellFormed = !candidates.isEmpty();
    if (std::any_of(candidates.begin(), candidates.end(), [](const Candidate& c) { return c.overload; })) {
        out.kind = WindowReading::Kind::Overload;
        return out;
    }

    // each frame as far as the window shows it, and how it fits what the indicator taught
    for (Candidate& c : candidates) {
        FrameRead& fr = c.frame;
        for (int p = c.last + 1; p <= kReceivedBytes; ++p) {
            if (!filled[size_t(p - 1)] || window[size_t(p - 1)] == f.StartTag) {
                fr.length = p - fr.start;
                // a last byte after the weight (an end or line byte, a check byte)
                if (p - 1 > c.last)
                    fr.ending = window[size_t(p - 2)];
                break;
            }
        }
        fr.fit = fitOf(window, filled, fr.start, c.last, known, f.StartTag);
        fr.usual = fr.fit != FrameFit::Misfit && (!known.Shape || known.Shape->admits(fr.shape));
    }

    // Frames that overlap: the better one stays (see the header). Readings of the frames that
    // overlap nothing back the frames that give them.
    const auto overlaps = [&](int a, int b) {
        const Candidate& x = candidates[a];
        const Candidate& y = candidates[b];
        return (x.frame.start < y.frame.start && y.frame.start <= x.last) || (y.frame.start < x.frame.start && x.frame.start <= y.last);
    };
    const int n = int(candidates.size());
    QList<bool> alone(n, true);
    for (int a = 0; a < n; ++a)
        for (int b = a + 1; b < n; ++b)
            if (overlaps(a, b))
                alone[a] = alone[b] = false;
    const auto score = [&](int a) {
        const FrameRead& fr = candidates[a].frame;
        int backing = 0;
        for (int b = 0; b < n; ++b)
            backing += b != a && alone[b] && candidates[b].frame.reading == fr.reading;
        return std::array<int, 5>{fr.fit != FrameFit::Misfit, !known.Shape || known.Shape->admits(fr.shape),
                                  fr.fit == FrameFit::Whole, plausibility(fr.shape, f.Decimal), backing};
    };
    QList<bool> dropped(n, false);
    for (int a = 0; a < n; ++a) {
        if (alone[a])
            continue;
        for (int b = a + 1; b < n; ++b) {
            if (!overlaps(a, b))
                continue;
            const auto sa = score(a), sb = score(b);
            if (sa > sb) {
                dropped[b] = true;
            } else if (sb > sa) {
                dropped[a] = true;
            } else if (candidates[b].frame.start <= candidates[a].frame.start + f.SpaceNumber) {
                dropped[a] = dropped[b] = true; // a start byte in the other's skipped bytes: both doubtful
            } else {
                dropped[b] = true;           // a weight byte equal to the start value
            }
        }
    }
    for (int a = 0; a < n; ++a)
        if (!dropped[a])
            out.frames << candidates[a].frame;
    // start bytes that began no frame; one inside the weight of a frame read is a weight byte
    // (BCD), and the first one whose weight runs past the window begins the frame it ends in
    const auto insideWeight = [&](int p) {
        return std::any_of(out.frames.begin(), out.frames.end(), [&](const FrameRead& fr) {
            return p > fr.start + f.SpaceNumber && p <= fr.start + f.SpaceNumber + f.ValidNumber;
        });
    };
    for (int p = 1; p <= kReceivedBytes; ++p) {
        if (!filled[size_t(p - 1)] || window[size_t(p - 1)] != f.StartTag || insideWeight(p))
            continue;
        if (p + f.SpaceNumber + f.ValidNumber > kReceivedBytes) {
            if (std::all_of(filled.begin() + (p - 1), filled.end(), [](bool b) { return b; }))
                out.cutAt = p;
            break;
        }
        out.passedOver += std::none_of(out.frames.begin(), out.frames.end(), [&](const FrameRead& fr) { return fr.start == p; });
    }
    if (out.frames.isEmpty())
        return out;
    out.kind = WindowReading::Kind::Weight;

    // the reading the window stands for
    QList<FrameRead> group;
    for (const FrameRead& fr : out.frames)
        if (fr.usual)
            group << fr;
    out.usualShape = !group.isEmpty();
    if (group.isEmpty()) {
        for (const FrameRead& fr : out.frames)
            if (fr.shape == out.frames.first().shape)
                group << fr;
    } else if (!known.Shape) {
        const FieldShape common = commonShape(group, f.Decimal);
        group.erase(std::remove_if(group.begin(), group.end(), [&](const FrameRead& fr) { return !(fr.shape == common); }), group.end());
    }
    out.shape = group.first().shape;
    out.value = group.first().value;
    if (std::all_of(group.begin(), group.end(), [&](const FrameRead& fr) { return fr.reading == group.first().reading; })) {
        out.reading = group.first().reading;
        out.frameCount = int(group.size());
    }
    return out;
}

std::optional<ScaleFrames::FrameRead> ScaleFrames::ReadAcross(const QByteArray& head, const std::array<std::uint8_t, 50>& next,
                                                             const std::array<bool, 24>& nextFilled, const FrameFormat& f,
                                                             const FrameLayout& known, int* tail)
{
    // the head, then the next window's positions as they are (a place its chunks left unfilled
    // is a pause of the line there too)
    std::array<std::uint8_t, 50> w{};
    std::array<bool, 24> filled{};
    const int m = std::min<int>(int(head.size()), kReceivedBytes);
    for (int p = 0; p < m; ++p) {
        w[size_t(p)] = std::uint8_t(head[p]);
        filled[size_t(p)] = true;
    }
    for (int p = m; p < kReceivedBytes; ++p) {
        w[size_t(p)] = next[size_t(p - m)];
        filled[size_t(p)] = nextFilled[size_t(p - m)];
    }
    const WindowReading r = ReadWindow(w, filled, f, known);
    if (r.kind != WindowReading::Kind::Weight || r.frames.isEmpty() || r.frames.first().start != 1)
        return std::nullopt;
    const FrameRead& fr = r.frames.first();
    if (fr.fit == FrameFit::Misfit)
        return std::nullopt;
    const int end = fr.length > 0 ? fr.length : 1 + f.SpaceNumber + f.ValidNumber;
    if (tail)
        *tail = std::max(end - m, 0);
    return fr;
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
    if (r.kind != WindowReading::Kind::Weight || r.reading.isEmpty())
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
