/*
 * Runs the picking error-rate screen. Each button records its mode, computes its table and
 * refreshes, and refresh and print read the mode to choose the table and the print form. Both
 * therefore follow the last button pressed, and show the per-picker table until one is pressed.
 */
#include "weylan/packaging/stats/forms/lhccl.h"

#include "platform/ui/datagrid.h"
#include "weylan/core/mdpublic.h"
#include "weylan/packaging/stats/errorrates.h"
#include "weylan/packaging/stats/statsprint.h"

#include <QLineEdit>

namespace {
// Hidden again after every refresh, which reopens the list.
const int HiddenColumn = 6;
}

Tfmlhccl::Tfmlhccl(QWidget* parent)
    : TStatsFrame({"Tfmlhccl", "拣货出错率分析报表", PackStats::PickerErrorTable, QStringLiteral("序号"), true, true,
                   {"按人员统计", "按箱统计"}},
                  parent)
{
    DBGrid1->setColumnHidden(HiddenColumn, true);
    onButton(QStringLiteral("按人员统计"), [this] {
        m_mode = 1;
        computeAndShow(PackStats::ErrorsByPicker);
    });
    onButton(QStringLiteral("按箱统计"), [this] {
        m_mode = 2;
        computeAndShow(PackStats::ErrorsByBox);
    });
}

void Tfmlhccl::refresh()
{
    openList(m_mode == 1 ? PackStats::PickerErrorTable : PackStats::BoxErrorTable, QStringLiteral("序号"), QString());
    DBGrid1->setColumnHidden(HiddenColumn, true);
}

void Tfmlhccl::print()
{
    refresh();
    const PackStats::Request r = request();
    // The header carries the period, the picker range as "first--last", the operator, an empty
    // field and the row count.
    const StatsPrint::Header h{r.from, r.to, firstPicker->text() + QStringLiteral("--") + lastPicker->text(), CurOpName,
                               QString(), listRows()};
    if (m_mode == 1)
        printWithForm(Tfmlhccl_print(h).qrepOther);
    else
        printWithForm(Tfmlhccl_axtj_print(h).qrepOther);
}
