#pragma once
#include "platform/report/reportcursor.h"
#include "platform/report/pageexporter.h"
#include "platform/report/reportpage.h"
#include "platform/ui/gridexport.h"

#include <QDialog>
#include <functional>

class Dataset;
class PageView;
class QAbstractItemModel;
class QComboBox;
class QLabel;
class QScrollArea;
class QToolButton;

// The preview of a prepared report: page through it, zoom, print (with the print dialog),
// save it as PDF, export it to Excel, as pictures (a PNG or JPEG file per page) or as a web
// page (HTML), and change the page setup (the report is then prepared
// again through the repreparer; without one the page setup command is disabled). Given the
// rows the report prints, it also exports them as text and CSV (the grids' own export). Objects
// of the report that print as marked boxes are named in one message as the window opens.
class PreviewWindow : public QDialog {
    Q_OBJECT
public:
    using Repreparer = std::function<Report::PreparedReport(const Report::PageSetup&)>;
    explicit PreviewWindow(const Report::PreparedReport& report, QWidget* parent = nullptr);
    void setRepreparer(Repreparer repreparer);

    // The text and CSV exports of the print forms.
    enum class RowExports { No, TextAndCsv };
    // Prepares the template from the dataset's rows and shows the preview modally; page setup
    // prepares it again from the first row. With TextAndCsv the preview also exports those rows
    // as text and CSV. The dataset's current row stays where it was. Returns the dialog's result.
    static int preview(const Report::Template& t, Dataset& rows, const QVariantMap& variables = {},
                       QWidget* parent = nullptr, RowExports exports = RowExports::No);
    // The rows the text and CSV exports write (their buttons are shown only with rows); the
    // model must outlive the window.
    void setExportRows(const QAbstractItemModel* rows);

    const Report::PreparedReport& report() const { return m_report; }
    int pageCount() const { return int(m_report.pages.size()); }
    int currentPage() const { return m_page; }  // 0-based
    void showPage(int index);
    double zoom() const;
    void setZoom(double zoom);
    // Zooms so that the whole page, or its width, fits the window.
    void fitPage();
    void fitWidth();

    // The commands behind the buttons (the buttons ask for the file name first); failures are
    // shown in a message box.
    bool savePdf(const QString& path);
    bool exportXlsx(const QString& path);
    // Every page as `path` with its page number ("报表.png": "报表_1.png", ...).
    bool exportPictures(const QString& path, Report::PageExporter::PictureFormat format);
    bool exportHtml(const QString& path);
    // Writes the export rows as text (Txt) or CSV (Csv); false, shown, when nothing was written.
    bool exportRows(const QString& path, GridExport::Format f);
    void print();
    void pageSetup();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    // The first showing: a page wider than the window widens it (within the screen); one wider
    // than the screen is shown at its width.
    void showEvent(QShowEvent* e) override;

private:
    QToolButton* addButton(const QString& name, const QString& text);
    void zoomChosen(int index);
    void refresh();
    void failed(const QString& error);
    void askAndExportRows(GridExport::Format f);
    void askAndExportPictures();
    void askAndExportHtml();
    bool m_shown = false;

    Report::PreparedReport m_report;
    Repreparer m_repreparer;
    int m_page = 0;
    PageView* m_view;
    QScrollArea* m_scroll;
    QLabel* m_pageLabel;
    QComboBox* m_zoomBox;
    QToolButton* m_pageSetupButton = nullptr;
    QToolButton* m_txtButton = nullptr;
    QToolButton* m_csvButton = nullptr;
    const QAbstractItemModel* m_exportRows = nullptr;
};
