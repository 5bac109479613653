/*
 * Spells numbers the way Mandarin reads them aloud. group renders one four-digit block with its
 * place characters, and integer splits a value into at most three such blocks, joins them with 万
 * and 亿 and puts 零 into gaps. spoken scans a text, replaces each run of ASCII digits, its decimal
 * part and a minus sign before it, and copies everything else unchanged.
 */
#include "platform/speech/chinesenumerals.h"

namespace {
const QChar kDigits[] = {u'零', u'一', u'二', u'三', u'四', u'五', u'六', u'七', u'八', u'九'};
const QChar kPlaces[] = {QChar(), u'十', u'百', u'千'};
const QString kGroups[] = {QString(), QStringLiteral("万"), QStringLiteral("亿")};
// Digit runs longer than this are read digit by digit; twelve digits is the most that three blocks
// of four can hold.
constexpr int kMaxDigits = 12;

// 1..9999 without leading zeros (the caller puts the 零 before a group below 1000).
QString group(int g)
{
    QString s;
    // zero marks digits skipped after a nonzero one. A run of inner zeros gives a single 零 (1005
    // gives 一千零五), and trailing zeros give none (1000 gives 一千).
    bool zero = false;
    bool started = false;
    for (int place = 3; place >= 0; --place) {
        int p = 1;
        for (int i = 0; i < place; ++i)
            p *= 10;
        const int d = (g / p) % 10;
        if (d == 0) {
            zero = started;
            continue;
        }
        if (zero)
            s += kDigits[0];
        zero = false;
        s += kDigits[d];
        // The units digit has no place character; kPlaces[0] is empty and is never appended.
        if (place > 0)
            s += kPlaces[place];
        started = true;
    }
    return s;
}

QString digitByDigit(const QString& digits)
{
    QString s;
    for (QChar c : digits)
        s += kDigits[c.digitValue()];
    return s;
}

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}
}

QString ChineseNumerals::integer(qulonglong value)
{
    if (value == 0)
        return QString(kDigits[0]);
    // Blocks of four digits, lowest first. Example: 320000005 gives {5, 2000, 3}, which is read as
    // 三亿二千万零五.
    const int groups[] = {int(value % 10000), int((value / 10000) % 10000), int((value / 100000000) % 10000)};
    QString s;
    bool started = false;
    bool zero = false;
    for (int i = 2; i >= 0; --i) {
        const int g = groups[i];
        if (g == 0) {
            zero = started;
            continue;
        }
        // A block below 1000 that follows a higher block lacks its leading digit, so 零 goes in:
        // 10005 gives 一万零五.
        if (started && g < 1000)
            zero = true;
        if (zero)
            s += kDigits[0];
        zero = false;
        s += group(g) + kGroups[i];
        started = true;
    }
    // A leading 一十 becomes 十, so 10 reads 十 and 100000 reads 十万. Only the very start is changed,
    // so 110 stays 一百一十.
    if (s.startsWith(QStringLiteral("一十")))
        s.remove(0, 1);
    return s;
}

QString ChineseNumerals::spoken(const QString& text)
{
    QString out;
    const int n = int(text.size());
    int i = 0;
    while (i < n) {
        if (!isAsciiDigit(text[i])) {
            // A hyphen that is not directly followed by a digit is kept as it is.
            const bool minus = text[i] == u'-' && i + 1 < n && isAsciiDigit(text[i + 1]);
            out += minus ? QStringLiteral("负") : QString(text[i]);
            ++i;
            continue;
        }
        int j = i;
        while (j < n && isAsciiDigit(text[j]))
            ++j;
        const QString whole = text.mid(i, j - i);
        // A leading zero ("007") or more than kMaxDigits digits is read digit by digit, which also
        // keeps toULongLong within integer's range. A lone "0" still reads as 零.
        if ((whole.size() > 1 && whole[0] == u'0') || whole.size() > kMaxDigits)
            out += digitByDigit(whole);
        else
            out += integer(whole.toULongLong());
        i = j;
        // Only a point followed by a digit starts decimals, so in "5." the point stays as text.
        // Example: "32.50" gives 三十二点五零.
        if (i + 1 < n && text[i] == u'.' && isAsciiDigit(text[i + 1])) {
            int k = i + 1;
            while (k < n && isAsciiDigit(text[k]))
                ++k;
            out += QStringLiteral("点") + digitByDigit(text.mid(i + 1, k - i - 1));
            i = k;
        }
    }
    return out;
}
