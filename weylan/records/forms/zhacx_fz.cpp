#include "weylan/records/forms/zhacx_fz.h"

#include "platform/db/longwork.h"

#include "platform/base/msg.h"
#include "weylan/core/mdpublic.h"
#include "weylan/core/unitdm.h"
#include "weylan/records/forms/statisticsreportview.h"
#include "weylan/records/reportrun.h"

#include <QPushButton>

Tfmzhacx_fz::Tfmzhacx_fz(QWidget* parent)
    : TConditionDialogBase(parent, "fmzhacx_fz", TicketQuery::Finished::Done)
{
    connect(BitBtn2, &QPushButton::clicked, this, [this] { Msg::guard([this] { run(); }); });
}

QString Tfmzhacx_fz::statement() const
{
    return SpliceReportCondition(ReportSql, TicketQueryConditions(conditions()));
}

void Tfmzhacx_fz::run()
{
    if (!LongWork::open(DM->ADOQuery_cx, QStringLiteral("正在统计报表数据"), statement()))
        return;
    if (StatisticsReportView::show(ReportTemplateFile, DM->ADOQuery_cx, this))
        accept();
}
