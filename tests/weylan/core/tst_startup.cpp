// Start-up: which databases are opened, the questions asked when they cannot be, and when the
// program ends.
#include "platform/cipher/secu.h"
#include "tests/testkit/boxes.h"
#include "tests/testkit/station.h"
#include "tests/weylan/kit/weylankit.h"
#include "weylan/core/mdpublic.h"
#include "weylan/core/startup.h"
#include "weylan/core/unitdm.h"

#include <QtTest>

namespace {
// PubInit is expected to show these exact prompts. ScriptedBoxes expectations match on the text,
// so changing a wording breaks the tests that expect it.
const QString kAskCheck = QStringLiteral("无法连接中心数据库，您确定检查数据库的连接配置吗？");
const QString kAskOffline = QStringLiteral("无法连接中心服务器，您确定脱机运行吗？");
const QString kBadStation = QStringLiteral("本系统参数设置不正确，请稍后设置！");

// A station folder whose LocPara.ini points at the run's main database and whose files exist.
struct Station {
    TestStation st;
    std::unique_ptr<TestDatabase> main;
    std::unique_ptr<TestDatabase> handoff;
    // These counters are raised by the dialog hooks the constructor installs in place of the real
    // screens.
    int connectShown = 0;
    int thisParaShown = 0;

    Station(bool withMain = true, bool withHandoff = true)
    {
        // Shared globals are reset and DM is replaced by a fresh TDM, so each case starts with no
        // open connection. The main database is made with the run's backend; the hand-off database
        // is always SQLite at the default path. withMain false leaves main null, which sends
        // writeLocPara to its placeholder settings.
        ResetSharedValues();
        delete DM;
        DM = new TDM();
        if (withMain)
            main = std::make_unique<TestDatabase>(TestDatabase::Kind::Main, TestDatabase::backend(),
                                                  st.path(QStringLiteral("LocDB/LocDB.db")));
        if (withHandoff)
            handoff = std::make_unique<TestDatabase>(TestDatabase::Kind::Handoff, DbKind::Sqlite,
                                                     st.path(QStringLiteral("DBAccessStandradWeight/bangdan.db")));
        Screens().connectDialog = [this] { ++connectShown; };
        Screens().thisParaDialog = [this] { ++thisParaShown; };
    }
    ~Station()
    {
        // The default screens are restored before DM is deleted and nulled, so later cases see
        // neither this case's hooks nor its connections.
        Screens() = StartupScreens();
        delete DM;
        DM = nullptr;
        ResetSharedValues();
    }
    // LocPara.ini for the run's backend plus extra lines of [DB].
    void writeLocPara(const QString& extraDb = QString(), const QString& softNo = QStringLiteral("1"))
    {
        QString db = QStringLiteral("[DB]\n");
        // Only a server backend with a main database gets real server settings, with the password
        // passed through EncryStrDES and dbtype=1. Otherwise placeholder server values with
        // dbtype=2 are written, and the main database is found by path, LocDB/LocDB.db unless a
        // path line says otherwise.
        if (TestDatabase::backend() == DbKind::Postgres && main) {
            db += QStringLiteral("ServerName=%1\nDatabaseName=%2\nUserName=%3\nPassword=%4\ndbtype=1\n")
                      .arg(main->server(), main->catalog(), main->user(), EncryStrDES(main->password()));
        } else {
            db += QStringLiteral("ServerName=127.0.0.1\nDatabaseName=weigh\nUserName=station\nPassword=\ndbtype=2\n");
        }
        db += extraDb;
        // The [ThisSoft] values end up in ThisSoftNo, ThisSoftName, ThisSoftComm and ContactPhone.
        // An empty SoftNo marks the station as not set up.
        st.writeText(QStringLiteral("LocPara.ini"), db + QStringLiteral("\n[ThisSoft]\nSoftNo=") + softNo
                                                        + QStringLiteral("\nSoftName=1号磅房\nSoftComm=2\n联系电话=0571-1234\n"));
    }
};
}

class TstStartup : public QObject {
    Q_OBJECT
private slots:
    void normalStartOpensBothDatabases();
    void handoffDatabaseChoice_data();
    void handoffDatabaseChoice();
    void embeddedPathAndServerChoice();
    void missingIniAsksAndEnds();
    void connectionDialogConnectsBothDatabases();
    void offlineStartAndUnsetStation();
    void missingHandoffEndsSilently();
};

