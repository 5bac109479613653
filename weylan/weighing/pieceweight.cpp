/*
 * Checks the goods name and the typed piece weight, then writes the weight into the Dict_HWName
 * rows whose trimmed 品名 matches. Each failure names the field to focus.
 */
#include "weylan/weighing/pieceweight.h"

#include "platform/base/numtext.h"
#include "platform/db/dataset.h"

PieceWeight::Result PieceWeight::store(DbConnection& c, const QString& goodsName, const QString& pieceWeight)
{
    const QString name = goodsName.trimmed();
    if (name.isEmpty())
        return {{false, QStringLiteral("品名不能为空，请选择产品名称(或者输入)!")}, QStringLiteral("品名")};
    const QString typed = pieceWeight.trimmed();
    bool ok = true;
    // An empty entry skips parsing and stores 0, and ok stays true so the check below passes.
    const double weight = typed.isEmpty() ? 0.0 : NumText::toFloat(typed, &ok);
    if (!ok)
        return {{false, QStringLiteral("单件重量“") + typed + QStringLiteral("”不是有效的数字，请重新输入!")}, QStringLiteral("单件重量")};
    Dataset q(&c, QStringLiteral("PieceWeight"));
    q.setSql(QStringLiteral("update Dict_HWName set 单件重量=? where trim(品名)=?"));
    q.setParams({weight, name});
    // A result of 0 from execSql is reported as an unknown goods name.
    if (q.execSql() == 0)
        return {{false, QStringLiteral("没有此 ") + name + QStringLiteral(" 品名，请查核!")}, QStringLiteral("品名")};
    return {{true, {}}, {}};
}
