/*
 * Drives the login dialog, the main window that shows it and the operator forms through simulated
 * typing and clicks. It then checks the process-wide login state (LoginOk, CurOpNo, CurOpPwd,
 * CurRights, FailedLoginCount, LoginMode) and the OperateLog rows a login writes. Each test
 * function gets a fresh CoreFixture from init, and cleanup drops it. Expected message boxes are
 * queued on a ScriptedBoxes before the action that raises them and checked afterwards with
 * VERIFY_BOXES. Tests that build TFrmMain queue the dialog's actions on ScriptedScreens first,
 * because the constructor shows the login dialog before the test regains control.
 */
#include "platform/cipher/secu.h"
#include "platform/ui/modal.h"
#include "tests/weylan/core/forms/corefixture.h"
#include "weylan/core/mdpublic.h"
#include "weylan/core/menurights.h"
#include "weylan/core/unitdm.h"
#include "weylan/core/forms/thisoperator.h"
#include "weylan/core/forms/unitfrmlogin.h"
#include "weylan/core/forms/unitfrmmain.h"
#include "weylan/core/forms/unitfrmoperator.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QtTest>

namespace {
// Texts the login shows, compared whole by ScriptedBoxes::expect: kWrong while tries remain,
// kWrongFinal when a wrong password closes the dialog, kOver3 before the program ends at the first
// login. kPwd is the password operators 0000 and 0001 hold in the fixture data.
const QString kWrong = QStringLiteral("操作员口令输入错误，请重新输入！");
const QString kWrongFinal = QStringLiteral("操作员口令输入错误！");
const QString kOver3 = QStringLiteral("口令输入错误且已经超过3次，系统关闭！");
const QString kNoRights = QStringLiteral("该用户在本系统中不具备操作权限！");
const QString kUnknown = QStringLiteral("指定操作员不存在，请重新输入！");
const QString kPwd = QStringLiteral("205713");

// A ScriptedScreens step receives the shown dialog as a QDialog. qFatal stops the run instead of
// QVERIFY, because QVERIFY returns from the enclosing function and this one must return a
// reference.
TFrmLogin& login(QDialog& d)
{
    auto* l = qobject_cast<TFrmLogin*>(&d);
    if (!l)
        qFatal("a login dialog was expected, %s was shown", qPrintable(d.objectName()));
    return *l;
}

// A shown login dialog of its own (no main window).
struct LoginDialog {
    TFrmLogin dlg;
    // The dialog is shown, made the active window and given one pass of the event loop, so
    // TypeLogin's keys and focus changes reach it as they would in a real window.
    LoginDialog()
    {
        dlg.show();
        QApplication::setActiveWindow(&dlg);
        QCoreApplication::processEvents();
    }
};
}

class TstLogin : public QObject {
    Q_OBJECT
private slots:
    // Each test function starts with new fixture data, and resetting fx after the function
    // destroys it before the next one begins.
    void init() { fx = std::make_unique<CoreFixture>(); }
    void cleanup() { fx.reset(); }
    void operatorLogsInWithRightsAndAudit();
    void threeAttemptsCountedOverTheRun();
    void administratorHasOneAttempt();
    void operatorWithoutMenuRightsIsRefused();
    void unreadableRightsSayTheDatabaseFailed();
    void unknownCodeCountsAsWrongPassword();
    void enterLooksTheCodeUpOnLeaving();
    void firstFailedLoginEndsProgram_data();
    void firstFailedLoginEndsProgram();
    void mainWindowAppliesExactCodes();
    void reLoginRepeatsUntilSuccess();
    void offlineOnlyTheAdministrator();
    void passwordsWithBlanksLogIn_data();
    void passwordsWithBlanksLogIn();

private:
    std::unique_ptr<CoreFixture> fx;
};

