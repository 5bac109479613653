/*
 * Exercises the Tunit_find search dialog and the Tfmbrush column chooser on the Operator table.
 * init sets the globals CurTable, CurOrderField and CurOrderSuffix and loads the field captions,
 * which both forms use. Results are read back through DM->qryOpenDs and the global FieldNames.
 */
#include "tests/weylan/core/forms/corefixture.h"
#include "weylan/core/forms/unitbrush.h"
#include "weylan/core/forms/unitfind.h"
#include "weylan/core/mdpublic.h"
#include "weylan/core/unitdm.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

// The find dialog and the column chooser on the operator list.
class TstUnitFind : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup() { fx.reset(); }
    void findWarnsAndFinds();
    void chooserMovesHidesAndReloads();

private:
    std::unique_ptr<CoreFixture> fx;
};

void TstUnitFind::init()
{
    fx = std::make_unique<CoreFixture>();
    QVERIFY2(fx->ok(), qPrintable(fx->error()));
    CurTable = QStringLiteral("Operator");
    CurOrderField = QStringLiteral("OpNo");
    CurOrderSuffix.clear();
    // The captions must be loaded before either form is built, since the column combo shows 用户代码
    // rather than OpNo.
    QVERIFY(LoadFieldCaptions(CurTable));
}

void TstUnitFind::findWarnsAndFinds()
{
    Tunit_find f;
    f.show();
    QCOMPARE(f.sc_col->currentText(), QStringLiteral("用户代码"));
    {
        ScriptedBoxes boxes;
        boxes.expect(QStringLiteral("对不起,请输入查询内容!"), Msg::Yes);
        // Text made only of spaces counts as empty and brings up the warning.
        f.sc_text->setEditText(QStringLiteral("   "));
        QTest::mouseClick(f.suiButton1, Qt::LeftButton);
        VERIFY_BOXES(boxes);
    }
    f.sc_col->setCurrentIndex(1); // 用户姓名
    // The hidden combo keeps the real field name for the caption chosen in sc_col.
    QCOMPARE(f.sc_colm->currentText().toLower(), QStringLiteral("opname")); // the table's own spelling
    f.sc_text->setEditText(QStringLiteral("班"));
    QTest::mouseClick(f.suiButton1, Qt::LeftButton);
    QCOMPARE(DM->qryOpenDs.recordCount(), 1);
    QCOMPARE(DM->qryOpenDs.fieldByName(QStringLiteral("用户姓名")).asString(), QStringLiteral("值班员"));
    {
        ScriptedBoxes boxes;
        boxes.expect(QStringLiteral("对不起，没有查到数据！"));
        f.sc_con->setCurrentIndex(1); // whole value
        // Under whole-value matching, this quote-bearing text is taken as one literal value, so no
        // row matches.
        f.sc_text->setEditText(QStringLiteral("值班员' or '1'='1"));
        QTest::mouseClick(f.suiButton1, Qt::LeftButton);
        VERIFY_BOXES(boxes);
    }
    QVERIFY(f.isVisible()); // stays open for the next search
}

void TstUnitFind::chooserMovesHidesAndReloads()
{
    Tfmbrush f;
    f.show();
    QCOMPARE(f.panelCount->text(), QStringLiteral("共4条"));
    f.grid->selectRow(1); // 用户姓名
    // Moving 用户姓名 up swaps it with row 0, and the selection follows it.
    QTest::mouseClick(f.btnUp, Qt::LeftButton);
    QCOMPARE(f.grid->item(0, 1)->text(), QStringLiteral("用户姓名"));
    QCOMPARE(f.grid->currentRow(), 0);
    // the key column is not hidden; another one is
    f.grid->selectRow(1);
    QCOMPARE(f.grid->item(1, 1)->text(), QStringLiteral("用户代码"));
    // Toggling the key column leaves it shown as √.
    f.toggleCurrent();
    QCOMPARE(f.grid->item(1, 2)->text(), QStringLiteral("√"));
    f.grid->selectRow(0);
    f.toggleCurrent();
    QCOMPARE(f.grid->item(0, 2)->text(), QStringLiteral("×"));
    // Toggling the hidden password column shows it again.
    f.grid->selectRow(2); // the hidden password column
    f.toggleCurrent();
    QTest::mouseClick(f.btnOk, Qt::LeftButton);
    // 用户姓名 is hidden, so it drops out of FieldNames, which keep the new order.
    QCOMPARE(FieldNames.join(',').toLower(), QStringLiteral("opno,oppwd,createtime"));
    QVERIFY(DM->qryOpenDs.active());
    QVERIFY(DM->qryOpenDs.isEmpty());
    // The reopened query uses captions as its field names.
    QCOMPARE(DM->qryOpenDs.fieldNames(), QStringList({QStringLiteral("用户代码"), QStringLiteral("口令"), QStringLiteral("创建日期")}));
}

QTEST_MAIN(TstUnitFind)
#include "tst_unitfind.moc"
