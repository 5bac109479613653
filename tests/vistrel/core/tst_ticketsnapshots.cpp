// The snapshot rules over a real hand-off database: which row is photographed, how the
// pictures are named, what is deleted, and how database errors are shown.
#include "platform/db/connectionstring.h"
#include "platform/db/dbconnection.h"
#include "tests/testkit/boxes.h"
#include "tests/testkit/station.h"
#include "tests/testkit/testdb.h"
#include "schema/schema.h"
#include "vistrel/core/snapshotrecord.h"
#include "vistrel/core/ticketsnapshots.h"
#include "vistrel/core/tracelog.h"

#include <QSqlQuery>

#include <QtTest>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {
const QDateTime kTime(QDate(2026, 3, 1), QTime(8, 9, 10));

// A station with a hand-off database (sentinel row "0" first) and a camera that records what
// it was asked to save.
struct Fixture {
    TestStation st;
    TestDatabase db{TestDatabase::Kind::Handoff, DbKind::Sqlite, st.path(QStringLiteral("DBAccessStandradWeight/bangdan.db"))};
    DbConnection conn{QStringLiteral("snapshots-test")};
    QStringList saved;   // file names (without folder) in the order saved
    QStringList boxes;
    std::function<void()> duringBox;
    int workingChannels = 0xF; // mask of channels with a picture
    QSet<int> failing;         // channels whose pictures cannot be written
    QSet<QString> failingSn;   // weighings whose pictures cannot be written
    int failingErrno = 0;      // the system's error number of those failures
    bool writeFiles = false;   // the pictures go to the photo folder (else they are only named)
    QStringList attempts;      // SN of every picture asked for
    TicketSnapshots::SaveFn saveFn = [this](int ch, const QString& path, QString* error, int* errnum) {
        const QString name = QFileInfo(path).fileName();
        attempts << name.left(name.lastIndexOf(QLatin1Char('_'), -7));
        if (failing.contains(ch) || failingSn.contains(attempts.last())) {
            *error = failingErrno ? QString::fromLocal8Bit(std::strerror(failingErrno)) : QStringLiteral("disk full");
            *errnum = failingErrno;
            return false;
        }
        if (writeFiles) {
            // As the camera writes: a temporary name first, renamed when complete.
            QFile f(QFileInfo(path).absolutePath() + QStringLiteral("/.") + name + QStringLiteral(".part"));
            if (!f.open(QIODevice::WriteOnly) || f.write("jpeg") != 4 || !f.rename(path)) {
                *error = f.errorString();
                return false;
            }
        }
        saved << name;
        return true;
    };
    TicketSnapshots::NoticeFn noticeFn = [this](const QString& text) {
        boxes << text;
        if (duringBox)
            duringBox();
    };
    TicketSnapshots::WorkingFn workingFn = [this](int ch) { return (workingChannels >> ch) & 1; };
    TicketSnapshots snaps{&conn, saveFn, noticeFn, workingFn};
    PinnedClock clock{kTime};

    Fixture()
    {
        TraceLog::reset();
        conn.setConnectionString(ConnectionString::sqlite(db.file()));
        QDir().mkpath(st.path(QStringLiteral("Photo")));
    }
    // The program started again on the station: what the last run held in memory is gone.
    void restart() { snaps = TicketSnapshots(&conn, saveFn, noticeFn, workingFn); }
    // Polls and passes as the timers run them.
    void run(int rounds)
    {
        for (int i = 0; i < rounds; ++i) {
            snaps.poll();
            snaps.pass();
        }
    }
    void insert(const QString& sn) const
    {
        db.exec(QStringLiteral("insert into tab_curbangdan(SN) values('%1')").arg(sn));
    }
    // The disk refuses every picture from now on; `sn` is announced and tried once.
    void announceOnAFullDisk(const QString& sn)
    {
        failingErrno = ENOSPC;
        failing = {0, 1, 2, 3};
        insert(sn);
        run(1);
    }
    // The SNs in the table, in insertion order ("<null>" for a null SN).
    QString rows() const
    {
        return db.scalar(QStringLiteral(
            "select group_concat(s, ',') from (select coalesce(SN, '<null>') as s from tab_curbangdan order by id)"));
    }
    QString trace() const
    {
        QFile f(TraceLog::fileName());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    static QStringList names(const QString& sn, const QList<int>& channels = {0, 1, 2, 3})
    {
        QStringList l;
        for (int c : channels)
            l << QStringLiteral("%1_20260301080910_%2.jpg").arg(sn).arg(c);
        return l;
    }
};
}

class TstTicketSnapshots : public QObject {
    Q_OBJECT
private slots:
    void fileNameLayout();
    void nothingDueWithoutASecondRow_data();
    void nothingDueWithoutASecondRow();
    void rowsAbcPhotographBAndCAndKeepA();
    void rowWithoutSnIsPhotographedDeletedAndTraced_data();
    void rowWithoutSnIsPhotographedDeletedAndTraced();
    void clearedChannelIsLeftOut();
    void theSaverHearsOfEachSetsChannelsBeforehand();
    void rowGoneBeforeThePassStillEndsIt();
    void firstRowIsNeverDeleted();
    void manualSnapshot();
    void databaseErrorsOneBoxAtATime();
    void passErrorClearsPendingAfterThePictures();
    void unsafeSnIsDeletedWithoutAPicture_data();
    void unsafeSnIsDeletedWithoutAPicture();
    void placeholderInSnIsTakenLiterally();
    void noWorkingChannelKeepsTheRow();
    void channelWithoutPictureIsLeftOut();
    void failedWriteKeepsTheRowAndRetriesOnlyThatChannel();
    void undeletableRowsArePhotographedOnceEach();
    void snTooLongForAFileNameDoesNotHoldUpLaterRows_data();
    void snTooLongForAFileNameDoesNotHoldUpLaterRows();
    void waitingRowDoesNotHoldUpLaterRows_data();
    void waitingRowDoesNotHoldUpLaterRows();
    void strayTemporariesAreRemoved();
    void weighingAnnouncedAgainIsNotPhotographedAgain_data();
    void weighingAnnouncedAgainIsNotPhotographedAgain();
    void weighingsAnnouncedAgainDoNotHoldUpANewOne();
    void channelThatWroteItsPictureIsNotAskedAgain();
    void picturesTakenBeforeARestartAreNotTakenAgain();
    void handoffFileMadeAgainIsReadAtItsPath();
    void recordThatCannotBeWrittenIsShownOnce();
    void diskRefusingPicturesKeepsTheRowsUntilThereIsRoom_data();
    void diskRefusingPicturesKeepsTheRowsUntilThereIsRoom();
    void rowThatCanNeverBePhotographedIsStillGivenUpAfterTheDiskWait();
    void clockSetBackDoesNotHoldTheDiskRetries();
};

