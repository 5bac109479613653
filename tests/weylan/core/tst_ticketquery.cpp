/*
 * Checks BuildTicketQuery text by text: each data row starts from base(), changes the time ranges,
 * the number bounds, the finished state or the condition rows, and gives the exact statement
 * expected, spacing included, plus the column TicketQueryPagingColumn must report. statement()
 * then runs the built text through a Dataset on a test database, so every expected string is also
 * valid SQL over DICT_CZJL. One database and connection, made in initTestCase, serve all rows.
 */
#include "platform/db/dataset.h"
#include "tests/testkit/testdb.h"
#include "weylan/core/ticketquery.h"

#include <QtTest>

// The query-condition dialog's statement, case by case; every statement also runs on a real
// ticket table.
class TstTicketQuery : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void statement_data();
    void statement();

private:
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<DbConnection> m_conn;
};

namespace {
// The fixed head and the two time-range clauses; expected statements are spliced from them, so
// their spacing must match BuildTicketQuery's output exactly.
const QString P = QStringLiteral("select 流水号 as \"流水号\",车号 as \"车牌\" from DICT_CZJL where ");
const QString R1 = QStringLiteral(" 称重时间1 >='2024-05-01 00:00:00' and 称重时间1 <='2024-05-01 23:59:59'");
const QString R2 = QStringLiteral("称重时间2 >='2024-04-01 06:00:00'  and 称重时间2 <='2024-04-30 18:00:00'");

TicketQuery base()
{
    // Time range 1 is on unless a row turns it off, as the first data row shows; every condition
    // row from TicketQueryRows starts with no text.
    TicketQuery q;
    q.table = QStringLiteral("DICT_CZJL");
    q.names = QStringList{QStringLiteral("流水号"), QStringLiteral("车号")};
    q.captions = QStringList{QStringLiteral("流水号"), QStringLiteral("车牌")};
    q.from1 = QDateTime(QDate(2024, 5, 1), QTime(0, 0, 0));
    q.to1 = QDateTime(QDate(2024, 5, 1), QTime(23, 59, 59));
    q.from2 = QDateTime(QDate(2024, 4, 1), QTime(6, 0, 0));
    q.to2 = QDateTime(QDate(2024, 4, 30), QTime(18, 0, 0));
    for (const TicketQueryRowSpec& s : TicketQueryRows())
        q.rows.append({QString::fromUtf8(s.column), true, false, QString(), false});
    return q;
}

// Fills one condition row; orJoin joins it with or instead of and, and the row adds nothing unless
// it is both on and visible.
TicketQuery& setRow(TicketQuery& q, int index, const QString& text, bool orJoin = false, bool on = true,
                    bool visible = true)
{
    q.rows[index].text = text;
    q.rows[index].orJoin = orJoin;
    q.rows[index].on = on;
    q.rows[index].visible = visible;
    return q;
}
}

// Lets TicketQuery be a QTest data column.
Q_DECLARE_METATYPE(TicketQuery)

void TstTicketQuery::initTestCase()
{
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    m_conn = std::make_unique<DbConnection>(QStringLiteral("q"));
    m_conn->setConnectionString(m_db->connectionString());
    m_conn->open();
}

void TstTicketQuery::cleanupTestCase()
{
    m_conn.reset();
    m_db.reset();
}

void TstTicketQuery::statement_data()
{
    QTest::addColumn<TicketQuery>("query");
    QTest::addColumn<QString>("sql");
    // the time whose range bounds every row: the list is paged on its index
    QTest::addColumn<QString>("paging");
    TicketQuery q = base();
    // Paging names a time column only when its range bounds every row; no time range, or an
    // or-joined row, leaves it empty.
    QTest::newRow("opened and confirmed: today by time 1") << q << P + R1 << QStringLiteral("称重时间1");
    q = base();
    q.range1 = false;
    q.finished = TicketQuery::Finished::NotDone;
    // With no time range and no number bounds, the statement opens with 磅单号 <>'', keeping only
    // tickets that have a number.
    QTest::newRow("no range, not finished") << q << P + QStringLiteral("  磅单号 <>''  and  是否完成 ='否'") << QString();
    q = base();
    q.range1 = false;
    q.startOn = q.endOn = true;
    // Blanks around a bound are trimmed: " A " becomes 'A'.
    q.start = QStringLiteral(" A ");
    q.end = QStringLiteral("B");
    QTest::newRow("number range alone") << q << P + QStringLiteral("   磅单号 >='A' and  磅单号 <='B'") << QString();
    q.range1 = true;
    QTest::newRow("number range after time 1") << q << P + R1 + QStringLiteral(" and  磅单号 >='A' and  磅单号 <='B'") << QStringLiteral("称重时间1");
    q = base();
    q.range1 = false;
    q.endOn = true;
    q.end = QStringLiteral("B");
    QTest::newRow("end number alone") << q << P + QStringLiteral("   磅单号 <='B'") << QString();
    q.endOn = false;
    QTest::newRow("end number switched off") << q << P + QStringLiteral("  磅单号 <>'' ") << QString();
    q = base();
    q.range1 = false;
    q.range2 = true;
    QTest::newRow("time 2 alone") << q << P + QStringLiteral("   ") + R2 << QStringLiteral("称重时间2");
    q.range1 = true;
    // With both ranges on, time 1 pages the list.
    QTest::newRow("both times") << q << P + R1 + QStringLiteral(" and  ") + R2 << QStringLiteral("称重时间1");
    q = base();
    setRow(q, 1, QStringLiteral("甲单位"));
    setRow(q, 2, QStringLiteral("煤"), true);
    // Rows join left to right without brackets, so the or row can match outside the time range and
    // paging is empty.
    QTest::newRow("and then or, left to right") << q << P + R1 + QStringLiteral("  and   供货单位 ='甲单位'  or   品名 ='煤'") << QString();
    q = base();
    q.range1 = false;
    setRow(q, 0, QStringLiteral("苏A'1 or 1=1 --"));
    // The single quote is doubled, so the whole value stays one string literal and the statement
    // still runs.
    QTest::newRow("quote in a value") << q << P + QStringLiteral("  磅单号 <>''     and   车号 ='苏A''1 or 1=1 --'") << QString();
    q = base();
    setRow(q, 3, QStringLiteral("x"), true, false);
    setRow(q, 4, QStringLiteral("y"), true, true, false);
    setRow(q, 5, QStringLiteral("   "));
    q.finished = TicketQuery::Finished::Done;
    // Row 3 is switched off, row 4 hidden and row 5 blank after trimming, so only the finished
    // filter follows R1.
    QTest::newRow("off, hidden and blank rows add nothing") << q << P + R1 + QStringLiteral(" and  是否完成 ='是'") << QStringLiteral("称重时间1");
    q = base();
    setRow(q, 13, QStringLiteral("202405010001"), true);
    QTest::newRow("ticket number row with or") << q << P + R1 + QStringLiteral("  or   磅单号 ='202405010001'") << QString();
}

void TstTicketQuery::statement()
{
    QFETCH(TicketQuery, query);
    QFETCH(QString, sql);
    QFETCH(QString, paging);
    const QString built = BuildTicketQuery(query);
    QCOMPARE(built, sql);
    QCOMPARE(TicketQueryPagingColumn(query), paging);
    Dataset d(m_conn.get(), QStringLiteral("d"));
    d.setSql(built);
    // Opening the dataset runs the statement, so each expected text must also be accepted by the
    // database.
    d.open(); // the statement runs
    QVERIFY(d.active());
}

QTEST_GUILESS_MAIN(TstTicketQuery)
#include "tst_ticketquery.moc"
