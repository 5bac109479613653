// The station's disks as the weighing program watches them: which disks are nearly full, named
// once per disk, and how many weighings wait for their photos because the photo folder's disk is
// full or the folder cannot be written; on a small disk of the test's own where the machine
// allows one, else through a free-space function of the test's own.
#include "platform/base/apppaths.h"
#include "platform/db/connectionstring.h"
#include "platform/db/dbconnection.h"
#include "tests/testkit/smalldisk.h"
#include "tests/testkit/station.h"
#include "tests/testkit/testdb.h"
#include "weylan/core/stationdisks.h"

#include <QtTest>

// Before any thread starts: small disks of this test's own.
static const bool ownMounts = SmallDisk::enterOwnMounts();

namespace {
constexpr qint64 MB = 1024 * 1024;

// A station with its photo folders and a hand-off database holding `weighings` rows after its
// first one.
struct Fixture {
    TestStation st;
    TestDatabase handoff{TestDatabase::Kind::Handoff, DbKind::Sqlite, st.path(QStringLiteral("DBAccessStandradWeight/bangdan.db"))};
    DbConnection conn{QStringLiteral("stationdisks-test")};
    QString db = st.path(QStringLiteral("LocDB"));
    QString photo = AppPaths::file(QStringLiteral("Photo"));
    QString photobf = AppPaths::file(QStringLiteral("photobf"));
    QHash<QString, qint64> free; // by folder; 10 GB where not set

    explicit Fixture(int weighings = 0)
    {
        for (const QString& f : {db, photo, photobf})
            QDir().mkpath(f);
        conn.setConnectionString(ConnectionString::sqlite(handoff.file()));
        conn.open();
        for (int i = 0; i < weighings; ++i)
            handoff.exec(QStringLiteral("insert into tab_curbangdan(SN) values('20260301000001%1')").arg(i));
    }
    StationDisks disks() const
    {
        return StationDisks({{QStringLiteral("数据库"), db}, {QStringLiteral("照片文件夹"), photo},
                             {QStringLiteral("照片备份文件夹"), photobf}},
                            [this](const QString& folder) { return free.value(folder, 10240 * MB); });
    }
};
}

class TstStationDisks : public QObject {
    Q_OBJECT
private slots:
    void nearlyFullDisksAreNamedOncePerDisk_data();
    void nearlyFullDisksAreNamedOncePerDisk();
    void weighingsWaitingForThePhotoDiskAreCounted_data();
    void weighingsWaitingForThePhotoDiskAreCounted();
    void sqliteDatabaseIsWatchedInItsFolder();
    void fullSmallDisk();
};

void TstStationDisks::nearlyFullDisksAreNamedOncePerDisk_data()
{
    QTest::addColumn<qint64>("dbFree");
    QTest::addColumn<qint64>("photoFree");
    QTest::addColumn<QString>("expected"); // %1 database, %2 Photo, %3 photobf folder
    QTest::newRow("room everywhere") << 10240 * MB << 10240 * MB << QString();
    QTest::newRow("exactly 1 GB") << 1024 * MB << 1024 * MB << QString();
    QTest::newRow("free space unknown") << qint64(-1) << qint64(-1) << QString();
    QTest::newRow("photos below 1 GB")
        << 10240 * MB << 1024 * MB - 1 << QStringLiteral("磁盘将满：照片文件夹（%2）、照片备份文件夹（%3）所在的磁盘只剩 1023 MB");
    QTest::newRow("all on one nearly full disk")
        << 300 * MB << 512 * MB
        << QStringLiteral("磁盘将满：数据库（%1）、照片文件夹（%2）、照片备份文件夹（%3）所在的磁盘只剩 300 MB");
    QTest::newRow("database only") << 0 * MB << 10240 * MB << QStringLiteral("磁盘将满：数据库（%1）所在的磁盘只剩 0 MB");
}

void TstStationDisks::nearlyFullDisksAreNamedOncePerDisk()
{
    QFETCH(qint64, dbFree);
    QFETCH(qint64, photoFree);
    QFETCH(QString, expected);
    Fixture f(3);
    f.free = {{f.db, dbFree}, {f.photo, photoFree}, {f.photobf, photoFree}};
    const StationDisks::Result r = f.disks().check(&f.conn);
    expected.replace(QStringLiteral("%1"), f.db).replace(QStringLiteral("%2"), f.photo).replace(QStringLiteral("%3"), f.photobf);
    QCOMPARE(r.lowDisks, expected);
    // room enough for pictures: the rows are the companion's ordinary work, nothing waits
    QCOMPARE(r.waiting, QString());
    QCOMPARE(r.text(), r.lowDisks);
}

