/*
 * Applies the weighing screen's calculation rules to the texts of a TicketFields. The three take
 * functions share take(): it checks the weight texts, writes the reading, and derives net and
 * settlement. A usable net then goes on to RecalcAmounts, which fills the settlement weight in
 * capitals and the PlanPreview, then calls recalcAmount for the price-based amount. The Pieces
 * functions derive piece weight and goods quantity on their own. Every number is read through
 * number(), so an empty field counts as 0 and a non-number stops the step with a message.
 */
#include "weylan/weighing/weighingcalc.h"

#include "platform/base/numtext.h"
#include "weylan/core/mdpublic.h"

#include <optional>

using namespace WeighingCalc;

namespace {
// A field's number; an empty text counts as 0, a text that is no number gives nothing.
std::optional<double> number(const QString& text)
{
    const QString t = text.trimmed();
    // Only an empty text becomes 0. Any other text must parse, or the caller gets nullopt and
    // reports it through notANumber.
    if (t.isEmpty())
        return 0.0;
    bool ok = false;
    const double v = NumText::toFloat(t, &ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

// The value a weight text shows in the weight format.
double rounded(double v, int decimals)
{
    return NumText::fixedValue(v, decimals);
}

Result notANumber(const QString& field, const QString& text)
{
    return {false, field + QStringLiteral("“") + text.trimmed() + QStringLiteral("”不是有效的数字，请重新输入!")};
}

// Checks every listed field; the first that is no number gives the message.
std::optional<Result> checkNumbers(std::initializer_list<std::pair<const char*, const QString*>> fields)
{
    // Fields are checked in the listed order, so the message names the first bad field and later
    // fields are not looked at.
    for (const auto& [name, text] : fields)
        if (!number(*text))
            return notANumber(QString::fromUtf8(name), *text);
    return std::nullopt;
}

void clearDeductions(TicketFields& t)
{
    t.packaging.clear();
    t.deduction.clear();
    t.settlement.clear();
}

// 结算重量 := net − packaging − deduction in the shortest form, cleared when negative.
void writeSettlement(TicketFields& t, double net)
{
    // The derefs hold because every caller has already passed packaging and deduction through
    // checkNumbers. Example: net 9000, packaging 100, deduction 50 gives "8850".
    const double s = net - *number(t.packaging) - *number(t.deduction);
    t.settlement = s < 0 ? QString() : NumText::shortest(s);
}

enum class Take { Gross, Tare, Weight };

Result take(Take kind, TicketFields& t, PlanPreview& plan, ScaleNo scale, std::optional<double> reading, const Options& o)
{
    // No reading means the scale gave no weight. The ticket is left untouched and the message
    // begins with stateText of the scale.
    if (!reading)
        return {false, stateText(scale) + QStringLiteral("#没有称重数据，请先称重!")};
    const double r = *reading;
    if (auto bad = checkNumbers({{"毛重", &t.gross}, {"皮重", &t.tare}, {"包装物重", &t.packaging}, {"另扣", &t.deduction}}))
        return *bad;
    // The reading is written in the weight format first. The later comparisons use the same
    // rounding, so a take compares what the screen will show.
    const QString rText = weightText(r, o.weightDecimals);
    if (kind == Take::Gross)
        t.gross = rText;
    else if (kind == Take::Tare)
        t.tare = rText;
    else
        placeReading(t.gross, t.tare, rText, o.weightDecimals);

    // Gross and tare passed checkNumbers, and the field that was just written is a formatted
    // number, so both derefs hold.
    const double g = *number(t.gross), tare = *number(t.tare);
    // While either weight is still missing (the first weighing), no net can exist. Net, packaging,
    // deduction and settlement are all emptied.
    if (g <= 0 || tare <= 0) {
        clearDeductions(t);
        t.net.clear();
        return {true, {}};
    }
    const double n = rounded(g, o.weightDecimals) - rounded(tare, o.weightDecimals);
    // A gross take accepts a zero net, for example gross equal to tare. A tare or weight take
    // needs a positive net.
    const bool use = kind == Take::Gross ? n >= 0 : n > 0;
    // When the net is rejected, deductions are cleared. Only TakeWeight also clears the net; a
    // gross or tare take leaves the old net text on screen.
    if (!use) {
        clearDeductions(t);
        if (kind == Take::Weight)
            t.net.clear();
        return {true, {}};
    }
    t.net = weightText(n, o.weightDecimals);
    writeSettlement(t, n);
    return RecalcAmounts(t, plan, o);
}

// The amount's base field by the settlement method; nullptr for "typed by hand" and unknown
// methods.
const QString* amountBase(const TicketFields& t, const QString& method)
{
    if (method == QLatin1String("2"))
        return &t.net;
    if (method == QLatin1String("3"))
        return &t.gross;
    if (method == QLatin1String("4"))
        return &t.settlement;
    if (method == QLatin1String("5"))
        return &t.goodsWeight;
    if (method == QLatin1String("6"))
        return &t.pieces;
    return nullptr;
}

Result recalcAmount(TicketFields& t, const Options& o)
{
    const QString method = o.settlementMethod.trimmed();
    if (method == QLatin1String("1")) {
        t.amount.clear();
        return {true, {}};
    }
    const QString* base = amountBase(t, method);
    // With no base field, or an empty one, the amount keeps its current text instead of being
    // cleared.
    if (!base || base->trimmed().isEmpty())
        return {true, {}};
    const std::optional<double> b = number(*base);
    if (!b)
        return notANumber(QStringLiteral("计价数量"), *base);
    // Under method "5", a goods weight of zero or less leaves the amount as it was.
    if (method == QLatin1String("5") && *b <= 0)
        return {true, {}};
    const std::optional<double> price = number(o.pricePerUnit);
    if (!price)
        return notANumber(QStringLiteral("单价"), o.pricePerUnit);
    const std::optional<double> minimum = number(o.minimumAmount);
    if (!minimum)
        return notANumber(QStringLiteral("最低金额"), o.minimumAmount);
    // The product is rounded to amountDecimals before it is compared with the minimum. Example:
    // base 9000 × price 0.035 gives 315.00, and a minimum of 400 writes "  400.00" in
    // "%8.<amountDecimals>f".
    const double amount = NumText::fixed(*b * *price, o.amountDecimals).toDouble();
    t.amount = NumText::fixed(amount < *minimum ? *minimum : amount, 8, o.amountDecimals);
    return {true, {}};
}
}

bool WeighingCalc::isEmptyTicket(const TicketFields& t)
{
    // a weight text that is no number is something typed: the save's checks answer it
    const std::optional<double> g = number(t.gross), tare = number(t.tare);
    // A plate alone, or any weight above zero, makes the ticket worth saving. Empty weight texts
    // count as 0 here.
    return t.plate.trimmed().isEmpty() && g && *g <= 0 && tare && *tare <= 0;
}

QString WeighingCalc::weightText(double value, int decimals)
{
    return NumText::fixed(value, 8, decimals);
}

bool WeighingCalc::placeReading(QString& gross, QString& tare, const QString& reading, int decimals)
{
    const std::optional<double> g = number(gross), t = number(tare), r = number(reading);
    if (!g || !t || !r)
        return false;
    const double rv = rounded(*r, decimals);
    // Example: from empty gross and tare, a reading of 15000 becomes the gross and the tare
    // becomes "0". A next reading of 6000 lands in the tare.
    if (*t <= 0 && *g <= 0) {
        gross = reading;
        tare = QStringLiteral("0");
    } else if (*t <= 0) {
        const double gv = rounded(*g, decimals);
        // Only the gross is set. A lighter reading becomes the tare, and a heavier one pushes the
        // old gross down into the tare. An equal reading changes nothing.
        if (rv < gv) {
            tare = reading;
        } else if (rv > gv) {
            tare = gross;
            gross = reading;
        }
    } else if (*g <= 0) {
        const double tv = rounded(*t, decimals);
        if (rv < tv) {
            gross = tare;
            tare = reading;
        } else if (rv > tv) {
            gross = reading;
        }
    } else {
        // Both are set, and the reading replaces whichever side it falls on, judged against the
        // tare only. A reading between tare and gross therefore replaces the gross.
        const double tv = rounded(*t, decimals);
        if (rv < tv)
            tare = reading;
        else if (rv > tv)
            gross = reading;
    }
    return true;
}

Result WeighingCalc::TakeGross(TicketFields& t, PlanPreview& plan, ScaleNo scale, std::optional<double> reading, const Options& o)
{
    return take(Take::Gross, t, plan, scale, reading, o);
}

Result WeighingCalc::TakeTare(TicketFields& t, PlanPreview& plan, ScaleNo scale, std::optional<double> reading, const Options& o)
{
    return take(Take::Tare, t, plan, scale, reading, o);
}

Result WeighingCalc::TakeWeight(TicketFields& t, PlanPreview& plan, ScaleNo scale, std::optional<double> reading, const Options& o)
{
    return take(Take::Weight, t, plan, scale, reading, o);
}

Result WeighingCalc::RecalcAmounts(TicketFields& t, PlanPreview& plan, const Options& o)
{
    // The plan's done quantity is checked in a second call so that its message names 已完成.
    if (auto bad = checkNumbers({{"毛重", &t.gross}, {"皮重", &t.tare}, {"包装物重", &t.packaging}, {"另扣", &t.deduction},
                                 {"计划数量", &t.planQty}}))
        return *bad;
    if (auto bad = checkNumbers({{"已完成", &plan.PlanDone}}))
        return *bad;
    const double g = *number(t.gross);
    // With no gross the net counts as 0. A tare heavier than the gross clears the deductions and
    // leaves net, plan and amount unchanged.
    const double n = g > 0 ? rounded(g, o.weightDecimals) - rounded(*number(t.tare), o.weightDecimals) : 0.0;
    if (n < 0) {
        clearDeductions(t);
        return {true, {}};
    }
    t.net = weightText(n, o.weightDecimals);
    writeSettlement(t, n);
    const double settlement = *number(t.settlement);
    t.spare[6] = WeightToChineseCapitalsIn(settlement, o.weightUnitText);

    Result result{true, {}};
    plan.PlanQty = t.planQty.trimmed().isEmpty() ? QStringLiteral("0") : t.planQty.trimmed();
    if (plan.PlanDone.trimmed().isEmpty())
        plan.PlanDone = QStringLiteral("0");
    const QString planNo = t.planNo.trimmed();
    // The plan preview is worked out only for a positive settlement on a ticket with a real plan
    // number. Otherwise plan.PlanQty and PlanDone are still normalised to "0" when empty.
    if (settlement > 0 && !planNo.isEmpty() && planNo != QLatin1String("0")) {
        const double qty = *number(plan.PlanQty), done = *number(plan.PlanDone);
        // Example: plan 20000, done 12000, settlement 8850 gives will-done "20850" and remain
        // "-850". That marks the plan AlmostDone and attaches kPlanAlmostDone.
        const double remain = qty - done - settlement;
        plan.PlanWillDone = NumText::shortest(settlement + done);
        plan.PlanRemain = NumText::shortest(remain);
        t.planWillDone = plan.PlanWillDone;
        t.planRemain = plan.PlanRemain;
        // A plan quantity of zero or less stays Open however much is done.
        if (remain > 0 || qty <= 0) {
            plan.PlanState = PlanStep::Open;
        } else {
            plan.PlanState = PlanStep::AlmostDone;
            result.message = kPlanAlmostDone;
        }
    }
    const Result amount = recalcAmount(t, o);
    // A failed amount message replaces the plan notice. The net, settlement and plan fields
    // written above stay in place either way.
    return amount.message.isEmpty() ? result : amount;
}

namespace {
// 货物数量 := 货物重量 ÷ 单件重量, both as the weight format shows them, when both are above zero
// (`zeroWhenNoGoods`: "0" when 货物重量 is not above zero; `emptyPieceIsOne`: an empty 单件重量
// divides by 1).
void goodsQuantity(TicketFields& t, const Options& o, bool zeroWhenNoGoods, bool emptyPieceIsOne = false)
{
    const std::optional<double> goods = number(t.goodsWeight);
    const std::optional<double> piece =
        emptyPieceIsOne && t.pieceWeight.trimmed().isEmpty() ? std::optional<double>(1.0) : number(t.pieceWeight);
    if (!goods || !piece)
        return;
    // The piece weight is rounded to the weight format before dividing. Example: goods 1000 and
    // piece 2.5 give a goods quantity of "     400".
    const double d = rounded(*piece, o.weightDecimals);
    if (*goods <= 0) {
        if (zeroWhenNoGoods)
            t.goodsQty = QStringLiteral("0");
        return;
    }
    if (d <= 0)
        return;
    t.goodsQty = NumText::fixed(rounded(*goods, o.weightDecimals) / d, 8, 0);
}
}

void WeighingCalc::PiecesFromSample(TicketFields& t, const Options& o)
{
    if (t.sampleWeight.trimmed().isEmpty())
        return;
    const std::optional<double> sample = number(t.sampleWeight);
    // An empty sample count counts as one piece.
    const std::optional<double> count = t.sampleCount.trimmed().isEmpty() ? std::optional<double>(1.0) : number(t.sampleCount);
    if (!sample || !count)
        return;
    // The count is rounded like a weight. With 2 decimals, a count of 0.004 becomes 0 and nothing
    // is derived.
    const double n = rounded(*count, o.weightDecimals);
    if (n <= 0)
        return; // no piece weight from no pieces
    // A sample of zero or less keeps the old piece weight, but the goods quantity is still
    // recomputed from it below.
    if (*sample > 0)
        t.pieceWeight = weightText(rounded(*sample, o.weightDecimals) / n, o.weightDecimals);
    // With emptyPieceIsOne, a still-empty piece weight divides the goods weight by 1.
    goodsQuantity(t, o, false, true);
}

void WeighingCalc::PiecesFromPieceWeight(TicketFields& t, const Options& o)
{
    const std::optional<double> piece = number(t.pieceWeight);
    if (piece && *piece > 0)
        goodsQuantity(t, o, false);
}

void WeighingCalc::PiecesFromGoodsWeight(TicketFields& t, const Options& o)
{
    if (!t.pieceWeight.trimmed().isEmpty())
        goodsQuantity(t, o, true);
}
