// The report windows, offscreen: the designer adds a field object, moves it with the mouse and
// the keys, edits it and saves, and the saved file holds it at its place; unsaved changes are
// asked about; the preview pages through a report, zooms, saves and prints PDF pages, exports
// them as pictures and a web page, exports the rows it is given as text and CSV, and prepares
// again after a page setup. A report's dialog page asks its values before the run (they become
// the report's variables), says once when it is damaged, and is edited in the designer.
#include "tests/platform/report/reportfixture.h"

#include "platform/report/forms/designcanvas.h"
#include "platform/report/forms/designer.h"
#include "platform/report/forms/dialogform.h"
#include "platform/report/forms/dialogpageeditor.h"
#include "platform/report/forms/pagesetupdialog.h"
#include "platform/report/forms/pageview.h"
#include "platform/report/forms/previewwindow.h"
#include "platform/report/forms/reportprinter.h"
#include "platform/report/memorycursor.h"
#include "platform/report/reportengine.h"
#include "platform/report/templateio.h"
#include "platform/ui/modal.h"
#include "tests/testkit/boxes.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QScreen>
#include <QScrollBar>
#include <QScrollArea>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QToolButton>
#include <QtTest>

using namespace Report;

// The report windows are driven through their widgets' object names, and each test then checks the
// Template or PreparedReport that the windows change. The helpers load a template and make rows.
class TstReportForms : public QObject {
    Q_OBJECT
private slots:
    void designerPlacesFieldAndSaves();
    void designerAsksBeforeLosingChanges();
    void designerBandOrder();
    void designerKeepsObjectsInTheirBand();
    void designerAddsEveryKindOfObject();
    void designerLeavesAnUnknownObjectAlone();
    void previewNamesObjectsThatCannotPrint();
    void previewPages();
    void previewShowsThePageWidth_data();
    void previewShowsThePageWidth();
    void previewPageSetupPreparesAgain();
    void previewExportsRowsAsTextAndCsv();
    void printPageRange();
    void printIntoPdfFolder();
    void dialogPageAsksTheVariables();
    void damagedDialogPageIsSaidOnce_data();
    void damagedDialogPageIsSaidOnce();
    void designerEditsTheDialogPage();

private:
    // Loads list.rls from REPORT_GOLDEN_DIR. A load failure stops the whole run with qFatal,
    // because every test needs the template. A non-empty copyTo becomes the template's file name,
    // so a save writes there and not over list.rls.
    static Template listTemplate(const QString& copyTo = QString());
    // Builds `count` rows in the column order of kFields.
    static QVector<QVariantList> rows(int count);
};

namespace {
// Field names in the same order as the columns that rows() fills.
const QStringList kFields = {"货名", "车号", "净重", "备注"};

// Clicks the tool button found by its object name. A missing button fails the test with that name
// as the message.
void click(QWidget* parent, const char* button)
{
    auto* b = parent->findChild<QToolButton*>(QLatin1String(button));
    QVERIFY2(b, button);
    QTest::mouseClick(b, Qt::LeftButton);
}

// Index of the first band of `type`, or -1 when the template has none.
int bandIndex(const Template& t, BandType type)
{
    for (int i = 0; i < t.bands.size(); ++i)
        if (t.bands[i].type == type)
            return i;
    return -1;
}
}

Template TstReportForms::listTemplate(const QString& copyTo)
{
    Template t;
    QString error;
    if (!ReportEngine::loadTemplate(QStringLiteral(REPORT_GOLDEN_DIR "/list.rls"), &t, &error))
        qFatal("%s", qPrintable(error));
    if (!copyTo.isEmpty())
        t.fileName = copyTo;
    return t;
}

QVector<QVariantList> TstReportForms::rows(int count)
{
    QVector<QVariantList> data;
    for (int i = 0; i < count; ++i)
        data << QVariantList{"煤", QStringLiteral("苏A%1").arg(10000 + i), 10.0 + i, QString()};
    return data;
}

// Fields are placed, moved and sized, and the saved file holds them where the designer left them.
void TstReportForms::designerPlacesFieldAndSaves()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("明细.rls"));
    Template t = listTemplate(file);
    // The designer edits `t` in place, so the checks read `t` directly after each mouse or key
    // action.
    Designer designer(&t, kFields, {"dwmc"});
    designer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&designer));
    QCOMPARE(designer.findChild<QListWidget*>("fieldList")->count(), kFields.size());
    QCOMPARE(designer.findChild<QListWidget*>("variableList")->item(0)->text(), QStringLiteral("dwmc"));

    DesignCanvas* canvas = designer.canvas();
    const int detail = bandIndex(t, BandType::Detail);
    // The band is selected with no object (-1), so the added field goes on that band.
    canvas->select(detail, -1);
    // Double-click on the field list puts "[备注]" on the selected band, right of its objects.
    QListWidget* fields = designer.findChild<QListWidget*>("fieldList");
    const QRect item = fields->visualItemRect(fields->item(3));
    // The single click makes the item current before the double-click adds it.
    QTest::mouseClick(fields->viewport(), Qt::LeftButton, {}, item.center());
    QTest::mouseDClick(fields->viewport(), Qt::LeftButton, {}, item.center());
    const int object = canvas->selectedObject();
    // The new object is appended last in the band and becomes the selected one.
    QCOMPARE(object, t.bands[detail].objects.size() - 1);
    QCOMPARE(t.bands[detail].objects[object].text, QStringLiteral("[备注]"));
    const QRect placed = t.bands[detail].objects[object].rect;
    QCOMPARE(placed.topLeft(), QPoint(1200, 0));

    // Drag it 76 pixels right and 10 down (200 and 26 units at 100%; snapped to 1 mm): it stops
    // at the foot of its 7 mm band (6 mm high, so 1 mm down).
    const QPoint from = canvas->objectRect(detail, object).center();
    const QPoint to = from + QPoint(76, 10);
    QTest::mousePress(canvas, Qt::LeftButton, {}, from);
    QTest::mouseMove(canvas, from + QPoint(30, 5));
    QTest::mouseMove(canvas, to);
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, to);
    // x is 1200 + 200 = 1400. The 26 units of y would snap to 30, but a 60-unit object in a
    // 70-unit band stops at 10.
    QCOMPARE(t.bands[detail].objects[object].rect.topLeft(), QPoint(1400, 10));
    // Keys: one mm left, Shift+Right widens by one mm.
    QTest::keyClick(canvas, Qt::Key_Left);
    QTest::keyClick(canvas, Qt::Key_Right, Qt::ShiftModifier);
    // Left moves x from 1400 to 1390. Shift+Right adds 10 to the width and leaves x alone.
    QCOMPARE(t.bands[detail].objects[object].rect, QRect(1390, 10, placed.width() + 10, placed.height()));
    // The property grid shows millimetres: 1390 units / 10 = 139.0.
    QCOMPARE(designer.findChild<QDoubleSpinBox*>("objectX")->value(), 139.0);

    designer.findChild<QPlainTextEdit*>("objectText")->setPlainText(QStringLiteral("备注：[备注]"));
    // 5.0 mm is 50 units, the height checked after loading.
    designer.findChild<QDoubleSpinBox*>("objectHeight")->setValue(5.0);
    QVERIFY(designer.isModified());
    click(&designer, "btnSave");
    // Saving clears the modified flag.
    QVERIFY(!designer.isModified());

    Template saved;
    QString error;
    QVERIFY2(ReportEngine::loadTemplate(file, &saved, &error), qPrintable(error));
    const Object& o = saved.bands[detail].objects.last();
    QCOMPARE(o.text, QStringLiteral("备注：[备注]"));
    QCOMPARE(o.rect, QRect(1390, 10, placed.width() + 10, 50));
    // The whole template survives the round trip, not only the object checked above.
    QVERIFY(saved == t);
    designer.close();
}

