#pragma once
#include <QDate>
#include <QString>
#include <QVariantList>
#include <functional>
#include <optional>
#include <stdexcept>

class DbConnection;
class Dataset;
class DbError;

// The ticket cannot be numbered: the counter option 0416 is missing, empty or not a number.
// Nothing was written; the message names the option for the operator.
class NumberingError : public std::runtime_error {
public:
    explicit NumberingError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

// Ticket numbers (磅单号) and the ticket cycle.
//
// Two rules, chosen by option 0415: the date rule ("yyyyMMdd" + a six-digit daily sequence kept
// in ZY_SYSINFO rows '1' and '2') and the counter rule (option 0416 counts up). Row '5' of
// ZY_SYSINFO is the ticket cycle, 1 to 1000, advanced by every save.
namespace TicketNumbering {
enum class Rule { Date, Counter };

// ZY_SYSINFO rows of the date sequence (both hold the same value) and of the cycle.
inline const QString kDateKey = QStringLiteral("1");
inline const QString kDateKey2 = QStringLiteral("2");
inline const QString kCycleKey = QStringLiteral("5");

// ---- rules (no database)
// Whether numbering tries its transaction again after `e`, raised while the sequence rows were
// being locked: only for a statement the database refused (a lock conflict, two stations
// creating a missing row at once); never after a time-out, a busy file or a lost connection.
bool worthRetrying(const DbError& e);
// "yyyyMMdd"
QString datePrefix(const QDate& day);
// Option 0415 as stored (nullopt: no row): "2" is the counter rule; anything else, a missing row
// included, the date rule.
Rule ruleOf(const std::optional<QString>& option0415);
// The date rule's number for `today` from the stored next number: the stored value when it is a
// number of today (14 digits starting with today's date), else today + "000001".
QString dateRuleNumber(const QString& stored, const QDate& today);
// The next number after a date-rule ticket: same day, sequence + 1 (after 999999 it wraps to
// 000000). Empty for a number that is not of the date form (14 digits).
QString nextDateSequence(const QString& ticketNo);
// The counter rule: stored counter + 1 as decimal text; nothing for a missing, empty or
// non-numeric counter (numbering must stop then: counting again from a default would repeat
// numbers already given).
std::optional<QString> nextCounterValue(const std::optional<QString>& counter);
// The message for a counter that cannot be counted on.
QString counterProblem(const std::optional<QString>& counter);
// The cycle: value + 1, back to 1 after 1000; a missing or non-numeric value counts as 1.
QString nextCycleValue(const std::optional<QString>& value);
}

// ---- database side. Each runs in one transaction on `c` with the sequence row locked, so
// stations sharing one database never receive the same number. Database errors pass up as
// DbError, a counter rule whose option 0416 cannot be counted on as NumberingError (nothing is
// written then).

// The number shown when a vehicle is identified, with the rule read afresh from option 0415.
// The date rule only reads (the save takes the number); the counter rule takes a counter value.
QString NextTicketNumber(DbConnection& c, const QDate& today);

// Takes the number of a new ticket with the rule read afresh: the sequence row is locked, the
// number computed, `write` (the ticket insert, on the same connection) run with it, and the
// sequence advanced; all commit together. When `write` returns false (or throws) everything is
// rolled back and the result is empty (the number stays free). Without `write` the number is
// simply taken.
QString AllocateTicketNumber(DbConnection& c, const QDate& today,
                             const std::function<bool(const QString&)>& write = {});

// What the save of a new ticket writes besides the ticket, learnt with the numbering rows
// locked: the number, the statement that advances the sequence past it and the one that
// advances the ticket cycle (run them with the ticket's own writes, in the same transaction).
struct NumberingAdvance {
    QString sql;
    QVariantList params;
};
struct NumberingLock {
    QString number;
    NumberingAdvance sequence;
    NumberingAdvance cycle;
};

// AllocateTicketNumber for a save that writes the advances itself: the rule, the date sequence
// and the cycle are read in one statement with both rows locked (the counter rule's option row
// next), `write` runs the ticket's writes and the two advances, and all commit together. When
// `write` returns false (or throws) everything is rolled back and the result is empty.
QString AllocateTicketNumberLocked(DbConnection& c, const QDate& today, const std::function<bool(const NumberingLock&)>& write);

// On PostgreSQL, the date rule's numbering as the first parts of a WITH statement that writes the
// ticket with it, so that the sequence row is locked only while that one statement runs (for a
// database that lacks the numbering function of the schema, weylan_date_ticket_number, which
// does the same in statements of its own):
//   seq  the date sequence (row '1') advanced in place: today's next number after a number of
//        today, else today's second; it declines (changes nothing, returns no row) unless the
//        station numbers by the date rule (option 0415 holds no "2"), row '1' holds nothing but
//        digits and the cycle row, where there is one, holds a plain number;
//   num  the number taken (column n): the one before the sequence's new value;
//   side row '2' set to the sequence's new value and the ticket cycle (row '5') advanced, both
//        by one update.
// Every other part of the statement must read `num` (write nothing without a number), and a part
// that locks a row of another table must first evaluate side (select count(*) from side), so that
// rows are always locked in the order '1', then '2' and '5', then the rest. A statement whose num
// is empty has written nothing: take the number by AllocateTicketNumberLocked instead.
struct NumberingParts {
    QString with;         // "seq as (...), num as (...), side as (...)"
    QVariantList params;  // bound in that order
};
NumberingParts DateNumberingParts(const QDate& today);

// The cycle row `key` read and locked within the caller's transaction on `q`'s connection; the
// statement that advances it (run it in the same transaction).
NumberingAdvance LockTicketCycle(Dataset& q, const QString& key = TicketNumbering::kCycleKey);

// The same within the caller's transaction on `q`'s connection (the row stays locked until it
// ends).
QString AdvanceTicketCycleIn(Dataset& q, const QString& key = TicketNumbering::kCycleKey);

// Advances the cycle row `key` (1..1000) and returns the new value. A missing row is left
// missing (nothing to advance) and gives "2".
QString AdvanceTicketCycle(DbConnection& c, const QString& key = TicketNumbering::kCycleKey);
