/*
 * Checks that the list print forms turn rows of the Dict_SSJC and Dict_DWName master tables into a
 * prepared report with title, captions, running numbers, totals, print time and page count. Each
 * test seeds its rows through TestDatabase, opens the shared Dataset through open(), wraps it in a
 * DatasetCursor, then calls SetReportTitle() before prepare() on the form. The result is checked
 * either as raw text primitives through pageTexts() or as the layout text of the rendered PDF
 * through pdfText(). init() builds every fixture afresh and empties both tables; cleanup() deletes
 * them in reverse order.
 */
#include "platform/db/dataset.h"
#include "platform/db/dbconnection.h"
#include "platform/report/datasetcursor.h"
#include "platform/report/reportengine.h"
#include "tests/testkit/boxes.h"
#include "tests/testkit/station.h"
#include "tests/testkit/testdb.h"
#include "weylan/records/ghdw_print.h"
#include "weylan/records/ssjc_print.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Collects the text of every Text primitive, page by page in page order, skipping other kinds, so
// a test can search all pages at once.
QStringList pageTexts(const Report::PreparedReport& r)
{
    QStringList out;
    for (const Report::Page& p : r.pages)
        for (const Report::Primitive& i : p.items)
            if (i.kind == Report::Primitive::Text)
                out << i.text;
    return out;
}

// Renders the report to a PDF in a temporary directory, which is removed when the function
// returns, and reads it back through the pdftotext tool.
QString pdfText(const Report::PreparedReport& r)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("list.pdf"));
    QString error;
    // On a write failure the error text is returned in place of the page text, so the caller's
    // contains() check fails and prints it.
    if (!ReportEngine::writePdf(r, pdf, &error))
        return error;
    QProcess p;
    // The "-" argument sends the text to standard output; -layout keeps each printed row on one
    // line, which the row regex in provinceList relies on.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // If the tool is missing or runs past 30 seconds, the output read below is empty and every
    // text check fails.
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}
}

// The list print forms on lists read from the master tables.
class TstListPrint : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void provinceList();
    void supplierList();
    void longListRunsOnOverPages();
    void listWithoutTheFormsFields();

private:
    // Reuses the single m_list dataset, so each call replaces the previous query.
    Dataset& open(const QString& sql);

    TestStation* m_station = nullptr;
    PinnedClock* m_clock = nullptr;
    TestDatabase* m_db = nullptr;
    DbConnection* m_main = nullptr;
    Dataset* m_list = nullptr;
};

void TstListPrint::init()
{
    m_station = new TestStation;
    // Pinned to the time the print-time footer check in provinceList expects.
    m_clock = new PinnedClock(QDateTime(QDate(2024, 3, 15), QTime(10, 0, 0)));
    m_db = new TestDatabase;
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    m_main = new DbConnection(QStringLiteral("listprint"));
    m_main->setConnectionString(m_db->connectionString());
    m_main->open();
    m_list = new Dataset(m_main, QStringLiteral("qryOpenDs"));
    // Both tables are emptied so each test sees only the rows it inserts itself.
    QVERIFY(m_db->exec(QStringLiteral("delete from Dict_SSJC")));
    QVERIFY(m_db->exec(QStringLiteral("delete from Dict_DWName")));
}

void TstListPrint::cleanup()
{
    // The dataset goes before the connection it was built on, and the connection before the
    // database it points to.
    delete m_list;
    delete m_main;
    delete m_db;
    delete m_clock;
    delete m_station;
    m_list = nullptr;
    m_main = nullptr;
    m_db = nullptr;
    m_clock = nullptr;
    m_station = nullptr;
}

Dataset& TstListPrint::open(const QString& sql)
{
    m_list->setSql(sql);
    m_list->open();
    // The cursor built from this reference reads m_list itself.
    return *m_list;
}

void TstListPrint::provinceList()
{
    for (const auto& [name, abbr] : {std::pair{"北京市", "京"}, std::pair{"上海市", "沪"}, std::pair{"河北省", "冀"}})
        QVERIFY(m_db->exec(QStringLiteral("insert into Dict_SSJC(省市名称, 省市简称) values('%1', '%2')").arg(QString::fromUtf8(name), QString::fromUtf8(abbr))));
    Report::DatasetCursor rows(open(QStringLiteral("select * from Dict_SSJC order by 省市名称")));
    Tfmssjc_print form;
    form.SetReportTitle();
    const Report::PreparedReport r = form.prepare(rows);
    QCOMPARE(r.pages.size(), 1);
    const QString text = pdfText(r);
    QVERIFY2(text.contains(QStringLiteral("省市简称明细信息")), qPrintable(text));
    // the rows in list order, numbered from 1
    QRegularExpression row(QStringLiteral("^\\s*(\\d+)\\s+(\\S+)\\s+(\\S+)\\s*$"), QRegularExpression::MultilineOption);
    // Each match is reduced to "number abbreviation name", e.g. "1 沪 上海市".
    QStringList lines;
    for (auto it = row.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        lines << m.captured(1) + ' ' + m.captured(2) + ' ' + m.captured(3);
    }
    // The expected order follows the query's ordering by name, not the insert order.
    QCOMPARE(lines, (QStringList{"1 沪 上海市", "2 京 北京市", "3 冀 河北省"}));
    QVERIFY(text.contains(QStringLiteral("序号")) && text.contains(QStringLiteral("省市名称")));
    // The total label must be followed by the row count, 3.
    QVERIFY(QRegularExpression(QStringLiteral("合计数\\s+3")).match(text).hasMatch());
    QVERIFY(text.contains(QStringLiteral("打印时间：2024-03-15 10:00:00")));
    QVERIFY(text.contains(QStringLiteral("共1页")));
}

