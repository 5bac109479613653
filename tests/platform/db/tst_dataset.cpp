#include "platform/db/connectionstring.h"
#include "platform/db/dataset.h"
#include "platform/db/dberror.h"
#include "platform/db/sqltext.h"
#include "platform/db/writebatch.h"
#include "tests/testkit/testdb.h"

#include <QTemporaryDir>
#include <QtTest>
#include <limits>

// Each private slot is one QtTest case; a slot ending in _data fills a table of rows, and the slot
// of the same name without the suffix runs once per row.
class TstDataset : public QObject {
    Q_OBJECT
private slots:
    void opensTheSchemaAndBindsValues();
    void errorKinds();
    void missingFileIsRefusedNotCreated();
    void transactionRollsBack();
    void keptStatementsArePreparedOnce();
    void keptStatementsBindAndReadAsOthers_data();
    void keptStatementsBindAndReadAsOthers();
    void keptTextOfTwoStatementsIsRefused();
    void connectionStringParsing();
    void textLongerThanItsColumnIsRefused_data();
    void textLongerThanItsColumnIsRefused();
    void widthsFollowTheStatementRowAfterRow();
    void statementsOfOneLengthAreToldApart();
    void textsNoDatabaseTakesAreRefused_data();
    void textsNoDatabaseTakesAreRefused();
    void batchInsertsGiveBackTheirOwnKeys();
    void reopenedOnAnotherDatabaseWorksThere();
};

void TstDataset::opensTheSchemaAndBindsValues()
{
    // ok() false means the scratch database could not be set up, and error() carries the reason
    // into the failure message.
    TestDatabase db;
    QVERIFY2(db.ok(), qPrintable(db.error()));
    DbConnection c(QStringLiteral("c1"));
    c.setConnectionString(db.connectionString());
    c.open();
    // The engine is chosen by the connection string alone, so kind() must agree with the backend
    // TestDatabase was built for.
    QCOMPARE(c.kind(), TestDatabase::backend());
    Dataset d(&c, QStringLiteral("d"));
    d.setSql(QStringLiteral("insert into InforCode(Code, Name, Infor) values (?, ?, ?)"));
    // Positional ? placeholders take the setParams values in order; the apostrophe and double
    // quotes must come back unchanged in the read below.
    d.setParams({QStringLiteral("9999"), QStringLiteral("名"), QStringLiteral("it's \"quoted\"")});
    QCOMPARE(d.execSql(), 1);
    // :c is a named placeholder, bound by setParam under the name without its colon.
    d.setSql(QStringLiteral("select code, INFOR from InforCode where Code = :c"));
    d.setParam(QStringLiteral("c"), QStringLiteral("9999"));
    d.open();
    QCOMPARE(d.recordCount(), 1);
    // field look-up ignores case whatever the database reports
    QCOMPARE(d.fieldByName(QStringLiteral("Infor")).asString(), QStringLiteral("it's \"quoted\""));
    QCOMPARE(d.fieldByName(QStringLiteral("CODE")).asString(), QStringLiteral("9999"));
    // navigation
    d.next();
    QVERIFY(d.eof());
    QVERIFY(d.fieldByName(QStringLiteral("Infor")).isNull());
    // Chinese column names unquoted
    d.setSql(QStringLiteral("select 允许, 代码 from t_meun_t where 操作员代码 = ?"));
    d.addParam(QStringLiteral("nobody"));
    d.open();
    // An empty result still carries its columns: isEmpty holds while fieldNames lists both
    // selected names.
    QVERIFY(d.isEmpty());
    QCOMPARE(d.fieldNames().size(), 2);
}

void TstDataset::errorKinds()
{
    TestDatabase db;
    QVERIFY2(db.ok(), qPrintable(db.error()));
    DbConnection c(QStringLiteral("c2"));
    // c has no connection string yet and is never opened before the first open, so that refusal
    // cannot come from any database.
    Dataset d(&c, QStringLiteral("d"));
    d.setSql(QStringLiteral("select 1"));
    // not connected: the dataset layer refuses
    QVERIFY_THROWS_EXCEPTION(DatasetError, d.open());
    c.setConnectionString(db.connectionString());
    c.open();
    d.setSql(QStringLiteral("select * from no_such_table"));
    // A statement the database rejects surfaces as ProviderError and leaves the dataset inactive
    // rather than half open.
    QVERIFY_THROWS_EXCEPTION(ProviderError, d.open());
    QVERIFY(!d.active());
    d.setSql(QStringLiteral("select Code from InforCode"));
    d.open();
    // An unknown name on an open dataset and any name on a closed one are both DatasetError.
    QVERIFY_THROWS_EXCEPTION(DatasetError, d.fieldByName(QStringLiteral("nope")));
    d.close();
    QVERIFY_THROWS_EXCEPTION(DatasetError, d.fieldByName(QStringLiteral("Code")));
    // An empty statement text is refused by the layer before execution.
    d.setSql(QString());
    QVERIFY_THROWS_EXCEPTION(DatasetError, d.execSql());
}

