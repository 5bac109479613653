/*
 * Qt Test suite for the main window TFrmMain. It covers the status line, menu captions and rights,
 * logging off and on, child windows, every command, the help file, desktop pictures, screenshots
 * and disk warnings. init gives each test a fresh CoreFixture and swaps TFrmMain::ShellOpen for a
 * recorder, which cleanup puts back. Each test arms ScriptedBoxes and ScriptedScreens before it
 * constructs TFrmMain, because the login dialog runs during construction. loginAccepted and the
 * status panels can be checked right after the constructor returns.
 */
#include "platform/base/clock.h"
#include "tests/weylan/core/forms/corefixture.h"
#include "weylan/core/forms/desk.h"
#include "weylan/core/forms/frmworkflow.h"
#include "weylan/core/mdpublic.h"
#include "weylan/core/forms/stationdiskwatch.h"
#include "weylan/core/forms/sysdatabase.h"
#include "weylan/core/unitdm.h"
#include "platform/base/apppaths.h"
#include "platform/db/connectionstring.h"
#include "weylan/core/forms/unitfrmconnect.h"
#include "weylan/core/forms/unitfrmlogin.h"
#include "weylan/core/forms/unitfrmmain.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>
#include <QPushButton>
#include <QtTest>
#include <utility>

namespace {
// Default password for loginAs; operators 0000 and 0001 log in with it, while the admin login
// passes its own.
const QString kPwd = QStringLiteral("205713");

// Assumes the dialog handed to a ScriptedScreens callback is the login dialog, and types the
// operator code and password into it.
void loginAs(QDialog& d, const QString& code, const QString& pwd = kPwd)
{
    TypeLogin(*qobject_cast<TFrmLogin*>(&d), code, pwd);
}

// Writes a 64×48 picture of one solid colour into the station's Imagesbf folder. The folder is
// created first, because QImage::save does not create missing directories.
void writePicture(const TestStation& s, const QString& name, QColor color)
{
    QImage img(64, 48, QImage::Format_RGB32);
    img.fill(color);
    QDir().mkpath(s.path(QStringLiteral("Imagesbf")));
    QVERIFY(img.save(s.path(QStringLiteral("Imagesbf/") + name)));
}
}

// Qt Test runs each private slot as a test in declaration order, with init before it and cleanup
// after it; a slot ending in _data supplies rows for the slot of the same name.
class TstFrmMain : public QObject {
    Q_OBJECT
private slots:
    // Runs once, before the first test.
    void initTestCase() { UseChineseFont(); }
    void init();
    void cleanup();
    void setUpShowsCustomerAndOperator();
    void missingCustomerNameGetsDefaultRow();
    void captionsInUseFromCatalogue();
    void statusPanelsShowTheirWholeTexts_data();
    void statusPanelsShowTheirWholeTexts();
    void logOffDisablesBusinessCommands();
    void childWindowsBlockCloseAndLogin();
    void everyCommandExistsAndHiddenStayHidden();
    void commandsWithoutScreenSaySo_data();
    void commandsWithoutScreenSaySo();
    void everyCommandOpensOrSaysWhy();
    void helpFileOpensOrIsNamed();
    void desktopPictureAndPicker();
    void shippedPicturesFillTheDesktop();
    void pictureOfTheMainWindow();
    void diskWarningAtStartAndOnTheStatusLine();

private:
    // Rebuilt in every init, so each test starts from its own database and station folder.
    std::unique_ptr<CoreFixture> fx;
    // What the main window asked the desktop to open (no test starts a real program).
    QStringList shellOpened;
    // When false, the replacement opener records nothing and reports failure, which stands for a
    // machine with no program for the file.
    bool shellOpenWorks = true;
    // Holds the opener that was installed before init, so cleanup can put it back.
    std::function<bool(const QString&)> realOpener;
};

void TstFrmMain::init()
{
    fx = std::make_unique<CoreFixture>();
    shellOpened.clear();
    shellOpenWorks = true;
    // ShellOpen() returns a reference to the static opener, so std::exchange installs the recorder
    // and hands back the previous one. The lambda captures this, so it must not outlive this test
    // object.
    realOpener = std::exchange(TFrmMain::ShellOpen(), [this](const QString& path) {
        if (shellOpenWorks)
            shellOpened << path;
        return shellOpenWorks;
    });
}

void TstFrmMain::cleanup()
{
    // Puts the real opener back before the fixture is destroyed, so no test inherits a lambda
    // bound to this object's fields.
    TFrmMain::ShellOpen() = std::move(realOpener);
    fx.reset();
}