void TstReportForms::designerAsksBeforeLosingChanges()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("a.rls"));
    Template t = listTemplate(file);
    Designer designer(&t, kFields, {});
    designer.show();
    // Adding an object marks the designer modified, so closing it asks.
    designer.addObject(ObjectKind::Line);
    const QString question = QStringLiteral("报表格式已修改，是否保存？");
    {
        ScriptedBoxes boxes;
        boxes.expect(question, Msg::Cancel);
        // Cancel on the question keeps the designer open and saves nothing.
        designer.reject();
        VERIFY_BOXES(boxes);
        QVERIFY(designer.isVisible());
    }
    {
        ScriptedBoxes boxes;
        boxes.expect(question, Msg::Yes);
        // Yes saves and then closes. The file loaded below proves the save.
        click(&designer, "btnClose");
        VERIFY_BOXES(boxes);
        QVERIFY(!designer.isVisible());
    }
    Template saved;
    QString error;
    QVERIFY2(ReportEngine::loadTemplate(file, &saved, &error), qPrintable(error));
    QCOMPARE(saved.bands[bandIndex(saved, BandType::Detail)].objects.last().kind, ObjectKind::Line);
}

// Dragging, typed positions and a lower band keep an object inside its band and the
// printable width; otherwise it vanishes from the canvas and prints over the next bands.
void TstReportForms::designerKeepsObjectsInTheirBand()
{
    // No copyTo is given here, and nothing in this test saves.
    Template t = listTemplate();
    Designer designer(&t, kFields, {});
    designer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&designer));
    DesignCanvas* canvas = designer.canvas();
    const int detail = bandIndex(t, BandType::Detail);
    canvas->select(detail, -1);
    const int object = designer.addField(QStringLiteral("备注"));
    // The printable width in 0.1 mm units, the right limit for every object.
    const int width = t.page.printableRect().width();
    // Object coordinates are relative to the band, so its top left is (0, 0) and its height is the
    // bottom limit.
    auto inside = [&] {
        const Band& b = t.bands[detail];
        const QRect r = b.objects[object].rect;
        return r.x() >= 0 && r.y() >= 0 && r.x() + r.width() <= width && r.y() + r.height() <= b.height;
    };
    const QPoint from = canvas->objectRect(detail, object).center();
    // 2000 and 400 pixels lie far past the band's foot and the page's right edge.
    const QPoint to = from + QPoint(2000, 400);
    QTest::mousePress(canvas, Qt::LeftButton, {}, from);
    QTest::mouseMove(canvas, from + QPoint(30, 5));
    QTest::mouseMove(canvas, to);
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, to);
    QVERIFY2(inside(), qPrintable(QStringLiteral("%1,%2").arg(t.bands[detail].objects[object].rect.x()).arg(t.bands[detail].objects[object].rect.y())));
    // The object ends exactly on the band's foot: it is held at the limit, not left where it was.
    QCOMPARE(t.bands[detail].objects[object].rect.y() + t.bands[detail].objects[object].rect.height(), t.bands[detail].height);
    // Thirty Down presses in a row cannot push it out either.
    for (int i = 0; i < 30; ++i)
        QTest::keyClick(canvas, Qt::Key_Down);
    QVERIFY(inside());

    // A typed 500 mm is pulled back into the band.
    designer.findChild<QDoubleSpinBox*>("objectY")->setValue(500.0);
    QVERIFY(inside());
    // QTRY_COMPARE waits until the spin box shows the held position in millimetres, y / 10.
    QTRY_COMPARE(designer.findChild<QDoubleSpinBox*>("objectY")->value(),
                 t.bands[detail].objects[object].rect.y() / 10.0);

    canvas->select(detail, -1);
    // A 3 mm band is 30 units. Every object already in the band, the added field included, must
    // fit inside those 30 units.
    designer.findChild<QDoubleSpinBox*>("bandHeight")->setValue(3.0);
    QCOMPARE(t.bands[detail].height, 30);
    for (int i = 0; i < t.bands[detail].objects.size(); ++i) {
        const QRect r = t.bands[detail].objects[i].rect;
        QVERIFY2(r.y() >= 0 && r.y() + r.height() <= 30, qPrintable(QString::number(i)));
    }

    // A line drawn right to left stays one, inside the band.
    Template lines = Template::emptyLayout(QString());
    Object rule;
    rule.kind = ObjectKind::Line;
    // A horizontal line at y 90 that runs 800 units to the left of x 2500.
    rule.rect = QRect(2500, 90, -800, 0);
    lines.bands[0].objects << rule;
    // Returns true because an object was changed.
    QVERIFY(lines.keepObjectsInBands());
    // Its start moves to the printable width and the band's foot. The width stays -800, so the
    // line still runs leftward.
    QCOMPARE(lines.bands[0].objects[0].rect, QRect(lines.page.printableRect().width(), lines.bands[0].height, -800, 0));
    // A second call finds nothing to change and returns false.
    QVERIFY(!lines.keepObjectsInBands());
}

