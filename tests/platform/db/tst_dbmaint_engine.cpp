// Backup and restore through the PostgreSQL tools: what reaches them and what a failure leaves.
#include "platform/db/connectionstring.h"
#include "platform/db/dbconnection.h"
#include "platform/db/dberror.h"
#include "platform/db/dbmaintenance.h"
#include "platform/db/transaction.h"
#include "tests/testkit/scriptedprogress.h"
#include "tests/testkit/testdb.h"

#include <QFile>
#include <QTimer>
#include <QSqlQuery>
#include <QUuid>
#include <QTemporaryDir>
#include <QtTest>

namespace {
bool pg()
{
    return TestDatabase::backend() == DbKind::Postgres;
}

// The test server's host and port ("127.0.0.1", "5432") as WEYLAN_TEST_PG names them.
QStringList serverOfRun()
{
    QString host = QStringLiteral("127.0.0.1"), port = QStringLiteral("5432");
    for (const QString& part : qEnvironmentVariable("WEYLAN_TEST_PG").split(QLatin1Char(';'))) {
        if (part.startsWith(QLatin1String("host=")))
            host = part.mid(5);
        else if (part.startsWith(QLatin1String("port=")))
            port = part.mid(5);
    }
    return {host, port};
}

// A server nobody listens on: whatever the tools reach, they reach through the name.
DbMaintenance::PgServer nowhere()
{
    return DbMaintenance::pgServer(QStringLiteral("127.0.0.1:1"), QStringLiteral("postgres"), QStringLiteral("secret"));
}

// The names of the catalogs on the test server that begin with `prefix`.
QStringList catalogsLike(const TestDatabase& on, const QString& prefix)
{
    DbConnection c(QStringLiteral("t-") + QUuid::createUuid().toString(QUuid::Id128));
    c.setConnectionString(ConnectionString::postgres(on.server(), QStringLiteral("postgres"), on.user(), on.password()));
    QStringList out;
    try {
        c.open();
        QSqlQuery q(c.db());
        q.prepare(QStringLiteral("select datname from pg_database where substr(datname, 1, ?) = ?"));
        q.addBindValue(int(prefix.size()));
        q.addBindValue(prefix);
        q.exec();
        while (q.next())
            out << q.value(0).toString();
    } catch (const DbError& e) {
        out << QStringLiteral("(server not reached: ") + e.message() + QLatin1Char(')');
    }
    return out;
}

DbMaintenance::PgServer serverOf(const TestDatabase& db)
{
    return DbMaintenance::pgServer(db.server(), db.user(), db.password());
}

// Restores the tools' time limit when it goes.
struct TimeLimit {
    int old = DbMaintenance::toolTimeLimit();
    explicit TimeLimit(int ms) { DbMaintenance::setToolTimeLimit(ms); }
    ~TimeLimit() { DbMaintenance::setToolTimeLimit(old); }
};
}

class TstDbMaintEngine : public QObject {
    Q_OBJECT
private slots:
    void catalogNameIsOnlyAName_data();
    void catalogNameIsOnlyAName();
    void plainNamesPass_data();
    void plainNamesPass();
    void failedRestoreLeavesNoCatalogBehind_data();
    void failedRestoreLeavesNoCatalogBehind();
    void backupOverTheTimeLimitIsStopped();
    void backupShowsItsStepAndCanBeCancelled();
    void serverOfAStation_data();
    void serverOfAStation();
};

void TstDbMaintEngine::catalogNameIsOnlyAName_data()
{
    QTest::addColumn<QString>("name");
    // %H, %P, %D: the test server's host, port, and a catalog on it
    QTest::newRow("connection string to another server") << "host=%H port=%P user=postgres dbname=%D";
    QTest::newRow("connection address") << "postgresql://postgres@%H:%P/%D";
    QTest::newRow("equals sign") << "dbname=%D";
    QTest::newRow("blank") << "%D x";
    QTest::newRow("single quote") << "%D'";
    QTest::newRow("double quote") << "\"%D\"";
    QTest::newRow("option") << "-f/tmp/x";
}

