// The station when its database fails: a login while the server is down, and a station file
// that cannot be written at start-up.
#include "tests/testkit/privatepgserver.h"
#include "tests/weylan/core/forms/corefixture.h"
#include "weylan/core/mdpublic.h"
#include "weylan/core/startup.h"
#include "weylan/core/unitdm.h"
#include "weylan/core/forms/unitfrmlogin.h"

#include <QApplication>
#include <QtTest>

namespace {
// Start of the box shown when the server cannot be reached; the tests match only this prefix.
const QString kUnreachable = QStringLiteral("连接数据库失败。无法连接数据库");

// The dialog is shown, made the active window and given pending events, so simulated keys reach
// it. It lives as long as the struct.
struct ShownLogin {
    TFrmLogin dlg;
    ShownLogin()
    {
        dlg.show();
        QApplication::setActiveWindow(&dlg);
        QCoreApplication::processEvents();
    }
};
}

class TstDbFaults : public QObject {
    Q_OBJECT
private slots:
    void loginWhileServerIsDownCountsNothing();
    void unwritableFileRefusedAtStart_data();
    void unwritableFileRefusedAtStart();
};

void TstDbFaults::loginWhileServerIsDownCountsNothing()
{
    // A private server is used because the test stops it and starts it again.
    PrivatePgServer srv;
    QVERIFY2(srv.ok(), qPrintable(srv.error()));
    auto db = srv.createDatabase();
    QVERIFY2(db->ok(), qPrintable(db->error()));
    ResetLoginState();
    ThisSoftNo = QStringLiteral("1");
    DM = new TDM();
    DM->mainConnect.setConnectionString(db->connectionString());
    // The main connection is opened while the server runs and is not reopened by the test after
    // the stop.
    DM->mainConnect.open();
    {
        ShownLogin l;
        // Stopped after the dialog is shown, so only the login attempts meet the stopped server.
        QVERIFY2(srv.stop(), qPrintable(srv.error()));
        // more tries than the three that end the program: none of them counts
        for (int i = 0; i < 4; ++i) {
            // Each try gets a fresh box script. It must show the unreachable box, leave
            // FailedLoginCount at 0 and keep the dialog open and not accepted.
            ScriptedBoxes boxes;
            boxes.expectPrefix(kUnreachable);
            TypeLogin(l.dlg, QStringLiteral("0001"), QStringLiteral("205713"));
            VERIFY_BOXES(boxes);
            QCOMPARE(FailedLoginCount, 0);
            QVERIFY(l.dlg.isVisible());
            QVERIFY(!l.dlg.Accepted);
        }
        // the built-in administrator still logs in
        ScriptedBoxes boxes;
        TypeLogin(l.dlg, QStringLiteral("admin"), QStringLiteral("Qorvu"));
        VERIFY_BOXES(boxes);
        QVERIFY(l.dlg.Accepted);
    }
    // the server is back: an operator logs in without the program being started again
    QVERIFY2(srv.start(), qPrintable(srv.error()));
    ResetLoginState();
    {
        ShownLogin l;
        ScriptedBoxes boxes;
        TypeLogin(l.dlg, QStringLiteral("0001"), QStringLiteral("205713"));
        VERIFY_BOXES(boxes);
        QVERIFY(l.dlg.Accepted);
        QCOMPARE(db->count(QStringLiteral("OperateLog"), QStringLiteral("TypeNo='0401' and OpNo='0001'")), 1);
    }
    // No fixture is used here, so the test frees DM and clears the shared values itself.
    delete DM;
    DM = nullptr;
    ThisSoftNo.clear();
    ResetLoginState();
}

void TstDbFaults::unwritableFileRefusedAtStart_data()
{
    QTest::addColumn<QString>("file");
    // One row per database file, each made read-only in turn.
    QTest::newRow("main") << "LocDB/LocDB.db";
    QTest::newRow("hand-off") << "DBAccessStandradWeight/bangdan.db";
}

void TstDbFaults::unwritableFileRefusedAtStart()
{
    QFETCH(QString, file);
    TestStation st;
    TestDatabase main(TestDatabase::Kind::Main, DbKind::Sqlite, st.path(QStringLiteral("LocDB/LocDB.db")));
    TestDatabase handoff(TestDatabase::Kind::Handoff, DbKind::Sqlite,
                         st.path(QStringLiteral("DBAccessStandradWeight/bangdan.db")));
    QVERIFY(main.ok() && handoff.ok());
    // The settings file carries a station number and server values.
    st.writeText(QStringLiteral("LocPara.ini"),
                 QStringLiteral("[DB]\nServerName=127.0.0.1\nDatabaseName=weigh\nUserName=station\ndbtype=2\n"
                                "[ThisSoft]\nSoftNo=1\n"));
    const QString path = st.path(file);
    // Sets read permission for owner, group and others only, so no write bit remains.
    QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    ResetTermination();
    DM = new TDM();
    int dialogs = 0;
    // Both dialog screens are replaced by counters: a read-only file must end start-up before
    // either dialog is reached.
    Screens().connectDialog = [&] { ++dialogs; };
    Screens().thisParaDialog = [&] { ++dialogs; };
    ScriptedBoxes boxes;
    // The exact box names the read-only path, and its caption is checked below. Start-up ends with
    // the program terminated, no dialog shown and the main connection closed.
    boxes.expect(QStringLiteral("连接数据库失败。数据库文件不能写入：") + path + QStringLiteral("。\n文件为只读"));
    PubInit(nullptr);
    VERIFY_BOXES(boxes);
    QCOMPARE(boxes.requests().value(0).caption, QStringLiteral("错误"));
    QVERIFY(ApplicationTerminated());
    QCOMPARE(dialogs, 0);
    QVERIFY(!DM->mainConnect.connected());
    // The default screens and DM are put back by hand because no fixture is used.
    Screens() = StartupScreens();
    delete DM;
    DM = nullptr;
    ResetTermination();
}

QTEST_MAIN(TstDbFaults)
#include "tst_dbfaults.moc"
