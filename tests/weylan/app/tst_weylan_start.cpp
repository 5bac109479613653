// The program itself: a start-up that must end the program really ends the process, before any
// window waits for a person.
#include "tests/testkit/station.h"
#include "tests/testkit/testdb.h"

#include <QProcess>
#include <QtTest>

class TstWeylanStart : public QObject {
    Q_OBJECT
private slots:
    void endsWhenTheHandoffDatabaseIsMissing();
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

QTEST_GUILESS_MAIN(TstWeylanStart)
#include "tst_weylan_start.moc"
