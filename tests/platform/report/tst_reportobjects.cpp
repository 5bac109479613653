// The report objects beyond text, lines and pictures, prepared and drawn: barcodes read back
// from the drawn page by a barcode reader give their values, a value a symbology cannot encode
// prints as a marked box and is named once; chart bars stand as high as their values; check
// boxes follow their values; rich text keeps field values as text and grows or shrinks; a
// diagonal runs between the corners it is given; an angled label stays inside its box; an object
// of an unknown kind leaves the rest of the page alone. The example template prints to a PDF
// that qpdf accepts and from which the barcode's text can be read.
#include "reportfixture.h"

#include "platform/report/memorycursor.h"
#include "platform/report/reportchart.h"
#include "platform/report/reportengine.h"
#include "platform/report/reportpainter.h"
#include "platform/report/templateio.h"

#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

using namespace Report;

class TstReportObjects : public QObject {
    Q_OBJECT
private slots:
    void barcodeReadsBack_data();
    void barcodeReadsBack();
    void barcodeValueItCannotEncode_data();
    void barcodeValueItCannotEncode();
    void chartBarsHaveTheHeightsOfTheirValues();
    void chartOverAGroupAndAFieldList();
    void chartWithoutData_data();
    void chartWithoutData();
    void checkBox_data();
    void checkBox();
    void richTextKeepsValuesAsText();
    void richTextGrowsAndShrinks();
    void richTextNotWellFormed_data();
    void richTextNotWellFormed();
    void diagonalRunsBetweenItsCorners();
    void angledLabelStaysInItsBox();
    void unknownKindLeavesTheRestOfThePage();
    void xlsxCells();
    void exampleTemplatePdf();
};

namespace {
// 12 pixels per millimetre (about 300 dots per inch).
const double kScale = 1.2;

QString run(const QString& program, const QStringList& args, int* exitCode = nullptr)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(30000);
    if (exitCode)
        *exitCode = p.exitCode();
    return QString::fromUtf8(p.readAllStandardOutput());
}

QImage render(const Page& page)
{
    QImage img(qRound(page.size.width() * kScale), qRound(page.size.height() * kScale), QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    Painter::paintPage(p, page, kScale);
    p.end();
    return img;
}

Template oneBand(BandType type, int height, const QVector<Object>& objects, const QString& file = QStringLiteral("测试.rmf"))
{
    Template t = Template::emptyLayout(file);
    t.page.paperName = QStringLiteral("Custom");
    t.page.width = 1000;
    t.page.height = 1400;
    t.bands = {Fixture::band(type, height, objects)};
    return t;
}

Object object(ObjectKind kind, const QString& name, const QRect& rect, const QString& text = QString())
{
    Object o;
    o.kind = kind;
    o.name = name;
    o.rect = rect;
    o.text = text;
    return o;
}

QVector<const Primitive*> ofKind(const PreparedReport& r, Primitive::Kind kind)
{
    QVector<const Primitive*> out;
    for (const Page& p : r.pages)
        for (const Primitive& item : p.items)
            if (item.kind == kind)
                out << &item;
    return out;
}

bool dark(const QImage& img, int x, int y)
{
    return qGray(img.pixel(x, y)) < 128;
}
}

void TstReportObjects::barcodeReadsBack_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("decoded");   // as zbarimg writes it
    QTest::newRow("code128") << "code128" << "WB20261213-0042" << "CODE-128:WB20261213-0042";
    QTest::newRow("code128 lower case") << "code128" << "ticket no.42" << "CODE-128:ticket no.42";
    QTest::newRow("qr") << "qr" << "https://example.invalid/t?no=20261213000042" << "QR-Code:https://example.invalid/t?no=20261213000042";
    QTest::newRow("ean13 with check digit") << "ean13" << "6901234567892" << "EAN-13:6901234567892";
    QTest::newRow("ean13 check digit added") << "ean13" << "690123456789" << "EAN-13:6901234567892";
    QTest::newRow("code39") << "code39" << "WB-2026 42" << "CODE-39:WB-2026 42";
}

