/*
 * Prints the list a screen shows by choosing the list print form for its table, titling it and
 * previewing its report over the shared browse dataset DM->qryOpenDs. The form is created for the
 * one call and destroyed when OpenListPrint returns.
 */
#include "weylan/records/forms/listprint.h"

#include "platform/report/forms/previewwindow.h"
#include "weylan/core/unitdm.h"
#include "weylan/records/ghdw_print.h"
#include "weylan/records/ssjc_print.h"

#include <memory>

namespace {
// The table name is matched case-insensitively, so "dict_dwname" also selects the supplier form.
bool isSupplierList(const QString& table)
{
    return table.compare(QStringLiteral("Dict_DWName"), Qt::CaseInsensitive) == 0
           || table.compare(QStringLiteral("Dict_WHName"), Qt::CaseInsensitive) == 0;
}

void show(const Report::Template& t, QWidget* parent)
{
    Dataset& list = DM->qryOpenDs;
    // With the browse dataset closed there are no rows to print, so no preview opens at all.
    if (!list.active())
        return;
    // the print forms also export the rows as text and CSV
    PreviewWindow::preview(t, list, {}, parent, PreviewWindow::RowExports::TextAndCsv);
}
}

void OpenListPrint(const QString& table, QWidget* parent, const QString& summary)
{
    if (isSupplierList(table)) {
        // Only the supplier form takes the screen's summary text for its title; the other form is
        // titled without it.
        auto form = std::make_unique<Tfmghdw_print>();
        form->SetReportTitle(summary);
        show(form->qrepOther, parent);
    } else {
        auto form = std::make_unique<Tfmssjc_print>();
        form->SetReportTitle();
        show(form->qrepOther, parent);
    }
}