// A name typed into the maintenance screen never becomes a connection of its own: it would send
// the stored password to whatever server it names.
void TstDbMaintEngine::catalogNameIsOnlyAName()
{
    QFETCH(QString, name);
    std::unique_ptr<TestDatabase> db;
    QString catalog = QStringLiteral("weylan");
    if (pg()) {
        db = std::make_unique<TestDatabase>();
        QVERIFY2(db->ok(), qPrintable(db->error()));
        catalog = db->catalog();
    }
    // the server the run really uses (it may have moved to another port)
    const QStringList server = db ? db->server().split(QLatin1Char(':')) : serverOfRun();
    name.replace(QLatin1String("%H"), server[0]).replace(QLatin1String("%P"), server[1]).replace(QLatin1String("%D"), catalog);
    QTemporaryDir tmp;
    const QString bak = tmp.filePath(QStringLiteral("main.bak"));

    QVERIFY(!DbMaintenance::catalogNameError(name).isEmpty());
    QVERIFY(!DbMaintenance::backupPostgres(nowhere(), name, bak).isEmpty());
    QVERIFY(!QFile::exists(bak));
    QVERIFY(!QFile::exists(bak + QStringLiteral(".part")));

    // a restore under such a name is refused before anything reaches the server
    QFile junk(tmp.filePath(QStringLiteral("x.bak")));
    QVERIFY(junk.open(QIODevice::WriteOnly));
    junk.close();
    const QString error = DbMaintenance::restorePostgres(db ? serverOf(*db) : nowhere(), junk.fileName(), name);
    QCOMPARE(error, DbMaintenance::catalogNameError(name));
    if (db)
        QCOMPARE(catalogsLike(*db, DbMaintenance::restoreCatalogPrefix(name)), QStringList());
}

void TstDbMaintEngine::plainNamesPass_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("letters and digits") << "weylan2026";
    QTest::newRow("underscore") << "Loc_DB";
    QTest::newRow("dash inside") << "station-1";
    QTest::newRow("Chinese") << "称重库";
}

void TstDbMaintEngine::plainNamesPass()
{
    QFETCH(QString, name);
    QCOMPARE(DbMaintenance::catalogNameError(name), QString());
}

void TstDbMaintEngine::failedRestoreLeavesNoCatalogBehind_data()
{
    QTest::addColumn<QString>("backup");
    QTest::newRow("not a backup") << "junk";
    QTest::newRow("backup of another database") << "foreign";
    QTest::newRow("time limit exceeded") << "slow";
}

// A restore that does not finish drops the catalog it was filling, also when its tool had to
// be stopped while still connected.
void TstDbMaintEngine::failedRestoreLeavesNoCatalogBehind()
{
    QFETCH(QString, backup);
    if (!pg())
        QSKIP("needs the PostgreSQL server (runs as tst_dbmaint_engine_pg)");
    TestDatabase db;
    QVERIFY2(db.ok(), qPrintable(db.error()));
    QTemporaryDir tmp;
    const QString bak = tmp.filePath(QStringLiteral("x.bak"));
    if (backup == QLatin1String("junk")) {
        QFile f(bak);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("PGDMP but not really");
    } else if (backup == QLatin1String("foreign")) {
        TestDatabase empty(TestDatabase::Kind::Empty);
        QVERIFY2(empty.ok(), qPrintable(empty.error()));
        QVERIFY(empty.exec(QStringLiteral("create table other_things (id integer)")));
        QCOMPARE(DbMaintenance::backupPostgres(serverOf(empty), empty.catalog(), bak), QString());
    } else {
        QCOMPARE(DbMaintenance::backupPostgres(serverOf(db), db.catalog(), bak), QString());
    }
    const QString target = QStringLiteral("r_") + QUuid::createUuid().toString(QUuid::Id128).left(12);
    const QString prefix = DbMaintenance::restoreCatalogPrefix(target);
    QString error;
    {
        std::unique_ptr<TimeLimit> limit;
        if (backup == QLatin1String("slow"))
            limit = std::make_unique<TimeLimit>(1);
        error = DbMaintenance::restorePostgres(serverOf(db), bak, target);
    }
    QVERIFY(!error.isEmpty());
    QCOMPARE(catalogsLike(db, prefix), QStringList());
    QCOMPARE(catalogsLike(db, target), QStringList());
}