// The barcode is bound to a field; the drawn page, read by zbarimg, gives the field's value.
void TstReportObjects::barcodeReadsBack()
{
    if (QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty())
        QSKIP("zbar-tools (zbarimg) is not installed");
    QFETCH(QString, type);
    QFETCH(QString, value);
    QFETCH(QString, decoded);
    Object code = object(ObjectKind::Barcode, QStringLiteral("code"), QRect(50, 50, type == "qr" ? 400 : 800, 400),
                         QStringLiteral("[单号]"));
    code.barcodeType = type;
    Template t = oneBand(BandType::Detail, 500, {code});
    MemoryCursor rows({"单号"}, {{value}});
    const PreparedReport r = ReportEngine::prepare(t, rows);
    QVERIFY2(r.problems.isEmpty(), qPrintable(r.problems.join('\n')));
    QCOMPARE(ofKind(r, Primitive::Barcode).size(), 1);
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("code.png"));
    QVERIFY(render(r.pages[0]).save(png));
    int exit = -1;
    const QString out = run(QStringLiteral("zbarimg"), {QStringLiteral("-q"), png}, &exit);
    QCOMPARE(exit, 0);
    QCOMPARE(out.trimmed(), decoded);
}

void TstReportObjects::barcodeValueItCannotEncode_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("why");
    QTest::newRow("ean13 too short") << "ean13" << "12345" << "EAN-13 条码须为 12 或 13 位数字：12345";
    QTest::newRow("ean13 wrong check digit") << "ean13" << "6901234567890" << "EAN-13 条码的校验位不对：6901234567890";
    QTest::newRow("ean13 letters") << "ean13" << "69012345678A" << "EAN-13 条码须为 12 或 13 位数字";
    QTest::newRow("code39 lower case") << "code39" << "wb42" << "Code 39 条码不能含字符“w”：wb42";
    QTest::newRow("code128 chinese") << "code128" << "苏A12345" << "无法编码为 code128 条码：苏A12345";
    QTest::newRow("empty") << "qr" << "" << "条码内容为空";
    QTest::newRow("unknown type") << "pdf417x" << "42" << "条码类型无效：pdf417x";
}

// The barcode prints as a marked box, the report names it once however many rows print it, the
// page's other objects print as usual and nothing of the symbol is drawn.
void TstReportObjects::barcodeValueItCannotEncode()
{
    QFETCH(QString, type);
    QFETCH(QString, value);
    QFETCH(QString, why);
    Object code = object(ObjectKind::Barcode, QStringLiteral("ticketCode"), QRect(0, 0, 600, 200), QStringLiteral("[单号]"));
    code.barcodeType = type;
    Template t = oneBand(BandType::Detail, 250, {code, Fixture::text(QStringLiteral("车号 [车号]"), QRect(650, 0, 300, 100))},
                         QStringLiteral("/station/Report/条码.rmf"));
    MemoryCursor rows({"单号", "车号"}, {{value, "苏A1"}, {value, "苏A2"}, {value, "苏A3"}});
    QStringList logged;
    ReportEngine::setLogHook([&](const QString&, const QString& m) { logged << m; });
    const PreparedReport r = ReportEngine::prepare(t, rows);
    ReportEngine::setLogHook({});
    QCOMPARE(r.problems.size(), 1);
    QCOMPARE(logged, r.problems);
    QVERIFY2(r.problems[0].contains(QStringLiteral("/station/Report/条码.rmf")) && r.problems[0].contains(QStringLiteral("ticketCode"))
                 && r.problems[0].contains(why),
             qPrintable(r.problems[0]));
    QCOMPARE(ofKind(r, Primitive::Barcode).size(), 0);
    QCOMPARE(ofKind(r, Primitive::Marked).size(), 3);
    QCOMPARE(Fixture::texts(r), (QStringList{"车号 苏A1", "车号 苏A2", "车号 苏A3"}));
    // The box is marked (its cross runs through its centre), and no bar is drawn beside it.
    const QImage img = render(r.pages[0]);
    const QRect box = ofKind(r, Primitive::Marked)[0]->rect;
    const QPoint centre(qRound((box.center().x() + 0.5) * kScale), qRound((box.center().y() + 0.5) * kScale));
    bool marked = false;
    for (int dx = -2; dx <= 2; ++dx)
        marked = marked || (qRed(img.pixel(centre.x() + dx, centre.y())) > 150 && qGreen(img.pixel(centre.x() + dx, centre.y())) < 100);
    QVERIFY(marked);
    int black = 0;
    for (int x = qRound(box.left() * kScale) + 8; x < qRound(box.right() * kScale) - 8; ++x)
        black += qGray(img.pixel(x, qRound((box.top() + 20) * kScale))) < 40;
    QCOMPARE(black, 0);
}

