// Output of prepared reports: a PDF whose text (read back with pdftotext) holds the Chinese
// texts and page numbers, with the font embedded; an xlsx workbook with the texts and numbers;
// pictures of the pages with their lines where they belong; an HTML file that holds every text
// as it was and that an office suite opens.
#include "reportfixture.h"

#include "platform/report/memorycursor.h"
#include "platform/report/pageexporter.h"
#include "platform/report/reportengine.h"
#include "platform/report/reportpainter.h"
#include "tests/testkit/filesizelimit.h"

#include <QFont>
#include <QPainterPath>
#include <QProcess>
#include <QStandardPaths>
#include <QXmlStreamReader>
#include <QtTest>

using namespace Report;

class TstReportOutput : public QObject {
    Q_OBJECT
private slots:
    void pdfText();
    void pdfUnwritable();
    void pdfTitleAndBoldOnce();
    void boldOutlineOnWholeDots_data();
    void boldOutlineOnWholeDots();
    void boldOutlineFollowsTheGlyphs_data();
    void boldOutlineFollowsTheGlyphs();
    void fullDiskKeepsTheEarlierFile_data();
    void fullDiskKeepsTheEarlierFile();
    void xlsx();
    void pictures_data();
    void pictures();
    void htmlKeepsEveryText();
    void htmlOpensInOffice();

private:
    static PreparedReport listReport(int rows);
};

namespace {
QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QStringLiteral("<%1 failed: %2>").arg(program, QString::fromUtf8(p.readAllStandardError()));
    return QString::fromUtf8(p.readAllStandardOutput());
}
}

PreparedReport TstReportOutput::listReport(int count)
{
    Template t;
    QString error;
    if (!ReportEngine::loadTemplate(QStringLiteral(REPORT_GOLDEN_DIR "/list.rls"), &t, &error))
        qFatal("%s", qPrintable(error));
    QVector<QVariantList> data;
    for (int i = 0; i < count; ++i)
        data << QVariantList{i < count / 2 ? "煤" : "沙", QStringLiteral("苏A%1").arg(10000 + i), 10.5 + i};
    MemoryCursor rows({"货名", "车号", "净重"}, data);
    return ReportEngine::prepare(t, rows, {});
}

void TstReportOutput::pdfText()
{
    for (const char* tool : {"pdftotext", "pdffonts"})
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
            QSKIP("poppler-utils (pdftotext, pdffonts) is not installed");
    Template ticket;
    QString error;
    QVERIFY2(ReportEngine::loadTemplate(QStringLiteral(REPORT_GOLDEN_DIR "/ticket.rmf"), &ticket, &error), qPrintable(error));
    MemoryCursor row({"车号", "净重", "金额", "备注", "照片"}, {{"苏A12345", 32.125, 100, "雨天", QVariant()}});
    const PreparedReport r = ReportEngine::prepare(ticket, row, {{"dwmc", "某某公司"}});
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("磅单.pdf"));
    QVERIFY2(ReportEngine::writePdf(r, pdf, &error), qPrintable(error));
    const QString text = run(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    for (const QString& expected : {QStringLiteral("某某公司过磅单"), QStringLiteral("苏A12345"),
                                    QStringLiteral("净重：32.13 吨"), QStringLiteral("备注：雨天")})
        QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" not in: ") + text));
    const QString fonts = run(QStringLiteral("pdffonts"), {pdf});
    const QString wqy = fonts.split(QLatin1Char('\n')).filter(QStringLiteral("WenQuanYi")).value(0);
    QVERIFY2(!wqy.isEmpty(), qPrintable(fonts));
    QVERIFY2(wqy.contains(QStringLiteral(" yes ")), qPrintable(fonts)); // embedded

    const PreparedReport list = listReport(36);
    QCOMPARE(list.pages.size(), 2);
    const QString listPdf = dir.filePath(QStringLiteral("list.pdf"));
    QVERIFY2(ReportEngine::writePdf(list, listPdf, &error), qPrintable(error));
    const QString listText = run(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), listPdf, QStringLiteral("-")});
    const QStringList pages = listText.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    QCOMPARE(pages.size(), 2);
    QVERIFY2(pages[0].contains(QStringLiteral("第1页 共2页")), qPrintable(pages[0]));
    QVERIFY2(pages[1].contains(QStringLiteral("第2页 共2页")), qPrintable(pages[1]));
    QVERIFY2(pages[1].contains(QStringLiteral("合计：36 车 1008.00 吨")), qPrintable(pages[1]));
}

