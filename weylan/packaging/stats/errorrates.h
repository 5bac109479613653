#pragma once
#include "weylan/packaging/stats/statsjoin.h"

// Error rates of the packaging line. Every rate is errors / base as "%8.2f", "0" where the base
// is 0. Each computation runs in one transaction (PackStats::Compute).
namespace PackStats {
// Per check day of the period (both ends included) and picker the view lists for it, into
// t_lhccbb_t (验货日期, 拣货员工工号, 姓名, 数量出错率, 出错货物数量, 实际拣货数量):
// 实际拣货数量 P the quantity of his passed lines, 出错货物数量 E the errors (t_weght_check_t) of
// the checks of his passed lines, both directly plus through the box scan, with assignments
// within the check day; "小计:" after each day, "合计:" at the end.
void ErrorsByPicker(DbConnection& c, const Request& r);
// Per check day d of the period (both ends included), over the delivery-note lines imported on d
// at locations assigned to the picker range, into t_lhcc_zxd_t (验货日期, 总出货单数, 总出货箱数,
// 实际验货箱数, 出错箱数, 出错率): the distinct orders, the order lines (each once), the distinct orders
// checked (directly plus through the box scan) and those of them that failed (判断结果
// "不合格"); one "合计：" row.
void ErrorsByBox(DbConnection& c, const Request& r);
// Per product with errors found in the period, into t_lhcpccl_t (产品编码, 产品名称, 所在库位,
// 负责人姓名, 总出货数量, 出错数量, 出错率): the errors, the shipped quantity of the product on the
// checks that found them (directly plus through the box scan), the locations it was packed from
// (lines imported in the period) and the pickers assigned to them within the period; one
// "合计：" row of the totals, without locations or names.
void ErrorsByProduct(DbConnection& c, const Request& r);
}