// New bands take their place by type, and variables ignore case.
void TstReportForms::designerBandOrder()
{
    Template t = listTemplate();
    Designer designer(&t, kFields, {});
    // A report footer goes between Summary and PageFooter, and its index is returned.
    const int at = designer.addBand(BandType::ReportFooter);
    QCOMPARE(t.bands[at - 1].type, BandType::Summary);
    QCOMPARE(t.bands[at + 1].type, BandType::PageFooter);
    // A report header always goes first, at index 0.
    QCOMPARE(designer.addBand(BandType::ReportHeader), 0);
    // Removes the header just added, so PageHeader is first again.
    designer.deleteBand();
    QCOMPARE(t.bands.first().type, BandType::PageHeader);
    designer.addVariable(QStringLiteral("dwmc"));
    designer.addVariable(QStringLiteral("DWMC"));
    // "DWMC" matches "dwmc" whatever the case, so the list keeps a single entry.
    QCOMPARE(t.variables, QStringList{"dwmc"});
    ScriptedBoxes boxes;
    // No closes without saving, and the template still names list.rls.
    boxes.expect(QStringLiteral("报表格式已修改，是否保存？"), Msg::No);
    designer.reject();
    VERIFY_BOXES(boxes);
}

// The width is in 0.1 mm. Only the A4 row must open at 100%. The wider tickets must still show
// their whole width.
void TstReportForms::previewShowsThePageWidth_data()
{
    QTest::addColumn<int>("width"); // 0.1 mm
    QTest::addColumn<bool>("atFullSize");
    QTest::newRow("A4 portrait: 100%") << 2100 << true;
    QTest::newRow("a wide ticket") << 2410 << false;
    QTest::newRow("a ticket wider than the screen") << 4000 << false;
}

// The preview opens showing the page's whole width: a ticket wider than the window widens it or,
// where the screen is too narrow, is shown at its width instead of being cut at the right.
void TstReportForms::previewShowsThePageWidth()
{
    QFETCH(int, width);
    QFETCH(bool, atFullSize);
    Template t = listTemplate();
    t.page.width = width;
    // Portrait, so the width set above stays the page's width.
    t.page.orientation = Orientation::Portrait;
    MemoryCursor cursor(kFields, rows(3));
    PreviewWindow preview(ReportEngine::prepare(t, cursor, {}));
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    // Lets the window lay out its scroll area before the scroll bar is read.
    QCoreApplication::processEvents();
    auto* scroll = preview.findChild<QScrollArea*>(QStringLiteral("pageScroll"));
    QVERIFY(scroll);
    // A maximum of 0 means nothing lies to the right of the view: the whole width is shown.
    QCOMPARE(scroll->horizontalScrollBar()->maximum(), 0);
    if (atFullSize)
        QCOMPARE(preview.zoom(), 1.0);
}

// 60 rows make at least three pages. The buttons go through the pages and stop at either end.
void TstReportForms::previewPages()
{
    MemoryCursor cursor(kFields, rows(60));
    PreviewWindow preview(ReportEngine::prepare(listTemplate(), cursor, {}));
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    const int pages = preview.pageCount();
    QVERIFY(pages >= 3);
    auto* label = preview.findChild<QLabel*>("pageLabel");
    // The label counts from 1 while currentPage() counts from 0.
    QCOMPARE(label->text(), QStringLiteral("第 1 / %1 页").arg(pages));
    click(&preview, "btnNext");
    QCOMPARE(preview.currentPage(), 1);
    click(&preview, "btnLast");
    // Next on the last page stays on the last page.
    click(&preview, "btnNext");
    QCOMPARE(preview.currentPage(), pages - 1);
    QCOMPARE(label->text(), QStringLiteral("第 %1 / %1 页").arg(pages));
    click(&preview, "btnPrior");
    QCOMPARE(preview.currentPage(), pages - 2);
    click(&preview, "btnFirst");
    // Prior on the first page stays at 0.
    click(&preview, "btnPrior");
    QCOMPARE(preview.currentPage(), 0);

    PageView* view = preview.findChild<PageView*>("pageView");
    const QSize at100 = view->size();
    auto* zoom = preview.findChild<QComboBox*>("zoomBox");
    zoom->setCurrentIndex(zoom->findText(QStringLiteral("200%")));
    // setCurrentIndex does not emit activated, so the signal is sent by hand, as a user's choice
    // would send it.
    emit zoom->activated(zoom->currentIndex());
    QCOMPARE(preview.zoom(), 2.0);
    // More than 1.9 times the 100% width leaves room for rounding and margins.
    QVERIFY(view->width() > at100.width() * 19 / 10);
    // "整页" fits a whole page, which is smaller than 200% here.
    zoom->setCurrentIndex(zoom->findText(QStringLiteral("整页")));
    emit zoom->activated(zoom->currentIndex());
    QVERIFY(preview.zoom() < 2.0);

    QTemporaryDir dir;
    QVERIFY(preview.savePdf(dir.filePath(QStringLiteral("a.pdf"))));
    QVERIFY(QFileInfo(dir.filePath(QStringLiteral("a.pdf"))).size() > 0);
    ScriptedBoxes boxes;
    // The message must begin with this text and the path. The "no" folder does not exist.
    boxes.expectPrefix(QStringLiteral("无法写入文件 ") + dir.filePath(QStringLiteral("no/a.xlsx")));
    QVERIFY(!preview.exportXlsx(dir.filePath(QStringLiteral("no/a.xlsx"))));
    VERIFY_BOXES(boxes);
    // This preview was given no re-preparer, unlike the one in previewPageSetupPreparesAgain.
    QVERIFY(!preview.findChild<QToolButton*>("btnPageSetup")->isEnabled());

    // pictures, one per page, and a web page; a folder that is not there is said
    QVERIFY(preview.findChild<QToolButton*>("btnPictures")->isVisible());
    QVERIFY(preview.findChild<QToolButton*>("btnHtml")->isVisible());
    // The pictures take the given name with _1 … _N before the extension, one per page.
    QVERIFY(preview.exportPictures(dir.filePath(QStringLiteral("p.jpg")), PageExporter::PictureFormat::Jpeg));
    QVERIFY(QImage(dir.filePath(QStringLiteral("p_%1.jpg").arg(pages))).width() > 0);
    // No picture beyond the last page is written.
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("p_%1.jpg").arg(pages + 1))));
    QVERIFY(preview.exportHtml(dir.filePath(QStringLiteral("p.html"))));
    QVERIFY(QFileInfo(dir.filePath(QStringLiteral("p.html"))).size() > 0);
    ScriptedBoxes failing;
    // One message per export is expected: the pictures stop at the first file, p_1.png.
    failing.expectPrefix(QStringLiteral("无法写入文件 ") + dir.filePath(QStringLiteral("no/p_1.png")));
    failing.expectPrefix(QStringLiteral("无法写入文件 ") + dir.filePath(QStringLiteral("no/p.html")));
    QVERIFY(!preview.exportPictures(dir.filePath(QStringLiteral("no/p.png")), PageExporter::PictureFormat::Png));
    QVERIFY(!preview.exportHtml(dir.filePath(QStringLiteral("no/p.html"))));
    VERIFY_BOXES(failing);
}

