/*
 * Drives the records module's report screens through Qt Test, on a fresh station database for
 * every test function and data row. init builds the CoreFixture, copies the repository's Report
 * folder into the station and pins the clock to 2024-05-10 14:00, which fixes "today", the default
 * month and the print date; cleanup releases both. Tests insert weigh tickets with ticket and
 * point the shared report globals at a stored definition with useDefinition. They then click
 * buttons while ScriptedBoxes checks the expected message boxes and ScriptedScreens passes each
 * modal window, in queue order, to the callbacks given to then. Results are read from DM's shared
 * datasets, from the database itself, or from the text of a PDF that the preview saves.
 */
#include "platform/base/clock.h"
#include "platform/db/dataset.h"
#include "platform/db/sqltext.h"
#include "tests/testkit/scriptedprogress.h"
#include "platform/report/forms/dialogform.h"
#include "platform/report/forms/previewwindow.h"
#include "platform/report/reportengine.h"
#include "platform/ui/datagrid.h"
#include "tests/weylan/core/forms/corefixture.h"
#include "weylan/core/mdpublic.h"
#include "weylan/core/unitdm.h"
#include "weylan/records/forms/bbsj.h"
#include "weylan/records/forms/lj_bbcx.h"
#include "weylan/records/forms/lj_bbcx_nb.h"
#include "weylan/records/forms/lj_bbcx_ybcx.h"
#include "weylan/records/forms/lj_ybcx.h"
#include "weylan/records/forms/reportmanager.h"
#include "weylan/records/forms/statisticsreportview.h"
#include "weylan/records/forms/zhacx_fz.h"
#include "weylan/records/reportdefinition.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

// The report screens on a station with a fresh database: the manager, the definition form, the
// period dialogs and the condition dialog, driven as an operator would.
class TstReportScreens : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { UseChineseFont(); }
    void yearReportCanBeCancelled();
    void init();
    void cleanup();
    void conditionDialogDefaultRun();
    void conditionWithAQuote();
    void monthReportTotalsEqualTheAggregate();
    void emptyPeriodSaysSo();
    void periodReportsPrintTheirPeriod_data();
    void periodReportsPrintTheirPeriod();
    void captionsFollowTheDictionary();
    void pickerFillsTheRow();
    void missingTemplateAsks();
    void failingDefinitionShowsTheDatabaseMessage();
    void definitionFormKeepsWhatIsStored();
    void definitionFormRefusals_data();
    void definitionFormRefusals();
    void modes_data();
    void modes();
    void treeListsTheDefinitionsOfAType();
    void missingHelpFileIsNamed();
    void designOpensTheTemplateWithTheStatementsFields();
    void dialogPageValuesAreBound();
    void dialogPageCancelStopsTheRun();
    void conditionDialogBindsTheDialogPage();
    void managerOpensAReportWithPlaceholders();

