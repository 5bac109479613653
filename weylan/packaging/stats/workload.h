#pragma once
#include "weylan/packaging/stats/statsjoin.h"

// The pickers' workload into the result table t_lhrybb_t (序号, 验货日期, 拣货员工工号, 姓名,
// 负责库位数量, 实出货库位数量, 应拣货物数量, 实际拣货数量). For a picker n:
// - 负责库位数量: his assignment rows that lie within the window;
// - 实出货库位数量: the distinct locations of his that shipped checked lines, directly plus
//   through the box scan;
// - 应拣货物数量: the quantity of those lines (one per joined row), directly plus through the box
//   scan; 实际拣货数量 the same for the passed lines (合格标志 '1').
// Each runs in one transaction (PackStats::Compute): nothing half-written stays behind.
namespace PackStats {
// Per check day of the period, both ends included: a row per picker the view lists for the day
// (assignments within that day), a "小计" row after each day and one "合计" row at the end.
void WorkloadByDay(DbConnection& c, const Request& r);
// Over the whole period: a row per picker (验货日期 F; assignments within the period) and one
// "合计" row.
void WorkloadSummary(DbConnection& c, const Request& r);
}
