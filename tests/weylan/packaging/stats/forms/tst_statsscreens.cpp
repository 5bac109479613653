// The four statistics screens: computing, listing, 查找 through the combined query, the prints
// (also after 查找) and a failed computation as the operator sees it.
#include "platform/db/dataset.h"
#include "platform/report/forms/previewwindow.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/gridexport.h"
#include "tests/weylan/core/forms/corefixture.h"
#include "tests/weylan/packaging/stats/statsdata.h"
#include "weylan/core/forms/unitfrmlogin.h"
#include "weylan/core/forms/unitfrmmain.h"
#include "weylan/core/mdpublic.h"
#include "weylan/core/unitdm.h"
#include "weylan/packaging/stats/forms/lhccl.h"
#include "weylan/packaging/stats/forms/lhccmxcx.h"
#include "weylan/packaging/stats/forms/lhcpccl.h"
#include "weylan/packaging/stats/forms/lhgzl.h"
#include "weylan/packaging/stats/forms/statscommands.h"
#include "weylan/packaging/stats/statsprint.h"

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QtTest>

namespace {
// A missing button fails the test and returns from this helper before the click; the calling test
// then carries on.
void click(TStatsFrame& s, const char* caption)
{
    QToolButton* b = s.button(QString::fromUtf8(caption));
    QVERIFY2(b, caption);
    b->click();
}

// Both dates are read as ISO yyyy-MM-dd text, the form of From and To below.
void setPeriod(TStatsFrame& s, const QString& from, const QString& to)
{
    s.startDate->setDate(QDate::fromString(from, Qt::ISODate));
    s.endDate->setDate(QDate::fromString(to, Qt::ISODate));
}

// What the preview offers beside printing, PDF and Excel: the text and CSV exports of the print
// forms, and the lines of the file each wrote (empty when it offers none).
struct RowExports {
    // offered stays false when the preview is not inspected or hides both export buttons; the line
    // lists then stay empty.
    bool offered = false;
    QStringList txtLines, csvLines;
};

// Returns an empty list when the export or the reading fails, so a failure shows up as a line
// count of zero. The text is split on CRLF with empty parts skipped, so a trailing line break adds
// no entry. The result is the caption line followed by one line per row.
QStringList exportedLines(PreviewWindow& w, GridExport::Format f, const QString& path)
{
    if (!w.exportRows(path, f))
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

// The texts of the pages of the preview the next modal screen is (and its row exports).
void capturePreview(ScriptedScreens& screens, QStringList* texts, const QString& shotName, RowExports* exports = nullptr)
{
    // This only registers a handler for the next modal dialog, so it must be called before the
    // click that opens the preview. texts and exports are captured by pointer and must still exist
    // when that click runs.
    screens.then([texts, shotName, exports](QDialog& dlg) {
        auto* w = qobject_cast<PreviewWindow*>(&dlg);
        QVERIFY(w);
        if (exports) {
            auto* txt = w->findChild<QToolButton*>(QStringLiteral("btnTxt"));
            auto* csv = w->findChild<QToolButton*>(QStringLiteral("btnCsv"));
            QVERIFY(txt && csv);
            // The text and CSV buttons must be shown or hidden together, so offered is read from
            // the text button alone.
            QCOMPARE(txt->isVisibleTo(w), csv->isVisibleTo(w));
            exports->offered = txt->isVisibleTo(w);
            // The temporary directory lives only inside this handler, so both files are read
            // before it is removed.
            QTemporaryDir dir;
            if (exports->offered) {
                exports->txtLines = exportedLines(*w, GridExport::Format::Txt, dir.filePath(QStringLiteral("rows.txt")));
                exports->csvLines = exportedLines(*w, GridExport::Format::Csv, dir.filePath(QStringLiteral("rows.csv")));
            }
        }
        // Collects the text of every primitive on every page. Callers then look for whole lines
        // with contains and for parts of lines with filter.
        for (const Report::Page& p : w->report().pages)
            for (const Report::Primitive& i : p.items)
                *texts << i.text;
        GrabIfAsked(*w, shotName);
        // When WEYLAN_GRAB_DIR is set, each named preview is also saved there as a PDF; an empty
        // shot name skips the save.
        const QString dir = qEnvironmentVariable("WEYLAN_GRAB_DIR");
        if (!dir.isEmpty() && !shotName.isEmpty())
            QVERIFY(w->savePdf(dir + QLatin1Char('/') + shotName + QStringLiteral(".pdf")));
    });
}

// Reads column c of every row of DM->qryOpenDs, the dataset the screens list, as text. The tests
// read the day or the product code from column 1.
QStringList column(int c)
{
    QStringList out;
    Dataset& d = DM->qryOpenDs;
    for (int r = 0; r < d.recordCount(); ++r)
        out << d.value(r, c).toString();
    return out;
}

// These are the five check days that StatsData writes, and the end day is part of the period.
const QString From = QStringLiteral("2026-03-01"), To = QStringLiteral("2026-03-05");
}

class TstStatsScreens : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { UseChineseFont(); }
    void init();
    void cleanup();
    void workloadComputesAndPrintsItsOwnResult();
    void failedComputationShowsNoReport();
    void checkListCountsAndPrints();
    void errorRatesByPickerAndByBox();
    void productErrorRates();
    void mainWindowOpensTheFourScreens();

private:
    // The fixture is created in init and deleted in cleanup, so each test runs on a newly filled
    // database.
    CoreFixture* f = nullptr;
};

