/*
 * Spells an amount of money in Chinese capitals. The rounded integer digits are read left to right
 * with place marks and group marks, then 元, 角 and 分 or 整 are appended.
 */
#include "weylan/core/moneycapitals.h"

#include "platform/base/numtext.h"

#include <cmath>

QString MoneyToChineseCapitals(double amount)
{
    if (!std::isfinite(amount))
        return {};
    const QString text = NumText::fixed(std::fabs(amount), 2);
    const int point = text.indexOf('.');
    QString digits = text.left(point);
    // Leading zeros are stripped but one digit is kept. An amount below one yuan therefore keeps
    // 0, for which the loop writes nothing.
    while (digits.size() > 1 && digits.startsWith('0'))
        digits.remove(0, 1);
    if (digits.size() > 16)
        return {};
    const int jiao = text[point + 1].digitValue();
    const int fen = text[point + 2].digitValue();
    static const QString numerals = QStringLiteral("零壹贰叁肆伍陆柒捌玖");
    static const QString places[4] = {QString(), QStringLiteral("拾"), QStringLiteral("佰"), QStringLiteral("仟")};
    static const QString groups[4] = {QString(), QStringLiteral("万"), QStringLiteral("亿"), QStringLiteral("万")};

    QString result;
    const int n = int(digits.size());
    bool zeroPending = false;
    bool groupHasDigit = false;
    for (int i = 0; i < n; ++i) {
        const int d = digits[i].digitValue();
        const int pos = n - 1 - i;
        // A zero owes a 零 only once something precedes it, and the 零 is written just before the
        // next nonzero digit. Runs of zeros therefore collapse, so 1001 gives 壹仟零壹.
        if (d == 0) {
            zeroPending = !result.isEmpty();
        } else {
            if (zeroPending)
                result += QStringLiteral("零");
            zeroPending = false;
            result += numerals[d] + places[pos % 4];
            groupHasDigit = true;
        }
        // At the end of each four-digit group, a group mark is added only when that group had a
        // nonzero digit. So 10000 gives 壹万, while 100000001 skips the empty 万 group and its
        // pending zero gives 壹亿零壹.
        if (pos % 4 == 0 && pos > 0) {
            if (groupHasDigit)
                result += groups[pos / 4];
            groupHasDigit = false;
        }
    }
    const bool hasYuan = !result.isEmpty();
    if (hasYuan)
        result += QStringLiteral("元");
    // Without jiao, a 零 marks the gap between 元 and fen, as in 壹元零伍分. With no 元 part, as for 0.05,
    // only 伍分 is written.
    if (jiao > 0)
        result += numerals[jiao] + QStringLiteral("角");
    else if (fen > 0 && hasYuan)
        result += QStringLiteral("零");
    if (fen > 0)
        result += numerals[fen] + QStringLiteral("分");
    else if (result.isEmpty())
        result = QStringLiteral("零元整");
    else
        result += QStringLiteral("整");
    // A negative amount that rounds to zero stays 零元整 without 负.
    if (amount < 0 && result != QStringLiteral("零元整"))
        result.prepend(QStringLiteral("负"));
    return result;
}
