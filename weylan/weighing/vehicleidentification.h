#pragma once
#include <QString>
#include <optional>

#include "platform/base/ruleoutcome.h"
#include "weylan/weighing/weighingstate.h"

class DbConnection;

// Which ticket a vehicle's weighing belongs to, decided from its plate: a new ticket (first
// weighing) or the vehicle's open ticket (second weighing), and which tare to use.
namespace VehicleIdentification {
// The newest ticket of a plate in the ticket table.
struct NewestTicket {
    qlonglong key = 0;  // 流水号
    QString ticketNo;   // 磅单号
    QString gross;      // 毛重
    QString tare;       // 皮重
};

struct Input {
    WeighMode mode = WeighMode::Other;
    QString plate;                       // 车号 (trimmed here)
    std::optional<NewestTicket> newest;  // the plate's newest ticket (two-weighing mode only)
    std::optional<QString> storedTare;   // the plate's stored tare in dict_pz
    bool tareEveryWeighing = true;       // "每车称重都去皮" ticked: no stored tare in two-weighing mode
};

// ok when the plate's weighing is decided; not for an empty plate (no message) nor for a
// one-weighing plate without a stored tare (`message` tells the operator what to do; the rest
// of the decision stands).
struct [[nodiscard]] Outcome : RuleOutcome {
    WeighPhase phase = WeighPhase::First;
    std::optional<qlonglong> loadKey;    // open ticket to load into the screen, by 流水号 (Edit41)
    QString openTicketNo;                // its 磅单号 (Edit42); empty for a new ticket
    bool clearGross = false;             // 毛重 emptied
    std::optional<QString> tare;         // new text of 皮重 ("" empties it); nothing: left as it is
    bool newNumber = false;              // a new ticket of a known plate: show the next ticket number
};

// A ticket is finished when both its gross and its tare are above zero.
bool isFinished(const QString& gross, const QString& tare);

Outcome identify(const Input& in);

// The newest ticket of `plate` (compared trimmed) in `table`, by 流水号, read through the index
// on the trimmed plate (DICT_CZJL_first). DbError passes up.
// Its statement (the plate bound).
QString newestTicketSql(const QString& table = QStringLiteral("DICT_CZJL_first"));
std::optional<NewestTicket> newestTicket(DbConnection& c, const QString& plate,
                                         const QString& table = QStringLiteral("DICT_CZJL_first"));

// Reads what identify() needs for `plate` (the newest ticket only in two-weighing mode) and
// decides. DbError passes up.
Outcome identify(DbConnection& c, WeighMode mode, const QString& plate, bool tareEveryWeighing);
}