// A month report's summary: net weight per goods over all rows (one label's rows added up); each
// bar stands as high as its value, the highest filling the plot.
void TstReportObjects::chartBarsHaveTheHeightsOfTheirValues()
{
    Object chart = object(ObjectKind::Chart, QStringLiteral("perGoods"), QRect(0, 0, 900, 700));
    chart.chartValues = QStringLiteral("[净重]");
    chart.chartLabels = QStringLiteral("[货名]");
    Template t = oneBand(BandType::Summary, 750, {chart});
    t.bands.prepend(Fixture::line(BandType::Detail, 60, "[货名] [净重]"));
    MemoryCursor rows({"货名", "净重"}, {{"煤", 12.5}, {"沙", 40}, {"煤", 7.5}, {"石子", 10}, {"沙", QVariant()}});
    const PreparedReport r = ReportEngine::prepare(t, rows);
    QVERIFY2(r.problems.isEmpty(), qPrintable(r.problems.join('\n')));
    const auto charts = ofKind(r, Primitive::Chart);
    QCOMPARE(charts.size(), 1);
    QCOMPARE(charts[0]->labels, (QStringList{"煤", "沙", "石子"}));
    QCOMPARE(charts[0]->values, (QVector<double>{20, 40, 10}));

    const QImage img = render(r.pages[0]);
    const QRectF box(charts[0]->rect.x() * kScale, charts[0]->rect.y() * kScale, charts[0]->rect.width() * kScale,
                     charts[0]->rect.height() * kScale);
    const QRectF plot = Charts::plotArea(box, kScale);
    const QVector<QRectF> bars = Charts::barRects(plot, charts[0]->values);
    QCOMPARE(bars.size(), 3);
    // Measured on the image: the coloured run of each bar's middle column, up from the axis.
    QVector<int> heights;
    const QRgb colour = img.pixel(int(bars[1].center().x()), int(bars[1].center().y()));
    QVERIFY(qGray(colour) < 200 && qBlue(colour) > qRed(colour));
    for (const QRectF& b : bars) {
        const int x = int(b.center().x());
        int h = 0;
        for (int y = int(box.top()); y < int(box.bottom()); ++y)
            h += img.pixel(x, y) == colour;
        heights << h;
    }
    const double full = plot.height();
    QVERIFY2(qAbs(heights[1] - full) <= 2, qPrintable(QStringLiteral("%1 vs %2").arg(heights[1]).arg(full)));
    QVERIFY2(qAbs(heights[0] - full / 2) <= 2, qPrintable(QString::number(heights[0])));
    QVERIFY2(qAbs(heights[2] - full / 4) <= 2, qPrintable(QString::number(heights[2])));
}

