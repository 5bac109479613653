/*
 * Exercises the operator maintenance window (TFrmOperator) and the own-account dialog
 * (TfrmThisOperator) against the fixture's tables. These are Operator, menu rights in t_meun_t,
 * function rights in t_meun_gn_t, station rights in Act, and the OperateLog audit rows each change
 * writes. init builds a fresh CoreFixture and makes operator 0000 with kPwd the current operator.
 * Tests that act as someone else overwrite CurOpNo, CurOpName and CurOpPwd themselves.
 * OperatorWindow wraps the window with click and typing helpers. Expected boxes are queued on
 * ScriptedBoxes before the click that raises them and checked with VERIFY_BOXES.
 */
#include "platform/cipher/secu.h"
#include "tests/weylan/core/forms/corefixture.h"
#include "weylan/core/mdpublic.h"
#include "weylan/core/forms/thisoperator.h"
#include "weylan/core/forms/unitfrmlogin.h"
#include "weylan/core/forms/unitfrmoperator.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QIcon>
#include <QStandardPaths>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>
#include <QtTest>

namespace {
// The fixture's operators hold this password. The cbinit option also writes it as the initial
// password.
const QString kPwd = QStringLiteral("205713");

// The operator window as the logged-in operator 0000 sees it.
struct OperatorWindow {
    TFrmOperator w;
    OperatorWindow()
    {
        w.show();
        QCoreApplication::processEvents();
    }
    void click(QPushButton* b) { QTest::mouseClick(b, Qt::LeftButton); }
    // Clicking at the centre of the item's rectangle goes through the tree's own click handling,
    // which loads the operator into the edits and grids.
    void selectNode(int index)
    {
        QTreeWidgetItem* it = w.treeUser->topLevelItem(index);
        QTest::mouseClick(w.treeUser->viewport(), Qt::LeftButton, {}, w.treeUser->visualItemRect(it).center());
    }
    // The pair flips a row's 允许 mark between √ and ×, as the tests check for rows A, 101 and 103.
    void toggle(QTableWidget* g, int row)
    {
        // the first click of a double click, then the second
        const QRect r = g->visualItemRect(g->item(row, 0));
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, r.center());
    }
    void type(QLineEdit* e, const QString& text) { Retype(e, text); }
};
}

class TstOperator : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        fx = std::make_unique<CoreFixture>();
        CurOpNo = QStringLiteral("0000");
        CurOpName = QStringLiteral("系统管理员");
        CurOpPwd = EncryStrDES(kPwd);
    }
    void cleanup() { fx.reset(); }
    void treeShowsOperators();
    void nodesShowAPerson_data();
    void nodesShowAPerson();
    void addCopiesCatalogueWithoutChangingIt();
    void initialPasswordAndRemark();
    void saveChecks_data();
    void saveChecks();
    void saveExistingOperatorWithRights();
    void saveIsOneTransaction();
    void numberingOnEmptyAndUnreadableTable();
    void deleteRefusalsAndDelete();
    void stationRightsOfHiddenPage();
    void ownAccount();
    void newOperatorInheritsNoRightsOfDeletedOne();
    void textEditsTakeNoMoreThanTheirColumns();
    void longestRemarkIsStoredWhole();
    void refusalsNeverTellThePassword_data();
    void refusalsNeverTellThePassword();

private:
    std::unique_ptr<CoreFixture> fx;
};

void TstOperator::nodesShowAPerson_data()
{
    QTest::addColumn<bool>("themes");
    QTest::newRow("icon theme") << true;
    QTest::newRow("no icon theme on the machine") << false;
}

// Every operator node has a picture, another one while it is selected: the icon theme's person,
// or one the program draws.
void TstOperator::nodesShowAPerson()
{
    QFETCH(bool, themes);
    CoreFixture& f = *fx;
    QVERIFY2(f.ok(), qPrintable(f.error()));
    // The icon is built straight from a folder list. IconFolders stands for a machine with icon
    // themes, and an empty list forces the drawn fallback.
    const QIcon icon = TFrmOperator::OperatorNodeIcon(themes ? TFrmOperator::IconFolders() : QStringList());
    OperatorWindow o;
    QVERIFY(o.w.treeUser->topLevelItemCount() >= 2);
    for (int i = 0; i < o.w.treeUser->topLevelItemCount(); ++i)
        QVERIFY(!o.w.treeUser->topLevelItem(i)->icon(0).isNull());
    const QImage normal = icon.pixmap(QSize(16, 16), QIcon::Normal).toImage();
    const QImage selected = icon.pixmap(QSize(16, 16), QIcon::Selected).toImage();
    QVERIFY(!normal.isNull() && !selected.isNull());
    // The selected state must have a picture of its own.
    QVERIFY(normal != selected);
    // something is drawn: not every pixel is see-through
    bool drawn = false;
    for (int y = 0; y < normal.height() && !drawn; ++y)
        for (int x = 0; x < normal.width() && !drawn; ++x)
            drawn = qAlpha(normal.pixel(x, y)) > 0;
    QVERIFY(drawn);
    // The fallback is expected to be DrawnPerson at 16 pixels in this colour.
    const QImage drawn16 = TFrmOperator::DrawnPerson(16, QColor(0x4a, 0x6f, 0x9c)).toImage();
    // Without themes the icon must match the drawn person pixel for pixel. With themes, a
    // difference is required only when Adwaita's avatar file is found, and otherwise nothing more
    // is checked.
    if (!themes)
        QCOMPARE(normal, drawn16);
    else if (!QStandardPaths::locate(QStandardPaths::GenericDataLocation,
                                     QStringLiteral("icons/Adwaita/16x16/status/avatar-default.png"))
                  .isEmpty())
        QVERIFY(normal != drawn16); // Adwaita's person, not the drawn one
}