void TstStartup::normalStartOpensBothDatabases()
{
    Station s;
    QVERIFY2(s.main->ok(), qPrintable(s.main->error()));
    s.writeLocPara();
    ScriptedBoxes boxes;
    QString splashVersion;
    SplashHooks splash;
    // The hook captures the version text PubInit hands to the splash screen.
    splash.version = [&](const QString& text) { splashVersion = text; };
    PubInit(&splash);
    // No box was expected, so any prompt fails the case.
    VERIFY_BOXES(boxes);
    QVERIFY(!ApplicationTerminated());
    QVERIFY(DbConnected);
    QVERIFY(DM->mainConnect.connected());
    QVERIFY(DM->LocConnect.connected());
    QCOMPARE(DM->mainConnect.kind(), TestDatabase::backend());
    // The main target is the file path on SQLite. On a server it is a location ending in /catalog.
    if (TestDatabase::backend() == DbKind::Sqlite)
        QCOMPARE(DM->mainConnect.target(), s.st.path(QStringLiteral("LocDB/LocDB.db")));
    else
        QVERIFY(DM->mainConnect.target().endsWith('/' + s.main->catalog()));
    QCOMPARE(DM->LocConnect.target(), s.st.path(QStringLiteral("DBAccessStandradWeight/bangdan.db")));
    QCOMPARE(s.connectShown, 0);
    QCOMPARE(s.thisParaShown, 0);
    QCOMPARE(ThisSoftNo, QStringLiteral("1"));
    QCOMPARE(ThisSoftName, QStringLiteral("1号磅房"));
    QCOMPARE(ThisSoftComm, 2);
    QCOMPARE(ContactPhone, QStringLiteral("0571-1234"));
    // The version text starts with a blank.
    QCOMPARE(splashVersion, QStringLiteral(" VERSION v8.20"));
}

void TstStartup::handoffDatabaseChoice_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("expected");
    // A missing or empty pathvs falls back to the default hand-off file. A relative value with
    // backslashes resolves under the station folder with forward slashes.
    QTest::newRow("key missing") << QString() << QStringLiteral("DBAccessStandradWeight/bangdan.db");
    QTest::newRow("key empty") << QStringLiteral("pathvs=\n") << QStringLiteral("DBAccessStandradWeight/bangdan.db");
    QTest::newRow("relative") << QStringLiteral("pathvs=other\\h.db\n") << QStringLiteral("other/h.db");
}

void TstStartup::handoffDatabaseChoice()
{
    QFETCH(QString, line);
    QFETCH(QString, expected);
    Station s;
    // The file is created so the pathvs row finds it. A missing hand-off file ends the program, as
    // missingHandoffEndsSilently shows.
    TestDatabase other(TestDatabase::Kind::Handoff, DbKind::Sqlite, s.st.path(QStringLiteral("other/h.db")));
    s.writeLocPara(line);
    ScriptedBoxes boxes;
    PubInit(nullptr);
    VERIFY_BOXES(boxes);
    QVERIFY(DM->LocConnect.connected());
    QCOMPARE(DM->LocConnect.target(), s.st.path(expected));
}

void TstStartup::embeddedPathAndServerChoice()
{
    Station s;
    if (TestDatabase::backend() == DbKind::Sqlite) {
        // [DB] path names another embedded main database
        TestDatabase other(TestDatabase::Kind::Main, DbKind::Sqlite, s.st.path(QStringLiteral("data/main.db")));
        // On SQLite, a path line in [DB] chooses which embedded main file is opened.
        s.writeLocPara(QStringLiteral("path=data/main.db\n"));
        ScriptedBoxes boxes;
        PubInit(nullptr);
        VERIFY_BOXES(boxes);
        QCOMPARE(DM->mainConnect.target(), s.st.path(QStringLiteral("data/main.db")));
    } else {
        // the server is used; the embedded file setting is not
        s.writeLocPara(QStringLiteral("path=/nonexistent/main.db\n"));
        ScriptedBoxes boxes;
        PubInit(nullptr);
        VERIFY_BOXES(boxes);
        QCOMPARE(DM->mainConnect.kind(), DbKind::Postgres);
    }
}