private:
    // Inserts one weigh ticket into DICT_CZJL. Both weighing times get the date plus the time, the
    // plate defaults to 车 followed by the ticket number, and 净重 is gross minus tare, with all
    // three weights written to three decimals. Goods and supplier go through SqlText::quote, which
    // lets the O'Brien supplier and the quote-laden goods names of later tests be stored as plain
    // data. Example: ticket("T1","2024-05-10","08:00:00","煤",3000,1000) stores 3000.000, 1000.000
    // and 2000.000, with done 是.
    void ticket(const QString& no, const QString& date, const QString& time, const QString& goods, double gross,
                double tare, const QString& done = QStringLiteral("是"), const QString& supplier = QStringLiteral("供方"),
                const QString& plate = QString())
    {
        QString error;
        // The six-string arg fills %1 to %6; each following arg fills the lowest marker left, so
        // gross goes to %7, tare to %8, net to %9 and done to %10.
        QVERIFY2(fx->db.exec(QStringLiteral("insert into DICT_CZJL(磅单号,称重日期,称重时间1,称重时间2,车号,品名,供货单位,毛重,皮重,"
                                            "净重,是否完成) values ('%1','%2','%2 %3','%2 %3','%4',%5,%6,%7,%8,%9,'%10')")
                                 .arg(no, date, time, plate.isEmpty() ? QStringLiteral("车") + no : plate, SqlText::quote(goods),
                                      SqlText::quote(supplier))
                                 .arg(gross, 0, 'f', 3)
                                 .arg(tare, 0, 'f', 3)
                                 .arg(gross - tare, 0, 'f', 3)
                                 .arg(done),
                             &error),
                 qPrintable(error));
    }
    // Presses 查询 in a period dialog; the preview that comes up is saved as a PDF, and the PDF's
    // text lines are returned (empty when no preview came up or the PDF cannot be read).
    QStringList runToPdf(TPeriodReportDialog& dlg)
    {
        const QString pdf = fx->station.path(QStringLiteral("period.pdf"));
        // Deletes the file from the previous run, so that a stale PDF cannot pass as this
        // preview's output when no preview comes up.
        QFile::remove(pdf);
        ScriptedScreens screens;
        // The one screen expected from the click must be a PreviewWindow, and it writes the PDF
        // before the click returns.
        screens.then([&](QDialog& w) {
            auto* p = qobject_cast<PreviewWindow*>(&w);
            QVERIFY(p);
            QVERIFY(p->savePdf(pdf));
        });
        QTest::mouseClick(dlg.btnQuery, Qt::LeftButton);
        QProcess text;
        // -layout keeps each printed row on one text line, which lets
        // monthReportTotalsEqualTheAggregate split the totals row into cells; "-" sends the text
        // to standard output.
        text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        // Any count of screens other than one, no finish within 30 seconds, or a nonzero exit
        // gives an empty list; the callers then fail on their size or footer checks and print the
        // empty text.
        if (screens.shown() != 1 || !text.waitForFinished(30000) || text.exitCode() != 0)
            return {};
        return QString::fromUtf8(text.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    }
    // Sets the shared report texts as the manager does for the stored definition `name`.
    ReportDefinition useDefinition(const QString& name)
    {
        // Finds the definition's key by its name in JL_BBGL, then loads the whole definition
        // through the main connection.
        const int key = fx->db.scalar(QStringLiteral("select bbbh from JL_BBGL where bbmc='") + name + '\'').toInt();
        const ReportDefinition d = ReportDefinitions::load(DM->mainConnect, key);
        // The statement is trimmed and upper-cased, which is why conditionDialogDefaultRun expects
        // d.bbsql.toUpper() at the head of the condition dialog's statement.
        ReportSql = d.bbsql.trimmed().toUpper();
        ReportFieldList = d.jdm;
        ReportName = d.bbmc;
        // The template file follows from the report's name; missingTemplateAsks deletes that file
        // and reportWithDialogPage rewrites it.
        ReportTemplateFile = ReportTemplatePath(d.bbmc);
        return d;
    }
    // Scans column 0 of the manager's grid for the definition name and returns -1 when no row
    // carries it.
    static int rowOf(TF_Main& m, const QString& name)
    {
        for (int r = 0; r < m.DBGrid1->model()->rowCount(); ++r)
            if (m.DBGrid1->model()->index(r, 0).data().toString() == name)
                return r;
        return -1;
    }
    // Walks the dataset from first to eof, which leaves its cursor at the end, so a caller that
    // reads a field afterwards must move back with first.
    static QStringList column(Dataset& d, const char* field)
    {
        QStringList out;
        for (d.first(); !d.eof(); d.next())
            out << d.fieldByName(QString::fromUtf8(field)).asString();
        return out;
    }
    // The report `name` with the statement `sql` (reading :hm) asking for its goods on a dialog
    // page.
    void reportWithDialogPage(const QString& name, const QString& sql)
    {
        QString error;
        // sql is spliced into a quoted literal, so the statements passed here carry no single
        // quote. The definition is then reloaded so that ReportTemplateFile names its template.
        QVERIFY2(fx->db.exec(QStringLiteral("update JL_BBGL set bbsql='%1' where bbmc='%2'").arg(sql, name), &error),
                 qPrintable(error));
        useDefinition(name);
        Report::Template t;
        QVERIFY2(ReportEngine::loadTemplate(ReportTemplateFile, &t, &error), qPrintable(error));
        // The dialog page gets a caption, a height and three controls in a fixed order: a label,
        // the edit hm preset to 煤, and the date edit rq set to today.
        // managerOpensAReportWithPlaceholders relies on controls[1] being the hm edit.
        t.dialog.caption = QStringLiteral("月报表条件");
        t.dialog.height = 90;
        Report::DialogControl label;
        label.kind = Report::DialogControlKind::Label;
        label.caption = QStringLiteral("货名");
        label.rect = QRect(10, 12, 60, 24);
        // This control is given no kind; the tests that retype it find it as a QLineEdit.
        Report::DialogControl goods;
        goods.name = QStringLiteral("hm");
        goods.value = QStringLiteral("煤");
        goods.rect = QRect(80, 10, 260, 26);
        Report::DialogControl day;
        day.kind = Report::DialogControlKind::DateEdit;
        day.name = QStringLiteral("rq");
        day.value = QStringLiteral("today");
        day.rect = QRect(80, 48, 140, 26);
        t.dialog.controls = {label, goods, day};
        QVERIFY2(ReportEngine::saveTemplate(t, QString(), &error), qPrintable(error));
    }
    // Created anew in init and dropped in cleanup, so each test function and data row starts from
    // the seeded database and template folder.
    std::unique_ptr<CoreFixture> fx;
};

void TstReportScreens::init()
{
    fx = std::make_unique<CoreFixture>();
    // A fixture that cannot set up its station stops the test and reports the fixture's own error
    // text.
    QVERIFY2(fx->ok(), qPrintable(fx->error()));
    // Gives the station its own copy of the report templates, which tests may delete or rewrite.
    fx->station.copyFromRepo(QStringLiteral("Report"));
    // This moment makes the condition dialog's default day 2024-05-10, the month dialog's default
    // month 5, and the printed date 2024-05-10.
    Clock::pin(QDateTime(QDate(2024, 5, 10), QTime(14, 0)));
}

void TstReportScreens::cleanup()
{
    // Pins an empty QDateTime, the counterpart of init's pin, before the fixture and its database
    // go.
    Clock::pin(QDateTime());
    fx.reset();
}

void TstReportScreens::conditionDialogDefaultRun()
{
    // T1 is today and finished; T2 is today but marked 否; T3 is one second before today; T4 is
    // midnight tomorrow. Only T1 falls inside the default range with 是否完成 = 是.
    ticket("T1", "2024-05-10", "08:00:00", "煤", 3000, 1000);
    ticket("T2", "2024-05-10", "09:00:00", "煤", 3000, 0, QStringLiteral("否"));
    ticket("T3", "2024-05-09", "23:59:59", "煤", 3000, 1000);
    ticket("T4", "2024-05-11", "00:00:00", "煤", 3000, 1000);
    const ReportDefinition d = useDefinition(QStringLiteral("磅单明细查询"));
    ScriptedBoxes boxes;
    int pages = 0;
    ScriptedScreens screens;
    screens.then([&](QDialog& w) {
        auto* p = qobject_cast<PreviewWindow*>(&w);
        QVERIFY(p);
        pages = p->pageCount();
    });
    Tfmzhacx_fz dlg;
    // The default conditions cover the whole pinned day in 称重时间1 and finished tickets only; the
    // double space before 是否完成 is part of the expected text.
    QCOMPARE(dlg.statement(), d.bbsql.toUpper() + QStringLiteral(" where 称重时间1 >='2024-05-10 00:00:00' and 称重时间1 "
                                                                 "<='2024-05-10 23:59:59' and  是否完成 ='是'"));
    // BitBtn2 runs the query. No box is expected, one preview of one page comes up, and the dialog
    // closes accepted.
    QTest::mouseClick(dlg.BitBtn2, Qt::LeftButton);
    VERIFY_BOXES(boxes);
    QCOMPARE(screens.shown(), 1);
    QCOMPARE(pages, 1);
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(column(DM->ADOQuery_cx, "磅单号"), QStringList{"T1"});
}