void TstFrmMain::setUpShowsCustomerAndOperator()
{
    CoreFixture& f = *fx;
    // Stops the test and prints the fixture's own error if the database or station could not be
    // prepared.
    QVERIFY2(f.ok(), qPrintable(f.error()));
    // Pins the clock to 2024-03-10 so the title and date panels can be compared as literal text.
    PinnedClock clock(QDateTime(QDate(2024, 3, 10), QTime(8, 0)));
    ScriptedBoxes boxes;
    ScriptedScreens screens;
    screens.then([](QDialog& d) { loginAs(d, QStringLiteral("0000")); });
    TFrmMain main;
    // No box was scripted, so this fails if startup showed any message box.
    VERIFY_BOXES(boxes);
    QVERIFY(main.loginAccepted());
    QCOMPARE(CustomerName, QStringLiteral("示例称重站"));
    // the application title: customer name, six blanks, today's date
    const QString title = QStringLiteral("示例称重站      2024-03-10");
    QCOMPARE(main.windowTitle(), title);
    QCOMPARE(main.statusPanel(0), QStringLiteral("用户:示例称重站"));
    QCOMPARE(main.statusPanel(1), QStringLiteral("操作人员：系统管理员"));
    QCOMPARE(main.statusPanel(2), QStringLiteral("日期：2024-03-10"));
    // Panel 3 carries the version caption unchanged.
    QCOMPARE(main.statusPanel(3), VersionCaption);
    // once shown (maximised) the resize texts stand
    main.show();
    main.resize(900, 600);
    QCoreApplication::processEvents();
    QCOMPARE(main.statusPanel(0), QStringLiteral("示例称重站"));
    QCOMPARE(main.statusPanel(1), QStringLiteral("工作人员：系统管理员"));
    QCOMPARE(main.statusPanel(5), QStringLiteral("2024-03-10(星期天)"));
    QCOMPARE(main.windowTitle(), title);
}

void TstFrmMain::missingCustomerNameGetsDefaultRow()
{
    CoreFixture& f = *fx;
    QVERIFY2(f.ok(), qPrintable(f.error()));
    // Removes the customer-name row 0302 before startup, so the window has to report it and supply
    // a default.
    QVERIFY(f.db.exec("delete from InforCode where Code='0302'"));
    ScriptedBoxes boxes;
    boxes.expect(QStringLiteral("用户名称尚未录入！"));
    ScriptedScreens screens;
    screens.then([](QDialog& d) { loginAs(d, QStringLiteral("0001")); });
    TFrmMain main;
    VERIFY_BOXES(boxes);
    // The default name is written back to InforCode, not only shown.
    QCOMPARE(f.db.scalar("select Infor from InforCode where Code='0302'"), QStringLiteral("称重管理系统"));
    // the set-up went on
    QCOMPARE(main.statusPanel(0), QStringLiteral("用户:称重管理系统"));
    // No clock is pinned here, so the expected title takes today's date from Clock::dateText.
    QCOMPARE(main.windowTitle(), QStringLiteral("称重管理系统      ") + Clock::dateText());
}

void TstFrmMain::captionsInUseFromCatalogue()
{
    CoreFixture& f = *fx;
    QVERIFY2(f.ok(), qPrintable(f.error()));
    // These rows belong to operator 0000, yet the login is admin; the captions are still expected
    // to follow them.
    QVERIFY(f.db.exec("update t_meun_t set 现用名称='供应商信息' where 代码='C1' and 操作员代码='0000'"));
    QVERIFY(f.db.exec("update t_meun_t set 现用名称='过磅' where 代码='B' and 操作员代码='0000'"));
    // two catalogue rows for C2: its caption stays
    QVERIFY(f.db.exec("insert into t_meun_t(序号,允许,菜单名称,代码,操作员代码,现用名称) values (99,'√','货运单位信息','C2','0000','另一个')"));
    ScriptedBoxes boxes;
    ScriptedScreens screens;
    screens.then([](QDialog& d) { loginAs(d, QStringLiteral("admin"), QStringLiteral("Qorvu")); });
    TFrmMain main;
    VERIFY_BOXES(boxes);
    QCOMPARE(main.action("C1")->text(), QStringLiteral("供应商信息"));
    QCOMPARE(main.topMenu("B")->title(), QStringLiteral("过磅"));
    QCOMPARE(main.action("C2")->text(), QStringLiteral("货运单位信息"));
}

void TstFrmMain::statusPanelsShowTheirWholeTexts_data()
{
    // The test runs once per row, at each window width.
    QTest::addColumn<int>("width");
    QTest::newRow("1024 wide") << 1024;
    QTest::newRow("800 wide") << 800;
}

