// A writing program killed at random moments leaves its database whole, with every write it
// acknowledged.
#include "platform/db/connectionstring.h"
#include "platform/db/dataset.h"
#include "platform/db/sqltext.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

// One slot starts a writer process on one SQLite file twenty times, kills it each time, and checks
// the file after each kill.
class TstKillWriter : public QObject {
    Q_OBJECT
private slots:
    void killedWriterLosesNoAcknowledgedWrite();
};

void TstKillWriter::killedWriterLosesNoAcknowledgedWrite()
{
    QTemporaryDir tmp;
    const QString file = tmp.filePath(QStringLiteral("LocDB.db"));
    {
        QFile f(file);
        // Opening for writing creates the empty file that the connection then opens as a database.
        QVERIFY(f.open(QIODevice::WriteOnly)); // the layer never creates a database file
    }
    DbConnection c(QStringLiteral("check"));
    c.setConnectionString(ConnectionString::sqlite(file));
    c.open();
    Dataset d(&c, QStringLiteral("d"));
    // total holds a count n and the largest id last. The checks after each kill expect n to equal
    // the rows of acked and last their largest id.
    for (const char* sql : {"create table acked(id integer primary key, payload text)",
                            "create table total(n integer, last integer)", "insert into total values (0, 0)"}) {
        d.setSql(QString::fromLatin1(sql));
        d.execSql();
    }
    // The connection is closed, so during a round only the writer uses the file.
    c.close();

    const quint32 seed = QRandomGenerator::global()->generate();
    // The seed is logged, so the kill delays of a failing run can be reproduced.
    qInfo("seed %u", seed);
    QRandomGenerator rnd(seed);
    QList<qlonglong> acknowledged;
    for (int round = 0; round < 20; ++round) {
        QProcess writer;
        // DBKILLWRITER gives the writer program, which receives the database file as its only
        // argument.
        writer.start(QStringLiteral(DBKILLWRITER), {file});
        QVERIFY2(writer.waitForStarted(10000), qPrintable(writer.errorString()));
        // wait for the first acknowledged write, then kill at a random moment
        while (writer.bytesAvailable() == 0 && writer.state() == QProcess::Running)
            writer.waitForReadyRead(100);
        // The kill comes 0 to 199 ms after the first acknowledgement.
        QTest::qSleep(int(rnd.bounded(200)));
        writer.kill(); // SIGKILL
        QVERIFY(writer.waitForFinished(10000));
        QVERIFY2(writer.exitStatus() == QProcess::CrashExit,
                 qPrintable(QStringLiteral("round %1: the writer stopped by itself: ").arg(round)
                            + QString::fromLocal8Bit(writer.readAllStandardError())));
        const QList<QByteArray> lines = writer.readAllStandardOutput().split('\n');
        int acks = 0;
        for (const QByteArray& line : lines) {
            bool ok = false;
            // Lines that do not parse, such as the empty piece after the last newline, are
            // skipped. acknowledged grows over all rounds, so earlier ids are checked again every
            // round.
            const qlonglong id = line.trimmed().toLongLong(&ok);
            if (ok) {
                acknowledged << id;
                ++acks;
            }
        }
        QVERIFY2(acks > 0, qPrintable(QStringLiteral("round %1 acknowledged nothing").arg(round)));

        c.open();
        d.setSql(QStringLiteral("pragma integrity_check"));
        d.open();
        // integrity_check returns the single row "ok" for an undamaged file.
        QCOMPARE(d.field(0).asString(), QStringLiteral("ok"));
        d.setSql(QStringLiteral("select id from acked order by id"));
        d.open();
        QSet<qlonglong> stored;
        for (d.first(); !d.eof(); d.next())
            stored.insert(d.field(0).asInteger());
        for (qlonglong id : std::as_const(acknowledged))
            QVERIFY2(stored.contains(id), qPrintable(QStringLiteral("round %1: acknowledged id %2 is missing").arg(round).arg(id)));
        // every transaction whole: the total moved exactly once per stored row
        d.setSql(QStringLiteral("select n, last from total"));
        d.open();
        QCOMPARE(d.field(0).asInteger(), qlonglong(stored.size()));
        // An empty acked table expects last to be 0, the value inserted at setup.
        QCOMPARE(d.field(1).asInteger(), stored.isEmpty() ? 0 : *std::max_element(stored.begin(), stored.end()));
        c.close();
    }
}

QTEST_GUILESS_MAIN(TstKillWriter)
#include "tst_killwriter.moc"