void TstLogin::operatorLogsInWithRightsAndAudit()
{
    CoreFixture& f = *fx;
    QVERIFY2(f.ok(), qPrintable(f.error()));
    ScriptedBoxes boxes;
    LoginDialog l;
    // the code list holds every operator
    QCOMPARE(l.dlg.edtCode->count(), 2);
    QCOMPARE(l.dlg.edtCode->itemText(0), QStringLiteral("0000"));
    TypeLogin(l.dlg, QStringLiteral("0001"), kPwd);
    VERIFY_BOXES(boxes);
    // CurOpPwd holds the DES-encrypted password, not the typed text.
    QVERIFY(l.dlg.Accepted);
    QVERIFY(LoginOk);
    QCOMPARE(l.dlg.edtName->text(), QStringLiteral("值班员"));
    QCOMPARE(CurOpNo, QStringLiteral("0001"));
    QCOMPARE(CurOpPwd, EncryStrDES(kPwd));
    // the allowed rows in catalogue order, each after a comma
    QCOMPARE(CurRights, QStringLiteral(",A,A1,A2,A3,A5,B,B1,B3,B4,B5,C,C17,C1,C2,E2,E4"));
    // One audit row of type 0401 is written per successful login, with software number 1 and a
    // remark that starts with the login IP.
    QCOMPARE(f.db.count("OperateLog", "TypeNo='0401' and OpNo='0001'"), 1);
    QVERIFY(f.db.scalar("select Remark from OperateLog where TypeNo='0401'").startsWith(QStringLiteral("登陆IP：")));
    QCOMPARE(f.db.scalar("select SoftNo from OperateLog where TypeNo='0401'"), QStringLiteral("1"));

    // operator 0000 gets the full list whatever its rows say
    QVERIFY(f.db.exec("update t_meun_t set 允许='×' where 操作员代码='0000'"));
    // A second dialog in the same function overwrites CurRights with operator 0000's list.
    LoginDialog l2;
    TypeLogin(l2.dlg, QStringLiteral("0000"), kPwd);
    QVERIFY(l2.dlg.Accepted);
    QCOMPARE(CurRights, FullMenuRightsList());
}

void TstLogin::threeAttemptsCountedOverTheRun()
{
    CoreFixture& f = *fx;
    QVERIFY2(f.ok(), qPrintable(f.error()));
    {
        ScriptedBoxes boxes;
        boxes.expect(kWrong).expect(kWrong);
        LoginDialog l;
        TypeLogin(l.dlg, QStringLiteral("0001"), QStringLiteral("bad"));
        TypeLogin(l.dlg, QStringLiteral("0001"), QStringLiteral("bad2"));
        QVERIFY(l.dlg.isVisible()); // stays open
        TypeLogin(l.dlg, QStringLiteral("0001"), kPwd);
        VERIFY_BOXES(boxes);
        QVERIFY(l.dlg.Accepted);
        // The successful third try does not reset the count. This is why the next dialog's first
        // wrong password is already the third of the run.
        QCOMPARE(FailedLoginCount, 2);
    }
    // a later login from the menu: the third wrong password of the run closes the dialog
    LoginMode = QStringLiteral("2");
    {
        ScriptedBoxes boxes;
        // Set LoginMode to "2" to mark a re-login from the menu. The closing notice kOver3 is then
        // not expected.
        boxes.expect(kWrongFinal); // no closing notice at a re-login
        LoginDialog l;
        TypeLogin(l.dlg, QStringLiteral("0001"), QStringLiteral("bad3"));
        VERIFY_BOXES(boxes);
        QVERIFY(!l.dlg.Accepted);
        QVERIFY(!l.dlg.isVisible());
    }
    {
        // every further wrong password closes at once; the right one still works
        ScriptedBoxes boxes;
        boxes.expect(kWrongFinal);
        LoginDialog l;
        TypeLogin(l.dlg, QStringLiteral("0000"), QStringLiteral("bad4"));
        VERIFY_BOXES(boxes);
        QVERIFY(!l.dlg.isVisible());
        LoginDialog l2;
        TypeLogin(l2.dlg, QStringLiteral("0000"), kPwd);
        QVERIFY(l2.dlg.Accepted);
    }
    // The first dialog counts two, and bad3 and bad4 add two more, for 4. The count keeps growing
    // past 3.
    QCOMPARE(FailedLoginCount, 4);
}