void TstStatsScreens::init()
{
    f = new CoreFixture;
    QVERIFY2(f->ok(), qPrintable(f->error()));
    QString error;
    // Sixty delivery notes from StatsData, which draws them from a fixed seed, so every run gets
    // the same rows.
    QVERIFY2(StatsData::fill(f->db, 60, &error), qPrintable(error));
    // Each print's 报表生成人 line is checked against this operator name.
    CurOpName = QStringLiteral("操作员甲");
    // The three templates are copied from the repository into the station folder before any screen
    // prints.
    for (const QString& t : {StatsPrint::WorkloadDailyTemplate, StatsPrint::WorkloadSummaryTemplate,
                             StatsPrint::ProductErrorTemplate})
        f->station.copyFromRepo(t);
    SetStatsQueryProvider({});
}

void TstStatsScreens::cleanup()
{
    // The provider is cleared again here because the one set in the workload test captures a local
    // variable by reference, and that variable dies with the test.
    SetStatsQueryProvider({});
    delete f;
    f = nullptr;
}

void TstStatsScreens::workloadComputesAndPrintsItsOwnResult()
{
    // 查找 hands the combined query's statement to the screen, which lists it
    QString askedBy;
    // The provider records which screen asked, through the parent's objectName, and hands back a
    // fixed statement on the weight list.
    SetStatsQueryProvider([&askedBy](QWidget* parent) -> std::optional<QString> {
        askedBy = parent->objectName();
        return QStringLiteral("select 流水号, 发货单号 from t_weght_list_t order by 流水号");
    });
    Tfmlhgzl s;
    ScriptedBoxes boxes;
    QVERIFY(s.button(QStringLiteral("查找"))->isEnabled());
    QVERIFY(!s.button(QStringLiteral("刷选"))->isVisibleTo(&s));
    // A new screen's period starts today.
    QCOMPARE(s.startDate->date(), QDate::currentDate());
    setPeriod(s, From, To);
    // The blanks around 002 reach neither the filter nor the print header, both of which show 002
    // alone.
    s.firstPicker->setText(QStringLiteral(" 002 "));
    s.lastPicker->setText(QStringLiteral("003"));
    click(s, "按日统计");
    // Mode 1 is the daily computation; 汇总统计 below switches to mode 2.
    QCOMPARE(s.mode(), 1);
    QCOMPARE(CurTable, PackStats::WorkloadTable);
    const QStringList days = column(1);
    // Day rows, 小计 rows and the 合计 row together must exceed five.
    QVERIFY(days.size() > 5);
    QCOMPARE(days.last(), QStringLiteral("合计"));
    QVERIFY(days.contains(To)); // the end day is part of the period
    // Column 2 holds the picker number; subtotal and sum rows put two blanks there.
    for (const QString& picker : column(2))
        QVERIFY2(picker == "002" || picker == "003" || picker == "  ", qPrintable(picker));
    QVERIFY(s.DBGrid1->isColumnHidden(7));
    GrabIfAsked(s, QStringLiteral("Tfmlhgzl"));

    // After 查找 the list shows the provider's statement, with exactly its two fields.
    click(s, "查找");
    QCOMPARE(askedBy, QStringLiteral("Tfmlhgzl"));
    QCOMPARE(DM->qryOpenDs.fieldNames(), (QStringList{"流水号", "发货单号"}));

    ScriptedScreens screens;
    QStringList texts;
    RowExports templateExports;
    capturePreview(screens, &texts, QStringLiteral("Tfmlhgzl-print"), &templateExports);
    click(s, "打印");
    QCOMPARE(screens.shown(), 1);
    // The template print hides the text and CSV exports.
    QVERIFY(!templateExports.offered); // a template's preview exports PDF and Excel
    QVERIFY(texts.contains(QStringLiteral("拣货人员工作量分析日报表")));
    QVERIFY(texts.contains(QStringLiteral("合计")));
    // The header must match exactly, including the fifteen blanks before the picker range.
    QVERIFY(texts.contains(QStringLiteral("统计期间：") + From + QStringLiteral(" - ") + To
                           + QStringLiteral("               拣货人员:002 - 003")));
    QVERIFY(!texts.filter(QStringLiteral("报表生成人：操作员甲")).isEmpty());
    // and the list shows the result again
    QCOMPARE(column(1).last(), QStringLiteral("合计"));

    click(s, "汇总统计");
    QCOMPARE(s.mode(), 2);
    // Summary rows carry the period's start day in the day column.
    QCOMPARE(column(1).first(), From);
    QStringList summary;
    capturePreview(screens, &summary, QString());
    click(s, "打印");
    QVERIFY(summary.contains(QStringLiteral("拣货人员工作量分析汇总报表")));
    // Fails if any message box appeared that the test did not script.
    VERIFY_BOXES(boxes);
}