void TstDataset::missingFileIsRefusedNotCreated()
{
    QTemporaryDir tmp;
    // The folder none does not exist under the temporary directory, so this path names no existing
    // file.
    const QString file = tmp.path() + QStringLiteral("/none/LocDB.db");
    DbConnection c(QStringLiteral("c3"));
    c.setConnectionString(ConnectionString::sqlite(file));
    // Opening must fail without creating the file as a side effect, and the connection stays
    // unconnected.
    QVERIFY_THROWS_EXCEPTION(ProviderError, c.open());
    QVERIFY(!QFileInfo::exists(file));
    QVERIFY(!c.connected());
    // a file that is not a database is refused at open
    const QString junk = tmp.path() + QStringLiteral("/junk.db");
    QFile f(junk);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // 4096 bytes of x make a file of the right name that holds no database; the failure is
    // expected at open itself, not at a first query.
    f.write(QByteArray(4096, 'x'));
    f.close();
    c.setConnectionString(ConnectionString::sqlite(junk));
    QVERIFY_THROWS_EXCEPTION(ProviderError, c.open());
    QVERIFY(!c.connected());
}

void TstDataset::transactionRollsBack()
{
    TestDatabase db;
    QVERIFY2(db.ok(), qPrintable(db.error()));
    DbConnection c(QStringLiteral("c4"));
    c.setConnectionString(db.connectionString());
    c.open();
    // On SQLite a freshly opened connection must already have the journal in WAL mode and
    // synchronous at level 2; other engines skip these checks.
    if (c.kind() == DbKind::Sqlite) {
        Dataset p(&c, QStringLiteral("p"));
        p.setSql(QStringLiteral("PRAGMA journal_mode"));
        p.open();
        QCOMPARE(p.field(0).asString().toLower(), QStringLiteral("wal"));
        p.setSql(QStringLiteral("PRAGMA synchronous"));
        p.open();
        QCOMPARE(p.field(0).asString(), QStringLiteral("2")); // FULL
    }
    Dataset d(&c, QStringLiteral("d"));
    {
        // Transaction is scoped: leaving the block without commit() undoes the insert, so the
        // count for unit 77 stays 0.
        Transaction t(c);
        d.setSql(QStringLiteral("insert into Units(UnitNo, UnitName) values (77, 'x')"));
        d.execSql();
    } // not committed
    QCOMPARE(db.count(QStringLiteral("Units"), QStringLiteral("UnitNo = 77")), 0);
    {
        // d still holds the insert text, so execSql repeats it; this time commit() keeps the row
        // and the count becomes 1.
        Transaction t(c);
        d.execSql();
        t.commit();
    }
    QCOMPARE(db.count(QStringLiteral("Units"), QStringLiteral("UnitNo = 77")), 1);
}

void TstDataset::keptStatementsArePreparedOnce()
{
    TestDatabase db;
    QVERIFY2(db.ok(), qPrintable(db.error()));
    DbConnection c(QStringLiteral("c5"));
    c.setConnectionString(db.connectionString());
    c.open();
    Dataset k(&c, QStringLiteral("kept"));
    // With setKeepPrepared, setting the same text again reuses the earlier preparation instead of
    // preparing the statement afresh.
    k.setKeepPrepared(true);
    const bool pg = c.kind() == DbKind::Postgres;
    // the statements the server holds prepared for `c`, by name
    auto preparedOnServer = [&c] {
        Dataset p(&c, QStringLiteral("p"));
        // The filter drops the row for this look-up itself, so only statements prepared for k are
        // counted.
        p.setSql(QStringLiteral("select name from pg_prepared_statements where statement not like '%pg_prepared%' order by name"));
        p.open();
        QStringList names;
        for (; !p.eof(); p.next())
            names << p.field(0).asString();
        return names;
    };
    // Each round ends with a close and reopen of c, so the second round shows kept statements
    // being built again on the new handle.
    for (int round = 0; round < 2; ++round) {
        QStringList first;
        // each run binds its own values to the kept statement
        for (int i = 1; i <= 3; ++i) {
            k.setSql(QStringLiteral("insert into Units(UnitNo, UnitName) values (?, ?)"));
            // Keys are 900 + round * 10 + i: round 0 writes 901 to 903, round 1 writes 911 to 913,
            // the six rows counted at the end.
            k.setParams({900 + round * 10 + i, QStringLiteral("单位%1").arg(900 + round * 10 + i)});
            QCOMPARE(k.execSql(), 1);
            // Right after the first insert exactly one server statement exists; its name is held
            // to prove later that the second and third inserts reused it.
            if (pg && i == 1) {
                first = preparedOnServer();
                QCOMPARE(first.size(), 1);
            }
        }
        // Reading keys in the order 2, 3, 1 shows each run binds its own value instead of stepping
        // through earlier results.
        for (int i : {2, 3, 1}) {
            k.setSql(QStringLiteral("select UnitName from Units where UnitNo=?"));
            k.addParam(900 + round * 10 + i);
            k.open();
            QCOMPARE(k.recordCount(), 1);
            QCOMPARE(k.field(0).asString(), QStringLiteral("单位%1").arg(900 + round * 10 + i));
        }
        if (pg) {
            // the insert kept its first preparation; the select was prepared once
            const QStringList now = preparedOnServer();
            // Three runs each of insert and select leave just two server statements, and the
            // insert's name from its first run is still one of them.
            QCOMPARE(now.size(), 2);
            QVERIFY(now.contains(first.first()));
        }
        // a refused statement is not kept and leaves the kept ones working
        k.setSql(QStringLiteral("select nosuchcolumn from Units"));
        QVERIFY_THROWS_EXCEPTION(ProviderError, k.open());
        // opened again: the kept statements went with the old handle and are prepared anew
        c.close();
        // After the reopen the server holds none of the earlier statements, so the next round
        // prepares from nothing.
        c.open();
        if (pg)
            QCOMPARE(preparedOnServer().size(), 0);
    }
    QCOMPARE(db.count(QStringLiteral("Units"), QStringLiteral("UnitName like '单位%'")), 6);
}

