/*
 * Drives the plan screen Tfmunitjhgl against a fresh CoreFixture database for each test, with
 * operator 0000 and the plan-number counter in ZY_SYSINFO (VIEWKEY 3) emptied by init. Each test
 * clicks toolbar buttons found by object name, types into edits found by caption, and then checks
 * the edits and the dict_jhgl table. A ScriptedBoxes created just before a command with no
 * expectation means that command must raise no message box. Modal::setHook answers the picker
 * dialog in place of the operator and is cleared again before the test ends.
 */
#include "platform/ui/modal.h"
#include "tests/weylan/core/forms/corefixture.h"
#include "weylan/core/mdpublic.h"
#include "weylan/records/forms/unitjhgl.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

// The plan screen: numbers proposed and stored, a second 保存 updates, Enter in 备注 saves and
// proposes the next plan, rights, and the pickers.
class TstPlanScreen : public QObject {
    Q_OBJECT
private slots:
    // Emptying KEYVALUES makes the first number proposed today end in 001, which
    // addSaveAndSaveAgain and enterInRemarkSavesAndProposesTheNext rely on.
    void init();
    // Dropping the fixture after each test keeps the plans stored by one test out of the next.
    void cleanup() { fx.reset(); }
    void addSaveAndSaveAgain();
    void enterInRemarkSavesAndProposesTheNext();
    void withoutRightsNothingHappens();
    void pickerClosedWithoutChoiceEmptiesTheEdit();

private:
    // Has the same yyyyMMdd form as the date part of plan numbers, so on 1 May 2024 the first plan
    // is JH20240501001.
    QString today() const { return QDate::currentDate().toString(QStringLiteral("yyyyMMdd")); }
    std::unique_ptr<CoreFixture> fx;
};

void TstPlanScreen::init()
{
    fx = std::make_unique<CoreFixture>();
    QVERIFY2(fx->ok(), qPrintable(fx->error()));
    // 0000 is the operator under which 添加 and 保存 work in these tests; withoutRightsNothingHappens
    // switches to 9999 before building its screen.
    CurOpNo = QStringLiteral("0000");
    QVERIFY(fx->db.exec(QStringLiteral("update ZY_SYSINFO set KEYVALUES='' where VIEWKEY='3'")));
}

void TstPlanScreen::addSaveAndSaveAgain()
{
    Tfmunitjhgl s;
    s.show();
    s.edit(QStringLiteral("卡号"))->setText(QStringLiteral("C001"));
    QTest::mouseClick(s.button("ToolButton4"), Qt::LeftButton); // 添加
    // The task number is the plan number with -01 appended, as the next check shows.
    const QString no = QStringLiteral("JH") + today() + QStringLiteral("001");
    QCOMPARE(s.edit(QStringLiteral("计划单号"))->text(), no);
    QCOMPARE(s.edit(QStringLiteral("任务号"))->text(), no + QStringLiteral("-01"));
    QCOMPARE(s.edit(QStringLiteral("卡号"))->text(), QStringLiteral("C001")); // kept for the next plan
    s.edit(QStringLiteral("货物名称"))->setText(QStringLiteral("煤'块"));
    // Created after 添加, so the scripted boxes cover only the two saves, and neither of them may
    // show a box.
    ScriptedBoxes boxes;
    QTest::mouseClick(s.button("ToolButton8"), Qt::LeftButton); // 保存
    // The first save fills suiEdit3; enterInRemarkSavesAndProposesTheNext shows that it is empty
    // again once the next plan is proposed.
    QVERIFY(!s.suiEdit3->text().isEmpty());
    // The quantity was left empty and comes back as 0 after the save.
    QCOMPARE(s.edit(QStringLiteral("计划数量"))->text(), QStringLiteral("0"));
    // a second 保存 changes the stored plan instead of adding a copy
    s.edit(QStringLiteral("备注"))->setText(QStringLiteral("改"));
    QTest::mouseClick(s.button("ToolButton8"), Qt::LeftButton);
    VERIFY_BOXES(boxes);
    // A count of one proves the second 保存 updated the first row rather than inserting a second.
    QCOMPARE(fx->db.count(QStringLiteral("dict_jhgl")), 1);
    GrabIfAsked(s, QStringLiteral("plans"));
    QCOMPARE(fx->db.scalar(QStringLiteral("select 备注 from dict_jhgl")), QStringLiteral("改"));
    // The quote in the goods name is stored as typed.
    QCOMPARE(fx->db.scalar(QStringLiteral("select 货物名称 from dict_jhgl")), QStringLiteral("煤'块"));
    // One number used moves the counter from empty to today's 002, the number the next plan will
    // be given.
    QCOMPARE(fx->db.scalar(QStringLiteral("select KEYVALUES from ZY_SYSINFO where VIEWKEY='3'")), today() + QStringLiteral("002"));
}