void TstReportScreens::conditionWithAQuote()
{
    // Q1 and Q2 share the quoted supplier and the plate, with nets of 2000 and 1500; Q3 has the
    // same plate under another supplier.
    ticket("Q1", "2024-05-10", "08:00:00", "煤", 3000, 1000, "是", "O'Brien 商行", "京A1");
    ticket("Q2", "2024-05-10", "09:00:00", "煤", 2500, 1000, "是", "O'Brien 商行", "京A1");
    ticket("Q3", "2024-05-10", "10:00:00", "煤", 2000, 1000, "是", "别家", "京A1");
    useDefinition(QStringLiteral("车辆汇总查询"));
    ScriptedBoxes boxes;
    ScriptedScreens screens;
    screens.then([](QDialog&) {});
    Tfmzhacx_fz dlg;
    // Row 1 is the supplier row, since pickerFillsTheRow finds Dict_DWName behind it. Its label is
    // clicked before its text is set, as in captionsFollowTheDictionary.
    const Tfmzhacx_fz::Row& supplier = dlg.rows()[1];
    QVERIFY(!supplier.label->isHidden());
    QTest::mouseClick(supplier.label, Qt::LeftButton);
    // The name has spaces at both ends and a quote inside. One grouped record with 车数 2 and 净重
    // 3500 (2000 + 1500) shows that the text matched both O'Brien tickets and not Q3.
    dlg.setRowText(1, QStringLiteral(" O'Brien 商行 "));
    QTest::mouseClick(dlg.BitBtn2, Qt::LeftButton);
    VERIFY_BOXES(boxes);
    Dataset& r = DM->ADOQuery_cx;
    QCOMPARE(r.recordCount(), 1);
    r.first(); // the report left it at its end
    QCOMPARE(r.fieldByName(QStringLiteral("车数")).asInteger(), 2);
    QCOMPARE(r.fieldByName(QStringLiteral("净重")).asFloat(), 3500.0);
}

void TstReportScreens::monthReportTotalsEqualTheAggregate()
{
    // May: two goods with fractional weights; April and June around it
    ticket("M1", "2024-05-01", "08:00:00", "煤", 30125.5, 10020.25);
    // Together with M1, the five May tickets sum to a gross of 98726.875, a tare of 35101.5 and a
    // net of 63625.375.
    ticket("M2", "2024-05-15", "08:00:00", "煤", 28400.75, 9980.5);
    ticket("M3", "2024-05-31", "23:00:00", "砂", 15000.125, 6000.5);
    ticket("M4", "2024-05-20", "08:00:00", "砂", 16200, 6100.25);
    ticket("M5", "2024-05-21", "08:00:00", "石", 9000.5, 3000);
    // A1 is one second before May and J1 is the first moment of June; both must stay outside the
    // month.
    ticket("A1", "2024-04-30", "23:59:59", "煤", 99999, 1);
    ticket("J1", "2024-06-01", "00:00:00", "砂", 88888, 1);
    useDefinition(QStringLiteral("称重月报表"));
    ScriptedBoxes boxes;
    Tfmlj_ybcx dlg;
    // The default is May because the clock is pinned to 2024-05-10; the year is then set
    // explicitly.
    QCOMPARE(dlg.sp_y->value(), 5);
    dlg.sp_n->setValue(2024);
    const QStringList lines = runToPdf(dlg);
    VERIFY_BOXES(boxes);
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    // the totals row stands last before the page footer
    int footer = -1;
    // The last line carrying 第1页 is the page footer, and the line above it is taken as the totals
    // row.
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].contains(QStringLiteral("第1页")))
            footer = i;
    QVERIFY2(footer > 0, qPrintable(lines.join('\n')));
    // Splitting on runs of spaces gives 合计, the count and the three sums.
    const QStringList totals = lines[footer - 1].split(' ', Qt::SkipEmptyParts);

    // The expected row is computed from the table itself over the same dates, with each sum
    // formatted to two decimals.
    Dataset agg(&DM->mainConnect, QStringLiteral("agg"));
    agg.setSql(QStringLiteral("select count(*), sum(毛重), sum(皮重), sum(净重) from DICT_CZJL "
                              "where 称重日期 >= '2024-05-01' and 称重日期 <= '2024-05-31'"));
    agg.open();
    const QStringList expected{QStringLiteral("合计"), agg.field(0).asString(), QString::number(agg.field(1).asFloat(), 'f', 2),
                               QString::number(agg.field(2).asFloat(), 'f', 2),
                               QString::number(agg.field(3).asFloat(), 'f', 2)};
    // A count of 5 confirms that A1 and J1 stayed outside May's bounds.
    QCOMPARE(expected[1], QStringLiteral("5"));
    QCOMPARE(totals, expected);
}

