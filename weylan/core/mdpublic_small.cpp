/*
 * Turns weights into Chinese capital numerals with a ton unit, parses short hexadecimal text, and
 * looks up product and employee names by code. WeightToChineseCapitals reads numbers up to 9999
 * directly through capitalsOfText, which spells each digit with a place mark and then collapses
 * the zeros nobody says with a fixed series of rewrites. Larger numbers are split into four-digit
 * groups, each spelled by capitalsOfGroup and joined with 万, 亿 or 万亿. WeightToChineseCapitalsIn
 * swaps the trailing 吨 for another unit, and both name lookups run on the shared DM->adqRead
 * dataset.
 */
#include "platform/base/numtext.h"
#include "platform/db/dataset.h"
#include "weylan/core/mdpublic.h"
#include "weylan/core/unitdm.h"

#include <cmath>

namespace {
const QString kNumerals = QStringLiteral("零壹贰叁肆伍陆柒捌玖");

// p counts places from the ones digit at 0, which gets 点, then 拾 for tens, 佰 for hundreds and 万 at
// 4. A negative p, used for the two fraction digits, gets no mark, and any p above 11 reuses the
// last mark.
QString unitOf(int p)
{
    static const QStringList units = {QStringLiteral("点"), QStringLiteral("拾"), QStringLiteral("佰"),
                                      QStringLiteral("千"), QStringLiteral("万"), QStringLiteral("拾"),
                                      QStringLiteral("佰"), QStringLiteral("千"), QStringLiteral("亿"),
                                      QStringLiteral("十"), QStringLiteral("佰"), QStringLiteral("千")};
    if (p < 0)
        return {};
    return units[qMin(p, 11)];
}

// Only the first occurrence is replaced, which is why capitalsOfText repeats some rewrites in
// loops. Nothing changes when `from` is absent.
void replaceFirst(QString& s, const QString& from, const QString& to)
{
    const int i = s.indexOf(from);
    if (i >= 0)
        s.replace(i, from.size(), to);
}

// The numerals of a text "d...d.dd" followed by 吨, with the station's fixed series of
// rewrites that drop the zeros a reader does not say.
QString capitalsOfText(const QString& t)
{
    QString result;
    int k = 0;
    // The loop walks from the rightmost character, so k counts digits. k 0 and 1 are the two
    // fraction digits and k 2 is the ones digit, hence unitOf(k - 2).
    for (int i = t.size() - 1; i >= 0; --i) {
        if (t[i] == '.')
            continue;
        const int d = t[i].digitValue();
        result.prepend(kNumerals[d] + unitOf(k - 2));
        ++k;
    }
    result += QStringLiteral("吨");
    const QString zero = QStringLiteral("零");
    // Traced for "10.00": the loop builds 壹拾零点零零吨, and 零点→点 makes it 壹拾点零零吨. The 零吨 rewrites then
    // strip both trailing zeros to give 壹拾点吨, and the final 点吨 rewrite leaves 壹拾吨.
    replaceFirst(result, QStringLiteral("零万"), zero);
    replaceFirst(result, QStringLiteral("零千"), zero);
    replaceFirst(result, QStringLiteral("零佰"), zero);
    replaceFirst(result, QStringLiteral("零拾"), zero);
    replaceFirst(result, QStringLiteral("零点"), QStringLiteral("点"));
    replaceFirst(result, QStringLiteral("零吨"), QStringLiteral("吨"));
    for (int i = 0; i < 5; ++i)
        replaceFirst(result, QStringLiteral("零零"), zero);
    for (int i = 0; i < 6; ++i)
        replaceFirst(result, QStringLiteral("零吨"), QStringLiteral("吨"));
    for (int i = 0; i < 4; ++i)
        replaceFirst(result, QStringLiteral("零点吨"), QStringLiteral("吨"));
    for (int i = 0; i < 4; ++i)
        replaceFirst(result, QStringLiteral("零吨"), QStringLiteral("吨"));
    replaceFirst(result, QStringLiteral("点吨"), QStringLiteral("吨"));
    return result;
}

// A group of up to four digits (1..9999) without the trailing 吨.
QString capitalsOfGroup(int g)
{
    // Appending .00 makes the group look like a weight, so the places are laid out the same way.
    // For 1 this yields 壹吨, and chopping the one character 吨 leaves 壹.
    QString s = capitalsOfText(QString::number(g) + QStringLiteral(".00"));
    s.chop(1);
    return s;
}
}