void TstTicketSnapshots::fileNameLayout()
{
    TestStation st;
    const QString path = TicketSnapshots::snapshotPath(QStringLiteral("202603010000121"), kTime, 2);
    QCOMPARE(path, st.path(QStringLiteral("Photo/202603010000121_20260301080910_2.jpg")));
    // The weighing program reads the name at fixed places.
    const QString name = QFileInfo(path).fileName();
    QCOMPARE(name.mid(0, 14), QStringLiteral("20260301000012"));
    QCOMPARE(name.at(14), QChar('1'));
    QCOMPARE(name.at(15), QChar('_'));
    QCOMPARE(name.mid(16, 14), QStringLiteral("20260301080910"));
    QCOMPARE(name.at(30), QChar('_'));
    QCOMPARE(name.at(31), QChar('2'));
    QCOMPARE(name.mid(32), QStringLiteral(".jpg"));
}

void TstTicketSnapshots::nothingDueWithoutASecondRow_data()
{
    QTest::addColumn<bool>("empty");
    QTest::newRow("empty table") << true;
    QTest::newRow("sentinel only") << false;
}

void TstTicketSnapshots::nothingDueWithoutASecondRow()
{
    QFETCH(bool, empty);
    Fixture f;
    if (empty)
        f.db.exec(QStringLiteral("delete from tab_curbangdan"));
    const QString before = f.rows();
    for (int i = 0; i < 10; ++i) {
        f.snaps.poll();
        QVERIFY(!f.snaps.pending());
        f.snaps.pass();
    }
    QVERIFY(f.saved.isEmpty());
    QCOMPARE(f.rows(), before);
    QVERIFY(f.boxes.isEmpty());
    // The poll goes on: a second row appearing later is found.
    if (empty)
        f.insert(QStringLiteral("A"));
    f.insert(QStringLiteral("B"));
    f.snaps.poll();
    QVERIFY(f.snaps.pending());
    QCOMPARE(f.snaps.currentSn(), QStringLiteral("B"));
}

void TstTicketSnapshots::rowsAbcPhotographBAndCAndKeepA()
{
    Fixture f;
    f.insert(QStringLiteral("B"));
    f.insert(QStringLiteral("C"));
    f.snaps.pass(); // nothing due yet
    QVERIFY(f.saved.isEmpty());
    f.snaps.poll();
    QCOMPARE(f.snaps.currentSn(), QStringLiteral("B"));
    QVERIFY(f.snaps.pending());
    f.snaps.poll(); // a second poll before the pass changes nothing
    f.snaps.pass();
    QVERIFY(!f.snaps.pending());
    QCOMPARE(f.saved, Fixture::names(QStringLiteral("B")));
    QCOMPARE(f.rows(), QStringLiteral("0,C"));
    f.saved.clear();
    f.snaps.pass(); // one pass per poll
    QVERIFY(f.saved.isEmpty());
    f.snaps.poll();
    f.snaps.pass();
    QCOMPARE(f.saved, Fixture::names(QStringLiteral("C")));
    QCOMPARE(f.rows(), QStringLiteral("0"));
    f.saved.clear();
    f.snaps.poll();
    f.snaps.pass();
    QVERIFY(f.saved.isEmpty());
    QCOMPARE(f.snaps.currentSn(), QStringLiteral("C")); // kept for the run
}

void TstTicketSnapshots::rowWithoutSnIsPhotographedDeletedAndTraced_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("null") << QStringLiteral("null");
    QTest::newRow("empty") << QStringLiteral("''");
}

void TstTicketSnapshots::rowWithoutSnIsPhotographedDeletedAndTraced()
{
    QFETCH(QString, value);
    Fixture f;
    f.db.exec(QStringLiteral("insert into tab_curbangdan(SN) values(%1)").arg(value));
    f.insert(QStringLiteral("D"));
    f.snaps.poll();
    QCOMPARE(f.snaps.currentSn(), QString());
    f.snaps.pass();
    QCOMPARE(f.saved, Fixture::names(QString()));
    QVERIFY(f.saved.first().startsWith('_'));
    QCOMPARE(f.rows(), QStringLiteral("0,D")); // deleted: it no longer blocks the table
    QVERIFY(f.trace().contains(QStringLiteral("without SN")));
    f.saved.clear();
    f.snaps.poll();
    f.snaps.pass();
    QCOMPARE(f.saved, Fixture::names(QStringLiteral("D")));
    QCOMPARE(f.rows(), QStringLiteral("0"));
}

