/*
 * Drives the simple port setup dialog Tcomsetupfrm_easy against a temporary station from
 * CoreFixture. It checks three things: the global ScaleMode, the station's ConfigFile.ini and
 * LocPara.ini, and the message boxes each action shows. init builds a fresh fixture for each test
 * and sets LocPara.ini to one scale. writeConfig writes ConfigFile.ini and rebuilds the global
 * dmFrm so it reads that file, and cleanup deletes dmFrm before dropping the fixture.
 * ScriptedBoxes and VERIFY_BOXES compare the boxes shown with those expected. The data-driven test
 * compares StoredState snapshots taken before and after 确认, so it can name every changed line.
 */
#include "platform/ini/inifile.h"
#include "tests/weylan/core/forms/corefixture.h"
#include "tests/weylan/weighing/forms/handmadestation.h"
#include "weylan/core/dmpas.h"
#include "weylan/core/forms/unitfrmlogin.h"
#include "weylan/core/forms/unitfrmmain.h"
#include "weylan/core/mdpublic.h"
#include "weylan/weighing/forms/comsetupfrm_easy.h"
#include "weylan/weighing/forms/portsetupcommands.h"
#include "weylan/weighing/simplesetup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QtTest>
#include <functional>

using EasyEdit = std::function<void(Tcomsetupfrm_easy&)>;
Q_DECLARE_METATYPE(EasyEdit)

// The simple port setup: what it shows, that only 确认 changes the running scale mode, that it
// writes only what was changed, the refused shared port, and the main window's D2.
class TstComSetupEasy : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void showsTheStationAndKeepsTheModeUntilConfirmed();
    void missingSectionKeepsTheMode();
    void sharedPortIsRefused();
    void mainWindowHasTheCommand();
    void confirmWritesOnlyWhatChanged_data();
    void confirmWritesOnlyWhatChanged();

private:
    // Every station gets the same [SysSet] and six [SysPort] ports, the first on /dev/ttyUSB0 at
    // 2400 baud; db is appended so each test supplies its own [DB] section, or none.
    void writeConfig(const QString& db)
    {
        fx->station.writeText(QStringLiteral("ConfigFile.ini"),
                              QStringLiteral("[SysSet]\r\nDecimal=0\r\n[SysPort]\r\nPort=/dev/ttyUSB0\r\nProtocl=2400,None,8,1\r\nTimeOut=50\r\nReadNum=1\r\n"
                                             "Port2=COM2\r\nProtocl2=9600,Even,7,1\r\nTimeOut2=50\r\nReadNum2=1\r\n"
                                             "Port3=COM3\r\nProtocl3=9600,None,8,1\r\nTimeOut3=50\r\nReadNum3=1\r\n"
                                             "Port4=COM4\r\nProtocl4=9600,None,8,1\r\nTimeOut4=50\r\nReadNum4=1\r\n"
                                             "Port5=COM5\r\nProtocl5=9600,None,8,1\r\nPort6=COM6\r\nProtocl6=9600,None,8,1\r\n")
                                  + db);
        // dmFrm is rebuilt after the file is written so it loads the new contents; on the first
        // call it may still be null, which delete accepts.
        delete dmFrm;
        dmFrm = new TdmFrm;
    }
    QString configValue(const QString& key)
    {
        return TIniFile(fx->station.path(QStringLiteral("ConfigFile.ini"))).ReadString(QStringLiteral("DB"), key, QStringLiteral("<none>"));
    }
    std::unique_ptr<CoreFixture> fx;
};

void TstComSetupEasy::init()
{
    fx = std::make_unique<CoreFixture>();
    QVERIFY2(fx->ok(), qPrintable(fx->error()));
    fx->station.copyFromRepo(QStringLiteral("PortParams"));
    fx->station.writeText(QStringLiteral("LocPara.ini"), QStringLiteral("[DB]\r\ntype=1\r\n"));
    // Matches the type=1 just written, so a test can tell whether the dialog changed the running
    // mode.
    ScaleMode = QStringLiteral("1");
}

void TstComSetupEasy::cleanup()
{
    delete dmFrm;
    // Nulled so the delete in the next test's writeConfig does not free it a second time.
    dmFrm = nullptr;
    fx.reset();
}