void TstFrmMain::statusPanelsShowTheirWholeTexts()
{
    QFETCH(int, width);
    CoreFixture& f = *fx;
    QVERIFY2(f.ok(), qPrintable(f.error()));
    PinnedClock clock(QDateTime(QDate(2024, 12, 28), QTime(8, 0)));
    ScriptedBoxes boxes;
    ScriptedScreens screens;
    screens.then([](QDialog& d) { loginAs(d, QStringLiteral("0000")); });
    TFrmMain main;
    main.show();
    main.resize(width, 600);
    QCoreApplication::processEvents();
    QCOMPARE(main.statusPanel(2), QStringLiteral("日期：2024-12-28"));
    // Panels are found by object name StatusPanel0 to StatusPanel5. Each text's pixel width must
    // fit the label's contents rectangle, so no panel clips its text at either width.
    for (int i = 0; i < 6; ++i) {
        auto* panel = main.findChild<QLabel*>(QStringLiteral("StatusPanel%1").arg(i));
        QVERIFY(panel);
        const int needed = QFontMetrics(panel->font()).horizontalAdvance(panel->text());
        QVERIFY2(needed <= panel->contentsRect().width(),
                 qPrintable(QStringLiteral("panel %1 \"%2\" needs %3 pixels, shows %4")
                                .arg(i).arg(panel->text()).arg(needed).arg(panel->contentsRect().width())));
    }
    VERIFY_BOXES(boxes);
}

void TstFrmMain::logOffDisablesBusinessCommands()
{
    CoreFixture& f = *fx;
    QVERIFY2(f.ok(), qPrintable(f.error()));
    ScriptedBoxes boxes;
    ScriptedScreens screens;
    screens.then([](QDialog& d) { loginAs(d, QStringLiteral("0000")); });
    TFrmMain main;
    // setCommand replaces the handlers of B1 and D5 with counters, so the shortcut and button
    // routes can be counted without opening real screens.
    int weighings = 0;
    int pickers = 0;
    main.setCommand(QStringLiteral("B1"), [&] { ++weighings; });
    main.setCommand(QStringLiteral("D5"), [&] { ++pickers; });
    main.show();
    // Key clicks reach shortcuts only in the active window, so the test waits until the window is
    // active.
    QApplication::setActiveWindow(&main);
    QVERIFY(QTest::qWaitForWindowActive(&main));
    // F2 is B1's shortcut, as the command test confirms.
    QTest::keyClick(&main, Qt::Key_F2);
    QCOMPARE(weighings, 1);
    main.toolButton("tbWeighing")->trigger();
    QCOMPARE(weighings, 2);

    // A3 logs the operator off, so the operator panel is emptied.
    QVERIFY(main.runCommand("A3")); // 注消
    // nobody works at the station now, also after the window is resized
    QCOMPARE(main.statusPanel(1), QString());
    // A resize rewrites the status texts; panel 1 must stay empty and not bring back the previous
    // operator's name.
    main.resize(main.width() - 40, main.height());
    QCoreApplication::processEvents();
    QCOMPARE(main.statusPanel(1), QString());
    QVERIFY(!main.topMenu("B")->menuAction()->isEnabled());
    QVERIFY(!main.topMenu("C")->menuAction()->isEnabled());
    QVERIFY(!main.topMenu("D")->menuAction()->isEnabled());
    QVERIFY(!main.toolButton("tbWeighing")->isEnabled());
    QVERIFY(!main.toolButton("tbRecords")->isEnabled());
    QVERIFY(!main.toolButton("tbReports")->isEnabled());
    // After logging off, only the desktop button and menu A stay usable.
    QVERIFY(main.toolButton("tbDesktop")->isEnabled());
    QVERIFY(main.topMenu("A")->menuAction()->isEnabled());
    QTest::keyClick(&main, Qt::Key_F2);
    // runCommand returns false for a command that is disabled.
    QVERIFY(!main.runCommand("B1"));
    QCOMPARE(weighings, 2); // F2 does nothing now
    // the desktop button stays and clicks its item; the item's shortcut F6 is under the disabled menu
    QTest::keyClick(&main, Qt::Key_F6);
    QCOMPARE(pickers, 0);
    main.toolButton("tbDesktop")->trigger();
    QCOMPARE(pickers, 1);

    // 登录 brings the rights back
    screens.then([](QDialog& d) { loginAs(d, QStringLiteral("0000")); });
    QTest::keyClick(&main, Qt::Key_F7);
    QVERIFY(screens.allUsed());
    // The login dialog took focus, so the main window is reactivated before further key clicks.
    QApplication::setActiveWindow(&main); // back from the login dialog
    QVERIFY(main.topMenu("B")->menuAction()->isEnabled());
    QCOMPARE(main.statusPanel(1), QStringLiteral("工作人员：系统管理员"));
    main.resize(main.width() + 40, main.height());
    QCoreApplication::processEvents();
    QCOMPARE(main.statusPanel(1), QStringLiteral("工作人员：系统管理员"));
    QTest::keyClick(&main, Qt::Key_F2);
    QCOMPARE(weighings, 3);
    VERIFY_BOXES(boxes);
}