void TstOperator::treeShowsOperators()
{
    CoreFixture& f = *fx;
    QVERIFY2(f.ok(), qPrintable(f.error()));
    OperatorWindow o;
    // Nodes show the code in brackets before the name.
    QCOMPARE(o.w.treeUser->topLevelItemCount(), 2);
    QCOMPARE(o.w.treeUser->topLevelItem(0)->text(0), QStringLiteral("[ 0000 ] 系统管理员"));
    o.selectNode(1);
    QCOMPARE(o.w.edtNo->text(), QStringLiteral("0001"));
    QCOMPARE(o.w.edtName->text(), QStringLiteral("值班员"));
    // Both password edits show the stored password decrypted.
    QCOMPARE(o.w.edtPassword->text(), kPwd);
    QCOMPARE(o.w.edtPassword2->text(), kPwd);
    // Every operator has all 36 menu rows and 25 function rows of the catalogue.
    QCOMPARE(o.w.gridMenu->rowCount(), 36);
    QCOMPARE(o.w.gridFunction->rowCount(), 25);
    // menu rights by code, function rights by order number
    QCOMPARE(o.w.gridMenu->item(0, 2)->text(), QStringLiteral("A"));
    QCOMPARE(o.w.gridMenu->item(6, 2)->text(), QStringLiteral("B1"));
    QCOMPARE(o.w.gridFunction->item(0, 2)->text(), QStringLiteral("101"));
    // Row 1 of the function grid is allowed for 0001.
    QCOMPARE(o.w.gridFunction->item(1, 0)->text(), QStringLiteral("√"));
}

void TstOperator::addCopiesCatalogueWithoutChangingIt()
{
    CoreFixture& f = *fx;
    QVERIFY2(f.ok(), qPrintable(f.error()));
    // The clock is pinned, so CreateTime is stored as 2024-05-06, a date without time.
    PinnedClock clock(QDateTime(QDate(2024, 5, 6), QTime(9, 0)));
    ScriptedBoxes boxes;
    OperatorWindow o;
    // Adding fills both grids with the catalogue rows before anything is toggled.
    o.click(o.w.btnAdd);
    QCOMPARE(o.w.gridMenu->rowCount(), 36);
    QCOMPARE(o.w.gridFunction->rowCount(), 25);
    o.toggle(o.w.gridMenu, 0);     // A
    o.toggle(o.w.gridFunction, 2); // 103
    QCOMPARE(o.w.gridMenu->item(0, 0)->text(), QStringLiteral("×"));
    o.type(o.w.edtName, QStringLiteral("新员工"));
    o.type(o.w.edtPassword, QStringLiteral("abc"));
    o.type(o.w.edtPassword2, QStringLiteral("abc"));
    o.click(o.w.btnSave);
    VERIFY_BOXES(boxes);
    // The next number after 0001 is 0002.
    QCOMPARE(o.w.edtNo->text(), QStringLiteral("0002"));
    QCOMPARE(f.db.scalar("select OpPwd from Operator where OpNo='0002'"), EncryStrDES(QStringLiteral("abc")));
    QCOMPARE(f.db.scalar("select CreateTime from Operator where OpNo='0002'"), QStringLiteral("2024-05-06"));
    // All 36 menu and 25 function rows are copied for 0002, the toggled ones as ×. 序号 keeps the
    // catalogue's order: grid row 2 is 序号 3.
    QCOMPARE(f.db.count("t_meun_t", "操作员代码='0002'"), 36);
    QCOMPARE(f.db.count("t_meun_gn_t", "操作员代码='0002'"), 25);
    QCOMPARE(f.db.scalar("select 允许 from t_meun_t where 操作员代码='0002' and 代码='A'"), QStringLiteral("×"));
    QCOMPARE(f.db.scalar("select 允许 from t_meun_gn_t where 操作员代码='0002' and 代码='103'"), QStringLiteral("×"));
    QCOMPARE(f.db.scalar("select 序号 from t_meun_gn_t where 操作员代码='0002' and 代码='103'"), QStringLiteral("3"));
    // the catalogue itself is untouched
    QCOMPARE(f.db.count("t_meun_t", "操作员代码='0000' and 允许='√'"), 36);
    QCOMPARE(f.db.count("t_meun_gn_t", "操作员代码='0000' and 允许='√'"), 25);
    // Adding without an initial password logs type 0409 with an empty remark.
    QCOMPARE(f.db.count("OperateLog", "TypeNo='0409' and OpNo='0000' and coalesce(Remark,'')=''"), 1);
    QCOMPARE(o.w.treeUser->topLevelItemCount(), 3);

    // a second 保存 now changes the new operator
    o.toggle(o.w.gridMenu, 0);
    o.click(o.w.btnSave);
    QCOMPARE(f.db.count("Operator"), 3);
    QCOMPARE(f.db.scalar("select 允许 from t_meun_t where 操作员代码='0002' and 代码='A'"), QStringLiteral("√"));
    QCOMPARE(f.db.count("OperateLog", "TypeNo='0410'"), 1);
}

