#include "platform/report/memorycursor.h"
#include "platform/report/reportengine.h"
#include "tests/testkit/station.h"

#include <QTemporaryDir>
#include <QtTest>

// The grid report template shipped with the station: it loads, and a list of tickets renders
// one line per ticket with the totals and the page numbers.
class TstRecordReport : public QObject {
    Q_OBJECT
private slots:
    void shippedTemplateRenders();
};

void TstRecordReport::shippedTemplateRenders()
{
    Report::Template t;
    QString error;
    QVERIFY2(ReportEngine::loadTemplate(repoPath("station/Report/车号--毛皮净称重记录明细报表.rls"), &t, &error),
             qPrintable(error));
    // the list's fields carry the captions of the dictionary
    Report::MemoryCursor rows({"流水号", "磅单号", "车号", "品名", "毛重", "皮重", "净重", "称重时间1", "称重时间2"}, {});
    const int tickets = 60;
    for (int i = 1; i <= tickets; ++i)
        rows.addRow({i, QString("20240501%1").arg(i, 6, 10, QChar('0')), QString("晋A%1").arg(i), "煤", 30.5, 10.25, 20.25,
                     "2024-05-01 08:00:00", "2024-05-01 08:30:00"});
    const Report::PreparedReport r = ReportEngine::prepare(t, rows);
    QVERIFY(r.pages.size() >= 2);
    QStringList texts;
    for (const Report::Page& p : r.pages)
        for (const Report::Primitive& item : p.items)
            if (item.kind == Report::Primitive::Text)
                texts << item.text;
    QVERIFY(texts.contains("车号--毛皮净称重记录明细报表"));
    QVERIFY(texts.contains("晋A1"));
    QVERIFY(texts.contains(QString("晋A%1").arg(tickets)));
    QVERIFY(texts.contains("20.250"));
    QVERIFY(texts.contains(QString::number(tickets) + "车"));
    QVERIFY(texts.contains("1215.000")); // 60 x 20.25
    QVERIFY(texts.contains(QString("第1页 共%1页").arg(r.pages.size())));
    QTemporaryDir dir;
    QVERIFY2(ReportEngine::writePdf(r, dir.filePath("r.pdf"), &error), qPrintable(error));
    QVERIFY(QFileInfo(dir.filePath("r.pdf")).size() > 1000);
}

QTEST_MAIN(TstRecordReport)
#include "tst_recordreport.moc"