void TstStationDisks::weighingsWaitingForThePhotoDiskAreCounted_data()
{
    QTest::addColumn<int>("weighings");
    QTest::addColumn<qint64>("photoFree");
    QTest::addColumn<bool>("photoIsAFile");
    QTest::addColumn<QString>("expected"); // %1 the Photo folder
    QTest::newRow("full, two weighings") << 2 << 1 * MB << false << QStringLiteral("2 次称重等待拍照：照片文件夹所在的磁盘已满（%1）");
    QTest::newRow("full, nothing announced") << 0 << 0 * MB << false << QString();
    QTest::newRow("room for pictures") << 2 << 4 * MB << false << QString();
    QTest::newRow("folder cannot be written") << 1 << 10240 * MB << true << QStringLiteral("1 次称重等待拍照：照片文件夹无法写入（%1）");
}

void TstStationDisks::weighingsWaitingForThePhotoDiskAreCounted()
{
    QFETCH(int, weighings);
    QFETCH(qint64, photoFree);
    QFETCH(bool, photoIsAFile);
    QFETCH(QString, expected);
    Fixture f(weighings);
    if (photoIsAFile) {
        QVERIFY(QDir(f.photo).removeRecursively());
        f.st.writeFile(QStringLiteral("Photo"), "not a folder");
    }
    f.free = {{f.photo, photoFree}};
    const StationDisks::Result r = f.disks().check(&f.conn);
    QCOMPARE(r.waiting, expected.isEmpty() ? QString() : expected.arg(f.photo));
    QCOMPARE(r.waitingPhotos, expected.isEmpty() ? 0 : weighings);
    // without a readable hand-off database nothing is counted
    DbConnection closed(QStringLiteral("stationdisks-closed"));
    QCOMPARE(f.disks().check(&closed).waiting, QString());
    QCOMPARE(f.disks().check(nullptr).waiting, QString());
}

void TstStationDisks::sqliteDatabaseIsWatchedInItsFolder()
{
    Fixture f;
    TestDatabase main(TestDatabase::Kind::Main, DbKind::Sqlite, f.st.path(QStringLiteral("LocDB/LocDB.db")));
    QVERIFY2(main.ok(), qPrintable(main.error()));
    DbConnection c(QStringLiteral("stationdisks-main"));
    c.setConnectionString(ConnectionString::sqlite(main.file()));
    c.open();
    const QList<StationDisks::Folder> folders = StationDisks::stationFolders(&c);
    QCOMPARE(folders.size(), 3);
    QCOMPARE(folders[0].what, QStringLiteral("数据库"));
    QCOMPARE(folders[0].path, QFileInfo(main.file()).absolutePath());
    QCOMPARE(folders[1].path, f.photo);
    QCOMPARE(folders[2].path, f.photobf);
    // without a database: the photo folders alone
    QCOMPARE(StationDisks::stationFolders(nullptr).size(), 2);
}

// The photo folder on a small disk of its own, filled to its last byte: the weighing waits and
// the disk is nearly full; with room again (8 MB of 8) nothing waits, the disk is still small.
void TstStationDisks::fullSmallDisk()
{
    QString why;
    if (!SmallDisk::usable(&why))
        QSKIP(qPrintable(QStringLiteral("no small disk of the test's own (%1); the other cases cover the rules").arg(why)));
    Fixture f(1);
    SmallDisk disk(f.photo, 8 * MB);
    QVERIFY2(disk.ok(), qPrintable(disk.error()));
    const StationDisks disks({{QStringLiteral("照片文件夹"), f.photo}});
    QVERIFY(disk.fill());
    StationDisks::Result r = disks.check(&f.conn);
    QCOMPARE(r.text(), QStringLiteral("1 次称重等待拍照：照片文件夹所在的磁盘已满（%1）；磁盘将满：照片文件夹（%1）所在的磁盘只剩 0 MB")
                           .arg(f.photo));
    disk.makeRoom();
    r = disks.check(&f.conn);
    QCOMPARE(r.text(), QStringLiteral("磁盘将满：照片文件夹（%1）所在的磁盘只剩 8 MB").arg(f.photo));
}

QTEST_GUILESS_MAIN(TstStationDisks)
#include "tst_stationdisks.moc"
