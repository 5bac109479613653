// The stored-tare screen: adding, changing, finding and deleting a vehicle's stored tare.
#include "tests/weylan/weighing/forms/screenstation.h"
#include "weylan/weighing/forms/unitpizong.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QToolButton>

using screentest::Station;

namespace {
void press(Tfmunitpizong& f, const char* button)
{
    // Finds the tool button by its object name and clicks it; the trailing comments at the call
    // sites give each button's caption.
    f.findChild<QToolButton*>(QString::fromLatin1(button))->click();
}

int rowOf(const Tfmunitpizong& f, const QString& plate)
{
    // Scans the grid model for the first row whose 编号 equals the plate exactly, and returns -1
    // when no row does.
    const DatasetModel* m = f.model();
    for (int r = 0; r < m->rowCount(); ++r)
        if (screentest::gridValue(m, r, QStringLiteral("编号")) == plate)
            return r;
    return -1;
}
}

class TstUnitPizong : public QObject {
    Q_OBJECT
private slots:
    void saveChecks_data();
    void saveChecks();
    void selectChangeAndDelete();
    void searchIgnoresCase();
    void keysLeftToTheFormMoveOn();
};

void TstUnitPizong::saveChecks_data()
{
    QTest::addColumn<QString>("plate");
    QTest::addColumn<QString>("tare");
    QTest::addColumn<QString>("message"); // "" none: saved
    QTest::newRow("new plate") << "京A12345" << "15000" << "";
    // A plate with a quote and Chinese characters must be saved; a plate or tare made only of
    // spaces counts as blank.
    QTest::newRow("quote and Chinese") << "京A'1号" << "15000" << "";
    QTest::newRow("blank plate") << "   " << "15000" << "编号不能为空，请输入!";
    // The test inserts 晋K8888 before the form opens, so adding it again is refused.
    QTest::newRow("existing plate") << "晋K8888" << "15000" << "对不起，您新增的车号:晋K8888数据库中已经存在，请重新输入车号！";
    QTest::newRow("blank tare") << "京A12345" << "  " << "皮重不能为空，请输入!";
    QTest::newRow("tare no number") << "京A12345" << "15吨" << "皮重“15吨”不是有效的重量，请重新输入!";
}

void TstUnitPizong::saveChecks()
{
    QFETCH(QString, plate);
    QFETCH(QString, tare);
    QFETCH(QString, message);
    Station st;
    QVERIFY2(st.ok(), qPrintable(st.error()));
    // One stored tare exists before the form opens, so the grid starts with one row.
    QVERIFY(st.db.exec(QStringLiteral("insert into dict_pz(编号, 皮重, 记录时间) values ('晋K8888', '14000', '2024-03-01 08:00:00')")));
    ScriptedBoxes boxes;
    Tfmunitpizong f;
    f.show();
    QCOMPARE(f.windowTitle(), QStringLiteral("皮重设置"));
    QCOMPARE(f.model()->rowCount(), 1);
    press(f, "ToolButton8"); // 添加
    // 添加 sets the picker to today; the test then sets 2024-03-10, which the saved row must show as
    // its 记录时间.
    QCOMPARE(f.datePicker()->date(), screentest::kToday);
    f.datePicker()->setDate(QDate(2024, 3, 10));
    f.plateEdit()->setText(plate);
    f.tareEdit()->setText(tare);
    if (!message.isEmpty())
        boxes.expect(message, Msg::Yes);
    press(f, "ToolButton10"); // 保存
    VERIFY_BOXES(boxes);
    if (message.isEmpty()) {
        QCOMPARE(f.model()->rowCount(), 2);
        const int row = rowOf(f, plate);
        QVERIFY(row >= 0);
        QCOMPARE(screentest::gridValue(f.model(), row, QStringLiteral("皮重")), tare);
        QCOMPARE(screentest::gridValue(f.model(), row, QStringLiteral("记录时间")), QStringLiteral("2024-03-10"));
        // saving again changes the row just added instead of adding it twice
        f.tareEdit()->setText(QStringLiteral("15100"));
        press(f, "ToolButton10");
        VERIFY_BOXES(boxes);
        // The count stays 2, and the row now holds 15100.
        QCOMPARE(f.model()->rowCount(), 2);
        QCOMPARE(screentest::gridValue(f.model(), rowOf(f, plate), QStringLiteral("皮重")), QStringLiteral("15100"));
    } else {
        // A refused save adds no row; for the existing plate, its tare stays 14000 rather than
        // becoming 15000.
        QCOMPARE(f.model()->rowCount(), 1);
        QCOMPARE(st.db.scalar(QStringLiteral("select 皮重 from dict_pz where 编号='晋K8888'")), QStringLiteral("14000"));
    }
}