void TstOperator::initialPasswordAndRemark()
{
    CoreFixture& f = *fx;
    QVERIFY2(f.ok(), qPrintable(f.error()));
    ScriptedBoxes boxes;
    OperatorWindow o;
    o.w.cbinit->setChecked(true);
    // While cbinit is checked, the password edits are disabled and the new operator gets kPwd,
    // logged with a remark of its own.
    QVERIFY(!o.w.edtPassword->isEnabled());
    o.click(o.w.btnAdd);
    o.type(o.w.edtName, QStringLiteral("张三"));
    o.click(o.w.btnSave); // the password edits are ignored
    VERIFY_BOXES(boxes);
    QCOMPARE(f.db.scalar("select OpPwd from Operator where OpName='张三'"), EncryStrDES(kPwd));
    QCOMPARE(f.db.scalar("select Remark from OperateLog where TypeNo='0409'"), QStringLiteral("密码初始化"));
}

void TstOperator::saveChecks_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("pwd");
    QTest::addColumn<QString>("again");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("emptied");
    // A name of blanks and a password of one blank both count as empty. Only differing passwords
    // clear both password edits, hence emptied.
    QTest::newRow("name empty") << "  " << "a" << "a" << "单位名称不能为空，请输入!" << false;
    QTest::newRow("password empty") << "李四" << " " << " " << "用户口令不能为空，请输入!" << false;
    QTest::newRow("passwords differ") << "李四" << "a1" << "a2" << "两次输入口令不一致，请重新输入!" << true;
}

void TstOperator::saveChecks()
{
    QFETCH(QString, name);
    QFETCH(QString, pwd);
    QFETCH(QString, again);
    QFETCH(QString, message);
    QFETCH(bool, emptied);
    CoreFixture& f = *fx;
    QVERIFY2(f.ok(), qPrintable(f.error()));
    ScriptedBoxes boxes;
    // Msg::Yes is the answer given to the box.
    boxes.expect(message, Msg::Yes);
    OperatorWindow o;
    o.click(o.w.btnAdd);
    o.type(o.w.edtName, name);
    o.type(o.w.edtPassword, pwd);
    o.type(o.w.edtPassword2, again);
    o.click(o.w.btnSave);
    VERIFY_BOXES(boxes);
    // No operator row is added by any refused save.
    QCOMPARE(f.db.count("Operator"), 2);
    QCOMPARE(o.w.edtPassword->text().isEmpty() && o.w.edtPassword2->text().isEmpty(), emptied);
    QCOMPARE(o.w.edtName->text(), name); // what was typed stays
}