void TstDataset::keptStatementsBindAndReadAsOthers_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("value");
    // A QVariant typed as a 64-bit integer but holding no value: a null of numeric type, not a
    // null string.
    const QVariant nullNumber{QMetaType(QMetaType::LongLong)};
    QTest::newRow("null text") << "t" << QVariant(QString());
    QTest::newRow("empty text") << "t" << QVariant(QStringLiteral(""));
    QTest::newRow("quotes") << "t" << QVariant(QStringLiteral("它's \"q\" ?"));
    // These rows bind numbers to the varchar column t, so kept and plain must turn 32000.0, 0.1,
    // 1e20, 7 and a long into the same stored text.
    QTest::newRow("whole number into text") << "t" << QVariant(32000.0);
    QTest::newRow("fraction into text") << "t" << QVariant(0.1);
    QTest::newRow("large number into text") << "t" << QVariant(1e20);
    QTest::newRow("integer into text") << "t" << QVariant(7);
    QTest::newRow("long into text") << "t" << QVariant(qlonglong(1234567890123));
    QTest::newRow("double") << "d" << QVariant(32000.5);
    QTest::newRow("text into double") << "d" << QVariant(QStringLiteral("12.5"));
    QTest::newRow("numeric") << "n" << QVariant(0.1);
    QTest::newRow("text into numeric") << "n" << QVariant(QStringLiteral("123.4567"));
    QTest::newRow("true") << "b" << QVariant(true);
    QTest::newRow("false") << "b" << QVariant(false);
    QTest::newRow("integer") << "i" << QVariant(42);
    QTest::newRow("null number") << "i" << nullNumber;
    // 3.6 into an integer column: whatever the engine stores for it, the kept and plain paths must
    // store the same.
    QTest::newRow("fraction into integer") << "i" << QVariant(3.6);
    // The largest qlonglong, 9223372036854775807, must cross both paths into bigint without
    // narrowing.
    QTest::newRow("bigint") << "g" << QVariant(std::numeric_limits<qlonglong>::max());
}

// A statement kept prepared (on a server: the server's own statement, its values sent apart from
// the text) writes and reads what the same statement does when prepared afresh.
void TstDataset::keptStatementsBindAndReadAsOthers()
{
    QFETCH(QString, column);
    QFETCH(QVariant, value);
    TestDatabase db;
    QVERIFY2(db.ok(), qPrintable(db.error()));
    // One column per kind of value; k tells the row, so writes from the kept and plain datasets
    // can be compared.
    QVERIFY(db.exec(QStringLiteral("create table kept_values (k integer, t varchar(40), d double precision, "
                                   "n numeric(18,4), b boolean, i integer, g bigint)")));
    DbConnection c(QStringLiteral("c6"));
    c.setConnectionString(db.connectionString());
    c.open();
    Dataset kept(&c, QStringLiteral("kept")), plain(&c, QStringLiteral("plain"));
    kept.setKeepPrepared(true);
    const QString insert = QStringLiteral("insert into kept_values(k, %1) values (?, ?)").arg(column);
    // twice each: a kept statement's second run is the one that reuses it
    for (int k : {1, 3}) {
        kept.setSql(insert);
        kept.setParams({k, value});
        QCOMPARE(kept.execSql(), 1);
        plain.setSql(insert);
        plain.setParams({k + 1, value});
        QCOMPARE(plain.execSql(), 1);
    }
    // Row 2, from plain's first run, is the reference; casting to text compares stored values
    // whatever the column type.
    const QString asText = db.scalar(QStringLiteral("select cast(%1 as text) from kept_values where k = 2").arg(column));
    const QString nulls = db.scalar(QStringLiteral("select count(*) from kept_values where %1 is null").arg(column));
    // Null here is either a QVariant with no value or one holding a null QString; those rows
    // expect all four stored values null, every other row none.
    QCOMPARE(nulls, QString::number(value.isNull() || (value.typeId() == QMetaType::QString && value.toString().isNull()) ? 4 : 0));
    for (int k = 1; k <= 4; ++k)
        QCOMPARE(db.scalar(QStringLiteral("select cast(%1 as text) from kept_values where k = %2").arg(column).arg(k)), asText);

    // The literal 'a$?' holds placeholder characters; field 1 must read back exactly 'a$?', so
    // text inside quotes is not taken as a parameter and only the ? after k = gets a value.
    const QString select = QStringLiteral("select %1, 'a$?' from kept_values where k = ?").arg(column);
    // plain is opened once on row 2 and stays there as the reference for every kept read.
    plain.setSql(select);
    plain.addParam(2);
    plain.open();
    for (int k = 1; k <= 4; ++k) {
        kept.setSql(select);
        kept.addParam(k);
        kept.open();
        QCOMPARE(kept.recordCount(), 1);
        QCOMPARE(kept.fieldNames(), plain.fieldNames());
        QCOMPARE(kept.field(0).isNull(), plain.field(0).isNull());
        // The reported type must match as well as the value, so a kept read cannot return, say,
        // text where a plain read returns a number.
        QCOMPARE(kept.field(0).value().typeId(), plain.field(0).value().typeId());
        QCOMPARE(kept.field(0).value(), plain.field(0).value());
        QCOMPARE(kept.field(1).asString(), QStringLiteral("a$?"));
    }
}

