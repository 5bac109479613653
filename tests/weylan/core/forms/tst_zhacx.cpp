/*
 * Drives the query-condition dialog Tfmzhacx against a CoreFixture database, with the clock pinned
 * at 2024-05-01 10:00. The tests check the rows it builds from the dictionary, how its buttons and
 * labels enable inputs, how a value from the picker screen is cut, and the statement its confirm
 * button runs. init sets the globals CurTable, CurOrderField and CurOrderSuffix and loads the
 * captions of that table before each test. It also clears LastQuerySql, QueryActive and
 * PickResult, so a query or pick from one test never reaches the next. cleanup drops the clock
 * before the fixture, the reverse of the order init builds them.
 */
#include "platform/base/clock.h"
#include "platform/db/dataset.h"
#include "tests/weylan/core/forms/corefixture.h"
#include "weylan/core/forms/zhacx.h"
#include "weylan/core/mdpublic.h"
#include "weylan/core/unitdm.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

// The query-condition dialog over the open-ticket list: what it shows, its switches, the
// picker, and the statement it runs.
class TstZhacx : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void rowsFollowTheFinishedTicketDictionary();
    void switchesTurnInputsOnAndOff();
    void pickedValueIsCutAtTheSlash();
    void confirmRunsTheConditionAndKeepsIt();

private:
    void addTicket(const QString& number, const QString& plate, const QString& time, const QString& done);
    // Held by pointer so that init builds a fresh fixture and clock for each test and cleanup
    // destroys them.
    std::unique_ptr<CoreFixture> fx;
    std::unique_ptr<PinnedClock> clock;
};

void TstZhacx::init()
{
    fx = std::make_unique<CoreFixture>();
    QVERIFY2(fx->ok(), qPrintable(fx->error()));
    // The pinned time makes 2024-05-01 today, and confirmRunsTheConditionAndKeepsIt depends on
    // that date for its default day range.
    clock = std::make_unique<PinnedClock>(QDateTime(QDate(2024, 5, 1), QTime(10, 0, 0)));
    CurTable = QStringLiteral("DICT_CZJL_first");
    CurOrderField = QStringLiteral("流水号");
    CurOrderSuffix = QStringLiteral("  DESC ");
    QVERIFY(LoadFieldCaptions(CurTable));
    // These globals are written by the dialog and by the picker, so each test starts with none of
    // them set.
    LastQuerySql.clear();
    QueryActive.clear();
    PickResult.clear();
}

void TstZhacx::cleanup()
{
    clock.reset();
    fx.reset();
}

// Single quotes in the plate are doubled so that a plate such as 晋A'01 stays one SQL literal. 称重日期
// takes the first ten characters of time, so '2024-05-01 08:00:00' gives '2024-05-01'.
void TstZhacx::addTicket(const QString& number, const QString& plate, const QString& time, const QString& done)
{
    QVERIFY(fx->db.exec(QStringLiteral("insert into dict_czjl_first(磅单号,车号,称重日期,称重时间1,是否完成) values ('%1','%2','%3','%4','%5')")
                            .arg(number, QString(plate).replace("'", "''"), time.left(10), time, done)));
}

