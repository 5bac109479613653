/*
 * Prints prepared reports through QPrinter or into numbered PDF files. printReport either turns to
 * printToPdfFolder, when an environment variable names a folder and no dialog is wanted, or sets
 * up a printer, optionally runs the print dialog and hands the printer to printTo. printTo fixes
 * the paper to the report's page and paints each page of the chosen range. Page geometry is in
 * tenths of a millimetre throughout, as the conversions to millimetres and to device pixels show.
 */
#include "platform/report/forms/reportprinter.h"

#include "platform/report/reportengine.h"
#include "platform/report/reportpainter.h"

#include <QDir>
#include <QRegularExpression>

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

namespace {
void setPage(QPrinter& printer, const Report::PageSetup& ps)
{
    // The report's size is in tenths of a millimetre (2100 x 2970 gives 210 x 297 mm); FuzzyMatch
    // lets a size close to a standard paper be taken as that paper.
    const QPageSize size(QSizeF(ps.width / 10.0, ps.height / 10.0), QPageSize::Millimeter, QString(),
                         QPageSize::FuzzyMatch);
    // A full page with zero margins puts the painter's origin at the paper's corner, so page
    // coordinates need no offset.
    printer.setFullPage(true);
    printer.setPageLayout(QPageLayout(size, ps.orientation == Report::Orientation::Landscape
                                                ? QPageLayout::Landscape : QPageLayout::Portrait,
                                      QMarginsF(0, 0, 0, 0)));
}
}

bool ReportPrinter::printTo(const Report::PreparedReport& report, QPrinter& printer, QString* error)
{
    if (report.pages.isEmpty())
        return false;
    int from = 1, to = int(report.pages.size());
    // Only an explicit range changes the pages: with 10 pages and a range of 3 to 12, pages 3 to
    // 10 print; a "to" of 0 means up to the last page.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        from = qMax(1, printer.fromPage());
        to = qMin(to, printer.toPage() > 0 ? printer.toPage() : to);
    }
    // This runs here as well as before the dialog, so paper or orientation picked in the dialog is
    // replaced by the report's own.
    setPage(printer, report.page);
    // the job's name in the print queue, and the title of a file the print dialog's PDF printer makes
    printer.setDocName(report.title);
    printer.setCreator(QStringLiteral("Weylan"));
    QPainter painter;
    if (!painter.begin(&printer)) {
        if (error)
            *error = QStringLiteral("无法打开打印机 %1").arg(printer.printerName());
        return false;
    }
    // Device pixels per tenth of a millimetre, for example about 4.72 at 1200 dpi.
    const double scale = printer.resolution() / 254.0;
    for (int i = from; i <= to; ++i) {
        // The first page uses the page begin() opened; each later one needs a new sheet first.
        if (i > from)
            printer.newPage();
        Report::Painter::paintPage(painter, report.pages[i - 1], scale);
    }
    if (!painter.end()) {
        if (error)
            *error = QStringLiteral("打印失败");
        return false;
    }
    return true;
}

bool ReportPrinter::printReport(const Report::PreparedReport& report, bool showDialog, QWidget* parent,
                                QString* error)
{
    if (report.pages.isEmpty())
        return false;
    const QString pdfFolder = qEnvironmentVariable("WEYLAN_PRINT_TO");
    // With the folder set, a print without the dialog becomes a PDF file; a print with the dialog
    // still goes to a printer.
    if (!pdfFolder.isEmpty() && !showDialog)
        return !printToPdfFolder(report, pdfFolder, error).isEmpty();
    QPrinter printer(QPrinter::HighResolution);
    // Set before the dialog so that it opens showing the report's paper and orientation.
    setPage(printer, report.page);
    if (showDialog) {
        QPrintDialog dialog(&printer, parent);
        dialog.setMinMax(1, int(report.pages.size()));
        dialog.setOption(QAbstractPrintDialog::PrintPageRange);
        if (dialog.exec() != QDialog::Accepted)
            return false;
    }
    return printTo(report, printer, error);
}

QString ReportPrinter::printToPdfFolder(const Report::PreparedReport& report, const QString& folder, QString* error)
{
    if (report.pages.isEmpty()) {
        if (error)
            *error = QStringLiteral("没有可打印的页");
        return {};
    }
    QDir dir(folder);
    // mkpath of "." makes the folder itself, with any missing parents.
    if (!dir.mkpath(QStringLiteral("."))) {
        if (error)
            *error = QStringLiteral("无法建立文件夹 %1").arg(folder);
        return {};
    }
    QString base = report.title.trimmed();
    // Runs of path-unsafe characters and whitespace become one underscore, so "May / June" gives
    // "May_June"; trimming first keeps outer spaces from turning into underscores.
    base.replace(QRegularExpression(QStringLiteral("[\\\\/:*?\"<>|\\s]+")), QStringLiteral("_"));
    if (base.isEmpty())
        base = QStringLiteral("print");
    // The first unused number wins: with "1001-1.pdf" present the file is "1001-2.pdf".
    for (int n = 1; n < 100000; ++n) {
        const QString path = dir.filePath(QStringLiteral("%1-%2.pdf").arg(base).arg(n));
        if (QFile::exists(path))
            continue;
        return ReportEngine::writePdf(report, path, error) ? path : QString();
    }
    if (error)
        *error = QStringLiteral("文件夹 %1 中的文件太多").arg(folder);
    return {};
}
