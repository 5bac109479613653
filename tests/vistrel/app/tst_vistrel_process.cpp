// The program itself on a station folder with the synthetic source: it photographs the
// announced weighings, keeps a second start from running, and shuts down in order on SIGTERM
// and SIGINT.
#include "tests/testkit/station.h"
#include "tests/testkit/testdb.h"
#include "vistrel/app/singleinstance.h"

#include <QProcess>
#include <QtTest>
#include <csignal>

namespace {
// A Vistrel process that is killed if a test leaves it running.
struct Running {
    QProcess p;
    ~Running()
    {
        if (p.state() != QProcess::NotRunning) {
            p.kill();
            p.waitForFinished(5000);
        }
    }
};

void startIn(const TestStation& st, QProcess& p)
{
    p.setWorkingDirectory(st.dir());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(st.path(QStringLiteral("Vistrel")), {});
}

struct DemoStation {
    TestStation st;
    TestDatabase db{TestDatabase::Kind::Handoff, DbKind::Sqlite, st.path(QStringLiteral("DBAccessStandradWeight/bangdan.db"))};
    DemoStation()
    {
        QFile::copy(QStringLiteral(VISTREL_EXE), st.path(QStringLiteral("Vistrel")));
        st.writeText(QStringLiteral("Vistrel.ini"), QStringLiteral("[Capture]\r\nSource=synthetic\r\n"));
        QDir().mkpath(st.path(QStringLiteral("Photo")));
    }
    QStringList photos() const
    {
        return QDir(st.path(QStringLiteral("Photo"))).entryList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name);
    }
    // Waits until the program photographed one weighing (so it has come up).
    bool waitForOnePass(const QString& sn)
    {
        db.exec(QStringLiteral("insert into tab_curbangdan(SN) values('%1')").arg(sn));
        return QTest::qWaitFor([&] { return photos().filter(sn + '_').size() == 4; }, 20000);
    }
};
}

class TstVistrelProcess : public QObject {
    Q_OBJECT
private slots:
    void lockIsExclusive();
    void photographsAndStopsOnSigterm();
    void sigintAlsoClosesInOrder();
};

void TstVistrelProcess::lockIsExclusive()
{
    TestStation st;
    const QString file = st.path(QStringLiteral("Vistrel.lock"));
    {
        SingleInstance first(file);
        QVERIFY(first.acquire());
        SingleInstance second(file);
        QVERIFY(!second.acquire());
    }
    SingleInstance third(file);
    QVERIFY(third.acquire()); // released with its holder
}

void TstVistrelProcess::photographsAndStopsOnSigterm()
{
    DemoStation s;
    Running first;
    startIn(s.st, first.p);
    QVERIFY(first.p.waitForStarted());
    // Rows A (the sentinel), B, C: B and then C are photographed on every channel and deleted.
    s.db.exec(QStringLiteral("insert into tab_curbangdan(SN) values('202601020000011')"));
    s.db.exec(QStringLiteral("insert into tab_curbangdan(SN) values('202601020000012')"));
    QVERIFY2(QTest::qWaitFor([&] { return s.photos().size() == 8; }, 20000), qPrintable(s.photos().join(' ')));
    QTRY_COMPARE_WITH_TIMEOUT(s.db.count(QStringLiteral("tab_curbangdan")), 1, 10000);
    QCOMPARE(s.db.scalar(QStringLiteral("select SN from tab_curbangdan")), QStringLiteral("0"));
    const QStringList photos = s.photos();
    for (int i = 0; i < 8; ++i) {
        const QString& n = photos[i];
        QCOMPARE(n.left(15), QString::fromLatin1(i < 4 ? "202601020000011" : "202601020000012"));
        QCOMPARE(n.size(), 36);
        QCOMPARE(n.at(31), QChar('0' + i % 4));
        QVERIFY(n.endsWith(QStringLiteral(".jpg")));
    }
    // A second start in the same folder leaves quietly; the first keeps running.
    QProcess second;
    startIn(s.st, second);
    QVERIFY(second.waitForFinished(20000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(first.p.state(), QProcess::Running);
    QVERIFY(!s.st.exists(QStringLiteral("ColorSaveFile.dat")));
    // SIGTERM closes the dialog in its order: the settings file is written.
    first.p.terminate();
    QVERIFY(first.p.waitForFinished(20000));
    QCOMPARE(first.p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(first.p.exitCode(), 0);
    QCOMPARE(s.st.readFile(QStringLiteral("ColorSaveFile.dat")).size(), 200);
    SingleInstance after(s.st.path(QStringLiteral("Vistrel.lock")));
    QVERIFY(after.acquire());
}

void TstVistrelProcess::sigintAlsoClosesInOrder()
{
    DemoStation s;
    // Bytes 4 to 7 hold something: they are kept.
    QByteArray settings(200, '\0');
    settings[4] = 'V';
    settings[40] = char(99); // channel 0 brightness
    s.st.writeFile(QStringLiteral("ColorSaveFile.dat"), settings);
    Running run;
    startIn(s.st, run.p);
    QVERIFY(run.p.waitForStarted());
    QVERIFY(s.waitForOnePass(QStringLiteral("202601030000011")));
    ::kill(pid_t(run.p.processId()), SIGINT);
    QVERIFY(run.p.waitForFinished(20000));
    QCOMPARE(run.p.exitStatus(), QProcess::NormalExit);
    const QByteArray back = s.st.readFile(QStringLiteral("ColorSaveFile.dat"));
    QCOMPARE(back.size(), 200);
    QCOMPARE(back.at(4), 'V');
    QCOMPARE(int(back.at(40)), 99);
}

QTEST_GUILESS_MAIN(TstVistrelProcess)
#include "tst_vistrel_process.moc"
