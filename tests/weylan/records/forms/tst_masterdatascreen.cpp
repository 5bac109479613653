/*
 * Runs the same add, edit, delete, duplicate, rights and Enter-key cases over every master-data
 * screen, one data row per description from MasterDescriptions::all(). Before each test, init
 * builds a fresh CoreFixture database and sets the operator; cleanup drops the fixture, so no rows
 * carry over between tests. The helpers fill a screen's edits, count matching table rows and find
 * a key in the grid. The last three tests target specific screens: the goods screen with its grade
 * panel, and the supplier screen.
 */
#include "platform/ui/datagrid.h"
#include "tests/weylan/core/forms/corefixture.h"
#include "weylan/core/mdpublic.h"
#include "weylan/records/forms/masterdatascreen.h"
#include "weylan/records/forms/unitywlx.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QLineEdit>
#include <QToolButton>
#include <QtTest>

// The same cases over every master-data screen: each differs only in its description.
class TstMasterDataScreen : public QObject {
    Q_OBJECT
private slots:
    void init();
    // Resetting the fixture here means the next init starts from a newly created database.
    void cleanup() { fx.reset(); }
    void screens_data();
    void addEditDelete();
    // Each _data slot delegates to screens_data, so every one of these tests runs once per
    // description.
    void addEditDelete_data() { screens_data(); }
    void duplicateAndChangedCode();
    void duplicateAndChangedCode_data() { screens_data(); }
    void keyOfSeveralRowsIsRefused();
    void keyOfSeveralRowsIsRefused_data() { screens_data(); }
    void withoutTheRightNothingIsWritten();
    void withoutTheRightNothingIsWritten_data() { screens_data(); }
    void enterMovesInOrderAndSaves();
    void enterMovesInOrderAndSaves_data() { screens_data(); }
    void emptyPieceWeightStoresZero();
    void failedSaveKeepsTheTypedValues();
    void gradesOfGoods();

private:
    // This must be called from inside a data-driven test, because QFETCH reads the current data
    // row.
    const MasterDescription& desc()
    {
        QFETCH(QString, formClass);
        return *MasterDescriptions::byFormClass(formClass);
    }
    // Types a complete row: the code, a name with a quote, and every other field.
    static void fill(TMasterDataScreen& s, const QString& code)
    {
        for (const MasterDescription::Field& f : s.description().fields) {
            QString v = f.numeric == MasterDescription::Numeric::Decimal ? QStringLiteral("1.25") : QStringLiteral("x'%");
            if (f.column == s.description().keyColumn)
                v = code;
            else if (f.column == s.description().nameColumn)
                v = QStringLiteral("名'称 --");
            s.edit(f.column)->setText(v);
        }
    }
    int rowsWith(const MasterDescription& d, const QString& key)
    {
        // The key is copied before replace() because replace() changes the string in place. Quotes
        // are doubled to fit the literal: K'1 becomes K''1.
        return fx->db.count(d.table, d.keyColumn + QStringLiteral("='") + QString(key).replace('\'', QStringLiteral("''"))
                                         + QStringLiteral("'"));
    }
    int gridRowOf(TMasterDataScreen& s, const QString& key)
    {
        // The column index comes from FieldNames, not from the description, and is cast from
        // qsizetype. The function returns -1 when no grid row holds the key.
        const int k = int(FieldNames.indexOf(s.description().keyColumn));
        for (int r = 0; r < s.suiDBGrid1->model()->rowCount(); ++r)
            if (s.suiDBGrid1->model()->index(r, k).data().toString() == key)
                return r;
        return -1;
    }
    std::unique_ptr<CoreFixture> fx;
};

void TstMasterDataScreen::init()
{
    fx = std::make_unique<CoreFixture>();
    QVERIFY2(fx->ok(), qPrintable(fx->error()));
    // "0000" is the operator the tests run as with rights. withoutTheRightNothingIsWritten swaps
    // in "9999" to run without them.
    CurOpNo = QStringLiteral("0000");
    CurOrderSuffix.clear();
}

void TstMasterDataScreen::screens_data()
{
    QTest::addColumn<QString>("formClass");
    for (const MasterDescription& d : MasterDescriptions::all())
        QTest::newRow(qPrintable(d.formClass)) << d.formClass;
}

