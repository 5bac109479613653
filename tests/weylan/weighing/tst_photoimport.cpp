/*
 * Qt Test cases for PhotoImport, which reads camera files named ticket-plus-phase_time_camera.jpg
 * from a station's Photo folder. It stores each file in a picture column of that ticket's row,
 * then moves the file to photobf, photobf/bad or photobf/later. Before each case, init() builds a
 * fresh TestStation folder tree, a TestDatabase with two tickets inserted, and a DbConnection.
 * Each case calls tick() over and over, sometimes with a chosen clock, and checks the returned
 * Tick fields. It compares them with folder listings from photoFiles() and stored bytes from
 * picture(). setDisk() swaps in rename and write hooks so that cross-device moves and a full disk
 * can be simulated.
 */
#include "platform/db/dbconnection.h"
#include "tests/testkit/station.h"
#include "tests/testkit/testdb.h"
#include "weylan/weighing/photoimport.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QtTest>
#include <cerrno>
#include <unistd.h>

namespace {
// Wraps the payload in the JPEG start-of-image and APP0 bytes and the end-of-image marker, so the
// result counts as a finished picture. Files written without the closing pair stand for
// half-written ones.
QByteArray jpeg(const QByteArray& payload)
{
    return QByteArray("\xFF\xD8\xFF\xE0", 4) + payload + QByteArray("\xFF\xD9", 2);
}

// Builds a camera file name: the ticket with the phase digit appended, an underscore, a fixed
// 12-digit time prefix plus the seconds padded to two digits, an underscore, the camera, and
// ".jpg". For example, ticket "1002", phase 1, camera 1 gives "10021_" + prefix + "00" + "_1.jpg".
// Different seconds give distinct names that sort by time.
QString snapshot(const QString& ticket, int phase, int camera, int second = 0)
{
    return QStringLiteral("%1%2_202403150830%3_%4.jpg").arg(ticket).arg(phase).arg(second, 2, 10, QLatin1Char('0')).arg(camera);
}
}

class TstPhotoImport : public QObject {
    Q_OBJECT
private slots:
    // parse_data feeds file names with the expected ticket and column; parse checks the static
    // PhotoImport::parse against each row.
    void parse_data();
    void parse();

    // init and cleanup run around every test function, so each case starts with empty Photo and
    // photobf folders and a fresh database holding only the two seeded tickets.
    void init();
    void cleanup();
    void sixFilesFourThenTwo();
    void secondWeighingCameraTwoGoesToPicture7();
    void filesThatCannotBeImportedAreSetAsideWithoutBlocking();
    void halfWrittenFileIsLeftWhileItIsBeingWritten();
    void counterNumberedAndMovedTicketsGetTheirPhotos();
    void folderThatCannotBeWrittenIsToldOnceThenWaitedFor_data();
    void folderThatCannotBeWrittenIsToldOnceThenWaitedFor();
    void fullDiskLeavesNothingBehindAndIsRetriedEverLessOften_data();
    void fullDiskLeavesNothingBehindAndIsRetriedEverLessOften();
    void databaseFailureIsLoggedOnceWhileItLasts();
    void storedPictureIsNeverReplaced_data();
    void storedPictureIsNeverReplaced();

private:
    // Returns plain file names in name order. QDir::Files leaves out subfolders, so listing
    // photobf never shows bad or later.
    QStringList photoFiles(const QString& folder = QStringLiteral("Photo")) const;
    // Returns an empty array when the query fails or finds no row, so a missing row and a NULL
    // column both compare equal to QByteArray().
    QByteArray picture(const QString& ticket, const QString& column, const QString& table = QStringLiteral("DICT_CZJL_first")) const;

    // Owned by the test object; built in init and deleted in cleanup.
    TestStation* m_station = nullptr;
    TestDatabase* m_db = nullptr;
    DbConnection* m_conn = nullptr;
    PhotoImport* m_import = nullptr;
};