// The computation fails: the operator reads the database's message and the list is empty, not
// an earlier period's figures under the new dates.
void TstStatsScreens::failedComputationShowsNoReport()
{
    Tfmlhgzl s;
    setPeriod(s, From, To);
    click(s, "按日统计");
    // A first computation fills the list, so an empty list later cannot be one that was never
    // filled.
    QVERIFY(DM->qryOpenDs.recordCount() > 3);
    // Without this view the next computation fails inside the database.
    QVERIFY(f->db.exec(QStringLiteral("drop view t_view_bhry_t")));
    ScriptedBoxes boxes;
    // An empty prefix is scripted: one message box is expected, whatever its text.
    boxes.expectPrefix(QString());
    click(s, "按日统计");
    VERIFY_BOXES(boxes);
    // Nothing of the earlier result stays listed under the new computation.
    QCOMPARE(DM->qryOpenDs.recordCount(), 0);
}

void TstStatsScreens::checkListCountsAndPrints()
{
    Tfmlhccmxcx s;
    ScriptedBoxes boxes;
    // This screen shows no picker range.
    QVERIFY(!s.firstPicker->isVisibleTo(&s));
    QCOMPARE(DM->qryOpenDs.recordCount(), 0);
    setPeriod(s, QStringLiteral("2026-04-01"), QStringLiteral("2026-04-02"));
    click(s, "开始查询");
    // With no checks in the period, the label still shows both counts, as 0.
    QCOMPARE(s.sideLabel->text(), QStringLiteral("合格数0 ,不合格数:0"));
    setPeriod(s, From, QStringLiteral("2026-03-02"));
    click(s, "开始查询");
    // The counts are taken straight from t_weght_list_t up to the period's end. StatsData writes
    // no check before the period's start, so no lower bound is needed.
    const QString passed = f->db.scalar(QStringLiteral("select count(*) from t_weght_list_t where 判断结果='合格' and 验货日期 <= '2026-03-02'"));
    const QString failed = f->db.scalar(QStringLiteral("select count(*) from t_weght_list_t where 判断结果='不合格' and 验货日期 <= '2026-03-02'"));
    QCOMPARE(s.sideLabel->text(), QStringLiteral("合格数") + passed + QStringLiteral(" ,不合格数:") + failed);
    // The list holds one row per check, passed or failed.
    QCOMPARE(DM->qryOpenDs.recordCount(), passed.toInt() + failed.toInt());
    QCOMPARE(s.DBGrid1->columnWidth(2), 80);
    GrabIfAsked(s, QStringLiteral("Tfmlhccmxcx"));
    ScriptedScreens screens;
    QStringList texts;
    RowExports exports;
    capturePreview(screens, &texts, QStringLiteral("Tfmlhccmxcx-print"), &exports);
    click(s, "打印");
    QVERIFY(texts.contains(QStringLiteral("称重情况分析报表")));
    QVERIFY(!texts.filter(QStringLiteral("验货日期：") + From + QStringLiteral("--2026-03-02    报表生成人：操作员甲    生成日期："))
                 .isEmpty());
    // the print form exports the checks it prints as text and CSV: the captions, then one line each
    QVERIFY(exports.offered);
    const int checks = passed.toInt() + failed.toInt();
    // Each export holds one caption line plus one line per check.
    QCOMPARE(exports.txtLines.size(), checks + 1);
    QCOMPARE(exports.csvLines.size(), checks + 1);
    // Text exports separate fields with tabs and CSV exports with commas; one caption from each is
    // checked.
    QVERIFY(exports.txtLines.first().split(QLatin1Char('\t')).contains(QStringLiteral("发货单号")));
    QVERIFY(exports.csvLines.first().split(QLatin1Char(',')).contains(QStringLiteral("判断结果")));
    const QString firstOrder = DM->qryOpenDs.value(0, DM->qryOpenDs.fieldIndex(QStringLiteral("发货单号"))).toString();
    QVERIFY(!firstOrder.isEmpty());
    // The first exported data line holds the order number of the first listed row, so the export
    // follows the list's order.
    QVERIFY2(exports.txtLines.at(1).split(QLatin1Char('\t')).contains(firstOrder), qPrintable(exports.txtLines.at(1)));
    // The footer gives the total and both counts, and the total is built from the same two
    // queries.
    QVERIFY(!texts.filter(QStringLiteral("共%1条记录 其中：合格数%2 ,不合格数:%3")
                              .arg(passed.toInt() + failed.toInt())
                              .arg(passed, failed))
                 .isEmpty());
    VERIFY_BOXES(boxes);
}

