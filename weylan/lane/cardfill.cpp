/*
 * Builds the list of ticket-field texts the weighing screen shows after a card with a plan is
 * read, and picks the ticket number. FillTicketFromCard branches on the weighing mode and on the
 * plate's newest ticket, appending entries to Result::fields in order. A later entry for the same
 * field overrides an earlier one, because Result::text keeps the last match. planFill and
 * copyTicket read their columns by position, so each builds its column list and reads the row back
 * in that same order.
 */
#include "weylan/lane/cardfill.h"

#include "platform/base/numtext.h"
#include "platform/db/dataset.h"
#include "weylan/weighing/storedtares.h"
#include "weylan/weighing/ticketnumber.h"
#include "weylan/weighing/vehicleidentification.h"
#include "weylan/weighing/weighingoptions.h"

namespace CardFill {

// Fields are matched by address, so `f` must be the table's own Field object (from byMember,
// fields or spare). The loop runs to the end so that the last entry for a field wins.
QString Result::text(const TicketFieldTable::Field& f) const
{
    QString t;
    for (const FieldText& e : fields)
        if (e.field == &f)
            t = e.text;
    return t;
}

// Stops at the first entry for `f`. A field given "" still counts as touched.
bool Result::touches(const TicketFieldTable::Field& f) const
{
    for (const FieldText& e : fields)
        if (e.field == &f)
            return true;
    return false;
}

// Built once on first call. The list order is also the select order in planFill, which reads the
// result with q.field(i).
const QList<QPair<QString, QString TicketFields::*>>& planColumns()
{
    using T = TicketFields;
    static const QList<QPair<QString, QString TicketFields::*>> columns{
        {"驾驶员", &T::driver},     {"业务类别", &T::businessType}, {"货物名称", &T::goodsName}, {"规格", &T::spec},
        {"计划价格", &T::unitPrice}, {"供货单位", &T::supplier},     {"收货单位", &T::receiver},  {"货主名称", &T::batch},
    };
    return columns;
}

namespace {

// Appends nothing when the card is blank or no plan row has it, so the fields set earlier stay as
// they are.
void planFill(DbConnection& c, const QString& card, Result& r)
{
    if (card.trimmed().isEmpty())
        return;  // an empty card would match every plan without a card
    Dataset q(&c, QStringLiteral("adqedit"));
    QStringList cols;
    for (const auto& p : planColumns())
        cols << p.first;
    // The order by 流水号 fixes which row field() reads when several plans share one card.
    q.setSql(QStringLiteral("select ") + cols.join(QStringLiteral(", "))
             + QStringLiteral(" from dict_jhgl where 卡号=? order by 流水号"));
    q.setParams({card.trimmed()});
    q.open();
    if (q.isEmpty())
        return;
    // Column i of the select is planColumns()[i], so each value goes into the ticket field its
    // member pointer names.
    for (int i = 0; i < planColumns().size(); ++i)
        r.fields.append({&TicketFieldTable::byMember(planColumns()[i].second), q.field(i).asString()});
}

// Copies one ticket row, found by key, from `table`. When the key finds no row, openKey and
// openNumber stay unset and no fields are added.
void copyTicket(DbConnection& c, const QString& table, qlonglong key, Result& r)
{
    Dataset q(&c, QStringLiteral("adqbrush"));
    // the ticket's key and number, then every field the ticket table keeps
    QStringList cols{QStringLiteral("流水号"), QStringLiteral("磅单号")};
    // Records the fields in select order so that q.field(i + 2) lines up with copied[i] after the
    // key and number columns.
    QList<const TicketFieldTable::Field*> copied;
    for (const TicketFieldTable::Field& f : TicketFieldTable::fields())
        if (f.column) {
            cols << QString::fromUtf8(f.column);
            copied << &f;
        }
    q.setSql(QStringLiteral("select ") + cols.join(QStringLiteral(", ")) + QStringLiteral(" from ") + table
             + QStringLiteral(" where 流水号=?"));
    q.setParams({key});
    q.open();
    if (q.isEmpty())
        return;
    r.openKey = q.field(0).asString();
    r.openNumber = q.field(1).asString();
    for (int i = 0; i < copied.size(); ++i)
        r.fields.append({copied[i], q.field(i + 2).asString()});
}

// Blank text is refused even if toFloat accepts it. For example, "  12 " gives true while "" and
// "A12" give false.
bool isNumber(const QString& text)
{
    bool ok = false;
    NumText::toFloat(text.trimmed(), &ok);
    return ok && !text.trimmed().isEmpty();
}

}  // namespace

Result FillTicketFromCard(DbConnection& c, const Input& in, const QDate& today)
{
    Result r;
    const QString plate = in.plate.trimmed();
    const QString empty;
    QString ticketNoEdit = in.ticketNoEdit;
    QString plateEdit = in.plateEdit;
    using T = TicketFields;
    const TicketFieldTable::Field& plateField = TicketFieldTable::byMember(&T::plate);
    // The plate is also mirrored into plateEdit, so the ticket-number choice at the end sees the
    // plate this fill leaves.
    auto set = [&](QString TicketFields::*member, const QString& text) {
        r.fields.append({&TicketFieldTable::byMember(member), text});
        if (member == &T::plate)
            plateEdit = text;
    };
    // Sets openNumber to "" rather than leaving it unset, so the screen's number field is emptied.
    // It also clears the local edit text, which makes the end of this function draw a new number.
    auto emptyNumber = [&] {
        r.openNumber = QString();
        ticketNoEdit.clear();
    };
    // With an empty plate there is no lookup, and the result is no tare.
    auto storedTare = [&]() -> std::optional<QString> {
        return plate.isEmpty() ? std::nullopt : StoredTares(c).lookup(plate);
    };

    // In every mode other than two weighings, the stored tare (if any) is applied, gross is
    // emptied, and then the plan fill runs.
    if (in.mode != WeighMode::TwoWeighings) {
        if (const auto tare = storedTare())
            set(&T::tare, *tare);
        set(&T::gross, empty);
        planFill(c, in.card, r);
    } else {
        // Looks up the newest ticket of this plate in in.table. An empty plate counts as having no
        // ticket.
        const std::optional<VehicleIdentification::NewestTicket> newest =
            plate.isEmpty() ? std::nullopt : VehicleIdentification::newestTicket(c, plate, in.table);
        if (!newest) {
            if (in.tareEveryWeighing) {
                set(&T::gross, empty);
                set(&T::tare, empty);
                emptyNumber();
                set(&T::planNo, empty);
            } else {
                set(&T::tare, storedTare().value_or(QString()));
            }
            planFill(c, in.card, r);
        } else if (VehicleIdentification::isFinished(newest->gross, newest->tare)) {
            set(&T::gross, empty);
            set(&T::tare, empty);
            emptyNumber();
            planFill(c, in.card, r);
        } else {
            // An open ticket means this read is its second weighing: the ticket is copied, and the
            // plan fill does not run.
            r.phase = WeighPhase::Second;
            r.openTicket = true;
            copyTicket(c, in.table, newest->key, r);
            // The edit takes the copied ticket's number. When no row was found it gets "", so a
            // new number is drawn below.
            ticketNoEdit = r.openNumber.value_or(QString());
            // When the copied ticket carried a plate, that plate decides the ticket-number choice
            // below.
            if (r.touches(plateField))
                plateEdit = r.text(plateField);
        }
    }
    set(&T::planNo, empty);
    set(&T::taskNo, empty);

    // in.ticketNo is kept when the edit holds text that is not a number. For example, the edit
    // "X7" leaves in.ticketNo.
    r.ticketNo = in.ticketNo;
    // A new number is drawn only when the edit is blank and a plate is shown. A blank edit with a
    // blank plate keeps in.ticketNo.
    if (ticketNoEdit.trimmed().isEmpty() && !plateEdit.trimmed().isEmpty()) {
        Dataset q(&c, QStringLiteral("adqRead"));
        r.ticketNo = WeighingOptions::read(q, QStringLiteral("0415")) ? NextTicketNumber(c, today) : QStringLiteral("1001");
    } else if (isNumber(ticketNoEdit)) {
        // A numeric edit is taken trimmed: "  1024 " gives "1024".
        r.ticketNo = ticketNoEdit.trimmed();
    }
    // Appended last, so the ticket number is the final value written into spare field 9.
    r.fields.append({&TicketFieldTable::spare(9), r.ticketNo});
    return r;
}

}  // namespace CardFill