// A PDF names what it holds in its title, and a bold caption is one run of text (text
// extraction finds it once), not the same text drawn twice.
void TstReportOutput::pdfTitleAndBoldOnce()
{
    for (const char* tool : {"pdftotext", "pdfinfo", "pdftohtml"})
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
            QSKIP("poppler-utils (pdftotext, pdfinfo, pdftohtml) is not installed");
    Template t = Template::emptyLayout(QString());
    Object caption = Fixture::text(QStringLiteral("粗体标题"), QRect(0, 0, 1200, 120));
    caption.font.bold = true;
    caption.font.pointSize = 16;
    t.bands = {Fixture::band(BandType::ReportHeader, 120, {caption}), Fixture::line(BandType::Detail, 80, "[车号]")};
    MemoryCursor rows({"车号"}, {{"苏A12345"}});
    PreparedReport r = ReportEngine::prepare(t, rows, {});
    r.title = QStringLiteral("20261212000003");
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("t.pdf"));
    QString error;
    QVERIFY2(ReportEngine::writePdf(r, pdf, &error), qPrintable(error));
    const QString text = run(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    QCOMPARE(text.count(QStringLiteral("粗体标题")), 1);
    // pdftotext skips a second drawing marked as such; the page's text runs show it.
    const QString runs = run(QStringLiteral("pdftohtml"), {QStringLiteral("-xml"), QStringLiteral("-i"), QStringLiteral("-stdout"), pdf});
    QCOMPARE(runs.count(QStringLiteral("粗体标题")), 1);
    const QString info = run(QStringLiteral("pdfinfo"), {pdf});
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Title:\\s+20261212000003"))), qPrintable(info));
}

namespace {
int curves(const QPainterPath& path)
{
    int n = 0;
    for (int i = 0; i < path.elementCount(); ++i)
        n += path.elementAt(i).isCurveTo();
    return n;
}

// The farthest any point of `a`'s outline lies from `b`'s outline (both drawn as fine polygons).
double farthest(const QPainterPath& a, const QPainterPath& b)
{
    const QList<QPolygonF> from = a.toSubpathPolygons(), to = b.toSubpathPolygons();
    double worst = 0;
    for (const QPolygonF& poly : from)
        for (const QPointF& p : poly) {
            double nearest = 1e9;
            for (const QPolygonF& other : to)
                for (int i = 1; i < other.size(); ++i) {
                    const QPointF u = other[i - 1], d = other[i] - u;
                    const double len2 = d.x() * d.x() + d.y() * d.y();
                    const double t = len2 > 0 ? qBound(0.0, QPointF::dotProduct(p - u, d) / len2, 1.0) : 0;
                    const QPointF q = u + t * d;
                    nearest = qMin(nearest, std::hypot(p.x() - q.x(), p.y() - q.y()));
                }
            worst = qMax(worst, nearest);
        }
    return worst;
}
}

