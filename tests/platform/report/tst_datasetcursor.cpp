// A report over a dataset of the data layer, on each database backend: field names in any
// case, numeric columns with the template's decimals, an empty result, a closed dataset.
#include "reportfixture.h"

#include "platform/db/dataset.h"
#include "platform/report/datasetcursor.h"
#include "platform/report/reportengine.h"
#include "tests/testkit/testdb.h"

#include <QtTest>

using namespace Report;

class TstDatasetCursor : public QObject {
    Q_OBJECT
private slots:
    void reportOverDataset();
};

void TstDatasetCursor::reportOverDataset()
{
    TestDatabase db;
    QVERIFY2(db.ok(), qPrintable(db.error()));
    QString error;
    QVERIFY2(db.exec(QStringLiteral("create table rpt_rows(plate varchar(20), 货名 varchar(20), 净重 numeric(12,3))"), &error),
             qPrintable(error));
    QVERIFY2(db.exec(QStringLiteral("insert into rpt_rows values ('苏A1', '煤', 32.125), ('苏A2', '煤', 7), "
                                    "('苏A3', '沙', null)"), &error),
             qPrintable(error));
    DbConnection c(QStringLiteral("report"));
    c.setConnectionString(db.connectionString());
    c.open();
    Dataset ds(&c, QStringLiteral("adqreport"));
    DatasetCursor cursor(ds);
    QVERIFY(cursor.fieldNames().isEmpty()); // closed: no fields, no rows
    QVERIFY(cursor.eof());

    Template t = Template::emptyLayout(QString());
    t.bands = {Fixture::line(BandType::Detail, 80, "[LINE#] [Plate] [货名] [净重]", 2),
               Fixture::line(BandType::Summary, 80, "[COUNT()] [SUM([净重])]", 2)};
    ds.setSql(QStringLiteral("select * from rpt_rows order by plate"));
    ds.open();
    ds.last(); // the report starts at the first row wherever the dataset stands
    const PreparedReport r = ReportEngine::prepare(t, cursor);
    QCOMPARE(Fixture::texts(r),
             (QStringList{"1 苏A1 煤 32.13", "2 苏A2 煤 7.00", "3 苏A3 沙 ", "3 39.13"}));

    ds.setSql(QStringLiteral("select * from rpt_rows where 货名 = ?"));
    ds.addParam(QStringLiteral("无"));
    ds.open();
    QCOMPARE(cursor.fieldIndex(QStringLiteral("PLATE")), 0);
    QCOMPARE(Fixture::texts(ReportEngine::prepare(t, cursor)), QStringList{"0 0.00"});
}

QTEST_GUILESS_MAIN(TstDatasetCursor)
#include "tst_datasetcursor.moc"