void TstPlanScreen::enterInRemarkSavesAndProposesTheNext()
{
    Tfmunitjhgl s;
    s.show();
    // The window is made active so that the key click and the focusWidget check below see real
    // focus.
    QApplication::setActiveWindow(&s);
    QTest::mouseClick(s.button("ToolButton4"), Qt::LeftButton);
    QLineEdit* remark = s.edit(QStringLiteral("备注"));
    remark->setFocus();
    ScriptedBoxes boxes;
    // Return in 备注 stores the plan and proposes JH…002, since 001 was taken by the plan just
    // stored.
    QTest::keyClick(remark, Qt::Key_Return);
    VERIFY_BOXES(boxes);
    QCOMPARE(fx->db.count(QStringLiteral("dict_jhgl")), 1);
    QCOMPARE(s.edit(QStringLiteral("计划单号"))->text(), QStringLiteral("JH") + today() + QStringLiteral("002"));
    QVERIFY(s.suiEdit3->text().isEmpty());
    // Enter in 卡号 moves to 任务号
    s.edit(QStringLiteral("卡号"))->setFocus();
    QTest::keyClick(s.edit(QStringLiteral("卡号")), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), s.edit(QStringLiteral("任务号")));
}

void TstPlanScreen::withoutRightsNothingHappens()
{
    // Set before the screen is built, so the screen starts under an operator without the plan
    // rights.
    CurOpNo = QStringLiteral("9999");
    Tfmunitjhgl s;
    s.show();
    ScriptedBoxes boxes; // refused commands show nothing
    QTest::mouseClick(s.button("ToolButton4"), Qt::LeftButton);
    QVERIFY(s.edit(QStringLiteral("计划单号"))->text().isEmpty());
    // The numbers are typed in by hand so that 保存 would have a complete plan to store if it ran.
    s.edit(QStringLiteral("计划单号"))->setText(QStringLiteral("JH1"));
    s.edit(QStringLiteral("任务号"))->setText(QStringLiteral("JH1-01"));
    QTest::mouseClick(s.button("ToolButton8"), Qt::LeftButton);
    s.edit(QStringLiteral("备注"))->setFocus();
    QTest::keyClick(s.edit(QStringLiteral("备注")), Qt::Key_Return);
    VERIFY_BOXES(boxes);
    QCOMPARE(fx->db.count(QStringLiteral("dict_jhgl")), 0);
}

void TstPlanScreen::pickerClosedWithoutChoiceEmptiesTheEdit()
{
    Tfmunitjhgl s;
    s.show();
    s.edit(QStringLiteral("供货单位"))->setText(QStringLiteral("旧"));
    QString table;
    // The hook stands in for the picker dialog: it records PickTable while the dialog is up, then
    // rejects it as an operator closing without a choice.
    Modal::setHook([&](QDialog& d) {
        table = PickTable;
        d.reject();
        return int(QDialog::Rejected);
    });
    QTest::mouseClick(s.pickButton(QStringLiteral("供货单位")), Qt::LeftButton);
    // An empty hook lets later modal dialogs run normally again.
    Modal::setHook({});
    // Dict_DWName is the table the 供货单位 picker was opened on.
    QCOMPARE(table, QStringLiteral("Dict_DWName"));
    QCOMPARE(s.edit(QStringLiteral("供货单位"))->text(), QString());
}

QTEST_MAIN(TstPlanScreen)
#include "tst_planscreen.moc"