void TstUnitPizong::selectChangeAndDelete()
{
    Station st;
    QVERIFY2(st.ok(), qPrintable(st.error()));
    QVERIFY(st.db.exec(QStringLiteral("insert into dict_pz(编号, 皮重, 记录时间) values ('晋K8888', '14000', '2024-03-01 08:00:00')")));
    QVERIFY(st.db.exec(QStringLiteral("insert into dict_pz(编号, 皮重, 记录时间) values ('京B2', '9000', '')")));
    ScriptedBoxes boxes;
    Tfmunitpizong f;
    f.show();
    // 删除 with no row selected shows this box and deletes nothing.
    boxes.expect(QStringLiteral("对不起，请您先选中要删除的记录！"), Msg::Yes);
    press(f, "ToolButton9");
    VERIFY_BOXES(boxes);
    // a row written by the weighing screen: its date goes into the picker
    f.selectRow(rowOf(f, QStringLiteral("晋K8888")));
    QCOMPARE(f.plateEdit()->text(), QStringLiteral("晋K8888"));
    // Selecting a row also fills keyEdit with its plate; that key, not the plate field, decides
    // which row a later save changes.
    QCOMPARE(f.keyEdit()->text(), QStringLiteral("晋K8888"));
    QCOMPARE(f.tareEdit()->text(), QStringLiteral("14000"));
    QCOMPARE(f.datePicker()->date(), QDate(2024, 3, 1));
    // changing the plate of a selected row changes the tare of the row selected
    f.plateEdit()->setText(QStringLiteral("晋K9999"));
    f.tareEdit()->setText(QStringLiteral("14500"));
    press(f, "ToolButton10");
    VERIFY_BOXES(boxes);
    // 晋K8888's tare becomes 14500 and no 晋K9999 row appears: the edited plate neither renames the
    // row nor adds one.
    QCOMPARE(st.db.scalar(QStringLiteral("select 皮重 from dict_pz where 编号='晋K8888'")), QStringLiteral("14500"));
    QCOMPARE(st.db.count(QStringLiteral("dict_pz"), QStringLiteral("编号='晋K9999'")), 0);
    // a row without a date shows today
    f.selectRow(rowOf(f, QStringLiteral("京B2")));
    QCOMPARE(f.datePicker()->date(), screentest::kToday);
    // declining the question keeps the row; Yes deletes it and clears the fields
    boxes.expect(QStringLiteral("您确定要删除“京B2”记录吗？"), Msg::No);
    press(f, "ToolButton9");
    VERIFY_BOXES(boxes);
    // After No both rows remain; after Yes one is left in the table and in the grid, and the key
    // and plate fields are empty.
    QCOMPARE(st.db.count(QStringLiteral("dict_pz")), 2);
    boxes.expect(QStringLiteral("您确定要删除“京B2”记录吗？"), Msg::Yes);
    press(f, "ToolButton9");
    VERIFY_BOXES(boxes);
    QCOMPARE(st.db.count(QStringLiteral("dict_pz")), 1);
    QCOMPARE(f.model()->rowCount(), 1);
    QCOMPARE(f.keyEdit()->text(), QString());
    QCOMPARE(f.plateEdit()->text(), QString());
}

void TstUnitPizong::searchIgnoresCase()
{
    Station st;
    QVERIFY2(st.ok(), qPrintable(st.error()));
    for (const char* plate : {"AB123", "CD456", "EF789"})
        QVERIFY(st.db.exec(QStringLiteral("insert into dict_pz(编号, 皮重, 记录时间) values ('%1', '1000', '2024-03-01')").arg(QLatin1String(plate))));
    ScriptedBoxes boxes;
    Tfmunitpizong f;
    f.show();
    // The search panel starts hidden, and 查找 shows it.
    QVERIFY(f.findChild<QGroupBox*>(QStringLiteral("suiPanel2"))->isHidden());
    press(f, "ToolButton7"); // 查找
    QVERIFY(f.findChild<QGroupBox*>(QStringLiteral("suiPanel2"))->isVisible());
    // Typed in lower case, cd456 still moves the grid to CD456.
    QTest::keyClicks(f.findEdit(), QStringLiteral("cd456"));
    QCOMPARE(f.currentRow(), rowOf(f, QStringLiteral("CD456")));
    // a part of a plate finds nothing: the position stays
    f.findEdit()->clear();
    QTest::keyClicks(f.findEdit(), QStringLiteral("EF7"));
    QCOMPARE(f.currentRow(), rowOf(f, QStringLiteral("CD456")));
    press(f, "ToolButton6"); // 末项
    // With three rows, the last one is row 2 and the first is row 0.
    QCOMPARE(f.currentRow(), 2);
    press(f, "ToolButton3"); // 首项
    QCOMPARE(f.currentRow(), 0);
    VERIFY_BOXES(boxes);
}

// A key a control leaves to the form goes through the form's Enter-as-Tab handler.
void TstUnitPizong::keysLeftToTheFormMoveOn()
{
    Station st;
    QVERIFY2(st.ok(), qPrintable(st.error()));
    ScriptedBoxes boxes;
    Tfmunitpizong f;
    f.show();
    // The window must be active for setFocus to give ed_ch focus, and the next check needs that
    // focus.
    QVERIFY(QTest::qWaitForWindowActive(&f));
    auto* plate = f.findChild<QLineEdit*>(QStringLiteral("ed_ch"));
    plate->setFocus();
    QCOMPARE(f.focusWidget(), plate);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // Return goes to the form itself, not to the line edit; it must be accepted and move focus off
    // the plate field.
    QApplication::sendEvent(&f, &enter);
    QVERIFY(enter.isAccepted());
    QVERIFY(f.focusWidget() != plate);
    VERIFY_BOXES(boxes);
}

QTEST_MAIN(TstUnitPizong)
#include "tst_unitpizong.moc"
