/*
 * Shows a report preview over a dataset's rows. An inactive or empty dataset is refused with a
 * message, and otherwise the template is loaded through loadOrCreate.
 */
#include "weylan/records/forms/statisticsreportview.h"

#include "platform/base/msg.h"
#include "platform/db/dataset.h"
#include "platform/report/reportengine.h"
#include "platform/report/forms/previewwindow.h"

QString StatisticsReportView::emptyResultText()
{
    return QStringLiteral("没有符合条件的数据！");
}

QString StatisticsReportView::missingTemplateText()
{
    return QStringLiteral("磅单格式文件未找到或已被损坏 ！\r是否重新创建?");
}

bool StatisticsReportView::loadOrCreate(const QString& templateFile, Report::Template* out)
{
    QString error;
    if (ReportEngine::loadTemplate(templateFile, out, &error))
        return true;
    // Only OK gives a new empty layout named after the file; any other answer returns false and no
    // layout is made.
    if (Msg::box(QStringLiteral("信息提示"), missingTemplateText(), Msg::Ok | Msg::Cancel, Msg::Icon::Question) != Msg::Ok)
        return false;
    *out = Report::Template::emptyLayout(templateFile);
    return true;
}

bool StatisticsReportView::show(const QString& templateFile, Dataset& rows, QWidget* parent, const QVariantMap& variables)
{
    // An inactive dataset counts as empty, so both give the same message and no preview.
    if (!rows.active() || rows.isEmpty()) {
        Msg::showMessage(emptyResultText());
        return false;
    }
    Report::Template t;
    if (!loadOrCreate(templateFile, &t))
        return false;
    PreviewWindow::preview(t, rows, variables, parent);
    return true;
}
