#pragma once
#include <QString>
#include <array>
#include <cstddef>

// The ticket on the weighing screen: the first weighing of a new ticket or the second weighing
// of an open one.
enum class WeighPhase { First = 1, Second = 2 };
// Where the take of the ticket on the screen stands.
enum class TakeStep { Taken = 1, Saved = 2, Created = 3 };
// How the station weighs a vehicle (option 0406): once against its stored tare, or twice (the
// second weighing finishes the open ticket); Other for any other stored value, which weighs
// once against a stored tare without asking for one.
enum class WeighMode { Other = 0, OneWeighing = 1, TwoWeighings = 2 };
// The scale (or lane side) the vehicle's weight was taken from; None before a take.
enum class ScaleNo { None = 0, One = 1, Two = 2 };
// A side of the unattended lane: its card reader (port 3 or 4), its control box (port 5 or 6)
// with its barriers and indicator (db_by2 or db_by3), and its scale.
enum class LaneSide { One = 1, Two = 2 };
inline constexpr std::array<LaneSide, 2> kLaneSides{LaneSide::One, LaneSide::Two};
// The side's place in a pair of per-side values (0 or 1).
constexpr std::size_t sideIndex(LaneSide s)
{
    return s == LaneSide::Two ? 1 : 0;
}
// The scale of a side, and the side of a scale (no scale: side 1).
constexpr ScaleNo scaleOf(LaneSide s)
{
    return s == LaneSide::Two ? ScaleNo::Two : ScaleNo::One;
}
constexpr LaneSide sideOf(ScaleNo s)
{
    return s == ScaleNo::Two ? LaneSide::Two : LaneSide::One;
}

// A lane box's infrared check as the box last reported it.
enum class InfraredState { Invalid = 0, Valid = 1 };
// A lane side's barrier as the screen last moved it: not since the screen opened, raised (the
// auto-close waits for the scale to empty) or lowered.
enum class BarrierState { Unmoved = 0, Raised = 1, Lowered = 2 };
// How the scales work (option 5105): normal, automatic weighing or command mode; Other for any
// other stored value.
enum class WorkMode { Other = 0, Normal = 1, Automatic = 2, Command = 3 };

// The plan preview of the ticket: none yet, the plan goes on after this ticket, or this ticket
// finishes it (or goes beyond it).
enum class PlanStep { None = 0, Open = 1, AlmostDone = 2 };
// How many scales the station reads ([DB] type of the ini): one, two, or a value that is
// neither (no scale menus either).
enum class ScaleSetup { Other = 0, OneScale = 1, TwoScales = 2 };

// The texts the rules, the tickets and the voice prompts use for these ("1", "2", "3", "0").
template <class E>
QString stateText(E e)
{
    return QString::number(int(e));
}
// The weighing mode as the option stores it.
inline WeighMode weighModeOf(const QString& text)
{
    const QString t = text.trimmed();
    return t == QLatin1String("1") ? WeighMode::OneWeighing : t == QLatin1String("2") ? WeighMode::TwoWeighings : WeighMode::Other;
}

// The work mode as the option stores it.
inline WorkMode workModeOf(const QString& text)
{
    const QString t = text.trimmed();
    return t == QLatin1String("1")   ? WorkMode::Normal
           : t == QLatin1String("2") ? WorkMode::Automatic
           : t == QLatin1String("3") ? WorkMode::Command
                                     : WorkMode::Other;
}

// The scale setup as the ini stores it.
inline ScaleSetup scaleSetupOf(const QString& text)
{
    return text == QLatin1String("1") ? ScaleSetup::OneScale : text == QLatin1String("2") ? ScaleSetup::TwoScales : ScaleSetup::Other;
}

// The weighing screen's working state: values held in memory from the screen's creation to its
// close. The device side, the ticket workflow and the save all read and write these values on
// the screen that owns them (Tfmweight_check_bf::state()).
struct WeighingState {
    // ---- ticket workflow
    WeighPhase WeighingPhase = WeighPhase::First;
    QString TicketNo, LastTicketNo;
    WeighMode WeighingMode = WeighMode::Other;
    TakeStep TakeState = TakeStep::Created;
    // ---- lane devices
    ScaleNo CurrentScaleNo = ScaleNo::None;
    InfraredState InfraredState1 = InfraredState::Valid, InfraredState2 = InfraredState::Valid;
    BarrierState BarrierState1 = BarrierState::Unmoved, BarrierState2 = BarrierState::Unmoved;
    // ---- plan preview
    QString PlanQty, PlanDone, PlanWillDone, PlanRemain;
    PlanStep PlanState = PlanStep::None;

    // ---- options read when the screen is created
    QString WeightUnitText;   // "kg" or "吨"
    QString WeightDecimals;   // decimals of every weight text
    QString SettlementMethod; // "1" to "6": what the amount is computed from
    QString AmountDecimals;
    QString PricePerUnit;
    QString MinimumAmount;
    QString KeepFields;       // "1" keep the ticket information after a save, "2" clear it
    QString StartWeight;      // automatic weighing: start weight
    QString SettleDelay;      // automatic weighing: settle delay
    WorkMode ScaleWorkMode = WorkMode::Other;
    QString MnemonicInput;    // "1" on
    QString CustomerName;     // the ticket report's customer name
    QString TicketTemplate;   // the ticket template file
};

// Voice prompts 1 to 5 ([0] unused), loaded when the weighing screen is shown; a prompt whose row
// is missing keeps the text loaded before, also from an earlier opening.
inline std::array<QString, 6> VoiceTexts;