void TstPhotoImport::parse_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("ticket");
    QTest::addColumn<QString>("column");
    // Phase 1 maps camera c to 图片(c+1) and phase 2 maps it to 图片(c+5). The ticket is everything
    // before the first underscore minus its last digit, which is the phase.
    QTest::newRow("first weighing camera 0") << "202403150000011_20240315083000_0.jpg" << true << "20240315000001" << "图片1";
    QTest::newRow("first weighing camera 3") << "202403150000011_20240315083000_3.jpg" << true << "20240315000001" << "图片4";
    QTest::newRow("second weighing camera 0") << "202403150000012_20240315083000_0.jpg" << true << "20240315000001" << "图片5";
    QTest::newRow("second weighing camera 2") << "202403150000012_20240315083000_2.jpg" << true << "20240315000001" << "图片7";
    QTest::newRow("upper-case extension") << "202403150000012_20240315083000_3.JPG" << true << "20240315000001" << "图片8";
    // Only phases 1 and 2 and single-digit cameras 0 to 3 are accepted.
    QTest::newRow("phase 3") << "202403150000013_20240315083000_0.jpg" << false << "" << "";
    QTest::newRow("camera 4") << "202403150000011_20240315083000_4.jpg" << false << "" << "";
    QTest::newRow("camera not a digit") << "202403150000011_20240315083000_x.jpg" << false << "" << "";
    // the SN is everything before the first "_": counter-rule numbers too
    QTest::newRow("counter-rule number") << "10021_20240315083000_0.jpg" << true << "1002" << "图片1";
    QTest::newRow("counter-rule number, second weighing") << "100032_20240315083000_3.jpg" << true << "10003" << "图片8";
    // "1" holds only a phase digit, leaving an empty ticket, which is rejected.
    QTest::newRow("phase without a number") << "1_20240315083000_0.jpg" << false << "" << "";
    QTest::newRow("counter-rule number, phase 0") << "10020_20240315083000_0.jpg" << false << "" << "";
    // The time part must have all 14 digits; this one has 13.
    QTest::newRow("short time") << "202403150000011_2024031508300_0.jpg" << false << "" << "";
    QTest::newRow("short name") << "a.jpg" << false << "" << "";
    // Only the jpg extension is accepted, in either case.
    QTest::newRow("other extension") << "202403150000011_20240315083000_0.png" << false << "" << "";
}

void TstPhotoImport::parse()
{
    QFETCH(QString, name);
    QFETCH(bool, valid);
    // parse returns an optional; its fields are read only when it holds a value.
    const auto n = PhotoImport::parse(name);
    QCOMPARE(n.has_value(), valid);
    if (n) {
        QTEST(n->ticketNo, "ticket");
        QTEST(n->column(), "column");
    }
}

void TstPhotoImport::init()
{
    m_station = new TestStation;
    m_db = new TestDatabase;
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    m_conn = new DbConnection(QStringLiteral("photos"));
    m_conn->setConnectionString(m_db->connectionString());
    m_conn->open();
    // The importer is built on m_conn, and cleanup deletes it before the connection.
    m_import = new PhotoImport(*m_conn);
    QDir().mkpath(m_station->path(QStringLiteral("Photo")));
    QDir().mkpath(m_station->path(QStringLiteral("photobf")));
    // Tickets 20240315000001 and 20240315000002 exist in every case; a file for 20240315000000 has
    // no row.
    for (const QString& no : {QStringLiteral("20240315000001"), QStringLiteral("20240315000002")})
        QVERIFY(m_db->exec(QStringLiteral("insert into DICT_CZJL_first(磅单号,车号) values('%1','京A1')").arg(no)));
}

void TstPhotoImport::cleanup()
{
    // Deletion order: the importer before the connection it was built on, and the connection
    // before the database it points at.
    delete m_import;
    delete m_conn;
    delete m_db;
    delete m_station;
    m_import = nullptr;
    m_conn = nullptr;
    m_db = nullptr;
    m_station = nullptr;
}

QStringList TstPhotoImport::photoFiles(const QString& folder) const
{
    return QDir(m_station->path(folder)).entryList(QDir::Files, QDir::Name);
}

QByteArray TstPhotoImport::picture(const QString& ticket, const QString& column, const QString& table) const
{
    QSqlQuery q(m_conn->db());
    // Column and table are formatted into the text; only the ticket is bound.
    q.prepare(QStringLiteral("select %1 from %2 where 磅单号=?").arg(column, table));
    q.addBindValue(ticket);
    if (!q.exec() || !q.next())
        return {};
    return q.value(0).toByteArray();
}

