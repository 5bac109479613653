#pragma once
#include <QDate>
#include <QList>
#include <QPair>
#include <QString>

class DbConnection;

// What the weighing screen shows after a card with a plan was read (FillTicketFromCard).
namespace CardFill {

struct Input {
    QString mode;             // WeighingMode: "1" one weighing with a stored tare, "2" two weighings
    QString plate;            // CardPlate
    QString card;             // CurrentCardNo
    bool tareEveryWeighing = false;  // "每车称重都去皮" (CheckBox1) ticked
    QString table = QStringLiteral("DICT_CZJL_first");  // CurTable
    QString ticketNoEdit;     // Edit42 as it stands before the fill
    QString plateEdit;        // db_biahao as it stands (the card flow has put CardPlate there)
    QString ticketNo;         // TicketNo before the fill
};

struct Result {
    QString phase = QStringLiteral("1");       // WeighingPhase
    // The screen's edits by object name and their new texts, in order ("" empties the edit).
    QList<QPair<QString, QString>> edits;
    QString ticketNo;                          // TicketNo, LastTicketNo and db_by10
    bool openTicket = false;                   // the plate's open ticket was copied (second weighing)
    QString text(const QString& edit) const;   // the last text given to `edit` ("" when none)
    bool touches(const QString& edit) const;
};

// The ticket columns copied from an open ticket, with the edit each goes into.
const QList<QPair<QString, QString>>& copiedColumns();
// The plan columns of dict_jhgl copied by the plan fill, with the edit each goes into.
const QList<QPair<QString, QString>>& planColumns();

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
