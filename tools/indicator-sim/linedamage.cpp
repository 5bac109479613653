/*
 * Damages indicator frames the way a bad line might: LineDamages::damaged applies one kind of
 * damage to a frame, textFrame builds a frame carrying arbitrary text, and DamagingLine decides
 * for each passing frame whether damage starts, how long it lasts and whether it comes back.
 * DamagingLine keeps the kind and a seed for the damage place across a burst, so every frame of
 * one burst is damaged by the same random sequence.
 */
#include "tools/indicator-sim/linedamage.h"

#include <QList>
#include <algorithm>
#include <cctype>

namespace {
int pick(std::mt19937& random, int from, int to)
{
    // Both ends included.
    return std::uniform_int_distribution<int>(from, to)(random);
}

// Places of the weight bytes in the frame whose byte is a digit.
QList<int> digitPlaces(const IndicatorFormat& f, const QByteArray& frame)
{
    QList<int> places;
    // Only the weight field, stopping at the frame's end; callers use it only for ASCII frames.
    for (int k = 1 + f.spaceNumber; k < 1 + f.spaceNumber + f.validNumber && k < frame.size(); ++k)
        if (frame[k] >= '0' && frame[k] <= '9')
            places << k;
    return places;
}

// Two neighbouring digits of the weight that differ change places: in the characters (ASCII) or
// in the digits the bytes carry (BCD). A weight without two such digits stays whole.
void swapDigits(const IndicatorFormat& f, QByteArray& b, std::mt19937& random)
{
    const int first = 1 + f.spaceNumber;
    const int count = std::min(f.validNumber, int(b.size()) - first);
    if (count <= 0)
        return;
    QByteArray digits;
    if (f.storeFormat == 0)
        digits = b.mid(first, count);
    else
        digits = b.mid(first, count).toHex();
    QList<int> pairs;
    for (int k = 0; k + 1 < digits.size(); ++k)
        if (digits[k] != digits[k + 1] && std::isdigit(static_cast<unsigned char>(digits[k]))
            && std::isdigit(static_cast<unsigned char>(digits[k + 1])))
            pairs << k;
    if (pairs.isEmpty())
        return;
    const int k = pairs[pick(random, 0, int(pairs.size()) - 1)];
    std::swap(digits[k], digits[k + 1]);
    // The swapped text replaces the same bytes; for BCD, fromHex turns it back into the same
    // number of bytes.
    b.replace(first, count, f.storeFormat == 0 ? digits : QByteArray::fromHex(digits));
}
}

bool LineDamages::kindOf(const QString& name, LineDamage* kind)
{
    static const QList<QPair<QString, LineDamage>> names{
        {QStringLiteral("drop"), LineDamage::DropByte},          {QStringLiteral("start-gap"), LineDamage::StartInGap},
        {QStringLiteral("start-before"), LineDamage::StartBefore}, {QStringLiteral("start-inside"), LineDamage::StartInside},
        {QStringLiteral("blank"), LineDamage::DigitBlank},       {QStringLiteral("nul"), LineDamage::DigitNul},
        {QStringLiteral("point"), LineDamage::DigitPoint},       {QStringLiteral("letters"), LineDamage::Letters},
        {QStringLiteral("swap"), LineDamage::SwapDigits},
    };
    for (const auto& [n, k] : names) {
        // Names match case-insensitively; `kind` is left unchanged when none matches.
        if (n == name.toLower()) {
            *kind = k;
            return true;
        }
    }
    return false;
}

QByteArray LineDamages::damaged(const IndicatorFormat& f, const QByteArray& frame, LineDamage kind, std::mt19937& random)
{
    QByteArray b = frame;
    const char start = char(f.startTag);
    switch (kind) {
    case LineDamage::DropByte:
        b.remove(pick(random, 0, int(b.size()) - 1), 1);
        break;
    case LineDamage::StartInGap: {
        QByteArray gap(1, start);
        // The start byte followed by one to three other bytes goes in front, making a short false
        // frame before the real one.
        for (int n = pick(random, 1, 3); n > 0; --n) {
            char c;
            do
                c = char(pick(random, 0, 255));
            while (c == start);
            gap += c;
        }
        b.prepend(gap);
        break;
    }
    case LineDamage::StartBefore:
        b.prepend(start);
        break;
    case LineDamage::StartInside: {
        // Never position 0, so the real start byte stays; half the time the byte there is
        // replaced, else the frame grows by one.
        const int at = pick(random, 1, int(b.size()) - 1);
        if (pick(random, 0, 1) == 0)
            b[at] = start;
        else
            b.insert(at, start);
        break;
    }
    case LineDamage::DigitBlank:
    case LineDamage::DigitNul:
    case LineDamage::DigitPoint: {
        // ASCII only; BCD frames pass unchanged, as does a weight with no digit.
        const QList<int> places = f.storeFormat == 0 ? digitPlaces(f, b) : QList<int>();
        if (!places.isEmpty())
            b[places[pick(random, 0, int(places.size()) - 1)]] =
                kind == LineDamage::DigitBlank ? ' ' : kind == LineDamage::DigitNul ? '\0' : '.';
        break;
    }
    case LineDamage::Letters: {
        const QList<int> places = f.storeFormat == 0 ? digitPlaces(f, b) : QList<int>();
        // One or two letters; the same place can be drawn twice.
        for (int n = pick(random, 1, 2); n > 0 && !places.isEmpty(); --n) {
            const int c = pick(random, 0, 51);
            b[places[pick(random, 0, int(places.size()) - 1)]] = char(c < 26 ? 'A' + c : 'a' + c - 26);
        }
        break;
    }
    case LineDamage::SwapDigits:
        swapDigits(f, b, random);
        break;
    }
    return b;
}

