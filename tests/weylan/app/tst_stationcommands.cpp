// The program's main window as the program connects it: every menu item and every command
// without one reaches a screen of its own (or the command it repeats), so no operator meets
// "this version does not provide it" in a complete program; every screen without a menu item is
// reached through 其他功能 or the start option, as the operator's rights allow.
#include "platform/speech/recordingspeaker.h"
#include "tests/weylan/core/forms/corefixture.h"
#include "weylan/app/stationcommands.h"
#include "weylan/core/forms/unitfrmlogin.h"
#include "weylan/core/forms/unitfrmmain.h"

#include <QAction>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>
#include <memory>

class TstStationCommands : public QObject {
    Q_OBJECT
private slots:
    void everyCommandIsConnected();
    void everyHiddenScreenIsListed();
    void listedCommandsFollowTheRights_data();
    void listedCommandsFollowTheRights();
    void startOptionNamesTheCommand_data();
    void startOptionNamesTheCommand();
};

namespace {
void loginAs(ScriptedScreens& screens, const QString& code)
{
    screens.then([code](QDialog& d) { TypeLogin(*qobject_cast<TFrmLogin*>(&d), code, QStringLiteral("205713")); });
}

QStringList listedNames(const TFrmMain& main)
{
    QStringList names;
    for (const TfmCommandList::Entry& e : main.listedCommands())
        names << e.name;
    return names;
}
}

void TstStationCommands::everyHiddenScreenIsListed()
{
    CoreFixture f;
    QVERIFY2(f.ok(), qPrintable(f.error()));
    ResetLoginState();
    ScriptedScreens screens;
    loginAs(screens, QStringLiteral("0000"));
    TFrmMain main;
    QVERIFY(main.loginAccepted());
    RecordingSpeaker speaker;
    ConnectStationCommands(main, speaker);

    // every command without a shown menu item, except the second entries (their item is shown),
    // the entries that do nothing and the report program's second entry
    QStringList expected{QStringLiteral("C16"), QStringLiteral("D2"), QStringLiteral("D6")};
    for (const QString& name : TFrmMain::HiddenCommandNames()) {
        if (TFrmMain::RepeatedCommand(name).isEmpty() && !name.startsWith(QLatin1String("Idle"))
            && name != QLatin1String("ReportProgram2"))
            expected << name;
    }
    QStringList listed = listedNames(main);
    for (const TfmCommandList::Entry& e : main.listedCommands())
        QVERIFY2(!e.caption.trimmed().isEmpty() && !e.group.isEmpty(), qPrintable(e.name));
    listed.sort();
    expected.sort();
    QCOMPARE(listed, expected);
}

void TstStationCommands::listedCommandsFollowTheRights_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("refused"); // menu codes taken from the operator ("" none)
    QTest::addColumn<bool>("allowed");
    QTest::newRow("administrator") << "0000" << "" << true;
    QTest::newRow("without 系统维护 and 基本信息") << "0001" << "'C','D'" << false;
}

// Every listed command, chosen in 其他功能 and named at start: an operator without the right is
// refused (greyed in the list, a box at start, no screen); with it the command runs (its screen,
// or the box of a table command).
void TstStationCommands::listedCommandsFollowTheRights()
{
    QFETCH(QString, op);
    QFETCH(QString, refused);
    QFETCH(bool, allowed);
    CoreFixture f;
    QVERIFY2(f.ok(), qPrintable(f.error()));
    if (!refused.isEmpty())
        QVERIFY(f.db.exec(QStringLiteral("update t_meun_t set 允许='×' where 操作员代码='%1' and 代码 in (%2)")
                              .arg(op, refused)));
    ResetLoginState();
    TFrmMain* mainPtr = nullptr;
    {
        ScriptedScreens login;
        loginAs(login, op);
        mainPtr = new TFrmMain;
    }
    std::unique_ptr<TFrmMain> owner(mainPtr);
    TFrmMain& main = *mainPtr;
    QVERIFY(main.loginAccepted());
    RecordingSpeaker speaker;
    ConnectStationCommands(main, speaker);
    QAction* shortcut = main.findChild<QAction*>(QStringLiteral("actCommandList"));
    QVERIFY(shortcut);
    QCOMPARE(shortcut->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F12));

    const QList<TfmCommandList::Entry> entries = main.listedCommands();
    QVERIFY(entries.size() > 20);
    QStringList wrong;
    for (const TfmCommandList::Entry& e : entries) {
        const QString refusal = QStringLiteral("当前用户没有使用“%1”的权限。").arg(e.caption);
        // through the list
        {
            ScriptedScreens screens;
            ScriptedBoxes boxes;
            bool enabled = false;
            QStringList after; // screens shown once the list has closed
            screens.then([&](QDialog& d) {
                auto* list = qobject_cast<TfmCommandList*>(&d);
                if (!list)
                    return;
                QTreeWidgetItem* item = list->entry(e.name);
                if (!item)
                    return;
                enabled = item->flags().testFlag(Qt::ItemIsEnabled);
                list->tvCommands->setCurrentItem(item);
                QTest::mouseClick(list->btnOpen, Qt::LeftButton);
            });
            screens.then([&](QDialog& d) { after << d.objectName(); });
            shortcut->trigger();
            const bool ran = !after.isEmpty() || (!boxes.shown().isEmpty() && !boxes.shown().contains(
                                                      QStringLiteral("请先选中一项可用的功能。")));
            if (enabled != allowed || ran != allowed)
                wrong << QStringLiteral("%1 in the list: %2 %3 %4").arg(e.name).arg(enabled).arg(ran).arg(boxes.shown().join(QLatin1Char('|')));
        }
        // at start, by name
        {
            ScriptedScreens screens;
            ScriptedBoxes boxes;
            if (!allowed)
                boxes.expect(refusal);
            screens.then([](QDialog&) {});
            const bool ran = main.RunStartCommand(e.name);
            const bool opened = screens.shown() > 0 || (!boxes.shown().isEmpty() && !boxes.shown().contains(refusal));
            if (ran != allowed || opened != allowed || (!allowed && !boxes.ok()))
                wrong << QStringLiteral("%1 at start: %2 %3 %4").arg(e.name).arg(ran).arg(opened).arg(boxes.report());
            // and as a command of the main window
            if (!allowed && main.runCommand(e.name))
                wrong << e.name + QStringLiteral(" ran as a command");
        }
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
}