// The outline around bold text is written on whole device dots; on a fine device a curve that is
// straight at that resolution becomes its line, any other stays a curve.
void TstReportOutput::boldOutlineOnWholeDots_data()
{
    QTest::addColumn<QPainterPath>("path");
    QTest::addColumn<int>("curves");
    QTest::addColumn<QPointF>("last");
    QTest::addColumn<int>("dotsPerInch");
    const auto curve = [](QPointF from, QPointF c1, QPointF c2, QPointF to) {
        QPainterPath p(from);
        p.cubicTo(c1, c2, to);
        return p;
    };
    QTest::newRow("within one dot of its chord") << curve({10.2, 10}, {40, 10.9}, {70, 9.3}, {99.6, 10.4}) << 0 << QPointF(100, 10) << 1200;
    QTest::newRow("bowed by three dots") << curve({10, 10}, {40, 13}, {70, 13}, {100, 10}) << 1 << QPointF(100, 10) << 1200;
    QTest::newRow("one control point off the chord") << curve({10, 10}, {40, 10}, {70, 12.5}, {100, 10}) << 1 << QPointF(100, 10) << 1200;
    QTest::newRow("on the screen, straight or not") << curve({10.2, 10}, {40, 10.9}, {70, 9.3}, {99.6, 10.4}) << 1 << QPointF(100, 10) << 96;
    QPainterPath twice(QPointF(0, 0));
    twice.cubicTo({20, -10}, {40, -40}, {50, -50});
    twice.cubicTo({100, 0}, {150, 0}, {200, 0}); // straight only as seen from the first curve's start
    QTest::newRow("a curve after a curve") << twice << 2 << QPointF(200, 0) << 1200;
    QTest::newRow("a loop back to its start") << curve({10, 10}, {40, 40}, {-20, 40}, {10, 10}) << 1 << QPointF(10, 10) << 1200;
    QPainterPath glyphs;
    QFont f(QStringLiteral("WenQuanYi Micro Hei"));
    f.setPixelSize(267);
    glyphs.addText(QPointF(0.4, 300.3), f, QStringLiteral("称重"));
    const QPainterPath::Element end = glyphs.elementAt(glyphs.elementCount() - 1);
    QTest::newRow("glyphs") << glyphs << -1 << QPointF(std::round(end.x), std::round(end.y)) << 1200;
}

void TstReportOutput::boldOutlineOnWholeDots()
{
    QFETCH(QPainterPath, path);
    QFETCH(int, curves);
    QFETCH(QPointF, last);
    QFETCH(int, dotsPerInch);
    const QPainterPath out = Painter::deviceOutline(path, dotsPerInch);
    for (int i = 0; i < out.elementCount(); ++i) {
        const QPainterPath::Element e = out.elementAt(i);
        QVERIFY2(e.x == std::round(e.x) && e.y == std::round(e.y), qPrintable(QStringLiteral("%1 %2").arg(e.x).arg(e.y)));
    }
    QCOMPARE(QPointF(out.elementAt(out.elementCount() - 1)), last);
    if (curves >= 0)
        QCOMPARE(::curves(out), curves);
}

// The outline stays on the glyphs the reader fills (within a dot and a half: half a dot from
// the rounding, three quarters from a straightened curve) and is written with fewer curves.
void TstReportOutput::boldOutlineFollowsTheGlyphs_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("pixelSize");
    QTest::newRow("title") << QStringLiteral("称重月报表") << 267;
    QTest::newRow("caption") << QStringLiteral("品名车数毛重皮重净重合计") << 167;
    QTest::newRow("sum") << QStringLiteral("1234567890.58") << 167;
}

void TstReportOutput::boldOutlineFollowsTheGlyphs()
{
    QFETCH(QString, text);
    QFETCH(int, pixelSize);
    QFont f(QStringLiteral("WenQuanYi Micro Hei"));
    f.setPixelSize(pixelSize);
    QPainterPath glyphs;
    glyphs.addText(QPointF(4293.125, 802.1875), f, text);
    const QPainterPath out = Painter::deviceOutline(glyphs, 1200);
    QVERIFY2(farthest(glyphs, out) <= 1.5, qPrintable(QString::number(farthest(glyphs, out))));
    QVERIFY2(farthest(out, glyphs) <= 1.5, qPrintable(QString::number(farthest(out, glyphs))));
    QVERIFY2(curves(out) < curves(glyphs), qPrintable(QStringLiteral("%1 of %2").arg(curves(out)).arg(curves(glyphs))));
}

void TstReportOutput::fullDiskKeepsTheEarlierFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("pdf") << "pdf";
    QTest::newRow("xlsx") << "xlsx";
    QTest::newRow("template") << "rls";
    QTest::newRow("html") << "html";
}

