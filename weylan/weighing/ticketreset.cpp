#include "weylan/weighing/ticketreset.h"

#include "weylan/weighing/ticketfieldtable.h"

namespace {
using T = TicketFields;

// Cleared under both keep options: the plate, the weights, amounts and samples of the last
// weighing.
QString T::* const kWeighing[] = {
    &T::plate,       &T::gross,    &T::tare,     &T::net,          &T::packaging,   &T::deduction,
    &T::settlement,  &T::pieces,   &T::unitPrice, &T::amount,      &T::sampleWeight, &T::sampleCount,
    &T::pieceWeight, &T::goodsQty, &T::moisture, &T::oil,          &T::impurity,
};
// Cleared only when the ticket information is not kept: the goods, firms and people, and the
// spare fields but the last (it holds the ticket number).
QString T::* const kInformation[] = {
    &T::shift,    &T::businessType,   &T::goodsName, &T::spec,          &T::batch,    &T::supplier,
    &T::steelNo,  &T::location,       &T::receiver,  &T::standard,      &T::remark,   &T::supervisor,
    &T::receivingClerk, &T::driver,   &T::shippingClerk, &T::addition,  &T::planNo,   &T::taskNo,
};
constexpr int kSparesCleared = 9;

bool resets(const QString& keepOption)
{
    return keepOption == QLatin1String("1") || keepOption == QLatin1String("2");
}
}

QStringList TicketReset::clearedFields(const QString& keepOption)
{
    if (!resets(keepOption))
        return {};
    QStringList f;
    for (QString T::*m : kWeighing)
        f << TicketFieldTable::byMember(m).control();
    if (keepOption == QLatin1String("2")) {
        for (QString T::*m : kInformation)
            f << TicketFieldTable::byMember(m).control();
        for (int i = 0; i < kSparesCleared; ++i)
            f << TicketFieldTable::spare(i).control();
    }
    return f;
}

QStringList TicketReset::zeroedFields(const QString& keepOption)
{
    if (!resets(keepOption))
        return {};
    return {TicketFieldTable::byMember(&T::goodsWeight).control(), TicketFieldTable::byMember(&T::pieceWeight).control()};
}