QString WeightToChineseCapitals(double weight)
{
    // NaN and infinities give empty text.
    if (!std::isfinite(weight))
        return {};
    QString t = NumText::fixed(std::fabs(weight), 2);
    // The sign is judged on the rounded text, so a weight such as -0.001 that rounds to 0.00 gets
    // no 负.
    const bool negative = weight < 0 && t != QLatin1String("0.00");
    const int point = t.indexOf('.');
    const QString intPart = t.left(point);
    const QString frac = t.mid(point + 1);
    QString result;
    if (intPart.size() <= 4) {
        result = capitalsOfText(t);
    } else {
        // Above 9999 the number is read in groups of four digits (万, 亿, 万亿), each group as
        // the station writes numbers below ten thousand; a group that is zero is not read, and a
        // 零 marks the zeros between two read groups.
        if (intPart.size() > 16)
            return {};
        static const QStringList groupUnits = {QString(), QStringLiteral("万"), QStringLiteral("亿"), QStringLiteral("万亿")};
        QList<int> groups; // lowest first
        // The integer digits are cut into four-digit groups from the right. For example, 100000005
        // gives 5, 0, 1 (from 0005, 0000 and 1).
        for (int end = int(intPart.size()); end > 0; end -= 4)
            groups.append(intPart.mid(qMax(0, end - 4), end - qMax(0, end - 4)).toInt());
        bool pendingZero = false;
        // Higher groups are read from the top. The lowest group is handled after the loop because
        // it carries the fraction and the 吨.
        for (int gi = int(groups.size()) - 1; gi >= 1; --gi) {
            const int g = groups[gi];
            // A zero group is not read, but once something has been written it leaves a 零 owed
            // before the next read group.
            if (g == 0) {
                pendingZero = !result.isEmpty();
                continue;
            }
            // A group under 1000 has leading zeros of its own, so it also gets a 零 whenever a
            // higher group was written before it.
            if (!result.isEmpty() && (pendingZero || g < 1000))
                result += QStringLiteral("零");
            result += capitalsOfGroup(g) + groupUnits[gi];
            pendingZero = false;
        }
        const int low = groups[0];
        // Traced for 100000005: 壹亿 is written, the zero group sets pendingZero, and the low group
        // 5 adds 零 then 伍吨, giving 壹亿零伍吨. For 20000 the low group and fraction are zero, so the
        // result is 贰万吨.
        if (low == 0 && frac == QLatin1String("00")) {
            result += QStringLiteral("吨");
        } else {
            if (pendingZero || low < 1000)
                result += QStringLiteral("零");
            result += capitalsOfText(QString::number(low) + '.' + frac);
        }
    }
    return negative ? QStringLiteral("负") + result : result;
}

QString WeightToChineseCapitalsIn(double weight, const QString& unitText)
{
    const QString ton = QStringLiteral("吨");
    QString text = WeightToChineseCapitals(weight);
    const QString unit = unitText.trimmed();
    // Empty text, 吨 or t in any case keep the ton text. kg and 千克 give 千克, and 公斤 keeps 公斤. Any
    // other unit, a blank one included, leaves the numerals with no unit at all.
    if (text.isEmpty() || unit == ton || unit.compare(QLatin1String("t"), Qt::CaseInsensitive) == 0)
        return text;
    if (text.endsWith(ton))
        text.chop(ton.size());
    if (unit.compare(QLatin1String("kg"), Qt::CaseInsensitive) == 0 || unit == QStringLiteral("千克"))
        return text + QStringLiteral("千克");
    if (unit == QStringLiteral("公斤"))
        return text + unit;
    return text;
}

int HexToInt(const QString& text)
{
    const auto fail = [&] {
        return ConversionError(QStringLiteral("“%1”不是有效的十六进制数").arg(text));
    };
    // Only one to eight hex digits in either case are accepted, with no prefix or sign. Anything
    // else throws ConversionError naming the text.
    if (text.isEmpty() || text.size() > 8)
        throw fail();
    quint32 v = 0;
    for (QChar c : text) {
        const int d = QStringLiteral("0123456789ABCDEF").indexOf(c.toUpper());
        if (d < 0)
            throw fail();
        v = (v << 4) | quint32(d);
    }
    // Eight digits fill 32 bits and the cast reads the top bit as the sign, so FFFFFFFF gives -1.
    return qint32(v);
}

namespace {
QString nameByCode(const QString& sql, const QString& code, const QString& column)
{
    // The result is empty text when the query does not open or anything throws, and a single space
    // when no row matches. Otherwise it is the trimmed column of the first row.
    try {
        if (!QueryOpened(DM->adqRead, sql, {code}))
            return {};
        if (DM->adqRead.isEmpty())
            return QStringLiteral(" ");
        return DM->adqRead.fieldByName(column).asString().trimmed();
    } catch (...) {
        return {};
    }
}
}

QString GetProductName(const QString& code)
{
    return nameByCode(QStringLiteral("select * from t_base_pd_t where 产品编号=?"), code, QStringLiteral("产品名称"));
}

QString GetEmployeeName(const QString& code)
{
    return nameByCode(QStringLiteral("select * from t_yzxm_t where 员工编号=?"), code, QStringLiteral("姓名"));
}
