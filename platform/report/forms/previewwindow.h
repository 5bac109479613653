#pragma once
#include "platform/report/reportcursor.h"
#include "platform/report/reportpage.h"

#include <QDialog>
#include <functional>

class PageView;
class QComboBox;
class QLabel;
class QScrollArea;
class QToolButton;

// The preview of a prepared report: page through it, zoom, print (with the print dialog),
// save it as PDF, export it to Excel, and change the page setup (the report is then prepared
// again through the repreparer; without one the page setup command is disabled).
class PreviewWindow : public QDialog {
    Q_OBJECT
public:
    using Repreparer = std::function<Report::PreparedReport(const Report::PageSetup&)>;
    explicit PreviewWindow(const Report::PreparedReport& report, QWidget* parent = nullptr);
    void setRepreparer(Repreparer repreparer);

    // Prepares the template from the cursor's rows and shows the preview modally; page setup
    // prepares it again from the first row. Returns the dialog's result.
    static int preview(const Report::Template& t, Report::Cursor& cursor, const QVariantMap& variables,
                       QWidget* parent = nullptr);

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
    void print();
    void pageSetup();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    QToolButton* addButton(const QString& name, const QString& text);
    void zoomChosen(int index);
    void refresh();
    void failed(const QString& error);

    Report::PreparedReport m_report;
    Repreparer m_repreparer;
    int m_page = 0;
    PageView* m_view;
    QScrollArea* m_scroll;
    QLabel* m_pageLabel;
    QComboBox* m_zoomBox;
    QToolButton* m_pageSetupButton = nullptr;
};