void TstLogin::administratorHasOneAttempt()
{
    CoreFixture& f = *fx;
    QVERIFY2(f.ok(), qPrintable(f.error()));
    {
        ScriptedBoxes boxes;
        boxes.expect(kWrongFinal);
        LoginDialog l;
        // The built-in account's password must match exactly, so one differing only in letter case
        // is refused. One wrong try closes the dialog and is not added to FailedLoginCount.
        TypeLogin(l.dlg, QStringLiteral("admin"), QStringLiteral("qorvu"));
        VERIFY_BOXES(boxes);
        QVERIFY(!l.dlg.Accepted);
        QVERIFY(!l.dlg.isVisible());
        QCOMPARE(FailedLoginCount, 0); // not counted
    }
    ScriptedBoxes boxes;
    LoginDialog l;
    TypeLogin(l.dlg, QStringLiteral("admin"), QStringLiteral("Qorvu"));
    VERIFY_BOXES(boxes);
    QVERIFY(l.dlg.Accepted);
    QCOMPARE(CurOpName, QStringLiteral("admin"));
    QCOMPARE(CurRights, FullMenuRightsList());
    // A successful login as the built-in account writes no OperateLog row.
    QCOMPARE(f.db.count("OperateLog"), 0); // no audit row for the built-in administrator
}

void TstLogin::operatorWithoutMenuRightsIsRefused()
{
    CoreFixture& f = *fx;
    QVERIFY2(f.ok(), qPrintable(f.error()));
    // With every 允许 of 0001 set to ×, the operator has no allowed menu row.
    QVERIFY(f.db.exec("update t_meun_t set 允许='×' where 操作员代码='0001'"));
    ScriptedBoxes boxes;
    boxes.expect(kNoRights);
    LoginDialog l;
    TypeLogin(l.dlg, QStringLiteral("0001"), kPwd);
    VERIFY_BOXES(boxes);
    QVERIFY(!l.dlg.Accepted);
    QVERIFY(l.dlg.isVisible()); // the dialog stays open
    QVERIFY(!LoginOk);
    QCOMPARE(f.db.count("OperateLog"), 0);
}

void TstLogin::unreadableRightsSayTheDatabaseFailed()
{
    CoreFixture& f = *fx;
    QVERIFY2(f.ok(), qPrintable(f.error()));
    // the operator is found, then the rights table cannot be read
    QVERIFY(f.db.exec("alter table t_meun_t rename to t_meun_t_gone"));
    ScriptedBoxes boxes;
    boxes.expectPrefix(QStringLiteral("读取数据失败。"));
    LoginDialog l;
    TypeLogin(l.dlg, QStringLiteral("0001"), kPwd);
    // The outcome is copied and the table is renamed back before any QVERIFY can return early, so
    // the fixture's table is restored whether or not the checks pass.
    const bool asExpected = boxes.ok();
    const QStringList shown = boxes.shown();
    QVERIFY(f.db.exec("alter table t_meun_t_gone rename to t_meun_t"));
    QVERIFY2(asExpected, qPrintable(boxes.report()));
    // A read failure must not be reported as missing rights.
    QVERIFY2(!shown.join('\n').contains(kNoRights), qPrintable(shown.join('\n')));
    QVERIFY(!l.dlg.Accepted);
    QVERIFY(l.dlg.isVisible()); // another try is possible
    QVERIFY(!LoginOk);
    QCOMPARE(FailedLoginCount, 0); // the password was right: no attempt counts
    QCOMPARE(f.db.count("OperateLog"), 0);
}

void TstLogin::unknownCodeCountsAsWrongPassword()
{
    CoreFixture& f = *fx;
    QVERIFY2(f.ok(), qPrintable(f.error()));
    // One dialog serves both blocks, so FailedLoginCount accumulates across them: 1, then 2.
    LoginDialog l;
    {
        // empty code: no such operator, and the attempt counts
        ScriptedBoxes boxes;
        // Each unknown code raises two boxes in this order: the unknown-operator notice, then the
        // wrong-password message.
        boxes.expect(kUnknown).expect(kWrong);
        TypeLogin(l.dlg, QString(), kPwd);
        VERIFY_BOXES(boxes);
        QCOMPARE(FailedLoginCount, 1);
    }
    {
        // an operator looked up before does not log in under a code that does not exist
        ScriptedBoxes boxes;
        boxes.expect(kUnknown).expect(kWrong);
        // edtCodeExit runs the lookup that leaving the code field triggers, loading 0001's name.
        // TypeLogin with 0999 must not reuse that earlier lookup.
        l.dlg.edtCode->setEditText(QStringLiteral("0001"));
        l.dlg.edtCodeExit();
        TypeLogin(l.dlg, QStringLiteral("0999"), kPwd);
        VERIFY_BOXES(boxes);
        QVERIFY(!l.dlg.Accepted);
        QCOMPARE(FailedLoginCount, 2);
    }
}