void TstFrmMain::childWindowsBlockCloseAndLogin()
{
    CoreFixture& f = *fx;
    QVERIFY2(f.ok(), qPrintable(f.error()));
    ScriptedBoxes boxes;
    ScriptedScreens screens;
    screens.then([](QDialog& d) { loginAs(d, QStringLiteral("0000")); });
    TFrmMain main;
    main.show();
    // The desktop is the first child window, so the count starts at 1.
    main.CreateDesktop();
    QCOMPARE(main.childCount(), 1);
    QVERIFY(main.runCommand("D1")); // the operator window, not modal
    QCOMPARE(main.childCount(), 2);
    QVERIFY(main.findChild<QWidget*>(QStringLiteral("FrmOperator")));

    // Three refusals in order: one for close, then one each for A1 and A3, each answered Yes.
    boxes.expect(QStringLiteral("还有子窗口没有关闭，请关闭所有子窗口!"))
        .expect(QStringLiteral("对不起，请您先关闭所有子窗口！"), Msg::Yes)
        .expect(QStringLiteral("对不起，请您先关闭所有子窗口！"), Msg::Yes);
    QVERIFY(!main.close());
    QVERIFY(main.runCommand("A1"));
    QVERIFY(main.runCommand("A3"));
    QVERIFY(main.topMenu("B")->menuAction()->isEnabled()); // 注消 was refused
    // Only the startup login was shown; A1 opened no second login.
    QCOMPARE(screens.shown(), 1);                           // no login shown again
    VERIFY_BOXES(boxes);

    // with only the desktop: the question, and No keeps the window
    main.findChild<QPushButton*>(QStringLiteral("btnExit"))->click();
    QCoreApplication::processEvents();
    QTRY_COMPARE(main.childCount(), 1);
    ScriptedBoxes quit;
    // The first quit question is answered No, so close fails and the window stays visible; the
    // second is answered Yes, so close succeeds.
    quit.expect(QStringLiteral("您确定退出系统吗？"), Msg::No).expect(QStringLiteral("您确定退出系统吗？"), Msg::Yes);
    QVERIFY(!main.close());
    QVERIFY(main.isVisible());
    QVERIFY(main.close());
    VERIFY_BOXES(quit);
}

void TstFrmMain::everyCommandExistsAndHiddenStayHidden()
{
    CoreFixture& f = *fx;
    QVERIFY2(f.ok(), qPrintable(f.error()));
    ScriptedBoxes boxes;
    ScriptedScreens screens;
    screens.then([](QDialog& d) { loginAs(d, QStringLiteral("0000")); });
    TFrmMain main;
    // Codes A to D must resolve to top-level menus and every other code to an action.
    for (const QString& code : TFrmMain::MenuCodes()) {
        const bool top = QStringList{"A", "B", "C", "D"}.contains(code);
        QVERIFY2(top ? main.topMenu(code) != nullptr : main.action(code) != nullptr, qPrintable(code));
    }
    // D2, D6 and C16 exist but stay hidden; the page-setup button is hidden too, yet triggering it
    // still runs D6.
    for (const char* hidden : {"D2", "D6", "C16"})
        QVERIFY2(!main.action(hidden)->isVisible(), hidden);
    QVERIFY(!main.toolButton("tbPageSetup")->isVisible());
    QCOMPARE(main.action("B1")->shortcut(), QKeySequence(Qt::Key_F2));
    QCOMPARE(main.action("A5")->shortcut(), QKeySequence(Qt::Key_F8));

    // the hidden page-setup button runs the page setup directly
    QStringList ran;
    main.setCommand(QStringLiteral("D6"), [&] { ran << QStringLiteral("D6"); });
    main.toolButton("tbPageSetup")->trigger();
    QCOMPARE(ran, QStringList{QStringLiteral("D6")});
    VERIFY_BOXES(boxes);
}

