/*
 * Builds a fixed three-column list layout once at construction, lets the caller overwrite its
 * title band, and renders it over a row cursor through the report engine. SetReportTitle edits
 * that template in place, so it belongs before prepare.
 */
#include "weylan/records/ssjc_print.h"

#include "platform/report/reportengine.h"
#include "weylan/records/listprintlayout.h"

Tfmssjc_print::Tfmssjc_print()
    : qrepOther(ListPrintLayout::build({{QStringLiteral("序号"), QString(), 200},
                                        {QStringLiteral("省市简称"), QStringLiteral("省市简称"), 500},
                                        {QStringLiteral("省市名称"), QStringLiteral("省市名称"), 1000}},
                                       2100, 2970, QStringLiteral("[COUNT()]")))
{
}

void Tfmssjc_print::SetReportTitle()
{
    ListPrintLayout::title(qrepOther)->text = QStringLiteral("省市简称明细信息");
}

Report::PreparedReport Tfmssjc_print::prepare(Report::Cursor& rows) const
{
    return ReportEngine::prepare(qrepOther, rows);
}