void TstStatsScreens::errorRatesByPickerAndByBox()
{
    Tfmlhccl s;
    ScriptedBoxes boxes;
    setPeriod(s, From, To);
    s.firstPicker->setText(QStringLiteral("001"));
    s.lastPicker->setText(QStringLiteral("009"));
    click(s, "按人员统计");
    // The picker sum row ends with an ASCII colon; the box sum row below ends with a full-width
    // one.
    QCOMPARE(column(1).last(), QStringLiteral("合计:"));
    QVERIFY(s.DBGrid1->isColumnHidden(6));
    GrabIfAsked(s, QStringLiteral("Tfmlhccl"));
    ScriptedScreens screens;
    QStringList byPicker, byBox;
    capturePreview(screens, &byPicker, QStringLiteral("Tfmlhccl-print"));
    click(s, "打印");
    QVERIFY(byPicker.contains(QStringLiteral("拣货人员出错率分析报表")));
    // both forms' headers: the period, the two picker numbers, the operator, the print date
    const QString header = QStringLiteral("验货日期：") + From + QStringLiteral("--") + To
                           + QStringLiteral("    拣货人员：001--009    报表生成人：操作员甲    生成日期：");
    QVERIFY2(!byPicker.filter(header).isEmpty(), qPrintable(byPicker.join(QLatin1Char('|'))));

    click(s, "按箱统计");
    QCOMPARE(CurTable, PackStats::BoxErrorTable);
    QCOMPARE(column(1).last(), QStringLiteral("合计："));
    QCOMPARE(column(1).size(), 6); // five days and the sum
    capturePreview(screens, &byBox, QStringLiteral("Tfmlhccl_axtj-print"));
    click(s, "打印");
    QVERIFY(byBox.contains(QStringLiteral("装箱单出错率分析报表")));
    // The print counts the same six rows as the list.
    QVERIFY(byBox.contains(QStringLiteral("共6条记录")));
    QVERIFY(!byBox.filter(header).isEmpty());
    VERIFY_BOXES(boxes);
}