void TstFrmMain::commandsWithoutScreenSaySo_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("title");
    // Each row pairs a command (a menu code or a hidden entry name) with the title its "not
    // provided" box must name.
    QTest::newRow("port setup") << "D3" << "串口通迅设置（详细）";
    QTest::newRow("port setup, second entry") << "PortSetupDetail2" << "串口通迅设置（详细）";
    QTest::newRow("layout designer") << "D8" << "称重记录界面设置";
    QTest::newRow("weighing screen") << "B1" << "称重业务";
    QTest::newRow("weighing, second entry") << "Weighing3" << "称重业务";
    QTest::newRow("packaging screen") << "Tfmfhdxx" << "包装线";
    QTest::newRow("packaging table") << "ArchiveBoxes" << "包装线";
}

void TstFrmMain::commandsWithoutScreenSaySo()
{
    QFETCH(QString, command);
    QFETCH(QString, title);
    CoreFixture& f = *fx;
    QVERIFY2(f.ok(), qPrintable(f.error()));
    ScriptedScreens screens;
    screens.then([](QDialog& d) { loginAs(d, QStringLiteral("0000")); });
    ScriptedBoxes boxes;
    // NotProvidedText builds the expected box, and the check below pins its exact wording, so
    // changing the format breaks both lines.
    boxes.expect(TFrmMain::NotProvidedText(title));
    TFrmMain main;
    QVERIFY(main.runCommand(command));
    VERIFY_BOXES(boxes);
    QCOMPARE(boxes.shown(), QStringList{QStringLiteral("“%1”的画面在本版本中尚未提供。").arg(title)});
}

void TstFrmMain::everyCommandOpensOrSaysWhy()
{
    CoreFixture& f = *fx;
    QVERIFY2(f.ok(), qPrintable(f.error()));
    ScriptedScreens screens;
    screens.then([](QDialog& d) { loginAs(d, QStringLiteral("0000")); });
    TFrmMain main;
    QVERIFY(main.loginAccepted());
    // the screens of the other layers, as the program connects them
    QStringList opened;
    // These four commands open screens of other layers; each is replaced by a recorder that
    // appends its code to opened.
    const QStringList connected{QStringLiteral("B1"), QStringLiteral("C2"), QStringLiteral("C12"), QStringLiteral("B7")};
    for (const QString& code : connected)
        main.setCommand(code, [&opened, code] { opened << code; });
    // commands that open a window of this layer, or close the main one: run elsewhere
    const QStringList ownWindows{"A1", "A2", "A3", "A5", "D1", "D5", "E4", "OwnAccount", "DatabaseMaintenance",
                                 "OperatorWindow2"};
    QStringList silent;
    // Runs every menu code and every hidden command name. Top menus are skipped, and so are
    // actions the operator cannot use. A hidden name with no action (action returns null) is still
    // run.
    for (const QString& name : TFrmMain::MenuCodes() + TFrmMain::HiddenCommandNames()) {
        if (main.topMenu(name) || ownWindows.contains(name))
            continue;
        // items the operator cannot reach (hidden ones, or not granted)
        if (QAction* a = main.action(name); a && !(a->isVisible() && a->isEnabled()))
            continue;
        const int before = int(opened.size());
        ScriptedBoxes boxes;
        QVERIFY2(main.runCommand(name), qPrintable(name));
        const bool said = boxes.shown().size() == 1;
        // A command is silent if it opened a recorded screen and also showed a box, or if it
        // opened nothing and did not show exactly one box. Example: B1 adds one entry to opened
        // and shows no box, so it is not silent.
        if (opened.size() == before + 1 ? !boxes.shown().isEmpty() : !said)
            silent << name;
        // Any single explanatory box must carry the caption shown here.
        if (said)
            QVERIFY2(boxes.requests().constFirst().caption == QStringLiteral("提示"), qPrintable(name));
    }
    // only the seven entries that do nothing by design stay silent
    QCOMPARE(silent, (QStringList{"Idle1", "Idle2", "Idle3", "Idle4", "Idle5", "Idle6", "Idle7"}));
    // second entries open the screen of their menu item
    QCOMPARE(opened, (QStringList{"B1", "B7", "C2", "C12", "B1", "B1", "B1", "C2", "C12", "B7"}));
}