// The print forms' preview writes the rows it prints as text and CSV through the grids' export;
// without rows the two commands are not offered, and a file that cannot be written is never
// reported as written.
void TstReportForms::previewExportsRowsAsTextAndCsv()
{
    // No export rows are given at first, so both commands stay hidden and exportRows writes no
    // file.
    MemoryCursor cursor(kFields, rows(3));
    PreviewWindow preview(ReportEngine::prepare(listTemplate(), cursor, {}));
    auto* txt = preview.findChild<QToolButton*>("btnTxt");
    auto* csv = preview.findChild<QToolButton*>("btnCsv");
    QVERIFY(txt && csv);
    // isVisibleTo is used because the preview is never shown in this test.
    QVERIFY(!txt->isVisibleTo(&preview) && !csv->isVisibleTo(&preview));
    QTemporaryDir dir;
    QVERIFY(!preview.exportRows(dir.filePath(QStringLiteral("none.csv")), GridExport::Format::Csv));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("none.csv"))));

    QStandardItemModel model(0, 2);
    model.setHorizontalHeaderLabels({QStringLiteral("车号"), QStringLiteral("净重")});
    // "0012" with its leading zeros and "=1+1" are cells that a spreadsheet would otherwise read
    // as a number and a formula.
    model.appendRow({new QStandardItem(QStringLiteral("苏A001")), new QStandardItem(QStringLiteral("0012"))});
    model.appendRow({new QStandardItem(QStringLiteral("苏B,2")), new QStandardItem(QStringLiteral("=1+1"))});
    preview.setExportRows(&model);
    QVERIFY(txt->isVisibleTo(&preview) && csv->isVisibleTo(&preview));

    struct Case {
        GridExport::Format format;
        const char* file;
        QString expected;
    };
    // Both files begin with a UTF-8 byte order mark.
    const QString bom(QChar(0xFEFF));
    // The text form separates cells with tabs and writes them as they are. The CSV form quotes
    // "苏B,2" for its comma and writes "0012" and "=1+1" as ="…" with the inner quotes doubled, so
    // a spreadsheet shows them as text.
    const Case cases[] = {
        {GridExport::Format::Txt, "rows.txt", bom + QStringLiteral("车号\t净重\r\n苏A001\t0012\r\n苏B,2\t=1+1\r\n")},
        {GridExport::Format::Csv, "rows.csv",
         bom + QStringLiteral("车号,净重\r\n苏A001,\"=\"\"0012\"\"\"\r\n\"苏B,2\",\"=\"\"=1+1\"\"\"\r\n")},
    };
    for (const Case& c : cases) {
        const QString path = dir.filePath(QLatin1String(c.file));
        QVERIFY2(preview.exportRows(path, c.format), c.file);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The raw bytes are compared, the BOM and the CRLF line ends included.
        QCOMPARE(f.readAll(), c.expected.toUtf8());
    }

    ScriptedBoxes boxes;
    boxes.expectPrefix(QStringLiteral("无法写入文件 ") + dir.filePath(QStringLiteral("no/rows.txt")));
    QVERIFY(!preview.exportRows(dir.filePath(QStringLiteral("no/rows.txt")), GridExport::Format::Txt));
    VERIFY_BOXES(boxes);
}

// Page setup prepares the report again from the same template and cursor with the new page.
// Portrait needs fewer pages, and the totals still count every row.
void TstReportForms::previewPageSetupPreparesAgain()
{
    MemoryCursor cursor(kFields, rows(60));
    const Template t = listTemplate();
    PreviewWindow preview(ReportEngine::prepare(t, cursor, {}));
    // The lambda holds `t` and `cursor` by reference. Both live until the end of the test, after
    // the preview is gone.
    preview.setRepreparer([&](const PageSetup& page) {
        Template changed = t;
        changed.page = page;
        return ReportEngine::prepare(changed, cursor, {});
    });
    const int landscapePages = preview.pageCount();
    // pageSetup blocks in the dialog's own event loop. This zero-delay timer runs inside that
    // loop, finds the dialog and accepts it.
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<PageSetupDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        // Index 0 is portrait, as the check below shows.
        dialog->findChild<QComboBox*>("orientation")->setCurrentIndex(0);
        dialog->accept();
    });
    preview.pageSetup();
    QCOMPARE(preview.report().page.orientation, Orientation::Portrait);
    // A4 portrait is 2100 × 2970 in 0.1 mm.
    QCOMPARE(preview.report().pages.first().size, QSize(2100, 2970));
    QVERIFY(preview.pageCount() < landscapePages);
    // Weights 10 through 69 add up to 60×10 + (0+…+59) = 600 + 1770 = 2370. 2370 / 60 = 39.50, so
    // all 60 rows were read again.
    QCOMPARE(Fixture::texts(preview.report()).filter(QStringLiteral("合计")).value(0),
             QStringLiteral("合计：60 车 2370.00 吨 平均 39.50"));
}