// In a group footer the chart covers the group's rows; without labels it draws the current
// row's fields, one point each.
void TstReportObjects::chartOverAGroupAndAFieldList()
{
    Object perCar = object(ObjectKind::Chart, QStringLiteral("perCar"), QRect(0, 0, 600, 300));
    perCar.chartType = QStringLiteral("line");
    perCar.chartValues = QStringLiteral("[净重]");
    perCar.chartLabels = QStringLiteral("[车号]");
    Object fields = object(ObjectKind::Chart, QStringLiteral("weights"), QRect(0, 0, 600, 300));
    fields.chartType = QStringLiteral("pie");
    fields.chartValues = QStringLiteral("[毛重]; [皮重] ;净重");
    Template t = Template::emptyLayout(QStringLiteral("组.rls"));
    t.bands = {Fixture::band(BandType::Detail, 300, {fields}), Fixture::band(BandType::GroupFooter, 300, {perCar}, "[货名]")};
    MemoryCursor rows({"货名", "车号", "毛重", "皮重", "净重"},
                      {{"煤", "A", 30, 10, 20}, {"煤", "B", 25, 10, 15}, {"沙", "A", 18, 10, 8}});
    const PreparedReport r = ReportEngine::prepare(t, rows);
    QVERIFY2(r.problems.isEmpty(), qPrintable(r.problems.join('\n')));
    const auto charts = ofKind(r, Primitive::Chart);
    QCOMPARE(charts.size(), 5);   // three rows, two groups
    QCOMPARE(charts[0]->labels, (QStringList{"毛重", "皮重", "净重"}));
    QCOMPARE(charts[0]->values, (QVector<double>{30, 10, 20}));
    QCOMPARE(charts[2]->chartType, QStringLiteral("line"));
    QCOMPARE(charts[2]->labels, (QStringList{"A", "B"}));
    QCOMPARE(charts[2]->values, (QVector<double>{20, 15}));
    QCOMPARE(charts[4]->labels, (QStringList{"A"}));
    QCOMPARE(charts[4]->values, (QVector<double>{8}));
}

void TstReportObjects::chartWithoutData_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("values");
    QTest::addColumn<QString>("labels");
    QTest::addColumn<int>("rowCount");
    QTest::addColumn<QString>("why");
    QTest::newRow("no rows") << "bar" << "[净重]" << "[货名]" << 0 << "图表没有数据行";
    QTest::newRow("field list, no rows") << "pie" << "[净重];[净重]" << "" << 0 << "图表没有数据行";
    QTest::newRow("no values") << "bar" << " ; " << "[货名]" << 3 << "图表没有数值";
    QTest::newRow("unknown type") << "radar" << "[净重]" << "[货名]" << 3 << "图表类型无效：radar";
    QTest::newRow("value not a number") << "pie" << "[货名]" << "[货名]" << 3 << "图表的值不是数字：煤";
    QTest::newRow("field not a number") << "line" << "[净重];[货名]" << "" << 3 << "图表的值不是数字：煤";
}

void TstReportObjects::chartWithoutData()
{
    QFETCH(QString, type);
    QFETCH(QString, values);
    QFETCH(QString, labels);
    QFETCH(int, rowCount);
    QFETCH(QString, why);
    Object chart = object(ObjectKind::Chart, QStringLiteral("monthChart"), QRect(0, 100, 900, 500));
    chart.chartType = type;
    chart.chartValues = values;
    chart.chartLabels = labels;
    Template t = oneBand(BandType::Summary, 700, {Fixture::text(QStringLiteral("合计 [SUM([净重])]"), QRect(0, 0, 900, 80)), chart},
                         QStringLiteral("月报.rls"));
    QVector<QVariantList> data;
    for (int i = 0; i < rowCount; ++i)
        data << QVariantList{"煤", 10};
    MemoryCursor rows({"货名", "净重"}, data);
    const PreparedReport r = ReportEngine::prepare(t, rows);
    QCOMPARE(r.problems.size(), 1);
    QVERIFY2(r.problems[0].contains(QStringLiteral("月报.rls")) && r.problems[0].contains(QStringLiteral("monthChart"))
                 && r.problems[0].contains(why), qPrintable(r.problems[0]));
    QCOMPARE(ofKind(r, Primitive::Marked).size(), 1);
    QCOMPARE(Fixture::texts(r), QStringList{QStringLiteral("合计 %1").arg(rowCount * 10)});
}

