#pragma once
#include <QString>

class Dataset;

// The weighing screen's list of today's tickets: the list context it sets, the captioned select
// it opens and the conditions of the record grid's filter buttons.
namespace TicketList {
// The table the weighing screen lists, saves into and deletes from.
inline const QString kTable = QStringLiteral("DICT_CZJL_first");

struct Query {
    QString where;       // with its own "where"
    QString orderField;
    QString orderSuffix; // "  DESC", "  deSC", "  ASC"
};

enum class Filter {
    All,      // 全部
    One,      // 一次: unfinished tickets
    Two,      // 二次: finished tickets
    BySerial, // 序号
    ByTime,   // 时间
    ByPlate,  // 车号
};

// Today's tickets, newest first.
Query today(const QString& todayText);
// The list a filter button opens; `ascending` is the check box 升序 (used by the sort buttons).
Query filtered(Filter f, bool ascending, const QString& todayText);

// Sets the list context (CurTable, CurOrderField, CurWhere, CurOrderSuffix) to `table` and `q`,
// loads the shown columns and captions of `table` from the field dictionary, and
// opens the captioned list on `list`. Errors leave `list` closed; false then.
bool open(Dataset& list, const QString& table, const Query& q);
}
