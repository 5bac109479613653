/*
 * Shows a prepared report one page at a time in a scrolling PageView, with paging buttons and
 * keys, a zoom box, printing and exports. m_page indexes m_report.pages and is clamped on every
 * change, and refresh hands that page to the view and updates the label. The static preview()
 * prepares a report from a dataset, installs a repreparer that rebuilds it under a new page setup,
 * can offer row exports, and runs the dialog modally. Failed exports and prints show one warning
 * box through failed().
 */
#include "platform/report/forms/previewwindow.h"

#include "platform/report/forms/pagesetupdialog.h"
#include "platform/report/forms/pageview.h"
#include "platform/report/forms/reportprinter.h"
#include "platform/report/reportengine.h"
#include "platform/base/msg.h"
#include "platform/db/dataset.h"
#include "platform/db/datasetmodel.h"
#include "platform/report/datasetcursor.h"
#include "platform/ui/modal.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollArea>
#include <QScreen>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// The special zoom values are read by zoomChosen, and showEvent looks up the page-width entry by
// its -1.
struct ZoomChoice {
    const char* text;
    double zoom; // 0: whole page, -1: page width
};
const ZoomChoice kZooms[] = {
    {"50%", 0.5}, {"75%", 0.75}, {"100%", 1.0}, {"150%", 1.5}, {"200%", 2.0}, {"整页", 0}, {"页宽", -1},
};
}