void TstTicketSnapshots::clearedChannelIsLeftOut()
{
    Fixture f;
    f.snaps.setSelected(2, false);
    f.insert(QStringLiteral("B"));
    f.snaps.poll();
    f.snaps.pass();
    QCOMPARE(f.saved, Fixture::names(QStringLiteral("B"), {0, 1, 3}));
    f.saved.clear();
    f.snaps.manual(); // the table holds the sentinel only: its SN names the pictures
    QCOMPARE(f.saved, Fixture::names(QStringLiteral("0"), {0, 1, 3}));
    f.snaps.setSelected(2, true);
    f.saved.clear();
    f.snaps.manual();
    QCOMPARE(f.saved.size(), 4);
}

void TstTicketSnapshots::theSaverHearsOfEachSetsChannelsBeforehand()
{
    // Each entry: the channels told, and how many pictures had been saved by then.
    QList<QPair<int, int>> told;
    Fixture f;
    f.snaps.setPrepare([&](int channels) { told << qMakePair(channels, int(f.saved.size())); });
    f.snaps.setSelected(2, false);
    f.workingChannels = 0b0111; // channel 3 without a picture
    f.failing = {1};
    f.insert(QStringLiteral("B"));
    f.snaps.poll();
    f.snaps.pass();
    QCOMPARE(told, (QList<QPair<int, int>>{{0b0011, 0}}));
    QCOMPARE(f.saved, Fixture::names(QStringLiteral("B"), {0}));
    // The retry: only the channel still missing.
    f.failing.clear();
    f.snaps.poll();
    f.snaps.pass();
    QCOMPARE(told, (QList<QPair<int, int>>{{0b0011, 0}, {0b0010, 1}}));
    QCOMPARE(f.saved, Fixture::names(QStringLiteral("B"), {0, 1}));
    // A manual snapshot too.
    f.snaps.manual();
    QCOMPARE(told.size(), 3);
    QCOMPARE(told.last(), qMakePair(0b0011, 2));
}

void TstTicketSnapshots::rowGoneBeforeThePassStillEndsIt()
{
    Fixture f;
    f.insert(QStringLiteral("B"));
    f.insert(QStringLiteral("C"));
    f.snaps.poll();
    f.db.exec(QStringLiteral("delete from tab_curbangdan where SN = 'B'"));
    f.snaps.pass();
    QCOMPARE(f.saved.size(), 4);
    QVERIFY(!f.snaps.pending());
    QCOMPARE(f.rows(), QStringLiteral("0,C")); // C is not taken for B
    QVERIFY(f.boxes.isEmpty());
}

void TstTicketSnapshots::firstRowIsNeverDeleted()
{
    // Rows B, C; the sentinel goes away by other hands before the pass: B, now first, stays.
    Fixture f;
    f.insert(QStringLiteral("B"));
    f.snaps.poll();
    f.db.exec(QStringLiteral("delete from tab_curbangdan where SN = '0'"));
    f.snaps.pass();
    QCOMPARE(f.saved.size(), 4);
    QCOMPARE(f.rows(), QStringLiteral("B"));
}

void TstTicketSnapshots::manualSnapshot()
{
    Fixture f;
    // One row: its SN names the pictures; nothing is deleted.
    f.snaps.manual();
    QCOMPARE(f.saved, Fixture::names(QStringLiteral("0")));
    QCOMPARE(f.rows(), QStringLiteral("0"));
    // More rows: the SN last polled.
    f.insert(QStringLiteral("B"));
    f.insert(QStringLiteral("C"));
    f.snaps.poll();
    f.saved.clear();
    f.snaps.manual();
    QCOMPARE(f.saved, Fixture::names(QStringLiteral("B")));
    QCOMPARE(f.rows(), QStringLiteral("0,B,C"));
    QVERIFY(f.snaps.pending()); // untouched
    // An empty table: no picture.
    f.db.exec(QStringLiteral("delete from tab_curbangdan"));
    f.saved.clear();
    f.snaps.manual();
    QVERIFY(f.saved.isEmpty());
}

void TstTicketSnapshots::databaseErrorsOneBoxAtATime()
{
    Fixture f;
    f.db.exec(QStringLiteral("alter table tab_curbangdan rename to tab_moved"));
    // While the box is open the poll timer fires again: no second box.
    int pollsDuringBox = 0;
    f.duringBox = [&] {
        if (pollsDuringBox++ < 3)
            f.snaps.poll();
    };
    f.snaps.poll();
    QCOMPARE(f.boxes.size(), 1);
    QVERIFY(f.boxes.first().contains(QStringLiteral("tab_curbangdan")));
    QVERIFY(f.boxes.first().startsWith(QStringLiteral("读取交接数据库失败：")));
    QCOMPARE(pollsDuringBox, 1);
    // Repeats after the box go to the trace log only.
    f.snaps.poll();
    f.snaps.poll();
    QCOMPARE(f.boxes.size(), 1);
    QCOMPARE(f.trace().count(QStringLiteral("hand-off database:")), 3);
    // A manual snapshot is the operator's own action: its error is shown, pictures still taken.
    f.snaps.manual();
    QCOMPARE(f.boxes.size(), 2);
    QCOMPARE(f.saved.size(), 4);
    // A poll that succeeds again re-arms the box.
    f.db.exec(QStringLiteral("alter table tab_moved rename to tab_curbangdan"));
    f.snaps.poll();
    QCOMPARE(f.boxes.size(), 2);
    f.db.exec(QStringLiteral("alter table tab_curbangdan rename to tab_moved"));
    f.duringBox = nullptr;
    f.snaps.poll();
    QCOMPARE(f.boxes.size(), 3);
}

void TstTicketSnapshots::passErrorClearsPendingAfterThePictures()
{
    Fixture f;
    f.insert(QStringLiteral("B"));
    f.snaps.poll();
    f.db.exec(QStringLiteral("alter table tab_curbangdan rename to tab_moved"));
    f.snaps.pass();
    QCOMPARE(f.saved, Fixture::names(QStringLiteral("B")));
    QCOMPARE(f.boxes.size(), 1);
    QVERIFY(!f.snaps.pending());
}

