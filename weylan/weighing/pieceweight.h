#pragma once
#include "platform/base/ruleoutcome.h"
#include <QString>

class DbConnection;

// The weighing screen's "保存单件重量": keeps the piece weight typed on the ticket as the piece
// weight of its goods name in Dict_HWName. Database errors pass up as DbError.
namespace PieceWeight {
// `ok`: stored; else `message` to show and `focus`, the field it is about: "品名" or "单件重量".
struct [[nodiscard]] Result : RuleOutcome {
    QString focus;
};
// `goodsName` is compared trimmed; an empty `pieceWeight` stores 0.
Result store(DbConnection& c, const QString& goodsName, const QString& pieceWeight);
}
