#include "tools/indicator-sim/linedamage.h"

#include <QList>

namespace {
int pick(std::mt19937& random, int from, int to)
{
    return std::uniform_int_distribution<int>(from, to)(random);
}

// Places of the weight bytes in the frame whose byte is a digit.
QList<int> digitPlaces(const IndicatorFormat& f, const QByteArray& frame)
{
    QList<int> places;
    for (int k = 1 + f.spaceNumber; k < 1 + f.spaceNumber + f.validNumber && k < frame.size(); ++k)
        if (frame[k] >= '0' && frame[k] <= '9')
            places << k;
    return places;
}
}

bool LineDamages::kindOf(const QString& name, LineDamage* kind)
{
    static const QList<QPair<QString, LineDamage>> names{
        {QStringLiteral("drop"), LineDamage::DropByte},          {QStringLiteral("start-gap"), LineDamage::StartInGap},
        {QStringLiteral("start-before"), LineDamage::StartBefore}, {QStringLiteral("start-inside"), LineDamage::StartInside},
        {QStringLiteral("blank"), LineDamage::DigitBlank},       {QStringLiteral("nul"), LineDamage::DigitNul},
        {QStringLiteral("point"), LineDamage::DigitPoint},       {QStringLiteral("letters"), LineDamage::Letters},
    };
    for (const auto& [n, k] : names) {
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
        const QList<int> places = f.storeFormat == 0 ? digitPlaces(f, b) : QList<int>();
        if (!places.isEmpty())
            b[places[pick(random, 0, int(places.size()) - 1)]] =
                kind == LineDamage::DigitBlank ? ' ' : kind == LineDamage::DigitNul ? '\0' : '.';
        break;
    }
    case LineDamage::Letters: {
        const QList<int> places = f.storeFormat == 0 ? digitPlaces(f, b) : QList<int>();
        for (int n = pick(random, 1, 2); n > 0 && !places.isEmpty(); --n) {
            const int c = pick(random, 0, 51);
            b[places[pick(random, 0, int(places.size()) - 1)]] = char(c < 26 ? 'A' + c : 'a' + c - 26);
        }
        break;
    }
    }
    return b;
}

QByteArray LineDamages::textFrame(const IndicatorFormat& f, const QString& text)
{
    QByteArray b = IndicatorFrames::frame(f, 0);
    const QByteArray t = text.toLatin1().right(f.validNumber);
    const QByteArray field = QByteArray(f.validNumber - t.size(), ' ') + t;
    b.replace(1 + f.spaceNumber, f.validNumber, field);
    return b;
}