PreviewWindow::PreviewWindow(const Report::PreparedReport& report, QWidget* parent)
    : QDialog(parent), m_report(report)
{
    setObjectName(QStringLiteral("PreviewWindow"));
    setWindowTitle(QStringLiteral("打印预览"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    resize(900, 700);
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    layout->addLayout(bar);
    QToolButton* first = addButton(QStringLiteral("btnFirst"), QStringLiteral("首页"));
    QToolButton* prior = addButton(QStringLiteral("btnPrior"), QStringLiteral("上页"));
    m_pageLabel = new QLabel(this);
    m_pageLabel->setObjectName(QStringLiteral("pageLabel"));
    QToolButton* next = addButton(QStringLiteral("btnNext"), QStringLiteral("下页"));
    QToolButton* last = addButton(QStringLiteral("btnLast"), QStringLiteral("末页"));
    m_zoomBox = new QComboBox(this);
    m_zoomBox->setObjectName(QStringLiteral("zoomBox"));
    // The zoom goes into the item data, so lookups work on the value rather than the visible text.
    for (const ZoomChoice& z : kZooms)
        m_zoomBox->addItem(QString::fromUtf8(z.text), z.zoom);
    QToolButton* printButton = addButton(QStringLiteral("btnPrint"), QStringLiteral("打印"));
    QToolButton* pdf = addButton(QStringLiteral("btnPdf"), QStringLiteral("保存PDF"));
    QToolButton* xlsx = addButton(QStringLiteral("btnXlsx"), QStringLiteral("导出Excel"));
    QToolButton* pictures = addButton(QStringLiteral("btnPictures"), QStringLiteral("导出图片"));
    QToolButton* html = addButton(QStringLiteral("btnHtml"), QStringLiteral("导出网页"));
    m_txtButton = addButton(QStringLiteral("btnTxt"), QStringLiteral("导出文本"));
    m_csvButton = addButton(QStringLiteral("btnCsv"), QStringLiteral("导出CSV"));
    // Text and CSV exports stay hidden until setExportRows supplies a model.
    m_txtButton->setVisible(false);
    m_csvButton->setVisible(false);
    m_pageSetupButton = addButton(QStringLiteral("btnPageSetup"), QStringLiteral("页面设置"));
    // Page setup stays disabled until setRepreparer installs something that can rebuild the
    // report.
    m_pageSetupButton->setEnabled(false);
    QToolButton* close = addButton(QStringLiteral("btnClose"), QStringLiteral("退出"));
    for (QWidget* w : std::initializer_list<QWidget*>{first, prior, m_pageLabel, next, last, m_zoomBox, printButton,
                                                      pdf, xlsx, pictures, html, m_txtButton, m_csvButton, m_pageSetupButton, close})
        bar->addWidget(w);
    bar->addStretch();

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("pageScroll"));
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_view = new PageView;
    m_scroll->setWidget(m_view);
    layout->addWidget(m_scroll);

    connect(first, &QToolButton::clicked, this, [this] { showPage(0); });
    connect(prior, &QToolButton::clicked, this, [this] { showPage(m_page - 1); });
    connect(next, &QToolButton::clicked, this, [this] { showPage(m_page + 1); });
    connect(last, &QToolButton::clicked, this, [this] { showPage(pageCount() - 1); });
    connect(m_zoomBox, &QComboBox::activated, this, &PreviewWindow::zoomChosen);
    connect(printButton, &QToolButton::clicked, this, &PreviewWindow::print);
    connect(pdf, &QToolButton::clicked, this, [this] {
        const QString f = QFileDialog::getSaveFileName(this, QStringLiteral("保存PDF"), QString(), QStringLiteral("PDF (*.pdf)"));
        if (!f.isEmpty())
            savePdf(f);
    });
    connect(xlsx, &QToolButton::clicked, this, [this] {
        const QString f = QFileDialog::getSaveFileName(this, QStringLiteral("导出Excel"), QString(), QStringLiteral("Excel (*.xlsx)"));
        if (!f.isEmpty())
            exportXlsx(f);
    });
    connect(pictures, &QToolButton::clicked, this, &PreviewWindow::askAndExportPictures);
    connect(html, &QToolButton::clicked, this, &PreviewWindow::askAndExportHtml);
    connect(m_txtButton, &QToolButton::clicked, this, [this] { askAndExportRows(GridExport::Format::Txt); });
    connect(m_csvButton, &QToolButton::clicked, this, [this] { askAndExportRows(GridExport::Format::Csv); });
    connect(m_pageSetupButton, &QToolButton::clicked, this, &PreviewWindow::pageSetup);
    connect(close, &QToolButton::clicked, this, &QDialog::accept);
    // Picks 100%; setting the index does not emit activated, so the view keeps its own starting
    // zoom of 1.0, which matches.
    m_zoomBox->setCurrentIndex(2);
    refresh();
    // Objects that print as marked boxes are named once, in one message, as the preview opens.
    if (!m_report.problems.isEmpty())
        Msg::box(QStringLiteral("信息提示"), m_report.problems.join(QLatin1Char('\n')), Msg::Ok, Msg::Icon::Warning);
}

QToolButton* PreviewWindow::addButton(const QString& name, const QString& text)
{
    auto* b = new QToolButton(this);
    b->setObjectName(name);
    b->setText(text);
    // Keeps focus off the tool bar, so paging keys reach the dialog's keyPressEvent.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

void PreviewWindow::setRepreparer(Repreparer repreparer)
{
    m_repreparer = std::move(repreparer);
    // An empty function disables the button again.
    m_pageSetupButton->setEnabled(bool(m_repreparer));
}

int PreviewWindow::preview(const Report::Template& t, Dataset& rows, const QVariantMap& variables, QWidget* parent,
                           RowExports exports)
{
    // Preparing moves the dataset, so the current record is noted here and restored before and
    // after the dialog runs.
    const int row = rows.active() ? rows.recNo() : -1;
    Report::DatasetCursor cursor(rows);
    PreviewWindow w(ReportEngine::prepare(t, cursor, variables), parent);
    // Template and variables are captured by value, rows by reference; the dataset must outlive
    // the window, which holds while w is a local here.
    w.setRepreparer([t, &rows, variables](const Report::PageSetup& page) {
        Report::Template changed = t;
        changed.page = page;
        Report::DatasetCursor again(rows);
        return ReportEngine::prepare(changed, again, variables);
    });
    DatasetModel exportRows(&rows);
    // The row model is loaded only when text and CSV exports are asked for.
    if (exports == RowExports::TextAndCsv) {
        exportRows.reload();
        w.setExportRows(&exportRows);
    }
    if (row >= 0)
        rows.moveTo(row);
    const int result = Modal::exec(w);
    if (row >= 0 && rows.active())
        rows.moveTo(row);
    return result;
}

void PreviewWindow::setExportRows(const QAbstractItemModel* rows)
{
    m_exportRows = rows;
    // Passing null hides both buttons again.
    m_txtButton->setVisible(rows != nullptr);
    m_csvButton->setVisible(rows != nullptr);
}

void PreviewWindow::showPage(int index)
{
    // Clamps to the page range: with 5 pages, 7 becomes 4 and -1 becomes 0; with no pages it stays
    // 0.
    m_page = qBound(0, index, qMax(0, pageCount() - 1));
    refresh();
    m_scroll->verticalScrollBar()->setValue(0);
}

double PreviewWindow::zoom() const
{
    return m_view->zoom();
}

void PreviewWindow::setZoom(double zoom)
{
    m_view->setZoom(zoom);
}

void PreviewWindow::fitPage()
{
    // Keeps 24 pixels of the viewport free. Example: an 800x600 viewport and a 2100x2970 page give
    // min(776/793.7, 576/1122.5), about 0.51, so height decides.
    const QSize area = m_scroll->viewport()->size() - QSize(24, 24);
    const QSize page = m_report.page.pageSize();
    setZoom(qMin(area.width() / (page.width() * 96.0 / 254.0), area.height() / (page.height() * 96.0 / 254.0)));
}

void PreviewWindow::fitWidth()
{
    const int width = m_scroll->viewport()->width() - 24;
    // Width alone decides, taken from the page setup rather than from the page shown.
    setZoom(width / (m_report.page.pageSize().width() * 96.0 / 254.0));
}

void PreviewWindow::zoomChosen(int index)
{
    const double z = m_zoomBox->itemData(index).toDouble();
    // Positive data is a fixed zoom, 0 fits the whole page, and a negative value fits the width.
    if (z > 0)
        setZoom(z);
    else if (z == 0)
        fitPage();
    else
        fitWidth();
}

void PreviewWindow::refresh()
{
    // With no pages the view gets null and the label reads 0 / 0.
    m_view->setPage(pageCount() ? &m_report.pages[m_page] : nullptr);
    m_pageLabel->setText(QStringLiteral("第 %1 / %2 页").arg(pageCount() ? m_page + 1 : 0).arg(pageCount()));
}

void PreviewWindow::failed(const QString& error)
{
    Msg::box(QStringLiteral("信息提示"), error, Msg::Ok, Msg::Icon::Warning);
}

// Each export helper returns whether it wrote, and on failure shows the error before returning
// false.
bool PreviewWindow::savePdf(const QString& path)
{
    QString error;
    if (ReportEngine::writePdf(m_report, path, &error))
        return true;
    failed(error);
    return false;
}

bool PreviewWindow::exportXlsx(const QString& path)
{
    QString error;
    if (ReportEngine::exportXlsx(m_report, path, &error))
        return true;
    failed(error);
    return false;
}

bool PreviewWindow::exportPictures(const QString& path, Report::PageExporter::PictureFormat format)
{
    QString error;
    QStringList written;
    if (Report::PageExporter::writePictures(m_report, path, format, &written, &error))
        return true;
    failed(error);
    return false;
}

bool PreviewWindow::exportHtml(const QString& path)
{
    QString error;
    if (Report::PageExporter::writeHtml(m_report, path, &error))
        return true;
    failed(error);
    return false;
}

void PreviewWindow::askAndExportPictures()
{
    const QString png = QStringLiteral("PNG 图片 (*.png)");
    const QString jpeg = QStringLiteral("JPEG 图片 (*.jpg *.jpeg)");
    QString filter = png;
    QString chosen = QFileDialog::getSaveFileName(this, QStringLiteral("导出图片（每页一个文件）"), QString(),
                                                  png + QStringLiteral(";;") + jpeg, &filter);
    if (chosen.isEmpty())
        return;
    // The filter chosen in the dialog decides the format; a name whose suffix does not match gets
    // one, so "report" under JPEG becomes "report.jpg", while "a.JPEG" is kept because the suffix
    // is compared in lower case.
    const bool isJpeg = filter == jpeg;
    const QString suffix = QFileInfo(chosen).suffix().toLower();
    if (isJpeg ? suffix != QLatin1String("jpg") && suffix != QLatin1String("jpeg") : suffix != QLatin1String("png"))
        chosen += isJpeg ? QStringLiteral(".jpg") : QStringLiteral(".png");
    exportPictures(chosen, isJpeg ? Report::PageExporter::PictureFormat::Jpeg : Report::PageExporter::PictureFormat::Png);
}

void PreviewWindow::askAndExportHtml()
{
    QString chosen = QFileDialog::getSaveFileName(this, QStringLiteral("导出网页"), QString(), QStringLiteral("网页 (*.html *.htm)"));
    if (chosen.isEmpty())
        return;
    const QString suffix = QFileInfo(chosen).suffix().toLower();
    // Only .html or .htm is kept as typed; anything else gets .html appended.
    if (suffix != QLatin1String("html") && suffix != QLatin1String("htm"))
        chosen += QStringLiteral(".html");
    exportHtml(chosen);
}

bool PreviewWindow::exportRows(const QString& path, GridExport::Format f)
{
    // Without a row model this fails silently, with no message.
    if (!m_exportRows)
        return false;
    const QString error = GridExport::write(*m_exportRows, path, f);
    if (error.isEmpty())
        return true;
    failed(error);
    return false;
}

void PreviewWindow::askAndExportRows(GridExport::Format f)
{
    const bool text = f == GridExport::Format::Txt;
    const QString chosen = QFileDialog::getSaveFileName(this, text ? QStringLiteral("导出文本") : QStringLiteral("导出CSV"), QString(),
                                                        GridExport::filter(f));
    if (!chosen.isEmpty())
        exportRows(GridExport::withExtension(chosen, f), f);
}

void PreviewWindow::print()
{
    QString error;
    // A failure that comes with an empty error shows no message.
    if (!ReportPrinter::printReport(m_report, true, this, &error) && !error.isEmpty())
        failed(error);
}

void PreviewWindow::pageSetup()
{
    if (!m_repreparer)
        return;
    PageSetupDialog dialog(m_report.page, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The whole prepared report is replaced; the page count may shrink, so the index is clamped,
    // e.g. index 8 of 10 pages becomes 5 when only 6 remain.
    m_report = m_repreparer(dialog.setup());
    m_page = qMin(m_page, qMax(0, pageCount() - 1));
    refresh();
}

void PreviewWindow::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Runs once, on the first show of a report that has pages.
    if (m_shown || !pageCount())
        return;
    m_shown = true;
    // Width lacking for the page plus a vertical scroll bar: a view of 814, a viewport of 760 and
    // a 17-pixel bar leave 71 pixels missing.
    const int missing = m_view->sizeHint().width() - m_scroll->viewport()->width()
        + m_scroll->verticalScrollBar()->sizeHint().width();
    if (missing <= 0)
        return;
    const QScreen* s = screen();
    // With no screen, room is 0, so the branch below that reads the screen is never taken.
    const int room = s ? s->availableGeometry().width() - frameGeometry().width() : 0;
    // When the screen has room, the window widens, then shifts left if its right edge would leave
    // the screen.
    if (missing <= room) {
        resize(width() + missing, height());
        if (frameGeometry().right() > s->availableGeometry().right())
            move(qMax(s->availableGeometry().left(), s->availableGeometry().right() - frameGeometry().width()), y());
        return;
    }
    resize(width() + qMax(0, room), height());
    // Applies the new size now so fitWidth reads the widened viewport.
    layout()->activate();
    // Otherwise the window grows as far as the screen allows, and the zoom box switches to page
    // width so it matches the fitted zoom.
    m_zoomBox->setCurrentIndex(m_zoomBox->findData(-1.0));
    fitWidth();
}

void PreviewWindow::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_PageDown: showPage(m_page + 1); return;
    case Qt::Key_PageUp: showPage(m_page - 1); return;
    case Qt::Key_Home: showPage(0); return;
    case Qt::Key_End: showPage(pageCount() - 1); return;
    // Other keys go to QDialog, so Escape still closes the window.
    default: QDialog::keyPressEvent(e);
    }
}