// A report over a year waits for the server as long as it needs; the operator sees the step and
// may cancel it (the ticket table is held by another session here, so the report cannot end).
void TstReportScreens::yearReportCanBeCancelled()
{
    if (DM->mainConnect.kind() != DbKind::Postgres)
        QSKIP("readers never wait on the embedded database (the long work's cancel is tested in tst_longwork)");
    ticket("Y1", "2024-05-01", "08:00:00", "煤", 30000, 10000);
    useDefinition(QStringLiteral("称重月报表"));
    // A second session on the same database takes the table lock, so the report's read has to
    // wait.
    DbConnection other(QStringLiteral("otherStation"));
    other.setConnectionString(fx->db.connectionString());
    other.open();
    // The lock lives inside this Transaction, which is held until lock.reset below.
    auto lock = std::make_unique<Transaction>(other);
    // Access exclusive mode blocks even plain selects, so the report's read cannot finish.
    other.execText(QStringLiteral("lock table dict_czjl in access exclusive mode"));
    ScriptedBoxes boxes;  // no box: a cancelled report says nothing more
    ScriptedScreens screens; // and shows no preview
    Tfmlj_ybcx dlg;
    dlg.sp_n->setValue(2024);
    {
        // Scripts the progress window for the click, and its titles list records each step shown.
        // It goes out of scope before the lock is released.
        ScriptedProgress progress(2);
        QTest::mouseClick(dlg.btnQuery, Qt::LeftButton);
        QCOMPARE(progress.titles, QStringList{QStringLiteral("正在统计报表数据")});
    }
    // Destroys the other session's Transaction only after the cancelled click has returned.
    lock.reset();
    VERIFY_BOXES(boxes);
    QCOMPARE(screens.shown(), 0);
    QVERIFY(dlg.result() != int(QDialog::Accepted));
}

void TstReportScreens::emptyPeriodSaysSo()
{
    // The only ticket is in May, so the February 2024 period finds nothing.
    ticket("M1", "2024-05-01", "08:00:00", "煤", 3000, 1000);
    useDefinition(QStringLiteral("称重月报表"));
    ScriptedBoxes boxes;
    boxes.expect(StatisticsReportView::emptyResultText());
    ScriptedScreens screens;
    Tfmlj_ybcx dlg;
    dlg.sp_n->setValue(2024);
    dlg.sp_y->setValue(2);
    QTest::mouseClick(dlg.btnQuery, Qt::LeftButton);
    VERIFY_BOXES(boxes);
    QCOMPARE(screens.shown(), 0);
    QCOMPARE(dlg.result(), int(QDialog::Rejected)); // stays open for another month
}

void TstReportScreens::periodReportsPrintTheirPeriod_data()
{
    QTest::addColumn<QString>("report");
    QTest::addColumn<QString>("period");
    // Each row pairs a stored period definition with the period line its print must show for a
    // period containing 2024-05-01.
    QTest::newRow("day") << "称重日报表" << "统计期间：2024年5月1日";
    QTest::newRow("month") << "称重月报表" << "统计期间：2024年5月";
    QTest::newRow("quarter") << "称重季报表" << "统计期间：2024年第2季度";
    QTest::newRow("year") << "称重年报表" << "统计期间：2024年";
}

// The printed period report says which period it covers, beside its print date.
void TstReportScreens::periodReportsPrintTheirPeriod()
{
    QFETCH(QString, report);
    QFETCH(QString, period);
    ticket("M1", "2024-05-01", "08:00:00", "煤", 3000, 1000);
    useDefinition(report);
    ScriptedBoxes boxes;
    std::unique_ptr<TPeriodReportDialog> dlg;
    // The data tag chooses the dialog class: a start day for the day report, year and month, year
    // and quarter (sp_y 2 is the second quarter, printed 第2季度), or the year alone.
    if (QTest::currentDataTag() == QLatin1String("day")) {
        auto* d = new Tfrmbbcx;
        d->dtpDateFr->setDate(QDate(2024, 5, 1));
        dlg.reset(d);
    } else if (QTest::currentDataTag() == QLatin1String("month")) {
        auto* d = new Tfmlj_ybcx;
        d->sp_n->setValue(2024);
        d->sp_y->setValue(5);
        dlg.reset(d);
    } else if (QTest::currentDataTag() == QLatin1String("quarter")) {
        auto* d = new Tfrmbbcx_jbcx;
        d->sp_n->setValue(2024);
        d->sp_y->setValue(2);
        dlg.reset(d);
    } else {
        auto* d = new Tfrmlj_bbcx_nb;
        d->sp_n->setValue(2024);
        dlg.reset(d);
    }
    const QStringList lines = runToPdf(*dlg);
    VERIFY_BOXES(boxes);
    // the period and the print date share the line under the title
    QVERIFY2(lines.size() > 2, qPrintable(lines.join('\n')));
    QVERIFY2(lines[0].contains(report), qPrintable(lines.join('\n')));
    QVERIFY2(lines[1].contains(period) && lines[1].contains(QStringLiteral("打印日期：2024-05-10")),
             qPrintable(lines.join('\n')));
}

void TstReportScreens::missingHelpFileIsNamed()
{
    // Mode 2 is the query mode; modes checks queryMode for it.
    ReportMode = QStringLiteral("2");
    ScriptedBoxes boxes;
    // The box names both the help file and the full path where it was looked for in the station.
    boxes.expect(QStringLiteral("找不到帮助文件“操作手册.chm”：") + fx->station.path(QStringLiteral("操作手册.chm")));
    TF_Main m;
    auto* help = m.findChild<QAction*>(QStringLiteral("mnu_Help"));
    QVERIFY(help);
    help->trigger();
    VERIFY_BOXES(boxes);
}

void TstReportScreens::failingDefinitionShowsTheDatabaseMessage()
{
    // Adds a type-2 definition whose statement reads a column that the table does not have.
    QVERIFY(fx->db.exec(QStringLiteral("insert into JL_BBGL(bblxbh,bbmc,bbsql,jdm) values ('2','坏报表','select nosuch from dict_czjl','nosuch')")));
    ReportMode = QStringLiteral("1");
    ScriptedBoxes boxes;
    // An empty prefix accepts whatever message comes; its text is checked after the run.
    boxes.expectPrefix(QString());
    ScriptedScreens screens;
    TF_Main m;
    m.refresh();
    const int row = rowOf(m, QStringLiteral("坏报表"));
    QVERIFY(row >= 0);
    m.DBGrid1->selectRow(row);
    // tb_No4 runs the selected definition. The database's error has to reach the box, naming
    // nosuch, and no screen opens.
    m.action(QStringLiteral("tb_No4"))->trigger();
    VERIFY_BOXES(boxes);
    QVERIFY2(boxes.shown().value(0).contains(QStringLiteral("nosuch")), qPrintable(boxes.shown().join('\n')));
    QCOMPARE(screens.shown(), 0);
}