void TstReportForms::printPageRange()
{
    // The test reads the PDF back with poppler's command-line tools.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("poppler-utils (pdftotext) is not installed");
    MemoryCursor cursor(kFields, rows(60));
    PreparedReport r = ReportEngine::prepare(listTemplate(), cursor, {});
    r.title = QStringLiteral("车号明细");
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("p.pdf")));
    printer.setPrintRange(QPrinter::PageRange);
    // From 2 to 2: only the second page is printed.
    printer.setFromTo(2, 2);
    QVERIFY(ReportPrinter::printTo(r, printer));
    // the file carries the report's title, as 保存PDF's does
    QCOMPARE(printer.docName(), r.title);
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), printer.outputFileName()});
    QVERIFY(info.waitForFinished(30000));
    QVERIFY2(QString::fromUtf8(info.readAllStandardOutput()).contains(QRegularExpression(QStringLiteral("Title: +车号明细\\n"))),
             qPrintable(printer.outputFileName()));
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), printer.outputFileName(), QStringLiteral("-")});
    QVERIFY(p.waitForFinished(30000));
    // pdftotext ends each page with a form feed. SkipEmptyParts drops the empty piece after the
    // last one.
    const QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    QCOMPARE(pages.size(), 1);
    // The page prints "第2页" out of the full page count, so it is the report's second page and not
    // a renumbered first.
    QVERIFY2(pages[0].contains(QStringLiteral("第2页 共%1页").arg(r.pages.size())), qPrintable(pages[0]));
    // An empty report is not printed.
    QVERIFY(!ReportPrinter::printTo(PreparedReport{}, printer));
}

// A station without a printer prints into PDF files: each print a new file, an earlier print
// never overwritten, a title that is no file name made one.
void TstReportForms::printIntoPdfFolder()
{
    // Printing into a folder that does not exist yet, through two levels.
    MemoryCursor cursor(kFields, rows(3));
    PreparedReport r = ReportEngine::prepare(listTemplate(), cursor, {});
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("print/today"));
    const struct {
        const char* title;
        const char* file;
    } prints[] = {{"20240315000001", "20240315000001-1.pdf"}, {"20240315000001", "20240315000001-2.pdf"},
                  {"a/b:c *d", "a_b_c_d-1.pdf"}, {"  ", "print-1.pdf"}, {"20240315000001", "20240315000001-3.pdf"}};
    for (const auto& p : prints) {
        r.title = QString::fromUtf8(p.title);
        QString error;
        const QString file = ReportPrinter::printToPdfFolder(r, folder, &error);
        QCOMPARE(QFileInfo(file).fileName(), QString::fromUtf8(p.file));
        // Every file lands in the given folder itself, which the first print created.
        QCOMPARE(QFileInfo(file).absolutePath(), QFileInfo(folder).absoluteFilePath());
        QVERIFY2(QFileInfo(file).size() > 0, qPrintable(error));
    }
    QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 5);
    QString error;
    // An empty report gives no file name and says why in `error`.
    QVERIFY(ReportPrinter::printToPdfFolder(PreparedReport{}, folder, &error).isEmpty());
    QVERIFY(!error.isEmpty());
    // the environment's folder takes every print that shows no dialog
    qputenv("WEYLAN_PRINT_TO", dir.filePath(QStringLiteral("env")).toUtf8());
    r.title = QStringLiteral("T");
    const bool printed = ReportPrinter::printReport(r, false);
    qunsetenv("WEYLAN_PRINT_TO");
    QVERIFY(printed);
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("env/T-1.pdf"))));
}

// Each object of the tool bar lands on the band, is moved and edited in the property grid, and
// is saved with what was set. With REPORT_DESIGNER_SHOTS naming a folder, the designer with
// each object selected is saved there as PNG pictures.
void TstReportForms::designerAddsEveryKindOfObject()
{
    // Six object kinds are added from the tool bar, placed, edited and saved. The .rmf file must
    // load back equal to what was set.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("对象.rmf"));
    Template t = Template::emptyLayout(file);
    const int detail = bandIndex(t, BandType::Detail);
    // 700 units (70 mm) give room for all six objects at the positions below.
    t.bands[detail].height = 700;
    Designer designer(&t, {"单号", "货名", "净重", "已付"}, {});
    designer.resize(1400, 800);
    designer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&designer));
    DesignCanvas* canvas = designer.canvas();
    const struct {
        const char* button;
        ObjectKind kind;
        QPoint at;   // where it is moved to (units)
    } kinds[] = {
        {"btnAddBarcode", ObjectKind::Barcode, {0, 0}},      {"btnAddChart", ObjectKind::Chart, {0, 180}},
        {"btnAddRichText", ObjectKind::RichText, {550, 0}},  {"btnAddCheckBox", ObjectKind::CheckBox, {550, 80}},
        {"btnAddDiagonal", ObjectKind::Diagonal, {900, 200}}, {"btnAddAngled", ObjectKind::Angled, {1300, 200}},
    };
    // When the variable is empty, no pictures are saved.
    const QString shots = qEnvironmentVariable("REPORT_DESIGNER_SHOTS");
    for (const auto& k : kinds) {
        canvas->select(detail, -1);
        click(&designer, k.button);
        const int index = canvas->selectedObject();
        QCOMPARE(index, t.bands[detail].objects.size() - 1);
        QCOMPARE(t.bands[detail].objects[index].kind, k.kind);
        // The spin boxes take millimetres, so `at` in 0.1 mm is divided by 10.
        designer.findChild<QDoubleSpinBox*>("objectX")->setValue(k.at.x() / 10.0);
        designer.findChild<QDoubleSpinBox*>("objectY")->setValue(k.at.y() / 10.0);
        QCOMPARE(t.bands[detail].objects[index].rect.topLeft(), k.at);
        // Moved with the keys as every object.
        QTest::keyClick(canvas, Qt::Key_Right);
        QCOMPARE(t.bands[detail].objects[index].rect.topLeft(), k.at + QPoint(10, 0));
        // Left undoes Right, so each object ends at its `at`.
        QTest::keyClick(canvas, Qt::Key_Left);
    }
    // Points at the band's objects once all six exist. It is used only before `before` copies the
    // template.
    Object* o = t.bands[detail].objects.data();
    auto select = [&](int i) { canvas->select(detail, i); };
    select(0);
    designer.findChild<QPlainTextEdit*>("objectText")->setPlainText(QStringLiteral("[单号]"));
    designer.findChild<QComboBox*>("barcodeType")->setCurrentText(QStringLiteral("qr"));
    designer.findChild<QCheckBox*>("showText")->setChecked(false);
    // The property grid writes into the object at once, without a save.
    QCOMPARE(o[0].barcodeType, QStringLiteral("qr"));
    QVERIFY(!o[0].showText);
    QCOMPARE(o[0].text, QStringLiteral("[单号]"));
    // Set back, so the saved barcode is code128 with its text shown.
    designer.findChild<QComboBox*>("barcodeType")->setCurrentText(QStringLiteral("code128"));
    designer.findChild<QCheckBox*>("showText")->setChecked(true);
    select(1);
    // The barcode type does not apply to a chart and is disabled.
    QVERIFY(!designer.findChild<QComboBox*>("barcodeType")->isEnabled());
    QComboBox* chartType = designer.findChild<QComboBox*>("chartType");
    // The stored value "line" is shown as "折线图".
    QCOMPARE(chartType->itemText(chartType->findData(QStringLiteral("line"))), QStringLiteral("折线图"));
    chartType->setCurrentIndex(chartType->findData(QStringLiteral("line")));
    QLineEdit* values = designer.findChild<QLineEdit*>("chartValues");
    values->insert(QStringLiteral("[净重]"));
    designer.findChild<QLineEdit*>("chartLabels")->insert(QStringLiteral("[货名]"));
    QCOMPARE(o[1].chartType, QStringLiteral("line"));
    QCOMPARE(o[1].chartValues, QStringLiteral("[净重]"));
    QCOMPARE(o[1].chartLabels, QStringLiteral("[货名]"));
    select(3);
    designer.findChild<QPlainTextEdit*>("objectText")->setPlainText(QStringLiteral("[已付]"));
    select(4);
    // Index 2 of this combo stands for Qt::DotLine, as the check below shows.
    designer.findChild<QComboBox*>("penStyle")->setCurrentIndex(2);
    designer.findChild<QCheckBox*>("diagonalUp")->setChecked(true);
    designer.findChild<QDoubleSpinBox*>("lineWidth")->setValue(0.8);
    QCOMPARE(o[4].penStyle, int(Qt::DotLine));
    QVERIFY(o[4].diagonalUp);
    select(5);
    designer.findChild<QDoubleSpinBox*>("angle")->setValue(-45);
    QCOMPARE(o[5].angle, -45.0);
    // The pen style does not apply to the angled object.
    QVERIFY(!designer.findChild<QComboBox*>("penStyle")->isEnabled());

    if (!shots.isEmpty()) {
        const char* names[] = {"barcode", "chart", "richtext", "checkbox", "diagonal", "angled"};
        for (int i = 0; i < 6; ++i) {
            select(i);
            // Grabs the whole designer window, with the property grid of the selected object.
            QVERIFY(designer.grab().save(QStringLiteral("%1/repobj-%2.png").arg(shots, QLatin1String(names[i]))));
        }
    }
    // A copy of the template before saving, compared with the file and with `t` afterwards.
    const Template before = t;
    click(&designer, "btnSave");
    Template saved;
    QString error;
    QVERIFY2(ReportEngine::loadTemplate(file, &saved, &error), qPrintable(error));
    QVERIFY(saved == before);
    QCOMPARE(saved.bands[detail].objects.size(), 6);
    // Reselecting an object and leaving its properties as they stand changes nothing.
    for (int i = 0; i < 6; ++i)
        select(i);
    // Selecting an object must not write its unchanged properties back as a change.
    QVERIFY(!designer.isModified());
    QVERIFY(t == before);
    designer.close();
}