void TstMasterDataScreen::addEditDelete()
{
    const MasterDescription& d = desc();
    TMasterDataScreen s(d);
    s.show();
    QCOMPARE(s.windowTitle(), d.caption);
    QVERIFY(s.canEdit());
    ScriptedBoxes boxes;
    boxes.expect(QStringLiteral("保存成功!"));
    QTest::mouseClick(s.button("ToolButton4"), Qt::LeftButton); // 添加
    fill(s, QStringLiteral("K'1"));
    QTest::mouseClick(s.button("ToolButton8"), Qt::LeftButton); // 保存
    VERIFY_BOXES(boxes);
    QCOMPARE(rowsWith(d, QStringLiteral("K'1")), 1);
    QCOMPARE(fx->db.scalar(QStringLiteral("select %1 from %2 where %3='K''1'").arg(d.nameColumn, d.table, d.keyColumn)),
             QStringLiteral("名'称 --"));
    // the grid click loads the row, whatever the caption of the key column
    QVERIFY(fx->db.exec(QStringLiteral("update dict_sz set jdzwmc='改过的标题' where bm='%1' and jdywmc='%2'")
                            .arg(d.table, d.keyColumn)));
    s.reopenList();
    const int row = gridRowOf(s, QStringLiteral("K'1"));
    QVERIFY(row >= 0);
    // The edits are cleared first, so the values checked after the click can only come from the
    // clicked row.
    for (const MasterDescription::Field& f : d.fields)
        s.edit(f.column)->clear();
    s.clickRow(row);
    GrabIfAsked(s, d.formClass);
    QCOMPARE(s.suiEdit3->text(), QStringLiteral("K'1"));
    QCOMPARE(s.edit(d.nameColumn)->text(), QStringLiteral("名'称 --"));
    // delete after the question
    ScriptedBoxes del;
    del.expectPrefix(QStringLiteral("您确定要删除“"), Msg::Yes);
    QTest::mouseClick(s.button("ToolButton6"), Qt::LeftButton);
    VERIFY_BOXES(del);
    QCOMPARE(rowsWith(d, QStringLiteral("K'1")), 0);
    // A successful delete empties the key edit.
    QVERIFY(s.suiEdit3->text().isEmpty());
}

void TstMasterDataScreen::duplicateAndChangedCode()
{
    const MasterDescription& d = desc();
    QVERIFY(fx->db.exec(QStringLiteral("insert into %1(%2, %3) values ('OLD', '旧')").arg(d.table, d.keyColumn, d.nameColumn)));
    QVERIFY(fx->db.exec(QStringLiteral("insert into %1(%2, %3) values ('OTHER', '别的')").arg(d.table, d.keyColumn, d.nameColumn)));
    TMasterDataScreen s(d);
    s.show();
    {
        ScriptedBoxes boxes;
        // The code typed with spaces around it is reported without them and still counts as the
        // existing OLD, so the key is trimmed before the duplicate check.
        boxes.expect(QStringLiteral("对不起，您新增的记录:OLD数据库中已经存在，请重新输入！"), Msg::Yes);
        fill(s, QStringLiteral(" OLD "));
        QTest::mouseClick(s.button("ToolButton8"), Qt::LeftButton);
        VERIFY_BOXES(boxes);
        QCOMPARE(rowsWith(d, QStringLiteral("OLD")), 1);
    }
    s.clickRow(gridRowOf(s, QStringLiteral("OLD")));
    QCOMPARE(s.suiEdit3->text(), QStringLiteral("OLD"));
    // Filling after clicking OLD changes the loaded row instead of adding one: OLD disappears and
    // exactly one NEW appears.
    fill(s, QStringLiteral("NEW"));
    {
        ScriptedBoxes boxes;
        boxes.expect(QStringLiteral("保存成功!"));
        QTest::mouseClick(s.button("ToolButton8"), Qt::LeftButton);
        VERIFY_BOXES(boxes);
    }
    // the clicked row took the new code; no other row changed
    QCOMPARE(rowsWith(d, QStringLiteral("OLD")), 0);
    QCOMPARE(rowsWith(d, QStringLiteral("NEW")), 1);
    QCOMPARE(fx->db.scalar(QStringLiteral("select %1 from %2 where %3='OTHER'").arg(d.nameColumn, d.table, d.keyColumn)),
             QStringLiteral("别的"));
    // changing it to another row's code is refused
    s.edit(d.keyColumn)->setText(QStringLiteral("OTHER"));
    {
        ScriptedBoxes boxes;
        boxes.expect(QStringLiteral("对不起，您新增的记录:OTHER数据库中已经存在，请重新输入！"), Msg::Yes);
        QTest::mouseClick(s.button("ToolButton8"), Qt::LeftButton);
        VERIFY_BOXES(boxes);
    }
    QCOMPARE(rowsWith(d, QStringLiteral("NEW")), 1);
    QCOMPARE(rowsWith(d, QStringLiteral("OTHER")), 1);
}