void TstOperator::saveExistingOperatorWithRights()
{
    CoreFixture& f = *fx;
    QVERIFY2(f.ok(), qPrintable(f.error()));
    ScriptedBoxes boxes;
    OperatorWindow o;
    o.selectNode(1);
    o.toggle(o.w.gridFunction, 0); // 101 × -> √
    o.type(o.w.edtName, QStringLiteral("夜班"));
    o.click(o.w.btnSave);
    VERIFY_BOXES(boxes);
    QCOMPARE(f.db.scalar("select OpName from Operator where OpNo='0001'"), QStringLiteral("夜班"));
    QCOMPARE(f.db.scalar("select 允许 from t_meun_gn_t where 操作员代码='0001' and 代码='101'"), QStringLiteral("√"));
    // The change reaches only 0001's row. Operator 0000's catalogue rows keep their marks.
    QCOMPARE(f.db.scalar("select 允许 from t_meun_gn_t where 操作员代码='0000' and 代码='101'"), QStringLiteral("√"));
    QCOMPARE(f.db.count("OperateLog", "TypeNo='0410'"), 1);
    QCOMPARE(o.w.treeUser->topLevelItem(1)->text(0), QStringLiteral("[ 0001 ] 夜班"));

    // a stored password longer than the edits take survives a change of the name
    const QString longPwd = QStringLiteral("abcdefghij");
    QVERIFY(f.db.exec(QStringLiteral("update Operator set OpPwd='%1' where OpNo='0001'").arg(EncryStrDES(longPwd))));
    // LoadTree re-reads the operator after the direct update, and the stored 10 characters exceed
    // what the edits hold.
    o.w.LoadTree();
    o.selectNode(1);
    o.type(o.w.edtName, QStringLiteral("夜班二"));
    o.click(o.w.btnSave);
    // Saving without retyping keeps the stored password instead of writing the shortened text
    // back.
    QCOMPARE(f.db.scalar("select OpPwd from Operator where OpNo='0001'"), EncryStrDES(longPwd));
    // a password typed anew is no longer than the login takes
    o.type(o.w.edtPassword, QStringLiteral("klmnopqrstu"));
    o.type(o.w.edtPassword2, QStringLiteral("klmnopqrstu"));
    // Of the 11 characters typed, the edit keeps 8.
    QCOMPARE(o.w.edtPassword->text(), QStringLiteral("klmnopqr"));
    o.click(o.w.btnSave);
    QCOMPARE(f.db.scalar("select OpPwd from Operator where OpNo='0001'"), EncryStrDES(QStringLiteral("klmnopqr")));
    // 修改 only explains
    boxes.expect(QStringLiteral("请您选择一位操作员然后在右边编辑口令及姓名，编辑完再保存!"), Msg::Yes);
    o.click(o.w.btnModify);
    VERIFY_BOXES(boxes);
}

void TstOperator::saveIsOneTransaction()
{
    CoreFixture& f = *fx;
    QVERIFY2(f.ok(), qPrintable(f.error()));
    OperatorWindow o;
    // The window is put into adding mode before the table is dropped, so the grids still hold the
    // catalogue.
    o.click(o.w.btnAdd);
    // the function rights cannot be written: nothing of the new operator may stay
    QVERIFY(f.db.exec("drop table t_meun_gn_t"));
    o.type(o.w.edtName, QStringLiteral("王五"));
    o.type(o.w.edtPassword, QStringLiteral("p"));
    o.type(o.w.edtPassword2, QStringLiteral("p"));
    ScriptedBoxes boxes;
    // An empty prefix matches any box text.
    boxes.expectPrefix(QString()); // the database's own message
    o.click(o.w.btnSave);
    VERIFY_BOXES(boxes);
    // The counts prove the rollback: 2 operators, 72 menu rows (36 each for 0000 and 0001), and no
    // audit row.
    QCOMPARE(f.db.count("Operator"), 2);
    QCOMPARE(f.db.count("t_meun_t"), 72);
    QCOMPARE(f.db.count("OperateLog"), 0);
    // No number is shown, and the typed name stays for another try.
    QVERIFY(o.w.edtNo->text().isEmpty());
    QCOMPARE(o.w.edtName->text(), QStringLiteral("王五"));
}

void TstOperator::numberingOnEmptyAndUnreadableTable()
{
    CoreFixture& f = *fx;
    QVERIFY2(f.ok(), qPrintable(f.error()));
    OperatorWindow o;
    o.click(o.w.btnAdd); // the catalogue is read before the table empties
    QVERIFY(f.db.exec("delete from Operator"));
    o.w.cbinit->setChecked(true);
    o.type(o.w.edtName, QStringLiteral("甲"));
    ScriptedBoxes boxes;
    o.click(o.w.btnSave);
    // On an empty table numbering starts at 0001.
    QCOMPARE(o.w.edtNo->text(), QStringLiteral("0001"));

    // a code that is not a number: said so, nothing added, never a second 0000
    QVERIFY(f.db.exec("insert into Operator(OpNo,OpName,OpPwd,CreateTime) values ('zz01','外来','','')"));
    o.click(o.w.btnAdd);
    o.type(o.w.edtName, QStringLiteral("乙"));
    boxes.expect(QStringLiteral("无法读出现有的用户代码，不能生成新的用户代码！"));
    o.click(o.w.btnSave);
    VERIFY_BOXES(boxes);
    // Two rows remain, 甲 and zz01, and no 0000 was created.
    QCOMPARE(f.db.count("Operator"), 2);
    QCOMPARE(f.db.count("Operator", "OpNo='0000'"), 0);
}