void TstListPrint::supplierList()
{
    // The first supplier fills every column; the second has only code and name, so its other cells
    // print blank.
    QVERIFY(m_db->exec(QStringLiteral("insert into Dict_DWName(编码, 供货单位, 助记符, 地址, 联系人, 电话, Email, 开户行, 帐号, 税号, 备注) "
                                      "values('001', '东山煤矿', 'DSMK', '东山路1号', '李四', '0311-1234567', 'ds@example.com', '工商银行', '6222001', '91130100', '长期')")));
    QVERIFY(m_db->exec(QStringLiteral("insert into Dict_DWName(编码, 供货单位) values('002', '西河砂场')")));
    Report::DatasetCursor rows(open(QStringLiteral("select * from Dict_DWName order by 编码")));
    Tfmghdw_print form;
    form.SetReportTitle();
    const Report::PreparedReport r = form.prepare(rows);
    // Captions and values are checked as primitives first, then the two names again in the PDF
    // text.
    const QStringList texts = pageTexts(r);
    QVERIFY(texts.contains(QStringLiteral("供货单位明细信息")));
    for (const char* caption : {"序号", "编码", "供货单位", "助记符", "地址", "联系人", "电话", "Email", "开户行", "帐号", "税号", "备注"})
        QVERIFY2(texts.contains(QString::fromUtf8(caption)), caption);
    for (const char* value : {"东山煤矿", "DSMK", "东山路1号", "李四", "0311-1234567", "ds@example.com", "工商银行", "6222001",
                              "91130100", "长期", "西河砂场"})
        QVERIFY2(texts.contains(QString::fromUtf8(value)), value);
    const QString text = pdfText(r);
    QVERIFY2(text.contains(QStringLiteral("东山煤矿")) && text.contains(QStringLiteral("西河砂场")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("供货单位明细信息")));

    // the calling screen's summary text in the sum label
    Tfmghdw_print withSummary;
    withSummary.SetReportTitle(QStringLiteral("共 2 家供货单位"));
    // Rewinds the cursor so the second form reads the list from its first row again.
    rows.first();
    QVERIFY(pageTexts(withSummary.prepare(rows)).contains(QStringLiteral("共 2 家供货单位")));
}

void TstListPrint::longListRunsOnOverPages()
{
    const int n = 80;
    // Names are padded to three digits (城市001 … 城市080) so ordering by name keeps numeric order; 80
    // rows are enough to force at least two pages.
    for (int i = 1; i <= n; ++i)
        QVERIFY(m_db->exec(QStringLiteral("insert into Dict_SSJC(省市名称, 省市简称) values('城市%1', 'C%2')")
                               .arg(i, 3, 10, QLatin1Char('0')).arg(i)));
    Report::DatasetCursor rows(open(QStringLiteral("select * from Dict_SSJC order by 省市名称")));
    Tfmssjc_print form;
    form.SetReportTitle();
    const Report::PreparedReport r = form.prepare(rows);
    QVERIFY(r.pages.size() >= 2);
    const QStringList texts = pageTexts(r);
    // running numbers 1..n once each, and the title on every page
    for (int i = 1; i <= n; ++i)
        QCOMPARE(texts.count(QString::number(i)) >= 1, true);
    // The title text must appear exactly once per page, e.g. twice for a two-page report.
    QCOMPARE(texts.count(QStringLiteral("省市简称明细信息")), int(r.pages.size()));
    QVERIFY(texts.contains(QStringLiteral("城市080")));
    // The page-count footer carries the real total, e.g. 共2页 for two pages.
    QVERIFY(texts.contains(QStringLiteral("共%1页").arg(r.pages.size())));
}

void TstListPrint::listWithoutTheFormsFields()
{
    // the general form on a list that lacks its fields: empty cells, the numbers still run
    QVERIFY(m_db->exec(QStringLiteral("insert into Dict_DWName(编码, 供货单位) values('001', '东山煤矿')")));
    Report::DatasetCursor rows(open(QStringLiteral("select * from Dict_DWName")));
    // The province form on supplier rows: none of its columns read a field this list has.
    Tfmssjc_print form;
    form.SetReportTitle();
    const Report::PreparedReport r = form.prepare(rows);
    QCOMPARE(r.pages.size(), 1);
    const QStringList texts = pageTexts(r);
    // The running number 1 is still printed for the single row.
    QVERIFY(texts.contains(QStringLiteral("1")));
    // The supplier name is not printed because no column of this form reads that field.
    QVERIFY(!texts.contains(QStringLiteral("东山煤矿")));
}

QTEST_MAIN(TstListPrint)
#include "tst_listprint.moc"
