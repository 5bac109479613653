/*
 * Walks every report definition of a new test database. For each one it checks that the stored
 * statement and field list round-trip through ReportChoiceOf and BuildReportSql, and that the .rls
 * template named after bbmc loads and names every field in brackets. It then runs the statement
 * over three inserted tickets, expects a one-page report carrying the name, and writes it as a
 * PDF. The types read must be exactly 1 to 7 in order.
 */
#include "platform/db/dataset.h"
#include "platform/report/datasetcursor.h"
#include "platform/report/reportengine.h"
#include "tests/testkit/station.h"
#include "tests/testkit/testdb.h"
#include "weylan/records/reportdefinition.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>

// The default report definitions of a new database and the templates shipped with them.
class TstReportTemplates : public QObject {
    Q_OBJECT
private slots:
    void everyTypeHasAWorkingDefault();
};

void TstReportTemplates::everyTypeHasAWorkingDefault()
{
    TestDatabase db;
    QVERIFY2(db.ok(), qPrintable(db.error()));
    // Three finished tickets on 1 to 3 May filling every column the definitions may list; each
    // report of them must fit on a single page.
    for (int i = 0; i < 3; ++i)
        QVERIFY(db.exec(QStringLiteral("insert into DICT_CZJL(磅单号,称重日期,称重时间1,称重时间2,车号,业务类别,品名,供货单位,"
                                       "毛重,皮重,净重,结算重量,金额,是否完成) values ('T%1','2024-05-0%1','2024-05-0%1 08:00:00',"
                                       "'2024-05-0%1 09:00:00','车%1','采购','煤','供方',3000,1000,2000,2000,100.5,'是')")
                            .arg(i + 1)));
    // A separately named connection reads the definitions and runs their statements; it is closed
    // at the end.
    DbConnection c(QStringLiteral("tpl-") + QUuid::createUuid().toString(QUuid::WithoutBraces));
    c.setConnectionString(db.connectionString());
    c.open();
    Dataset defs(&c, QStringLiteral("defs"));
    defs.setSql(QStringLiteral("select bblxbh,bbmc,bbsql,jdm from JL_BBGL order by bblxbh"));
    defs.open();
    QStringList types;
    QTemporaryDir out;
    for (; !defs.eof(); defs.next()) {
        const QString name = defs.fieldByName(QStringLiteral("bbmc")).asString();
        const QString sql = defs.fieldByName(QStringLiteral("bbsql")).asString();
        const QString fields = defs.fieldByName(QStringLiteral("jdm")).asString();
        types << defs.fieldByName(QStringLiteral("bblxbh")).asString();
        // the seed rows are what the definition form would store
        const ReportStatement rebuilt = BuildReportSql(ReportChoiceOf(fields, sql));
        QCOMPARE(rebuilt.sql, sql);
        QCOMPARE(rebuilt.fieldList, fields);

        Report::Template t;
        QString error;
        QVERIFY2(ReportEngine::loadTemplate(repoPath(QStringLiteral("station/Report/") + name + QStringLiteral(".rls")), &t,
                                            &error),
                 qPrintable(name + ": " + error));
        QString texts;
        // The texts of all objects in all bands are concatenated, and each field must appear in it
        // as [field].
        for (const Report::Band& b : t.bands)
            for (const Report::Object& o : b.objects)
                texts += o.text;
        for (const QString& f : fields.split(','))
            QVERIFY2(texts.contains('[' + f + ']'), qPrintable(name + " lacks " + f));

        Dataset rows(&c, QStringLiteral("rows"));
        // The stored statement is upper-cased before it is run.
        rows.setSql(sql.toUpper());
        rows.open();
        QVERIFY(rows.recordCount() > 0);
        Report::DatasetCursor cursor(rows);
        const Report::PreparedReport r = ReportEngine::prepare(t, cursor);
        QCOMPARE(r.pages.size(), 1);
        QString printed;
        for (const Report::Primitive& p : r.pages[0].items)
            printed += p.text + '|';
        QVERIFY2(printed.contains(name), qPrintable(printed));
        // Files are numbered by the count of types read so far, giving each definition its own
        // PDF.
        const QString pdf = out.filePath(QStringLiteral("%1.pdf").arg(types.size()));
        QVERIFY2(ReportEngine::writePdf(r, pdf, &error), qPrintable(error));
        QVERIFY(QFileInfo(pdf).size() > 1000);
    }
    QCOMPARE(types, (QStringList{"1", "2", "3", "4", "5", "6", "7"}));
    c.close();
}

QTEST_MAIN(TstReportTemplates)
#include "tst_reporttemplates.moc"