void TstFrmMain::helpFileOpensOrIsNamed()
{
    CoreFixture& f = *fx;
    QVERIFY2(f.ok(), qPrintable(f.error()));
    ScriptedScreens screens;
    screens.then([](QDialog& d) { loginAs(d, QStringLiteral("0000")); });
    TFrmMain main;
    // The help file's path in the station folder; at this point the file does not exist yet.
    const QString help = f.station.path(QStringLiteral("操作手册.chm"));
    {
        // F1 and the second entry with no help file: a box names it
        ScriptedBoxes boxes;
        boxes.expect(QStringLiteral("找不到帮助文件“操作手册.chm”：") + help)
            .expect(QStringLiteral("找不到帮助文件“操作手册.chm”：") + help);
        // With the file missing, both routes show a box naming the full path and never call the
        // opener.
        QVERIFY(main.runCommand("E2"));
        QVERIFY(main.runCommand("Help2"));
        VERIFY_BOXES(boxes);
        QVERIFY(shellOpened.isEmpty());
    }
    // An empty file is enough here: the opener only needs the file to exist.
    QFile file(help);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    {
        ScriptedBoxes boxes;
        main.toolButton("tbHelp")->trigger();
        VERIFY_BOXES(boxes);
        QCOMPARE(shellOpened, QStringList{help});
    }
    {
        // no program on this machine opens it
        shellOpenWorks = false;
        ScriptedBoxes boxes;
        boxes.expect(QStringLiteral("无法打开帮助文件“%1”：本机没有能打开此类文件的程序。").arg(help));
        QVERIFY(main.runCommand("E2"));
        VERIFY_BOXES(boxes);
    }
    {
        // the outside report program is not part of a Linux station: it is named, too
        ScriptedBoxes boxes;
        // The report program is expected at the station path; when it is absent, the box names
        // that path.
        boxes.expect(QStringLiteral("找不到报表程序“Torvane.exe”：") + f.station.path(QStringLiteral("Torvane.exe")));
        QVERIFY(main.runCommand("ReportProgram1"));
        VERIFY_BOXES(boxes);
    }
}

void TstFrmMain::desktopPictureAndPicker()
{
    CoreFixture& f = *fx;
    QVERIFY2(f.ok(), qPrintable(f.error()));
    // InforCode row 5111 holds the chosen picture as a file name relative to Imagesbf.
    writePicture(f.station, QStringLiteral("blue.png"), Qt::blue);
    writePicture(f.station, QStringLiteral("red.png"), Qt::red);
    QVERIFY(f.db.exec("update InforCode set Infor='blue.png' where Code='5111'"));
    ScriptedBoxes boxes;
    ScriptedScreens screens;
    screens.then([](QDialog& d) { loginAs(d, QStringLiteral("0000")); });
    TFrmMain main;
    main.show();
    main.CreateDesktop();
    QVERIFY(main.desktop());
    // The desktop resolves the stored name to its full path under Imagesbf.
    QCOMPARE(main.desktop()->pictureFile(), f.station.path(QStringLiteral("Imagesbf/blue.png")));

    // Picker script: the list holds exactly the two pictures. Clicking red.png fills Edit1 with
    // its full path, and OK applies it. A path that is not a picture is then confirmed, which must
    // raise PictureLoadError, and the picker is closed.
    screens.then([&](QDialog& d) {
        auto& desk = *qobject_cast<Tfmdesk*>(&d);
        QCOMPARE(desk.ListBox1->count(), 2);
        auto items = desk.ListBox1->findItems(QStringLiteral("red.png"), Qt::MatchExactly);
        QCOMPARE(items.size(), 1);
        const QRect r = desk.ListBox1->visualItemRect(items[0]);
        QTest::mouseClick(desk.ListBox1->viewport(), Qt::LeftButton, {}, r.center());
        QCOMPARE(desk.Edit1->text(), f.station.path(QStringLiteral("Imagesbf/red.png")));
        QTest::mouseClick(desk.btnOk, Qt::LeftButton);
        // a file that is not a picture: reported, nothing kept
        desk.Edit1->setText(f.station.path(QStringLiteral("Imagesbf/none.png")));
        desk.edtEntry->setText(QStringLiteral("none.png"));
        QTest::mouseClick(desk.btnOk, Qt::LeftButton);
        QTest::mouseClick(desk.btnClose, Qt::LeftButton);
    });
    boxes.expect(PictureLoadError(f.station.path(QStringLiteral("Imagesbf/none.png"))));
    QVERIFY(main.runCommand("D5"));
    VERIFY_BOXES(boxes);
    // red.png stays on the desktop, and only its file name is stored in 5111; the failed none.png
    // changes neither.
    QCOMPARE(main.desktop()->pictureFile(), f.station.path(QStringLiteral("Imagesbf/red.png")));
    QCOMPARE(f.db.scalar("select Infor from InforCode where Code='5111'"), QStringLiteral("red.png"));
}