void TstReportObjects::checkBox_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("checked");
    QTest::newRow("true") << "[已付]" << QVariant(true) << true;
    QTest::newRow("false") << "[已付]" << QVariant(false) << false;
    QTest::newRow("text 1") << "[已付]" << QVariant("1") << true;
    QTest::newRow("text 0") << "[已付]" << QVariant("0") << false;
    QTest::newRow("text true") << "[已付]" << QVariant("True") << true;
    QTest::newRow("number") << "[已付]" << QVariant(2.5) << true;
    QTest::newRow("negative") << "[已付]" << QVariant(-1) << true;
    QTest::newRow("zero") << "[已付]" << QVariant(0) << false;
    QTest::newRow("zero decimal text") << "[已付]" << QVariant("0.00") << false;
    QTest::newRow("empty") << "[已付]" << QVariant() << false;
    QTest::newRow("other text") << "[已付]" << QVariant("是") << false;
    QTest::newRow("literal 1") << "1" << QVariant() << true;
    QTest::newRow("expression") << "[SUM([已付])]" << QVariant(3) << true;
}

// Ticked from its expression's value; the tick is drawn only when ticked.
void TstReportObjects::checkBox()
{
    QFETCH(QString, text);
    QFETCH(QVariant, value);
    QFETCH(bool, checked);
    Template t = oneBand(BandType::Detail, 200, {object(ObjectKind::CheckBox, QStringLiteral("paid"), QRect(100, 100, 100, 100), text)});
    MemoryCursor rows({"已付"}, {{value}});
    const PreparedReport r = ReportEngine::prepare(t, rows);
    const auto boxes = ofKind(r, Primitive::CheckBox);
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0]->checked, checked);
    // The tick passes a little left of and below the box's centre.
    const QImage img = render(r.pages[0]);
    const int x = qRound((t.page.marginLeft + 100 + 42) * kScale), y = qRound((t.page.marginTop + 100 + 60) * kScale);
    bool ink = false;
    for (int dy = -3; dy <= 3; ++dy)
        ink = ink || dark(img, x, y + dy);
    QCOMPARE(ink, checked);
}

// Field values inside rich text are text, never markup.
void TstReportObjects::richTextKeepsValuesAsText()
{
    Template t = oneBand(BandType::Detail, 200, {object(ObjectKind::RichText, QStringLiteral("note"), QRect(0, 0, 800, 150),
                                                       QStringLiteral("<b>客户：</b>[客户] <i>[净重]</i>"))});
    t.bands[0].objects[0].decimals = 2;
    MemoryCursor rows({"客户", "净重"}, {{"<A&B> \"公司\"", 12.345}});
    const PreparedReport r = ReportEngine::prepare(t, rows);
    const auto rich = ofKind(r, Primitive::RichText);
    QCOMPARE(rich.size(), 1);
    QCOMPARE(rich[0]->text, QStringLiteral("<b>客户：</b>&lt;A&amp;B&gt; &quot;公司&quot; <i>12.35</i>"));
}