// A kept text holding two statements is refused whole: neither of them runs.
void TstDataset::keptTextOfTwoStatementsIsRefused()
{
    TestDatabase db;
    QVERIFY2(db.ok(), qPrintable(db.error()));
    DbConnection c(QStringLiteral("c7"));
    c.setConnectionString(db.connectionString());
    c.open();
    Dataset kept(&c, QStringLiteral("kept"));
    kept.setKeepPrepared(true);
    // The first insert takes the bound 9701 and the second has its key written in; the names a and
    // b mark both.
    kept.setSql(QStringLiteral("insert into Units(UnitNo, UnitName) values (?, 'a'); insert into Units(UnitNo, UnitName) values (9702, 'b')"));
    kept.addParam(9701);
    // ProviderError means the database, not the layer, turns the text down; the count of rows
    // named a or b must then be 0.
    QVERIFY_THROWS_EXCEPTION(ProviderError, kept.execSql());
    QCOMPARE(db.count(QStringLiteral("Units"), QStringLiteral("UnitName in ('a', 'b')")), 0);
}

void TstDataset::connectionStringParsing()
{
    // Keys match regardless of case, and a value in single or double quotes is taken whole, so a
    // quoted semicolon does not end the pair and an empty pair of quotes gives an empty value.
    const auto cs = ConnectionString::parse(QStringLiteral(
        "Provider=QSQLITE;password=\"\";User ID=Admin;Data Source=/a b/LocDB.db;Mode=Share Deny None;"
        "Jet OLEDB:Database Password='mb;rtw';Extended Properties=\"\";"));
    QCOMPARE(cs.value(QStringLiteral("provider")), QStringLiteral("QSQLITE"));
    QCOMPARE(cs.value(QStringLiteral("DATA SOURCE")), QStringLiteral("/a b/LocDB.db"));
    QCOMPARE(cs.value(QStringLiteral("Jet OLEDB:Database Password")), QStringLiteral("mb;rtw"));
    // An empty value reads as an empty QString, yet has() still reports such a key as present.
    QCOMPARE(cs.value(QStringLiteral("password")), QString());
    QVERIFY(cs.has(QStringLiteral("Extended Properties")));
    // postgres() must quote what it writes, so a password holding a semicolon and a double quote
    // parses back unchanged, and host with port stays together under Data Source.
    const auto pg = ConnectionString::parse(ConnectionString::postgres(QStringLiteral("db1:5433"), QStringLiteral("cat"),
                                                                        QStringLiteral("sa"), QStringLiteral("p;w\"d")));
    QCOMPARE(pg.value(QStringLiteral("Password")), QStringLiteral("p;w\"d"));
    QCOMPARE(pg.value(QStringLiteral("Data Source")), QStringLiteral("db1:5433"));
}

void TstDataset::textLongerThanItsColumnIsRefused_data()
{
    // InforCode: Code varchar(4), Name varchar(100); dict_pz: 编号 varchar(30), 皮重 varchar(30)
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariantList>("params");
    QTest::addColumn<QString>("refusedColumn"); // empty: the statement runs
    const QString five = QStringLiteral("12345");
    // One Chinese character plus 30 letters makes 31 characters, one over the 30 of 编号.
    const QString plate31 = QStringLiteral("京") + QString(30, QLatin1Char('A'));
    QTest::newRow("insert, too long") << QStringLiteral("insert into InforCode(Code, Name) values (?, ?)")
                                      << QVariantList{five, QStringLiteral("x")} << QStringLiteral("Code");
    QTest::newRow("insert, exactly the width") << QStringLiteral("insert into InforCode(Code, Name) values (?, ?)")
                                               << QVariantList{QStringLiteral("1234"), QString(100, QLatin1Char('n'))}
                                               << QString();
    // Thirty copies of one Chinese character exactly fill a varchar(30): width counts characters,
    // where UTF-8 bytes would number 90.
    QTest::newRow("chinese characters count as one")
        << QStringLiteral("insert into dict_pz(编号, 皮重) values (?, ?)")
        << QVariantList{QString(30, QChar(0x4eac)), QStringLiteral("1")} << QString();
    QTest::newRow("chinese column, too long") << QStringLiteral("insert into dict_pz(编号, 皮重) values (?, ?)")
                                              << QVariantList{plate31, QStringLiteral("1")} << QStringLiteral("编号");
    // 12345 is the second value and goes to Code in the SET list, five characters against four;
    // the error names Code though Name comes first.
    QTest::newRow("update set, too long") << QStringLiteral("update InforCode set Name = ?, Code=? where Code = ?")
                                          << QVariantList{QStringLiteral("x"), five, QStringLiteral("0302")}
                                          << QStringLiteral("Code");
    // Table and column names in capitals still find InforCode's widths, and the error names NAME
    // as the statement spells it; 101 characters is one over 100.
    QTest::newRow("table named in capitals")
        << QStringLiteral("UPDATE INFORCODE SET NAME=? WHERE CODE=?")
        << QVariantList{QString(101, QLatin1Char('n')), QStringLiteral("0302")} << QStringLiteral("NAME");
    // a long value in a where clause only finds nothing
    QTest::newRow("where value is not written") << QStringLiteral("update InforCode set Name = ? where Code = ?")
                                                << QVariantList{QStringLiteral("x"), five} << QString();
}

