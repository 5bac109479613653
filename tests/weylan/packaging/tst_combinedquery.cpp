// The combined query: every comparison and relation, quotes, LIKE wildcards taken literally,
// empty values and refused rows; each statement is run on the database against a few tickets.
#include "platform/db/dataset.h"
#include "platform/db/dbconnection.h"
#include "tests/testkit/testdb.h"
#include "weylan/packaging/combinedquery.h"

#include <QtTest>

using CombinedQuery::Condition;
// Registers the row list as a metatype so it can serve as a QTest data column in statement_data
// and be read back with QFETCH in statement.
Q_DECLARE_METATYPE(QList<Condition>)

namespace {
// Each relation joins its row to the next one; the cases expect Build to turn 并且 into "and" and 或者
// into "or", and to drop the last row's relation.
const QString kAnd = QStringLiteral("并且");
const QString kOr = QStringLiteral("或者");

// Builds a Condition with its relation given first and defaulting to kAnd, so most cases only name
// a caption, a comparison and a value.
Condition row(const QString& caption, const QString& cmp, const QString& value, const QString& relation = kAnd)
{
    return {relation, caption, cmp, value};
}
}

class TstCombinedQuery : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void statement_data();
    void statement();
    void storeReplacesTheSetWhole();

private:
    // Runs the built statement and collects the first column of each row as text, in the order the
    // query returns them; statement compares this list in order against `found`.
    QStringList tickets(const QString& sql)
    {
        Dataset q(conn, QStringLiteral("tickets"));
        q.setSql(sql);
        q.open();
        QStringList out;
        for (; !q.eof(); q.next())
            out << q.field(0).asString();
        return out;
    }
    // A fresh database and connection are made by init before every test function and deleted by
    // cleanup after it, so no test sees another's tickets or stored set.
    TestDatabase* db = nullptr;
    DbConnection* conn = nullptr;
};

void TstCombinedQuery::init()
{
    db = new TestDatabase;
    QVERIFY2(db->ok(), qPrintable(db->error()));
    conn = new DbConnection(QStringLiteral("zhcx"));
    conn->setConnectionString(db->connectionString());
    conn->open();
    // The 备注 values are chosen for the wildcard cases: "5_" matches only C3 when the underscore is
    // escaped, but it would also match D4's 5a0 if taken as a wildcard. The doubled quote in the
    // SQL literal stores O'Brien.
    const char* seed[] = {
        "('A1','京A123',30,'是','2024-03-15 08:00:00','O''Brien')",
        "('B2','沪B456',20,'否','2024-03-15 12:00:00','50%off')",
        "('C3','苏C123',10.5,'是','2024-03-16 09:00:00','5_0')",
        "('D4','X_9',20,'是','2024-03-14 23:59:59','5a0')",
    };
    // A failing insert makes QVERIFY return from init, leaving the test to fail with fewer tickets
    // seeded.
    for (const char* s : seed)
        QVERIFY(db->exec(QStringLiteral("insert into DICT_CZJL(磅单号,车号,毛重,是否完成,称重时间1,备注) values ")
                         + QString::fromUtf8(s)));
}

// The connection is deleted before the database it was opened on.
void TstCombinedQuery::cleanup()
{
    delete conn;
    delete db;
    conn = nullptr;
    db = nullptr;
}