// An object of a kind this program does not know shows as a marked box, cannot be moved or
// edited, and is saved back as it came.
void TstReportForms::designerLeavesAnUnknownObjectAlone()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("未知.rmf"));
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The gauge element is unknown here. It carries attributes and a child element that must
        // come back unchanged.
        f.write(R"(<report version="1"><band type="Detail" height="200"><gauge name="dial" x="100" y="20" w="300" h="100" needle="red"><scale to="100"/></gauge></band></report>)");
    }
    Template t;
    QString error;
    QVERIFY2(ReportEngine::loadTemplate(file, &t, &error), qPrintable(error));
    Designer designer(&t, kFields, {});
    designer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&designer));
    DesignCanvas* canvas = designer.canvas();
    // Band 0 and object 0: the only band and its only object.
    const QPoint at = canvas->objectRect(0, 0).center();
    QTest::mouseClick(canvas, Qt::LeftButton, {}, at);
    // The unknown object can still be selected.
    QCOMPARE(canvas->selectedObject(), 0);
    QTest::keyClick(canvas, Qt::Key_Right);
    QTest::mousePress(canvas, Qt::LeftButton, {}, at);
    QTest::mouseMove(canvas, at + QPoint(40, 0));
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, at + QPoint(40, 0));
    // Neither the key press nor the drag moved it.
    QCOMPARE(t.bands[0].objects[0].rect, QRect(100, 20, 300, 100));
    QVERIFY(!designer.findChild<QDoubleSpinBox*>("objectX")->isEnabled());
    // The attempts did not mark the template modified.
    QVERIFY(!designer.isModified());
    // The canvas marks it: red ink at its centre.
    const QImage img = canvas->grab().toImage();
    const QColor c = img.pixelColor(canvas->objectRect(0, 0).center());
    // Red must clearly outweigh green at the box's centre, the mark for an object that cannot be
    // shown.
    QVERIFY2(c.red() > 150 && c.red() - c.green() > 60, qPrintable(c.name()));
    // Saving writes the gauge element back with its attributes and child as they were read.
    QVERIFY(designer.saveAs(file));
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray saved = f.readAll();
    QVERIFY2(saved.contains(R"(<gauge name="dial" x="100" y="20" w="300" h="100" needle="red">)") && saved.contains("<scale to=\"100\"/>"),
             saved.constData());
    designer.close();
}

// The preview names every object that prints as a marked box in one message, before it shows
// the pages.
void TstReportForms::previewNamesObjectsThatCannotPrint()
{
    // An ean13 barcode fed a plate number and a "radar" chart cannot print. The plain text object
    // next to them still prints.
    QTemporaryDir dir;
    Template t = Template::emptyLayout(dir.filePath(QStringLiteral("票.rmf")));
    Object code;
    code.kind = ObjectKind::Barcode;
    code.name = QStringLiteral("ticketCode");
    code.barcodeType = QStringLiteral("ean13");
    code.text = QStringLiteral("[车号]");
    code.rect = QRect(0, 0, 500, 80);
    Object chart;
    chart.kind = ObjectKind::Chart;
    chart.name = QStringLiteral("chart");
    chart.chartType = QStringLiteral("radar");
    chart.chartValues = QStringLiteral("[净重]");
    chart.rect = QRect(600, 0, 500, 80);
    t.bands[bandIndex(t, BandType::Detail)].objects = {code, chart, Fixture::text("[车号]", QRect(1200, 0, 400, 80))};
    MemoryCursor cursor(kFields, rows(3));
    const PreparedReport r = ReportEngine::prepare(t, cursor);
    ScriptedBoxes boxes;
    // A single message holds both problems, one line each, each naming the template file and the
    // object.
    boxes.expect(QStringLiteral("报表格式文件 %1 中的对象 ticketCode 无法打印：EAN-13 条码须为 12 或 13 位数字：苏A10000\n"
                                "报表格式文件 %1 中的对象 chart 无法打印：图表类型无效：radar").arg(t.fileName));
    PreviewWindow preview(r);
    // The message comes while the preview is built, before it is shown.
    QVERIFY2(boxes.ok(), qPrintable(boxes.report()));
    // Only the text object prints: one plate per row.
    QCOMPARE(Fixture::texts(preview.report()), (QStringList{"苏A10000", "苏A10001", "苏A10002"}));
}