void TstReportScreens::definitionFormKeepsWhatIsStored()
{
    ScriptedBoxes boxes;
    ReportDefinition fresh;
    fresh.bblxbh = QStringLiteral("2");
    int key = 0;
    {
        TF_BBSJ f(fresh);
        // A fresh definition of type 2 opens with the detail radio rdb_mx checked.
        QVERIFY(f.rdb_mx->isChecked());
        f.DBEdit2->setText(QStringLiteral("煤炭月报"));
        // ticked out of table order
        f.fieldBox(QStringLiteral("净重"))->setChecked(true);
        f.fieldBox(QStringLiteral("品名"))->setChecked(true);
        f.chk_cs->setChecked(true);
        // SpeedButton1 saves: the definition gets its key, and DBEdit4 gets the field list with 车数
        // first.
        QTest::mouseClick(f.SpeedButton1, Qt::LeftButton);
        key = f.definition().bbbh;
        QVERIFY(key > 0);
        QCOMPARE(f.DBEdit4->text(), QStringLiteral("车数,净重,品名"));
    }
    const QString stored = fx->db.scalar(QStringLiteral("select bbsql from JL_BBGL where bbbh=%1").arg(key));
    // Ticking 车数 turns the statement into an aggregate, with count(车号), sum(净重), and the plain 品名
    // as the group column.
    QCOMPARE(stored, QStringLiteral("select count(车号) as 车数,sum(净重) as 净重,品名 from dict_czjl group by 品名"));
    // The template path stored in bblj is the station's Report folder plus the name and .rls.
    QCOMPARE(fx->db.scalar(QStringLiteral("select bblj from JL_BBGL where bbbh=%1").arg(key)),
             fx->station.path(QStringLiteral("Report/煤炭月报.rls")));
    {
        // Reopened from the database, the ticked boxes and chk_cs come back from what is stored,
        // and the summary radio rdb_hz is checked.
        TF_BBSJ f(ReportDefinitions::load(DM->mainConnect, key));
        QVERIFY(f.fieldBox(QStringLiteral("净重"))->isChecked());
        QVERIFY(f.fieldBox(QStringLiteral("品名"))->isChecked());
        QVERIFY(!f.fieldBox(QStringLiteral("毛重"))->isChecked());
        QVERIFY(f.chk_cs->isChecked());
        QVERIFY(f.rdb_hz->isChecked());
        // Only the memo changes, so saving must leave bbsql exactly as it was stored.
        f.DBMemo1->setPlainText(QStringLiteral("只改说明"));
        QTest::mouseClick(f.SpeedButton1, Qt::LeftButton);
    }
    VERIFY_BOXES(boxes);
    QCOMPARE(fx->db.scalar(QStringLiteral("select bbsql from JL_BBGL where bbbh=%1").arg(key)), stored);
    QCOMPARE(fx->db.scalar(QStringLiteral("select bbms from JL_BBGL where bbbh=%1").arg(key)), QStringLiteral("只改说明"));
    // The seven seeded definitions plus this one.
    QCOMPARE(fx->db.count(QStringLiteral("JL_BBGL")), 8);
}

void TstReportScreens::definitionFormRefusals_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("tick");
    QTest::addColumn<QString>("message");
    // Each row must be refused with its message and nothing stored: no field ticked, a blank name
    // (one space counts as none), a name that climbs out of the folder with .., or a name with a
    // backslash.
    QTest::newRow("nothing ticked") << "月报" << false << "请至少选择一个显示字段！";
    QTest::newRow("no name") << " " << true << "请输入报表名称！";
    QTest::newRow("a folder in the name") << "../月报" << true << "报表名称不能包含“/”、“\\”或“..”！";
    QTest::newRow("backslash") << "a\\b" << true << "报表名称不能包含“/”、“\\”或“..”！";
}

void TstReportScreens::definitionFormRefusals()
{
    QFETCH(QString, name);
    QFETCH(bool, tick);
    QFETCH(QString, message);
    ScriptedBoxes boxes;
    boxes.expect(message);
    TF_BBSJ f(ReportDefinition{});
    f.DBEdit2->setText(name);
    f.fieldBox(QStringLiteral("车号"))->setChecked(tick);
    QTest::mouseClick(f.SpeedButton1, Qt::LeftButton);
    VERIFY_BOXES(boxes);
    // Seven is the seeded count, so nothing was inserted.
    QCOMPARE(fx->db.count(QStringLiteral("JL_BBGL")), 7);
}

void TstReportScreens::modes_data()
{
    QTest::addColumn<QString>("mode");
    QTest::newRow("design") << "1";
    QTest::newRow("query") << "2";
}

void TstReportScreens::modes()
{
    QFETCH(QString, mode);
    ReportMode = mode;
    TF_Main m;
    QCOMPARE(m.queryMode(), mode == QLatin1String("2"));
    // In the toolbar, the main menu and the popup menu alike, No1, No2, No3 and No5 are enabled in
    // design mode only, while No4 and tb_Exit stay enabled in both modes.
    for (const char* where : {"tb", "mnu", "pm"}) {
        for (const char* cmd : {"No1", "No2", "No3", "No5"}) {
            QAction* a = m.action(QStringLiteral("%1_%2").arg(QLatin1String(where), QLatin1String(cmd)));
            QVERIFY2(a, cmd);
            QCOMPARE(a->isEnabled(), mode == QLatin1String("1"));
        }
        QVERIFY(m.action(QStringLiteral("%1_No4").arg(QLatin1String(where)))->isEnabled());
    }
    QVERIFY(m.action(QStringLiteral("tb_Exit"))->isEnabled());
}