void TstStartup::missingIniAsksAndEnds()
{
    // No main database and no LocPara.ini at all, so there is no server name to connect with.
    Station s(false, true);
    ScriptedBoxes boxes;
    // The prompts are expected in this order: declining the check, then declining offline running,
    // ends the program.
    boxes.expect(kAskCheck, Msg::No).expect(kAskOffline, Msg::No);
    PubInit(nullptr);
    VERIFY_BOXES(boxes);
    QCOMPARE(s.connectShown, 1); // no server name: the connection dialog came first
    // Without LocPara.ini the database type falls to "2".
    QCOMPARE(DbType, QStringLiteral("2"));
    QVERIFY(ApplicationTerminated());
    QCOMPARE(s.thisParaShown, 0);
    QVERIFY(!DM->mainConnect.connected());
    // the unreachable database was logged, and no empty database file was left behind
    QVERIFY(s.st.readFile(QStringLiteral("ErrorLog.txt")).contains("mdPublic=>ConnectDB"));
    // The failed connect must not leave an empty database file behind.
    QVERIFY(!s.st.exists(QStringLiteral("LocDB/LocDB.db")));
}

void TstStartup::connectionDialogConnectsBothDatabases()
{
    Station s(false, true);
    TestDatabase elsewhere; // the database the operator connects in the dialog
    s.writeLocPara(QStringLiteral("path=/nonexistent/main.db\n"));
    // The hook replaces the counter from the constructor. Answering Yes to kAskCheck opens this
    // dialog, which connects the database made above; PubInit must then also open the hand-off
    // database.
    Screens().connectDialog = [&] {
        ++s.connectShown;
        ConnectDB(elsewhere.connectionString());
    };
    ScriptedBoxes boxes;
    boxes.expect(kAskCheck, Msg::Yes);
    PubInit(nullptr);
    VERIFY_BOXES(boxes);
    QCOMPARE(s.connectShown, 1);
    QVERIFY(DbConnected);
    QVERIFY(DM->mainConnect.connected());
    QVERIFY(DM->LocConnect.connected()); // hand-off rows of this run are not lost
    QVERIFY(!ApplicationTerminated());
}

void TstStartup::offlineStartAndUnsetStation()
{
    Station s(false, true);
    // The empty SoftNo leaves the station unset, which brings up kBadStation after offline running
    // is accepted.
    s.writeLocPara(QStringLiteral("path=/nonexistent/main.db\n"), QString());
    ScriptedBoxes boxes;
    boxes.expect(kAskCheck, Msg::No).expect(kAskOffline, Msg::Yes).expect(kBadStation, Msg::Yes);
    PubInit(nullptr);
    VERIFY_BOXES(boxes);
    QVERIFY(!ApplicationTerminated());
    QVERIFY(!DbConnected);
    // Running offline leaves the hand-off database closed as well.
    QVERIFY(!DM->LocConnect.connected());
    QCOMPARE(s.thisParaShown, 1);
    // value(2) picks the third request, the kBadStation box. If fewer than three were made, it
    // gives an empty request and the compare fails.
    QCOMPARE(boxes.requests().value(2).caption, QStringLiteral("提示"));
}

void TstStartup::missingHandoffEndsSilently()
{
    // The main database exists, but the hand-off file does not.
    Station s(true, false);
    s.writeLocPara();
    ScriptedBoxes boxes;
    PubInit(nullptr);
    VERIFY_BOXES(boxes); // no message at all
    QVERIFY(ApplicationTerminated());
    const QString log = QString::fromUtf8(s.st.readFile(QStringLiteral("ErrorLog.txt")));
    // The log entry has fixed section headers, each followed by CRLF line ends.
    QVERIFY(log.contains(QStringLiteral("[出错函数]\r\nmdPublic->PubInit\r\n[错误分析]\r\n系统初始化数据库连接异常\r\n[异常信息]\r\n")));
    // The missing hand-off file is not created by the failed attempt.
    QVERIFY(!s.st.exists(QStringLiteral("DBAccessStandradWeight/bangdan.db")));
}

QTEST_MAIN(TstStartup)
#include "tst_startup.moc"