QByteArray LineDamages::textFrame(const IndicatorFormat& f, const QString& text)
{
    QByteArray b = IndicatorFrames::frame(f, 0);
    // The last ValidNumber characters of the text, right-aligned with spaces, replace the weight
    // of a zero-weight frame, so start, space and end bytes stay as frame() makes them.
    const QByteArray t = text.toLatin1().right(f.validNumber);
    const QByteArray field = QByteArray(f.validNumber - t.size(), ' ') + t;
    b.replace(1 + f.spaceNumber, f.validNumber, field);
    return b;
}

DamagingLine::DamagingLine(QList<LineDamage> kinds, double rate, int repeat, unsigned seed)
    : m_kinds(std::move(kinds)),
      m_repeat(std::max(repeat, 1)),
      m_random(seed)
{
    // A damage begun on a clean frame covers `repeat` frames: of the frames, the share `rate`
    // is damaged when a clean frame begins one with this chance.
    const double r = std::clamp(rate, 0.0, 1.0);
    m_rate = r;
    // A burst lasts `repeat` frames and a clean frame starts one with chance p, so about (1-p)/p
    // clean frames lie between bursts; solving repeat / (repeat + (1-p)/p) = rate gives this p.
    // E.g. rate 0.1, repeat 4: p = 0.1 / 3.7, about 0.027.
    m_start = r >= 1 ? 1 : r / (m_repeat * (1 - r) + r);
}

void DamagingLine::setRecurring(int clean)
{
    m_recur = std::max(clean, 0);
    // A damage begun covers twice `repeat` frames, the `clean` ones between and `repeat` clean
    // ones after: of the frames, the share `rate` is damaged when a clean frame begins one with
    // this chance.
    const double r = m_rate;
    // Each cycle holds 2 x repeat damaged frames, recur + repeat fixed clean ones and the waiting
    // gap; e.g. rate 0.1, repeat 4, clean 10 gives 0.1 + 7.2 - 1.4 = 5.9 and p about 0.017. When
    // the formula would give 1 or more, p is 1.
    const double denominator = r + 2.0 * m_repeat * (1 - r) - (m_recur + m_repeat) * r;
    if (r >= 1 || (m_recur > 0 && denominator <= r))
        m_start = 1;
    else
        m_start = m_recur == 0 ? r / (m_repeat * (1 - r) + r) : r / denominator;
}

QByteArray DamagingLine::pass(const IndicatorFormat& f, const QByteArray& frame, bool* damaged)
{
    if (damaged)
        *damaged = false;
    if (m_kinds.isEmpty())
        return frame;
    // Between bursts: first the rest after a repeated burst, then the clean frames before a
    // repeat, then the repeat itself when m_cleanLeft reaches 0; only with none pending is a new
    // burst drawn.
    if (m_left == 0) {
        if (m_quietLeft > 0) {
            --m_quietLeft;
            return frame;
        }
        if (m_cleanLeft > 0) {
            --m_cleanLeft;
            return frame;
        }
        if (m_cleanLeft == 0) {
            m_cleanLeft = -1; // the same damage again
            m_again = true;
        } else {
            if (std::uniform_real_distribution<double>(0, 1)(m_random) >= m_start)
                return frame;
            m_kind = m_kinds[pick(m_random, 0, int(m_kinds.size()) - 1)];
            // A seed rather than a place: each frame of the burst reseeds from it below, so
            // damaged() makes the same choices on every frame.
            m_place = unsigned(m_random());
            if (m_recur > 0)
                m_cleanLeft = -2; // due after this burst
        }
        m_left = m_repeat;
    }
    --m_left;
    // At a burst's end, a first recurring burst starts the clean count and a repeated one starts
    // the rest.
    if (m_left == 0 && m_cleanLeft == -2) {
        m_cleanLeft = m_recur;
    } else if (m_left == 0 && m_again) {
        m_again = false;
        m_quietLeft = m_repeat; // then the line rests
    }
    std::mt19937 place(m_place);
    const QByteArray b = LineDamages::damaged(f, frame, m_kind, place);
    if (damaged)
        *damaged = b != frame;
    return b;
}