void TstReportScreens::treeListsTheDefinitionsOfAType()
{
    ReportMode = QStringLiteral("1");
    TF_Main m;
    m.refresh();
    // The root lists the seven types and, while selected, all seven seeded definitions; child 1 is
    // 月报表, which holds only 称重月报表.
    QTreeWidgetItem* root = m.TreeView1->topLevelItem(0);
    QCOMPARE(root->text(0), QStringLiteral("报表类型目录"));
    QCOMPARE(root->childCount(), 7);
    QCOMPARE(m.DBGrid1->model()->rowCount(), 7);
    m.treeClicked(root->child(1));
    QCOMPARE(root->child(1)->text(0), QStringLiteral("月报表"));
    QCOMPARE(m.DBGrid1->model()->rowCount(), 1);
    QCOMPARE(m.DBGrid1->model()->index(0, 0).data().toString(), QStringLiteral("称重月报表"));
    // a definition added under the type gets its number
    ScriptedBoxes boxes;
    ScriptedScreens screens;
    // pm_No1 opens the definition form. The callback checks that the selected type's number 2 is
    // filled in, then names a new definition and saves it; the static_cast relies on that screen
    // being TF_BBSJ.
    screens.then([](QDialog& d) {
        auto& f = static_cast<TF_BBSJ&>(d);
        QCOMPARE(f.DBEdit3->text(), QStringLiteral("2"));
        f.DBEdit2->setText(QStringLiteral("第二个月报"));
        f.fieldBox(QStringLiteral("净重"))->setChecked(true);
        QTest::mouseClick(f.SpeedButton1, Qt::LeftButton);
    });
    m.action(QStringLiteral("pm_No1"))->trigger();
    VERIFY_BOXES(boxes);
    QCOMPARE(screens.shown(), 1);
    // The type now lists two definitions and the root lists eight.
    QCOMPARE(m.DBGrid1->model()->rowCount(), 2);
    m.treeClicked(root);
    QCOMPARE(m.DBGrid1->model()->rowCount(), 8);
}

void TstReportScreens::designOpensTheTemplateWithTheStatementsFields()
{
    ReportMode = QStringLiteral("1");
    TF_Main m;
    m.refresh();
    // rowOf's result is used unchecked here; 称重月报表 is among the seeded definitions.
    m.DBGrid1->selectRow(rowOf(m, QStringLiteral("称重月报表")));
    QStringList fields, variables;
    QString title;
    ScriptedBoxes boxes;
    ScriptedScreens screens;
    // Captures the designer's window title and the texts of its fieldList and variableList; a list
    // name starting with f fills fields.
    screens.then([&](QDialog& d) {
        title = d.windowTitle();
        for (const char* name : {"fieldList", "variableList"}) {
            auto* list = d.findChild<QListWidget*>(QLatin1String(name));
            QVERIFY(list);
            for (int i = 0; i < list->count(); ++i)
                (name[0] == 'f' ? fields : variables) << list->item(i)->text();
        }
    });
    m.action(QStringLiteral("mnu_No3"))->trigger();
    QCOMPARE(screens.shown(), 1);
    QCOMPARE(title, QStringLiteral("报表设计 - 称重月报表.rls"));
    // The field list carries the columns of the definition's statement.
    for (const char* f : {"车数", "净重", "品名"})
        QVERIFY2(fields.join(',').contains(QString::fromUtf8(f)), qPrintable(fields.join(',')));
    QCOMPARE(variables, TF_Main::designVariables());

    // without its template the operator is asked; Cancel opens no designer
    QVERIFY(QFile::remove(fx->station.path(QStringLiteral("Report/称重月报表.rls"))));
    // Cancel on the missing-template question opens no designer, so shown stays at 1.
    boxes.expect(StatisticsReportView::missingTemplateText(), Msg::Cancel);
    m.action(QStringLiteral("mnu_No3"))->trigger();
    VERIFY_BOXES(boxes);
    QCOMPARE(screens.shown(), 1);
}

void TstReportScreens::missingTemplateAsks()
{
    ticket("T1", "2024-05-10", "08:00:00", "煤", 3000, 1000);
    useDefinition(QStringLiteral("磅单明细查询"));
    QVERIFY(QFile::remove(fx->station.path(QStringLiteral("Report/磅单明细查询.rls"))));
    ScriptedBoxes boxes;
    ScriptedScreens screens;
    {
        // Cancel: no report, the dialog stays open
        boxes.expect(StatisticsReportView::missingTemplateText(), Msg::Cancel);
        // Each dialog is scoped, so it is destroyed before the next run.
        Tfmzhacx_fz dlg;
        QTest::mouseClick(dlg.BitBtn2, Qt::LeftButton);
        QCOMPARE(screens.shown(), 0);
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
    }
    {
        // OK: a new empty layout with that file name is shown
        boxes.expect(StatisticsReportView::missingTemplateText(), Msg::Ok);
        int pages = -1;
        screens.then([&](QDialog& w) {
            auto* p = qobject_cast<PreviewWindow*>(&w);
            QVERIFY(p);
            pages = p->pageCount();
        });
        Tfmzhacx_fz dlg;
        QTest::mouseClick(dlg.BitBtn2, Qt::LeftButton);
        QCOMPARE(screens.shown(), 1);
        QCOMPARE(pages, 1);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
    }
    // Both queued boxes are checked here, once, at the end.
    VERIFY_BOXES(boxes);
}