void TstPhotoImport::sixFilesFourThenTwo()
{
    QStringList names;
    // The names are built in sorted order: phase-1 cameras 0 to 3, then phase-2 cameras 0 and 1.
    for (int camera = 0; camera < 4; ++camera)
        names << snapshot(QStringLiteral("20240315000001"), 1, camera);
    for (int camera = 0; camera < 2; ++camera)
        names << snapshot(QStringLiteral("20240315000001"), 2, camera);
    for (const QString& n : names)
        m_station->writeFile(QStringLiteral("Photo/") + n, jpeg(n.toUtf8()));

    // A tick takes at most four files. The first takes the four phase-1 files and leaves the two
    // phase-2 files in Photo.
    const PhotoImport::Tick first = m_import->tick();
    QCOMPARE(first.imported.size(), 4);
    QCOMPARE(photoFiles().size(), 2);
    const PhotoImport::Tick second = m_import->tick();
    QCOMPARE(second.imported.size(), 2);
    QCOMPARE(photoFiles(), QStringList());
    // The photobf listing equals names only because names was built in sort order.
    QCOMPARE(photoFiles(QStringLiteral("photobf")), names);
    // Index i lines up with names[i]. The phase-2 cameras 0 and 1 land in 图片5 and 图片6 (0+5, 1+5).
    const QStringList columns{"图片1", "图片2", "图片3", "图片4", "图片5", "图片6"};
    for (int i = 0; i < names.size(); ++i)
        QCOMPARE(picture(QStringLiteral("20240315000001"), columns[i]), jpeg(names[i].toUtf8()));
    // Nothing spills into 图片7 or into the other ticket.
    QCOMPARE(picture(QStringLiteral("20240315000001"), QStringLiteral("图片7")), QByteArray());
    QCOMPARE(picture(QStringLiteral("20240315000002"), QStringLiteral("图片1")), QByteArray());
}

void TstPhotoImport::secondWeighingCameraTwoGoesToPicture7()
{
    // Phase 2, camera 2 gives 2+5, so the picture goes to 图片7.
    const QString name = snapshot(QStringLiteral("20240315000002"), 2, 2);
    m_station->writeFile(QStringLiteral("Photo/") + name, jpeg("camera two"));
    QCOMPARE(m_import->tick().imported, QStringList{name});
    QCOMPARE(picture(QStringLiteral("20240315000002"), QStringLiteral("图片7")), jpeg("camera two"));
    // The neighbouring columns stay empty, which rules out off-by-one mappings.
    for (const QString& c : {QStringLiteral("图片3"), QStringLiteral("图片5"), QStringLiteral("图片6"), QStringLiteral("图片8")})
        QCOMPARE(picture(QStringLiteral("20240315000002"), c), QByteArray());
}

