// The database initialiser: embedded files and a PostgreSQL catalog from the schema.
#include "platform/db/connectionstring.h"
#include "platform/db/dataset.h"
#include "schema/schema.h"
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
    void refusedOperatorRowIsNotQuoted();
    void upgradeNeverCreatesADatabase();
    void upgradeBringsThePackagingLineTwice();
    void packagingKeysIdentifyRows();
    void upgradeBringsTheIndicatorTableOnce();
    void upgradeFillsTheEnterOrderOnce();
    void upgradeBringsTheSettingsScreensTwice();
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
    const bool server = db.kind() == DbKind::Postgres;
    if (server) // a server's database of that release numbered without a function of its own
        QVERIFY(db.exec(QStringLiteral("drop function weylan_date_ticket_number(text)")));
    const QMap<QString, int> before = contents(db);
    // what the program tells at start: the tables the upgrade would create
    DbConnection station(QStringLiteral("station"));
    station.setConnectionString(db.connectionString());
    station.open();
    QCOMPARE(Schema::missingMainTables(station), QStringList{QStringLiteral("announce_outbox")});

    QString out;
    QCOMPARE(run(upgradeArgs(db), &out), 0);
    QCOMPARE(Schema::missingMainTables(station), QStringList());
    for (const QString& added : {QStringLiteral("added table announce_outbox"), QStringLiteral("added index ix_announce_outbox_station"),
                                 QStringLiteral("added 1 seed row(s) of InforCode"), QStringLiteral("added 5 seed row(s) of dict_sz")})
        QVERIFY2(out.contains(added), qPrintable(out));
    QCOMPARE(out.contains(QStringLiteral("added function weylan_date_ticket_number")), server);
    if (server)
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from pg_proc where proname='weylan_date_ticket_number'")), QStringLiteral("1"));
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