// `where` is the condition the statement holds, `found` the tickets it lists in order, or
// `warning` the text that refuses the rows.
void TstCombinedQuery::statement_data()
{
    QTest::addColumn<QList<Condition>>("rows");
    QTest::addColumn<QString>("where");
    QTest::addColumn<QStringList>("found");
    QTest::addColumn<QString>("warning");
    // `wrong` refuses a row whose caption, comparison or number value is bad; `none` is given when
    // no row has a caption, a comparison and a non-blank value.
    const QString wrong = QStringLiteral("条件输入不对，请重新输入!");
    const QString none = QStringLiteral("查询条件设置不对,请查核!");
    struct Case {
        const char* name;
        QList<Condition> rows;
        const char* where;
        QStringList found;
        QString warning;
    };
    // "and before or" relies on SQL precedence with no parentheses: 是否完成='是' and 毛重=20 selects D4,
    // and 车号 like '%B%' adds B2.
    const QList<Case> cases{
        {"text =", {row("车号", "=", "京A123")}, "\"车号\" = '京A123'", {"A1"}, {}},
        {"text <>", {row("是否完成", "<>", "是")}, "\"是否完成\" <> '是'", {"B2"}, {}},
        {"text > and <", {row("称重时间1", ">", "2024-03-15 00:00:00"), row("称重时间1", "<", "2024-03-16 00:00:00")},
         "\"称重时间1\" > '2024-03-15 00:00:00' and \"称重时间1\" < '2024-03-16 00:00:00'", {"A1", "B2"}, {}},
        {"number =", {row("毛重", "=", "20")}, "\"毛重\" = 20", {"B2", "D4"}, {}},
        {"number <>", {row("毛重", "<>", "20")}, "\"毛重\" <> 20", {"A1", "C3"}, {}},
        {"number >", {row("毛重", ">", "20")}, "\"毛重\" > 20", {"A1"}, {}},
        {"number >=", {row("毛重", ">=", "20")}, "\"毛重\" >= 20", {"A1", "B2", "D4"}, {}},
        {"number <", {row("毛重", "<", "20")}, "\"毛重\" < 20", {"C3"}, {}},
        {"number <= with a fraction", {row("毛重", "<=", "10.5")}, "\"毛重\" <= 10.5", {"C3"}, {}},
        {"包含", {row("车号", "包含", "123")}, "\"车号\" like '%123%' escape '\\'", {"A1", "C3"}, {}},
        {"like", {row("车号", "like", "B4")}, "\"车号\" like '%B4%' escape '\\'", {"B2"}, {}},
        {"percent taken literally", {row("备注", "包含", "0%")}, "\"备注\" like '%0\\%%' escape '\\'", {"B2"}, {}},
        {"underscore taken literally", {row("备注", "like", "5_")}, "\"备注\" like '%5\\_%' escape '\\'", {"C3"}, {}},
        {"quote in a value", {row("备注", "=", "O'Brien")}, "\"备注\" = 'O''Brien'", {"A1"}, {}},
        {"quote in a contained text", {row("备注", "包含", "'")}, "\"备注\" like '%''%' escape '\\'", {"A1"}, {}},
        {"today's finished tickets",
         {row("称重时间1", ">=", "2024-03-15 00:00:00"), row("称重时间1", "<=", "2024-03-15 23:59:59"),
          row("是否完成", "=", "是")},
         "\"称重时间1\" >= '2024-03-15 00:00:00' and \"称重时间1\" <= '2024-03-15 23:59:59' and \"是否完成\" = '是'", {"A1"}, {}},
        {"或者 joins to the next row", {row("毛重", ">", "25", kOr), row("毛重", "<", "15")},
         "\"毛重\" > 25 or \"毛重\" < 15", {"A1", "C3"}, {}},
        {"the last row's relation is dropped", {row("车号", "=", "京A123", kOr)}, "\"车号\" = '京A123'", {"A1"}, {}},
        {"and before or", {row("是否完成", "=", "是"), row("毛重", "=", "20", kOr), row("车号", "包含", "B")},
         "\"是否完成\" = '是' and \"毛重\" = 20 or \"车号\" like '%B%' escape '\\'", {"B2", "D4"}, {}},
        {"empty and blank values left out", {row("车号", "=", "", kOr), row("备注", "=", "  ", kOr), row("毛重", ">", "25")},
         "\"毛重\" > 25", {"A1"}, {}},
        {"values trimmed", {row("车号", " = ", " 京A123 ")}, "\"车号\" = '京A123'", {"A1"}, {}},
        {"no complete row", {row("车号", "=", ""), row("", "=", "x"), row("车号", "", "x")}, "", {}, none},
        {"no row at all", {}, "", {}, none},
        {"a number that is not one", {row("毛重", ">", "20 or 1=1")}, "", {}, wrong},
        {"a number with two points", {row("毛重", "=", "2.51.5")}, "", {}, wrong},
        {"contains on a number", {row("毛重", "包含", "2")}, "", {}, wrong},
        {"unknown caption", {row("无此项", "=", "x")}, "", {}, wrong},
        {"unknown comparison", {row("车号", "!=", "x")}, "", {}, wrong},
    };
    for (const Case& c : cases)
        QTest::newRow(c.name) << c.rows << QString::fromUtf8(c.where) << c.found << c.warning;
}