// Files sorted before the good ones that can never be imported: each is moved aside and
// logged, and the four good files still go in within the same tick.
void TstPhotoImport::filesThatCannotBeImportedAreSetAsideWithoutBlocking()
{
    // "0readme.jpg" cannot be parsed. Because '0' sorts before '2', it comes ahead of every
    // ticket-named file.
    const QString badName = QStringLiteral("0readme.jpg");
    const QString orphan = snapshot(QStringLiteral("20240315000000"), 1, 0);      // no such ticket
    const QString notAPicture = snapshot(QStringLiteral("20240315000001"), 1, 0, 1); // text in a .jpg
    const QString halfWritten = snapshot(QStringLiteral("20240315000001"), 1, 1, 2); // never finished
    m_station->writeFile(QStringLiteral("Photo/") + badName, jpeg("x"));
    m_station->writeFile(QStringLiteral("Photo/") + orphan, jpeg("orphan"));
    m_station->writeFile(QStringLiteral("Photo/") + notAPicture, "not a picture at all");
    // The file begins like a picture but has no end marker.
    m_station->writeFile(QStringLiteral("Photo/") + halfWritten, QByteArray("\xFF\xD8\xFF\xE0 half", 9));
    QFile old(m_station->path(QStringLiteral("Photo/") + halfWritten));
    QVERIFY(old.open(QIODevice::ReadWrite));
    // Setting the modification time ten minutes back makes this partial file count as abandoned.
    // halfWrittenFileIsLeftWhileItIsBeingWritten shows that a fresh one is waited for instead.
    QVERIFY(old.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-600), QFileDevice::FileModificationTime));
    old.close();
    QStringList good;
    for (int camera = 0; camera < 4; ++camera) {
        // Ticket ...000002 with second 30 sorts after every bad file, so the good files are
        // reached only after all four have been handled.
        good << snapshot(QStringLiteral("20240315000002"), 2, camera, 30);
        m_station->writeFile(QStringLiteral("Photo/") + good.last(), jpeg("good"));
    }

    // The good files are still imported in this same tick, so set-aside files do not use up the
    // tick's four.
    const PhotoImport::Tick t = m_import->tick();
    QCOMPARE(t.imported, good);
    QCOMPARE(t.error, QString());
    QStringList aside{badName, orphan, notAPicture, halfWritten};
    // The test does not fix the order of setAside, so both lists are sorted before comparing.
    aside.sort();
    QStringList setAside = t.setAside;
    setAside.sort();
    QCOMPARE(setAside, aside);
    QCOMPARE(photoFiles(), QStringList());
    QCOMPARE(photoFiles(QStringLiteral("photobf/bad")), aside);
    const QString log = QString::fromUtf8(m_station->readFile(QStringLiteral("ErrorLog.txt")));
    for (const QString& n : aside)
        QVERIFY2(log.contains(n), qPrintable(n));
    // nothing was stored from them
    QCOMPARE(picture(QStringLiteral("20240315000001"), QStringLiteral("图片1")), QByteArray());
    QCOMPARE(picture(QStringLiteral("20240315000001"), QStringLiteral("图片2")), QByteArray());
    // Still two rows: the orphan file created no row.
    QCOMPARE(m_db->count(QStringLiteral("DICT_CZJL_first")), 2);
}

void TstPhotoImport::halfWrittenFileIsLeftWhileItIsBeingWritten()
{
    const QString writing = snapshot(QStringLiteral("20240315000001"), 1, 0);
    const QString done = snapshot(QStringLiteral("20240315000001"), 1, 1);
    // A partial file with a current modification time, so it looks like it is still being written.
    m_station->writeFile(QStringLiteral("Photo/") + writing, QByteArray("\xFF\xD8\xFF\xE0 part", 9));
    m_station->writeFile(QStringLiteral("Photo/") + done, jpeg("done"));
    // The partial file sorts before done, yet done is still imported: a waiting file does not hold
    // back later ones.
    PhotoImport::Tick t = m_import->tick();
    QCOMPARE(t.imported, QStringList{done});
    QCOMPARE(t.waiting, QStringList{writing});
    QCOMPARE(photoFiles(), QStringList{writing});
    // the companion finishes writing: the next tick takes it
    m_station->writeFile(QStringLiteral("Photo/") + writing, jpeg("part"));
    t = m_import->tick();
    QCOMPARE(t.imported, QStringList{writing});
    QCOMPARE(picture(QStringLiteral("20240315000001"), QStringLiteral("图片1")), jpeg("part"));
}

// A ticket numbered by the counter rule, and a ticket moved to the finished tickets before its
// second weighing's photos arrived: both get their pictures.
void TstPhotoImport::counterNumberedAndMovedTicketsGetTheirPhotos()
{
    // The counter-numbered ticket lives in the first table; the moved ticket exists only in
    // DICT_CZJL.
    QVERIFY(m_db->exec(QStringLiteral("insert into DICT_CZJL_first(磅单号,车号) values('1002','京A2')")));
    QVERIFY(m_db->exec(QStringLiteral("insert into DICT_CZJL(磅单号,车号) values('20240314000009','京A3')")));
    const QString counter = snapshot(QStringLiteral("1002"), 1, 1);
    const QString moved = snapshot(QStringLiteral("20240314000009"), 2, 0);
    m_station->writeFile(QStringLiteral("Photo/") + counter, jpeg("counter"));
    m_station->writeFile(QStringLiteral("Photo/") + moved, jpeg("moved"));
    const PhotoImport::Tick t = m_import->tick();
    // "10021_" sorts before "2024...", which gives this order.
    QCOMPARE(t.imported, (QStringList{counter, moved}));
    QCOMPARE(t.setAside, QStringList());
    // lastTable names the table of the last stored picture, here the moved ticket's table.
    QCOMPARE(t.lastTable, QStringLiteral("DICT_CZJL"));
    QCOMPARE(picture(QStringLiteral("1002"), QStringLiteral("图片2")), jpeg("counter"));
    QCOMPARE(picture(QStringLiteral("20240314000009"), QStringLiteral("图片5"), QStringLiteral("DICT_CZJL")), jpeg("moved"));
    QCOMPARE(photoFiles(), QStringList());
    // Row counts are unchanged: the import only fills existing rows.
    QCOMPARE(m_db->count(QStringLiteral("DICT_CZJL_first")), 3);
    QCOMPARE(m_db->count(QStringLiteral("DICT_CZJL")), 1);
}

