// The embedded database file: replaced, moved or deleted while open, read-only, or locked by
// another program.
#include "platform/db/connectionstring.h"
#include "platform/db/dataset.h"
#include "platform/db/dberror.h"
#include "platform/db/sqltext.h"
#include "tests/testkit/testdb.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {
// Each row gets Code "P" followed by the id (id 2 gives "P2") and Name 'probe', which is what
// every count in this file selects on.
void insertRow(DbConnection& c, int id)
{
    Dataset d(&c, QStringLiteral("d"));
    d.setSql(QStringLiteral("insert into InforCode(Code, Name, Infor) values (?, 'probe', 'x')"));
    d.setParams({QStringLiteral("P%1").arg(id)});
    d.execSql();
}

// Opens a separate connection by path, so it counts rows in whatever file now sits at that path,
// not the one the station still holds open; callers close the station's connection first.
int probeRows(const QString& file)
{
    DbConnection c(QStringLiteral("reader"));
    c.setConnectionString(ConnectionString::sqlite(file));
    c.open();
    Dataset d(&c, QStringLiteral("d"));
    d.setSql(QStringLiteral("select count(*) from InforCode where Name = 'probe'"));
    d.open();
    return int(d.field(0).asInteger());
}
}

class TstSqliteFile : public QObject {
    Q_OBJECT
private slots:
    void changedFileRefusesWrites_data();
    void changedFileRefusesWrites();
    void readOnlyFileIsRefused();
    void fullDiskIsSaidBeforeTheDatabaseText();
    void lockedFileIsBusyAndLosesNothing();
};

// Three changes times two write modes make six rows, named like "renamed, transaction".
void TstSqliteFile::changedFileRefusesWrites_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("inTransaction");
    for (const char* change : {"deleted", "renamed", "replaced"}) {
        QTest::addRow("%s, single statement", change) << change << false;
        QTest::addRow("%s, transaction", change) << change << true;
    }
}

void TstSqliteFile::changedFileRefusesWrites()
{
    QFETCH(QString, change);
    QFETCH(bool, inTransaction);
    QTemporaryDir tmp;
    const QString file = tmp.filePath(QStringLiteral("LocDB.db"));
    TestDatabase db(TestDatabase::Kind::Main, DbKind::Sqlite, file);
    QVERIFY2(db.ok(), qPrintable(db.error()));
    DbConnection c(QStringLiteral("station"));
    c.setConnectionString(ConnectionString::sqlite(file));
    c.open();
    // The first row is written while the file is intact, so the open file holds exactly one probe
    // row from here on.
    insertRow(c, 1);

    const QString moved = tmp.filePath(QStringLiteral("moved.db"));
    // The main file and its -wal and -shm companions are treated alike; for a rename they become
    // moved.db, moved.db-wal and moved.db-shm, so the moved copy keeps its companions.
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        if (change == QLatin1String("deleted"))
            QFile::remove(file + suffix);
        else
            QVERIFY(QFile::rename(file + suffix, moved + suffix));
    }
    // A fresh database now answers to the old path, while the station's handle still points at the
    // moved file.
    if (change == QLatin1String("replaced")) {
        // another database put in its place (a restore, a copy from another station)
        TestDatabase other(TestDatabase::Kind::Main, DbKind::Sqlite, file);
        QVERIFY2(other.ok(), qPrintable(other.error()));
    }

    try {
        if (inTransaction) {
            Transaction t(c);
            insertRow(c, 2);
            t.commit();
        } else {
            insertRow(c, 2);
        }
        QFAIL("the write was acknowledged");
    } catch (const ProviderError& e) {
        QCOMPARE(int(e.failure()), int(DbFailure::FileChanged));
        QVERIFY2(e.userMessage().startsWith(QStringLiteral("保存数据失败。数据库文件已被删除、移动或替换：") + file),
                 qPrintable(e.userMessage()));
    }
    // refused again at the next write; reading still works from the file that is open
    QVERIFY_THROWS_EXCEPTION(ProviderError, insertRow(c, 3));
    Dataset d(&c, QStringLiteral("d"));
    d.setSql(QStringLiteral("select count(*) from InforCode where Name = 'probe'"));
    d.open();
    // Only "P1" is there: the refused "P2" and "P3" left nothing in the file the connection still
    // reads.
    QCOMPARE(d.field(0).asInteger(), 1);
    // The station's connection is closed before the files are counted through new connections.
    c.close();
    // nothing of the refused writes reached either file
    if (change == QLatin1String("replaced"))
        QCOMPARE(probeRows(file), 0);
    // For "deleted" there is no file left to count; for the other two the moved file still holds
    // just the first row.
    if (change != QLatin1String("deleted"))
        QCOMPARE(probeRows(moved), 1);
}

