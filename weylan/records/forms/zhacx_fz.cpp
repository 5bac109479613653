#include "weylan/records/forms/zhacx_fz.h"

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
    if (OpenQuery(DM->ADOQuery_cx, statement()))
        return;
    if (StatisticsReportView::show(ReportTemplateFile, DM->ADOQuery_cx, this))
        accept();
}
