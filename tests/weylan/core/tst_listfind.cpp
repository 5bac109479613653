/*
 * Tests ListFind::build and ColumnOrder. build turns a column, a match mode and a text into a
 * clause with bound parameters for the connection's kind. ColumnOrder reads and changes the place
 * (xh) and shown flag (bz) of a table's dict_sz rows. Each test gets a fresh TestDatabase and a
 * DbConnection named find opened on it, and cleanup drops the connection before the database. A
 * new ColumnOrder is built for every read, so the checks see what was stored rather than what one
 * object remembers.
 */
#include "platform/db/dataset.h"
#include "platform/db/dberror.h"
#include "tests/testkit/testdb.h"
#include "weylan/core/listfind.h"

#include <QtTest>

// The find condition and the column chooser's dictionary changes, on both databases.
class TstListFind : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void matchModes_data();
    void matchModes();
    void columnsMoveAsNumbers_data();
    void columnsMoveAsNumbers();
    void keyColumnStaysShown();
    void placeThatIsNoNumberChangesNothing();

private:
    QStringList places();
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<DbConnection> m_conn;
};

void TstListFind::init()
{
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    m_conn = std::make_unique<DbConnection>(QStringLiteral("find"));
    m_conn->setConnectionString(m_db->connectionString());
    m_conn->open();
}

void TstListFind::cleanup()
{
    m_conn.reset();
    m_db.reset();
}

void TstListFind::matchModes_data()
{
    QTest::addColumn<int>("mode"); // index in ListFind::modes(), -1: a typed mode
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("found");
    // all holds every seeded value, because a mode typed outside modes() adds no condition and
    // returns every row.
    const QStringList all{"123", "312", "A_B", "AxB", "a%b", "O'Neil", "Abc"};
    QTest::newRow("any part") << 0 << "12" << QStringList{"123", "312"};
    QTest::newRow("any part ignores case") << 0 << "NEI" << QStringList{"O'Neil"};
    // _ and % are matched as plain characters, not as LIKE wildcards.
    QTest::newRow("underscore is literal") << 0 << "_" << QStringList{"A_B"};
    QTest::newRow("percent is literal") << 0 << "%" << QStringList{"a%b"};
    // Index 1 of modes() compares the whole value ignoring case, while 2 and 3 anchor at the start
    // and at the end.
    QTest::newRow("whole value") << 1 << "abc" << QStringList{"Abc"};
    QTest::newRow("whole value with a quote") << 1 << "o'neil" << QStringList{"O'Neil"};
    QTest::newRow("whole value is no prefix") << 1 << "12" << QStringList{};
    QTest::newRow("from the start") << 2 << "12" << QStringList{"123"};
    QTest::newRow("from the end") << 3 << "12" << QStringList{"312"};
    QTest::newRow("from the end ignores case") << 3 << "B" << QStringList{"A_B", "AxB", "a%b"};
    QTest::newRow("typed mode: every row") << -1 << "zzz" << all;
}

void TstListFind::matchModes()
{
    QFETCH(int, mode);
    QFETCH(QString, text);
    QFETCH(QStringList, found);
    QVERIFY(m_db->exec(QStringLiteral("create table t_find (名称 varchar(20))")));
    // O''Neil is the SQL-escaped form of O'Neil.
    for (const char* v : {"123", "312", "A_B", "AxB", "a%b", "O''Neil", "Abc"})
        QVERIFY(m_db->exec(QStringLiteral("insert into t_find values ('%1')").arg(QString::fromUtf8(v))));
    // 随便 is a text not in modes(), standing for a mode typed by hand.
    const QString m = mode < 0 ? QStringLiteral("随便") : ListFind::modes().at(mode);
    const ListFind::Condition c = ListFind::build(QStringLiteral("名称"), m, text, m_conn->kind());
    Dataset d(m_conn.get(), QStringLiteral("d"));
    // The clause is appended straight after the table name, and its parameters fill the clause's
    // placeholders.
    d.setSql(QStringLiteral("select 名称 from t_find") + c.clause);
    d.setParams(c.params);
    d.open();
    QStringList got;
    for (d.first(); !d.eof(); d.next())
        got << d.fieldByName(QStringLiteral("名称")).asString();
    // Both lists are sorted because the select has no ORDER BY.
    got.sort();
    found.sort();
    QCOMPARE(got, found);
}

// Lists column=place pairs, so a move that fails can be shown to leave every row as it was.
QStringList TstListFind::places()
{
    QStringList out;
    for (const ColumnOrder::Row& r : ColumnOrder(*m_conn, QStringLiteral("t_cols")).rows())
        out << r.column + '=' + r.place;
    return out;
}

