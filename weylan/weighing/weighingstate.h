#pragma once
#include <QString>
#include <array>

// The weighing screen's working state: texts held in memory from the screen's creation to its
// close. The device side, the ticket workflow and the save all read and write these values on
// the screen that owns them (Tfmweight_check_bf::state()).
struct WeighingState {
    // ---- ticket workflow
    QString WeighingPhase = QStringLiteral("1"); // "1" first weighing, "2" second weighing
    QString TicketNo, LastTicketNo;
    QString WeighingMode;                        // "1" one weighing with a stored tare, "2" two weighings
    QString TakeState = QStringLiteral("3");     // "3" created, "1" weight taken, "2" saved
    // ---- lane devices
    QString CurrentScaleNo = QStringLiteral("0"); // "0", "1", "2": the scale or lane side of the vehicle
    QString InfraredState1 = QStringLiteral("1"), InfraredState2 = QStringLiteral("1"); // "1" valid
    QString BarrierState1 = QStringLiteral("0"), BarrierState2 = QStringLiteral("0");
    // ---- plan preview
    QString PlanQty, PlanDone, PlanWillDone, PlanRemain, PlanState;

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
    QString ScaleWorkMode;    // "1" normal, "2" automatic, "3" command mode
    QString MnemonicInput;    // "1" on
    QString CustomerName;     // the ticket report's customer name
    QString TicketTemplate;   // the ticket template file
};

// Voice prompts 1 to 5 ([0] unused), loaded when the weighing screen is shown; a prompt whose row
// is missing keeps the text loaded before, also from an earlier opening.
inline std::array<QString, 6> VoiceTexts;