void TstTicketSnapshots::unsafeSnIsDeletedWithoutAPicture_data()
{
    QTest::addColumn<QString>("sn");
    QTest::newRow("slash") << QStringLiteral("../../etc/x");
    QTest::newRow("backslash") << QStringLiteral("20260301\\0001");
    QTest::newRow("dot dot") << QStringLiteral("2026..01");
    QTest::newRow("tab") << QStringLiteral("2026\t01");
    QTest::newRow("newline") << QStringLiteral("2026\n01");
    QTest::newRow("escape") << QStringLiteral("2026\x1b""01");
}

void TstTicketSnapshots::unsafeSnIsDeletedWithoutAPicture()
{
    QFETCH(QString, sn);
    Fixture f;
    // The SN as an SQL text, control characters through char().
    QString literal = QStringLiteral("'");
    for (const QChar c : sn)
        literal += c.unicode() < 0x20 ? QStringLiteral("' || char(%1) || '").arg(c.unicode())
                                      : QString(c);
    QVERIFY(f.db.exec(QStringLiteral("insert into tab_curbangdan(SN) values(%1')").arg(literal)));
    f.insert(QStringLiteral("C"));
    f.snaps.poll();
    QCOMPARE(f.snaps.currentSn(), sn);
    f.snaps.pass();
    QVERIFY(f.saved.isEmpty());
    QVERIFY(f.boxes.isEmpty());
    QCOMPARE(f.rows(), QStringLiteral("0,C"));
    QVERIFY(f.trace().contains(QStringLiteral("deleted without a picture")));
    // The manual snapshot does not write it either.
    f.snaps.manual();
    QVERIFY(f.saved.isEmpty());
    // The next weighing is photographed as usual.
    f.snaps.poll();
    f.snaps.pass();
    QCOMPARE(f.saved, Fixture::names(QStringLiteral("C")));
}

void TstTicketSnapshots::placeholderInSnIsTakenLiterally()
{
    TestStation st;
    QCOMPARE(TicketSnapshots::snapshotPath(QStringLiteral("A%1%2%3"), kTime, 3),
             st.path(QStringLiteral("Photo/A%1%2%3_20260301080910_3.jpg")));
}

void TstTicketSnapshots::noWorkingChannelKeepsTheRow()
{
    Fixture f;
    f.workingChannels = 0;
    f.insert(QStringLiteral("B"));
    for (int i = 0; i < 3; ++i) {
        f.snaps.poll();
        QCOMPARE(f.snaps.currentSn(), QStringLiteral("B"));
        f.snaps.pass();
    }
    QVERIFY(f.saved.isEmpty());
    QCOMPARE(f.rows(), QStringLiteral("0,B"));
    QCOMPARE(f.boxes, QStringList{TicketSnapshots::noChannelMessage(QStringLiteral("B"))});
    // A channel comes back: the weighing is photographed by it and the row goes.
    f.workingChannels = 0x4;
    f.snaps.poll();
    f.snaps.pass();
    QCOMPARE(f.saved, Fixture::names(QStringLiteral("B"), {2}));
    QCOMPARE(f.rows(), QStringLiteral("0"));
    // The problem is shown again when it comes back.
    f.workingChannels = 0;
    f.insert(QStringLiteral("C"));
    f.snaps.poll();
    f.snaps.pass();
    QCOMPARE(f.boxes.size(), 2);
    // No channel selected at all counts alike: the row stays.
    f.workingChannels = 0xF;
    for (int c = 0; c < 4; ++c)
        f.snaps.setSelected(c, false);
    f.snaps.poll();
    f.snaps.pass();
    QCOMPARE(f.rows(), QStringLiteral("0,C"));
}

void TstTicketSnapshots::channelWithoutPictureIsLeftOut()
{
    Fixture f;
    f.workingChannels = 0xB; // channel 2 without signal
    f.insert(QStringLiteral("B"));
    f.snaps.poll();
    f.snaps.pass();
    QCOMPARE(f.saved, Fixture::names(QStringLiteral("B"), {0, 1, 3}));
    QCOMPARE(f.rows(), QStringLiteral("0"));
    QVERIFY(f.boxes.isEmpty());
    QVERIFY(f.trace().contains(QStringLiteral("channel 2 has no picture")));
}

void TstTicketSnapshots::failedWriteKeepsTheRowAndRetriesOnlyThatChannel()
{
    Fixture f;
    f.failing = {1};
    f.insert(QStringLiteral("B"));
    for (int i = 0; i < 3; ++i) {
        f.snaps.poll();
        f.snaps.pass();
    }
    QCOMPARE(f.saved, Fixture::names(QStringLiteral("B"), {0, 2, 3}));
    QCOMPARE(f.rows(), QStringLiteral("0,B"));
    QCOMPARE(f.boxes, QStringList{QStringLiteral("照片无法保存：disk full")});
    QCOMPARE(f.trace().count(QStringLiteral("disk full")), 2);
    f.failing.clear();
    f.snaps.poll();
    f.snaps.pass();
    QCOMPARE(f.saved, Fixture::names(QStringLiteral("B"), {0, 2, 3, 1}));
    QCOMPARE(f.rows(), QStringLiteral("0"));
}