namespace {
// Runs `handler` on every dialog shown modally while it lives (the handler closes it).
class OnDialogs {
public:
    // Replaces modal runs through Modal's hook. Each dialog is counted and shown, the handler runs
    // on it, and a dialog still open is rejected. The dialog's result goes back to the caller.
    explicit OnDialogs(std::function<void(QDialog&)> handler)
    {
        // The hook holds `this`. The destructor removes it, so it never outlives the object.
        Modal::setHook([this, handler](QDialog& d) {
            ++shown;
            d.show();
            handler(d);
            // Without this, a handler that leaves the dialog open would leave it showing after the
            // call returned.
            if (d.isVisible())
                d.done(QDialog::Rejected);
            return d.result();
        });
    }
    // Clears whatever hook is set, so each OnDialogs lives in its own scope.
    ~OnDialogs() { Modal::setHook({}); }
    int shown = 0;
};

// The first push button whose text matches exactly, or nullptr.
QPushButton* pushButton(QWidget* parent, const QString& text)
{
    for (QPushButton* b : parent->findChildren<QPushButton*>())
        if (b->text() == text)
            return b;
    return nullptr;
}
}

// The page shows each control with its starting value (a date "today" is the program's day);
// its own buttons run the report or not; what the operator chose becomes the variables that the
// report's texts print.
void TstReportForms::dialogPageAsksTheVariables()
{
    // The pinned clock gives the controls whose value is "today" the clock's day.
    PinnedClock clock(QDateTime(QDate(2024, 5, 10), QTime(9, 0)));
    Template t;
    QString error;
    QVERIFY2(ReportEngine::loadTemplate(QStringLiteral(REPORT_GOLDEN_DIR "/dialog.rls"), &t, &error), qPrintable(error));
    {
        DialogForm form(t.dialog);
        QCOMPARE(form.windowTitle(), QStringLiteral("查询条件"));
        // The page has buttons of its own, so the form adds no btnOk.
        QVERIFY(!form.findChild<QPushButton*>(QStringLiteral("btnOk")));   // the page has its own
        // Each control gives its starting value under its name in lower case.
        QCOMPARE(form.values(), (QVariantMap{{"hm", "沙"}, {"ch", "苏A"}, {"rq", "2024-05-10"}, {"rq2", "2026-01-31"}, {"fh", 1}}));
        // The control is found as "HM", and later as "hm": names match in any case.
        auto* combo = qobject_cast<QComboBox*>(form.control(QStringLiteral("HM")));
        QVERIFY(combo);
        QCOMPARE(combo->count(), 3);
        // The control sits at the rectangle stored in the page, in pixels.
        QCOMPARE(combo->geometry(), QRect(80, 10, 200, 26));
    }
    QVariantMap variables{{"dwmc", "某某公司"}};
    {
        OnDialogs dialogs([](QDialog& d) {
            // Item 2 holds quotes, angle brackets and '&'. They must reach the variable and the
            // printed text unchanged.
            qobject_cast<QComboBox*>(static_cast<DialogForm&>(d).control(QStringLiteral("hm")))->setCurrentIndex(2);
            qobject_cast<QCheckBox*>(static_cast<DialogForm&>(d).control(QStringLiteral("fh")))->setChecked(false);
            // "统计" is the page's own button that runs the report.
            QTest::mouseClick(pushButton(&d, QStringLiteral("统计")), Qt::LeftButton);
        });
        // The chosen values are added to the variables that were passed in, and dwmc stays.
        QVERIFY(DialogForm::ask(t, &variables));
        QCOMPARE(dialogs.shown, 1);
    }
    QCOMPARE(variables.value("dwmc"), QVariant("某某公司"));
    QCOMPARE(variables.value("hm"), QVariant("\"特\" <级> & 料"));
    MemoryCursor rows({"车号", "净重"}, {{"苏A1", 10.5}});
    const PreparedReport r = ReportEngine::prepare(t, rows, variables);
    // The printed line joins hm, ch, rq and fh. fh prints 0 because the check box was cleared.
    QVERIFY2(Fixture::texts(r).contains(QStringLiteral("\"特\" <级> & 料 苏A 2024-05-10 0")), qPrintable(Fixture::texts(r).join('|')));

    // the page's cancel button, and closing the window, run nothing and change nothing
    for (bool button : {true, false}) {
        QVariantMap before{{"dwmc", "某某公司"}};
        OnDialogs dialogs([button](QDialog& d) {
            if (button)
                QTest::mouseClick(pushButton(&d, QStringLiteral("不统计")), Qt::LeftButton);
        });
        // ask returns false and adds no key to the variables.
        QVERIFY(!DialogForm::ask(t, &before));
        QCOMPARE(before, (QVariantMap{{"dwmc", "某某公司"}}));
    }
    // a template without a page asks nothing
    OnDialogs none([](QDialog&) {});
    QVariantMap untouched{{"a", 1}};
    // A layout with no dialog page returns true and shows no dialog.
    QVERIFY(DialogForm::ask(Template::emptyLayout(QString()), &untouched));
    QCOMPARE(none.shown, 0);
    QCOMPARE(untouched, (QVariantMap{{"a", 1}}));
}

// shownControls is the number of line edits on the page shown, or -1 when no page is shown.
void TstReportForms::damagedDialogPageIsSaidOnce_data()
{
    QTest::addColumn<QByteArray>("controls");
    QTest::addColumn<int>("shownControls");   // -1: no page shown
    QTest::newRow("one control damaged")
        << QByteArray("<control kind=\"edit\" name=\"ch\" w=\"100\" h=\"24\"/><control kind=\"slider\" name=\"s\"/>") << 1;
    // The slider is unknown and "a b" is refused as a name, so no control is left and no page is
    // shown.
    QTest::newRow("every control damaged") << QByteArray("<control kind=\"slider\"/><control kind=\"edit\" name=\"a b\"/>") << -1;
}

