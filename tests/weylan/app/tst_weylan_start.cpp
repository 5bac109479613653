// The program itself: a start-up that must end the program really ends the process, before any
// window waits for a person; a start announces the weighings the last run left waiting.
#include "tests/testkit/station.h"
#include "tests/testkit/testdb.h"

#include <QProcess>
#include <QSysInfo>
#include <QtTest>

class TstWeylanStart : public QObject {
    Q_OBJECT
private slots:
    void endsWhenTheHandoffDatabaseIsMissing();
    void announcesWhatTheLastRunLeftWaiting();
};

void TstWeylanStart::endsWhenTheHandoffDatabaseIsMissing()
{
    TestStation st;
    TestDatabase main(TestDatabase::Kind::Main, DbKind::Sqlite, st.path(QStringLiteral("LocDB/LocDB.db")));
    QVERIFY2(main.ok(), qPrintable(main.error()));
    st.copyFromRepo(QStringLiteral("LocPara.ini"));
    st.copyFromRepo(QStringLiteral("ConfigFile.ini"));
    // the program's folder is the station folder
    QVERIFY(QFile::copy(QStringLiteral(WEYLAN_EXE), st.path(QStringLiteral("Weylan"))));
    QProcess p;
    p.setWorkingDirectory(st.dir());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.start(st.path(QStringLiteral("Weylan")), {});
    QVERIFY(p.waitForStarted());
    const bool ended = p.waitForFinished(30000);
    if (!ended)
        p.kill();
    QVERIFY2(ended, "the program kept running after start-up failed");
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    const QString log = QString::fromUtf8(st.readFile(QStringLiteral("ErrorLog.txt")));
    QVERIFY(log.contains(QStringLiteral("mdPublic->PubInit")));
    QVERIFY(!st.exists(QStringLiteral("DBAccessStandradWeight/bangdan.db")));
}

// The last run ended between saving a weighing and announcing it: the next start announces it
// (before the login waits for the operator); another station's announcement is left to it.
void TstWeylanStart::announcesWhatTheLastRunLeftWaiting()
{
    TestStation st;
    TestDatabase main(TestDatabase::Kind::Main, DbKind::Sqlite, st.path(QStringLiteral("LocDB/LocDB.db")));
    QVERIFY2(main.ok(), qPrintable(main.error()));
    TestDatabase handoff(TestDatabase::Kind::Handoff, DbKind::Sqlite, st.path(QStringLiteral("DBAccessStandradWeight/bangdan.db")));
    QVERIFY2(handoff.ok(), qPrintable(handoff.error()));
    st.copyFromRepo(QStringLiteral("LocPara.ini"));
    st.copyFromRepo(QStringLiteral("ConfigFile.ini"));
    QVERIFY(QFile::copy(QStringLiteral(WEYLAN_EXE), st.path(QStringLiteral("Weylan"))));
    // this station: the host and the program's folder
    const QString here = QSysInfo::machineHostName() + QLatin1Char(':') + QFileInfo(st.dir()).canonicalFilePath() + QLatin1Char('/');
    QVERIFY(main.exec(QStringLiteral("insert into announce_outbox(SN, Station) values ('202403150000011', '%1')").arg(here)));
    QVERIFY(main.exec(QStringLiteral("insert into announce_outbox(SN, Station) values ('202403150000022', 'other-host:/station/')")));

    QProcess p;
    p.setWorkingDirectory(st.dir());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.start(st.path(QStringLiteral("Weylan")), {});
    QVERIFY(p.waitForStarted());
    // the login then waits for a person: the program is stopped once the row is there and its
    // record in the outbox is gone (the delivery removes it after writing the row)
    bool announced = false, settled = false;
    for (int i = 0; i < 600 && !settled && p.state() == QProcess::Running; ++i) {
        p.waitForFinished(100);
        announced = handoff.count(QStringLiteral("tab_curbangdan"), QStringLiteral("SN='202403150000011'")) == 1;
        settled = announced && main.count(QStringLiteral("announce_outbox")) == 1;
    }
    p.kill();
    p.waitForFinished();
    QVERIFY2(announced, qPrintable(QString::fromUtf8(st.readFile(QStringLiteral("ErrorLog.txt")))));
    QCOMPARE(main.count(QStringLiteral("announce_outbox")), 1);
    QCOMPARE(main.scalar(QStringLiteral("select SN from announce_outbox")), QStringLiteral("202403150000022"));
    QCOMPARE(handoff.count(QStringLiteral("tab_curbangdan"), QStringLiteral("SN='202403150000022'")), 0);
}

QTEST_GUILESS_MAIN(TstWeylanStart)
#include "tst_weylan_start.moc"
