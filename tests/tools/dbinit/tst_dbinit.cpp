// The database initialiser: embedded files and a PostgreSQL catalog from the schema.
#include "platform/db/connectionstring.h"
#include "platform/db/dataset.h"
#include "tests/testkit/testdb.h"

#include <QMap>
#include <QProcess>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>

namespace {
int run(const QStringList& args, QString* output = nullptr)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral(DBINIT_EXE), args);
    p.waitForFinished(60000);
    if (output)
        *output = QString::fromUtf8(p.readAll());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

QString scalar(DbConnection& c, const QString& sql)
{
    Dataset d(&c, QStringLiteral("d"));
    d.setSql(sql);
    d.open();
    return d.isEmpty() ? QString() : d.field(0).asString();
}

// Every row of every table, as "table|value|value…" with how often it occurs.
QMap<QString, int> contents(DbConnection& c)
{
    QStringList tables;
    {
        QSqlQuery q(c.db());
        q.exec(c.kind() == DbKind::Postgres
                   ? QStringLiteral("select table_name from information_schema.tables where table_schema=current_schema()")
                   : QStringLiteral("select name from sqlite_master where type='table' and name not like 'sqlite_%'"));
        while (q.next())
            tables << q.value(0).toString();
    }
    QMap<QString, int> rows;
    for (const QString& t : std::as_const(tables)) {
        QSqlQuery q(c.db());
        if (!q.exec(QStringLiteral("select * from ") + t))
            qWarning("%s", qPrintable(t));
        while (q.next()) {
            QStringList values{t.toLower()};
            for (int i = 0; i < q.record().count(); ++i)
                values << (q.isNull(i) ? QStringLiteral("<null>") : q.value(i).toString());
            ++rows[values.join(QLatin1Char('|'))];
        }
    }
    return rows;
}

QMap<QString, int> contents(const TestDatabase& db)
{
    DbConnection c(QStringLiteral("contents"));
    c.setConnectionString(db.connectionString());
    c.open();
    return contents(c);
}

// Rows of `a` not in `b` (counting repeats).
QStringList minus(const QMap<QString, int>& a, const QMap<QString, int>& b)
{
    QStringList out;
    for (auto it = a.constBegin(); it != a.constEnd(); ++it)
        for (int n = b.value(it.key()); n < it.value(); ++n)
            out << it.key();
    return out;
}

QStringList upgradeArgs(const TestDatabase& db)
{
    if (db.kind() == DbKind::Sqlite)
        return {QStringLiteral("upgrade"), QStringLiteral("main"), db.file()};
    return {QStringLiteral("upgrade"), QStringLiteral("main"), QStringLiteral("--pg"), db.server(), db.catalog(), db.user(), db.password()};
}
}

class TstDbInit : public QObject {
    Q_OBJECT
private slots:
    void createsDatabases();
    void upgradeAddsWhatIsMissingAndChangesNothing();
    void failedUpgradeLeavesTheDatabaseAsItWas();
    void upgradeNeverCreatesADatabase();
};

void TstDbInit::createsDatabases()
{
    DbConnection c(QStringLiteral("check"));
    QString out;
    if (TestDatabase::backend() == DbKind::Sqlite) {
        QTemporaryDir tmp;
        const QString main = tmp.path() + QStringLiteral("/LocDB/LocDB.db");
        const QString handoff = tmp.path() + QStringLiteral("/DBAccessStandradWeight/bangdan.db");
        QCOMPARE(run({QStringLiteral("main"), main}, &out), 0);
        QCOMPARE(run({QStringLiteral("handoff"), handoff}, &out), 0);
        // an existing database is never overwritten
        QVERIFY(run({QStringLiteral("main"), main}, &out) != 0);
        QVERIFY(out.contains(QStringLiteral("already exists")));
        c.setConnectionString(ConnectionString::sqlite(handoff));
        c.open();
        QCOMPARE(scalar(c, QStringLiteral("select count(*) from tab_curbangdan")), QStringLiteral("1"));
        c.close();
        c.setConnectionString(ConnectionString::sqlite(main));
        c.open();
    } else {
        TestDatabase empty(TestDatabase::Kind::Empty);
        QVERIFY2(empty.ok(), qPrintable(empty.error()));
        QCOMPARE(run({QStringLiteral("main"), QStringLiteral("--pg"), empty.server(), empty.catalog(), empty.user()}, &out), 0);
        c.setConnectionString(empty.connectionString());
        c.open();
        QCOMPARE(scalar(c, QStringLiteral("select count(*) from ZY_SYSINFO")), QStringLiteral("4"));
        QVERIFY(run({QStringLiteral("main"), QStringLiteral("--pg"), empty.server(), QStringLiteral("bad;name")}, &out) != 0);
        c.close();
        return;
    }
    QCOMPARE(scalar(c, QStringLiteral("select count(*) from ZY_SYSINFO")), QStringLiteral("4"));
    QCOMPARE(scalar(c, QStringLiteral("select SoftName from SoftSystem where IsUsing=0")), QStringLiteral("1号磅房"));
    for (const QString& t : {QStringLiteral("OperateLog"), QStringLiteral("InforCode"), QStringLiteral("dict_sz"),
                             QStringLiteral("Operator"), QStringLiteral("t_meun_t"), QStringLiteral("t_meun_gn_t"),
                             QStringLiteral("Units"), QStringLiteral("Dictionary")})
        QVERIFY2(!scalar(c, QStringLiteral("select count(*) from ") + t).isEmpty(), qPrintable(t));
    c.close();
    QVERIFY(run({QStringLiteral("other"), QStringLiteral("x.db")}) == 2);
}

