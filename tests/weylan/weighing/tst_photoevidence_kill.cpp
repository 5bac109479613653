// A station weighing with the video companion running, its weighing program killed at random
// moments and started again, round after round (the companion killed and started again now and
// then too): every weighing acknowledged to the operator gets its photographs, and a picture
// column of a ticket never changes once it holds a picture; it holds the first picture taken.
#include "platform/base/handoff.h"
#include "platform/db/connectionstring.h"
#include "platform/db/dbconnection.h"
#include "tests/testkit/station.h"
#include "tests/testkit/testdb.h"
#include "weylan/weighing/announcementoutbox.h"
#include "weylan/weighing/photoimport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTcpServer>
#include <QtTest>

namespace {
// A process that is killed if the test leaves it running.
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

quint16 freePort()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

const QString kStation = QStringLiteral("station 1");
}

class TstPhotoEvidenceKill : public QObject {
    Q_OBJECT
private slots:
    void killedStationKeepsTheFirstPhotosOfEveryWeighing();

private:
    void startCompanion(Running& r);
    // Reads the picture columns of every ticket; fails the test when one that held a picture
    // holds another one (or none) now.
    void checkColumns(DbConnection& main);

    TestStation* m_st = nullptr;
    QHash<QString, QByteArray> m_seen; // "ticket/column" -> hash of the picture first seen there
};

void TstPhotoEvidenceKill::startCompanion(Running& r)
{
    r.p.setWorkingDirectory(m_st->dir());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    r.p.setProcessEnvironment(env);
    r.p.setProcessChannelMode(QProcess::ForwardedChannels);
    r.p.start(m_st->path(QStringLiteral("Vistrel")), {});
}

void TstPhotoEvidenceKill::checkColumns(DbConnection& main)
{
    QSqlQuery q(main.db());
    QVERIFY(q.exec(QStringLiteral("select 磅单号, 图片1, 图片2, 图片3, 图片4, 图片5, 图片6, 图片7, 图片8 from DICT_CZJL_first")));
    while (q.next()) {
        for (int c = 1; c <= 8; ++c) {
            const QString key = q.value(0).toString() + QStringLiteral("/图片") + QString::number(c);
            const QByteArray picture = q.value(c).toByteArray();
            const QByteArray hash =
                picture.isEmpty() ? QByteArray() : QCryptographicHash::hash(picture, QCryptographicHash::Sha1).toHex();
            const auto seen = m_seen.constFind(key);
            if (seen == m_seen.cend()) {
                if (!hash.isEmpty())
                    m_seen.insert(key, hash);
                continue;
            }
            QVERIFY2(hash == *seen, qPrintable(QStringLiteral("%1 held picture %2, now %3").arg(key, QString::fromLatin1(*seen),
                                                                                               hash.isEmpty() ? QStringLiteral("none")
                                                                                                              : QString::fromLatin1(hash))));
        }
    }
}

