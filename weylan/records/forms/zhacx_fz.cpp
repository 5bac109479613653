/*
 * Runs the report behind this condition dialog. 确定 asks the report's variables through the dialog
 * defined in ReportTemplateFile, splices the chosen ticket conditions into ReportSql, opens the
 * result on DM->ADOQuery_cx under a progress caption and shows the report over those rows. Every
 * early return leaves the dialog open, so the operator can change the conditions and try again.
 */
#include "weylan/records/forms/zhacx_fz.h"

#include "platform/db/longwork.h"

#include "platform/base/msg.h"
#include "platform/report/dialogpage.h"
#include "platform/report/forms/dialogform.h"
#include "weylan/core/mdpublic.h"
#include "weylan/core/unitdm.h"
#include "weylan/records/forms/statisticsreportview.h"
#include "weylan/records/reportrun.h"

#include <QPushButton>

Tfmzhacx_fz::Tfmzhacx_fz(QWidget* parent)
    : TConditionDialogBase(parent, "fmzhacx_fz", TicketQuery::Finished::Done)
{
    // The click reaches run only through Msg::guard.
    connect(BitBtn2, &QPushButton::clicked, this, [this] { Msg::guard([this] { run(); }); });
}

QString Tfmzhacx_fz::statement() const
{
    return SpliceReportCondition(ReportSql, TicketQueryConditions(conditions()));
}

void Tfmzhacx_fz::run()
{
    QVariantMap variables;
    // A false result from the variables dialog stops here, before anything is run.
    if (!DialogForm::askFromFile(ReportTemplateFile, &variables, this))
        return;
    const QString sql = statement();
    // This names every value the statement needs that the variables do not supply. The statement
    // is never run while any are missing.
    const QString missing = Report::missingStatementValues(sql, variables);
    if (!missing.isEmpty()) {
        Msg::showMessage(missing);
        return;
    }
    if (!LongWork::open(DM->ADOQuery_cx, QStringLiteral("正在统计报表数据"), sql, {}, Report::statementValues(sql, variables)))
        return;
    // The dialog closes only when the report view reports that it was shown.
    if (StatisticsReportView::show(ReportTemplateFile, DM->ADOQuery_cx, this, variables))
        accept();
}
