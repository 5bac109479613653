// Output of prepared reports: a PDF whose text (read back with pdftotext) holds the Chinese
// texts and page numbers, with the font embedded; an xlsx workbook with the texts and numbers.
#include "reportfixture.h"

#include "platform/report/memorycursor.h"
#include "platform/report/reportengine.h"
#include "tests/testkit/filesizelimit.h"

#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

using namespace Report;

class TstReportOutput : public QObject {
    Q_OBJECT
private slots:
    void pdfText();
    void pdfUnwritable();
    void pdfTitleAndBoldOnce();
    void fullDiskKeepsTheEarlierFile_data();
    void fullDiskKeepsTheEarlierFile();
    void xlsx();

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

void TstReportOutput::fullDiskKeepsTheEarlierFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("pdf") << "pdf";
    QTest::newRow("xlsx") << "xlsx";
    QTest::newRow("template") << "rls";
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

QTEST_MAIN(TstReportOutput)
#include "tst_reportoutput.moc"