// The report still runs: one message names the template file and what was left out, and the
// page shows the controls that are whole.
void TstReportForms::damagedDialogPageIsSaidOnce()
{
    QFETCH(QByteArray, controls);
    QFETCH(int, shownControls);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("条件报表.rls"));
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("<report>\n<dialog>\n" + controls + "\n</dialog>\n<band type=\"Detail\" height=\"70\"/></report>");
    }
    ScriptedBoxes boxes;
    int fields = -1;
    // Counts the line edits and presses btnOk, which this page has because the file gives it no
    // buttons of its own.
    OnDialogs dialogs([&fields](QDialog& d) {
        fields = int(d.findChildren<QLineEdit*>().size());
        QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("btnOk")), Qt::LeftButton);
    });
    QVariantMap variables;
    // askFromFile still returns true, so the report runs.
    QVERIFY(DialogForm::askFromFile(file, &variables));
    // Exactly one message appears, even when two controls are damaged.
    QCOMPARE(boxes.shown().size(), 1);
    QVERIFY2(boxes.shown()[0].contains(file) && boxes.shown()[0].contains(QStringLiteral("未知的控件类型")),
             qPrintable(boxes.shown()[0]));
    QCOMPARE(dialogs.shown, shownControls < 0 ? 0 : 1);
    if (shownControls >= 0) {
        QCOMPARE(fields, shownControls);
        // Only the whole control gives a variable.
        QCOMPARE(variables.keys(), QStringList{"ch"});
    }
}

// The designer's dialog page: controls added, named, given choices, moved by dragging, put in
// order and removed; a bad name is refused with the page kept as it was typed; the page is saved
// with the template.
void TstReportForms::designerEditsTheDialogPage()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("d.rls"));
    Template t = listTemplate(file);
    Designer designer(&t, kFields, {});
    designer.show();
    DialogPage made;
    OnDialogs dialogs([&made](QDialog& d) {
        auto& e = static_cast<DialogPageEditor&>(d);
        // addControl returns the index of the new control.
        QCOMPARE(e.addControl(DialogControlKind::Label), 0);
        QCOMPARE(e.addControl(DialogControlKind::ComboBox), 1);
        auto* name = e.findChild<QLineEdit*>(QStringLiteral("edName"));
        // A new combo box is named "combo1".
        QCOMPARE(name->text(), QStringLiteral("combo1"));
        name->selectAll();
        name->insert(QStringLiteral("货 名"));   // as typed
        {
            ScriptedBoxes boxes;
            // OK with a name that has a blank shows one message. The editor stays open and keeps
            // the name as typed.
            QTest::mouseClick(e.findChild<QPushButton*>(QStringLiteral("btnOk")), Qt::LeftButton);
            QCOMPARE(boxes.shown().size(), 1);
            QVERIFY2(boxes.shown()[0].contains(QStringLiteral("控件名称“货 名”无效")), qPrintable(boxes.shown()[0]));
            QVERIFY(e.isVisible());
            QCOMPARE(e.page().controls[1].name, QStringLiteral("货 名"));
        }
        name->selectAll();
        // selectAll and then typing replaces the bad name with "hm".
        QTest::keyClicks(name, QStringLiteral("hm"));
        e.findChild<QPlainTextEdit*>(QStringLiteral("edItems"))->setPlainText(QStringLiteral("煤\n沙"));
        auto* value = e.findChild<QLineEdit*>(QStringLiteral("edValue"));
        value->insert(QStringLiteral("沙"));
        // dragged 30 pixels right and 40 down
        const QRect before = e.page().controls[1].rect;
        DialogPageCanvas* canvas = e.canvas();
        const QPoint grab = before.center();
        QTest::mousePress(canvas, Qt::LeftButton, {}, grab);
        // The move is sent by hand with the left button among its held buttons, so the canvas sees
        // a drag.
        QMouseEvent move(QEvent::MouseMove, grab + QPoint(30, 40), canvas->mapToGlobal(grab + QPoint(30, 40)),
                         Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(canvas, &move);
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, grab + QPoint(30, 40));
        // The control moves by exactly 30 and 40 pixels: no snapping here.
        QCOMPARE(e.page().controls[1].rect, before.translated(30, 40));
        // The X field follows the drag.
        QCOMPARE(e.findChild<QSpinBox*>(QStringLiteral("spX"))->value(), before.x() + 30);
        // a third control, put first, then removed
        QCOMPARE(e.addControl(DialogControlKind::CheckBox), 2);
        e.moveControl(-1);
        e.moveControl(-1);
        QCOMPARE(e.page().controls[0].kind, DialogControlKind::CheckBox);
        // Removes the selected check box, leaving the label and the combo box.
        e.removeControl();
        QCOMPARE(e.page().controls.size(), 2);
        // A copy of the page before OK, compared with what the designer keeps.
        made = e.page();
        QTest::mouseClick(e.findChild<QPushButton*>(QStringLiteral("btnOk")), Qt::LeftButton);
    });
    // The button opens the page editor as a modal dialog, which the hook runs.
    click(&designer, "btnDialogPage");
    QCOMPARE(dialogs.shown, 1);
    // Changing the page marks the template modified.
    QVERIFY(designer.isModified());
    QCOMPARE(t.dialog, made);
    QCOMPARE(t.dialog.controls[1].name, QStringLiteral("hm"));
    QCOMPARE(t.dialog.controls[1].items, (QStringList{"煤", "沙"}));
    QCOMPARE(t.dialog.controls[1].value, QStringLiteral("沙"));
    // The combo box's name is offered in the variable list.
    QVERIFY(!designer.findChild<QListWidget*>(QStringLiteral("variableList"))->findItems("hm", Qt::MatchExactly).isEmpty());
    // Saves to d.rls in the temporary folder, the file name given to listTemplate.
    QVERIFY(designer.save());
    Template saved;
    QString error;
    QVERIFY2(ReportEngine::loadTemplate(file, &saved, &error), qPrintable(error));
    QCOMPARE(saved.dialog, made);
}

QTEST_MAIN(TstReportForms)
#include "tst_reportforms.moc"