void TstDataset::textLongerThanItsColumnIsRefused()
{
    QFETCH(QString, sql);
    QFETCH(QVariantList, params);
    QFETCH(QString, refusedColumn);
    TestDatabase db;
    QVERIFY2(db.ok(), qPrintable(db.error()));
    DbConnection c(QStringLiteral("widths"));
    c.setConnectionString(db.connectionString());
    c.open();
    // A snapshot of both tables, InforCode's count and largest Name followed by dict_pz's count,
    // so any write shows up as a change.
    const QString before = db.scalar(QStringLiteral("select count(*) || '/' || coalesce(max(Name), '') from InforCode"))
        + db.scalar(QStringLiteral("select count(*) from dict_pz"));
    Dataset d(&c, QStringLiteral("d"));
    d.setSql(sql);
    d.setParams(params);
    // Rows with no refused column only need to run without throwing.
    if (refusedColumn.isEmpty()) {
        d.execSql();
        return;
    }
    try {
        d.execSql();
        QFAIL("the long value was written");
    } catch (const DatasetError& e) {
        // the operator reads which field and how long it may be
        QVERIFY2(e.userMessage().startsWith(QStringLiteral("保存数据失败。")), qPrintable(e.userMessage()));
        // message carries the refused column between “ and ”, spelled as in the statement.
        QVERIFY2(e.message().contains(QStringLiteral("“") + refusedColumn + QStringLiteral("”")), qPrintable(e.message()));
    }
    const QString after = db.scalar(QStringLiteral("select count(*) || '/' || coalesce(max(Name), '') from InforCode"))
        + db.scalar(QStringLiteral("select count(*) from dict_pz"));
    // A refused statement wrote nothing to either table.
    QCOMPARE(after, before);
}

// Statements that take turns on one connection, row after row (a line and its audit row): each
// value is held to the width of the column its own statement writes.
void TstDataset::widthsFollowTheStatementRowAfterRow()
{
    TestDatabase db;
    QVERIFY2(db.ok(), qPrintable(db.error()));
    DbConnection c(QStringLiteral("widths"));
    c.setConnectionString(db.connectionString());
    c.open();
    // InforCode.Name varchar(100), dict_pz.皮重 varchar(30): a name of 40 fits only the first
    const QString name = QStringLiteral("insert into InforCode(Code, Name) values (?, ?)");
    const QString tare = QStringLiteral("insert into dict_pz(编号, 皮重) values (?, ?)");
    const QString forty(40, QLatin1Char('n'));
    // One dataset alternates between the two inserts, so the width applied must follow the current
    // text, not the one checked before it.
    Dataset d(&c, QStringLiteral("d"));
    for (int row = 0; row < 3; ++row) {
        const QString key = QStringLiteral("X%1").arg(row);
        d.setSql(name);
        d.setParams({key, forty});
        QCOMPARE(d.execSql(), 1);
        d.setSql(tare);
        d.setParams({key, forty});
        try {
            d.execSql();
            QFAIL("the long value was written");
        } catch (const DatasetError& e) {
            // 40 characters against the 30 of 皮重 is refused, and field() names that column; the
            // InforCode row inserted just before stays.
            QCOMPARE(e.field(), QStringLiteral("皮重"));
        }
        // The same key with exactly 30 characters then fits, leaving three rows in each table
        // after three rounds.
        d.setSql(tare);
        d.setParams({key, QString(30, QLatin1Char('n'))});
        QCOMPARE(d.execSql(), 1);
    }
    QCOMPARE(db.scalar(QStringLiteral("select count(*) from InforCode where Code like 'X%'")), QStringLiteral("3"));
    QCOMPARE(db.scalar(QStringLiteral("select count(*) from dict_pz where 编号 like 'X%'")), QStringLiteral("3"));
}

