/*
 * Each test starts from a new empty test database whose t_pick table holds three rows and from a
 * DbConnection opened on it, and cleanup drops the connection before the database. Tests load
 * t_pick through CaptionedTableModel with cols(), which shows three of its four columns and leaves
 * amount out. What the model writes is checked by reading the table back through the test
 * database's own SQL, not through the model. Saves and deletes that cannot address exactly one row
 * are expected to throw DbError and to keep the values typed into the model.
 */
#include "platform/db/captionedtablemodel.h"
#include "platform/db/dberror.h"
#include "tests/testkit/testdb.h"

#include <QtTest>

// The editable captioned grid model on both databases: real columns only, whole-value search
// without case, rows written back under their real columns and addressed by their key.
class TstCaptionedTableModel : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void loadsShownColumnsUnderCaptions();
    void findsWholeValuesIgnoringCase_data();
    void findsWholeValuesIgnoringCase();
    void insertUpdateDeleteRoundTrip();
    void updateAddressesTheLoadedRow();
    void vanishedRowIsReportedAndKept();

private:
    using Col = CaptionedTableModel::Column;
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<DbConnection> m_conn;
    // Each entry maps a real column name to its caption; 名称 checks that a non-ASCII column name is
    // written correctly.
    QVector<Col> cols() const
    {
        return {{QStringLiteral("code"), QStringLiteral("编码")},
                {QStringLiteral("名称"), QStringLiteral("单位名称")},
                {QStringLiteral("zjm"), QStringLiteral("助记码")}};
    }
    // Reads the 名称 of the row with the given code straight from the test database, bypassing the
    // model.
    QString name(const QString& code) const
    {
        return m_db->scalar(QStringLiteral("select 名称 from t_pick where code='") + code + QStringLiteral("'"));
    }
};

void TstCaptionedTableModel::init()
{
    // init runs before each test function, so every test sees the same rows A12, B7 and C3, where
    // A12 and C3 share the name 甲单位.
    m_db = std::make_unique<TestDatabase>(TestDatabase::Kind::Empty);
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    QVERIFY(m_db->exec(QStringLiteral("create table t_pick (code varchar(10), 名称 varchar(40), zjm varchar(10), "
                                      "amount numeric(12,2))")));
    QVERIFY(m_db->exec(QStringLiteral("insert into t_pick values ('A12','甲单位','jdw',1.5)")));
    QVERIFY(m_db->exec(QStringLiteral("insert into t_pick values ('B7','乙单位','ydw',2)")));
    QVERIFY(m_db->exec(QStringLiteral("insert into t_pick values ('C3','甲单位','jdw2',3)")));
    m_conn = std::make_unique<DbConnection>(QStringLiteral("captioned"));
    m_conn->setConnectionString(m_db->connectionString());
    m_conn->open();
}

void TstCaptionedTableModel::cleanup()
{
    m_conn.reset();
    m_db.reset();
}

void TstCaptionedTableModel::loadsShownColumnsUnderCaptions()
{
    CaptionedTableModel m(m_conn.get());
    QVector<Col> c = cols();
    // a dictionary row naming a sub-select never reaches the statement
    c.append({QStringLiteral("(select count(*) from t_pick)"), QStringLiteral("偷看")});
    // Neither added entry is a plain column of t_pick: both are listed in droppedColumns in the
    // order given, and only three columns are shown.
    c.append({QStringLiteral("nosuch"), QStringLiteral("无")});
    // The ? is bound to 1, and the amounts 1.5, 2 and 3 are all above it, so all three rows load.
    m.load(QStringLiteral("t_pick"), c, QStringLiteral(" where amount > ? order by code"), {1});
    QCOMPARE(m.columnCount(), 3);
    QCOMPARE(m.droppedColumns(), QStringList({QStringLiteral("(select count(*) from t_pick)"), QStringLiteral("nosuch")}));
    QCOMPARE(m.headerData(1, Qt::Horizontal).toString(), QStringLiteral("单位名称"));
    QCOMPARE(m.rowCount(), 3);
    QCOMPARE(m.value(0, QStringLiteral("编码")).toString(), QStringLiteral("A12"));
    // Row 2 is C3 under "order by code", and the upper-case "ZJM" still finds the column zjm.
    QCOMPARE(m.value(2, QStringLiteral("ZJM")).toString(), QStringLiteral("jdw2")); // by real name too
    QVERIFY_THROWS_EXCEPTION(DbError, m.load(QStringLiteral("no_table"), cols()));
    // A failed load leaves the model with no rows, not the three it held before.
    QCOMPARE(m.rowCount(), 0);
}

void TstCaptionedTableModel::findsWholeValuesIgnoringCase_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("row");
    QTest::newRow("lower case finds upper") << "编码" << "a12" << 0;
    QTest::newRow("blanks around ignored") << "编码" << "  b7 " << 1;
    QTest::newRow("a prefix is no match") << "编码" << "A1" << -1;
    // A12 and C3 both carry 甲单位, so the first in code order, row 0, is returned.
    QTest::newRow("first of equal names") << "单位名称" << "甲单位" << 0;
    QTest::newRow("mnemonic") << "助记码" << "JDW2" << 2;
    // An unknown caption gives a column in which findRow finds nothing and returns -1.
    QTest::newRow("unknown column") << "无此列" << "A12" << -1;
}