// The station's own pictures: the picker lists every one, and each fills the desktop without a
// box (nothing in the folder that is not a picture).
void TstFrmMain::shippedPicturesFillTheDesktop()
{
    CoreFixture& f = *fx;
    QVERIFY2(f.ok(), qPrintable(f.error()));
    // Copies the shipped pictures into the station. For each, the test sets row 5111 and loads it
    // into a standalone TFrmWorkFlow sized 683×384.
    f.station.copyFromRepo(QStringLiteral("Imagesbf"));
    const QStringList shipped = QDir(repoPath(QStringLiteral("station/Imagesbf"))).entryList(QDir::Files, QDir::Name);
    QVERIFY(shipped.size() >= 3);
    ScriptedBoxes boxes;
    for (const QString& name : shipped) {
        QVERIFY(f.db.exec(QStringLiteral("update InforCode set Infor='%1' where Code='5111'").arg(name)));
        TFrmWorkFlow desk;
        desk.resize(683, 384);
        desk.LoadChosenPicture();
        QCOMPARE(desk.pictureFile(), f.station.path(QStringLiteral("Imagesbf/") + name));
        const QImage shown = desk.grab().toImage();
        // a picture, not the white of an empty desktop
        QVERIFY2(shown.pixelColor(shown.width() / 2, shown.height() / 2) != QColor(Qt::white), qPrintable(name));
    }
    VERIFY_BOXES(boxes);
    // A picker built with null arguments lists Imagesbf; its sorted names must equal the shipped
    // files, with nothing extra.
    Tfmdesk picker(nullptr, nullptr);
    QStringList listed;
    for (int i = 0; i < picker.ListBox1->count(); ++i)
        listed << picker.ListBox1->item(i)->text();
    listed.sort();
    QCOMPARE(listed, shipped);
}

void TstFrmMain::pictureOfTheMainWindow()
{
    CoreFixture& f = *fx;
    QVERIFY2(f.ok(), qPrintable(f.error()));
    writePicture(f.station, QStringLiteral("desk.png"), QColor(0x9f, 0xc5, 0xe8));
    QVERIFY(f.db.exec("update InforCode set Infor='desk.png' where Code='5111'"));
    ScriptedBoxes boxes;
    ScriptedScreens screens;
    // Operator 0001 lacks D1, so runCommand("D1") is refused below.
    screens.then([](QDialog& d) { loginAs(d, QStringLiteral("0001")); });
    TFrmMain main;
    main.resize(1024, 700);
    main.show();
    main.CreateDesktop();
    // Pops up menu B so the screenshot includes it; it is hidden again after its own grab.
    main.topMenu("B")->popup(main.mapToGlobal(QPoint(60, 20)));
    QCoreApplication::processEvents();
    const QImage shot = main.grab().toImage();
    QVERIFY(!shot.isNull());
    // Screenshots are saved as relative file names, so they land in the working directory of the
    // test run.
    QVERIFY(shot.save(QStringLiteral("FrmMain.png")));
    const QImage menu = main.topMenu("B")->grab().toImage();
    QVERIFY(menu.save(QStringLiteral("FrmMain-menuB.png")));
    main.topMenu("B")->hide();

    // the operator window over the desktop, and the dialogs of this layer
    QVERIFY(!main.runCommand("D1")); // 0001 has no D1: refused
    // Opens the operator window directly, without the rights check that refused D1.
    main.OpenOperatorWindow();
    QCoreApplication::processEvents();
    QVERIFY(main.grab().toImage().save(QStringLiteral("FrmOperator.png")));
    TFrmLogin login;
    login.adjustSize();
    QVERIFY(login.grab().toImage().save(QStringLiteral("FrmLogin.png")));
    TFrmConnect connect;
    connect.adjustSize();
    QVERIFY(connect.grab().toImage().save(QStringLiteral("FrmConnect.png")));
    TfmSysDataBase maintenance;
    maintenance.adjustSize();
    QVERIFY(maintenance.grab().toImage().save(QStringLiteral("fmSysDataBase.png")));
    VERIFY_BOXES(boxes);
}