// A report, a workbook or a template that runs out of room fails with a message and leaves the
// earlier file whole, with nothing left under another name.
void TstReportOutput::fullDiskKeepsTheEarlierFile()
{
    QFETCH(QString, kind);
    const PreparedReport report = listReport(400);
    Template t;
    QString error;
    QVERIFY2(ReportEngine::loadTemplate(QStringLiteral(REPORT_GOLDEN_DIR "/list.rls"), &t, &error), qPrintable(error));
    auto write = [&](const QString& path) {
        if (kind == QLatin1String("pdf"))
            return ReportEngine::writePdf(report, path, &error);
        if (kind == QLatin1String("xlsx"))
            return ReportEngine::exportXlsx(report, path, &error);
        if (kind == QLatin1String("html"))
            return PageExporter::writeHtml(report, path, &error);
        return ReportEngine::saveTemplate(t, path, &error);
    };
    QTemporaryDir dir;
    const QString sizing = dir.filePath(QStringLiteral("sizing.") + kind);
    QVERIFY2(write(sizing), qPrintable(error));
    const qint64 size = QFileInfo(sizing).size();
    QVERIFY(QFile::remove(sizing));
    const QString target = dir.filePath(QStringLiteral("报表.") + kind);
    const QByteArray earlier("the earlier file");
    {
        QFile f(target);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(earlier) == earlier.size());
    }
    bool written = true;
    error.clear();
    {
        FileSizeLimit full(rlim_t(size / 2));
        QVERIFY(full.ok());
        written = write(target);
    }
    QVERIFY(!written);
    QVERIFY2(error.contains(target), qPrintable(error));
    QFile e(target);
    QVERIFY(e.open(QIODevice::ReadOnly));
    QCOMPARE(e.readAll(), earlier);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{QFileInfo(target).fileName()});
}

void TstReportOutput::pdfUnwritable()
{
    QTemporaryDir dir;
    QString error;
    QVERIFY(!ReportEngine::writePdf(listReport(1), dir.filePath(QStringLiteral("no/such/folder/a.pdf")), &error));
    QVERIFY(error.contains(QStringLiteral("a.pdf")));
}

void TstReportOutput::xlsx()
{
    if (QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty())
        QSKIP("unzip is not installed");
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("明细.xlsx"));
    QString error;
    QVERIFY2(ReportEngine::exportXlsx(listReport(4), file, &error), qPrintable(error));
    const QString strings = run(QStringLiteral("unzip"), {QStringLiteral("-p"), file, QStringLiteral("xl/sharedStrings.xml")});
    for (const QString& expected : {QStringLiteral("车号--毛皮净称重记录明细报表"), QStringLiteral("苏A10003"),
                                    QStringLiteral("货名：沙"), QStringLiteral("第1页 共1页")})
        QVERIFY2(strings.contains(expected), qPrintable(expected + QStringLiteral(" not in: ") + strings));
    const QString sheet = run(QStringLiteral("unzip"), {QStringLiteral("-p"), file, QStringLiteral("xl/worksheets/sheet1.xml")});
    // Weights are numbers (shown with two decimals by their format), row numbers too.
    for (const QString& expected : {QStringLiteral("<v>13.5</v>"), QStringLiteral("<v>4</v>"), QStringLiteral("<mergeCell ")})
        QVERIFY2(sheet.contains(expected), qPrintable(expected + QStringLiteral(" not in: ") + sheet));
    QVERIFY(!QFile::exists(file + QStringLiteral(".part")));
    QVERIFY(!ReportEngine::exportXlsx(listReport(1), dir.filePath(QStringLiteral("no/such/a.xlsx")), &error));
}