void TstOperator::deleteRefusalsAndDelete()
{
    CoreFixture& f = *fx;
    QVERIFY2(f.ok(), qPrintable(f.error()));
    ScriptedBoxes boxes;
    OperatorWindow o;
    // The five boxes are answered in this order: nothing selected, operator 0000, the active
    // operator, then the delete question twice.
    boxes.expect(QStringLiteral("请先选中要删除的用户！"), Msg::Yes)
        .expect(QStringLiteral("系统管理员用户不能删除！"), Msg::Yes)
        .expect(QStringLiteral("当前用户正处在活动中，不能删除！"), Msg::Yes)
        .expect(QStringLiteral("您确定删除 值班员 用户吗？"), Msg::No)
        .expect(QStringLiteral("您确定删除 值班员 用户吗？"), Msg::Yes);
    o.click(o.w.btnDelete);
    o.selectNode(0);
    o.click(o.w.btnDelete);
    // Making 0001 the current operator makes the selected node the active user, which cannot be
    // deleted.
    CurOpNo = QStringLiteral("0001");
    o.selectNode(1);
    o.click(o.w.btnDelete);
    CurOpNo = QStringLiteral("0000");
    o.click(o.w.btnDelete); // No
    QCOMPARE(f.db.count("Operator"), 2);
    o.click(o.w.btnDelete); // Yes
    VERIFY_BOXES(boxes);
    QCOMPARE(f.db.count("Operator", "OpNo='0001'"), 0);
    QCOMPARE(f.db.count("t_meun_t", "操作员代码='0001'"), 0);
    QCOMPARE(f.db.count("t_meun_gn_t", "操作员代码='0001'"), 0);
    // Operator 0000's 36 menu rows stay.
    QCOMPARE(f.db.count("t_meun_t", "操作员代码='0000'"), 36);
    // The delete log's remark gives the number and name of the removed operator.
    QCOMPARE(f.db.scalar("select Remark from OperateLog where TypeNo='0411'"), QStringLiteral("编号：0001；姓名：值班员"));
    QVERIFY(o.w.edtNo->text().isEmpty());
    QVERIFY(o.w.edtName->text().isEmpty());
    // After deleting, the edits are cleared and the tree keeps only 0000.
    QCOMPARE(o.w.treeUser->topLevelItemCount(), 1);
}

void TstOperator::stationRightsOfHiddenPage()
{
    CoreFixture& f = *fx;
    QVERIFY2(f.ok(), qPrintable(f.error()));
    OperatorWindow o;
    // The station page is hidden, so the test calls the window's save and delete methods directly.
    QVERIFY(!o.w.PageControl1->isTabVisible(1));
    o.selectNode(1);
    ScriptedBoxes boxes;
    boxes.expect(QStringLiteral("工作系统不能为空，请选择！"), Msg::Yes);
    // No station is chosen yet, so the save is refused.
    o.w.SaveStationRights();
    VERIFY_BOXES(boxes);
    o.w.cmbSoft->setCurrentIndex(0);
    o.w.cmbRole->setCurrentIndex(1);
    o.w.edtPopedom->setText(QStringLiteral("称重"));
    o.w.SaveStationRights();
    o.w.edtPopedom->setText(QStringLiteral("称重,查询"));
    o.w.SaveStationRights(); // the same station: the row is changed
    // Saving twice for station 1 leaves one Act row that holds the later rights.
    QCOMPARE(f.db.count("Act", "OpNo='0001' and SoftNo=1"), 1);
    QCOMPARE(f.db.scalar("select Popedom from Act where OpNo='0001'"), QStringLiteral("称重,查询"));
    // Each station save logs type 0412, so the newest row is read.
    QCOMPARE(f.db.scalar("select Remark from OperateLog where TypeNo='0412' order by id desc"),
             QStringLiteral("0001 用户在 1系统中的权限为：称重,查询"));
    boxes.expect(QStringLiteral("您确定删除 值班员 用户在 1 系统的权限吗 ？"), Msg::Yes);
    o.w.DeleteStationRights();
    VERIFY_BOXES(boxes);
    // The delete question names the operator and station, and deleting logs type 0413.
    QCOMPARE(f.db.count("Act"), 0);
    QCOMPARE(f.db.scalar("select Remark from OperateLog where TypeNo='0413'"),
             QStringLiteral("撤销 0001 用户在 1系统中的权限。"));
}

