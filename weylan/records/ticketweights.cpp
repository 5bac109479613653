/*
 * Computes a corrected ticket's net, settlement and capital-text weight from its weight texts, and
 * keeps the list of number columns that the screens use to validate and bind edits.
 */
#include "weylan/records/ticketweights.h"

#include "platform/base/numtext.h"
#include "weylan/core/mdpublic.h"

namespace {
// Blank and unparsable texts both give 0, so a bad value never stops the computation.
double number(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return 0;
    bool ok = false;
    const double v = NumText::toFloat(t, &ok);
    return ok ? v : 0;
}

// As "%8.3f" and back: the weight as the ticket shows it.
double threeDecimals(const QString& text)
{
    // "12.3456" becomes 12.346.
    return NumText::toFloat(NumText::fixed(number(text), 8, 3));
}
}

TicketWeightResult RecomputeTicketWeights(const TicketWeightInput& in)
{
    TicketWeightResult r;
    // Gross "10.0004" and tare "3" give 10.000 - 3.000 = 7.
    const double net = threeDecimals(in.gross) - threeDecimals(in.tare);
    // A negative net returns the defaults with write false, so callers write nothing.
    if (net < 0)
        return r;
    r.write = true;
    r.net = NumText::shortest(net);
    const double pack = in.packShown ? number(in.pack) : 0;
    const double deduction = in.deductionShown ? number(in.deduction) : 0;
    // the net as written, so the settlement agrees with what the ticket shows
    const double settlement = NumText::toFloat(r.net) - pack - deduction;
    r.writeSettlement = in.settlementShown;
    // A settlement below zero is written as "0" while the net stays as computed.
    r.settlement = settlement < 0 ? QStringLiteral("0") : NumText::shortest(settlement);
    // The capitals follow the settlement the ticket will hold: the new one when it is written,
    // otherwise the stored text.
    r.capitals = WeightToChineseCapitalsIn(number(r.writeSettlement ? r.settlement : in.settlement), in.unit);
    return r;
}

const QStringList& TicketNumberColumns()
{
    static const QStringList columns{
        QStringLiteral("毛重"),     QStringLiteral("皮重"),     QStringLiteral("净重"),     QStringLiteral("包装物重量"),
        QStringLiteral("另扣量"),   QStringLiteral("结算重量"), QStringLiteral("件数"),     QStringLiteral("单价"),
        QStringLiteral("金额"),     QStringLiteral("单件重量"), QStringLiteral("货物重量"), QStringLiteral("货物数量"),
        QStringLiteral("水份"),     QStringLiteral("含油"),     QStringLiteral("杂质"),     QStringLiteral("另增"),
        QStringLiteral("样本重量"), QStringLiteral("样本数量"), QStringLiteral("原皮重"),   QStringLiteral("计划数量"),
        QStringLiteral("已完成"),   QStringLiteral("将完成"),   QStringLiteral("剩余"),
    };
    return columns;
}