// Statements of the same length that take turns, each text made anew as a save makes it: each
// is checked as itself, never as the other one seen just before.
void TstDataset::statementsOfOneLengthAreToldApart()
{
    TestDatabase db;
    QVERIFY2(db.ok(), qPrintable(db.error()));
    DbConnection c(QStringLiteral("lengths"));
    c.setConnectionString(db.connectionString());
    c.open();
    // InforCode.Name varchar(100), InforCode.Code varchar(4): the first value of each
    const QString wide = QStringLiteral("update InforCode set Name = ? where Code = ?");
    const QString narrow = QStringLiteral("update InforCode set Code = ? where Name = ?");
    const QString sound = QStringLiteral("select Code from InforCode where Name = 'abc'");
    const QString withNul = QStringLiteral("select Code from InforCode where Name = 'a") + QChar(0) + QStringLiteral("c'");
    // Each pair is equal in length, so telling statements apart by length alone would mix them up.
    QCOMPARE(narrow.size(), wide.size());
    QCOMPARE(withNul.size(), sound.size());
    const QString before = db.scalar(QStringLiteral("select count(*) || '/' || max(Code) || '/' || max(Name) from InforCode"));
    Dataset d(&c, QStringLiteral("d"));
    for (int round = 0; round < 3; ++round) {
        d.setSql(QString(wide.constData(), wide.size())); // a string of its own
        // 40 characters fit Name's 100, and no row has Code none, so zero rows change.
        d.setParams({QString(40, QLatin1Char('n')), QStringLiteral("none")});
        QCOMPARE(d.execSql(), 0);
        d.setSql(QString(narrow.constData(), narrow.size()));
        // 12345 against Code's four is refused and names Code, though the statement of the same
        // length just before wrote Name.
        d.setParams({QStringLiteral("12345"), QStringLiteral("none")});
        try {
            d.execSql();
            QFAIL("the long code was written");
        } catch (const DatasetError& e) {
            QCOMPARE(e.field(), QStringLiteral("Code"));
        }
        // The sound select runs; its equal-length twin, with a NUL where b stood, must be refused
        // before execution.
        d.setSql(sound);
        d.open();
        d.close();
        d.setSql(withNul);
        try {
            d.open();
            QFAIL("the statement with a NUL ran");
        } catch (const DatasetError& e) {
            QVERIFY2(e.message().startsWith(QStringLiteral("语句中有")), qPrintable(e.message()));
        }
    }
    // Three rounds leave InforCode's count, largest Code and largest Name as they were.
    QCOMPARE(db.scalar(QStringLiteral("select count(*) || '/' || max(Code) || '/' || max(Name) from InforCode")), before);
}

// A NUL ends a text on a server (the statement breaks there) and half of a surrogate pair has no
// UTF-8 form (a server would store something else): neither reaches a statement on either
// engine, and the refusal names the field the value was for.
void TstDataset::textsNoDatabaseTakesAreRefused_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariantList>("params");
    QTest::addColumn<QString>("named");   // the name of the one value, when it is bound by name
    QTest::addColumn<bool>("batch");      // the write goes second in a batch after a sound one
    QTest::addColumn<QString>("field");   // the field named; "-" when the value is taken
    QTest::addColumn<QString>("detail");  // part of the refusal
    // sentence is the start of userMessage: one sentence for writes and another for reads.
    QTest::addColumn<QString>("sentence");
    const QChar nul(0);
    const QString insert = QStringLiteral("insert into InforCode(Code, Name, Infor) values (?, ?, ?)");
    // a, NUL, b puts the NUL at index 1, reported as the 2nd character.
    QTest::newRow("NUL in a written text")
        << insert << QVariantList{QStringLiteral("9001"), QStringLiteral("a") + nul + QStringLiteral("b"), QStringLiteral("x")}
        << QString() << false << QStringLiteral("Name") << QStringLiteral("空字符（NUL，代码 0），在第 2 个字符处，未保存。")
        << QStringLiteral("保存数据失败。");
    // The NUL sits at index 4, the 5th character; a value only compared in a where clause is
    // checked like a written one, and the field named is the column it is compared with.
    QTest::newRow("NUL in a compared card number")
        << QStringLiteral("select 车号 from dict_jhgl where 卡号 = ?") << QVariantList{QStringLiteral("0012") + nul + QStringLiteral("3456")}
        << QString() << false << QStringLiteral("卡号") << QStringLiteral("在第 5 个字符处，未查询。") << QStringLiteral("读取数据失败。");
    // 0xD83D at index 0 is followed by x, not by a second half, so it is reported at the 1st
    // character with its code.
    QTest::newRow("lone first half of a pair")
        << QStringLiteral("update InforCode set Infor = ? where Code = ?")
        << QVariantList{QString(QChar(0xD83D)) + QStringLiteral("x"), QStringLiteral("0302")} << QString() << false
        << QStringLiteral("Infor") << QStringLiteral("不成对的代理码（U+D83D），在第 1 个字符处") << QStringLiteral("保存数据失败。");
    // 0xDC00 at index 2 has nothing before it to pair with and is reported as the 3rd character.
    QTest::newRow("lone second half at the end")
        << insert << QVariantList{QStringLiteral("9002"), QStringLiteral("名"), QStringLiteral("ab") + QChar(0xDC00)} << QString()
        << false << QStringLiteral("Infor") << QStringLiteral("U+DC00），在第 3 个字符处") << QStringLiteral("保存数据失败。");
    // Bound by name, the refusal names the parameter, not a column.
    QTest::newRow("NUL bound by name")
        << QStringLiteral("select Code from InforCode where Name = :name") << QVariantList{QString(nul)} << QStringLiteral("name")
        << false << QStringLiteral("name") << QStringLiteral("“name”中有") << QStringLiteral("读取数据失败。");
    // With no value to blame, field() is empty and the message starts with the statement wording
    // instead.
    QTest::newRow("NUL in the statement's own text")
        << QStringLiteral("select Code from InforCode where Name = 'a") + nul + QStringLiteral("'") << QVariantList{} << QString()
        << false << QString() << QStringLiteral("语句中有") << QStringLiteral("读取数据失败。");
    // The batch's first insert is sound; after the refusal neither row may remain.
    QTest::newRow("NUL in the second write of a batch")
        << insert << QVariantList{QStringLiteral("9003"), QStringLiteral("名"), QString(nul)} << QString() << true
        << QStringLiteral("Infor") << QStringLiteral("空字符") << QStringLiteral("保存数据失败。");
    // what either engine takes is stored as given
    QTest::newRow("a whole pair and other control characters")
        << insert << QVariantList{QStringLiteral("9004"), QString::fromUcs4(U"\U00021C21\u0001\t"), QStringLiteral("x")} << QString()
        << true << QStringLiteral("-") << QString() << QString();
}