void TstListFind::columnsMoveAsNumbers_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<bool>("up");
    QTest::addColumn<bool>("moved");
    QTest::addColumn<QString>("first4");  // columns in order, first four
    QTest::addColumn<QString>("around10"); // columns 9 to 12
    // c3 moving up trades places with c2.
    QTest::newRow("up from 3") << "c3" << true << true << "c1 c3 c2 c4" << "c9 c10 c11 c12";
    QTest::newRow("up at the top") << "c1" << true << false << "c1 c2 c3 c4" << "c9 c10 c11 c12";
    QTest::newRow("down at the bottom") << "c12" << false << false << "c1 c2 c3 c4" << "c9 c10 c11 c12";
    // Places sort as numbers, so c9, c10, c11 and c12 stay adjacent, and c10 moving down trades
    // places with c11.
    QTest::newRow("down past 10") << "c10" << false << true << "c1 c2 c3 c4" << "c9 c11 c10 c12";
    QTest::newRow("up from 10 to 9") << "c10" << true << true << "c1 c2 c3 c4" << "c10 c9 c11 c12";
}

void TstListFind::columnsMoveAsNumbers()
{
    QFETCH(QString, column);
    QFETCH(bool, up);
    QFETCH(bool, moved);
    QFETCH(QString, first4);
    QFETCH(QString, around10);
    for (int i = 1; i <= 12; ++i)
        QVERIFY(m_db->exec(QStringLiteral("insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz) values ('t_cols','c%1','列%1','%1','√')")
                               .arg(i)));
    // move returns false at either end and then changes nothing.
    QCOMPARE(ColumnOrder(*m_conn, QStringLiteral("t_cols")).move(column, up), moved);
    QStringList order;
    for (const ColumnOrder::Row& r : ColumnOrder(*m_conn, QStringLiteral("t_cols")).rows())
        order << r.column;
    QCOMPARE(order.mid(0, 4).join(' '), first4);
    QCOMPARE(order.mid(8, 4).join(' '), around10);
    // the places stay the numbers 1 to 12: no mark is left behind
    QCOMPARE(m_db->count(QStringLiteral("dict_sz"), QStringLiteral("bm='t_cols' and xh in ('1','2','3','4','5','6','7','8','9','10','11','12')")),
             12);
}

void TstListFind::keyColumnStaysShown()
{
    QVERIFY(m_db->exec(QStringLiteral("insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz) values ('t_cols','流水号','单据流水','1','√')")));
    QVERIFY(m_db->exec(QStringLiteral("insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz) values ('t_cols','车号','车号','2','√')")));
    ColumnOrder o(*m_conn, QStringLiteral("t_cols"));
    // 流水号 is also the key passed as the second argument, so hiding it is refused with false and
    // its bz stays √.
    QVERIFY(!o.toggleShown(QStringLiteral("流水号"), QStringLiteral("流水号"))); // renamed caption, real name is the key
    // Any other column has its bz flipped between √ and × on each call.
    QVERIFY(o.toggleShown(QStringLiteral("车号"), QStringLiteral("流水号")));
    QCOMPARE(m_db->scalar(QStringLiteral("select bz from dict_sz where bm='t_cols' and jdywmc='车号'")), QStringLiteral("×"));
    QCOMPARE(m_db->scalar(QStringLiteral("select bz from dict_sz where bm='t_cols' and jdywmc='流水号'")), QStringLiteral("√"));
    QVERIFY(o.toggleShown(QStringLiteral("车号"), QStringLiteral("流水号")));
    QCOMPARE(m_db->scalar(QStringLiteral("select bz from dict_sz where bm='t_cols' and jdywmc='车号'")), QStringLiteral("√"));
}

void TstListFind::placeThatIsNoNumberChangesNothing()
{
    QVERIFY(m_db->exec(QStringLiteral("insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz) values ('t_cols','a','甲','1','√')")));
    QVERIFY(m_db->exec(QStringLiteral("insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz) values ('t_cols','b','乙','2x','√')")));
    const QStringList before = places();
    // The place '2x' is not a number, so move throws DbError, and comparing places() before and
    // after shows no row changed.
    QVERIFY_THROWS_EXCEPTION(DbError, ColumnOrder(*m_conn, QStringLiteral("t_cols")).move(QStringLiteral("a"), false));
    QCOMPARE(places(), before);
}

QTEST_GUILESS_MAIN(TstListFind)
#include "tst_listfind.moc"