// Like a text: it grows downwards with its band (what stands below moves down), or shrinks
// inside its box.
void TstReportObjects::richTextGrowsAndShrinks()
{
    const QString longText = QStringLiteral("<p>") + QString(QStringLiteral("称重记录备注，")).repeated(30) + QStringLiteral("</p>");
    Object grow = object(ObjectKind::RichText, QStringLiteral("grow"), QRect(0, 0, 600, 80), longText);
    Object below = Fixture::text(QStringLiteral("下方"), QRect(0, 100, 600, 60));
    Template t = oneBand(BandType::Detail, 200, {grow, below});
    MemoryCursor one({"x"}, {{1}});
    PreparedReport r = ReportEngine::prepare(t, one);
    const Primitive* rich = ofKind(r, Primitive::RichText)[0];
    QVERIFY2(rich->rect.height() > 200, qPrintable(QString::number(rich->rect.height())));
    QCOMPARE(rich->textScale, 1.0);
    const Primitive* text = ofKind(r, Primitive::Text)[0];
    QCOMPARE(text->rect.top() - rich->rect.bottom() - 1, 20);

    t.bands[0].objects[0].fit = TextFit::Shrink;
    MemoryCursor again({"x"}, {{1}});
    r = ReportEngine::prepare(t, again);
    rich = ofKind(r, Primitive::RichText)[0];
    QCOMPARE(rich->rect.height(), 80);
    QVERIFY(rich->textScale < 0.8);
    // Drawn shrunk, it stays inside its box: nothing under the box but the text below.
    const QImage img = render(r.pages[0]);
    const int top = qRound((t.page.marginTop + 82) * kScale), bottom = qRound((t.page.marginTop + 98) * kScale);
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < img.width(); ++x)
            QVERIFY2(!dark(img, x, y), qPrintable(QStringLiteral("ink at %1,%2").arg(x).arg(y)));
}

void TstReportObjects::richTextNotWellFormed_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("why");
    QTest::newRow("not closed") << "<b>净重 [净重]" << "<b> 没有结束";
    QTest::newRow("crossed") << "<b><i>x</b></i>" << "<i> 未结束就出现 </b>";
    QTest::newRow("stray end") << "x</p>" << "多余的 </p>";
    QTest::newRow("open bracket") << "<b>x</b><span" << "的“<”没有结束";
}

void TstReportObjects::richTextNotWellFormed()
{
    QFETCH(QString, html);
    QFETCH(QString, why);
    Template t = oneBand(BandType::Detail, 200, {object(ObjectKind::RichText, QStringLiteral("remark"), QRect(0, 0, 600, 100), html),
                                                 Fixture::text(QStringLiteral("[净重]"), QRect(0, 100, 600, 60))});
    MemoryCursor rows({"净重"}, {{5}, {6}});
    const PreparedReport r = ReportEngine::prepare(t, rows);
    QCOMPARE(r.problems.size(), 1);
    QVERIFY2(r.problems[0].contains(QStringLiteral("remark")) && r.problems[0].contains(why), qPrintable(r.problems[0]));
    QCOMPARE(ofKind(r, Primitive::Marked).size(), 2);
    QCOMPARE(Fixture::texts(r), (QStringList{"5", "6"}));
    // Well-formed rich text with empty elements and comments passes.
    Template ok = oneBand(BandType::Detail, 200, {object(ObjectKind::RichText, QStringLiteral("r"), QRect(0, 0, 600, 100),
                                                         QStringLiteral("<!-- a --><p>a<br>b<br/><img src=\"x.png\"/></p>"))});
    MemoryCursor one({"x"}, {{1}});
    QVERIFY(ReportEngine::prepare(ok, one).problems.isEmpty());
}

// An upward diagonal runs from the bottom-left to the top-right corner (and not the other way),
// dashed when its style says so.
void TstReportObjects::diagonalRunsBetweenItsCorners()
{
    for (bool up : {true, false}) {
        Object d = object(ObjectKind::Diagonal, QStringLiteral("d"), QRect(0, 0, 800, 400));
        d.diagonalUp = up;
        d.lineWidth = 10;
        d.penStyle = Qt::DashLine;
        Template t = oneBand(BandType::Detail, 400, {d});
        MemoryCursor one({"x"}, {{1}});
        const PreparedReport r = ReportEngine::prepare(t, one);
        const auto lines = ofKind(r, Primitive::Line);
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines[0]->penStyle, int(Qt::DashLine));
        const QImage img = render(r.pages[0]);
        // Ink along the diagonal it draws, none along the other; dashes leave gaps.
        int onLine = 0, onOther = 0, samples = 0;
        for (double f = 0.05; f < 0.95; f += 0.005, ++samples) {
            const double x = (t.page.marginLeft + f * 800) * kScale;
            const double yDown = (t.page.marginTop + f * 400) * kScale, yUp = (t.page.marginTop + (1 - f) * 400) * kScale;
            onLine += dark(img, int(x), int(up ? yUp : yDown));
            onOther += dark(img, int(x), int(up ? yDown : yUp));
        }
        QVERIFY2(onLine > samples / 3 && onLine < samples - 5, qPrintable(QStringLiteral("%1 of %2").arg(onLine).arg(samples)));
        QVERIFY(onOther <= 3);   // where the two cross
    }
}

