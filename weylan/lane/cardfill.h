#pragma once
#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <optional>

#include "weylan/weighing/ticketfieldtable.h"
#include "weylan/weighing/weighingstate.h"

class DbConnection;

// What the weighing screen shows after a card with a plan was read (FillTicketFromCard).
namespace CardFill {

struct Input {
    WeighMode mode = WeighMode::Other;  // WeighingMode
    QString plate;            // CardPlate
    QString card;             // CurrentCardNo
    bool tareEveryWeighing = false;  // "每车称重都去皮" (CheckBox1) ticked
    QString table = QStringLiteral("DICT_CZJL_first");  // CurTable
    QString ticketNoEdit;     // the ticket number the screen shows before the fill
    QString plateEdit;        // the plate the screen shows (the card flow has put CardPlate there)
    QString ticketNo;         // TicketNo before the fill
};

struct FieldText {
    const TicketFieldTable::Field* field;
    QString text;
};

struct Result {
    WeighPhase phase = WeighPhase::First;      // WeighingPhase
    // The ticket fields given a text, in order ("" empties the field).
    QList<FieldText> fields;
    // The open ticket's key (流水号) and number (磅单号) when the fill gives them ("" empties).
    std::optional<QString> openKey, openNumber;
    QString ticketNo;                          // TicketNo, LastTicketNo and 备用字段10
    bool openTicket = false;                   // the plate's open ticket was copied (second weighing)
    // the last text given to `f` ("" when none)
    QString text(const TicketFieldTable::Field& f) const;
    bool touches(const TicketFieldTable::Field& f) const;
};

// The plan columns of dict_jhgl copied by the plan fill, with the ticket field each goes into.
const QList<QPair<QString, QString TicketFields::*>>& planColumns();

// One-weighing mode: the plate's stored tare (when it has one) into the tare, the gross
// emptied, then the plan fill. Two-weighing mode, by the plate's newest ticket: none: with
// "每车称重都去皮" ticked gross, tare, ticket number and plan number emptied, otherwise the
// stored tare (or an empty tare), then the plan fill; a finished ticket (毛重 and 皮重 above 0):
// gross, tare and ticket number emptied, then the plan fill; an open ticket (an empty 毛重
// or 皮重 counts as 0): the second weighing of that ticket, copied into the screen. Then the
// plan and task numbers are emptied and the ticket number is drawn for a new ticket (option
// 0415 missing: "1001") or taken from the ticket-number edit. Every value is bound.
// Database errors pass up.
Result FillTicketFromCard(DbConnection& c, const Input& in, const QDate& today = QDate::currentDate());

}  // namespace CardFill
