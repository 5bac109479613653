#pragma once
#include <QString>
#include <span>

#include "weylan/weighing/ticketfields.h"

// The ticket fields of the weighing screen's ticket panel, once: what each is called on the
// screen and in the ticket table, where TicketFields keeps its text, how the panel shows it and
// how the save writes it. The screen's builder, the layout's list of controls, the panel's
// binding, the card fill and the ticket's row (its save and its opening) all read this table.
namespace TicketFieldTable {

// How the ticket's save writes a field's text to its column.
enum class Save : unsigned char {
    Apart,   // not by the field list: the weights as weighed, the plan's numbers, or not at all
    Text,    // as typed
    Trimmed, // without surrounding blanks
    Weight,  // a number rounded to the weight decimals
    Number,  // a number as read
    Money,   // the decimal text itself, so that no decimal is lost on the way
};

struct Field {
    const char* abbr;       // the field is db_<abbr>, its caption lb_<abbr>, its unit label lbdw_<abbr>
    const char* caption;    // the caption on the screen
    const char* column;     // the ticket table's column an open ticket is copied from (nullptr: none)
    QString TicketFields::*member;  // where TicketFields keeps the text (nullptr: a spare field)
    int spare;              // 0..9 for 备用字段1..10, -1 otherwise
    bool combo;             // a combo box, else an edit
    bool readOnly;          // computed, never typed
    const char* button;     // the "---" look-up button beside it, or nullptr
    bool unit;              // the weight unit beside it
    bool numeric;           // takes only a number
    bool weight;            // a weight the operator may type only with the right to
    Save save;              // how the save writes it to `column`
    int saveAt;             // its place among the columns the save writes (1 first), 0 with Save::Apart

    QString control() const { return QStringLiteral("db_") + QLatin1String(abbr); }
    QString label() const { return QStringLiteral("lb_") + QLatin1String(abbr); }
    QString unitLabel() const { return QStringLiteral("lbdw_") + QLatin1String(abbr); }
    QString text(const TicketFields& t) const { return member ? t.*member : t.spare[spare]; }
    QString& text(TicketFields& t) const { return member ? t.*member : t.spare[spare]; }
};

// In panel order, four to a row.
std::span<const Field> fields();
// The field shown by the control `name` (db_...), nullptr for none.
const Field* byControl(const QString& name);
// The field keeping `member` (never nullptr for a member of the table).
const Field& byMember(QString TicketFields::*member);
const Field& spare(int index);

}  // namespace TicketFieldTable