void TstCombinedQuery::statement()
{
    QFETCH(QList<Condition>, rows);
    QFETCH(QString, where);
    QFETCH(QStringList, found);
    QFETCH(QString, warning);
    // The columns come from the database, so Build can tell number captions (unquoted values, no
    // 包含) from text ones.
    const QList<CombinedQuery::Column> columns = CombinedQuery::LoadColumns(*conn);
    // The second list gives the output aliases; "毛 重" holds a blank to show that aliases are
    // quoted as given in the select list.
    const CombinedQuery::Statement s =
        CombinedQuery::Build(rows, columns, {QStringLiteral("磅单号"), QStringLiteral("毛重")},
                             {QStringLiteral("磅单号"), QStringLiteral("毛 重")});
    QCOMPARE(s.warning, warning);
    // A refused set must yield no SQL at all, so nothing is run against the tickets.
    if (!warning.isEmpty()) {
        QVERIFY(s.sql.isEmpty());
        return;
    }
    QCOMPARE(s.sql, QStringLiteral("select \"磅单号\" as \"磅单号\",\"毛重\" as \"毛 重\" from DICT_CZJL where ") + where
                        + QStringLiteral(" order by 流水号"));
    QCOMPARE(tickets(s.sql), found);
}

// The stored set is exactly the last one given, with each row's column and kind, in order; a
// set that cannot be stored leaves the one before.
void TstCombinedQuery::storeReplacesTheSetWhole()
{
    const QList<CombinedQuery::Column> columns = CombinedQuery::LoadColumns(*conn);
    const auto stored = [&] {
        Dataset q(conn, QStringLiteral("stored"));
        // 序号 keeps the stored rows in the order they were given, so the comparison checks order as
        // well as content.
        q.setSql(QStringLiteral("select 关系,检索项目,检索项目1,条件,取值,lb from t_zhcx_t order by 序号"));
        q.open();
        QStringList out;
        for (; !q.eof(); q.next()) {
            QStringList v;
            for (int i = 0; i < q.fieldCount(); ++i)
                v << q.field(i).asString();
            // Fields are joined with '|', so an empty field shows as two adjacent bars, for
            // example the empty 检索项目1 and lb of the unknown caption.
            out << v.join('|');
        }
        return out;
    };
    // Even the row with an unknown caption and an empty value is stored. lb is "n" only for the
    // number column 毛重, while text columns get an empty lb.
    CombinedQuery::Store(*conn, {row("车号", "包含", "京'A"), row("毛重", ">", "20", kOr), row("无此项", "=", "")}, columns);
    const QStringList first{QStringLiteral("并且|车号|车号|包含|京'A|"), QStringLiteral("或者|毛重|毛重|>|20|n"),
                            QStringLiteral("并且|无此项||=||")};
    QCOMPARE(stored(), first);
    // The one-row set replaces all three earlier rows rather than adding to them.
    CombinedQuery::Store(*conn, {row("是否完成", "=", "是")}, columns);
    QCOMPARE(stored(), QStringList{QStringLiteral("并且|是否完成|是否完成|=|是|")});
    // the second row's relation is longer than its column
    QVERIFY_THROWS_EXCEPTION(std::exception,
                             CombinedQuery::Store(*conn, {row("车号", "=", "x"), row("车号", "=", "y", QString(11, 'x'))},
                                                  columns));
    // After the throwing Store, the previous set is still whole, so a failing row leaves no
    // partial write.
    QCOMPARE(stored(), QStringList{QStringLiteral("并且|是否完成|是否完成|=|是|")});
}

// QTEST_MAIN creates the application and runs each private slot, with init and cleanup around
// every test function.
QTEST_MAIN(TstCombinedQuery)
#include "tst_combinedquery.moc"
