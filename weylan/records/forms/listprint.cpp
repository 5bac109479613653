#include "weylan/records/forms/listprint.h"

#include "platform/report/datasetcursor.h"
#include "platform/report/forms/previewwindow.h"
#include "platform/report/reportengine.h"
#include "platform/ui/modal.h"
#include "weylan/core/unitdm.h"
#include "weylan/records/ghdw_print.h"
#include "weylan/records/ssjc_print.h"

#include <memory>

namespace {
bool isSupplierList(const QString& table)
{
    return table.compare(QStringLiteral("Dict_DWName"), Qt::CaseInsensitive) == 0
           || table.compare(QStringLiteral("Dict_WHName"), Qt::CaseInsensitive) == 0;
}

void show(const Report::Template& t, QWidget* parent)
{
    Dataset& list = DM->qryOpenDs;
    if (!list.active())
        return;
    const int row = list.recNo();
    Report::DatasetCursor rows(list);
    PreviewWindow w(ReportEngine::prepare(t, rows), parent);
    w.setRepreparer([t, &list](const Report::PageSetup& page) {
        Report::Template changed = t;
        changed.page = page;
        Report::DatasetCursor again(list);
        return ReportEngine::prepare(changed, again);
    });
    if (row >= 0)
        list.moveTo(row);
    Modal::exec(w);
    if (row >= 0)
        list.moveTo(row);
}
}

void OpenListPrint(const QString& table, QWidget* parent, const QString& summary)
{
    if (isSupplierList(table)) {
        auto form = std::make_unique<Tfmghdw_print>();
        form->SetReportTitle(summary);
        show(form->qrepOther, parent);
    } else {
        auto form = std::make_unique<Tfmssjc_print>();
        form->SetReportTitle();
        show(form->qrepOther, parent);
    }
}