void TstDataset::textsNoDatabaseTakesAreRefused()
{
    QFETCH(QString, sql);
    QFETCH(QVariantList, params);
    QFETCH(QString, named);
    QFETCH(bool, batch);
    QFETCH(QString, field);
    QFETCH(QString, detail);
    QFETCH(QString, sentence);
    TestDatabase db;
    QVERIFY2(db.ok(), qPrintable(db.error()));
    DbConnection c(QStringLiteral("texts"));
    c.setConnectionString(db.connectionString());
    c.open();
    // Row count plus largest Name and largest Infor, so an insert or an Infor update both change
    // it.
    auto contents = [&db] {
        return db.scalar(QStringLiteral("select count(*) || '/' || coalesce(max(Name), '') || '/' || coalesce(max(Infor), '') from InforCode"));
    };
    const QString before = contents();
    Dataset d(&c, QStringLiteral("d"));
    // run performs the row's statement alone or as the second write of a WriteBatch, so both paths
    // meet the same checks.
    auto run = [&] {
        if (batch) {
            // If the batch throws, tx leaves scope without commit(), and the sound first insert is
            // undone too.
            Transaction tx(c);
            WriteBatch b;
            b.add(QStringLiteral("insert into InforCode(Code, Name) values (?, ?)"), {QStringLiteral("9000"), QStringLiteral("先写")});
            b.add(sql, params);
            b.run(d);
            tx.commit();
            return;
        }
        d.setSql(sql);
        if (named.isEmpty())
            d.setParams(params);
        else
            d.setParam(named, params.value(0));
        // operationOf classifies the text: reads are opened and any other statement is executed.
        if (DbError::operationOf(sql) == DbOperation::Read)
            d.open();
        else
            d.execSql();
    };
    // A dash marks a row expected to succeed: the stored Name must equal the bound value exactly.
    if (field == QLatin1String("-")) {
        run();
        QCOMPARE(db.scalar(QStringLiteral("select Name from InforCode where Code = '%1'").arg(params.value(0).toString())),
                 params.value(1).toString());
        return;
    }
    try {
        run();
        QFAIL("the statement ran");
    } catch (const DbError& e) {
        // refused before the statement, not by the database
        QVERIFY2(dynamic_cast<const DatasetError*>(&e), qPrintable(e.userMessage()));
        // field() is empty for the statement's own NUL, which is why the check of the message's
        // opening below runs only when a field is named.
        QCOMPARE(e.field(), field);
        QVERIFY2(e.message().contains(detail), qPrintable(e.message()));
        if (!field.isEmpty())
            QVERIFY2(e.message().startsWith(QStringLiteral("“") + field + QStringLiteral("”中有数据库不能接受的字符：")), qPrintable(e.message()));
        QVERIFY2(e.userMessage().startsWith(sentence), qPrintable(e.userMessage()));
    }
    QCOMPARE(contents(), before);
    // the connection goes on
    d.setSql(QStringLiteral("select count(*) from InforCode"));
    d.open();
    // A count above zero shows a real read on the same connection after the refusal.
    QVERIFY(d.field(0).asInteger() > 0);
}

