// The program itself on a station folder with the synthetic source: it photographs the
// announced weighings, keeps a second start from running, says so when it cannot make its lock,
// clears unfinished pictures of an earlier run, forwards on the port of its settings file, and
// shuts down in order on SIGTERM and SIGINT.
#include "tests/testkit/station.h"
#include "tests/testkit/testdb.h"
#include "vistrel/app/singleinstance.h"

#include <QProcess>
#include <QTcpServer>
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

// A port no one listens on now (the kernel's choice), for the program's forwarding.
quint16 freePort()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::Any, 0) ? probe.serverPort() : 0;
}

bool portInUse(quint16 port)
{
    QTcpServer probe;
    return !probe.listen(QHostAddress::Any, port);
}

struct DemoStation {
    TestStation st;
    TestDatabase db{TestDatabase::Kind::Handoff, DbKind::Sqlite, st.path(QStringLiteral("DBAccessStandradWeight/bangdan.db"))};
    quint16 port = freePort();
    DemoStation()
    {
        QFile::copy(QStringLiteral(VISTREL_EXE), st.path(QStringLiteral("Vistrel")));
        st.writeText(QStringLiteral("Vistrel.ini"),
                     QStringLiteral("[Capture]\r\nSource=synthetic\r\n[Settings]\r\nTransmitPort=%1\r\n").arg(port));
        QDir().mkpath(st.path(QStringLiteral("Photo")));
    }
    QString trace() const { return QString::fromUtf8(st.readFile(QStringLiteral("Vistrel.log"))); }
    // What went wrong, for a failed check: the forwarding port may have been taken meanwhile.
    QByteArray why() const
    {
        return QStringLiteral("photos: %1\nforwarding port %2\ntrace log:\n%3")
            .arg(photos().join(' '))
            .arg(port)
            .arg(trace())
            .toUtf8();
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
    void lockThatCannotBeMadeIsShownAndFails();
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

void TstVistrelProcess::lockThatCannotBeMadeIsShownAndFails()
{
    // Not another companion holding the lock: the lock file cannot be made at all (a folder
    // stands in its place). The program says so in a box and ends with a failure status.
    DemoStation s;
    QVERIFY(QDir().mkpath(s.st.path(QStringLiteral("Vistrel.lock"))));
    s.db.exec(QStringLiteral("insert into tab_curbangdan(SN) values('202601020000011')"));
    Running run;
    startIn(s.st, run.p);
    QVERIFY(run.p.waitForStarted());
    QVERIFY2(QTest::qWaitFor([&] { return s.trace().contains(QStringLiteral("Vistrel.lock")); }, 20000),
             qPrintable(s.trace()));
    // The box waits for someone; nothing else runs meanwhile.
    QVERIFY(!run.p.waitForFinished(1000));
    QVERIFY(s.photos().isEmpty());
    QCOMPARE(s.db.count(QStringLiteral("tab_curbangdan")), 2);
    // A stop closes the box; the start still counts as failed.
    run.p.terminate();
    QVERIFY(run.p.waitForFinished(20000));
    QCOMPARE(run.p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(run.p.exitCode(), 1);
}

void TstVistrelProcess::photographsAndStopsOnSigterm()
{
    DemoStation s;
    // Pictures an earlier run left unfinished under their temporary names go at the start; other
    // files stay.
    const QString stray = QStringLiteral("Photo/.202601020000010_20260102080000_1.jpg.part");
    s.st.writeFile(stray, "half a picture");
    s.st.writeFile(QStringLiteral("Photo/notes.part"), "kept");
    Running first;
    startIn(s.st, first.p);
    QVERIFY(first.p.waitForStarted());
    // Rows A (the sentinel), B, C: B and then C are photographed on every channel and deleted.
    s.db.exec(QStringLiteral("insert into tab_curbangdan(SN) values('202601020000011')"));
    s.db.exec(QStringLiteral("insert into tab_curbangdan(SN) values('202601020000012')"));
    QVERIFY2(QTest::qWaitFor([&] { return s.photos().size() == 8; }, 20000), s.why().constData());
    QVERIFY(!s.st.exists(stray));
    QVERIFY(s.st.exists(QStringLiteral("Photo/notes.part")));
    // The forwarding port is the one of the settings file.
    QVERIFY2(portInUse(s.port), s.why().constData());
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
    // A second start in the same folder leaves quietly; the first keeps running, and what it
    // may be writing is not touched.
    s.st.writeFile(stray, "being written");
    QProcess second;
    startIn(s.st, second);
    QVERIFY(second.waitForFinished(20000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(first.p.state(), QProcess::Running);
    QVERIFY(s.st.exists(stray));
    QVERIFY(!s.st.exists(QStringLiteral("ColorSaveFile.dat")));
    // SIGTERM closes the dialog in its order: the settings file is written.
    first.p.terminate();
    QVERIFY(first.p.waitForFinished(20000));
    QCOMPARE(first.p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(first.p.exitCode(), 0);
    QCOMPARE(s.st.readFile(QStringLiteral("ColorSaveFile.dat")).size(), 200);
    QVERIFY(!portInUse(s.port));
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
    QVERIFY2(s.waitForOnePass(QStringLiteral("202601030000011")), s.why().constData());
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