void TstPhotoImport::folderThatCannotBeWrittenIsToldOnceThenWaitedFor_data()
{
    QTest::addColumn<bool>("firstIsBad"); // the first file is one to set aside, not to store
    QTest::newRow("a stored file cannot leave Photo") << false;
    QTest::newRow("a file to set aside cannot leave Photo") << true;
}

// photobf cannot be written (here a file stands where the folder should be): the first file
// that cannot be moved is told once; the following ticks only wait, store nothing again and log
// nothing; once the folder is there the import goes on where it stopped.
void TstPhotoImport::folderThatCannotBeWrittenIsToldOnceThenWaitedFor()
{
    QFETCH(bool, firstIsBad);
    QVERIFY(QDir(m_station->path(QStringLiteral("photobf"))).removeRecursively());
    // A regular file named photobf means neither photobf nor photobf/bad can be created or
    // written.
    m_station->writeFile(QStringLiteral("photobf"), "not a folder");
    // "0readme.jpg" would go to photobf/bad; otherwise first is a phase-1, camera-0 file bound for
    // 图片1.
    const QString first = firstIsBad ? QStringLiteral("0readme.jpg") : snapshot(QStringLiteral("20240315000001"), 1, 0);
    const QString second = snapshot(QStringLiteral("20240315000001"), 1, 1);
    m_station->writeFile(QStringLiteral("Photo/") + first, jpeg("first"));
    m_station->writeFile(QStringLiteral("Photo/") + second, jpeg("second"));

    const QDateTime at = QDateTime::currentDateTimeUtc();
    PhotoImport::Tick t = m_import->tick(at);
    QVERIFY(!t.notice.isEmpty());
    QVERIFY2(t.notice.contains(first), qPrintable(t.notice));
    // A good file is stored before its move is tried, so it counts as imported even though it
    // stays in Photo.
    QCOMPARE(t.imported, firstIsBad ? QStringList() : QStringList{first});
    // waitingFor gives the absolute path of the stuck file. second is never reached while first is
    // stuck.
    QCOMPARE(m_import->waitingFor(), m_station->path(QStringLiteral("Photo/") + first));
    QCOMPARE(photoFiles(), (QStringList{first, second}));
    const QByteArray logAfterNotice = m_station->readFile(QStringLiteral("ErrorLog.txt"));
    QVERIFY(logAfterNotice.contains(t.notice.toUtf8()));
    // what was stored is not stored again: a change made since stays
    QVERIFY(m_db->exec(QStringLiteral("update DICT_CZJL_first set 图片1=NULL")));
    for (int i = 1; i <= 5; ++i) {
        // Ticks at one-second steps after the first.
        t = m_import->tick(at.addSecs(i));
        QVERIFY(t.blocked);
        QCOMPARE(t.notice, QString());
        QCOMPARE(t.imported, QStringList());
        QCOMPARE(t.setAside, QStringList());
    }
    QCOMPARE(m_station->readFile(QStringLiteral("ErrorLog.txt")), logAfterNotice);
    QCOMPARE(picture(QStringLiteral("20240315000001"), QStringLiteral("图片1")), QByteArray());
    QCOMPARE(picture(QStringLiteral("20240315000001"), QStringLiteral("图片2")), QByteArray());

    // the folder is made writable: the waiting file moves on, the next one is imported
    QVERIFY(QFile::remove(m_station->path(QStringLiteral("photobf"))));
    QVERIFY(QDir().mkpath(m_station->path(QStringLiteral("photobf"))));
    // Jumping twice the longest retry wait ensures a retry is due, whatever back-off has been
    // reached.
    t = m_import->tick(at.addSecs(PhotoImport::kLongestRetrySeconds * 2));
    QVERIFY(!t.blocked);
    // first is only moved and is not reported again; second goes through fully.
    QCOMPARE(t.imported, QStringList{second});
    QCOMPARE(m_import->waitingFor(), QString());
    QCOMPARE(photoFiles(), QStringList());
    QCOMPARE(picture(QStringLiteral("20240315000001"), QStringLiteral("图片2")), jpeg("second"));
    // Still NULL, so first was not stored again once the block cleared.
    QCOMPARE(picture(QStringLiteral("20240315000001"), QStringLiteral("图片1")), QByteArray());
    // The destination depends on whether first was a file to set aside.
    QVERIFY(QFile::exists(m_station->path(firstIsBad ? QStringLiteral("photobf/bad/") + first : QStringLiteral("photobf/") + first)));
}