void TstCaptionedTableModel::findsWholeValuesIgnoringCase()
{
    QFETCH(QString, column);
    QFETCH(QString, text);
    QFETCH(int, row);
    CaptionedTableModel m(m_conn.get());
    m.load(QStringLiteral("t_pick"), cols(), QStringLiteral(" order by code"));
    QCOMPARE(m.findRow(m.columnOf(column), text), row);
}

void TstCaptionedTableModel::insertUpdateDeleteRoundTrip()
{
    CaptionedTableModel m(m_conn.get());
    // With code as the key, a saved row is addressed by the code it was last saved under.
    m.setKeyColumns({QStringLiteral("code")});
    m.load(QStringLiteral("t_pick"), cols(), QStringLiteral(" order by code"));
    const int r = m.appendRow();
    QVERIFY(m.isNewRow(r));
    // The value holds a quote, LIKE wildcards and an SQL comment marker, and must be stored
    // unchanged.
    const QString odd = QStringLiteral("O'Neil %_ -- 丙");
    QVERIFY(m.setData(m.index(r, 0), QStringLiteral("D'1")));
    QVERIFY(m.setData(m.index(r, 1), odd));
    m.saveRow(r);
    QVERIFY(!m.isDirty(r));
    QCOMPARE(m_db->scalar(QStringLiteral("select 名称 from t_pick where code='D''1'")), odd);
    // zjm was never set on the new row, and the expected count of 1 shows it was saved as NULL.
    QCOMPARE(m_db->scalar(QStringLiteral("select count(*) from t_pick where code='D''1' and zjm is null")),
             QStringLiteral("1"));
    // change the code of the saved row: the row it was saved as is updated
    QVERIFY(m.setData(m.index(r, 0), QStringLiteral("D2")));
    m.saveRow(r);
    // Four rows remain, so the second save updated row D'1 instead of inserting a new one.
    QCOMPARE(m_db->count(QStringLiteral("t_pick")), 4);
    QCOMPARE(name(QStringLiteral("D2")), odd);
    m.deleteRow(r);
    QCOMPARE(m.rowCount(), 3);
    QCOMPARE(m_db->count(QStringLiteral("t_pick")), 3);
    // an unsaved new row is only dropped
    const int n = m.appendRow();
    m.deleteRow(n);
    QCOMPARE(m.rowCount(), 3);
    QCOMPARE(m_db->count(QStringLiteral("t_pick")), 3);
}

void TstCaptionedTableModel::updateAddressesTheLoadedRow()
{
    // Two rows share a name; without a key the shown columns address the row, and a write that
    // would change both rows is undone.
    QVERIFY(m_db->exec(QStringLiteral("update t_pick set zjm='jdw' where code='C3'")));
    // After both updates A12 and C3 read A12, 甲单位, jdw in all three shown columns, and only the
    // unshown amount (1.5 and 3) tells them apart.
    QVERIFY(m_db->exec(QStringLiteral("update t_pick set code='A12' where code='C3'")));
    CaptionedTableModel m(m_conn.get());
    m.load(QStringLiteral("t_pick"), cols(), QStringLiteral(" order by code"));
    QVERIFY(m.setData(m.index(0, 1), QStringLiteral("改名")));
    QVERIFY_THROWS_EXCEPTION(DbError, m.saveRow(0));
    QCOMPARE(m_db->count(QStringLiteral("t_pick"), QStringLiteral("名称='改名'")), 0);
    QVERIFY(m.isDirty(0));
    QCOMPARE(m.value(0, 1).toString(), QStringLiteral("改名")); // the typed value stays
    // The delete cannot tell the two rows apart either and throws, so all three rows remain.
    QVERIFY_THROWS_EXCEPTION(DbError, m.deleteRow(0));
    QCOMPARE(m_db->count(QStringLiteral("t_pick")), 3);
}

void TstCaptionedTableModel::vanishedRowIsReportedAndKept()
{
    CaptionedTableModel m(m_conn.get());
    // The key is given as "CODE"; the test expects it to name the real column code.
    m.setKeyColumns({QStringLiteral("CODE")});
    m.load(QStringLiteral("t_pick"), cols(), QStringLiteral(" order by code"));
    // B7, row 1 in the model, is deleted behind the model's back.
    QVERIFY(m_db->exec(QStringLiteral("delete from t_pick where code='B7'")));
    QVERIFY(m.setData(m.index(1, 1), QStringLiteral("新名")));
    // Saving finds no row to update and throws; the count of 2 and the unchanged A12 show that
    // nothing was inserted or changed instead.
    QVERIFY_THROWS_EXCEPTION(DbError, m.saveRow(1));
    QCOMPARE(m.value(1, 1).toString(), QStringLiteral("新名"));
    QCOMPARE(m_db->count(QStringLiteral("t_pick")), 2);
    QCOMPARE(name(QStringLiteral("A12")), QStringLiteral("甲单位"));
}

QTEST_GUILESS_MAIN(TstCaptionedTableModel)
#include "tst_captionedtablemodel.moc"