void TstReportScreens::captionsFollowTheDictionary()
{
    // Setting bz to × on 供货单位 hides that field, and jdzwmc renames 品名's caption to 货物.
    QVERIFY(fx->db.exec(QStringLiteral("update dict_sz set bz='×' where bm='DICT_CZJL' and jdywmc='供货单位'")));
    QVERIFY(fx->db.exec(QStringLiteral("update dict_sz set jdzwmc='货物' where bm='DICT_CZJL' and jdywmc='品名'")));
    {
        Tfmzhacx_fz dlg;
        // Row 1, the supplier, is hidden together with its input, and row 2 shows the new caption.
        QVERIFY(dlg.rows()[1].label->isHidden());
        QVERIFY(dlg.rows()[1].input->isHidden());
        QCOMPARE(dlg.rows()[2].label->text(), QStringLiteral("货物"));
        // a hidden row adds nothing even with a text in it
        QTest::mouseClick(dlg.rows()[1].label, Qt::LeftButton);
        dlg.setRowText(1, QStringLiteral("某厂"));
        QVERIFY(!dlg.statement().contains(QStringLiteral("某厂")));
    }
    // a stored definition keeps a column the dictionary hides now
    ReportDefinition d;
    d.bbmc = QStringLiteral("供方明细");
    d.jdm = QStringLiteral("品名,供货单位");
    d.bbsql = QStringLiteral("select 品名,供货单位 from dict_czjl");
    // The definition form labels 品名 by the dictionary's caption and hides the 供货单位 box, yet the
    // choice it reads back still rebuilds the stored statement with both columns.
    TF_BBSJ f(d);
    QCOMPARE(f.fieldBox(QStringLiteral("品名"))->text(), QStringLiteral("货物"));
    QVERIFY(f.fieldBox(QStringLiteral("供货单位"))->isHidden());
    QCOMPARE(BuildReportSql(f.choice()).sql, d.bbsql);
}

void TstReportScreens::pickerFillsTheRow()
{
    ScriptedBoxes boxes;
    ScriptedScreens screens;
    QString table;
    // Queues a screen that records the table the picker asked for, hands back result and accepts.
    // result is captured by value because the screen opens after choose returns.
    auto choose = [&](const QString& result) {
        screens.then([&, result](QDialog& d) {
            table = PickTable;
            PickResult = result;
            d.accept();
        });
    };
    Tfmzhacx_fz dlg;
    // 品名 is cut at the first "/", 供货单位 keeps the whole text
    choose(QStringLiteral(" 煤 /块煤"));
    QTest::mouseClick(dlg.rows()[2].picker, Qt::LeftButton);
    QCOMPARE(table, QStringLiteral("Dict_HWName"));
    // The supplier's picker reads Dict_DWName and keeps 甲/乙 公司 whole, slash included.
    choose(QStringLiteral("甲/乙 公司"));
    QTest::mouseClick(dlg.rows()[1].picker, Qt::LeftButton);
    QCOMPARE(table, QStringLiteral("Dict_DWName"));
    QCOMPARE(screens.shown(), 2);
    QCOMPARE(static_cast<QComboBox*>(dlg.rows()[2].input)->currentText(), QStringLiteral("煤"));
    QCOMPARE(static_cast<QComboBox*>(dlg.rows()[1].input)->currentText(), QStringLiteral("甲/乙 公司"));
    // PickResult is empty again once a row has taken its value.
    QCOMPARE(PickResult, QString());
    VERIFY_BOXES(boxes);
}

namespace {
// Gives one row per goods matching the :hm placeholder, with the car count and the three sums; it
// holds no single quote, as reportWithDialogPage requires.
const QString kMonthByGoods = QStringLiteral("select count(车号) as 车数,sum(毛重) as 毛重,sum(皮重) as 皮重,sum(净重) as 净重,"
                                             "品名 from dict_czjl where 品名=:hm group by 品名");
}

// The values entered on a report's dialog page reach its statement bound: a quote and a
// semicolon in the edit are ordinary characters of the goods name looked for.
void TstReportScreens::dialogPageValuesAreBound()
{
    // The name holds a quote, semicolons and a comment marker. D1 and D2 carry it as goods, and D3
    // is 煤.
    const QString nasty = QStringLiteral("煤'; delete from DICT_CZJL; --");
    ticket("D1", "2024-05-03", "08:00:00", nasty, 3000, 1000);
    ticket("D2", "2024-05-04", "08:00:00", nasty, 2500, 1000);
    ticket("D3", "2024-05-05", "08:00:00", "煤", 2000, 1000);
    reportWithDialogPage(QStringLiteral("称重月报表"), kMonthByGoods);
    ScriptedBoxes boxes;
    QStringList printed;
    ScriptedScreens screens;
    // First screen: the dialog page, titled by its caption, with hm preset to 煤; the edit is
    // retyped with the nasty name and confirmed.
    screens.then([&](QDialog& w) {
        auto* form = qobject_cast<DialogForm*>(&w);
        QVERIFY(form);
        QCOMPARE(form->windowTitle(), QStringLiteral("月报表条件"));
        auto* edit = qobject_cast<QLineEdit*>(form->control(QStringLiteral("hm")));
        QVERIFY(edit);
        QCOMPARE(edit->text(), QStringLiteral("煤"));
        Retype(edit, nasty);
        GrabIfAsked(w, QStringLiteral("repexport-dialogpage"));
        QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("btnOk")), Qt::LeftButton);
    });
    // Second screen: the preview, whose printed texts are gathered from every page.
    screens.then([&](QDialog& w) {
        auto* p = qobject_cast<PreviewWindow*>(&w);
        QVERIFY(p);
        for (const Report::Page& page : p->report().pages)
            for (const Report::Primitive& item : page.items)
                printed << item.text;
    });
    Tfmlj_ybcx dlg;
    dlg.sp_n->setValue(2024);
    dlg.sp_y->setValue(5);
    QTest::mouseClick(dlg.btnQuery, Qt::LeftButton);
    VERIFY_BOXES(boxes);
    QCOMPARE(screens.shown(), 2);
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    // One row, for the nasty goods with both its tickets, is printed, and the table still holds
    // all three tickets.
    QCOMPARE(column(DM->adqreport, "品名"), QStringList{nasty});
    DM->adqreport.first();
    QCOMPARE(DM->adqreport.fieldByName(QStringLiteral("车数")).asInteger(), 2);
    QVERIFY2(printed.join('|').contains(nasty), qPrintable(printed.join('|')));
    QCOMPARE(fx->db.scalar(QStringLiteral("select count(*) from DICT_CZJL")).toInt(), 3);
}