void TstTicketSnapshots::undeletableRowsArePhotographedOnceEach()
{
    Fixture f;
    f.insert(QStringLiteral("B"));
    f.insert(QStringLiteral("C"));
    f.db.exec(QStringLiteral("create trigger keep before delete on tab_curbangdan "
                             "begin select raise(abort, 'attempt to write a readonly database'); end"));
    for (int i = 0; i < 5; ++i) {
        f.snaps.poll();
        f.snaps.pass();
    }
    QCOMPARE(f.saved, Fixture::names(QStringLiteral("B")) + Fixture::names(QStringLiteral("C")));
    QCOMPARE(f.boxes.size(), 1);
    QVERIFY(f.boxes.first().contains(QStringLiteral("readonly")));
    QVERIFY(f.boxes.first().startsWith(QStringLiteral("照片已保存，但交接记录无法删除（稍后再删）：")));
    QCOMPARE(f.rows(), QStringLiteral("0,B,C"));
    // A weighing announced meanwhile is photographed too.
    f.insert(QStringLiteral("D"));
    f.snaps.poll();
    f.snaps.pass();
    QCOMPARE(f.saved.size(), 12);
    // Once the table can be written again, the photographed rows go without new pictures.
    f.db.exec(QStringLiteral("drop trigger keep"));
    f.snaps.poll();
    f.snaps.pass();
    QCOMPARE(f.rows(), QStringLiteral("0"));
    QCOMPARE(f.saved.size(), 12);
    QCOMPARE(f.boxes.size(), 1);
}

void TstTicketSnapshots::snTooLongForAFileNameDoesNotHoldUpLaterRows_data()
{
    // The photo folder takes names of 255 bytes; the longest name written is the temporary one,
    // ".<SN>_<14 digits>_<channel>.jpg.part": 27 bytes besides the SN.
    QTest::addColumn<QString>("sn");
    QTest::addColumn<bool>("photographed");
    QTest::newRow("300 characters") << QString(300, QLatin1Char('9')) << false;
    QTest::newRow("229 characters") << QString(229, QLatin1Char('9')) << false;
    QTest::newRow("228 characters") << QString(228, QLatin1Char('9')) << true;
    QTest::newRow("90 Chinese characters, 270 bytes") << QString(90, QChar(0x78C5)) << false;
}

void TstTicketSnapshots::snTooLongForAFileNameDoesNotHoldUpLaterRows()
{
    QFETCH(QString, sn);
    QFETCH(bool, photographed);
    Fixture f;
    if (::pathconf(QFile::encodeName(f.st.path(QStringLiteral("Photo"))).constData(), _PC_NAME_MAX) != 255)
        QSKIP("the rows assume a file system that takes names of up to 255 bytes");
    f.writeFiles = true;
    f.insert(sn);
    QStringList expected;
    if (photographed)
        expected << Fixture::names(sn);
    for (int i = 1; i <= 10; ++i) {
        const QString good = QStringLiteral("2026030100000%1").arg(i, 2, 10, QLatin1Char('0'));
        f.insert(good);
        expected << Fixture::names(good);
    }
    f.run(11);
    QCOMPARE(f.saved, expected);
    QCOMPARE(f.rows(), QStringLiteral("0"));
    QVERIFY2(f.boxes.isEmpty(), qPrintable(f.boxes.join('\n')));
    QCOMPARE(f.trace().contains(QStringLiteral("the photo folder takes 255: deleted without a picture")), !photographed);
    QStringList onDisk = QDir(f.st.path(QStringLiteral("Photo"))).entryList(QDir::Files | QDir::Hidden);
    onDisk.sort();
    expected.sort();
    QCOMPARE(onDisk, expected);
}

void TstTicketSnapshots::waitingRowDoesNotHoldUpLaterRows_data()
{
    QTest::addColumn<bool>("cured");
    QTest::newRow("written within the limit") << true;
    QTest::newRow("never written") << false;
}

void TstTicketSnapshots::waitingRowDoesNotHoldUpLaterRows()
{
    QFETCH(bool, cured);
    Fixture f;
    f.failingSn = {QStringLiteral("B")};
    for (const char* sn : {"B", "C", "D"})
        f.insert(QString::fromLatin1(sn));
    f.run(3);
    // C and D are photographed while B waits; B was tried once, its problem shown once.
    QCOMPARE(f.saved, Fixture::names(QStringLiteral("C")) + Fixture::names(QStringLiteral("D")));
    QCOMPARE(f.attempts.count(QStringLiteral("B")), 4);
    QCOMPARE(f.rows(), QStringLiteral("0,B"));
    QCOMPARE(f.boxes, QStringList{QStringLiteral("照片无法保存：disk full")});
    // With nothing else due, B is tried at every pass until the limit.
    f.clock.set(kTime.addSecs(TicketSnapshots::RetryLimitSeconds - 1));
    f.run(2);
    QCOMPARE(f.attempts.count(QStringLiteral("B")), 12);
    QCOMPARE(f.rows(), QStringLiteral("0,B"));
    // A weighing announced meanwhile comes first.
    f.insert(QStringLiteral("E"));
    f.snaps.poll();
    QCOMPARE(f.snaps.currentSn(), QStringLiteral("E"));
    f.snaps.pass();
    if (cured)
        f.failingSn.clear();
    f.clock.set(kTime.addSecs(TicketSnapshots::RetryLimitSeconds));
    f.run(1);
    QCOMPARE(f.rows(), QStringLiteral("0"));
    QCOMPARE(f.saved.size(), cured ? 16 : 12);
    QCOMPARE(f.trace().contains(QStringLiteral("SN \"B\" pictures of channels 0,1,2,3 not written within 60 s: given up")),
             !cured);
    QCOMPARE(f.boxes.size(), 1);
    // Nothing is left waiting: the next weighing is photographed at once.
    f.insert(QStringLiteral("F"));
    f.saved.clear();
    f.run(1);
    QCOMPARE(f.saved.size(), 4);
    QCOMPARE(f.saved.filter(QRegularExpression(QStringLiteral("^F_"))).size(), 4);
}