void TstSqliteFile::readOnlyFileIsRefused()
{
    QTemporaryDir tmp;
    const QString file = tmp.filePath(QStringLiteral("LocDB.db"));
    TestDatabase db(TestDatabase::Kind::Main, DbKind::Sqlite, file);
    QVERIFY2(db.ok(), qPrintable(db.error()));
    // Only read bits are set, so no one, owner included, may write the file.
    QVERIFY(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    DbConnection c(QStringLiteral("station"));
    c.setConnectionString(ConnectionString::sqlite(file));
    // The refusal comes from open() itself rather than from a later first write.
    try {
        c.open();
        QFAIL("a read-only file was opened for the station");
    } catch (const ProviderError& e) {
        QCOMPARE(int(e.failure()), int(DbFailure::ReadOnly));
        QVERIFY2(e.userMessage().contains(file), qPrintable(e.userMessage()));
    }
    // A refused open leaves the connection closed.
    QVERIFY(!c.connected());
}

// The file can grow no further (here SQLite's own page limit, which fails as a full disk does):
// the operator reads that the disk is full and which file's, then the database's text; the
// refused row is not written.
void TstSqliteFile::fullDiskIsSaidBeforeTheDatabaseText()
{
    QTemporaryDir tmp;
    const QString file = tmp.filePath(QStringLiteral("LocDB.db"));
    TestDatabase db(TestDatabase::Kind::Main, DbKind::Sqlite, file);
    QVERIFY2(db.ok(), qPrintable(db.error()));
    DbConnection c(QStringLiteral("station"));
    c.setConnectionString(ConnectionString::sqlite(file));
    c.open();
    Dataset d(&c, QStringLiteral("d"));
    d.setSql(QStringLiteral("pragma page_count"));
    d.open();
    const qlonglong pages = d.field(0).asInteger();
    d.close();
    // The limit equals the page count read above, so the file cannot grow at all; inserts only
    // fill free space in the pages it already has, until one needs a new page.
    d.setSql(QStringLiteral("pragma max_page_count = %1").arg(pages));
    d.open();
    d.close();
    int written = 0;
    QString shown;
    // The count stops growing on the first failure: if "P5" is refused, --written gives 4 and the
    // loop's ++written gives 5 again, matching the five rows P0 to P4. Without any failure, 10000
    // attempts end the loop with nothing shown and the check below fails.
    for (; written < 10000 && shown.isEmpty(); ++written) {
        try {
            d.setSql(QStringLiteral("insert into InforCode(Code, Name, Infor) values (?, 'probe', ?)"));
            d.setParams({QStringLiteral("P%1").arg(written), QString(250, QLatin1Char('x'))});
            d.execSql();
        } catch (const ProviderError& e) {
            QCOMPARE(int(e.failure()), int(DbFailure::DiskFull));
            shown = e.userMessage();
            // The disk-full words must come before the database's own message text.
            QVERIFY2(shown.indexOf(QStringLiteral("磁盘已满")) < shown.indexOf(e.message()), qPrintable(shown));
            --written;
        }
    }
    QVERIFY2(shown.startsWith(QStringLiteral("保存数据失败。数据库所在的磁盘已满")), qPrintable(shown));
    QVERIFY2(shown.contains(file), qPrintable(shown));
    c.close();
    // Equal counts show that the refused row was not written.
    QCOMPARE(probeRows(file), written);
}

void TstSqliteFile::lockedFileIsBusyAndLosesNothing()
{
    QTemporaryDir tmp;
    const QString file = tmp.filePath(QStringLiteral("LocDB.db"));
    TestDatabase db(TestDatabase::Kind::Main, DbKind::Sqlite, file);
    QVERIFY2(db.ok(), qPrintable(db.error()));
    // a short busy time-out keeps the test quick; the behaviour is the same with the station's
    const QString cs = ConnectionString::sqlite(file).replace(QStringLiteral("Busy Timeout=5000"),
                                                              QStringLiteral("Busy Timeout=300"));
    DbConnection other(QStringLiteral("other program"));
    other.setConnectionString(cs);
    other.open();
    DbConnection c(QStringLiteral("station"));
    c.setConnectionString(cs);
    c.open();
    insertRow(c, 1);

    // The transaction lives on the heap so that it can be committed and ended in the middle of the
    // test; its uncommitted write of "P100" holds the file's write lock.
    auto lock = std::make_unique<Transaction>(other);
    insertRow(other, 100); // the other program's write, not yet committed
    // The single insert and the two-insert transaction must each be refused as busy once the short
    // wait runs out.
    for (bool inTransaction : {false, true}) {
        try {
            if (inTransaction) {
                Transaction t(c);
                insertRow(c, 2);
                insertRow(c, 3);
                t.commit();
            } else {
                insertRow(c, 2);
            }
            QFAIL("written past another program's lock");
        } catch (const ProviderError& e) {
            QCOMPARE(int(e.failure()), int(DbFailure::Busy));
            QVERIFY2(e.userMessage().startsWith(QStringLiteral("保存数据失败。数据库正忙")), qPrintable(e.userMessage()));
        }
    }
    // reading goes on while the other program writes
    Dataset d(&c, QStringLiteral("d"));
    d.setSql(QStringLiteral("select count(*) from InforCode where Name = 'probe'"));
    d.open();
    // "P100" is not committed yet and is not seen, so the count is still just "P1".
    QCOMPARE(d.field(0).asInteger(), 1);
    lock->commit();
    lock.reset();
    // the lock is gone: the same writes now go through, whole
    {
        Transaction t(c);
        insertRow(c, 2);
        insertRow(c, 3);
        t.commit();
    }
    // Reopening reruns the same count.
    d.open();
    // Four rows: P1, the other program's P100, and P2 and P3 written once each, so none of the
    // refused attempts left a row behind.
    QCOMPARE(d.field(0).asInteger(), 4);
}

QTEST_GUILESS_MAIN(TstSqliteFile)
#include "tst_sqlitefile.moc"
