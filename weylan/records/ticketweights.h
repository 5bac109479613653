#pragma once
#include <QString>
#include <QStringList>

// The weights of a corrected ticket, recomputed from its gross and tare as texts.
struct TicketWeightInput {
    QString gross;      // 毛重
    QString tare;       // 皮重
    QString pack;       // 包装物重量
    QString deduction;  // 另扣量
    // Whether the list shows these columns (dict_sz of DICT_CZJL): a hidden packaging or
    // deduction counts as 0, a hidden settlement is not written.
    bool packShown = true;
    bool deductionShown = true;
    bool settlementShown = true;
    QString settlement; // 结算重量 as stored (kept when the list hides it)
    QString unit;       // 重量单位 of the ticket: the unit word of the capitals
};

struct TicketWeightResult {
    // False when the net came out below zero: nothing is written then.
    bool write = false;
    QString net;         // 净重
    bool writeSettlement = false;
    QString settlement;  // 结算重量 ("0" when it came out below zero)
    QString capitals;    // 备用字段7: the settlement weight as the ticket keeps it, in capitals
};

// Gross and tare are each rounded to three decimals first (a blank counts as 0); net = gross -
// tare; settlement = net - packaging - deduction. Texts that are not numbers count as 0.
// 备用字段7 follows the settlement weight the ticket keeps (the new one, or the stored one when
// the list hides it), in capitals with the word of the ticket's unit.
TicketWeightResult RecomputeTicketWeights(const TicketWeightInput& in);

// The ticket columns that hold numbers (an empty text is written as 0, anything else must be
// a number).
const QStringList& TicketNumberColumns();