void TstTicketSnapshots::strayTemporariesAreRemoved()
{
    TestStation st;
    TraceLog::reset();
    // Nothing to do without a Photo folder.
    QVERIFY(TicketSnapshots::removeStrayTemporaries().isEmpty());
    // The temporary name of a picture: hidden, beside the final name, ".part" appended.
    const QString finished = QFileInfo(TicketSnapshots::snapshotPath(QStringLiteral("202603010000121"), kTime, 2)).fileName();
    const QString temporary = '.' + finished + QStringLiteral(".part");
    const QStringList kept{finished, QStringLiteral("notes.part"), QStringLiteral(".hidden.jpg"),
                           QStringLiteral("x.jpg.part"), QStringLiteral(".x.jpg.part.txt")};
    for (const QString& n : kept + QStringList{temporary, QStringLiteral(".B_20260301080910_0.jpg.part")})
        st.writeFile(QStringLiteral("Photo/") + n, "x");
    QDir().mkpath(st.path(QStringLiteral("Photo/.sub.jpg.part"))); // a folder, not a picture
    QStringList removed = TicketSnapshots::removeStrayTemporaries();
    removed.sort();
    QCOMPARE(removed, (QStringList{temporary, QStringLiteral(".B_20260301080910_0.jpg.part")}));
    QStringList left = QDir(st.path(QStringLiteral("Photo"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    left.sort();
    QStringList expected = kept + QStringList{QStringLiteral(".sub.jpg.part")};
    expected.sort();
    QCOMPARE(left, expected);
    QFile trace(TraceLog::fileName());
    QVERIFY(trace.open(QIODevice::ReadOnly));
    QVERIFY(QString::fromUtf8(trace.readAll()).contains(temporary));
}

void TstTicketSnapshots::weighingAnnouncedAgainIsNotPhotographedAgain_data()
{
    // What happens between the first announcement and the second, and whether the weighing is
    // then photographed again.
    QTest::addColumn<QString>("between");
    QTest::addColumn<bool>("again");
    QTest::newRow("nothing: the same run") << "" << false;
    QTest::newRow("the program started again") << "restart" << false;
    QTest::newRow("started again a day later") << "next day" << false;
    QTest::newRow("started again after the record keeps it") << "record expired" << true;
    // a crash between the pictures and their record: photographed again (the weighing program
    // keeps the first pictures)
    QTest::newRow("started again, the record's last line cut off") << "cut" << true;
}

// The weighing program started again after a crash announces again what it had announced
// but not settled: the weighing (SN) was photographed, its pictures are its evidence, and the
// row of the second announcement is deleted without new pictures and traced.
void TstTicketSnapshots::weighingAnnouncedAgainIsNotPhotographedAgain()
{
    QFETCH(QString, between);
    QFETCH(bool, again);
    Fixture f;
    const QString sn = QStringLiteral("202603010000011");
    f.insert(sn);
    f.run(1);
    QCOMPARE(f.saved, Fixture::names(sn));
    QCOMPARE(f.rows(), QStringLiteral("0"));
    const QString record = SnapshotRecord::stationFile();
    if (between == QLatin1String("cut")) {
        QFile r(record);
        QVERIFY(r.open(QIODevice::ReadWrite));
        QVERIFY(r.resize(r.size() - 3));
    }
    if (between == QLatin1String("next day"))
        f.clock.set(kTime.addDays(1));
    if (between == QLatin1String("record expired"))
        f.clock.set(kTime.addDays(SnapshotRecord::KeepDays + 1));
    if (!between.isEmpty())
        f.restart();
    f.saved.clear();
    f.insert(sn);
    f.run(2);
    QCOMPARE(f.saved.size(), again ? 4 : 0);
    QCOMPARE(f.saved.filter(QRegularExpression(QLatin1Char('^') + sn + QLatin1Char('_'))).size(), f.saved.size());
    QCOMPARE(f.rows(), QStringLiteral("0"));
    QCOMPARE(f.trace().contains(QStringLiteral("SN \"%1\" photographed at 2026-03-01 08:09:10: deleted without new pictures").arg(sn)),
             !again);
    QVERIFY2(f.boxes.isEmpty(), qPrintable(f.boxes.join('\n')));
    // photographed again or not, the weighing is in the record from now on, on a line of its own
    f.restart();
    f.saved.clear();
    f.insert(sn);
    f.run(2);
    QCOMPARE(f.saved, QStringList());
    QCOMPARE(f.rows(), QStringLiteral("0"));
}

// Thirty weighings announced again (a restart of the weighing program) ahead of a new one: the
// new one is photographed at the next pass, not thirty passes later, when the truck has left.
void TstTicketSnapshots::weighingsAnnouncedAgainDoNotHoldUpANewOne()
{
    Fixture f;
    QStringList before;
    for (int i = 1; i <= 30; ++i) {
        before << QStringLiteral("2026030100%1").arg(i, 4, 10, QLatin1Char('0')) + QLatin1Char('1');
        f.insert(before.last());
    }
    f.run(30);
    QCOMPARE(f.saved.size(), 120);
    for (const QString& sn : std::as_const(before))
        f.insert(sn);
    f.insert(QStringLiteral("202603010000992"));
    f.saved.clear();
    f.run(1);
    QCOMPARE(f.saved, Fixture::names(QStringLiteral("202603010000992")));
    QCOMPARE(f.rows(), QStringLiteral("0"));
}

// A channel failed for a weighing while the others wrote theirs; the weighing is announced
// again meanwhile: only the missing channel is asked, once, for both rows.
void TstTicketSnapshots::channelThatWroteItsPictureIsNotAskedAgain()
{
    Fixture f;
    f.failing = {1};
    f.insert(QStringLiteral("B"));
    f.run(1);
    f.insert(QStringLiteral("B"));
    f.run(3);
    QCOMPARE(f.saved, Fixture::names(QStringLiteral("B"), {0, 2, 3}));
    QCOMPARE(f.rows(), QStringLiteral("0,B,B"));
    f.failing.clear();
    f.run(2);
    QCOMPARE(f.saved, Fixture::names(QStringLiteral("B"), {0, 2, 3, 1}));
    QCOMPARE(f.rows(), QStringLiteral("0"));
}

// The program stops while a weighing waits for one channel's picture: started again, it takes
// only the missing one (the pictures in the folder are the weighing's evidence, never doubled).
// Pictures of other weighings, or not of this layout, do not count.
void TstTicketSnapshots::picturesTakenBeforeARestartAreNotTakenAgain()
{
    Fixture f;
    f.writeFiles = true;
    const QString photo = f.st.path(QStringLiteral("Photo/"));
    for (const char* name : {"B1_20260301080910_1.jpg.bak", "B_20260301080910_1.jpeg", "BX_20260301080910_1.jpg", "B_2026030108091_1.jpg"}) {
        QFile other(photo + QLatin1String(name));
        QVERIFY(other.open(QIODevice::WriteOnly));
    }
    f.failing = {1};
    f.insert(QStringLiteral("B"));
    f.insert(QStringLiteral("C*"));
    f.run(2);
    QCOMPARE(f.saved, Fixture::names(QStringLiteral("B"), {0, 2, 3}) + Fixture::names(QStringLiteral("C*"), {0, 2, 3}));
    f.restart();
    f.clock.set(kTime.addSecs(1));
    f.failing.clear();
    f.saved.clear();
    f.insert(QStringLiteral("D"));
    f.run(4);
    auto later = [](const QString& sn, const QList<int>& channels = {0, 1, 2, 3}) {
        return Fixture::names(sn, channels).replaceInStrings(QStringLiteral("0910_"), QStringLiteral("0911_"));
    };
    QCOMPARE(f.saved, later(QStringLiteral("B"), {1}) + later(QStringLiteral("C*"), {1}) + later(QStringLiteral("D")));
    QCOMPARE(f.rows(), QStringLiteral("0"));
    QVERIFY(f.trace().contains(QStringLiteral("B has pictures of channel mask 13 from before the start")));
}

// The hand-off file is deleted and a new one made at its path (its first weighing row gets the
// id a photographed row had in the old file): the companion reads the file at the path, and
// the row of that id there, another weighing, is photographed before it goes.
void TstTicketSnapshots::handoffFileMadeAgainIsReadAtItsPath()
{
    Fixture f;
    f.insert(QStringLiteral("B"));
    // the old file keeps its rows: B is photographed and waits to be deleted
    f.db.exec(QStringLiteral("create trigger keep before delete on tab_curbangdan "
                             "begin select raise(abort, 'attempt to write a readonly database'); end"));
    f.run(1);
    QCOMPARE(f.saved, Fixture::names(QStringLiteral("B")));
    const QString file = f.db.file();
    for (const QString& name : {file, file + QStringLiteral("-wal"), file + QStringLiteral("-shm")})
        QFile::remove(name);
    Schema::createSqliteFile(file, true);
    auto atPath = [&](const QString& sql) {
        QString out;
        {
            QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("at_path"));
            d.setDatabaseName(file);
            d.open();
            QSqlQuery q(d);
            q.exec(sql);
            while (q.next())
                out += (out.isEmpty() ? QString() : QStringLiteral(",")) + q.value(0).toString();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("at_path"));
        return out;
    };
    atPath(QStringLiteral("insert into tab_curbangdan(SN) values('C')"));
    QCOMPARE(atPath(QStringLiteral("select id from tab_curbangdan where SN='C'")),
             f.db.scalar(QStringLiteral("select id from tab_curbangdan where SN='B'")));
    f.run(3);
    QCOMPARE(f.saved, Fixture::names(QStringLiteral("B")) + Fixture::names(QStringLiteral("C")));
    QCOMPARE(atPath(QStringLiteral("select SN from tab_curbangdan order by id")), QStringLiteral("0"));
}

// The record of photographed weighings cannot be written (a folder stands in its place): the
// problem is shown once, the rows still go, and this run photographs no weighing twice.
void TstTicketSnapshots::recordThatCannotBeWrittenIsShownOnce()
{
    Fixture f;
    QVERIFY(QDir().mkpath(SnapshotRecord::stationFile()));
    for (const char* sn : {"B", "C", "B"})
        f.insert(QString::fromLatin1(sn));
    f.run(3);
    QCOMPARE(f.saved, Fixture::names(QStringLiteral("B")) + Fixture::names(QStringLiteral("C")));
    QCOMPARE(f.rows(), QStringLiteral("0"));
    QCOMPARE(f.boxes.size(), 1);
    QVERIFY2(f.boxes.first().startsWith(QStringLiteral("照片已保存，但拍照记录无法写入")), qPrintable(f.boxes.first()));
    QVERIFY(f.boxes.first().contains(SnapshotRecord::stationFile()));
}

void TstTicketSnapshots::diskRefusingPicturesKeepsTheRowsUntilThereIsRoom_data()
{
    QTest::addColumn<int>("errnum");
    QTest::addColumn<QString>("what");   // in the notice
    QTest::addColumn<QString>("reason"); // on the screen, before the folder
    QTest::newRow("disk full") << ENOSPC << QStringLiteral("照片文件夹所在的磁盘已满") << QStringLiteral("磁盘已满");
    QTest::newRow("quota used up") << EDQUOT << QStringLiteral("照片文件夹所在的磁盘已满") << QStringLiteral("磁盘已满");
    QTest::newRow("read-only disk") << EROFS << QStringLiteral("照片文件夹无法写入") << QStringLiteral("文件夹无法写入");
    QTest::newRow("folder not writable") << EACCES << QStringLiteral("照片文件夹无法写入") << QStringLiteral("文件夹无法写入");
}

// Channel 0 writes its picture of B, then the disk refuses every picture: B and the weighing
// after it wait long past the limit, are listed with the reason, the notice is shown once, and
// once there is room both get their pictures; B keeps the one it had.
void TstTicketSnapshots::diskRefusingPicturesKeepsTheRowsUntilThereIsRoom()
{
    QFETCH(int, errnum);
    QFETCH(QString, what);
    QFETCH(QString, reason);
    Fixture f;
    const QString photo = QFileInfo(TicketSnapshots::snapshotPath(QStringLiteral("B"), kTime, 0)).absolutePath();
    f.failingErrno = errnum;
    f.failing = {1, 2, 3};
    f.insert(QStringLiteral("B"));
    f.run(1);
    f.failing = {0, 1, 2, 3};
    f.insert(QStringLiteral("C"));
    f.run(1); // C is tried at once
    QCOMPARE(f.attempts, QStringList(4, QStringLiteral("B")) + QStringList(4, QStringLiteral("C")));
    QCOMPARE(f.saved, Fixture::names(QStringLiteral("B"), {0}));
    QCOMPARE(f.boxes.size(), 1);
    QCOMPARE(f.boxes.first(), QStringLiteral("照片无法保存：%1（%2）。称重 B 的交接记录保留，有空间或可以写入后补拍。%3")
                                  .arg(what, photo, QString::fromLocal8Bit(std::strerror(errnum))));
    // Ten times the limit later the rows are still there, retried now and then, shown once.
    for (int sec = 1; sec <= 10 * TicketSnapshots::RetryLimitSeconds; ++sec) {
        f.clock.set(kTime.addSecs(sec));
        f.run(1);
    }
    QCOMPARE(f.rows(), QStringLiteral("0,B,C"));
    QCOMPARE(f.boxes.size(), 1);
    QVERIFY(f.attempts.size() <= 8 + 4 * (10 * TicketSnapshots::RetryLimitSeconds / TicketSnapshots::StorageRetrySeconds + 1));
    QVERIFY(f.attempts.size() > 8 + 4 * 10);
    QCOMPARE(f.saved, Fixture::names(QStringLiteral("B"), {0}));
    QVERIFY(!f.trace().contains(QStringLiteral("given up")));
    QCOMPARE(f.snaps.waitingText(), QStringLiteral("2 次称重等待拍照，%1（%2）：B、C").arg(reason, photo));
    // Room again: both get their pictures at the next retry, B only the missing ones.
    f.failing.clear();
    const QDateTime room = kTime.addSecs(10 * TicketSnapshots::RetryLimitSeconds + TicketSnapshots::StorageRetrySeconds);
    f.clock.set(room);
    f.run(2);
    QCOMPARE(f.rows(), QStringLiteral("0"));
    const QString later = room.toString(QStringLiteral("yyyyMMddHHmmss"));
    QStringList late;
    for (const char* sn : {"B", "C"})
        for (int c = 0; c < 4; ++c)
            if (sn[0] == 'C' || c > 0)
                late << QStringLiteral("%1_%2_%3.jpg").arg(QLatin1String(sn), later).arg(c);
    QCOMPARE(f.saved, Fixture::names(QStringLiteral("B"), {0}) + late);
    QCOMPARE(f.snaps.waitingText(), QString());
    // The next time the disk refuses, the operator is told again.
    f.failing = {0, 1, 2, 3};
    f.insert(QStringLiteral("D"));
    f.run(1);
    QCOMPARE(f.boxes.size(), 2);
}

// A weighing waits for the disk; once there is room its channel 3 still fails otherwise (the
// channel is gone): from then on the limit holds and the row is given up with the pictures of
// the other channels.
void TstTicketSnapshots::rowThatCanNeverBePhotographedIsStillGivenUpAfterTheDiskWait()
{
    Fixture f;
    f.announceOnAFullDisk(QStringLiteral("B"));
    f.clock.set(kTime.addSecs(10 * TicketSnapshots::RetryLimitSeconds));
    f.run(1);
    QCOMPARE(f.rows(), QStringLiteral("0,B"));
    f.failingErrno = 0;
    f.failing = {3};
    const QDateTime room = kTime.addSecs(10 * TicketSnapshots::RetryLimitSeconds + TicketSnapshots::StorageRetrySeconds);
    f.clock.set(room);
    f.run(1);
    QCOMPARE(f.saved.size(), 3);
    QCOMPARE(f.snaps.waitingText(), QString()); // it waits for its channel now, not for the disk
    f.clock.set(room.addSecs(TicketSnapshots::RetryLimitSeconds - 1));
    f.run(1);
    QCOMPARE(f.rows(), QStringLiteral("0,B"));
    f.clock.set(room.addSecs(TicketSnapshots::RetryLimitSeconds));
    f.run(1);
    QCOMPARE(f.rows(), QStringLiteral("0"));
    QVERIFY(f.trace().contains(QStringLiteral("SN \"B\" pictures of channels 3 not written within 60 s: given up")));
    QCOMPARE(f.saved.size(), 3);
    QCOMPARE(f.boxes.size(), 2); // the disk once, the channel once
}

// The disk refused B's pictures, then the clock is set back an hour: B is still retried after
// the usual interval, not an hour later.
void TstTicketSnapshots::clockSetBackDoesNotHoldTheDiskRetries()
{
    Fixture f;
    f.announceOnAFullDisk(QStringLiteral("B"));
    f.failing.clear();
    f.clock.set(kTime.addSecs(-3600));
    f.run(1);
    QCOMPARE(f.rows(), QStringLiteral("0"));
    QCOMPARE(f.saved.size(), 4);
}

QTEST_GUILESS_MAIN(TstTicketSnapshots)
#include "tst_ticketsnapshots.moc"