void TstPhotoImport::fullDiskLeavesNothingBehindAndIsRetriedEverLessOften_data()
{
    // Bytes the simulated photobf disk still accepts; the write hook uses this value up.
    QTest::addColumn<qint64>("room"); // bytes photobf's disk still takes
    QTest::newRow("not a byte fits") << qint64(0);
    QTest::newRow("half the picture fits") << qint64(2000);
}

// photobf is on another, full disk: the picture is stored, then every attempt to copy it there
// fails. No empty or cut-short file is left in photobf, the picture stays whole in Photo, the
// disk is named as full in the notice, retries come ever less often, and once there is room
// the picture moves once under its own name and the import goes on.
void TstPhotoImport::fullDiskLeavesNothingBehindAndIsRetriedEverLessOften()
{
    QFETCH(qint64, room);
    const QString ticket = QStringLiteral("20240315000001");
    const QString first = snapshot(ticket, 1, 0);
    const QString second = snapshot(ticket, 1, 1);
    // 4 + 4000 + 2 = 4006 bytes, so 2000 bytes of room holds about half the picture.
    const QByteArray shot = jpeg(QByteArray(4000, 'p'));
    m_station->writeFile(QStringLiteral("Photo/") + first, shot);
    m_station->writeFile(QStringLiteral("Photo/") + second, jpeg("second"));

    QList<QDateTime> attempts;
    QDateTime now = QDateTime::currentDateTimeUtc();
    // The rename hook always fails with EXDEV, forcing the importer to copy, and records the
    // simulated clock of each call so retry gaps can be measured. now and room are captured by
    // reference, so later changes reach both hooks.
    m_import->setDisk({[&](const QString&, const QString&) {
                           attempts.append(now);
                           return EXDEV;
                       },
                       [&](int fd, const void* data, size_t size) -> ssize_t {
                           // With no room, the write fails with ENOSPC, like a full disk.
                           // Otherwise it writes at most room bytes and uses them up. With 2000,
                           // the first call writes 2000 and the next one fails.
                           if (room == 0) {
                               errno = ENOSPC;
                               return -1;
                           }
                           const ssize_t n = ::write(fd, data, size_t(std::min<qint64>(room, qint64(size))));
                           if (n > 0)
                               room -= n;
                           return n;
                       }});
    PhotoImport::Tick t = m_import->tick(now);
    // The picture is stored before the copy fails, so it counts as imported.
    QCOMPARE(t.imported, QStringList{first});
    QVERIFY2(t.notice.contains(QStringLiteral("磁盘已满")), qPrintable(t.notice));
    QVERIFY2(t.notice.contains(m_station->path(QStringLiteral("photobf"))), qPrintable(t.notice));
    QCOMPARE(m_import->problem(), t.notice);
    const QDateTime start = now;
    for (int i = 0; i < 600; ++i) {
        now = now.addSecs(1);
        t = m_import->tick(now);
        QVERIFY(t.blocked);
        QCOMPARE(t.notice, QString());
        // QDir::Hidden is included so that a leftover hidden temporary copy would also be caught.
        QCOMPARE(QDir(m_station->path(QStringLiteral("photobf"))).entryList(QDir::Files | QDir::Hidden), QStringList());
    }
    QCOMPARE(m_station->readFile(QStringLiteral("Photo/") + first), shot);
    // ever less often: each gap at least as long as the one before, none longer than the longest
    QVERIFY(attempts.size() >= 3);
    for (int i = 2; i < attempts.size(); ++i) {
        const qint64 gap = attempts[i - 1].secsTo(attempts[i]);
        QVERIFY2(gap >= attempts[i - 2].secsTo(attempts[i - 1]), qPrintable(QString::number(i)));
        QVERIFY(gap <= PhotoImport::kLongestRetrySeconds);
    }
    // The last attempt lies within the final longest wait of the 600 s, so retries did not stop.
    QVERIFY2(start.secsTo(attempts.constLast()) > 600 - PhotoImport::kLongestRetrySeconds - 1, "retries go on");
    // attempts × kLongestRetrySeconds < 1800 caps the count below 1800 / kLongestRetrySeconds,
    // which rules out frequent retries.
    QVERIFY2(attempts.size() * PhotoImport::kLongestRetrySeconds < 600 * 3,
             qPrintable(QStringLiteral("%1 attempts in 600 s").arg(attempts.size())));

    // room again: within the longest wait the picture moves once, and the next one follows
    room = 1 << 20;
    // room was just raised to 1 MiB. The loop condition does the work: it ticks one second at a
    // time until a tick is no longer blocked, at most kLongestRetrySeconds times.
    for (int i = 0; i < PhotoImport::kLongestRetrySeconds && m_import->tick(now = now.addSecs(1)).blocked; ++i) {
    }
    QCOMPARE(m_import->problem(), QString());
    // With the block gone, this tick handles second.
    t = m_import->tick(now = now.addSecs(1));
    QCOMPARE(photoFiles(), QStringList());
    QCOMPARE(photoFiles(QStringLiteral("photobf")), (QStringList{first, second}));
    // The picture arrives whole and under its own name.
    QCOMPARE(m_station->readFile(QStringLiteral("photobf/") + first), shot);
    QCOMPARE(picture(ticket, QStringLiteral("图片1")), shot);
    QCOMPARE(picture(ticket, QStringLiteral("图片2")), jpeg("second"));
}