// The upgrade makes the operator table of a station that lacks it, and the server refuses its
// seed rows (a rule the station adds to every new operator table): the server quotes the row,
// stored password included. The upgrade's report says what failed and which statement, without
// the password.
void TstDbInit::refusedOperatorRowIsNotQuoted()
{
    if (TestDatabase::backend() != DbKind::Postgres)
        QSKIP("an embedded database quotes no row; the statement it names is shown without its values on both engines (tst_dberrors)");
    TestDatabase db;
    QVERIFY2(db.ok(), qPrintable(db.error()));
    for (const char* sql :
         {"drop table Operator",
          "create function name_rule() returns event_trigger language plpgsql as $$ begin "
          "if exists (select 1 from pg_event_trigger_ddl_commands() where object_identity = current_schema() || '.operator') "
          "then execute 'alter table operator add constraint opname_short check (length(opname) <= 2)'; end if; end $$",
          "create event trigger name_rule on ddl_command_end when tag in ('CREATE TABLE') execute function name_rule()"}) {
        QString error;
        QVERIFY2(db.exec(QString::fromUtf8(sql), &error), qPrintable(error));
    }
    QString out;
    QCOMPARE(run(upgradeArgs(db), &out), 1);
    QVERIFY2(!out.contains(QStringLiteral("018F4AF8DC9B6558C496C3EA5F4B9607")), qPrintable(out));
    QVERIFY2(out.contains(QStringLiteral("opname_short")), qPrintable(out));
    QVERIFY2(out.contains(QStringLiteral("insert into Operator(OpNo, OpName, OpPwd, CreateTime) values ('…', '…', '…', '…')")),
             qPrintable(out));
    QCOMPARE(db.count(QStringLiteral("information_schema.tables"), QStringLiteral("lower(table_name) = 'operator'")), 0);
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

// A station of the release before the packaging line: none of its tables, views, switch 5004 or
// list captions. The upgrade adds them all, keeps the station's rows, and a second run adds
// nothing.
void TstDbInit::upgradeBringsThePackagingLineTwice()
{
    TestDatabase db;
    QVERIFY2(db.ok(), qPrintable(db.error()));
    const QStringList views{QStringLiteral("t_view_tscpwc_t"), QStringLiteral("t_view_tscp_t"), QStringLiteral("t_view_hmdtscp_t"),
                            QStringLiteral("t_view_bhry_t")};
    const QStringList tables{
        QStringLiteral("t_pd_packing_check_t"), QStringLiteral("t_base_pd_t"), QStringLiteral("t_dict_tscpwc_t"),
        QStringLiteral("t_product_list_t"), QStringLiteral("t_agein_emp_t"), QStringLiteral("t_black_list_product_t"),
        QStringLiteral("t_agein_list_product_t"), QStringLiteral("t_standard_set_t"), QStringLiteral("t_other_product_set_t"),
        QStringLiteral("t_boxreturn_t"), QStringLiteral("t_boxsweep_t"), QStringLiteral("t_boxcheck_t"),
        QStringLiteral("t_jhry_chd_t"), QStringLiteral("t_hgyy_t"), QStringLiteral("t_bhgyy_t"), QStringLiteral("t_yzxm_t"),
        QStringLiteral("t_box_fbzx_t"), QStringLiteral("t_weght_list_t"), QStringLiteral("t_weght_check_t"),
        QStringLiteral("t_zhcx_t"), QStringLiteral("dict_szcx"), QStringLiteral("t_pd_packing_check_t_his"),
        QStringLiteral("t_base_pd_t_his"), QStringLiteral("t_box_fbzx_t_his"), QStringLiteral("t_boxsweep_t_his")};
    const int freshCaptions = db.count(QStringLiteral("dict_sz"));
    for (const QString& v : views)
        QVERIFY2(db.exec(QStringLiteral("drop view ") + v), qPrintable(v));
    for (const QString& t : tables)
        QVERIFY2(db.exec(QStringLiteral("drop table ") + t), qPrintable(t));
    QVERIFY(db.exec(QStringLiteral("delete from InforCode where Code='5004'")));
    QStringList listed;
    for (const QString& t : tables + views)
        listed << QLatin1Char('\'') + t + QLatin1Char('\'');
    QVERIFY(db.exec(QStringLiteral("delete from dict_sz where bm in (") + listed.join(QLatin1Char(',')) + QLatin1Char(')')));
    // the station's own work on the tables the release keeps
    QVERIFY(db.exec(QStringLiteral("update InforCode set Infor='2' where Code='5002'")));
    const QMap<QString, int> before = contents(db);

    QString out;
    QCOMPARE(run(upgradeArgs(db), &out), 0);
    for (const QString& t : tables)
        QVERIFY2(out.contains(QStringLiteral("added table ") + t + QLatin1Char('\n')), qPrintable(t + QStringLiteral("\n") + out));
    for (const QString& v : views)
        QVERIFY2(out.contains(QStringLiteral("added view ") + v), qPrintable(out));
    QVERIFY2(out.contains(QStringLiteral("added index ux_boxsweep_open")), qPrintable(out));
    const QMap<QString, int> after = contents(db);
    QCOMPARE(minus(before, after), QStringList());
    QCOMPARE(db.count(QStringLiteral("dict_sz")), freshCaptions);
    QCOMPARE(db.scalar(QStringLiteral("select Infor from InforCode where Code='5004'")), QStringLiteral("1"));
    QCOMPARE(db.scalar(QStringLiteral("select Infor from InforCode where Code='5002'")), QStringLiteral("2"));
    // the key column of every packaging list is captioned with its own name
    for (const auto& [list, key] : {std::pair{"t_view_tscpwc_t", "特殊产品编号"}, {"t_boxreturn_t", "周转箱编号"},
                                    {"t_pd_packing_check_t", "发货单号"}, {"t_base_pd_t", "产品编号"},
                                    {"t_agein_emp_t", "序号"}, {"t_hgyy_t", "编码"}})
        QCOMPARE(db.scalar(QStringLiteral("select jdzwmc from dict_sz where bm='%1' and jdywmc='%2'")
                               .arg(QString::fromUtf8(list), QString::fromUtf8(key))),
                 QString::fromUtf8(key));
    const QMap<QString, int> upgraded = contents(db);

    QCOMPARE(run(upgradeArgs(db), &out), 0);
    QVERIFY2(out.contains(QStringLiteral("nothing added")), qPrintable(out));
    QCOMPARE(contents(db), upgraded);
}

// The keys the screens and importers address rows by are unique in the database itself; a box
// has one open pairing at most; the views name each product.
void TstDbInit::packagingKeysIdentifyRows()
{
    TestDatabase db;
    QVERIFY2(db.ok(), qPrintable(db.error()));
    struct Case {
        const char* first;
        const char* duplicate;
        const char* allowed;
    };
    const Case cases[] = {
        {"insert into t_base_pd_t(产品编号, 产品名称) values ('P1', '北京')", "insert into t_base_pd_t(产品编号, 产品名称) values ('P1', '啊')",
         "insert into t_base_pd_t(产品编号, 产品名称) values ('P2', '啊')"},
        {"insert into t_dict_tscpwc_t(特殊产品编号, 准许误差, 误差类型) values ('P1', 5, 'P')",
         "insert into t_dict_tscpwc_t(特殊产品编号, 准许误差, 误差类型) values ('P1', 2, 'W')",
         "insert into t_dict_tscpwc_t(特殊产品编号, 准许误差, 误差类型) values ('P2', 2, 'W')"},
        {"insert into t_standard_set_t(空箱型号, 重量) values ('K1', 0.5)", "insert into t_standard_set_t(空箱型号, 重量) values ('K1', 0.7)",
         "insert into t_standard_set_t(空箱型号, 重量) values ('K2', 0.7)"},
        {"insert into t_boxreturn_t(周转箱编号, 重量) values ('B1', 1)", "insert into t_boxreturn_t(周转箱编号, 重量) values ('B1', 2)",
         "insert into t_boxreturn_t(周转箱编号, 重量) values ('B2', 2)"},
        {"insert into t_hgyy_t(编码, 合格原因) values ('01', 'a')", "insert into t_hgyy_t(编码, 合格原因) values ('01', 'b')",
         "insert into t_hgyy_t(编码, 合格原因) values ('02', 'b')"},
        {"insert into t_bhgyy_t(编码, 不合格原因) values ('01', 'a')", "insert into t_bhgyy_t(编码, 不合格原因) values ('01', 'b')",
         "insert into t_bhgyy_t(编码, 不合格原因) values ('02', 'b')"},
        {"insert into t_pd_packing_check_t(发货单号, 产品编号, 产品数量) values ('DN1-01', 'P1', 1)",
         "insert into t_pd_packing_check_t(发货单号, 产品编号, 产品数量) values ('DN1-01', 'P1', 2)",
         "insert into t_pd_packing_check_t(发货单号, 产品编号, 产品数量) values ('DN1-01', 'P2', 2)"},
        // an open pairing per box; closed ones may repeat
        {"insert into t_boxsweep_t(周转箱箱号, 标准箱箱号) values ('R1', 'S1')",
         "insert into t_boxsweep_t(周转箱箱号, 标准箱箱号) values ('R1', 'S2')",
         "insert into t_boxsweep_t(周转箱箱号, 标准箱箱号, 标志) values ('R1', 'S2', '1')"},
    };
    for (const Case& c : cases) {
        QVERIFY2(db.exec(QString::fromUtf8(c.first)), c.first);
        QVERIFY2(!db.exec(QString::fromUtf8(c.duplicate)), c.duplicate);
        QVERIFY2(db.exec(QString::fromUtf8(c.allowed)), c.allowed);
    }
    QCOMPARE(db.scalar(QStringLiteral("select 标志 from t_boxsweep_t where 标准箱箱号='S1'")), QStringLiteral("0"));
    QCOMPARE(db.scalar(QStringLiteral("select 特殊产品名称 from t_view_tscpwc_t where 特殊产品编号='P1'")), QStringLiteral("北京"));
    QVERIFY(db.exec(QStringLiteral("insert into t_product_list_t(产品编号, 开始时间, 结束时间) values ('P2', '2024-01-01', '2024-12-31')")));
    QCOMPARE(db.scalar(QStringLiteral("select 特殊产品名称 || '|' || 起始时间 from t_view_tscp_t")), QStringLiteral("啊|2024-01-01"));
    QVERIFY(db.exec(QStringLiteral("insert into t_agein_list_product_t(帐号, 产品编号) values ('A1', 'P9')")));
    QCOMPARE(db.scalar(QStringLiteral("select count(*) from t_view_hmdtscp_t where 产品名称 is null")), QStringLiteral("1"));
    // archive twins take whole rows
    QVERIFY(db.exec(QStringLiteral("insert into t_boxsweep_t_his select * from t_boxsweep_t")));
    QVERIFY(db.exec(QStringLiteral("insert into t_pd_packing_check_t_his select * from t_pd_packing_check_t")));
    QVERIFY(db.exec(QStringLiteral("insert into t_base_pd_t_his select * from t_base_pd_t")));
    QVERIFY(db.exec(QStringLiteral("insert into t_box_fbzx_t_his select * from t_box_fbzx_t")));
    QCOMPARE(db.count(QStringLiteral("t_boxsweep_t_his")), 2);
}

// A station of the release before the indicator table: the upgrade adds it with its rows once;
// the rows the station then changes are its own, a later upgrade adds none back.
void TstDbInit::upgradeBringsTheIndicatorTableOnce()
{
    TestDatabase db;
    QVERIFY2(db.ok(), qPrintable(db.error()));
    QVERIFY(db.exec(QStringLiteral("drop table JL_YBXX")));
    QString out;
    QCOMPARE(run(upgradeArgs(db), &out), 0);
    QVERIFY2(out.contains(QStringLiteral("added table JL_YBXX")), qPrintable(out));
    QCOMPARE(db.count(QStringLiteral("JL_YBXX")), 2);
    QCOMPARE(db.scalar(QStringLiteral("select YBMC from JL_YBXX where YBH='02'")), QStringLiteral("2号秤仪表"));
    QVERIFY(db.exec(QStringLiteral("delete from JL_YBXX where YBH='02'")));
    QVERIFY(db.exec(QStringLiteral("insert into JL_YBXX(YBH, YBMC, COMM) values ('09', '东磅', '/dev/ttyUSB0')")));
    const QMap<QString, int> station = contents(db);
    QCOMPARE(run(upgradeArgs(db), &out), 0);
    QVERIFY2(out.contains(QStringLiteral("nothing added")), qPrintable(out));
    QCOMPARE(contents(db), station);
}

// A station of an older release has no jump names in the ticket's field dictionary: the upgrade
// gives the empty ones the default order and keeps the one the station set.
void TstDbInit::upgradeFillsTheEnterOrderOnce()
{
    TestDatabase db;
    QVERIFY2(db.ok(), qPrintable(db.error()));
    QVERIFY(db.exec(QStringLiteral("update dict_sz set tzm='' where bm='DICT_CZJL'")));
    QVERIFY(db.exec(QStringLiteral("update dict_sz set tzm=null where bm='DICT_CZJL' and jdywmc='规格'")));
    QVERIFY(db.exec(QStringLiteral("update dict_sz set tzm='备注' where bm='DICT_CZJL' and jdywmc='品名'")));
    // the open tickets' dictionary is not the screen's and stays as it is
    QVERIFY(db.exec(QStringLiteral("update dict_sz set tzm='x' where bm='DICT_CZJL_first' and jdywmc='毛重'")));
    QString out;
    QCOMPARE(run(upgradeArgs(db), &out), 0);
    QVERIFY2(out.contains(QStringLiteral("filled 23 blank value(s) of dict_sz")), qPrintable(out));
    const auto jump = [&](const char* table, const char* column) {
        return db.scalar(QStringLiteral("select tzm from dict_sz where bm='%1' and jdywmc='%2'")
                             .arg(QString::fromUtf8(table), QString::fromUtf8(column)));
    };
    QCOMPARE(jump("DICT_CZJL", "毛重"), QStringLiteral("皮重"));
    QCOMPARE(jump("DICT_CZJL", "规格"), QStringLiteral("供货单位"));
    QCOMPARE(jump("DICT_CZJL", "品名"), QStringLiteral("备注"));
    QCOMPARE(jump("DICT_CZJL", "车号"), QString());
    QCOMPARE(jump("DICT_CZJL_first", "毛重"), QStringLiteral("x"));
    const QMap<QString, int> upgraded = contents(db);
    QCOMPARE(run(upgradeArgs(db), &out), 0);
    QVERIFY2(out.contains(QStringLiteral("nothing added")), qPrintable(out));
    QCOMPARE(contents(db), upgraded);
}

// A station of the release before the settings screens: no indicator table, no list of the
// voice-prompt screen, no display names of the tables whose captions can be renamed (its own
// name for one of them). The upgrade brings them: the caption screen then offers every table a
// new station offers, under the station's own name where it has one; a second run adds nothing.
void TstDbInit::upgradeBringsTheSettingsScreensTwice()
{
    TestDatabase db;
    QVERIFY2(db.ok(), qPrintable(db.error()));
    const QString offered = QStringLiteral("select bm, zwm from dict_sz where zwm<>'' order by id");
    const auto tablesOffered = [&] {
        DbConnection c(QStringLiteral("offered"));
        c.setConnectionString(db.connectionString());
        c.open();
        Dataset q(&c, QStringLiteral("q"));
        q.setSql(offered);
        q.open();
        QStringList out;
        for (q.first(); !q.eof(); q.next())
            out << q.field(0).asString() + QLatin1Char('=') + q.field(1).asString();
        return out;
    };
    QStringList fresh = tablesOffered();
    QVERIFY(fresh.size() >= 10);
    for (const char* sql : {"drop table JL_YBXX", "delete from dict_sz where bm='Dict_yysz'", "update dict_sz set zwm=''",
                            // the station's own name for one table, a blank made of spaces for another
                            "update dict_sz set zwm='客户''单位' where bm='Dict_DWName' and jdywmc='编码'",
                            "update dict_sz set zwm='  ' where bm='Dict_HWName' and jdywmc='编码'",
                            "update dict_sz set jdzwmc='车牌' where bm='Dict_Car' and jdywmc='车号'"})
        QVERIFY2(db.exec(QString::fromUtf8(sql)), sql);
    QCOMPARE(tablesOffered().size(), 2); // the station's name and the blank
    const QMap<QString, int> before = contents(db);

    QString out;
    QCOMPARE(run(upgradeArgs(db), &out), 0);
    for (const QString& line : {QStringLiteral("added table JL_YBXX"), QStringLiteral("added 4 seed row(s) of dict_sz"),
                                QStringLiteral("filled %1 blank value(s) of dict_sz").arg(fresh.size() - 2)})
        QVERIFY2(out.contains(line), qPrintable(out));
    fresh.replaceInStrings(QStringLiteral("Dict_DWName=供货单位"), QStringLiteral("Dict_DWName=客户'单位"));
    QStringList offeredNow = tablesOffered();
    offeredNow.sort(); // rows added by the upgrade come last
    fresh.sort();
    QCOMPARE(offeredNow, fresh);
    QCOMPARE(db.scalar(QStringLiteral("select jdzwmc from dict_sz where bm='Dict_Car' and jdywmc='车号'")), QStringLiteral("车牌"));
    QCOMPARE(db.count(QStringLiteral("JL_YBXX")), 2);
    // nothing dropped; the only rows that differ are the ones given their display name
    const QMap<QString, int> after = contents(db);
    QCOMPARE(minus(before, after).size(), fresh.size() - 2);
    const QMap<QString, int> upgraded = after;

    QCOMPARE(run(upgradeArgs(db), &out), 0);
    QVERIFY2(out.contains(QStringLiteral("nothing added")), qPrintable(out));
    QCOMPARE(contents(db), upgraded);
}

QTEST_GUILESS_MAIN(TstDbInit)
#include "tst_dbinit.moc"