void TstStatsScreens::productErrorRates()
{
    Tfmlhcpccl s;
    ScriptedBoxes boxes;
    QCOMPARE(DM->qryOpenDs.recordCount(), 0);
    setPeriod(s, From, To);
    click(s, "开始统计");
    const QStringList codes = column(1);
    // A product code containing a quote is listed and printed as it stands.
    QVERIFY(codes.contains(QStringLiteral("P'Q")));
    QCOMPARE(codes.last(), QStringLiteral("合计："));
    // The sum row leaves column 3 empty.
    QCOMPARE(column(3).last(), QString());
    GrabIfAsked(s, QStringLiteral("Tfmlhcpccl"));
    ScriptedScreens screens;
    QStringList texts;
    capturePreview(screens, &texts, QStringLiteral("Tfmlhcpccl-print"));
    click(s, "打印");
    QVERIFY(texts.contains(QStringLiteral("产品出错机率分析报表")));
    QVERIFY(texts.contains(QStringLiteral("P'Q")));

    // a template that cannot be read: the operator may start an empty one, or stop
    f->station.writeText(StatsPrint::ProductErrorTemplate, QStringLiteral("broken"));
    // The operator answers Cancel to the offer to create the template again.
    boxes.expect(QStringLiteral("打印文件未找到或已被损坏 ！\r是否重新创建?"), Msg::Cancel);
    click(s, "打印");
    // The preview count stays at one, so after Cancel no new preview appears.
    QCOMPARE(screens.shown(), 1);
    VERIFY_BOXES(boxes);
}

// The main window's four commands, which no menu item shows, each open their screen.
void TstStatsScreens::mainWindowOpensTheFourScreens()
{
    ScriptedScreens screens;
    // The first modal screen is the login form, which TypeLogin fills in.
    screens.then([](QDialog& d) {
        TypeLogin(*qobject_cast<TFrmLogin*>(&d), QStringLiteral("0000"), QStringLiteral("205713"));
    });
    TFrmMain main;
    QVERIFY(main.loginAccepted());
    // The four statistics commands are connected here, not through any menu item.
    ConnectPackagingStatsCommands(main);
    QStringList opened;
    for (const char* name : {"Tfmlhccmxcx", "Tfmlhgzl", "Tfmlhccl", "Tfmlhcpccl"}) {
        // Each command gets its own handler, registered before the command runs, which records the
        // object name of the screen it opens.
        screens.then([&opened](QDialog& d) { opened << d.objectName(); });
        QVERIFY(main.runCommand(QString::fromLatin1(name)));
    }
    // The screens opened in the same order as the commands ran.
    QCOMPARE(opened, (QStringList{"Tfmlhccmxcx", "Tfmlhgzl", "Tfmlhccl", "Tfmlhcpccl"}));
    // No screen appeared without a handler waiting for it.
    QVERIFY(screens.unexpected().isEmpty());
}

QTEST_MAIN(TstStatsScreens)
#include "tst_statsscreens.moc"