// An angled label is drawn turned (its ink spreads over the box's height) and never outside
// its box, however long its text.
void TstReportObjects::angledLabelStaysInItsBox()
{
    Object label = object(ObjectKind::Angled, QStringLiteral("void"), QRect(200, 200, 400, 300),
                          QStringLiteral("作废作废作废作废作废作废作废作废作废作废作废"));
    label.angle = 35;
    label.font.pointSize = 20;
    label.align = Qt::AlignHCenter | Qt::AlignVCenter;
    Template t = oneBand(BandType::Detail, 700, {label});
    MemoryCursor one({"x"}, {{1}});
    const PreparedReport r = ReportEngine::prepare(t, one);
    QCOMPARE(ofKind(r, Primitive::Angled).size(), 1);
    const QImage img = render(r.pages[0]);
    const QRect box(qRound((t.page.marginLeft + 200) * kScale), qRound((t.page.marginTop + 200) * kScale),
                    qRound(400 * kScale), qRound(300 * kScale));
    int top = img.height(), bottom = 0, outside = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (dark(img, x, y)) {
                if (!box.adjusted(-1, -1, 1, 1).contains(x, y))
                    ++outside;
                top = qMin(top, y);
                bottom = qMax(bottom, y);
            }
    QCOMPARE(outside, 0);
    QVERIFY2(bottom - top > box.height() * 0.6, qPrintable(QStringLiteral("%1..%2").arg(top).arg(bottom)));
}

// A template with an object of a kind this program does not know opens; the object prints as
// a marked box named once, everything else of the page prints.
void TstReportObjects::unknownKindLeavesTheRestOfThePage()
{
    const QByteArray xml = R"(<report version="1">
  <band type="Detail" height="200">
    <text name="plate" x="0" y="0" w="500" h="100" text="[车号]"/>
    <gauge name="dial" x="600" y="0" w="200" h="150" needle="red"><scale to="100"/></gauge>
    <line name="rule" x="0" y="150" w="500" h="0"/>
  </band>
</report>)";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("过称单.rmf"));
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(xml) == xml.size());
    }
    Template t;
    QString error;
    QVERIFY2(ReportEngine::loadTemplate(path, &t, &error), qPrintable(error));
    QCOMPARE(t.bands[0].objects.size(), 3);
    QCOMPARE(t.bands[0].objects[1].kind, ObjectKind::Unknown);
    MemoryCursor rows({"车号"}, {{"苏A1"}, {"苏A2"}});
    const PreparedReport r = ReportEngine::prepare(t, rows);
    QCOMPARE(r.problems, QStringList{QStringLiteral("报表格式文件 %1 中的对象 dial 无法打印：未知的对象类型：gauge").arg(path)});
    QCOMPARE(Fixture::texts(r), (QStringList{"苏A1", "苏A2"}));
    QCOMPARE(ofKind(r, Primitive::Line).size(), 2);
    const auto marked = ofKind(r, Primitive::Marked);
    QCOMPARE(marked.size(), 2);
    QCOMPARE(marked[0]->rect, QRect(t.page.marginLeft + 600, t.page.marginTop, 200, 150));
}