void TstPhotoImport::databaseFailureIsLoggedOnceWhileItLasts()
{
    const QString name = snapshot(QStringLiteral("20240315000001"), 1, 0);
    m_station->writeFile(QStringLiteral("Photo/") + name, jpeg("photo"));
    // Renaming the table makes storing fail, while the file stays in Photo.
    QVERIFY(m_db->exec(QStringLiteral("alter table DICT_CZJL_first rename to czjl_away")));
    PhotoImport::Tick t = m_import->tick();
    QVERIFY(!t.error.isEmpty());
    const QByteArray log = m_station->readFile(QStringLiteral("ErrorLog.txt"));
    QVERIFY(log.contains(name.toUtf8()));
    // Each later failing tick still reports an error but adds nothing to the log.
    for (int i = 0; i < 3; ++i)
        QVERIFY(!m_import->tick().error.isEmpty());
    QCOMPARE(m_station->readFile(QStringLiteral("ErrorLog.txt")), log);
    QCOMPARE(photoFiles(), QStringList{name});
    // the table is back: the file goes in
    QVERIFY(m_db->exec(QStringLiteral("alter table czjl_away rename to DICT_CZJL_first")));
    t = m_import->tick();
    QCOMPARE(t.error, QString());
    QCOMPARE(t.imported, QStringList{name});
    QCOMPARE(picture(QStringLiteral("20240315000001"), QStringLiteral("图片1")), jpeg("photo"));
}

void TstPhotoImport::storedPictureIsNeverReplaced_data()
{
    // 图片1 of ticket 20240315000001 before the tick, and the pictures for it waiting in Photo
    // (taken at 08:30:<second>, content), then what the column holds, what went in and what
    // was kept apart as a later picture
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QList<int>>("seconds");
    QTest::addColumn<QStringList>("contents");
    QTest::addColumn<QByteArray>("column");
    QTest::addColumn<QList<int>>("imported");
    QTest::addColumn<QList<int>>("later");
    // A different picture for an already filled 图片1 is kept apart, and the column keeps its bytes.
    QTest::newRow("a later picture for a stored one")
        << jpeg("first") << QList<int>{40} << QStringList{"restart"} << jpeg("first") << QList<int>{} << QList<int>{40};
    // With both waiting and the column empty, second 10 sorts first and is stored; second 40,
    // reached in the same tick, is kept apart.
    QTest::newRow("two pictures waiting: the one taken first goes in")
        << QByteArray() << QList<int>{10, 40} << QStringList{"first", "restart"} << jpeg("first") << QList<int>{10}
        << QList<int>{40};
    // A file whose bytes equal the stored picture counts as imported and moves to photobf, not to
    // later.
    QTest::newRow("the stored picture itself, left in Photo by a run that ended")
        << jpeg("first") << QList<int>{10} << QStringList{"first"} << jpeg("first") << QList<int>{10} << QList<int>{};
    // An empty column takes the only picture.
    QTest::newRow("an empty column takes the picture")
        << QByteArray() << QList<int>{40} << QStringList{"restart"} << jpeg("restart") << QList<int>{40} << QList<int>{};
}

