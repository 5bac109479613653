/*
 * Builds the where and order parts of the weighing screen's list of tickets and opens that list.
 * Every query is limited to the given day's 称重日期. open records the query in the shared list
 * context before loading captions, and reports a caption failure itself.
 */
#include "weylan/weighing/ticketlist.h"

#include "platform/db/dataset.h"
#include "platform/db/dberror.h"
#include "platform/db/sqltext.h"
#include "weylan/core/mdpublic.h"

namespace {
QString todayCondition(const QString& todayText)
{
    return QStringLiteral("称重日期=") + SqlText::quote(todayText);
}
}

TicketList::Query TicketList::today(const QString& todayText)
{
    return {QStringLiteral(" where  ") + todayCondition(todayText), QStringLiteral("流水号"), QStringLiteral("  DESC")};
}

TicketList::Query TicketList::filtered(Filter f, bool ascending, const QString& todayText)
{
    const QString plain = QStringLiteral(" where  ") + todayCondition(todayText);
    // Only the three sort filters use this suffix. 全部, 一次 and 二次 always list the newest serial
    // first, whatever the check box says.
    const QString sortSuffix = ascending ? QStringLiteral("  ASC") : QStringLiteral("  deSC");
    switch (f) {
    case Filter::All:
        return {plain, QStringLiteral("流水号"), QStringLiteral("  deSC")};
    case Filter::One:
        return {QStringLiteral(" where 是否完成='否'  and ") + todayCondition(todayText), QStringLiteral("流水号"), QStringLiteral("  deSC")};
    case Filter::Two:
        return {QStringLiteral(" where 是否完成='是'  and  ") + todayCondition(todayText), QStringLiteral("流水号"), QStringLiteral("  deSC")};
    case Filter::BySerial:
        return {plain, QStringLiteral("流水号"), sortSuffix};
    case Filter::ByTime:
        return {plain, QStringLiteral("称重时间1"), sortSuffix};
    case Filter::ByPlate:
        return {plain, QStringLiteral("车号"), sortSuffix};
    }
    // This is reached only for a value outside the enum, and it falls back to today's list.
    return {plain, QStringLiteral("流水号"), QStringLiteral("  DESC")};
}

bool TicketList::open(Dataset& list, const QString& table, const Query& q)
{
    CurTable = table;
    CurOrderField = q.orderField;
    CurWhere = q.where;
    CurOrderSuffix = q.orderSuffix;
    try {
        LoadFieldCaptions(table);
    } catch (const DbError& e) {
        list.close();
        ListOpenFailed(e.userMessage(), QStringLiteral("TicketList::open"));
        return false;
    }
    OpenCaptionedTableWhere(list);
    // Errors of the captioned open are not caught here; the result is whether the dataset ended up
    // active.
    return list.active();
}