void TstDbMaintEngine::backupOverTheTimeLimitIsStopped()
{
    if (!pg())
        QSKIP("needs the PostgreSQL server (runs as tst_dbmaint_engine_pg)");
    TestDatabase db;
    QVERIFY2(db.ok(), qPrintable(db.error()));
    QTemporaryDir tmp;
    const QString bak = tmp.filePath(QStringLiteral("main.bak"));
    {
        TimeLimit limit(1);
        const QString error = DbMaintenance::backupPostgres(serverOf(db), db.catalog(), bak);
        QVERIFY2(error.contains(QLatin1String("pg_dump")), qPrintable(error));
    }
    QVERIFY(!QFile::exists(bak));
    QVERIFY(!QFile::exists(bak + QStringLiteral(".part")));
    // and within the limit it works
    QCOMPARE(DbMaintenance::backupPostgres(serverOf(db), db.catalog(), bak), QString());
    QVERIFY(QFile(bak).size() > 0);
}

// pg_dump waits for a table another session holds locked: the window's thread keeps turning
// meanwhile (the step is shown) and the operator's cancel stops the tool, leaving no file.
void TstDbMaintEngine::backupShowsItsStepAndCanBeCancelled()
{
    if (!pg())
        QSKIP("needs the PostgreSQL server (runs as tst_dbmaint_engine_pg)");
    TestDatabase db;
    QVERIFY2(db.ok(), qPrintable(db.error()));
    DbConnection locker(QStringLiteral("locker"));
    locker.setConnectionString(db.connectionString());
    locker.open();
    Transaction lock(locker);
    locker.execText(QStringLiteral("lock table operator in access exclusive mode"));
    // should the cancel not stop the tool, the lock goes after a while and the backup
    // completes: then the test fails instead of hanging
    QTimer::singleShot(20000, [&lock] { lock.rollback(); });

    ScriptedProgress progress(10); // about a second
    QTemporaryDir tmp;
    const QString bak = tmp.filePath(QStringLiteral("main.bak"));
    const QString error = DbMaintenance::backupPostgres(serverOf(db), db.catalog(), bak);
    QVERIFY2(error.startsWith(QStringLiteral("操作已取消")), qPrintable(error));
    QCOMPARE(progress.titles, QStringList{QStringLiteral("正在备份数据库")});
    QVERIFY2(progress.texts.size() >= 5 && progress.texts.first().startsWith(QStringLiteral("已用时")),
             qPrintable(progress.texts.join('|')));
    QVERIFY(!QFile::exists(bak));
    QVERIFY(!QFile::exists(bak + QStringLiteral(".part")));
}

// The server the tools are given, from a station's server name (several: a primary and its
// standby, the first named).
void TstDbMaintEngine::serverOfAStation_data()
{
    QTest::addColumn<QString>("serverName");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::newRow("host") << "db1" << "db1" << 5432;
    QTest::newRow("host and port") << "10.0.0.5:5433" << "10.0.0.5" << 5433;
    QTest::newRow("two servers") << "10.0.0.5:5433, 10.0.0.6:5434" << "10.0.0.5" << 5433;
    QTest::newRow("two servers, the first without a port") << "db1,db2:5434" << "db1" << 5432;
}

void TstDbMaintEngine::serverOfAStation()
{
    QFETCH(QString, serverName);
    QFETCH(QString, host);
    QFETCH(int, port);
    const DbMaintenance::PgServer s = DbMaintenance::pgServer(serverName, QStringLiteral("postgres"), QString());
    QCOMPARE(s.host, host);
    QCOMPARE(s.port, port);
}

QTEST_GUILESS_MAIN(TstDbMaintEngine)
#include "tst_dbmaint_engine.moc"
