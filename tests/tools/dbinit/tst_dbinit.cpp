// The database initialiser: embedded files and a PostgreSQL catalog from the schema.
#include "platform/db/connectionstring.h"
#include "platform/db/dataset.h"
#include "tests/testkit/testdb.h"

#include <QProcess>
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
}

class TstDbInit : public QObject {
    Q_OBJECT
private slots:
    void createsDatabases();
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

QTEST_GUILESS_MAIN(TstDbInit)
#include "tst_dbinit.moc"