void TstLogin::enterLooksTheCodeUpOnLeaving()
{
    CoreFixture& f = *fx;
    QVERIFY2(f.ok(), qPrintable(f.error()));
    ScriptedBoxes boxes;
    LoginDialog l;
    // Key clicks go to the focused widget, so the window must really be active before typing.
    QVERIFY(QTest::qWaitForWindowActive(&l.dlg));
    l.dlg.edtCode->setFocus();
    QTest::keyClicks(l.dlg.edtCode, QStringLiteral("0001"));
    QTest::keyClick(l.dlg.edtCode, Qt::Key_Return); // the list drops down
    QVERIFY(l.dlg.edtCode->view()->isVisible());
    QCoreApplication::processEvents(); // the list window becomes active
    QTest::keyClick(l.dlg.edtCode->view(), Qt::Key_Return); // and Enter moves on
    // QTRY_COMPARE polls, because focus moves only after the event loop runs.
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(l.dlg.edtPass));
    QCOMPARE(l.dlg.edtName->text(), QStringLiteral("值班员"));
    QCOMPARE(CurOpNo, QStringLiteral("0001"));
    QTest::keyClicks(l.dlg.edtPass, kPwd);
    QTest::keyClick(l.dlg.edtPass, Qt::Key_Return);
    // Enter in the password field moves focus to BitBtn1 and does not submit. Only the Enter on
    // the button accepts.
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(l.dlg.BitBtn1));
    QTest::keyClick(l.dlg.BitBtn1, Qt::Key_Return);
    VERIFY_BOXES(boxes);
    QVERIFY(l.dlg.Accepted);
}

void TstLogin::firstFailedLoginEndsProgram_data()
{
    QTest::addColumn<bool>("abandon");
    QTest::newRow("three wrong passwords") << false;
    QTest::newRow("结束 pressed") << true;
}

// Both rows must end with no accepted login and ApplicationTerminated set: one through three wrong
// passwords, the other by clicking BitBtn2.
void TstLogin::firstFailedLoginEndsProgram()
{
    QFETCH(bool, abandon);
    CoreFixture& f = *fx;
    QVERIFY2(f.ok(), qPrintable(f.error()));
    ScriptedBoxes boxes;
    ScriptedScreens screens;
    if (abandon) {
        screens.then([](QDialog& d) { QTest::mouseClick(login(d).BitBtn2, Qt::LeftButton); });
    } else {
        // The first two tries raise kWrong each. The third raises kOver3 and then kWrongFinal.
        boxes.expect(kWrong).expect(kWrong).expect(kOver3).expect(kWrongFinal);
        screens.then([](QDialog& d) {
            for (int i = 0; i < 3; ++i)
                TypeLogin(login(d), QStringLiteral("0001"), QStringLiteral("x"));
        });
    }
    TFrmMain main;
    VERIFY_BOXES(boxes);
    QVERIFY(screens.allUsed());
    QVERIFY(!main.loginAccepted());
    QVERIFY(ApplicationTerminated());
}

