/*
 * Runs the station start-up end to end in a fresh station folder with a fresh main database and an
 * embedded hand-off database. PubInit connects while scripted screens answer any dialogs it
 * raises. The main window then needs the first login before the desktop is shown. init builds the
 * folder, both databases and the data module and installs start-up screens that create the main
 * window into main. cleanup destroys these in reverse and puts back the default screens and the
 * shared values.
 */
#include "platform/base/clock.h"
#include "platform/cipher/secu.h"
#include "tests/weylan/core/forms/corefixture.h"
#include "weylan/core/forms/corescreens.h"
#include "weylan/core/mdpublic.h"
#include "weylan/core/startup.h"
#include "weylan/core/unitdm.h"
#include "weylan/core/forms/unitfrmconnect.h"
#include "weylan/core/forms/unitfrmlogin.h"
#include "weylan/core/forms/unitfrmmain.h"
#include "weylan/core/forms/unitfrmthispara.h"

#include <QMdiArea>
#include <QPushButton>
#include <QtTest>

// The station starts as the program does: PubInit with the screens of this layer, then the
// main window with the first login, then the desktop.
class TstCoreStart : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void stationStartsLogsInAndShowsMainWindow();
    void failedFirstLoginEndsTheProgram();

private:
    std::unique_ptr<TestStation> station;
    std::unique_ptr<TestDatabase> mainDb, handoff;
    std::unique_ptr<TFrmMain> main;
};

void TstCoreStart::init()
{
    ResetLoginState();
    station = std::make_unique<TestStation>();
    // On the server backend the main database is a catalog and takes no file. On the embedded
    // backend it lives at the station's LocDB path.
    const bool pg = TestDatabase::backend() == DbKind::Postgres;
    mainDb = std::make_unique<TestDatabase>(TestDatabase::Kind::Main, TestDatabase::backend(),
                                            pg ? QString() : station->path(QStringLiteral("LocDB/LocDB.db")));
    handoff = std::make_unique<TestDatabase>(TestDatabase::Kind::Handoff, DbKind::Sqlite,
                                             station->path(QStringLiteral("DBAccessStandradWeight/bangdan.db")));
    QVERIFY2(mainDb->ok(), qPrintable(mainDb->error()));
    QVERIFY2(handoff->ok(), qPrintable(handoff->error()));
    // Only the server backend gets its connection settings written ahead, with the encrypted empty
    // password. The embedded station gets no settings here.
    if (pg) {
        station->writeText(QStringLiteral("LocPara.ini"),
                           QStringLiteral("[DB]\r\ndbtype=1\r\nServerName=%1\r\nDatabaseName=%2\r\nUserName=%3\r\n"
                                          "Password=%4\r\n[ThisSoft]\r\nSoftNo=1\r\nSoftName=1号磅房\r\n")
                               .arg(mainDb->server(), mainDb->catalog(), mainDb->user(), EncryStrDES(QString())));
    }
    DM = new TDM();
    UseCoreStartupScreens(main);
}

void TstCoreStart::cleanup()
{
    // The main window is destroyed first, while DM and the databases still exist. Then the default
    // start-up screens are put back.
    main.reset();
    Screens() = StartupScreens();
    delete DM;
    DM = nullptr;
    handoff.reset();
    mainDb.reset();
    station.reset();
    ThisSoftNo.clear();
    ThisSoftName.clear();
    DbServerName.clear();
    DbDatabaseName.clear();
    DbUserName.clear();
    // DbType goes back to "2", since the server settings written by init carry dbtype=1.
    DbType = QStringLiteral("2");
    ResetLoginState();
}

void TstCoreStart::stationStartsLogsInAndShowsMainWindow()
{
    const bool pg = TestDatabase::backend() == DbKind::Postgres;
    ScriptedBoxes boxes;
    ScriptedScreens screens;
    if (!pg) {
        // no server settings: the connection dialog; no station number: the station dialog
        screens.then([](QDialog& d) {
            QVERIFY(qobject_cast<TFrmConnect*>(&d));
            // Leaves the connection dialog by its exit button. The station dialog's handler closes
            // nothing, so the hook rejects it, and the box that follows is answered Yes.
            QTest::mouseClick(qobject_cast<TFrmConnect*>(&d)->btnExit, Qt::LeftButton);
        });
        screens.then([](QDialog& d) { QVERIFY(qobject_cast<TFrmThisPara*>(&d)); });
        boxes.expect(QStringLiteral("本系统参数设置不正确，请稍后设置！"), Msg::Yes);
    }
    PubInit(nullptr);
    QVERIFY(!ApplicationTerminated());
    QVERIFY(DbConnected);
    QVERIFY(DM->mainConnect.connected());
    QVERIFY(DM->LocConnect.connected());

    // Queued only after PubInit, for the login dialog that mainWindow() shows.
    screens.then([](QDialog& d) { TypeLogin(*qobject_cast<TFrmLogin*>(&d), QStringLiteral("0001"), QStringLiteral("205713")); });
    QVERIFY(Screens().mainWindow());
    Screens().desktop();
    VERIFY_BOXES(boxes);
    QVERIFY(screens.allUsed());
    QVERIFY(main);
    QVERIFY(main->isVisible());
    // One child, the desktop, is open. The title is the station name followed by today's date, and
    // the login is logged once as type 0401.
    QCOMPARE(main->childCount(), 1);
    QVERIFY(main->desktop());
    QCOMPARE(main->windowTitle(), QStringLiteral("示例称重站      ") + Clock::dateText());
    QCOMPARE(mainDb->count("OperateLog", "TypeNo='0401'"), 1);
}

void TstCoreStart::failedFirstLoginEndsTheProgram()
{
    // On the embedded backend the file supplies server values and a station number, as init does
    // for the server backend.
    if (TestDatabase::backend() == DbKind::Sqlite)
        station->writeText(QStringLiteral("LocPara.ini"),
                           QStringLiteral("[DB]\r\nServerName=x\r\nDatabaseName=y\r\nUserName=z\r\n[ThisSoft]\r\nSoftNo=1\r\n"));
    ScriptedBoxes boxes;
    ScriptedScreens screens;
    PubInit(nullptr);
    QVERIFY(DbConnected);
    // BitBtn2 leaves the login dialog without logging in. mainWindow() then fails, no main window
    // is made, and the program is marked terminated.
    screens.then([](QDialog& d) { QTest::mouseClick(qobject_cast<TFrmLogin*>(&d)->BitBtn2, Qt::LeftButton); });
    QVERIFY(!Screens().mainWindow());
    VERIFY_BOXES(boxes);
    QVERIFY(!main);
    QVERIFY(ApplicationTerminated());
}

QTEST_MAIN(TstCoreStart)
#include "tst_corestart.moc"