// Each insert of a batch gives back the key of the row it made, whatever was inserted after it
// in the batch, and an insert that made no row gives back none (not the key of an earlier row).
void TstDataset::batchInsertsGiveBackTheirOwnKeys()
{
    TestDatabase db;
    QVERIFY2(db.ok(), qPrintable(db.error()));
    DbConnection c(QStringLiteral("keys"));
    c.setConnectionString(db.connectionString());
    c.open();
    const QString insert = QStringLiteral("insert into announce_outbox(SN, Station) values (?, ?)");
    Dataset d(&c, QStringLiteral("d"));
    QVariantList done;
    {
        Transaction tx(c);
        WriteBatch b;
        // addInsert names id as the key column whose new value this insert hands back in the
        // batch's result.
        b.addInsert(insert, {QStringLiteral("A"), QStringLiteral("s")}, QStringLiteral("id"));
        b.add(QStringLiteral("insert into OperateLog(OpNo, Remark) values (?, ?)"), {QStringLiteral("0001"), QStringLiteral("x")});
        // select with where 1 = 0 inserts nothing, so its entry must be null rather than A's key.
        b.addInsert(QStringLiteral("insert into announce_outbox(SN, Station) select ?, ? where 1 = 0"),
                    {QStringLiteral("none"), QStringLiteral("s")}, QStringLiteral("id"));
        b.addInsert(insert, {QStringLiteral("B"), QStringLiteral("s")}, QStringLiteral("id"));
        b.add(QStringLiteral("insert into OperateLog(OpNo, Remark) values (?, ?)"), {QStringLiteral("0002"), QStringLiteral("y")});
        // run returns one entry per added statement in order: a key for addInsert, the affected
        // row count for add.
        done = b.run(d);
        tx.commit();
    }
    QCOMPARE(done.size(), 5);
    QCOMPARE(done[0].toString(), db.scalar(QStringLiteral("select id from announce_outbox where SN = 'A'")));
    QCOMPARE(done[1].toInt(), 1);
    QVERIFY2(done[2].isNull(), qPrintable(done[2].toString()));
    QCOMPARE(done[3].toString(), db.scalar(QStringLiteral("select id from announce_outbox where SN = 'B'")));
    // B went in after A in the same transaction, and its key must be the larger.
    QVERIFY(done[3].toLongLong() > done[0].toLongLong());
}

// A connection closed and opened again on another database works on that one only: what it kept
// for the first (its handle, compiled or prepared statements, column widths) went with it.
void TstDataset::reopenedOnAnotherDatabaseWorksThere()
{
    TestDatabase first, second;
    QVERIFY2(first.ok(), qPrintable(first.error()));
    QVERIFY2(second.ok(), qPrintable(second.error()));
    // The same table is 4 wide in the first database and 8 in the second, so a width carried over
    // from the first would refuse the second's insert.
    QVERIFY(first.exec(QStringLiteral("create table reopen_w (t varchar(4))")));
    QVERIFY(second.exec(QStringLiteral("create table reopen_w (t varchar(8))")));
    DbConnection c(QStringLiteral("reopen"));
    Dataset kept(&c, QStringLiteral("kept")), plain(&c, QStringLiteral("plain"));
    kept.setKeepPrepared(true);
    const QString insert = QStringLiteral("insert into Units(UnitNo, UnitName) values (?, ?)");
    const QString select = QStringLiteral("select UnitName from Units where UnitNo=?");
    const QString wide = QStringLiteral("insert into reopen_w(t) values (?)");
    // Units 950 and 951 go to the first database and 952 and 953 to the second, checked at the end
    // for where each landed.
    int unit = 950;
    // close() runs at the start of each pass, including the first, when c has never been opened.
    for (const TestDatabase* db : {&first, &second}) {
        c.close();
        c.setConnectionString(db->connectionString());
        c.open();
        for (int i = 0; i < 2; ++i, ++unit) { // the second run reuses what the first kept
            kept.setSql(insert);
            kept.setParams({unit, QStringLiteral("单位%1").arg(unit)});
            QCOMPARE(kept.execSql(), 1);
            kept.setSql(select);
            kept.setParams({unit});
            kept.open();
            QCOMPARE(kept.recordCount(), 1);
            QCOMPARE(kept.field(0).asString(), QStringLiteral("单位%1").arg(unit));
            plain.setSql(select);
            plain.setParams({unit});
            plain.open();
            QCOMPARE(plain.field(0).asString(), QStringLiteral("单位%1").arg(unit));
        }
        // six characters: too many for the first table, not for the second
        kept.setSql(wide);
        kept.setParams({QStringLiteral("六个字的词语")});
        if (db == &first)
            QVERIFY_THROWS_EXCEPTION(DatasetError, kept.execSql());
        else
            QCOMPARE(kept.execSql(), 1);
    }
    // Each database holds only the units written while c was open on it, so nothing kept for the
    // first ran against it after the switch.
    QCOMPARE(first.count(QStringLiteral("Units"), QStringLiteral("UnitNo between 950 and 951")), 2);
    QCOMPARE(first.count(QStringLiteral("Units"), QStringLiteral("UnitNo between 952 and 953")), 0);
    QCOMPARE(second.count(QStringLiteral("Units"), QStringLiteral("UnitNo between 952 and 953")), 2);
    QCOMPARE(second.count(QStringLiteral("Units"), QStringLiteral("UnitNo between 950 and 951")), 0);
    QCOMPARE(first.count(QStringLiteral("reopen_w")), 0);
    QCOMPARE(second.count(QStringLiteral("reopen_w")), 1);
}

// Runs the cases with a QCoreApplication and no GUI; the moc include supplies the meta-object code
// Q_OBJECT needs for a class declared in a .cpp file.
QTEST_GUILESS_MAIN(TstDataset)
#include "tst_dataset.moc"