// In a workbook a check box is ☑ or ☐, a barcode its value, an angled label and rich text
// their text.
void TstReportObjects::xlsxCells()
{
    if (QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty())
        QSKIP("unzip is not installed");
    Object code = object(ObjectKind::Barcode, QStringLiteral("code"), QRect(0, 0, 400, 100), QStringLiteral("[单号]"));
    Template t = oneBand(BandType::Detail, 120, {code, object(ObjectKind::CheckBox, QStringLiteral("paid"), QRect(450, 0, 60, 60), "[已付]"),
                                                 object(ObjectKind::Angled, QStringLiteral("a"), QRect(550, 0, 150, 100), "斜[已付]"),
                                                 object(ObjectKind::RichText, QStringLiteral("r"), QRect(720, 0, 250, 100), "<b>粗</b>&amp;[单号]")});
    MemoryCursor rows({"单号", "已付"}, {{"WB0001", 1}, {"WB0002", 0}});
    const PreparedReport r = ReportEngine::prepare(t, rows);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("o.xlsx"));
    QString error;
    QVERIFY2(ReportEngine::exportXlsx(r, file, &error), qPrintable(error));
    const QString strings = run(QStringLiteral("unzip"), {QStringLiteral("-p"), file, QStringLiteral("xl/sharedStrings.xml")});
    for (const char* expected : {"WB0001", "WB0002", "☑", "☐", "斜1", "斜0", "粗&amp;WB0002"})
        QVERIFY2(strings.contains(QString::fromUtf8(expected)), qPrintable(QString::fromUtf8(expected) + QStringLiteral(" not in: ") + strings));
}

// The example template: a ticket with its number as a barcode and a QR code, a check box, rich
// text, a diagonal and an angled label, then a chart of the net weight per goods. Its PDF passes
// qpdf's check, the barcode's human-readable text is text in it, and the QR code reads back.
void TstReportObjects::exampleTemplatePdf()
{
    for (const char* tool : {"qpdf", "pdftotext"})
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
            QSKIP("qpdf or poppler-utils is not installed");
    Template t;
    QString error;
    QVERIFY2(ReportEngine::loadTemplate(QStringLiteral(STATION_REPORT_DIR "/条码图表示例.rls"), &t, &error), qPrintable(error));
    MemoryCursor rows({"单号", "车号", "货名", "毛重", "皮重", "净重", "已付"},
                      {{"20261213000001", "苏A12345", "煤", 45.2, 15.1, 30.1, 1},
                       {"20261213000002", "苏B54321", "沙", 38, 14, 24, 0},
                       {"20261213000003", "苏A12345", "煤", 41.5, 15.1, 26.4, 1}});
    const PreparedReport r = ReportEngine::prepare(t, rows, {{"dwmc", "示例公司"}});
    QVERIFY2(r.problems.isEmpty(), qPrintable(r.problems.join('\n')));
    for (Primitive::Kind k : {Primitive::Barcode, Primitive::Chart, Primitive::RichText, Primitive::CheckBox, Primitive::Angled})
        QVERIFY2(!ofKind(r, k).isEmpty(), qPrintable(QString::number(k)));
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("示例.pdf"));
    QVERIFY2(ReportEngine::writePdf(r, pdf, &error), qPrintable(error));
    int exit = -1;
    const QString check = run(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf}, &exit);
    QVERIFY2(exit == 0, qPrintable(check));
    const QString text = run(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    for (const char* expected : {"20261213000001", "20261213000002", "示例公司", "苏A12345"})
        QVERIFY2(text.contains(QString::fromUtf8(expected)), qPrintable(QString::fromUtf8(expected) + QStringLiteral(" not in: ") + text));
    if (QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty())
        return;
    const QString png = dir.filePath(QStringLiteral("p1.png"));
    QVERIFY(render(r.pages[0]).save(png));
    const QString codes = run(QStringLiteral("zbarimg"), {QStringLiteral("-q"), png});
    QVERIFY2(codes.contains(QStringLiteral("CODE-128:20261213000001")) && codes.contains(QStringLiteral("QR-Code:20261213000001")),
             qPrintable(codes));
}

QTEST_MAIN(TstReportObjects)
#include "tst_reportobjects.moc"