// 取消 on the dialog page: no statement, no preview and no message.
void TstReportScreens::dialogPageCancelStopsTheRun()
{
    ticket("D1", "2024-05-03", "08:00:00", "煤", 3000, 1000);
    reportWithDialogPage(QStringLiteral("称重月报表"), kMonthByGoods);
    // Closed first, so that an inactive dataset afterwards shows the statement never ran.
    DM->adqreport.close();
    ScriptedBoxes boxes;
    ScriptedScreens screens;
    screens.then([](QDialog& w) {
        QVERIFY(qobject_cast<DialogForm*>(&w));
        QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("btnCancel")), Qt::LeftButton);
    });
    Tfmlj_ybcx dlg;
    dlg.sp_n->setValue(2024);
    QTest::mouseClick(dlg.btnQuery, Qt::LeftButton);
    VERIFY_BOXES(boxes);
    QCOMPARE(screens.shown(), 1);
    // No screen beyond the dialog page came up.
    QVERIFY(screens.unexpected().isEmpty());
    QVERIFY(!DM->adqreport.active());
    QVERIFY(dlg.result() != int(QDialog::Accepted));
}

// The condition dialog's report reads the dialog page's values too, beside its own conditions.
void TstReportScreens::conditionDialogBindsTheDialogPage()
{
    // Adds a double quote to the quote and the comment marker.
    const QString nasty = QStringLiteral("沙\"'; --");
    // C1 is other goods today, C2 is the nasty goods today, and C3 is the nasty goods yesterday.
    ticket("C1", "2024-05-10", "08:00:00", "煤", 3000, 1000);
    ticket("C2", "2024-05-10", "09:00:00", nasty, 2000, 1000);
    ticket("C3", "2024-05-09", "09:00:00", nasty, 2000, 1000);
    reportWithDialogPage(QStringLiteral("磅单明细查询"),
                         QStringLiteral("select 车号,毛重,皮重,净重,品名,称重时间2,磅单号,供货单位 from dict_czjl where 品名=:hm"));
    ScriptedBoxes boxes;
    ScriptedScreens screens;
    screens.then([&](QDialog& w) {
        auto* form = qobject_cast<DialogForm*>(&w);
        QVERIFY(form);
        Retype(qobject_cast<QLineEdit*>(form->control(QStringLiteral("hm"))), nasty);
        QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("btnOk")), Qt::LeftButton);
    });
    screens.then([](QDialog& w) { QVERIFY(qobject_cast<PreviewWindow*>(&w)); });
    Tfmzhacx_fz dlg;
    QTest::mouseClick(dlg.BitBtn2, Qt::LeftButton);
    VERIFY_BOXES(boxes);
    QCOMPARE(screens.shown(), 2);
    // today's tickets of those goods: the dialog's value and the dialog's own date condition
    QCOMPARE(column(DM->ADOQuery_cx, "磅单号"), QStringList{"C2"});
}

// The manager looks at a statement's columns before its values are asked: a statement with
// placeholders passes that look and its period dialog opens. A placeholder the template's
// dialog page has no control for is named, and nothing runs (null would find nothing).
void TstReportScreens::managerOpensAReportWithPlaceholders()
{
    // Rewrites 称重月报表's statement to use :hm and gives its template the dialog page.
    reportWithDialogPage(QStringLiteral("称重月报表"), kMonthByGoods);
    ReportMode = QStringLiteral("1");
    ScriptedBoxes boxes;
    ScriptedScreens screens;
    QString opened;
    // Records which class of screen opens.
    screens.then([&opened](QDialog& w) { opened = w.metaObject()->className(); });
    TF_Main m;
    m.refresh();
    const int row = rowOf(m, QStringLiteral("称重月报表"));
    QVERIFY(row >= 0);
    m.DBGrid1->selectRow(row);
    m.action(QStringLiteral("tb_No4"))->trigger();
    VERIFY_BOXES(boxes);
    QCOMPARE(screens.shown(), 1);
    // The period dialog opens even though the statement holds a placeholder.
    QCOMPARE(opened, QStringLiteral("Tfmlj_ybcx"));

    Report::Template t;
    QString error;
    QVERIFY2(ReportEngine::loadTemplate(ReportTemplateFile, &t, &error), qPrintable(error));
    // Renames the hm edit, so that :hm has no control on the dialog page.
    t.dialog.controls[1].name = QStringLiteral("goods");
    QVERIFY2(ReportEngine::saveTemplate(t, QString(), &error), qPrintable(error));
    ticket("M1", "2024-05-01", "08:00:00", "煤", 3000, 1000);
    // Closed so that an inactive dataset afterwards shows nothing ran.
    DM->adqreport.close();
    ScriptedBoxes said;
    said.expect(QStringLiteral("报表语句的参数 :HM 没有值：报表格式的对话框页中没有这个名称的控件。"));
    ScriptedScreens asked;
    // The dialog page still comes up and is confirmed, and the message naming the placeholder
    // follows.
    asked.then([](QDialog& w) { QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("btnOk")), Qt::LeftButton); });
    Tfmlj_ybcx dlg;
    dlg.sp_n->setValue(2024);
    QTest::mouseClick(dlg.btnQuery, Qt::LeftButton);
    VERIFY_BOXES(said);
    QCOMPARE(asked.shown(), 1);
    QVERIFY(!DM->adqreport.active());
}

// Builds the application object and runs every private slot, with init and cleanup around each
// test function and each data row.
QTEST_MAIN(TstReportScreens)
#include "tst_reportscreens.moc"
