/*
 * Drives the Tfmunitcx lookup picker against a fresh CoreFixture database that each test builds in
 * init and drops in cleanup. Each test sets the global Pick* values and then constructs the form.
 * It reads the outcome from PickResult, the dialog result and direct queries on the database.
 * Together the tests cover caption translation, search, accepting and closing, insert, update and
 * delete in place, and a failed save. The last test checks that a dict_sz row naming no real
 * column is dropped and written to ErrorLog.txt.
 */
#include "platform/db/captionedtablemodel.h"
#include "tests/weylan/core/forms/corefixture.h"
#include "weylan/core/forms/unitcx.h"
#include "weylan/core/mdpublic.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

// The lookup picker on a station database: captions, search, choice and editing in place.
class TstUnitcx : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void searchAndChoose();
    void closeLeavesTheResult();
    void ticketsGiveTheTare();
    void editsRowsUnderTheirRealColumns();
    void failedSaveKeepsTheTypedRow();
    void dictionaryRowThatIsNoColumnIsLeftOut();

private:
    // Points the picker at the Operator table with no mnemonic column. TranslatePickerColumns then
    // swaps the field names for their captions, so PickCodeField reads 用户代码 afterwards.
    void pickOperators()
    {
        PickTable = QStringLiteral("Operator");
        PickCodeField = QStringLiteral("OpNo");
        PickNameField = QStringLiteral("OpName");
        PickMnemonicField.clear();
        TranslatePickerColumns();
    }
    // Builds t_pick with one row, A12, and three dict_sz rows that give each real column a caption
    // and a position. Every row is marked √, and zjm serves as the mnemonic column.
    void pickTestTable()
    {
        QVERIFY(fx->db.exec(QStringLiteral("create table t_pick (code varchar(10) primary key, 名称 varchar(40), zjm varchar(10))")));
        QVERIFY(fx->db.exec(QStringLiteral("insert into t_pick values ('A12','甲单位','jdw')")));
        // Each entry holds the column name, its caption and the order value xh.
        const char* rows[][3] = {{"code", "编码", "01"}, {"名称", "单位名称", "02"}, {"zjm", "助记码", "03"}};
        for (const auto& r : rows)
            QVERIFY(fx->db.exec(QStringLiteral("insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz) values ('t_pick','%1','%2','%3','√')")
                                    .arg(QString::fromUtf8(r[0]), QString::fromUtf8(r[1]), QString::fromUtf8(r[2]))));
        PickTable = QStringLiteral("t_pick");
        PickCodeField = QStringLiteral("code");
        PickNameField = QStringLiteral("名称");
        PickMnemonicField = QStringLiteral("zjm");
        TranslatePickerColumns();
    }
    // Clearing first makes the typed text replace the edit's contents rather than add to them.
    static void type(QLineEdit* e, const QString& text)
    {
        e->clear();
        TypeText(e, text);
    }
    std::unique_ptr<CoreFixture> fx;
};

void TstUnitcx::init()
{
    fx = std::make_unique<CoreFixture>();
    QVERIFY2(fx->ok(), qPrintable(fx->error()));
    // These globals outlive a test, so clearing them keeps one test's result or filter from
    // reaching the next.
    PickResult.clear();
    PickExtraClause.clear();
}

void TstUnitcx::cleanup()
{
    fx.reset();
}

void TstUnitcx::searchAndChoose()
{
    pickOperators();
    QCOMPARE(PickCodeField, QStringLiteral("用户代码"));
    ScriptedBoxes boxes;
    Tfmunitcx f;
    f.show();
    QCOMPARE(f.windowTitle(), QStringLiteral("查询"));
    QCOMPARE(f.model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("用户姓名"));
    type(f.suiEdit1, QStringLiteral("000")); // a prefix finds nothing: the grid stays
    QCOMPARE(f.suiDBGrid1->currentIndex().row(), 0);
    // The full code 0001 matches the second row, so the current row moves from 0 to 1.
    type(f.suiEdit1, QStringLiteral("0001"));
    QCOMPARE(f.suiDBGrid1->currentIndex().row(), 1);
    QTest::keyClick(f.suiEdit1, Qt::Key_Return); // Enter in a search edit does not choose
    QVERIFY(f.isVisible());
    type(f.suiEdit2, QStringLiteral("x")); // no mnemonic column: nothing happens
    QCOMPARE(f.suiDBGrid1->currentIndex().row(), 1);
    // Accepting copies the current row's name into PickResult: row 1's name is 值班员.
    QTest::mouseClick(f.suiButton1, Qt::LeftButton);
    QCOMPARE(f.result(), int(QDialog::Accepted));
    QCOMPARE(PickResult, QStringLiteral("值班员"));
    VERIFY_BOXES(boxes);
}

void TstUnitcx::closeLeavesTheResult()
{
    pickOperators();
    // The preset value shows that rejecting leaves PickResult untouched.
    PickResult = QStringLiteral("earlier");
    Tfmunitcx f;
    f.show();
    QTest::mouseClick(f.suiButton2, Qt::LeftButton);
    QCOMPARE(f.result(), int(QDialog::Rejected));
    QCOMPARE(PickResult, QStringLiteral("earlier"));
}

