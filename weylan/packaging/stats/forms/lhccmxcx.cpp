/*
 * Lists the weighing checks of t_weght_list_t in the date window, ordered by 流水号, with the
 * window's pass and fail counts beside the list. openList and 查找 both call listChanged, so the
 * counts are redone on every open. They always follow the date pickers, not the rows shown. Print
 * refreshes first so the printout holds the window's list and matching counts.
 */
#include "weylan/packaging/stats/forms/lhccmxcx.h"

#include "platform/ui/datagrid.h"
#include "weylan/core/mdpublic.h"
#include "weylan/core/unitdm.h"
#include "weylan/packaging/stats/statsprint.h"

#include <QLabel>

Tfmlhccmxcx::Tfmlhccmxcx(QWidget* parent)
    : TStatsFrame({"Tfmlhccmxcx", "称重情况分析", QStringLiteral("t_weght_list_t"), QStringLiteral("流水号"), false, false,
                   {"开始查询"}},
                  parent)
{
    // Widths are set again after each refresh because reopening the list resets them.
    setWidths();
    listChanged();
    onButton(QStringLiteral("开始查询"), [this] { refresh(); });
}

void Tfmlhccmxcx::setWidths()
{
    DBGrid1->setColumnWidth(2, 80);
    DBGrid1->setColumnWidth(3, 80);
}

void Tfmlhccmxcx::refresh()
{
    openList(QStringLiteral("t_weght_list_t"), QStringLiteral("流水号"), periodWhere());
    setWidths();
}

void Tfmlhccmxcx::listChanged()
{
    const PackStats::Request r = request();
    const QString count = QStringLiteral("select count(*) from t_weght_list_t where 判断结果 = ? and 验货日期>=? and 验货日期<=?");
    const QString passed = DM->GetScalar(DM->adqRead, count, {QStringLiteral("合格"), r.from, r.to});
    const QString failed = DM->GetScalar(DM->adqRead, count, {QStringLiteral("不合格"), r.from, r.to});
    // For example, the label reads "合格数12 ,不合格数:3", and print passes this text into the header.
    sideLabel->setText(QStringLiteral("合格数") + passed + QStringLiteral(" ,不合格数:") + failed);
}

void Tfmlhccmxcx::print()
{
    refresh();
    const PackStats::Request r = request();
    const Tfmlhccmxcx_print form({r.from, r.to, QString(), CurOpName, sideLabel->text(), listRows()});
    printWithForm(form.qrepOther);
}
