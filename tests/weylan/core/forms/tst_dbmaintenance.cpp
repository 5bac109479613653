/*
 * Tests of the database maintenance screen's backup and restore on both backends, each with a new
 * fixture. Helpers name the station's own database as the screen takes it: a catalog on the
 * server, a file on the embedded backend. Other helpers make new restore targets, open the
 * hand-off database as the data module's hand-off connection, and query a target apart from the
 * data module. Each test types into the screen and clicks a button. It then compares boxes, row
 * counts and file identities to show that a refused backup or restore leaves every live database
 * exactly as it was.
 */
#include "tests/weylan/core/forms/corefixture.h"
#include "tests/weylan/core/forms/pgadmin.h"
#include "platform/db/dbmaintenance.h"
#include "weylan/core/forms/sysdatabase.h"
#include "weylan/core/unitdm.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTabWidget>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {
bool pg()
{
    return TestDatabase::backend() == DbKind::Postgres;
}

// Typed into the maintenance screen as a person would.
void set(QLineEdit* e, const QString& text)
{
    e->clear();
    TypeText(e, text);
}

// What identifies a file on disk: the same device and inode, size and time of change.
QString identity(const QString& path)
{
    // Uses st_mtim, the modification time to the nanosecond. Any path stat cannot reach gives
    // "missing", so a file that appears or vanishes also changes the result.
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return QStringLiteral("missing");
    return QStringLiteral("%1:%2:%3:%4.%5")
        .arg(st.st_dev)
        .arg(st.st_ino)
        .arg(st.st_size)
        .arg(st.st_mtim.tv_sec)
        .arg(st.st_mtim.tv_nsec);
}
}

class TstDbMaintenance : public QObject {
    Q_OBJECT
private slots:
    void init() { fx = std::make_unique<CoreFixture>(); }
    void cleanup()
    {
        // Catalogs made by newDatabase are dropped before the fixture is freed, since its db names
        // the server to reach.
        for (const QString& c : m_catalogs)
            DropCatalog(fx->db, c);
        m_catalogs.clear();
        fx.reset();
    }
    void backupThenRestoreRoundTrip();
    void restoreNeverReplacesTheDatabaseInUse();
    void badBackupLeavesTargetUntouched();
    void checksStopTheAction_data();
    void checksStopTheAction();
    void backupNeverLandsOnALiveDatabase_data();
    void backupNeverLandsOnALiveDatabase();
    void restoreNeverReplacesTheHandoffDatabase();

private:
    // The database name the screen takes for the station's own database, and a new one.
    QString ownDatabase() const { return pg() ? fx->db.catalog() : fx->db.file(); }
    // The embedded target is one fixed path relative to the station folder. On the server, each
    // call makes and records a new catalog for cleanup.
    QString newDatabase()
    {
        if (!pg())
            return QStringLiteral("LocDB/restored.db");
        m_catalogs << NewCatalogName();
        return m_catalogs.last();
    }
    // The station's hand-off database, open as the data module's hand-off connection.
    std::unique_ptr<TestDatabase> openHandoff() const
    {
        auto db = std::make_unique<TestDatabase>(TestDatabase::Kind::Handoff, DbKind::Sqlite,
                                                 fx->station.path(QStringLiteral("DBAccessStandradWeight/bangdan.db")));
        // The hand-off connection is opened only when the file database was made; callers check
        // both.
        if (db->ok()) {
            DM->LocConnect.setConnectionString(db->connectionString());
            DM->LocConnect.open();
        }
        return db;
    }
    QString scalarIn(const QString& database, const QString& sql) const
    {
        // Embedded databases are named relative to the station folder and are resolved there.
        return pg() ? ScalarIn(fx->db, database, sql) : ScalarInFile(fx->station.path(database), sql);
    }
    std::unique_ptr<CoreFixture> fx;
    QStringList m_catalogs;
};