void TstZhacx::rowsFollowTheFinishedTicketDictionary()
{
    // the open-ticket table's own rows say otherwise: the dialog reads those of DICT_CZJL
    QVERIFY(fx->db.exec("update dict_sz set jdzwmc='货物' where bm='DICT_CZJL' and jdywmc='品名'"));
    // In DICT_CZJL_first, 品名 gets another caption and is hidden, and 驾驶员 is shown; the checks
    // below expect the opposite, which shows these rows are not read.
    QVERIFY(fx->db.exec("update dict_sz set jdzwmc='物料', bz='×' where bm='DICT_CZJL_first' and jdywmc='品名'"));
    QVERIFY(fx->db.exec("update dict_sz set bz='√' where bm='DICT_CZJL_first' and jdywmc='驾驶员'"));
    // cID '2' is inserted before '1' so the order check can tell ordering by cID from insertion
    // order: 早班 ends up at index 3 and 夜班 at 4.
    QVERIFY(fx->db.exec("insert into Dict_BanCi(cID, cBanCi) values ('2', '夜班')"));
    QVERIFY(fx->db.exec("insert into Dict_BanCi(cID, cBanCi) values ('1', '早班')"));
    ScriptedBoxes boxes; // master tables that are missing leave their lists empty, without a box
    Tfmzhacx d;
    d.show();
    // These are the row indexes the checks use: 2 carries the 品名 caption, 5 and 12 are hidden
    // rows, 8 holds the shifts and 13 is the number edit.
    const auto& rows = d.rows();
    QCOMPARE(rows.size(), 14);
    QCOMPARE(rows[2].label->text(), QStringLiteral("货物"));
    QVERIFY(rows[2].list->isVisible());
    QVERIFY(!rows[12].label->isVisible()); // 驾驶员 hidden in DICT_CZJL
    QVERIFY(!rows[12].list->isVisible() && !rows[12].picker->isVisible() && !rows[12].join->isVisible());
    QVERIFY(!rows[5].label->isVisible()); // 钢号
    QVERIFY(rows[13].edit->isVisible());
    QCOMPARE(rows[13].label->text(), QStringLiteral("磅单号:"));
    QCOMPARE(rows[8].list->count(), 5); // three shifts of the seed, then the two added, by cID
    QCOMPARE(rows[8].list->itemText(3), QStringLiteral("早班"));
    QCOMPARE(rows[8].list->itemText(4), QStringLiteral("夜班"));
    QCOMPARE(rows[1].list->count(), 0);
    QVERIFY(rows[0].list->count() > 0); // plate prefixes
    QVERIFY(rows[0].list->isEnabled() && rows[13].edit->isEnabled() && !rows[1].list->isEnabled());
    // No box was expected, so this checks that building the rows showed no message.
    VERIFY_BOXES(boxes);
}

void TstZhacx::switchesTurnInputsOnAndOff()
{
    Tfmzhacx d;
    d.show();
    // At the start the first date range is on, while the second range and the ticket-number edits
    // are off.
    QVERIFY(d.dtpDateFr->isEnabled() && !d.dtpDateFr2->isEnabled() && !d.edt_qzdh->isEnabled());
    // SpeedButton30 turns the date and time pickers off and both number edits, edt_qzdh and
    // edt_zzdh, on.
    QTest::mouseClick(d.SpeedButton30, Qt::LeftButton);
    QVERIFY(!d.dtpDateFr->isEnabled() && !d.dtptimeFr->isEnabled());
    QVERIFY(d.edt_qzdh->isEnabled() && d.edt_zzdh->isEnabled());
    QTest::mouseClick(d.sp_qzdh, Qt::LeftButton); // number edit off: every picker on
    QVERIFY(!d.edt_qzdh->isEnabled());
    QVERIFY(d.dtpDateFr->isEnabled() && d.dtpDateFr2->isEnabled() && d.dtpDatestop2->isEnabled());
    const auto& rows = d.rows();
    // A click on a row's label toggles its list. An enabled list takes the dialog's Window color
    // as its base, and a disabled one takes gray 192,192,192.
    QTest::mouseClick(rows[1].label, Qt::LeftButton);
    QVERIFY(rows[1].list->isEnabled());
    QCOMPARE(rows[1].list->palette().color(QPalette::Base), d.palette().color(QPalette::Window));
    QTest::mouseClick(rows[1].label, Qt::LeftButton);
    QVERIFY(!rows[1].list->isEnabled());
    QCOMPARE(rows[1].list->palette().color(QPalette::Base), QColor(192, 192, 192));
    // The join button alternates between 或 and 且 on each click.
    QTest::mouseClick(rows[3].join, Qt::LeftButton);
    QCOMPARE(rows[3].join->text(), QStringLiteral("或"));
    QTest::mouseClick(rows[3].join, Qt::LeftButton);
    QCOMPARE(rows[3].join->text(), QStringLiteral("且"));
}

