/*
 * Decides from a plate how the weighing screen goes on. The database-reading identify gathers the
 * plate's stored tare and, in two-weighing mode only, the newest ticket for the trimmed plate. The
 * pure identify then picks either a first weighing with a new number or the second weighing of
 * that open ticket. A newest ticket counts as finished when its gross and tare both read above
 * zero, so a fresh ticket is started; otherwise its key is handed back to load.
 */
#include "weylan/weighing/vehicleidentification.h"

#include "platform/base/numtext.h"
#include "platform/db/dataset.h"
#include "platform/db/sqltext.h"
#include "weylan/weighing/storedtares.h"

using namespace VehicleIdentification;

namespace {
// A text that is no number counts as 0, like an empty one, so such a weight never makes a ticket
// finished.
double valueOf(const QString& text)
{
    bool ok = false;
    const double v = NumText::toFloat(text.trimmed(), &ok);
    return ok ? v : 0.0;
}
}

bool VehicleIdentification::isFinished(const QString& gross, const QString& tare)
{
    return valueOf(gross) > 0 && valueOf(tare) > 0;
}

Outcome VehicleIdentification::identify(const Input& in)
{
    Outcome out;
    const QString plate = in.plate.trimmed();
    // With no plate nothing is decided: the outcome returns without ok being set here.
    if (plate.isEmpty())
        return out;

    out.ok = true;
    out.newNumber = true;
    out.clearGross = true;
    // Only the one-weighing mode refuses a missing stored tare; other modes just leave the tare
    // blank to be weighed.
    auto useStoredTare = [&] {
        if (in.storedTare) {
            out.tare = in.storedTare->trimmed();
        } else {
            out.tare = QString();
            if (in.mode == WeighMode::OneWeighing) {
                out.ok = false;
                out.message = QStringLiteral("车号“") + plate + QStringLiteral("”没有存储的皮重，请先存皮或输入皮重!");
            }
        }
    };

    if (in.mode != WeighMode::TwoWeighings) {
        useStoredTare();
        return out;
    }
    // No earlier ticket for the plate: a first weighing, whose tare is left blank when tare is
    // weighed every time.
    if (!in.newest) {
        if (in.tareEveryWeighing)
            out.tare = QString();
        else
            useStoredTare();
        return out;
    }
    // Example: gross "3200" with tare "" reads 3200 and 0, so the ticket is open and becomes this
    // second weighing.
    if (isFinished(in.newest->gross, in.newest->tare)) {
        out.tare = QString();
        return out;
    }
    out.phase = WeighPhase::Second;
    out.loadKey = in.newest->key;
    out.openTicketNo = in.newest->ticketNo;
    out.clearGross = false;
    out.newNumber = false;
    return out;
}

QString VehicleIdentification::newestTicketSql(const QString& table)
{
    // the expression the index on the trimmed plate is made of, so that the lookup reads it
    return QStringLiteral("select 流水号, 磅单号, 毛重, 皮重 from ") + table + QStringLiteral(" where trim(车号)=? order by 流水号 desc ")
        + SqlText::limit(1);
}

std::optional<NewestTicket> VehicleIdentification::newestTicket(DbConnection& c, const QString& plate, const QString& table)
{
    Dataset q(&c, QStringLiteral("VehicleIdentification"));
    q.setKeepPrepared(true); // run before every weighing
    q.setSql(newestTicketSql(table));
    q.setParams({plate.trimmed()});
    q.open();
    if (q.isEmpty())
        return std::nullopt;
    NewestTicket t;
    t.key = q.field(0).asInteger();
    t.ticketNo = q.field(1).asString();
    t.gross = q.field(2).asString();
    t.tare = q.field(3).asString();
    return t;
}

Outcome VehicleIdentification::identify(DbConnection& c, WeighMode mode, const QString& plate,
                                        bool tareEveryWeighing)
{
    Input in;
    in.mode = mode;
    in.plate = plate.trimmed();
    in.tareEveryWeighing = tareEveryWeighing;
    if (!in.plate.isEmpty()) {
        in.storedTare = StoredTares(c).lookup(in.plate);
        // Only two-weighing mode reads the newest ticket; the other modes never use it.
        if (mode == WeighMode::TwoWeighings)
            in.newest = newestTicket(c, in.plate);
    }
    return identify(in);
}