namespace {
// A page with a ruled line and a framed text at known places.
PreparedReport ruledReport(const QString& text)
{
    PreparedReport r;
    r.title = QStringLiteral("图片");
    Page page;
    page.size = QSize(2100, 2970);
    Primitive line;
    line.kind = Primitive::Line;
    line.rect = QRect(200, 400, 1000, 0);   // 20 mm long at 40 mm from the top
    line.lineWidth = 5;
    page.items << line;
    Primitive box;
    box.kind = Primitive::Text;
    box.rect = QRect(300, 1000, 800, 300);
    box.text = text;
    box.align = Qt::AlignHCenter | Qt::AlignVCenter;
    box.borders = AllBorders;
    box.font.pointSize = 20;
    page.items << box;
    r.pages << page;
    return r;
}

// Whether the pixels at that place (in units) are drawn on: the darkest of it and its neighbours.
bool dark(const QImage& image, double xUnits, double yUnits)
{
    const double s = PageExporter::kPictureDpi / 254.0;
    int darkest = 255;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            darkest = qMin(darkest, qGray(image.pixel(qRound(xUnits * s) + dx, qRound(yUnits * s) + dy)));
    return darkest < 100;
}

int darkPixels(const QImage& image, const QRect& units)
{
    const double s = PageExporter::kPictureDpi / 254.0;
    int n = 0;
    for (int y = qRound(units.top() * s); y < qRound(units.bottom() * s); ++y)
        for (int x = qRound(units.left() * s); x < qRound(units.right() * s); ++x)
            n += qGray(image.pixel(x, y)) < 100;
    return n;
}
}

void TstReportOutput::pictures_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("png") << int(PageExporter::PictureFormat::Png) << "png";
    QTest::newRow("jpeg") << int(PageExporter::PictureFormat::Jpeg) << "jpg";
}

// Every page becomes one picture at 150 dpi, named with its page number, with the line and the
// framed text where the page has them and white around them.
void TstReportOutput::pictures()
{
    QFETCH(int, format);
    QFETCH(QString, suffix);
    PreparedReport r = ruledReport(QStringLiteral("净重"));
    r.pages << r.pages[0];
    r.pages[1].items.removeFirst();   // page 2: the text only
    QTemporaryDir dir;
    QStringList written;
    QString error;
    QVERIFY2(PageExporter::writePictures(r, dir.filePath(QStringLiteral("月报.") + suffix),
                                         PageExporter::PictureFormat(format), &written, &error), qPrintable(error));
    QCOMPARE(written, (QStringList{dir.filePath(QStringLiteral("月报_1.") + suffix), dir.filePath(QStringLiteral("月报_2.") + suffix)}));
    QImage first(written[0]);
    QImage second(written[1]);
    QCOMPARE(first.size(), QSize(1240, 1754));   // A4 at 150 dpi
    QCOMPARE(qRound(first.dotsPerMeterX() * 0.0254), 150);
    for (double x : {220.0, 700.0, 1180.0})
        QVERIFY2(dark(first, x, 400), qPrintable(QString::number(x)));
    QVERIFY(!dark(first, 700, 380));   // 2 mm above the line
    QVERIFY(!dark(first, 700, 420));
    QVERIFY(!dark(first, 1250, 400));  // past its end
    QVERIFY(!dark(second, 700, 400));  // page 2 has no line
    for (const QImage& page : {first, second}) {
        QVERIFY(dark(page, 300, 1150));    // the frame's left side
        QVERIFY(dark(page, 1100, 1150));   // its right side
        QVERIFY(dark(page, 700, 1000));    // its top
        QVERIFY(dark(page, 700, 1300));    // its bottom
        QVERIFY(darkPixels(page, QRect(550, 1050, 300, 200)) > 100);   // the text in the middle
        QCOMPARE(darkPixels(page, QRect(320, 1020, 150, 260)), 0);       // nothing at its left
        QCOMPARE(darkPixels(page, QRect(200, 1500, 1000, 1000)), 0);
    }
    QVERIFY(!PageExporter::writePictures(r, dir.filePath(QStringLiteral("no/such/a.png")), PageExporter::PictureFormat::Png,
                                         &written, &error));
    QVERIFY2(error.contains(QStringLiteral("a_1.png")), qPrintable(error));
}