// The first picture stored into a column is the weighing's evidence: a later picture for the
// same weighing and camera (the weighing announced and photographed again after a crash) never
// replaces it. It is kept in photobf/later and logged, and does not count toward the four
// files of a tick.
void TstPhotoImport::storedPictureIsNeverReplaced()
{
    QFETCH(QByteArray, stored);
    QFETCH(QList<int>, seconds);
    QFETCH(QStringList, contents);
    QFETCH(QByteArray, column);
    QFETCH(QList<int>, imported);
    QFETCH(QList<int>, later);
    const QString ticket = QStringLiteral("20240315000001");
    // An empty stored value leaves 图片1 NULL.
    if (!stored.isEmpty()) {
        QSqlQuery q(m_conn->db());
        q.prepare(QStringLiteral("update DICT_CZJL_first set 图片1=? where 磅单号=?"));
        q.addBindValue(stored);
        q.addBindValue(ticket);
        QVERIFY(q.exec());
    }
    // Maps seconds to phase-1, camera-0 names for the ticket, so every such file competes for 图片1.
    auto names = [&](const QList<int>& secs) {
        QStringList l;
        for (int sec : secs)
            l << snapshot(ticket, 1, 0, sec);
        return l;
    };
    for (int i = 0; i < seconds.size(); ++i)
        m_station->writeFile(QStringLiteral("Photo/") + names({seconds[i]}).first(), jpeg(contents[i].toUtf8()));
    // pictures of another ticket, sorted after these, up to the four of a tick: all go in
    // within the same tick (a picture kept apart does not count)
    QStringList other;
    // Adds kPerTick minus the expected imports of ticket ...000002, filling the tick exactly. If a
    // kept-apart file counted, the last of these would stay in Photo. In the first row, nothing is
    // imported from the ticket, so cameras 0 to 3 are added.
    for (int camera = 0; camera < PhotoImport::kPerTick - imported.size(); ++camera) {
        other << snapshot(QStringLiteral("20240315000002"), 1, camera);
        m_station->writeFile(QStringLiteral("Photo/") + other.last(), jpeg("other"));
    }

    const PhotoImport::Tick t = m_import->tick();
    // Ticket ...000001 names sort before ...000002 names, which gives the concatenation order.
    QCOMPARE(t.imported, names(imported) + other);
    QCOMPARE(t.later, names(later));
    QCOMPARE(t.setAside, QStringList());
    QCOMPARE(picture(ticket, QStringLiteral("图片1")), column);
    QCOMPARE(photoFiles(), QStringList());
    QCOMPARE(photoFiles(QStringLiteral("photobf")), names(imported) + other);
    QCOMPARE(photoFiles(QStringLiteral("photobf/later")), names(later));
    for (const QString& n : names(later)) {
        // The ticket (14) + phase (1) + underscore (1) + 12 fixed time digits come to 28, so
        // mid(28, 2) yields the seconds. indexOf then finds the content written for those seconds.
        QCOMPARE(m_station->readFile(QStringLiteral("photobf/later/") + n), jpeg(contents[seconds.indexOf(n.mid(28, 2).toInt())].toUtf8()));
        QVERIFY2(QString::fromUtf8(m_station->readFile(QStringLiteral("ErrorLog.txt"))).contains(n), qPrintable(n));
    }
}

// Runs the cases under a QCoreApplication with no GUI.
QTEST_GUILESS_MAIN(TstPhotoImport)
#include "tst_photoimport.moc"