// An older table may hold two rows with one code: a save or a delete of the clicked row never
// changes both; it is refused with the reason, and both rows stay as they were.
void TstMasterDataScreen::keyOfSeveralRowsIsRefused()
{
    const MasterDescription& d = desc();
    for (const char* name : {"甲", "乙"})
        QVERIFY(fx->db.exec(QStringLiteral("insert into %1(%2, %3) values ('TWIN', '%4')")
                                .arg(d.table, d.keyColumn, d.nameColumn, QString::fromUtf8(name))));
    TMasterDataScreen s(d);
    s.show();
    s.clickRow(gridRowOf(s, QStringLiteral("TWIN")));
    QCOMPARE(s.suiEdit3->text(), QStringLiteral("TWIN"));
    fill(s, QStringLiteral("TWIN"));
    // Both failure messages name the key column and the count of 2 rows found for TWIN.
    const QString why = d.keyColumn + QStringLiteral("为“TWIN”的记录有2条，无法确定");
    {
        ScriptedBoxes boxes;
        boxes.expect(QStringLiteral("保存失败：") + why + QStringLiteral("修改哪一条，没有修改任何记录。"));
        QTest::mouseClick(s.button("ToolButton8"), Qt::LeftButton);
        VERIFY_BOXES(boxes);
    }
    {
        ScriptedBoxes boxes;
        boxes.expectPrefix(QStringLiteral("您确定要删除“"), Msg::Yes);
        boxes.expect(QStringLiteral("删除失败：") + why + QStringLiteral("删除哪一条，没有删除任何记录。"));
        QTest::mouseClick(s.button("ToolButton6"), Qt::LeftButton);
        VERIFY_BOXES(boxes);
    }
    // Both original names still sit under TWIN, so neither the save nor the delete touched either
    // row.
    QCOMPARE(fx->db.count(d.table, d.nameColumn + QStringLiteral(" in ('甲', '乙') and ") + d.keyColumn
                                       + QStringLiteral("='TWIN'")),
             2);
    // the typed values stay on the screen
    QCOMPARE(s.edit(d.nameColumn)->text(), QStringLiteral("名'称 --"));
}

void TstMasterDataScreen::withoutTheRightNothingIsWritten()
{
    const MasterDescription& d = desc();
    CurOpNo = QStringLiteral("9999"); // no function rows: no right
    TMasterDataScreen s(d);
    s.show();
    QVERIFY(!s.canEdit());
    // Without the right, add, edit, delete and save are hidden, but find stays available.
    for (const char* b : {"ToolButton4", "ToolButton5", "ToolButton6", "ToolButton8"})
        QVERIFY(!s.button(b)->isVisible());
    QVERIFY(s.button("ToolButton11")->isVisible()); // find still there
    ScriptedBoxes boxes; // no box at all
    fill(s, QStringLiteral("NR1"));
    // Enter on the last field in entry order is the keyboard path to saving, so it must not write
    // or prompt either.
    QLineEdit* last = s.edit(d.enterOrder.last());
    last->setFocus();
    QTest::keyClick(last, Qt::Key_Return);
    VERIFY_BOXES(boxes);
    QCOMPARE(rowsWith(d, QStringLiteral("NR1")), 0);
}

