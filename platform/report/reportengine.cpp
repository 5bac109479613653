/*
 * Static entry points over the report modules. Template loading and saving go to TemplateIo,
 * building to Preparer, and xlsx export to XlsxExporter. PDF output draws the prepared pages
 * through the shared page painter. Problems found while preparing go to one process-wide log hook,
 * or to qWarning when no hook is set.
 */
#include "platform/report/reportengine.h"

#include "platform/base/replacingfile.h"

#include "platform/report/reportpainter.h"
#include "platform/report/reportpreparer.h"
#include "platform/report/templateio.h"
#include "platform/report/xlsxexporter.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QBuffer>

bool ReportEngine::loadTemplate(const QString& path, Report::Template* out, QString* error)
{
    return Report::TemplateIo::load(path, out, error);
}

bool ReportEngine::saveTemplate(const Report::Template& t, const QString& path, QString* error)
{
    return Report::TemplateIo::save(t, path.isEmpty() ? t.fileName : path, error);
}

namespace {
ReportEngine::LogHook& logHook()
{
    // One hook for the whole process; setLogHook replaces it, and an empty function makes prepare
    // fall back to qWarning.
    static ReportEngine::LogHook hook;
    return hook;
}
}

void ReportEngine::setLogHook(LogHook hook)
{
    logHook() = std::move(hook);
}

Report::PreparedReport ReportEngine::prepare(const Report::Template& t, Report::Cursor& cursor,
                                             const QVariantMap& variables)
{
    Report::PreparedReport r = Report::Preparer(t, cursor, variables).run();
    for (const QString& problem : r.problems) {
        if (logHook())
            logHook()(QStringLiteral("ReportEngine=>prepare"), problem);
        else
            qWarning("%s", qPrintable(problem));
    }
    return r;
}

bool ReportEngine::writePdf(const Report::PreparedReport& report, const QString& path, QString* error)
{
    // The pages are made in memory and the file replaced only when all of it is written: a full
    // disk leaves the earlier file whole.
    QByteArray bytes;
    QBuffer file(&bytes);
    file.open(QIODevice::WriteOnly);
    {
        QPdfWriter pdf(&file);
        // At 1200 dots per inch the scale below is 1200 / 254 ≈ 4.72 device dots per 0.1 mm unit.
        pdf.setResolution(1200);
        pdf.setCreator(QStringLiteral("Weylan"));
        pdf.setTitle(report.title);
        const Report::PageSetup& ps = report.page;
        // Page sizes are in 0.1 mm units, so 2100 × 2970 becomes 210 × 297 mm. ExactMatch keeps
        // that size instead of letting it snap to a nearby standard size.
        const QPageSize size(QSizeF(ps.width / 10.0, ps.height / 10.0), QPageSize::Millimeter,
                             QString(), QPageSize::ExactMatch);
        pdf.setPageLayout(QPageLayout(size, ps.orientation == Report::Orientation::Landscape
                                                ? QPageLayout::Landscape : QPageLayout::Portrait,
                                      QMarginsF(0, 0, 0, 0)));
        QPainter painter;
        if (!painter.begin(&pdf)) {
            *error = QStringLiteral("无法写入文件 %1").arg(path);
            return false;
        }
        const double scale = pdf.resolution() / 254.0;
        for (int i = 0; i < report.pages.size(); ++i) {
            // A new page is started only between pages, so N prepared pages give exactly N PDF
            // pages with no blank first page.
            if (i > 0)
                pdf.newPage();
            Report::Painter::paintPage(painter, report.pages[i], scale);
        }
        painter.end();
    }
    // The painter has ended and the writer has gone out of scope, so bytes holds the finished
    // document before any of it reaches the disk.
    file.close();
    const QString failed = ReplacingFile::writeWhole(path, bytes);
    if (!failed.isEmpty()) {
        *error = QStringLiteral("无法写入文件 %1：%2").arg(path, failed);
        return false;
    }
    return true;
}

bool ReportEngine::exportXlsx(const Report::PreparedReport& report, const QString& path, QString* error)
{
    return Report::XlsxExporter::write(report, path, error);
}