void TstLogin::mainWindowAppliesExactCodes()
{
    CoreFixture& f = *fx;
    QVERIFY2(f.ok(), qPrintable(f.error()));
    // an operator allowed only C and C10 besides the login items
    QVERIFY(f.db.exec("update t_meun_t set 允许='×' where 操作员代码='0001'"));
    // Only A, A1, C and C10 stay allowed.
    QVERIFY(f.db.exec("update t_meun_t set 允许='√' where 操作员代码='0001' and 代码 in ('A','A1','C','C10')"));
    ScriptedBoxes boxes;
    ScriptedScreens screens;
    screens.then([](QDialog& d) { TypeLogin(login(d), QStringLiteral("0001"), kPwd); });
    TFrmMain main;
    VERIFY_BOXES(boxes);
    QVERIFY(main.loginAccepted());
    // CurRights keeps catalogue order, with a comma before each code.
    QCOMPARE(CurRights, QStringLiteral(",A,A1,C,C10"));
    QVERIFY(main.topMenu("C")->menuAction()->isEnabled());
    QVERIFY(main.action("C10")->isEnabled());
    // ",A,A1,C,C10" contains ",C1" as a substring, yet C1 stays disabled, so codes are matched
    // whole.
    QVERIFY(!main.action("C1")->isEnabled()); // not granted by C10
    QVERIFY(!main.topMenu("D")->menuAction()->isEnabled()); // not granted by D-less lists
    QVERIFY(!main.topMenu("B")->menuAction()->isEnabled());
    // With these rights, tbWeighing is disabled while exit and help stay usable.
    QVERIFY(!main.toolButton("tbWeighing")->isEnabled());
    QVERIFY(main.toolButton("tbExit")->isEnabled());
    QVERIFY(main.toolButton("tbHelp")->isEnabled());
    QCOMPARE(main.statusPanel(1), QStringLiteral("操作人员：值班员"));
}

void TstLogin::reLoginRepeatsUntilSuccess()
{
    CoreFixture& f = *fx;
    QVERIFY2(f.ok(), qPrintable(f.error()));
    ScriptedBoxes boxes;
    ScriptedScreens screens;
    screens.then([](QDialog& d) { TypeLogin(login(d), QStringLiteral("admin"), QStringLiteral("Qorvu")); });
    TFrmMain main;
    QVERIFY(main.loginAccepted());
    QVERIFY(main.action("D1")->isEnabled());
    // 锁定: 结束 brings the dialog back; then operator 0001 logs in with his rights
    screens.then([](QDialog& d) { QTest::mouseClick(login(d).BitBtn2, Qt::LeftButton); })
        .then([](QDialog& d) { TypeLogin(login(d), QStringLiteral("0001"), kPwd); });
    // Command A2 locks the window and brings the login dialog back. The two queued screen steps
    // are used in order: first 结束, then the 0001 login.
    QVERIFY(main.runCommand("A2"));
    VERIFY_BOXES(boxes);
    QVERIFY(screens.allUsed());
    QCOMPARE(LoginMode, QStringLiteral("2"));
    QCOMPARE(CurOpNo, QStringLiteral("0001"));
    QVERIFY(!main.action("D1")->isEnabled());
    QVERIFY(!main.topMenu("D")->menuAction()->isEnabled());
    QVERIFY(main.action("B1")->isEnabled());
    // After a re-login the status panel's label reads 工作人员. After a first login it reads 操作人员, as
    // mainWindowAppliesExactCodes shows.
    QCOMPARE(main.statusPanel(1), QStringLiteral("工作人员：值班员"));
}

void TstLogin::offlineOnlyTheAdministrator()
{
    CoreFixture& f = *fx;
    QVERIFY2(f.ok(), qPrintable(f.error()));
    // Closing the main connection and clearing DbConnected makes every operator-table read fail.
    DM->mainConnect.close();
    DbConnected = false;
    ScriptedBoxes boxes;
    ScriptedScreens screens;
    // the operator table cannot be read: said so, and the attempt does not count
    boxes.expectPrefix(QStringLiteral("读取数据失败。数据库未连接。"));
    screens.then([](QDialog& d) {
        // The code list stays empty because the operator table could not be read.
        QCOMPARE(login(d).edtCode->count(), 0);
        TypeLogin(login(d), QStringLiteral("0001"), kPwd);
        // The built-in account needs no table, so it still logs in after the failed 0001 try.
        TypeLogin(login(d), QStringLiteral("admin"), QStringLiteral("Qorvu"));
    });
    TFrmMain main;
    VERIFY_BOXES(boxes);
    QVERIFY(main.loginAccepted());
    QCOMPARE(FailedLoginCount, 0);
    // With the database unreachable, CustomerName keeps the text checked here.
    QCOMPARE(CustomerName, QStringLiteral("称重管理系统"));
    // The read failure is written to ErrorLog.txt with the name of the method that hit it.
    QVERIFY(f.station.readFile(QStringLiteral("ErrorLog.txt")).contains("TLogIN_FORM.edtCodeExit"));
}