void TstOperator::ownAccount()
{
    CoreFixture& f = *fx;
    QVERIFY2(f.ok(), qPrintable(f.error()));
    CurOpNo = QStringLiteral("0001");
    CurOpName = QStringLiteral("值班员");
    CurOpPwd = EncryStrDES(kPwd);
    ScriptedBoxes boxes;
    TfrmThisOperator dlg;
    dlg.show();
    QCOMPARE(dlg.edtNo->text(), QStringLiteral("0001"));
    QCOMPARE(dlg.edtName->text(), QStringLiteral("值班员"));
    // A wrong old password refuses the change before the new ones are compared.
    boxes.expect(QStringLiteral("原口令输入不正确，当前用户信息不能修改!"), Msg::Yes);
    Retype(dlg.edtOldPwd, QStringLiteral("nope"));
    QTest::mouseClick(dlg.BitBtn1, Qt::LeftButton);
    boxes.expect(QStringLiteral("两次输入口令不一致，请重新输入!"), Msg::Yes);
    Retype(dlg.edtOldPwd, kPwd);
    Retype(dlg.edtPwd, QStringLiteral("n1"));
    Retype(dlg.edtPwdAgain, QStringLiteral("n2"));
    QTest::mouseClick(dlg.BitBtn1, Qt::LeftButton);
    // Mismatched new passwords clear the edit.
    QVERIFY(dlg.edtPwd->text().isEmpty());
    boxes.expect(QStringLiteral("用户口令修改成功!"));
    Retype(dlg.edtName, QStringLiteral("早班"));
    Retype(dlg.edtPwd, QStringLiteral("n1"));
    Retype(dlg.edtPwdAgain, QStringLiteral("n1"));
    QTest::mouseClick(dlg.BitBtn1, Qt::LeftButton);
    VERIFY_BOXES(boxes);
    QCOMPARE(f.db.scalar("select OpPwd from Operator where OpNo='0001'"), EncryStrDES(QStringLiteral("n1")));
    QCOMPARE(f.db.scalar("select OpName from Operator where OpNo='0001'"), QStringLiteral("早班"));
    // A successful change also updates the process-wide current name and password.
    QCOMPARE(CurOpPwd, EncryStrDES(QStringLiteral("n1")));
    QCOMPARE(CurOpName, QStringLiteral("早班"));
    QCOMPARE(f.db.count("OperateLog", "TypeNo='0414' and OpNo='0001'"), 1);

    // the built-in administrator has no row: no success is reported
    CurOpNo = QStringLiteral("admin");
    // The form is built while CurOpPwd holds the plain text. Setting CurOpPwd to the encrypted "x"
    // afterwards lets the old-password check pass, so the failure box comes after it.
    CurOpPwd = QStringLiteral("Qorvu");
    TfrmThisOperator admin;
    Retype(admin.edtOldPwd, QStringLiteral("x"));
    CurOpPwd = EncryStrDES(QStringLiteral("x"));
    Retype(admin.edtPwd, QStringLiteral("y"));
    Retype(admin.edtPwdAgain, QStringLiteral("y"));
    ScriptedBoxes boxes2;
    boxes2.expect(QStringLiteral("用户口令修改失败！"));
    QTest::mouseClick(admin.BitBtn1, Qt::LeftButton);
    VERIFY_BOXES(boxes2);
    // The failed change adds no audit row, so the count stays at the one from 0001.
    QCOMPARE(f.db.count("OperateLog", "TypeNo='0414'"), 1);
}

void TstOperator::newOperatorInheritsNoRightsOfDeletedOne()
{
    CoreFixture& f = *fx;
    QVERIFY2(f.ok(), qPrintable(f.error()));
    ScriptedBoxes boxes;
    OperatorWindow o;
    // 0001 holds menu, function and station rights
    o.selectNode(1);
    // Gives 0001 a station row, so all three kinds of rights exist before deleting.
    o.w.cmbSoft->setCurrentIndex(0);
    o.w.cmbRole->setCurrentIndex(1);
    o.w.edtPopedom->setText(QStringLiteral("称重,查询"));
    o.w.SaveStationRights();
    QCOMPARE(f.db.count("Act", "OpNo='0001'"), 1);
    boxes.expect(QStringLiteral("您确定删除 值班员 用户吗？"), Msg::Yes);
    o.click(o.w.btnDelete);
    VERIFY_BOXES(boxes);
    // his rights went with him
    QCOMPARE(f.db.count("Operator", "OpNo='0001'"), 0);
    QCOMPARE(f.db.count("t_meun_t", "操作员代码='0001'"), 0);
    QCOMPARE(f.db.count("t_meun_gn_t", "操作员代码='0001'"), 0);
    QCOMPARE(f.db.count("Act", "OpNo='0001'"), 0);

    // rows that an older program left behind for the free number
    QVERIFY(f.db.exec("insert into t_meun_t(序号,允许,菜单名称,代码,操作员代码,现用名称) values (90,'√','旧菜单','Z9','0001','旧菜单')"));
    QVERIFY(f.db.exec("insert into t_meun_gn_t(序号,允许,功能名称,代码,操作员代码,现用名称) values (1,'√','旧功能','101','0001','旧功能')"));
    QVERIFY(f.db.exec("insert into Act(OpNo,SoftNo,RoleNo,Popedom) values ('0001',1,'01','全部')"));

    // the next new operator gets the deleted one's number, and only the rights shown when adding him
    o.click(o.w.btnAdd);
    o.toggle(o.w.gridFunction, 0); // 101 √ -> ×
    o.type(o.w.edtName, QStringLiteral("新人"));
    o.type(o.w.edtPassword, QStringLiteral("pw"));
    o.type(o.w.edtPassword2, QStringLiteral("pw"));
    o.click(o.w.btnSave);
    VERIFY_BOXES(boxes);
    QCOMPARE(o.w.edtNo->text(), QStringLiteral("0001"));
    // Only the 36 and 25 catalogue rows exist for the reused number. The leftover Z9 row and Act
    // row are gone, and 101 is × as toggled.
    QCOMPARE(f.db.count("t_meun_t", "操作员代码='0001'"), 36);
    QCOMPARE(f.db.count("t_meun_t", "操作员代码='0001' and 代码='Z9'"), 0);
    QCOMPARE(f.db.count("t_meun_gn_t", "操作员代码='0001'"), 25);
    QCOMPARE(f.db.count("t_meun_gn_t", "操作员代码='0001' and 代码='101' and 允许='√'"), 0);
    QCOMPARE(f.db.count("Act", "OpNo='0001'"), 0);
    // the login finds no right that was not given to him
    QVERIFY(!OperatorStore::allowedMenuCodes(QStringLiteral("0001")).contains(QStringLiteral("Z9")));
}