// The photo folder's disk is full when the program starts and two weighings wait for their
// photos: one notice that blocks nothing, and the status line says it; the status line follows
// the disk at the next check and clears when there is room, and no second notice comes.
void TstFrmMain::diskWarningAtStartAndOnTheStatusLine()
{
    CoreFixture& f = *fx;
    QVERIFY2(f.ok(), qPrintable(f.error()));
    // A SQLite handoff database inside the station folder. DM->LocConnect is pointed at it so the
    // window reads the waiting weighings from it.
    TestDatabase handoff(TestDatabase::Kind::Handoff, DbKind::Sqlite,
                         f.station.path(QStringLiteral("DBAccessStandradWeight/bangdan.db")));
    QVERIFY2(handoff.ok(), qPrintable(handoff.error()));
    DM->LocConnect.setConnectionString(ConnectionString::sqlite(handoff.file()));
    DM->LocConnect.open();
    // Two rows in tab_curbangdan give the count 2 in the waiting message.
    QVERIFY(handoff.exec(QStringLiteral("insert into tab_curbangdan(SN) values('202403100000011')")));
    QVERIFY(handoff.exec(QStringLiteral("insert into tab_curbangdan(SN) values('202403100000012')")));
    const QString photo = AppPaths::file(QStringLiteral("Photo"));
    QVERIFY(QDir().mkpath(photo));
    // 1024 × 1024 bytes is reported as "1 MB". Later assignments to photoFree are expected to
    // change the next check, so PhotoDiskFree is given the variable itself.
    qint64 photoFree = 1024 * 1024;
    PhotoDiskFree disks(photoFree);

    ScriptedBoxes boxes;
    ScriptedScreens screens;
    screens.then([](QDialog& d) { loginAs(d, QStringLiteral("0000")); });
    TFrmMain main;
    QVERIFY(main.loginAccepted());
    // Starts the disk check and the DiskCheckTimer for this window.
    WatchStationDisks(main);
    const QString waiting = QStringLiteral("2 次称重等待拍照：照片文件夹所在的磁盘已满（%1）").arg(photo);
    const QString low = QStringLiteral("磁盘将满：照片文件夹（%1）所在的磁盘只剩 1 MB").arg(photo);
    // The status joins the waiting and low-disk texts with a full-width semicolon.
    QCOMPARE(main.diskStatus(), waiting + QStringLiteral("；") + low);
    auto* label = main.findChild<QLabel*>(QStringLiteral("DiskStatus"));
    QVERIFY(label && label->isVisibleTo(&main));
    // One non-modal QMessageBox named diskNotice; its text starts with the two messages, each
    // followed by a newline, so it blocks no work.
    const auto notices = main.findChildren<QMessageBox*>(QStringLiteral("diskNotice"));
    QCOMPARE(notices.size(), 1);
    QVERIFY(notices.first()->isVisible());
    QCOMPARE(notices.first()->windowModality(), Qt::NonModal);
    QVERIFY2(notices.first()->text().startsWith(waiting + QLatin1Char('\n') + low + QLatin1Char('\n')),
             qPrintable(notices.first()->text()));
    VERIFY_BOXES(boxes); // no box that waits

    // Room for pictures again; the companion photographs the weighings.
    auto* timer = main.findChild<QTimer*>(QStringLiteral("DiskCheckTimer"));
    QVERIFY(timer && timer->isActive());
    QCOMPARE(timer->interval(), StationDisks::CheckIntervalMs);
    // 600 << 20 bytes is 600 MiB, shown as "600 MB". The waiting message drops out even though
    // both rows are still present.
    photoFree = qint64(600) << 20;
    // Emits timeout directly, so the check runs without waiting for the interval.
    QVERIFY(QMetaObject::invokeMethod(timer, "timeout"));
    QCOMPARE(main.diskStatus(), QStringLiteral("磁盘将满：照片文件夹（%1）所在的磁盘只剩 600 MB").arg(photo));
    // Removes both waiting rows, since neither SN equals '0'.
    QVERIFY(handoff.exec(QStringLiteral("delete from tab_curbangdan where SN <> '0'")));
    // 5 << 30 bytes is 5 GiB, enough room that the status clears and its label is hidden.
    photoFree = qint64(5) << 30;
    QVERIFY(QMetaObject::invokeMethod(timer, "timeout"));
    QCOMPARE(main.diskStatus(), QString());
    QVERIFY(!label->isVisibleTo(&main));
    // full again: the status line says so; the notice stays the one of the start
    photoFree = 0;
    QVERIFY(QMetaObject::invokeMethod(timer, "timeout"));
    QCOMPARE(main.diskStatus(), QStringLiteral("磁盘将满：照片文件夹（%1）所在的磁盘只剩 0 MB").arg(photo));
    QCOMPARE(main.findChildren<QMessageBox*>(QStringLiteral("diskNotice")).size(), 1);
    VERIFY_BOXES(boxes);
}

QTEST_MAIN(TstFrmMain)
#include "tst_frmmain.moc"