void TstStationCommands::startOptionNamesTheCommand_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("command");
    QTest::newRow("none") << QStringList{"Weylan"} << "";
    QTest::newRow("name") << QStringList{"Weylan", "--command", "Tfmunitsweep"} << "Tfmunitsweep";
    QTest::newRow("caption with =") << QStringList{"Weylan", "--command=周转箱扫描"} << "周转箱扫描";
    QTest::newRow("missing value") << QStringList{"Weylan", "--command"} << "";
}

void TstStationCommands::startOptionNamesTheCommand()
{
    QFETCH(QStringList, args);
    QFETCH(QString, command);
    QCOMPARE(TFrmMain::StartCommandArgument(args), command);
    if (command.isEmpty())
        return;
    CoreFixture f;
    QVERIFY2(f.ok(), qPrintable(f.error()));
    ResetLoginState();
    TFrmMain* mainPtr = nullptr;
    {
        ScriptedScreens login;
        loginAs(login, QStringLiteral("0000"));
        mainPtr = new TFrmMain;
    }
    std::unique_ptr<TFrmMain> owner(mainPtr);
    RecordingSpeaker speaker;
    ConnectStationCommands(*mainPtr, speaker);
    {
        // by its name or its caption the screen opens
        ScriptedScreens screens;
        QString shown;
        screens.then([&shown](QDialog& d) { shown = d.windowTitle(); });
        QVERIFY(mainPtr->RunStartCommand(command));
        QCOMPARE(shown, QStringLiteral("周转箱扫描"));
    }
    {
        // a name nothing carries is said, and nothing opens
        ScriptedScreens screens;
        ScriptedBoxes boxes;
        boxes.expect(QStringLiteral("启动参数 --command 指定的功能“%1x”不存在；可用的功能见“其他功能”（Ctrl+F12）。").arg(command));
        QVERIFY(!mainPtr->RunStartCommand(command + QLatin1Char('x')));
        QCOMPARE(screens.shown(), 0);
        VERIFY_BOXES(boxes);
    }
}

void TstStationCommands::everyCommandIsConnected()
{
    CoreFixture f;
    QVERIFY2(f.ok(), qPrintable(f.error()));
    ResetLoginState();
    ScriptedScreens screens;
    screens.then([](QDialog& d) {
        TypeLogin(*qobject_cast<TFrmLogin*>(&d), QStringLiteral("0000"), QStringLiteral("205713"));
    });
    ScriptedBoxes boxes;
    TFrmMain main;
    QVERIFY(main.loginAccepted());
    RecordingSpeaker speaker;
    ConnectStationCommands(main, speaker);

    QStringList unconnected;
    for (const QString& name : TFrmMain::MenuCodes() + TFrmMain::HiddenCommandNames()) {
        if (main.topMenu(name))
            continue;
        const QString repeated = TFrmMain::RepeatedCommand(name);
        if (!main.hasCommand(repeated.isEmpty() ? name : repeated))
            unconnected << name;
    }
    QVERIFY2(unconnected.isEmpty(), qPrintable(QStringLiteral("without a screen: ") + unconnected.join(QStringLiteral(", "))));
    VERIFY_BOXES(boxes);
}

QTEST_MAIN(TstStationCommands)
#include "tst_stationcommands.moc"