void TstOperator::textEditsTakeNoMoreThanTheirColumns()
{
    CoreFixture& f = *fx;
    QVERIFY2(f.ok(), qPrintable(f.error()));
    const QString longName = QString(60, QChar(0x540D)); // 60 × 名; the column holds 50
    ScriptedBoxes boxes;
    {
        OperatorWindow o;
        o.click(o.w.btnAdd);
        o.type(o.w.edtName, longName);
        QCOMPARE(o.w.edtName->text(), longName.left(50));
        o.w.edtPopedom->setText(QString(300, QLatin1Char('p'))); // the rights column holds 255
        QCOMPARE(o.w.edtPopedom->text().size(), 255);
        // what the edit took is stored whole, without a server error
        o.w.cbinit->setChecked(true);
        o.click(o.w.btnSave);
        VERIFY_BOXES(boxes);
        // The 50 characters the edit kept are stored unchanged.
        QCOMPARE(f.db.scalar("select OpName from Operator where OpNo='0002'"), longName.left(50));
    }
    CurOpNo = QStringLiteral("0001");
    CurOpName = QStringLiteral("值班员");
    CurOpPwd = EncryStrDES(kPwd);
    TfrmThisOperator dlg;
    dlg.show();
    dlg.edtName->clear();
    // TypeText types into the cleared edit, and the edit cuts the 60 characters to 50.
    TypeText(dlg.edtName, longName);
    QCOMPARE(dlg.edtName->text(), longName.left(50));
    for (QLineEdit* e : {dlg.edtOldPwd, dlg.edtPwd, dlg.edtPwdAgain})
        QCOMPARE(e->maxLength(), 8);
    boxes.expect(QStringLiteral("用户口令修改成功!"));
    TypeText(dlg.edtOldPwd, kPwd);
    TypeText(dlg.edtPwd, QStringLiteral("n1"));
    TypeText(dlg.edtPwdAgain, QStringLiteral("n1"));
    QTest::mouseClick(dlg.BitBtn1, Qt::LeftButton);
    VERIFY_BOXES(boxes);
    QCOMPARE(f.db.scalar("select OpName from Operator where OpNo='0001'"), longName.left(50));
}

void TstOperator::longestRemarkIsStoredWhole()
{
    CoreFixture& f = *fx;
    QVERIFY2(f.ok(), qPrintable(f.error()));
    // the longest audit remark: station rights of a station with the largest number, as long as
    // the rights edit takes
    QVERIFY(f.db.exec("insert into SoftSystem(SoftNo,SoftName,UnitNo,TypeNo,IsUsing,IPAddress) values (2147483647,'远端磅房',1,'0003',0,'')"));
    ScriptedBoxes boxes;
    OperatorWindow o;
    o.selectNode(1);
    // The station list's item data is the station number as text, so findData locates the largest
    // number.
    o.w.cmbSoft->setCurrentIndex(o.w.cmbSoft->findData(QStringLiteral("2147483647")));
    QVERIFY(o.w.cmbSoft->currentIndex() >= 0);
    o.w.cmbRole->setCurrentIndex(0);
    o.w.edtPopedom->setText(QString(400, QChar(0x6743))); // 权
    const QString rights = o.w.edtPopedom->text();
    // The rights edit keeps fewer than the 400 characters typed, so the stored remark is the
    // prefix with the station number followed by everything the edit kept.
    QVERIFY(rights.size() < 400);
    o.w.SaveStationRights();
    VERIFY_BOXES(boxes);
    const QString remark = QStringLiteral("0001 用户在 2147483647系统中的权限为：") + rights;
    QCOMPARE(f.db.scalar("select Popedom from Act where OpNo='0001'"), rights);
    // Popedom and the audit remark must both hold the full text, with nothing cut.
    QCOMPARE(f.db.scalar("select Remark from OperateLog where TypeNo='0412'"), remark);
}