void TstDbMaintenance::backupThenRestoreRoundTrip()
{
    CoreFixture& f = *fx;
    QVERIFY2(f.ok(), qPrintable(f.error()));
    ScriptedBoxes boxes;
    TfmSysDataBase dlg;
    dlg.show();
    // The screen opens on its second tab.
    QCOMPARE(dlg.PageControl1->currentIndex(), 1);
    set(dlg.Edit1, ownDatabase());
    set(dlg.Edit2, QStringLiteral("backup/main.bak"));
    boxes.expect(QStringLiteral("数据库备份成功！"));
    QTest::mouseClick(dlg.btnBackup, Qt::LeftButton);
    VERIFY_BOXES(boxes);
    QVERIFY(f.station.exists(QStringLiteral("backup/main.bak")));
    QVERIFY(!f.station.exists(QStringLiteral("backup/main.bak.part")));
    QVERIFY(dlg.lblBackupStatus->text().isEmpty());

    // later changes are not in the backup
    QVERIFY(f.db.exec("insert into Operator(OpNo,OpName,OpPwd,CreateTime) values ('0099','后来','','')"));
    const QString target = newDatabase();
    set(dlg.Edit3, QStringLiteral("backup/main.bak"));
    set(dlg.Edit4, target);
    boxes.expect(QStringLiteral("数据库恢复成功！"));
    QTest::mouseClick(dlg.btnRestore, Qt::LeftButton);
    VERIFY_BOXES(boxes);
    QCOMPARE(scalarIn(target, "select count(*) from Operator"), QStringLiteral("2"));
    // Row counts and the InforCode 0302 value in the restored copy match the fresh database.
    QCOMPARE(scalarIn(target, "select count(*) from t_meun_t"), QStringLiteral("72"));
    QCOMPARE(scalarIn(target, "select Infor from InforCode where Code='0302'"), QStringLiteral("示例称重站"));
    QCOMPARE(f.db.count("Operator"), 3); // the station's own database as it was

    // restoring again replaces a database that nobody uses
    boxes.expect(QStringLiteral("数据库恢复成功！"));
    QTest::mouseClick(dlg.btnRestore, Qt::LeftButton);
    VERIFY_BOXES(boxes);
    QCOMPARE(scalarIn(target, "select count(*) from Operator"), QStringLiteral("2"));
}

void TstDbMaintenance::restoreNeverReplacesTheDatabaseInUse()
{
    CoreFixture& f = *fx;
    QVERIFY2(f.ok(), qPrintable(f.error()));
    ScriptedBoxes boxes;
    TfmSysDataBase dlg;
    set(dlg.Edit1, ownDatabase());
    set(dlg.Edit2, QStringLiteral("main.bak"));
    // Both boxes are queued up front. The backup succeeds, then the restore onto the database in
    // use fails.
    boxes.expect(QStringLiteral("数据库备份成功！")).expectPrefix(QStringLiteral("数据库恢复失败！\n"));
    QTest::mouseClick(dlg.btnBackup, Qt::LeftButton);
    QVERIFY(f.db.exec("insert into Operator(OpNo,OpName,OpPwd,CreateTime) values ('0099','后来','','')"));
    set(dlg.Edit3, QStringLiteral("main.bak"));
    set(dlg.Edit4, ownDatabase());
    QTest::mouseClick(dlg.btnRestore, Qt::LeftButton);
    VERIFY_BOXES(boxes);
    // The main connection stays open and keeps the row added after the backup. The failure is
    // written to ErrorLog.txt.
    QVERIFY(DM->mainConnect.connected());
    QCOMPARE(f.db.count("Operator"), 3);
    QVERIFY(QFile(f.station.path(QStringLiteral("ErrorLog.txt"))).size() > 0);
}

void TstDbMaintenance::badBackupLeavesTargetUntouched()
{
    CoreFixture& f = *fx;
    QVERIFY2(f.ok(), qPrintable(f.error()));
    ScriptedBoxes boxes;
    TfmSysDataBase dlg;
    // a database nobody uses, then a file that is no backup
    set(dlg.Edit1, ownDatabase());
    set(dlg.Edit2, QStringLiteral("main.bak"));
    const QString target = newDatabase();
    set(dlg.Edit3, QStringLiteral("main.bak"));
    set(dlg.Edit4, target);
    // A good restore first creates the target, so the junk files below are tried against a
    // database that exists.
    boxes.expect(QStringLiteral("数据库备份成功！")).expect(QStringLiteral("数据库恢复成功！"));
    QTest::mouseClick(dlg.btnBackup, Qt::LeftButton);
    QTest::mouseClick(dlg.btnRestore, Qt::LeftButton);
    VERIFY_BOXES(boxes);

    // A text file and an empty file must each fail to restore and leave the target's two
    // operators. On the embedded backend no .restore file is left next to it.
    for (const QByteArray& junk : {QByteArray("not a backup at all"), QByteArray()}) {
        f.station.writeFile(QStringLiteral("junk.bak"), junk);
        set(dlg.Edit3, QStringLiteral("junk.bak"));
        boxes.expectPrefix(QStringLiteral("数据库恢复失败！\n"));
        QTest::mouseClick(dlg.btnRestore, Qt::LeftButton);
        VERIFY_BOXES(boxes);
        QCOMPARE(scalarIn(target, "select count(*) from Operator"), QStringLiteral("2"));
    }
    if (!pg())
        QVERIFY(!f.station.exists(target + QStringLiteral(".restore")));
}

