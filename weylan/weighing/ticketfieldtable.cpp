/*
 * Holds the ticket panel's fields as one constant table in panel order and answers look-ups over
 * it. Each row ties a control abbreviation, caption, table column and save mode either to a
 * TicketFields member (with spare -1) or to a spare slot (with member nullptr), and Field::text
 * uses this to pick the string. fields hands out the whole table. byControl finds a row through a
 * name hash built on first use, while byMember and spare scan the rows in order and treat a miss
 * as unreachable.
 */
#include "weylan/weighing/ticketfieldtable.h"

#include <QHash>

namespace TicketFieldTable {
namespace {
using T = TicketFields;
using S = Save;
// clang-format off
const Field kFields[] = {
    // abbr        caption       column       member                 spare combo  readOnly button            unit   numeric weight  save        at
    {"biahao",     "车号",       "车号",       &T::plate,             -1, true,  false, "bt_ch",           false, false, false, S::Trimmed,  1},
    {"maozhong",   "毛重",       "毛重",       &T::gross,             -1, false, false, nullptr,           true,  true,  true,  S::Apart,    0},
    {"pizhong",    "皮重",       "皮重",       &T::tare,              -1, false, false, "bt_pizhong",      false, true,  true,  S::Apart,    0},
    {"jinzhong",   "净重",       "净重",       &T::net,               -1, false, true,  nullptr,           true,  false, true,  S::Apart,    0},
    {"baozhuang",  "包装物重",   "包装物重量", &T::packaging,         -1, false, false, nullptr,           true,  false, true,  S::Weight,  28},
    {"lingkou",    "另扣",       "另扣量",     &T::deduction,         -1, false, false, nullptr,           true,  true,  true,  S::Weight,  29},
    {"jgzl",       "结算重量",   "结算重量",   &T::settlement,        -1, false, true,  nullptr,           true,  false, true,  S::Weight,  30},
    {"jieshu",     "件数",       "件数",       &T::pieces,            -1, false, false, nullptr,           false, true,  false, S::Number,  38},
    {"danjia",     "单价",       "单价",       &T::unitPrice,         -1, false, false, nullptr,           false, true,  false, S::Money,   43},
    {"jine",       "金额",       "金额",       &T::amount,            -1, false, true,  nullptr,           false, false, false, S::Money,   44},
    {"yangben",    "样本重量",   "样本重量",   &T::sampleWeight,      -1, false, false, nullptr,           true,  true,  false, S::Apart,    0},
    {"ybsl",       "样本数量",   "样本数量",   &T::sampleCount,       -1, false, false, nullptr,           false, true,  false, S::Apart,    0},
    {"djzl",       "单件重量",   "单件重量",   &T::pieceWeight,       -1, false, false, "bt_djzl",         false, true,  false, S::Weight,  31},
    {"hwzl",       "货物重量",   "货物重量",   &T::goodsWeight,       -1, false, false, nullptr,           true,  true,  false, S::Weight,  32},
    {"hwsl",       "货物数量",   "货物数量",   &T::goodsQty,          -1, false, false, nullptr,           false, true,  false, S::Weight,  33},
    {"suifen",     "水份",       "水份",       &T::moisture,          -1, false, false, nullptr,           false, false, false, S::Weight,  34},
    {"hanyu",      "含油",       "含油",       &T::oil,               -1, false, false, nullptr,           false, false, false, S::Weight,  35},
    {"zaze",       "杂质",       "杂质",       &T::impurity,          -1, false, false, nullptr,           false, false, false, S::Weight,  36},
    {"ninzen",     "另增",       "另增",       &T::addition,          -1, false, false, nullptr,           false, false, false, S::Weight,  37},
    {"yiewulaibi", "业务类别",   "业务类别",   &T::businessType,      -1, true,  false, "bt_yiewulaibi",   false, false, false, S::Text,     2},
    {"pinming",    "品名",       "品名",       &T::goodsName,         -1, true,  false, "bt_pinming",      false, false, false, S::Text,     3},
    {"guige",      "规格",       "规格",       &T::spec,              -1, true,  false, "bt_guige",        false, false, false, S::Text,     4},
    {"ghdw",       "供货单位",   "供货单位",   &T::supplier,          -1, true,  false, "bt_ghdw",         false, false, false, S::Text,     5},
    {"pihao",      "运货单位",   "批号",       &T::batch,             -1, true,  false, "bt_pihao",        false, false, false, S::Trimmed, 10},
    {"thdw",       "提货单位",   "提货单位",   &T::receiver,          -1, true,  false, "bt_thdw",         false, false, false, S::Text,     7},
    {"ganghao",    "钢号",       "钢号",       &T::steelNo,           -1, true,  false, "bt_ganghao",      false, false, false, S::Trimmed, 13},
    {"howei",      "货位",       "货位",       &T::location,          -1, true,  false, "bt_howei",        false, false, false, S::Trimmed, 11},
    {"zxbz",       "执行标准",   "执行标准",   &T::standard,          -1, true,  false, "bt_zxbz",         false, false, false, S::Text,     9},
    {"sohuyuan",   "收货员",     "收货员",     &T::receivingClerk,    -1, true,  false, "bt_sohuyuan",     false, false, false, S::Trimmed, 15},
    {"fahoyuan",   "发货员",     "发货员",     &T::shippingClerk,     -1, true,  false, "bt_fahoyuan",     false, false, false, S::Trimmed, 17},
    {"jiashiyuan", "驾驶员",     "驾驶员",     &T::driver,            -1, true,  false, "bt_jiashiyuan",   false, false, false, S::Trimmed, 16},
    {"banchi",     "班次",       "班次",       &T::shift,             -1, true,  false, nullptr,           false, false, false, S::Trimmed, 12},
    {"jiandu",     "监督人",     "监督人",     &T::supervisor,        -1, false, false, nullptr,           false, false, false, S::Trimmed, 14},
    {"jhdh",       "计划单号",   nullptr,      &T::planNo,            -1, false, false, "bt_jhdh",         false, false, false, S::Apart,    0},
    {"ranwuhao",   "任务号",     nullptr,      &T::taskNo,            -1, false, false, nullptr,           false, false, false, S::Apart,    0},
    {"beizu",      "备注",       "备注",       &T::remark,            -1, false, false, nullptr,           false, false, false, S::Text,     8},
    {"by1",        "备用字段1",  "备用字段1",  nullptr,                0, false, false, nullptr,           false, false, false, S::Trimmed, 18},
    {"by2",        "备用字段2",  "备用字段2",  nullptr,                1, false, false, nullptr,           false, false, false, S::Trimmed, 19},
    {"by3",        "备用字段3",  "备用字段3",  nullptr,                2, false, false, nullptr,           false, false, false, S::Trimmed, 20},
    {"by4",        "备用字段4",  "备用字段4",  nullptr,                3, false, false, nullptr,           false, false, false, S::Trimmed, 21},
    {"by5",        "备用字段5",  "备用字段5",  nullptr,                4, false, false, nullptr,           false, false, false, S::Trimmed, 22},
    {"by6",        "备用字段6",  "备用字段6",  nullptr,                5, false, false, nullptr,           false, false, false, S::Trimmed, 23},
    {"by7",        "备用字段7",  "备用字段7",  nullptr,                6, false, false, nullptr,           false, false, false, S::Trimmed, 24},
    {"by8",        "备用字段8",  "备用字段8",  nullptr,                7, false, false, nullptr,           false, false, false, S::Trimmed, 25},
    {"by9",        "备用字段9",  "备用字段9",  nullptr,                8, false, false, nullptr,           false, false, false, S::Trimmed, 26},
    {"by10",       "备用字段10", "备用字段10", nullptr,                9, false, false, nullptr,           false, false, false, S::Trimmed, 27},
};
// clang-format on
}  // namespace

// The span's length comes from the array itself, so a row added to kFields is returned here with
// no further change, at its place in panel order.
std::span<const Field> fields()
{
    return kFields;
}

const Field* byControl(const QString& name)
{
    // As a function-local static, the hash is built once, on the first call, and the language
    // makes that first build thread-safe. The stored pointers stay valid because kFields is a
    // static array.
    static const QHash<QString, const Field*> byName = [] {
        QHash<QString, const Field*> h;
        // Keys are db_ plus the abbreviation, so the row maozhong is found as db_maozhong. If two
        // rows shared an abbreviation, QHash::insert would keep the later one.
        for (const Field& f : kFields)
            h.insert(f.control(), &f);
        return h;
    }();
    // Only control names are keys. A caption name such as lb_maozhong, a button name such as
    // bt_ch, a unit label or any unknown name gives nullptr.
    return byName.value(name, nullptr);
}

const Field& byMember(QString TicketFields::*member)
{
    // Compares member pointers. Spare rows carry nullptr, so they never match a real member; for
    // example, &TicketFields::tare yields the pizhong row, whose save is Apart.
    for (const Field& f : kFields)
        if (f.member == member)
            return f;
    // Getting here means the member has no row, which the caller must rule out: planQty, planDone,
    // planWillDone and planRemain are members without one. Q_UNREACHABLE asserts in debug builds
    // and gives undefined behaviour otherwise.
    Q_UNREACHABLE();
}

// Finds the row of a spare slot, the counterpart of byMember for the texts TicketFields keeps in
// its spare array.
const Field& spare(int index)
{
    // Only rows without a member are checked. The index counts from 0 while the captions count
    // from 1, so index 6 finds by7, column 备用字段7.
    for (const Field& f : kFields)
        if (f.member == nullptr && f.spare == index)
            return f;
    // An index outside 0 to 9 has no row and must not be passed.
    Q_UNREACHABLE();
}

}  // namespace TicketFieldTable