void TstUnitcx::ticketsGiveTheTare()
{
    // The doubled quote stores the car number as O'K 1, so the filter below must carry a quote
    // through to the query.
    QVERIFY(fx->db.exec(QStringLiteral("insert into DICT_CZJL(流水号, 车号, 皮重) values (7, 'O''K 1', 15.22)")));
    QVERIFY(fx->db.exec(QStringLiteral("insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz) values ('DICT_CZJL','车号','车号','01','√')")));
    QVERIFY(fx->db.exec(QStringLiteral("insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz) values ('DICT_CZJL','皮重','皮重','02','√')")));
    PickTable = QStringLiteral("DICT_CZJL");
    PickCodeField = PickNameField = QStringLiteral("车号");
    PickMnemonicField.clear();
    // The extra clause narrows the grid to this single ticket.
    PickExtraClause = QStringLiteral(" where  车号='O''K 1'  order by 流水号 DESC ");
    Tfmunitcx f;
    f.show();
    QCOMPARE(f.model()->rowCount(), 1);
    const QPoint at = f.suiDBGrid1->visualRect(f.model()->index(0, 0)).center();
    QTest::mouseClick(f.suiDBGrid1->viewport(), Qt::LeftButton, {}, at); // the first click of a double click
    QTest::mouseDClick(f.suiDBGrid1->viewport(), Qt::LeftButton, {}, at);
    QCOMPARE(f.result(), int(QDialog::Accepted));
    // The chosen value is the tare weight, not the car number in the code and name columns, and it
    // is compared as a number.
    QCOMPARE(PickResult.toDouble(), 15.22);
}

void TstUnitcx::editsRowsUnderTheirRealColumns()
{
    pickTestTable();
    Tfmunitcx f;
    f.show();
    QTest::mouseClick(f.suiButton5, Qt::LeftButton); // 插入
    const int row = f.model()->rowCount() - 1;
    QVERIFY(f.model()->isNewRow(row));
    // A quote in the key, plus "--" and "%" in the name below, must all be stored literally.
    f.model()->setData(f.model()->index(row, 0), QStringLiteral("B'7"));
    f.model()->setData(f.model()->index(row, 1), QStringLiteral("乙 -- %单位"));
    QTest::mouseClick(f.suiButton6, Qt::LeftButton); // 保存
    QCOMPARE(fx->db.scalar(QStringLiteral("select 名称 from t_pick where code='B''7'")), QStringLiteral("乙 -- %单位"));
    // A successful save leaves the model out of edit mode.
    QVERIFY(!f.model()->editable());
    // change the name of the first row, then delete the new one
    f.model()->setData(f.model()->index(0, 1), QStringLiteral("甲改"));
    QTest::mouseClick(f.suiButton6, Qt::LeftButton);
    QCOMPARE(fx->db.scalar(QStringLiteral("select 名称 from t_pick where code='A12'")), QStringLiteral("甲改"));
    // The new row is selected by its index, since deletion acts on the selection.
    f.suiDBGrid1->selectRow(row);
    QTest::mouseClick(f.suiButton7, Qt::LeftButton); // 删除
    // Only the original A12 row remains.
    QCOMPARE(fx->db.count(QStringLiteral("t_pick")), 1);
}

// Inserting A12 again breaks the primary key, so the save fails.
void TstUnitcx::failedSaveKeepsTheTypedRow()
{
    pickTestTable();
    ScriptedBoxes boxes;
    boxes.expectPrefix(QStringLiteral("保存失败"));
    Tfmunitcx f;
    f.show();
    QTest::mouseClick(f.suiButton5, Qt::LeftButton);
    const int row = f.model()->rowCount() - 1;
    f.model()->setData(f.model()->index(row, 0), QStringLiteral("A12")); // the key is taken
    f.model()->setData(f.model()->index(row, 1), QStringLiteral("重复"));
    QTest::mouseClick(f.suiButton6, Qt::LeftButton);
    VERIFY_BOXES(boxes);
    QCOMPARE(fx->db.count(QStringLiteral("t_pick")), 1);
    // After the failure the row is still new and keeps what was typed, so it can be corrected and
    // saved again.
    QVERIFY(f.model()->isNewRow(row));
    QCOMPARE(f.model()->value(row, 1).toString(), QStringLiteral("重复"));
}

void TstUnitcx::dictionaryRowThatIsNoColumnIsLeftOut()
{
    pickTestTable();
    // The column name here is a subquery, not a column of t_pick.
    QVERIFY(fx->db.exec(QStringLiteral("insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz) values "
                                       "('t_pick','(select OpPwd from Operator limit 1)','口令','04','√')")));
    ScriptedBoxes boxes;
    Tfmunitcx f;
    f.show();
    // Only the three real columns appear, and the bad row gets no column under its caption 口令.
    QCOMPARE(f.model()->columnCount(), 3);
    QCOMPARE(f.model()->columnOf(QStringLiteral("口令")), -1);
    // The rejected name goes to ErrorLog.txt, while the empty ScriptedBoxes confirms that no
    // message box appeared.
    QVERIFY(QString::fromUtf8(fx->station.readFile(QStringLiteral("ErrorLog.txt"))).contains(QStringLiteral("select OpPwd")));
    VERIFY_BOXES(boxes);
}

QTEST_MAIN(TstUnitcx)
#include "tst_unitcx.moc"