// A database of an earlier release (no outbox table, an option and a column caption of this
// release missing) that the station has worked with (its own option values, captions and
// tickets): the upgrade adds exactly what is missing, keeps every row as it was, and a second
// run adds nothing.
void TstDbInit::upgradeAddsWhatIsMissingAndChangesNothing()
{
    TestDatabase db;
    QVERIFY2(db.ok(), qPrintable(db.error()));
    for (const char* sql : {"drop table announce_outbox",
                            "delete from InforCode where Code='0416'",
                            "delete from dict_sz where bm='DICT_CZJL_first' and jdywmc='车号'",
                            // the voice-prompt list of this release
                            "delete from dict_sz where bm='Dict_yysz'",
                            // the station's own work
                            "update InforCode set Infor='2' where Code='0415'",
                            "update dict_sz set jdzwmc='车牌' where bm='DICT_CZJL_first' and jdywmc='品名'",
                            "insert into InforCode(Code, Name, Infor) values ('Z001', '本站', 'x')",
                            "insert into DICT_CZJL_first(磅单号, 车号) values ('202403150000011', '京A1')"})
        QVERIFY2(db.exec(QString::fromUtf8(sql)), sql);
    const QMap<QString, int> before = contents(db);

    QString out;
    QCOMPARE(run(upgradeArgs(db), &out), 0);
    for (const QString& added : {QStringLiteral("added table announce_outbox"), QStringLiteral("added index ix_announce_outbox_station"),
                                 QStringLiteral("added 1 seed row(s) of InforCode"), QStringLiteral("added 5 seed row(s) of dict_sz")})
        QVERIFY2(out.contains(added), qPrintable(out));
    const QMap<QString, int> after = contents(db);
    QCOMPARE(minus(before, after), QStringList()); // nothing dropped or changed
    QStringList newRows = minus(after, before);
    QCOMPARE(newRows.size(), 6);
    const QString rows = newRows.join(QLatin1Char('\n'));
    QCOMPARE(newRows.filter(QRegularExpression(QStringLiteral("^dict_sz\\|.*\\|DICT_CZJL_first\\|车号\\|"))).size(), 1);
    QVERIFY2(newRows.filter(QRegularExpression(QStringLiteral("^dict_sz\\|.*\\|Dict_yysz\\|"))).size() == 4, qPrintable(rows));
    QVERIFY2(newRows.filter(QRegularExpression(QStringLiteral("^inforcode\\|0416\\|"))).size() == 1, qPrintable(rows));
    // the table works as this release uses it
    QVERIFY(db.exec(QStringLiteral("insert into announce_outbox(SN, Station) values ('202403150000011', 'h:/s/')")));
    QCOMPARE(db.count(QStringLiteral("announce_outbox")), 1);
    const QMap<QString, int> upgraded = contents(db);

    QCOMPARE(run(upgradeArgs(db), &out), 0);
    QVERIFY2(out.contains(QStringLiteral("nothing added")), qPrintable(out));
    QCOMPARE(contents(db), upgraded);
}

// An upgrade that fails halfway (a name this release needs is taken by the station's own table)
// adds nothing at all and says which statement failed.
void TstDbInit::failedUpgradeLeavesTheDatabaseAsItWas()
{
    TestDatabase db;
    QVERIFY2(db.ok(), qPrintable(db.error()));
    QVERIFY(db.exec(QStringLiteral("drop table announce_outbox")));
    QVERIFY(db.exec(QStringLiteral("delete from InforCode where Code='0416'")));
    QVERIFY(db.exec(QStringLiteral("create table ix_announce_outbox_station (x integer)")));
    const QMap<QString, int> before = contents(db);
    QString out;
    QCOMPARE(run(upgradeArgs(db), &out), 1);
    QVERIFY2(out.contains(QStringLiteral("create index ix_announce_outbox_station")), qPrintable(out));
    QCOMPARE(contents(db), before);
    QCOMPARE(db.count(QStringLiteral("InforCode"), QStringLiteral("Code='0416'")), 0);
}

void TstDbInit::upgradeNeverCreatesADatabase()
{
    if (TestDatabase::backend() == DbKind::Postgres) {
        QString out;
        QVERIFY(run({QStringLiteral("upgrade"), QStringLiteral("main"), QStringLiteral("--pg"), QStringLiteral("127.0.0.1:1"),
                     QStringLiteral("bad;name")}, &out) != 0);
        return;
    }
    QTemporaryDir tmp;
    const QString missing = tmp.path() + QStringLiteral("/LocDB/LocDB.db");
    QString out;
    QCOMPARE(run({QStringLiteral("upgrade"), QStringLiteral("main"), missing}, &out), 1);
    QVERIFY(!QFileInfo::exists(missing));
    QCOMPARE(run({QStringLiteral("upgrade"), QStringLiteral("other"), missing}, &out), 2);
}

QTEST_GUILESS_MAIN(TstDbInit)
#include "tst_dbinit.moc"