// The HTML file is well formed whatever the texts hold: quotes, markup, ampersands, a NUL and
// half a surrogate pair stay ordinary text (the last two as U+FFFD), and a picture is embedded.
void TstReportOutput::htmlKeepsEveryText()
{
    const QString nasty = QStringLiteral("a<b>&amp;\"c'</div><script>x</script>") + QChar(0) + QStringLiteral("d")
                          + QChar(0xd800) + QStringLiteral("e\n第二行");
    PreparedReport r = ruledReport(nasty);
    r.title = QStringLiteral("<title>&");
    Primitive picture;
    picture.kind = Primitive::Image;
    picture.rect = QRect(300, 1500, 400, 200);
    picture.image = QImage(40, 20, QImage::Format_RGB32);
    picture.image.fill(Qt::red);
    r.pages[0].items << picture;
    QXmlStreamReader x(PageExporter::html(r));
    QStringList texts;
    QString title;
    int images = 0, lines = 0;
    while (!x.atEnd()) {
        x.readNext();
        if (!x.isStartElement())
            continue;
        if (x.name() == QLatin1String("title"))
            title = x.readElementText();
        else if (x.name() == QLatin1String("line"))
            ++lines;
        else if (x.name() == QLatin1String("div") && x.attributes().value(QLatin1String("class")) == QLatin1String("t")) {
            x.readNextStartElement();
            texts << x.readElementText();
        } else if (x.name() == QLatin1String("img")) {
            const QString src = x.attributes().value(QLatin1String("src")).toString();
            QVERIFY(src.startsWith(QLatin1String("data:image/png;base64,")));
            const QImage embedded = QImage::fromData(QByteArray::fromBase64(src.mid(22).toLatin1()), "PNG");
            QVERIFY(!embedded.isNull());
            QCOMPARE(embedded.pixelColor(embedded.width() / 2, embedded.height() / 2), QColor(Qt::red));
            ++images;
        }
    }
    QVERIFY2(!x.hasError(), qPrintable(x.errorString()));
    QCOMPARE(title, QStringLiteral("<title>&"));
    QString expected = nasty;
    expected.replace(QChar(0), QChar(0xfffd)).replace(QChar(0xd800), QChar(0xfffd));
    QCOMPARE(texts, QStringList{expected});
    QCOMPARE(images, 1);
    QCOMPARE(lines, 5);   // the line and the frame's four sides
}

// LibreOffice opens the exported file and makes a PDF of it holding the report's texts.
void TstReportOutput::htmlOpensInOffice()
{
    for (const char* tool : {"soffice", "pdftotext"})
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
            QSKIP("LibreOffice (soffice) or pdftotext is not installed");
    QTemporaryDir dir;
    const QString html = dir.filePath(QStringLiteral("list.html"));
    QString error;
    PreparedReport r = listReport(36);
    r.pages << ruledReport(QStringLiteral("<b>\"引号\" & 'a'</b>")).pages[0];
    QVERIFY2(PageExporter::writeHtml(r, html, &error), qPrintable(error));
    // its own profile, so that runs at the same time never share one
    QProcess office;
    office.start(QStringLiteral("soffice"),
                 {QStringLiteral("-env:UserInstallation=file://") + dir.filePath(QStringLiteral("profile")),
                  QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("pdf:writer_web_pdf_Export"),
                  QStringLiteral("--outdir"), dir.path(), html});
    QVERIFY(office.waitForFinished(120000));
    const QString said = QString::fromUtf8(office.readAllStandardOutput() + office.readAllStandardError());
    QCOMPARE(office.exitCode(), 0);
    const QString pdf = dir.filePath(QStringLiteral("list.pdf"));
    QVERIFY2(QFileInfo(pdf).size() > 0, qPrintable(said));
    // the office suite spaces Chinese from Latin letters: spaces are not compared
    QString text = run(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    text.remove(QRegularExpression(QStringLiteral("\\s")));
    for (const QString& expected : {QStringLiteral("车号--毛皮净称重记录明细报表"), QStringLiteral("苏A10003"),
                                    QStringLiteral("第2页共2页"), QStringLiteral("<b>\"引号\"&'a'</b>")})
        QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" not in: ") + text));
}

QTEST_MAIN(TstReportOutput)
#include "tst_reportoutput.moc"