void TstPhotoEvidenceKill::killedStationKeepsTheFirstPhotosOfEveryWeighing()
{
    TestStation st;
    m_st = &st;
    m_seen.clear();
    TestDatabase db;
    QVERIFY2(db.ok(), qPrintable(db.error()));
    QVERIFY(db.exec(QStringLiteral("update InforCode set Infor='1' where Code='0415'")));
    TestDatabase handoffDb(TestDatabase::Kind::Handoff, DbKind::Sqlite, st.path(QStringLiteral("DBAccessStandradWeight/bangdan.db")));
    QVERIFY2(handoffDb.ok(), qPrintable(handoffDb.error()));
    QVERIFY(QFile::copy(QStringLiteral(VISTREL_EXE), st.path(QStringLiteral("Vistrel"))));
    st.writeText(QStringLiteral("Vistrel.ini"),
                 QStringLiteral("[Capture]\r\nSource=synthetic\r\n[Settings]\r\nTransmitPort=%1\r\n").arg(freePort()));
    for (const char* folder : {"Photo", "photobf"})
        QVERIFY(QDir().mkpath(st.path(QString::fromLatin1(folder))));
    DbConnection main(QStringLiteral("main"));
    main.setConnectionString(db.connectionString());
    main.open();

    const quint32 seed = QRandomGenerator::global()->generate();
    qInfo("seed %u", seed);
    QRandomGenerator rnd(seed);
    Running companion;
    startCompanion(companion);
    QVERIFY(companion.p.waitForStarted(10000));

    QSet<QString> acknowledged;
    const int rounds = 15;
    int companionKills = 0;
    for (int round = 0; round < rounds; ++round) {
        Running saver;
        // a save every 600 ms, with the weighing screen's import and delivery in between
        saver.p.start(QStringLiteral(TICKETSAVE_STATION), {db.connectionString(), handoffDb.file(), st.dir(), QStringLiteral("1"),
                                                           QStringLiteral("0"), QStringLiteral("600")});
        QVERIFY2(saver.p.waitForStarted(10000), qPrintable(saver.p.errorString()));
        while (saver.p.bytesAvailable() == 0 && saver.p.state() == QProcess::Running)
            saver.p.waitForReadyRead(100);
        QTest::qWait(int(rnd.bounded(2500)));
        if (round % 4 == 3) {
            // the companion goes down at a random moment of its passes, and comes back
            companion.p.kill();
            QVERIFY(companion.p.waitForFinished(10000));
            ++companionKills;
            startCompanion(companion);
            QVERIFY(companion.p.waitForStarted(10000));
            QTest::qWait(int(rnd.bounded(1500)));
        }
        saver.p.kill(); // SIGKILL
        QVERIFY(saver.p.waitForFinished(10000));
        QVERIFY2(saver.p.exitStatus() == QProcess::CrashExit,
                 qPrintable(QStringLiteral("round %1: the station stopped by itself: ").arg(round)
                            + QString::fromLocal8Bit(saver.p.readAllStandardError())));
        QList<QByteArray> lines = saver.p.readAllStandardOutput().split('\n');
        lines.removeLast(); // a line cut off by the kill was not acknowledged
        for (const QByteArray& line : std::as_const(lines))
            acknowledged.insert(QString::fromUtf8(line.trimmed()));
        checkColumns(main);
        if (QTest::currentTestFailed())
            return;
    }

    // The weighing program started again: what waits is announced, and the weighing screen
    // imports the photographs as they come.
    DbConnection handoff(QStringLiteral("handoff"));
    handoff.setConnectionString(ConnectionString::sqlite(handoffDb.file(), false));
    AnnouncementOutbox::forgetDeliveries();
    const AnnouncementOutbox::Delivery d = AnnouncementOutbox(main, &handoff, kStation).deliver();
    QCOMPARE(d.problem, QString());
    PhotoImport import(main);
    // the columns of the phase of an SN ("<ticket><phase>")
    auto columnsOf = [](const QString& sn) {
        const int first = sn.endsWith(QLatin1Char('2')) ? 5 : 1;
        QStringList l;
        for (int c = first; c < first + 4; ++c)
            l << QStringLiteral("/图片%1").arg(c);
        return l;
    };
    auto missing = [&] {
        QStringList out;
        for (const QString& sn : std::as_const(acknowledged))
            for (const QString& column : columnsOf(sn))
                if (!m_seen.contains(sn.chopped(1) + column))
                    out << sn.chopped(1) + column;
        return out;
    };
    // one weighing a second at most, each announced again perhaps several times
    for (int i = 0; i < 240 && !missing().isEmpty(); ++i) {
        QTest::qWait(500);
        (void)import.tick();
        checkColumns(main);
        if (QTest::currentTestFailed())
            return;
    }
    for (int i = 0; i < 4; ++i) { // what came late: imported, and set apart
        QTest::qWait(500);
        (void)import.tick();
    }
    checkColumns(main);
    QVERIFY2(missing().isEmpty(), qPrintable(QStringLiteral("acknowledged weighings without their photographs: ")
                                             + missing().join(QLatin1Char(' '))));

    // Each column holds the first picture taken for it: of the files kept for that weighing and
    // camera (imported, and later ones set apart), the one with the earliest time in its name.
    QHash<QString, QString> earliest; // "<SN>_<camera>" -> path
    for (const QString& folder : {QStringLiteral("photobf"), QStringLiteral("photobf/later")}) {
        const QStringList names = QDir(st.path(folder)).entryList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name);
        for (const QString& name : names) {
            const std::optional<Handoff::Snapshot> s = Handoff::parseSnapshotFileName(name.section(QLatin1Char('.'), 0, 0).section(QLatin1Char('_'), 0, 2) + QStringLiteral(".jpg"));
            if (!s)
                continue;
            const QString key = s->ticketNo + QString::number(s->phase) + QLatin1Char('_') + QString::number(s->channel);
            const QString path = st.path(folder + QLatin1Char('/') + name);
            const QString stamp = name.section(QLatin1Char('_'), 1, 1);
            if (!earliest.contains(key) || stamp < QFileInfo(earliest[key]).fileName().section(QLatin1Char('_'), 1, 1))
                earliest[key] = path;
        }
    }
    int checked = 0;
    for (auto it = m_seen.cbegin(); it != m_seen.cend(); ++it) {
        const QString ticket = it.key().section(QLatin1Char('/'), 0, 0);
        const int column = it.key().section(QLatin1Char('/'), 1, 1).mid(2).toInt();
        const QString key = ticket + (column > 4 ? QStringLiteral("2_") : QStringLiteral("1_")) + QString::number((column - 1) % 4);
        QVERIFY2(earliest.contains(key), qPrintable(QStringLiteral("no file kept for %1").arg(it.key())));
        QFile f(earliest[key]);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY2(QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1).toHex() == it.value(),
                 qPrintable(QStringLiteral("%1 does not hold the first picture taken, %2").arg(it.key(), earliest[key])));
        ++checked;
    }
    const int later = int(QDir(st.path(QStringLiteral("photobf/later"))).entryList(QDir::Files).size());
    const int again = int(QString::fromUtf8(st.readFile(QStringLiteral("Vistrel.log"))).count(QStringLiteral("deleted without new pictures")));
    qInfo("%d weighings acknowledged in %d rounds (%d kills of the companion); %d announced again and not photographed again; "
          "%d pictures checked, %d later pictures set apart",
          int(acknowledged.size()), rounds, companionKills, again, checked, later);
    companion.p.terminate();
    QVERIFY(companion.p.waitForFinished(20000));
}

QTEST_GUILESS_MAIN(TstPhotoEvidenceKill)
#include "tst_photoevidence_kill.moc"