void TstLogin::passwordsWithBlanksLogIn_data()
{
    QTest::addColumn<bool>("ownAccount");
    QTest::addColumn<QString>("saved");   // typed into both password edits
    QTest::addColumn<QString>("typed");   // typed at the login
    QTest::addColumn<bool>("accepted");
    struct Case {
        const char* name;
        const char* saved;
        const char* typed;
        bool accepted;
    };
    const Case cases[] = {
        {"leading blank", " abc", " abc", true},
        {"trailing blank", "abc ", "abc ", true},
        {"blanks both sides", "  ab  ", "  ab  ", true},
        {"typed without the outer blanks", " abc ", "abc", true},
        {"eight characters with a blank", " 1234567", " 1234567", true},
        {"inner blank kept", "a bc", "a bc", true},
        {"inner blank matters", "a bc", "abc", false},
    };
    // Every case runs twice: once with the password saved through the own-account form and once
    // through the operator window, making 14 rows.
    for (bool own : {false, true})
        for (const Case& c : cases)
            QTest::newRow(qPrintable(QString::fromLatin1(own ? "own account, " : "operator window, ") + QLatin1String(c.name)))
                << own << QString::fromLatin1(c.saved) << QString::fromLatin1(c.typed) << c.accepted;
}

void TstLogin::passwordsWithBlanksLogIn()
{
    QFETCH(bool, ownAccount);
    QFETCH(QString, saved);
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    CoreFixture& f = *fx;
    QVERIFY2(f.ok(), qPrintable(f.error()));
    ScriptedBoxes boxes;
    QString code = QStringLiteral("0001");
    if (ownAccount) {
        // Acting as logged-in operator 0001 lets TfrmThisOperator change that operator's own
        // password.
        CurOpNo = code;
        CurOpName = QStringLiteral("值班员");
        CurOpPwd = EncryStrDES(kPwd);
        boxes.expect(QStringLiteral("用户口令修改成功!"));
        TfrmThisOperator dlg;
        dlg.show();
        Retype(dlg.edtOldPwd, kPwd);
        Retype(dlg.edtPwd, saved);
        Retype(dlg.edtPwdAgain, saved);
        QTest::mouseClick(dlg.BitBtn1, Qt::LeftButton);
    } else {
        // The operator window is used as operator 0000.
        CurOpNo = QStringLiteral("0000");
        TFrmOperator o;
        o.show();
        QTest::mouseClick(o.btnAdd, Qt::LeftButton);
        Retype(o.edtName, QStringLiteral("新人"));
        Retype(o.edtPassword, saved);
        Retype(o.edtPassword2, saved);
        QTest::mouseClick(o.btnSave, Qt::LeftButton);
        code = o.edtNo->text();
        // The fixture holds 0000 and 0001, so the new operator is numbered 0002.
        QCOMPARE(code, QStringLiteral("0002"));
    }
    VERIFY_BOXES(boxes);

    // The login state left by the setup is cleared, so the login below starts like a first login.
    ResetLoginState();
    if (!accepted)
        boxes.expect(QStringLiteral("操作员口令输入错误，请重新输入！"));
    LoginDialog l;
    TypeLogin(l.dlg, code, typed);
    VERIFY_BOXES(boxes);
    QCOMPARE(l.dlg.Accepted, accepted);
    if (!accepted)
        return;

    // the own-account form takes the same text as the old password
    boxes.expect(QStringLiteral("用户口令修改成功!"));
    TfrmThisOperator again;
    again.show();
    // The own-account form must accept the text typed at login as the old password. For " abc "
    // saved and "abc" typed, "abc" must pass here as well.
    Retype(again.edtOldPwd, typed);
    Retype(again.edtPwd, QStringLiteral("n1"));
    Retype(again.edtPwdAgain, QStringLiteral("n1"));
    QTest::mouseClick(again.BitBtn1, Qt::LeftButton);
    VERIFY_BOXES(boxes);
    QCOMPARE(f.db.scalar("select OpPwd from Operator where OpNo='" + code + "'"), EncryStrDES(QStringLiteral("n1")));
}

QTEST_MAIN(TstLogin)
#include "tst_login.moc"
