/*
 * Builds the supplier list print layout once, in the constructor, and prepares it over the rows a
 * caller passes in. SetReportTitle changes texts inside qrepOther, and prepare reads qrepOther as
 * it stands, so a title set before prepare is the one printed.
 */
#include "weylan/records/ghdw_print.h"

#include "platform/report/reportengine.h"
#include "weylan/records/listprintlayout.h"

// Each column is given as caption, field name and width. 序号 alone has no field name. The final
// argument is the sum label's starting text, which stays in place when SetReportTitle gets an
// empty summary.
Tfmghdw_print::Tfmghdw_print()
    : qrepOther(ListPrintLayout::build({{QStringLiteral("序号"), QString(), 120},
                                        {QStringLiteral("编码"), QStringLiteral("编码"), 180},
                                        {QStringLiteral("供货单位"), QStringLiteral("供货单位"), 400},
                                        {QStringLiteral("助记符"), QStringLiteral("助记符"), 160},
                                        {QStringLiteral("地址"), QStringLiteral("地址"), 400},
                                        {QStringLiteral("联系人"), QStringLiteral("联系人"), 160},
                                        {QStringLiteral("电话"), QStringLiteral("电话"), 220},
                                        {QStringLiteral("Email"), QStringLiteral("Email"), 260},
                                        {QStringLiteral("开户行"), QStringLiteral("开户行"), 260},
                                        {QStringLiteral("帐号"), QStringLiteral("帐号"), 260},
                                        {QStringLiteral("税号"), QStringLiteral("税号"), 220},
                                        {QStringLiteral("备注"), QStringLiteral("备注"), 150}},
                                       2990, 2100, QStringLiteral("[COUNT()]")))
{
}

void Tfmghdw_print::SetReportTitle(const QString& summary)
{
    // The title is written on every call, whatever the summary.
    ListPrintLayout::title(qrepOther)->text = QStringLiteral("供货单位明细信息");
    // An empty summary leaves the sum label as the layout built it.
    if (!summary.isEmpty())
        ListPrintLayout::sumLabel(qrepOther)->text = summary;
}

Report::PreparedReport Tfmghdw_print::prepare(Report::Cursor& rows) const
{
    return ReportEngine::prepare(qrepOther, rows);
}