void TstDbMaintenance::checksStopTheAction_data()
{
    QTest::addColumn<bool>("backup");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("message");
    // The backup-file row uses a single space, so a blank-only name counts as empty.
    QTest::newRow("backup, no database") << true << "" << "" << "请输入备份的数据库名！";
    QTest::newRow("backup, no file") << true << "main" << " " << "请输入备份路径和文件名！";
    QTest::newRow("restore, no file") << false << "" << "" << "请输入已经备份的文件名！";
    QTest::newRow("restore, no name") << false << "main.bak" << "" << "请输入将要恢复的数据库名！";
}

void TstDbMaintenance::checksStopTheAction()
{
    QFETCH(bool, backup);
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, message);
    CoreFixture& f = *fx;
    QVERIFY2(f.ok(), qPrintable(f.error()));
    ScriptedBoxes boxes;
    boxes.expect(message); // and no failure box after it
    TfmSysDataBase dlg;
    set(backup ? dlg.Edit1 : dlg.Edit3, first);
    set(backup ? dlg.Edit2 : dlg.Edit4, second);
    QTest::mouseClick(backup ? dlg.btnBackup : dlg.btnRestore, Qt::LeftButton);
    VERIFY_BOXES(boxes);
    // No error log is written, so the checks stop before any backup or restore is tried.
    QVERIFY(!f.station.exists(QStringLiteral("ErrorLog.txt")));
}

void TstDbMaintenance::backupNeverLandsOnALiveDatabase_data()
{
    QTest::addColumn<QString>("live");
    QTest::addColumn<QString>("spelling");
    // Each row names the live file the backup target points at and how the target is spelled. The
    // spellings are a path through x/.., a symbolic link, a hard link, the -wal journal, or the
    // file's own path.
    QTest::newRow("main database, other path") << "main" << "dotdot";
    QTest::newRow("main database, symbolic link") << "main" << "symlink";
    QTest::newRow("main database, hard link") << "main" << "hardlink";
    QTest::newRow("main database, its journal") << "main" << "wal";
    QTest::newRow("hand-off database") << "handoff" << "plain";
    QTest::newRow("hand-off database, other path") << "handoff" << "dotdot";
    QTest::newRow("hand-off database, hard link") << "handoff" << "hardlink";
}