// The database refuses a write of the operator table (a name longer than the station allows) or
// fails while reading it. A server quotes the refused row, or the value it could not read, and
// the row holds the password's stored text, which the cipher turns back into the password:
// neither the error log nor any box may hold it; they still say what failed.
void TstOperator::refusalsNeverTellThePassword_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("own account") << "own account";
    QTest::newRow("operator window, existing operator") << "existing operator";
    QTest::newRow("operator window, new operator") << "new operator";
    QTest::newRow("login") << "login";
}

// path selects one of four flows. Every flow ends by searching ErrorLog.txt and the shown boxes
// for encrypted passwords.
void TstOperator::refusalsNeverTellThePassword()
{
    QFETCH(QString, path);
    CoreFixture& f = *fx;
    QVERIFY2(f.ok(), qPrintable(f.error()));
    const bool pg = f.db.kind() == DbKind::Postgres;
    const bool reading = path == QLatin1String("login");
    QStringList setup;
    // The login path makes reads fail: the table is renamed, and a view under the old name
    // converts OpPwd for every row.
    if (reading) {
        // the rows cannot be read: the server names the stored password it could not convert
        setup << QStringLiteral("alter table Operator rename to operator_rows")
              << (pg ? QStringLiteral("create view Operator as select * from operator_rows where cast(OpPwd as numeric) > 0")
                     : QStringLiteral("create view Operator as select * from operator_rows where json(OpPwd) is not null"));
    } else if (pg) {
        // The other paths make writes fail when OpName exceeds 8 characters. On PostgreSQL this is
        // a check constraint, and on SQLite it is insert and update triggers that abort with
        // opname_short.
        setup << QStringLiteral("alter table Operator add constraint opname_short check (length(OpName) <= 8)");
    } else {
        for (const char* when : {"insert", "update"})
            setup << QStringLiteral("create trigger opname_short_%1 before %1 on Operator when length(new.OpName) > 8 "
                                    "begin select raise(abort, 'opname_short'); end")
                         .arg(QLatin1String(when));
    }
    // Every setup statement must succeed, and a failure shows the database's error.
    for (const QString& sql : setup) {
        QString error;
        QVERIFY2(f.db.exec(sql, &error), qPrintable(error));
    }
    // LongerName9 has 11 characters, over the 8 the rule allows.
    const QString longName = QStringLiteral("LongerName9");
    ScriptedBoxes boxes;
    if (path == QLatin1String("own account")) {
        CurOpNo = QStringLiteral("0001");
        CurOpName = QStringLiteral("值班员");
        CurOpPwd = EncryStrDES(kPwd);
        boxes.expectPrefix(QStringLiteral("用户口令修改失败！\n保存数据失败。"));
        TfrmThisOperator dlg;
        dlg.show();
        Retype(dlg.edtOldPwd, kPwd);
        Retype(dlg.edtName, longName);
        Retype(dlg.edtPwd, QStringLiteral("n1"));
        Retype(dlg.edtPwdAgain, QStringLiteral("n1"));
        QTest::mouseClick(dlg.BitBtn1, Qt::LeftButton);
    } else if (reading) {
        boxes.expectPrefix(QStringLiteral("读取数据失败。"));
        TFrmLogin dlg;
        dlg.show();
        QApplication::setActiveWindow(&dlg);
        QCoreApplication::processEvents();
        TypeLogin(dlg, QStringLiteral("0001"), kPwd);
        QVERIFY(!dlg.Accepted);
    } else {
        boxes.expectPrefix(QStringLiteral("保存数据失败。"));
        OperatorWindow o;
        if (path == QLatin1String("existing operator")) {
            o.selectNode(1);
        } else {
            o.click(o.w.btnAdd);
            // A new operator needs a password to reach the write, and p1 becomes one of the texts
            // searched for.
            o.type(o.w.edtPassword, QStringLiteral("p1"));
            o.type(o.w.edtPassword2, QStringLiteral("p1"));
        }
        o.type(o.w.edtName, longName);
        o.click(o.w.btnSave);
    }
    VERIFY_BOXES(boxes);
    const QString log = QString::fromUtf8(f.station.readFile(QStringLiteral("ErrorLog.txt")));
    // The log and the boxes are searched together.
    const QString told = log + boxes.shown().join(QLatin1Char('\n'));
    // None of the three encrypted passwords the flows could have put in a row may appear.
    for (const QString& secret : {EncryStrDES(kPwd), EncryStrDES(QStringLiteral("n1")), EncryStrDES(QStringLiteral("p1"))})
        QVERIFY2(!told.contains(secret), qPrintable(told));
    // what failed is still said: the rule refused, or the value could not be read
    const QString why = reading ? (pg ? QStringLiteral("invalid input syntax for type numeric") : QStringLiteral("malformed JSON"))
                                : QStringLiteral("opname_short");
    QVERIFY2(told.contains(why), qPrintable(told));
    // Only the own-account and login paths must also record the cause in the error log.
    if (path == QLatin1String("own account") || reading)
        QVERIFY2(log.contains(why), qPrintable(log));
}

QTEST_MAIN(TstOperator)
#include "tst_operator.moc"
