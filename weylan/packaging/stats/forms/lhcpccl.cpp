/*
 * Product error-rate screen: 开始统计 fills t_lhcpccl_t through ErrorsByProduct and shows it. Print
 * refreshes before the preview so the template reads the result table, and refreshes again
 * afterwards.
 */
#include "weylan/packaging/stats/forms/lhcpccl.h"

#include "platform/ui/datagrid.h"
#include "weylan/core/mdpublic.h"
#include "weylan/packaging/stats/errorrates.h"
#include "weylan/packaging/stats/statsprint.h"

Tfmlhcpccl::Tfmlhcpccl(QWidget* parent)
    : TStatsFrame({"Tfmlhcpccl", "产品出错机率分析", PackStats::ProductErrorTable, QStringLiteral("序号"), false, false,
                   {"开始统计"}},
                  parent)
{
    setWidths();
    onButton(QStringLiteral("开始统计"), [this] { computeAndShow(PackStats::ErrorsByProduct); });
}

void Tfmlhcpccl::setWidths()
{
    DBGrid1->setColumnWidth(2, 80);
    DBGrid1->setColumnWidth(3, 80);
}

void Tfmlhcpccl::refresh()
{
    // "where 1=1" lists every row of the result table rather than filtering by period.
    openList(PackStats::ProductErrorTable, QStringLiteral("序号"), QStringLiteral("where 1=1"));
    setWidths();
}

void Tfmlhcpccl::print()
{
    refresh();
    const PackStats::Request r = request();
    // czy carries the operator; kssj carries the period followed by the picker range.
    printWithTemplate(StatsPrint::ProductErrorTemplate,
                      {{QStringLiteral("czy"), CurOpName},
                       {QStringLiteral("kssj"), r.from + QStringLiteral(" - ") + r.to + QStringLiteral("               拣货人员:")
                                                    + r.firstPicker + QStringLiteral(" - ") + r.lastPicker}});
    refresh();
}
