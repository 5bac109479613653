/*
 * Decides what picking a row in the lookup picker yields, matching the table name
 * case-insensitively. By default the name column is handed back. DICT_CZJL hands back the tare
 * column 皮重 instead, Dict_CWName also gives the fee amount, and a finished plan in Dict_jhgl is
 * refused.
 */
#include "weylan/core/pickchoice.h"

PickChoice ChoosePickRow(const QString& table, const QString& nameField,
                         const std::function<QVariant(const QString&)>& value)
{
    PickChoice c;
    try {
        // The name column is read first for every table. For DICT_CZJL it is then overwritten.
        c.result = value(nameField).toString();
        if (table.compare(QLatin1String("Dict_CWName"), Qt::CaseInsensitive) == 0)
            c.amount = value(QStringLiteral("金额")).toDouble();
        if (table.compare(QLatin1String("DICT_CZJL"), Qt::CaseInsensitive) == 0)
            c.result = value(QStringLiteral("皮重")).toString();
        if (table.compare(QLatin1String("Dict_jhgl"), Qt::CaseInsensitive) == 0
            && value(QStringLiteral("是否完成")).toString().trimmed() == QStringLiteral("是")) {
            c.result.clear();
            // The picker returns with close still false, so it stays open and shows the message.
            c.message = QStringLiteral("所选计划单号已经完成！");
            return c;
        }
        c.close = true;
    } catch (...) {
        return PickChoice{}; // a column missing under its caption: the picker stays open
    }
    return c;
}