void TstZhacx::pickedValueIsCutAtTheSlash()
{
    Tfmzhacx d;
    d.show();
    const auto& rows = d.rows();
    ScriptedScreens screens;
    // Screens are answered in order. The first checks it was opened as fmunitcx on the Operator
    // table and leaves ' 值班员 / 早班 ' as the pick; the second closes with no pick.
    screens.then([](QDialog& picker) {
        QCOMPARE(picker.objectName(), QStringLiteral("fmunitcx"));
        QCOMPARE(PickTable, QStringLiteral("Operator"));
        PickResult = QStringLiteral(" 值班员 / 早班 ");
        picker.reject();
    });
    screens.then([](QDialog& picker) { picker.reject(); }); // closed without a choice
    QTest::mouseClick(rows[10].picker, Qt::LeftButton);
    // The pick is cut before the slash and trimmed, so ' 值班员 / 早班 ' becomes 值班员, and PickResult is
    // emptied once it has been read.
    QCOMPARE(rows[10].list->currentText(), QStringLiteral("值班员"));
    QVERIFY(PickResult.isEmpty());
    QTest::mouseClick(rows[10].picker, Qt::LeftButton);
    // When nothing is picked, the list text becomes empty rather than keeping the earlier 值班员.
    QCOMPARE(rows[10].list->currentText(), QString());
    QVERIFY(screens.unexpected().isEmpty());
}

void TstZhacx::confirmRunsTheConditionAndKeepsIt()
{
    // T1 and T2 are finished and weighed today, T3 is finished but weighed the day before, and T4
    // is weighed today but not finished; T1, T3 and T4 carry the plate with a quote.
    addTicket("T1", "晋A'01", "2024-05-01 08:00:00", "是");
    addTicket("T2", "晋A01", "2024-05-01 09:00:00", "是");
    addTicket("T3", "晋A'01", "2024-04-30 09:00:00", "是");
    addTicket("T4", "晋A'01", "2024-05-01 11:00:00", "否");
    {
        Tfmzhacx d;
        d.show();
        QTest::mouseClick(d.BitBtn2, Qt::LeftButton); // today's tickets by 称重时间1
        QVERIFY(!d.isVisible());
        // With no condition touched, the range is the whole pinned day by 称重时间1. That matches T1,
        // T2 and T4 for three rows, while T3 on 04-30 falls outside.
        QCOMPARE(QueryActive, QStringLiteral("1"));
        QVERIFY(LastQuerySql.contains("称重时间1 >='2024-05-01 00:00:00' and 称重时间1 <='2024-05-01 23:59:59'"));
        QCOMPARE(DM->qryOpenDs.recordCount(), 3);
    }
    Tfmzhacx d;
    d.show();
    // The blanks around the plate and its quote must not block the match. spt_wc restricts the
    // result to finished tickets, dropping T4, and T2 has another plate, so only T1 is left.
    d.rows()[0].list->setEditText(QStringLiteral(" 晋A'01 "));
    d.spt_wc->setChecked(true);
    QTest::mouseClick(d.BitBtn2, Qt::LeftButton);
    QCOMPARE(DM->qryOpenDs.recordCount(), 1);
    QCOMPARE(DM->qryOpenDs.fieldByName(QStringLiteral("磅单号")).asString(), QStringLiteral("T1"));
    // the kept statement runs again to the same tickets
    QVERIFY(!OpenQuery(DM->qryOpenDs, LastQuerySql));
    QCOMPARE(DM->qryOpenDs.recordCount(), 1);
}

QTEST_MAIN(TstZhacx)
#include "tst_zhacx.moc"
