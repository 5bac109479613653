#pragma once
#include "platform/base/ruleoutcome.h"
#include "weylan/weighing/ticketfields.h"
#include "weylan/weighing/weighingstate.h"

#include <QString>
#include <optional>

// Taking a scale reading into the ticket and deriving the net weight, the settlement weight,
// the plan preview and the amount. Everything works on the screen texts of a TicketFields; a
// result with a message tells the screen what to show (nothing else is shown from here).
namespace WeighingCalc {
// The options the rules use (read when the weighing screen opens).
struct Options {
    int weightDecimals = 2;     // 0404: decimals of every weight text
    QString settlementMethod;   // 0410: "1" typed by hand, "2" net, "3" gross, "4" settlement,
                                //       "5" goods weight, "6" pieces
    int amountDecimals = 2;     // 0413
    QString pricePerUnit;       // 6001, or the last price typed into 单价 (every decimal kept)
    QString minimumAmount;      // 6002
    QString weightUnitText;     // 0403: "kg" or "吨", the unit of every weight on the ticket
};

// The plan preview of the screen.
struct PlanPreview {
    QString PlanQty, PlanDone, PlanWillDone, PlanRemain;
    PlanStep PlanState = PlanStep::None;
};

// `ok` false: nothing (more) was changed because of `message`; a message may also come with ok
// (the plan-completion notice).
using Result = RuleOutcome;

inline const QString kPlanAlmostDone = QStringLiteral("注意：此单计划任务号即将完成或超额完成！");
inline const QString kEmptyTicket = QStringLiteral("没有车号，也没有重量，磅单未保存!");

// A ticket with neither a plate nor any weight (gross and tare empty or 0) is not saved.
bool isEmptyTicket(const TicketFields& t);

// "%8.<decimals>f" with halves rounded away from zero.
QString weightText(double value, int decimals);

// Where a reading goes by the current gross and tare texts (empty counts as 0): the heavier
// weight ends up as the gross. Returns false when the texts are not numbers.
bool placeReading(QString& gross, QString& tare, const QString& reading, int decimals);

// The three ways of taking the weight `scale` reads (nothing: the scale gave none); the weight
// is written in the weight format.
[[nodiscard]] Result TakeGross(TicketFields& t, PlanPreview& plan, ScaleNo scale, std::optional<double> reading, const Options& o);
[[nodiscard]] Result TakeTare(TicketFields& t, PlanPreview& plan, ScaleNo scale, std::optional<double> reading, const Options& o);
[[nodiscard]] Result TakeWeight(TicketFields& t, PlanPreview& plan, ScaleNo scale, std::optional<double> reading, const Options& o);

// Net and settlement weight, the settlement weight in capitals (备用字段7, with the word of the
// station's weight unit), the plan preview and the amount, from the current texts.
[[nodiscard]] Result RecalcAmounts(TicketFields& t, PlanPreview& plan, const Options& o);

// Pieces and goods quantity. Each works on the texts as typed; a text that is no number, or a
// divisor that is not above zero, leaves the derived field as it was.
// 样本重量 or 样本数量 changed: 单件重量 := 样本重量 ÷ 样本数量 (1 when empty) in the weight
// format, then 货物数量 := 货物重量 ÷ 单件重量 written "%8.0f" (when 货物重量 is above zero).
void PiecesFromSample(TicketFields& t, const Options& o);
// 单件重量 changed: 货物数量 := 货物重量 ÷ 单件重量 as above (单件重量 above zero).
void PiecesFromPieceWeight(TicketFields& t, const Options& o);
// 货物重量 changed: with a 单件重量 above zero, 货物数量 := 货物重量 ÷ 单件重量, "0" when 货物重量
// is not above zero.
void PiecesFromGoodsWeight(TicketFields& t, const Options& o);
}