// The backup file named by the operator is the database the station has open, under some
// other name: the backup is refused and the open database stays the file it was.
void TstDbMaintenance::backupNeverLandsOnALiveDatabase()
{
    QFETCH(QString, live);
    QFETCH(QString, spelling);
    // On the server the main database is no file, so only the hand-off rows run there.
    if (live == QLatin1String("main") && pg())
        QSKIP("the main database of this run is a server catalog, not a file");
    CoreFixture& f = *fx;
    QVERIFY2(f.ok(), qPrintable(f.error()));
    const auto handoffDb = openHandoff();
    QVERIFY2(handoffDb->ok() && DM->LocConnect.connected(), qPrintable(handoffDb->error()));
    const TestDatabase& handoff = *handoffDb;

    // what is backed up: another database of the station (on the server: the station's catalog)
    std::unique_ptr<TestDatabase> other;
    QString source = ownDatabase();
    // On the embedded backend a second file database is the source, so the source is never the
    // live file the target points at.
    if (!pg()) {
        other = std::make_unique<TestDatabase>(TestDatabase::Kind::Main, DbKind::Sqlite,
                                               f.station.path(QStringLiteral("LocDB/other.db")));
        QVERIFY2(other->ok(), qPrintable(other->error()));
        source = other->file();
    }

    const QString liveFile = live == QLatin1String("main") ? f.db.file() : handoff.file();
    const QFileInfo lf(liveFile);
    QString target;
    if (spelling == QLatin1String("plain")) {
        target = liveFile;
    } else if (spelling == QLatin1String("dotdot")) {
        QVERIFY(QDir(lf.absolutePath()).mkpath(QStringLiteral("x")));
        // x is created so that ./x/.. resolves to the live file's folder.
        target = lf.absolutePath() + QStringLiteral("/./x/../") + lf.fileName();
    } else if (spelling == QLatin1String("symlink")) {
        target = f.station.path(QStringLiteral("live.bak"));
        // QFile::link makes target a symbolic link to the live file.
        QVERIFY(QFile::link(liveFile, target));
    } else if (spelling == QLatin1String("hardlink")) {
        target = lf.absolutePath() + QStringLiteral("/live.bak");
        // ::link adds a second directory entry for the same inode, so only device and inode show
        // it is the live file.
        QCOMPARE(::link(QFile::encodeName(liveFile).constData(), QFile::encodeName(target).constData()), 0);
    } else {
        // The journal row targets the -wal file beside the main database file.
        target = liveFile + QStringLiteral("-wal");
    }
    // Identities and row counts are taken before the click for comparison afterwards.
    const QString journalBefore = identity(liveFile + QStringLiteral("-wal"));
    const QString before = identity(liveFile);
    const int operators = f.db.count(QStringLiteral("Operator"));
    const int handoffRows = handoff.count(QStringLiteral("tab_curbangdan"));

    ScriptedBoxes boxes;
    TfmSysDataBase dlg;
    set(dlg.Edit1, source);
    set(dlg.Edit2, target);
    boxes.expectPrefix(QStringLiteral("数据库备份失败！\n数据库正在使用中")); // the box says why
    QTest::mouseClick(dlg.btnBackup, Qt::LeftButton);
    VERIFY_BOXES(boxes);
    // The live file and its journal keep their device, inode, size and time, and both row counts
    // are unchanged. ErrorLog.txt records the reason.
    QCOMPARE(identity(liveFile), before);
    QCOMPARE(identity(liveFile + QStringLiteral("-wal")), journalBefore);
    QCOMPARE(f.db.count(QStringLiteral("Operator")), operators);
    QCOMPARE(handoff.count(QStringLiteral("tab_curbangdan")), handoffRows);
    QVERIFY(QString::fromUtf8(f.station.readFile(QStringLiteral("ErrorLog.txt"))).contains(QStringLiteral("正在使用")));
}

// A backup restored under the hand-off database's name would pull the file from under both
// programs: refused like the main database.
void TstDbMaintenance::restoreNeverReplacesTheHandoffDatabase()
{
    if (pg())
        QSKIP("the restore of a file database runs only where the main database is a file");
    CoreFixture& f = *fx;
    QVERIFY2(f.ok(), qPrintable(f.error()));
    const auto handoffDb = openHandoff();
    QVERIFY2(handoffDb->ok() && DM->LocConnect.connected(), qPrintable(handoffDb->error()));
    const TestDatabase& handoff = *handoffDb;
    const QString before = identity(handoff.file());

    ScriptedBoxes boxes;
    TfmSysDataBase dlg;
    set(dlg.Edit1, ownDatabase());
    set(dlg.Edit2, QStringLiteral("main.bak"));
    set(dlg.Edit3, QStringLiteral("main.bak"));
    set(dlg.Edit4, QStringLiteral("DBAccessStandradWeight/x/../bangdan.db"));
    QVERIFY(QDir().mkpath(f.station.path(QStringLiteral("DBAccessStandradWeight/x"))));
    // The backup to main.bak succeeds, then the restore is refused.
    boxes.expect(QStringLiteral("数据库备份成功！")).expectPrefix(QStringLiteral("数据库恢复失败！\n"));
    QTest::mouseClick(dlg.btnBackup, Qt::LeftButton);
    QTest::mouseClick(dlg.btnRestore, Qt::LeftButton);
    VERIFY_BOXES(boxes);
    // The hand-off file keeps its identity and still holds its rows.
    QCOMPARE(identity(handoff.file()), before);
    QVERIFY(handoff.count(QStringLiteral("tab_curbangdan")) >= 1);
}

QTEST_MAIN(TstDbMaintenance)
#include "tst_dbmaintenance.moc"