void TstComSetupEasy::showsTheStationAndKeepsTheModeUntilConfirmed()
{
    // Indices 2 and 4 give two different models, so the list must hold at least five presets.
    const QStringList& m = IndicatorPresets::simpleModels();
    writeConfig(QStringLiteral("[DB]\r\ntype=2\r\nmeter1=%1\r\nmeter2=%2\r\n").arg(m[2], m[4]));
    {
        Tcomsetupfrm_easy f;
        ScriptedBoxes none;
        f.show();
        VERIFY_BOXES(none);
        QCOMPARE(f.cbPort1->currentText(), QStringLiteral("/dev/ttyUSB0"));
        QCOMPARE(f.cbPort2->currentText(), QStringLiteral("COM2"));
        QCOMPARE(f.cbBaud1->currentText(), QStringLiteral("2400"));
        QCOMPARE(f.cbModel1->currentText(), m[2]);
        QCOMPARE(f.cbModel2->currentText(), m[4]);
        QVERIFY(f.chkMain->isChecked() && f.chkSecond->isChecked());
        // The port list offers COM16 although the file names only COM2 to COM6.
        QVERIFY(f.cbPort1->findText(QStringLiteral("COM16")) >= 0);
        QTest::mouseClick(f.btnCancel, Qt::LeftButton);
    }
    QCOMPARE(ScaleMode, QStringLiteral("1")); // opening and 取消 change nothing
    Tcomsetupfrm_easy f;
    f.show();
    // Switching off the second scale and choosing m[0] writes type=1, meter1=m[0] and an empty
    // meter2, while the running mode stays as it was.
    f.chkSecond->setChecked(false);
    f.cbModel1->setEditText(m[0]);
    ScriptedBoxes boxes;
    boxes.expect(QStringLiteral("参数保存成功!"));
    QTest::mouseClick(f.btnOk, Qt::LeftButton);
    VERIFY_BOXES(boxes);
    QCOMPARE(ScaleMode, QStringLiteral("1"));
    QCOMPARE(configValue(QStringLiteral("type")), QStringLiteral("1"));
    QCOMPARE(configValue(QStringLiteral("meter1")), m[0]);
    QCOMPARE(configValue(QStringLiteral("meter2")), QString());
    QCOMPARE(int(StationConfig.Ports[1].StartTag), 2);
}

void TstComSetupEasy::missingSectionKeepsTheMode()
{
    // No [DB] section at all, while the running mode is two scales: showing the dialog must warn
    // once, keep ScaleMode "2", tick the second scale and leave the first model empty.
    writeConfig(QString());
    ScaleMode = QStringLiteral("2");
    Tcomsetupfrm_easy f;
    ScriptedBoxes boxes;
    boxes.expect(QStringLiteral("ConfigFile.ini 中没有单秤/双秤的设置（[DB] type），当前仍按双秤方式称重；按“确认”保存。"));
    f.show();
    VERIFY_BOXES(boxes);
    QCOMPARE(ScaleMode, QStringLiteral("2"));
    QVERIFY(f.chkSecond->isChecked());
    QVERIFY(f.cbModel1->currentText().isEmpty());
}

void TstComSetupEasy::sharedPortIsRefused()
{
    writeConfig(QStringLiteral("[DB]\r\ntype=1\r\nmeter1=\r\n"));
    // Raw bytes taken before 确认, so a refused save can be shown to leave the file untouched byte
    // for byte.
    const QByteArray config = fx->station.readFile(QStringLiteral("ConfigFile.ini"));
    Tcomsetupfrm_easy f;
    f.show();
    f.chkSecond->setChecked(true);
    // The second scale is given the first scale's port, which 确认 must refuse.
    f.cbPort2->setEditText(QStringLiteral("/dev/ttyUSB0"));
    ScriptedBoxes boxes;
    boxes.expect(QStringLiteral("参数没有保存：主,副设备的串口号不能相同，请为两台秤选择不同的串口！"));
    QTest::mouseClick(f.btnOk, Qt::LeftButton);
    VERIFY_BOXES(boxes);
    QCOMPARE(ScaleMode, QStringLiteral("1"));
    QCOMPARE(fx->station.readFile(QStringLiteral("ConfigFile.ini")), config);
}

void TstComSetupEasy::mainWindowHasTheCommand()
{
    writeConfig(QStringLiteral("[DB]\r\ntype=1\r\n"));
    ScriptedScreens screens;
    // Answers the login dialog that TFrmMain opens, so the window can finish logging in.
    screens.then([](QDialog& d) {
        TypeLogin(*qobject_cast<TFrmLogin*>(&d), QStringLiteral("0000"), QStringLiteral("205713"));
    });
    TFrmMain main;
    ConnectPortSetupCommands(main);
    QVERIFY(main.loginAccepted());
    // its menu item is hidden: the command is there for the window to run
    QVERIFY(main.hasCommand(QStringLiteral("D2")));
    QVERIFY(main.hasCommand(QStringLiteral("D3")));
}