void TstMasterDataScreen::enterMovesInOrderAndSaves()
{
    const MasterDescription& d = desc();
    TMasterDataScreen s(d);
    s.show();
    // QApplication::focusWidget() reports focus only in the active window, so the screen is made
    // active before following focus.
    QApplication::setActiveWindow(&s);
    fill(s, QStringLiteral("EN1"));
    QLineEdit* first = s.edit(d.enterOrder.first());
    first->setFocus();
    // Each Return moves focus to the next edit in enterOrder. With three fields, two Returns reach
    // the third, and the third Return saves.
    for (int i = 1; i < d.enterOrder.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), s.edit(d.enterOrder[i]));
    }
    ScriptedBoxes boxes;
    boxes.expect(QStringLiteral("保存成功!"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    VERIFY_BOXES(boxes);
    QCOMPARE(rowsWith(d, QStringLiteral("EN1")), 1);
}

// The goods screen stores an empty piece weight as 0 but leaves the edit empty. A value with a
// comma, such as "1,5", is refused before any row is written.
void TstMasterDataScreen::emptyPieceWeightStoresZero()
{
    Tfmunitywlx s;
    s.show();
    fill(s, QStringLiteral("G1"));
    s.edit(QStringLiteral("单件重量"))->clear();
    ScriptedBoxes boxes;
    boxes.expect(QStringLiteral("保存成功!"));
    QTest::mouseClick(s.button("ToolButton8"), Qt::LeftButton);
    VERIFY_BOXES(boxes);
    QCOMPARE(s.edit(QStringLiteral("单件重量"))->text(), QString()); // the edit stays as typed
    QCOMPARE(fx->db.scalar(QStringLiteral("select 单件重量 from Dict_HWName where 编码='G1'")).toDouble(), 0.0);
    // a piece weight that is no number is refused before anything is written
    Tfmunitywlx t;
    fill(t, QStringLiteral("G2"));
    t.edit(QStringLiteral("单件重量"))->setText(QStringLiteral("1,5"));
    ScriptedBoxes refused;
    refused.expect(QStringLiteral("单件重量必须是数字，请重新输入!"), Msg::Yes);
    QTest::mouseClick(t.button("ToolButton8"), Qt::LeftButton);
    VERIFY_BOXES(refused);
    QCOMPARE(fx->db.count(QStringLiteral("Dict_HWName"), QStringLiteral("编码='G2'")), 0);
}

void TstMasterDataScreen::failedSaveKeepsTheTypedValues()
{
    Tfmghdw s;
    s.show();
    fill(s, QStringLiteral("F1"));
    // Dropping the table forces the save to fail after validation has passed.
    QVERIFY(fx->db.exec(QStringLiteral("drop table Dict_DWName")));
    ScriptedBoxes boxes;
    boxes.expectPrefix(QStringLiteral("保存失败："));
    QTest::mouseClick(s.button("ToolButton8"), Qt::LeftButton);
    VERIFY_BOXES(boxes);
    QCOMPARE(s.edit(QStringLiteral("编码"))->text(), QStringLiteral("F1"));
    QCOMPARE(s.edit(QStringLiteral("供货单位"))->text(), QStringLiteral("名'称 --"));
    // No OperateLog row with this TypeNo is written for the failed save.
    QCOMPARE(fx->db.count(QStringLiteral("OperateLog"), QStringLiteral("TypeNo='0409'")), 0);
}

void TstMasterDataScreen::gradesOfGoods()
{
    QVERIFY(fx->db.exec(QStringLiteral("insert into Dict_HWName(编码, 品名, 助记符, 单件重量) values ('G1', '螺纹钢', 'lwg', 0)")));
    // The grade row for another goods name must not show: the panel lists only the clicked goods'
    // single grade.
    QVERIFY(fx->db.exec(QStringLiteral("insert into dict_gg(品名, 规格) values ('螺纹钢', 'Φ12')")));
    QVERIFY(fx->db.exec(QStringLiteral("insert into dict_gg(品名, 规格) values ('其它', 'Φ99')")));
    Tfmunitywlx s;
    s.show();
    s.clickRow(gridRowOf(s, QStringLiteral("G1")));
    QTest::mouseClick(s.Button1, Qt::LeftButton); // 规格---
    QVERIFY(s.suiPanel5->isVisible());
    QCOMPARE(s.DBGrid1->rowCount(), 1);
    s.clickGrade(0);
    QCOMPARE(s.suiEdit7->text(), QStringLiteral("Φ12"));
    // 添加 after clicking a 规格 row inserts a new one
    QTest::mouseClick(s.suiButton1, Qt::LeftButton);
    s.suiEdit7->setText(QStringLiteral("Φ'16"));
    {
        ScriptedBoxes boxes;
        boxes.expect(QStringLiteral("保存成功!"));
        QTest::mouseClick(s.suiButton3, Qt::LeftButton);
        VERIFY_BOXES(boxes);
    }
    QCOMPARE(fx->db.count(QStringLiteral("dict_gg"), QStringLiteral("品名='螺纹钢'")), 2);
    QCOMPARE(fx->db.count(QStringLiteral("dict_gg"), QStringLiteral("规格='Φ12'")), 1);
    QCOMPARE(s.DBGrid1->rowCount(), 2);
    GrabIfAsked(s, QStringLiteral("goods-grades"));
    // a clicked 规格 row whose goods name was changed by hand is not saved as a success
    s.clickGrade(0);
    s.edit(QStringLiteral("品名"))->setText(QStringLiteral("别的品名"));
    s.suiEdit7->setText(QStringLiteral("改"));
    {
        ScriptedBoxes boxes;
        boxes.expectPrefix(QStringLiteral("保存失败："));
        QTest::mouseClick(s.suiButton3, Qt::LeftButton);
        VERIFY_BOXES(boxes);
    }
    QCOMPARE(fx->db.count(QStringLiteral("dict_gg"), QStringLiteral("规格='改'")), 0);
    // delete asks first
    s.edit(QStringLiteral("品名"))->setText(QStringLiteral("螺纹钢"));
    s.clickGrade(0);
    {
        ScriptedBoxes boxes;
        boxes.expectPrefix(QStringLiteral("您确定要删除“"), Msg::Yes);
        QTest::mouseClick(s.suiButton2, Qt::LeftButton);
        VERIFY_BOXES(boxes);
    }
    QCOMPARE(fx->db.count(QStringLiteral("dict_gg"), QStringLiteral("品名='螺纹钢'")), 1);
    QCOMPARE(fx->db.count(QStringLiteral("dict_gg"), QStringLiteral("品名='其它'")), 1);
}

QTEST_MAIN(TstMasterDataScreen)
#include "tst_masterdatascreen.moc"
