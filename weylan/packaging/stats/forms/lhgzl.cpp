/*
 * Picker workload screen with two modes. Each button records its mode, computes into the shared
 * workload table and refreshes. The list always opens the same table, but print picks the day or
 * the summary template by the last button pressed, defaulting to the day template.
 */
#include "weylan/packaging/stats/forms/lhgzl.h"

#include "platform/ui/datagrid.h"
#include "weylan/core/mdpublic.h"
#include "weylan/packaging/stats/statsprint.h"
#include "weylan/packaging/stats/workload.h"

#include <QLineEdit>

namespace {
// Hidden again after every refresh, which reopens the list.
const int HiddenColumn = 7;
}

Tfmlhgzl::Tfmlhgzl(QWidget* parent)
    : TStatsFrame({"Tfmlhgzl", "拣货工作量分析报表", PackStats::WorkloadTable, QStringLiteral("序号"), true, true,
                   {"按日统计", "汇总统计"}},
                  parent)
{
    DBGrid1->setColumnHidden(HiddenColumn, true);
    onButton(QStringLiteral("按日统计"), [this] {
        m_mode = 1;
        computeAndShow(PackStats::WorkloadByDay);
    });
    onButton(QStringLiteral("汇总统计"), [this] {
        m_mode = 2;
        computeAndShow(PackStats::WorkloadSummary);
    });
}

void Tfmlhgzl::refresh()
{
    openList(PackStats::WorkloadTable, QStringLiteral("序号"), QString());
    DBGrid1->setColumnHidden(HiddenColumn, true);
}

void Tfmlhgzl::print()
{
    // the screen's own result, also after 查找 showed something else
    refresh();
    const PackStats::Request r = request();
    // ksgh holds both picker numbers separated by a space, bbscr the operator, and kssj the period
    // with the range.
    printWithTemplate(m_mode == 1 ? StatsPrint::WorkloadDailyTemplate : StatsPrint::WorkloadSummaryTemplate,
                      {{QStringLiteral("ksgh"), r.firstPicker + QLatin1Char(' ') + r.lastPicker},
                       {QStringLiteral("bbscr"), CurOpName},
                       {QStringLiteral("kssj"), r.from + QStringLiteral(" - ") + r.to + QStringLiteral("               拣货人员:")
                                                    + r.firstPicker + QStringLiteral(" - ") + r.lastPicker}});
    // Shows the result table again after the preview.
    refresh();
}