// Each row gives the starting ConfigFile.ini bytes, the mode written to LocPara.ini, the edit to
// make, the exact lines expected to change and whether LocPara.ini should change.
void TstComSetupEasy::confirmWritesOnlyWhatChanged_data()
{
    QTest::addColumn<QByteArray>("config");
    QTest::addColumn<QString>("mode"); // LocPara.ini [DB] type
    QTest::addColumn<EasyEdit>("edit");
    QTest::addColumn<QStringList>("written"); // the lines of ConfigFile.ini that change
    QTest::addColumn<bool>("modeWritten");    // LocPara.ini changes
    const QByteArray handMade(kHandMadeConfig);
    const EasyEdit nothing = [](Tcomsetupfrm_easy&) {};
    QTest::newRow("nothing changed: two scales, a second model that is not offered")
        << handMade << "2" << nothing << QStringList{} << false;
    // The spaces around "=" check that the type is still read as 1 and that leaving it alone
    // rewrites nothing.
    QTest::newRow("nothing changed: one scale keeps its stored second model")
        << QByteArray(handMade).replace("type=2", "type = 1") << "1" << nothing << QStringList{} << false;
    QTest::newRow("nothing changed: quoted models, an empty second one, [db] in lower case")
        << QByteArray(handMade).replace("[DB]\r\ntype=2\r\nmeter1=耀华3190\r\nMeter2=托利多8142",
                                        "[db]\r\nTYPE=\"2\"\r\nmeter1=\"耀华3190D2+\"\r\nmeter2=")
        << "2" << nothing << QStringList{} << false;
    QTest::newRow("the second scale's port: no preset imported again")
        << handMade << "2" << EasyEdit([](Tcomsetupfrm_easy& f) { f.cbPort2->setEditText(QStringLiteral("/dev/ttyUSB7")); })
        << QStringList{QStringLiteral("Port2=/dev/ttyUSB7")} << false;
    // Choosing a model imports its preset, and the lines are compared as exact text, so each
    // expected key spelling must match what the dialog writes.
    QTest::newRow("the first scale's model: its preset, the rest stays")
        << handMade << "2" << EasyEdit([](Tcomsetupfrm_easy& f) { f.cbModel1->setEditText(QStringLiteral("耀华3190D2+")); })
        << QStringList{QStringLiteral("PROTOCL=2400,None,8,1"), QStringLiteral("timeout=50"), QStringLiteral("ValidNumber=6"),
                       QStringLiteral("meter1=耀华3190D2+")}
        << false;
    // Only this row changes the number of scales, so only here is LocPara.ini expected to change.
    QTest::newRow("the second scale switched off")
        << handMade << "2" << EasyEdit([](Tcomsetupfrm_easy& f) { f.chkSecond->setChecked(false); })
        << QStringList{QStringLiteral("type=1"), QStringLiteral("Meter2=")} << true;
}

// 确认 on a station set up by hand writes what the operator changed and nothing else: without a
// change no byte of the station's files, presets or rows changes; a preset is imported only for
// a model he chose.
void TstComSetupEasy::confirmWritesOnlyWhatChanged()
{
    QFETCH(QByteArray, config);
    QFETCH(QString, mode);
    QFETCH(EasyEdit, edit);
    QFETCH(QStringList, written);
    QFETCH(bool, modeWritten);
    fx->station.writeFile(QStringLiteral("ConfigFile.ini"), config);
    fx->station.writeFile(QStringLiteral("LocPara.ini"), HandMadeLocPara(mode, QStringLiteral("0")));
    // The running mode is set to agree with the LocPara.ini just written.
    ScaleMode = mode;
    ScriptedBoxes boxes;
    delete dmFrm;
    dmFrm = new TdmFrm;
    const StoredState before = StoredState::of(fx->db, fx->station);
    Tcomsetupfrm_easy f;
    f.show();
    // Opening the dialog on these hand-made stations must raise no box at all.
    VERIFY_BOXES(boxes);
    edit(f);
    boxes.expect(QStringLiteral("参数保存成功!"));
    QTest::mouseClick(f.btnOk, Qt::LeftButton);
    VERIFY_BOXES(boxes);
    StoredState after = StoredState::of(fx->db, fx->station);
    const QString configFile = QStringLiteral("ConfigFile.ini"), locPara = QStringLiteral("LocPara.ini");
    int removed = 0;
    // AddedLines lists the lines new in the file and counts those that went away; with equal
    // counts each change replaced one line, e.g. the port row adds Port2=/dev/ttyUSB7 and removes
    // exactly one line.
    QCOMPARE(AddedLines(before.files[configFile], after.files[configFile], &removed), written);
    QCOMPARE(removed, int(written.size()));
    QCOMPARE(after.files[locPara] != before.files[locPara], modeWritten);
    // Both files are made equal in the new snapshot so differencesFrom reports only changes
    // elsewhere, such as database rows, presets or other files.
    after.files[configFile] = before.files[configFile];
    after.files[locPara] = before.files[locPara];
    const QString changed = after.differencesFrom(before);
    QVERIFY2(changed.isEmpty(), qPrintable(changed));
    // pressed again without a change: nothing more
    const StoredState once = StoredState::of(fx->db, fx->station);
    boxes.expect(QStringLiteral("参数保存成功!"));
    QTest::mouseClick(f.btnOk, Qt::LeftButton);
    VERIFY_BOXES(boxes);
    const QString again = StoredState::of(fx->db, fx->station).differencesFrom(once);
    QVERIFY2(again.isEmpty(), qPrintable(again));
}

QTEST_MAIN(TstComSetupEasy)
#include "tst_comsetupfrm_easy.moc"
