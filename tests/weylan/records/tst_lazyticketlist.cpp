/*
 * Tests LazyTicketListModel, which reads a ticket list from DICT_CZJL a page at a time, keyed by
 * 流水号 or, for a time range, by a time column and then the key. Each test gets a TestDatabase and
 * two connections on it: the model reads through m_list, while m_other writes meanwhile or runs
 * the reference queries the model's order is compared with. Tests fill the table with recursive
 * SQL, open the model, and page with fetchMore, fetchEarlier or showLast. Other cases cover
 * topLevelWhere, orderedStatement for reports, ListExportModel and failing statements.
 */
#include "platform/db/dbconnection.h"
#include "platform/db/dberror.h"
#include "tests/testkit/testdb.h"
#include "tests/weylan/records/ticketrows.h"
#include "weylan/core/ticketquery.h"
#include "weylan/records/lazyticketlistmodel.h"
#include "weylan/records/listexportmodel.h"

#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

// The record screens' list read page by page over a real ticket table, on each backend.
class TstLazyTicketList : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void readsPagesInKeyOrderToTheEnd_data();
    void readsPagesInKeyOrderToTheEnd();
    void ticketsWrittenMeanwhileAreNeitherRepeatedNorSkipped();
    void timeRangeReadInTimeThenKeyOrder_data();
    void timeRangeReadInTimeThenKeyOrder();
    void conditionWithAQuote();
    void lastPageReadFromTheOtherEnd_data();
    void lastPageReadFromTheOtherEnd();
    void statementsOwnWhere_data();
    void statementsOwnWhere();
    void everyRowForExportAndReport();
    void exportWalksTheListHoldingOnePage();
    void refusedStatementsLeaveAnEmptyList();
    void refusedPageEndsTheListWithItsMessage();

private:
    // `n` tickets T1..Tn, plate 晋A<i mod 7>, one minute apart from 2024-05-01 00:00.
    void fill(int n);
    // The model's row keys in row order, the form every order check compares.
    QList<qlonglong> keys(const TicketListModel& m) const;
    QString statement() const;
    // Calls fetchMore until canFetchMore turns false, after the last page or after a page fails.
    static void readToEnd(LazyTicketListModel& m);
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<DbConnection> m_list;  // the screen's connection
    std::unique_ptr<DbConnection> m_other; // another station writing meanwhile
};

namespace {
// The key's caption holds a blank, so it must be quoted in SQL. kReal gives the real column names
// in the statement's column order, which columnOf uses to find 车号 under the caption 车牌.
const QString kKeyCaption = QStringLiteral("流水 号");
const QStringList kReal{QStringLiteral("流水号"), QStringLiteral("磅单号"), QStringLiteral("车号")};
}

void TstLazyTicketList::init()
{
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    m_list = std::make_unique<DbConnection>(QStringLiteral("list"));
    m_list->setConnectionString(m_db->connectionString());
    // Two connections on one database, so m_other writes as another station would while the model
    // keeps m_list.
    m_list->open();
    m_other = std::make_unique<DbConnection>(QStringLiteral("other"));
    m_other->setConnectionString(m_db->connectionString());
    m_other->open();
}

void TstLazyTicketList::cleanup()
{
    m_list.reset();
    m_other.reset();
    m_db.reset();
}

void TstLazyTicketList::fill(int n)
{
    QString error;
    // The recursive CTE counts i from 1 to n and inserts one ticket per i; n=3 gives T1, T2 and T3
    // with plates 晋A1, 晋A2 and 晋A3.
    QVERIFY2(m_db->exec(QStringLiteral("with recursive s(i) as (select 1 union all select i + 1 from s where i < %1) "
                                       "insert into DICT_CZJL(磅单号, 车号, 称重时间1, 称重日期, 是否完成) "
                                       "select 'T' || i, '晋A' || (i % 7), '2024-05-01 08:00:00', '2024-05-01', '是' from s")
                            .arg(n),
                        &error),
             qPrintable(error));
}

QList<qlonglong> TstLazyTicketList::keys(const TicketListModel& m) const
{
    QList<qlonglong> k;
    for (int r = 0; r < m.rowCount(); ++r)
        k << m.key(r);
    return k;
}

QString TstLazyTicketList::statement() const
{
    // the key under a caption of its own, with a blank in it
    return QStringLiteral("select 流水号 as \"流水 号\", 磅单号 as \"磅单号\", 车号 as \"车牌\" from DICT_CZJL "
                          "where 磅单号 <>''");
}

void TstLazyTicketList::readToEnd(LazyTicketListModel& m)
{
    while (m.canFetchMore(QModelIndex()))
        m.fetchMore(QModelIndex());
}

void TstLazyTicketList::readsPagesInKeyOrderToTheEnd_data()
{
    QTest::addColumn<bool>("newestFirst");
    QTest::newRow("oldest first") << false;
    QTest::newRow("newest first") << true;
}

void TstLazyTicketList::readsPagesInKeyOrderToTheEnd()
{
    QFETCH(bool, newestFirst);
    fill(1000);
    LazyTicketListModel m(m_list.get());
    m.open(statement(), kKeyCaption, kReal, newestFirst);
    // Opening reads only the first page, kPageSize of the 1000 rows, with more to fetch and
    // complete() still false.
    QCOMPARE(m.rowCount(), LazyTicketListModel::kPageSize);
    QVERIFY(m.canFetchMore(QModelIndex()));
    QVERIFY(!m.complete());
    QCOMPARE(m.headerData(2, Qt::Horizontal).toString(), QStringLiteral("车牌"));
    // columnOf maps the real name 车号 through kReal to column 2, whose header shows the caption 车牌.
    QCOMPARE(m.columnOf(QStringLiteral("车号")), 2);
    readToEnd(m);
    QVERIFY(m.complete());
    QList<qlonglong> expected;
    QSqlQuery q(m_other->db());
    // The reference order is read straight from the table on m_other.
    QVERIFY(q.exec(QStringLiteral("select 流水号 from DICT_CZJL order by 流水号") + (newestFirst ? " desc" : "")));
    while (q.next())
        expected << q.value(0).toLongLong();
    QCOMPARE(expected.size(), 1000);
    QCOMPARE(keys(m), expected);
    // the values travel with their keys
    const int last = m.rowCount() - 1;
    QCOMPARE(m.value(last, QStringLiteral("磅单号")).toString(),
             m_db->scalar(QStringLiteral("select 磅单号 from DICT_CZJL where 流水号=") + QString::number(m.key(last))));
}

void TstLazyTicketList::ticketsWrittenMeanwhileAreNeitherRepeatedNorSkipped()
{
    fill(1000);
    LazyTicketListModel m(m_list.get());
    m.open(statement(), kKeyCaption, kReal);
    // After one fetchMore past the open, two pages are held.
    m.fetchMore(QModelIndex());
    QCOMPARE(m.rowCount(), 2 * LazyTicketListModel::kPageSize);
    // another station writes while the list is on screen: nothing of the list holds it up
    if (m_db->kind() == DbKind::Sqlite) {
        // m_other must be able to take an exclusive transaction while the list sits between pages.
        QSqlQuery x(m_other->db());
        QVERIFY2(x.exec(QStringLiteral("begin exclusive")), qPrintable(x.lastError().text()));
        QVERIFY(x.exec(QStringLiteral("commit")));
    }
    QList<qlonglong> added;
    for (int i = 0; i < 5; ++i)
        added << InsertTicket(*m_other, QStringLiteral("DICT_CZJL"),
                              Ticket(QStringLiteral("N%1").arg(i), QStringLiteral("晋N"), QStringLiteral("2024-05-02 08:00:00"),
                                     30, 10));
    // InsertTicket returns 0 on failure, so no 0 means all five inserts succeeded.
    QVERIFY(!added.contains(0));
    // a ticket not yet read is deleted, one already read as well
    const qlonglong unread = m.key(0) + 700, read = m.key(3);
    QVERIFY(m_db->exec(QStringLiteral("delete from DICT_CZJL where 流水号 in (%1, %2)").arg(unread).arg(read)));
    readToEnd(m);
    const QList<qlonglong> k = keys(m);
    // 1000 plus 5 new, minus the one unread ticket deleted, gives 1004.
    QCOMPARE(k.size(), 1000 + 5 - 1);
    // Strictly rising keys mean no ticket came twice; the five new tickets have the largest keys,
    // so they come last.
    for (int i = 1; i < k.size(); ++i)
        QVERIFY2(k[i] > k[i - 1], qPrintable(QStringLiteral("row %1").arg(i)));
    QVERIFY(!k.contains(unread));
    QVERIFY(k.contains(read));
    QCOMPARE(k.mid(k.size() - 5), added);
}

void TstLazyTicketList::timeRangeReadInTimeThenKeyOrder_data()
{
    QTest::addColumn<QString>("time");
    QTest::addColumn<bool>("newestFirst");
    // Each time column in both directions, four runs in all.
    for (const char* t : {"称重时间1", "称重时间2"}) {
        QTest::newRow(QByteArray(t).append(" oldest first").constData()) << QString::fromUtf8(t) << false;
        QTest::newRow(QByteArray(t).append(" newest first").constData()) << QString::fromUtf8(t) << true;
    }
}

void TstLazyTicketList::timeRangeReadInTimeThenKeyOrder()
{
    QFETCH(QString, time);
    QFETCH(bool, newestFirst);
    // 600 tickets whose times run against their keys in blocks and repeat (up to 9 tickets share
    // a second), so page ends fall inside runs of equal times; a day around them lies outside
    QString error;
    // The day is 1 + i % 3, so 200 of the 600 fall on 2024-05-02; i=1 gives 05-02 and i=3 gives
    // 05-01. The 称重时间1 minute is (70 - i % 67) % 60, which falls as i rises: i=1 gives 09, i=10
    // gives 00 and i=11 gives 59. Taking the number plus 100 from its second character gives two
    // digits.
    QVERIFY2(m_db->exec(QStringLiteral("with recursive s(i) as (select 1 union all select i + 1 from s where i < 600) "
                                       "insert into DICT_CZJL(磅单号, 车号, 称重日期, 称重时间1, 称重时间2, 是否完成) "
                                       "select 'T' || i, '晋A' || (i % 7), '2024-05-01', "
                                       "'2024-05-0' || (1 + i % 3) || ' 08:' || substr('' || ((70 - i % 67) % 60 + 100), 2) || ':00', "
                                       "'2024-05-0' || (1 + i % 3) || ' 09:' || substr('' || ((i * 7) % 11 + 100), 2) || ':00', "
                                       "'是' from s"),
                        &error),
             qPrintable(error));
    // a row written meanwhile with null times lies outside every range
    InsertTicket(*m_other, QStringLiteral("DICT_CZJL"), {{QStringLiteral("磅单号"), QStringLiteral("N0")}});
    TicketQuery q;
    q.table = QStringLiteral("DICT_CZJL");
    q.names = QStringList{QStringLiteral("流水号"), QStringLiteral("磅单号"), time};
    q.captions = QStringList{QStringLiteral("单号"), QStringLiteral("磅单号"), QStringLiteral("时间")};
    const QDateTime from(QDate(2024, 5, 2), QTime(0, 0)), to(QDate(2024, 5, 2), QTime(23, 59, 59));
    // Only the chosen column's range is switched on, so TicketQueryPagingColumn must page by that
    // column.
    q.range1 = time == QStringLiteral("称重时间1");
    q.range2 = !q.range1;
    (q.range1 ? q.from1 : q.from2) = from;
    (q.range1 ? q.to1 : q.to2) = to;
    QCOMPARE(TicketQueryPagingColumn(q), time);
    LazyTicketListModel m(m_list.get());
    // A page of 7 makes page ends fall often inside runs of equal times.
    m.setPageSize(7);
    // Opening with both the time caption and the key caption pages by time, then by key.
    m.open(BuildTicketQuery(q), QStringLiteral("时间"), QStringLiteral("单号"), q.names, newestFirst);
    QCOMPARE(m.rowCount(), 7);
    readToEnd(m);
    QList<qlonglong> expected;
    QSqlQuery x(m_other->db());
    const QString dir = newestFirst ? QStringLiteral(" desc") : QString();
    QVERIFY(x.exec(QStringLiteral("select 流水号 from DICT_CZJL where %1 >= '2024-05-02 00:00:00' and %1 <= '2024-05-02 "
                                  "23:59:59' order by %1%2, 流水号%2")
                       .arg(time, dir)));
    while (x.next())
        expected << x.value(0).toLongLong();
    // 200 rows, those dated 05-02; the N0 row with null times is not among them.
    QCOMPARE(expected.size(), 200);
    QCOMPARE(keys(m), expected);
    // the whole list for a report, in the same order
    QVERIFY2(x.exec(m.orderedStatement()), qPrintable(x.lastError().text()));
    QList<qlonglong> all;
    while (x.next())
        all << x.value(0).toLongLong();
    QCOMPARE(all, expected);

    // the first page's statement is served by the (time, key) index: no sort of the range
    const QString firstPage = m.orderedStatement() + QStringLiteral(" limit 256");
    QString plan;
    if (m_db->kind() == DbKind::Sqlite) {
        QVERIFY(x.exec(QStringLiteral("explain query plan ") + firstPage));
        while (x.next())
            plan += x.value(3).toString() + '\n';
        QVERIFY2(!plan.contains(QStringLiteral("TEMP B-TREE")), qPrintable(plan));
    } else {
        // on a table this small the server would rather read it all: leave it only the index
        QVERIFY(x.exec(QStringLiteral("set enable_seqscan = off")));
        QVERIFY(x.exec(QStringLiteral("set enable_bitmapscan = off")));
        QVERIFY(x.exec(QStringLiteral("explain ") + firstPage));
        while (x.next())
            plan += x.value(0).toString() + '\n';
        QVERIFY2(!plan.contains(QStringLiteral("Sort")), qPrintable(plan));
    }
}

// 末项 on a long list: the last page is read from the other end of the keyset and shown in the
// list's order, the pages before it as the operator moves up, never the whole list at once.
void TstLazyTicketList::lastPageReadFromTheOtherEnd_data()
{
    QTest::addColumn<bool>("byTime");
    QTest::addColumn<bool>("newestFirst");
    QTest::newRow("key, oldest first") << false << false;
    QTest::newRow("key, newest first") << false << true;
    QTest::newRow("time range, oldest first") << true << false;
    QTest::newRow("time range, newest first") << true << true;
}

void TstLazyTicketList::lastPageReadFromTheOtherEnd()
{
    QFETCH(bool, byTime);
    QFETCH(bool, newestFirst);
    // 600 tickets whose times run against their keys and repeat, so page ends fall inside runs
    // of equal times
    QString error;
    QVERIFY2(m_db->exec(QStringLiteral("with recursive s(i) as (select 1 union all select i + 1 from s where i < 600) "
                                       "insert into DICT_CZJL(磅单号, 车号, 称重日期, 称重时间1, 是否完成) "
                                       "select 'T' || i, '晋A' || (i % 7), '2024-05-01', "
                                       "'2024-05-0' || (1 + i % 3) || ' 08:' || substr('' || ((70 - i % 67) % 60 + 100), 2) || ':00', "
                                       "'是' from s"),
                        &error),
             qPrintable(error));
    TicketQuery q;
    q.table = QStringLiteral("DICT_CZJL");
    q.names = QStringList{QStringLiteral("流水号"), QStringLiteral("磅单号"), QStringLiteral("称重时间1")};
    q.captions = QStringList{QStringLiteral("单号"), QStringLiteral("磅单号"), QStringLiteral("时间")};
    q.range1 = byTime;
    q.from1 = QDateTime(QDate(2024, 5, 2), QTime(0, 0));
    q.to1 = QDateTime(QDate(2024, 5, 3), QTime(23, 59, 59));
    const int pageSize = 7;
    LazyTicketListModel m(m_list.get());
    m.setPageSize(pageSize);
    if (byTime)
        m.open(BuildTicketQuery(q), QStringLiteral("时间"), QStringLiteral("单号"), q.names, newestFirst);
    else
        m.open(BuildTicketQuery(q), QStringLiteral("单号"), q.names, newestFirst);
    // The list starts at its first row, so there is nothing earlier to read.
    QVERIFY(!m.canFetchEarlier());
    QList<qlonglong> expected;
    QSqlQuery x(m_other->db());
    QVERIFY2(x.exec(m.orderedStatement()), qPrintable(x.lastError().text()));
    while (x.next())
        expected << x.value(0).toLongLong();
    // By time the range spans 05-02 and 05-03, two of every three tickets, so 400; by key no range
    // applies, so all 600.
    QCOMPARE(expected.size(), byTime ? 400 : 600);

    // showLast replaces the list with the final page, read from the other end, and then reports
    // complete with nothing more after it.
    m.showLast();
    QCOMPARE(m.rowCount(), pageSize);
    QCOMPARE(keys(m), expected.mid(expected.size() - pageSize));
    QVERIFY(m.complete());
    QVERIFY(!m.canFetchMore(QModelIndex()));
    QCOMPARE(m.value(0, QStringLiteral("磅单号")).toString(),
             m_db->scalar(QStringLiteral("select 磅单号 from DICT_CZJL where 流水号=") + QString::number(m.key(0))));
    // moving up reads the pages before, one at a time, to the list's first row
    int pages = 1;
    while (m.canFetchEarlier()) {
        const int before = m.rowCount();
        const int added = m.fetchEarlier();
        QCOMPARE(added, m.rowCount() - before);
        // Each fetchEarlier puts at most one page in front, and the rows held stay the tail of the
        // full order.
        QVERIFY(added <= pageSize);
        QCOMPARE(keys(m), expected.mid(expected.size() - m.rowCount()));
        ++pages;
    }
    QCOMPARE(keys(m), expected);
    // pages counts the last page plus each fetchEarlier round. For 600 rows and a page of 7,
    // (600+6)/7 is 86 and 600 % 7 is 5, so 86 pages; for 400 rows, (400+6)/7 is 58. When the size
    // is an exact multiple of 7, one more round is expected.
    QCOMPARE(pages, int(expected.size() + pageSize - 1) / pageSize + (expected.size() % pageSize == 0 ? 1 : 0));
    QCOMPARE(m.fetchEarlier(), 0);
    // and the first page again from the start
    m.reload();
    QCOMPARE(keys(m), expected.mid(0, pageSize));
    QVERIFY(!m.canFetchEarlier());
}

void TstLazyTicketList::statementsOwnWhere_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("at");
    // topLevelWhere returns the index of the statement's own where, or -1 if it has none. In
    // "select a from t where b=1" the where starts at 16. A where inside a quoted caption, a
    // string value, a longer name or a subquery does not count.
    QTest::newRow("plain") << QStringLiteral("select a from t where b=1") << 16;
    QTest::newRow("upper case, tab") << QStringLiteral("select a from t\tWHERE b=1") << 16;
    QTest::newRow("none") << QStringLiteral("select a from t") << -1;
    QTest::newRow("in a caption") << QStringLiteral("select a as \"where \"\"x\"\" \" from t where b=1") << 34;
    QTest::newRow("in a value") << QStringLiteral("select a from t where b='where'") << 16;
    QTest::newRow("value only") << QStringLiteral("select 'it''s where' from t") << -1;
    QTest::newRow("part of a name") << QStringLiteral("select nowhere, where_ from t where1") << -1;
    QTest::newRow("in a subquery") << QStringLiteral("select (select x from u where y=1) from t where b=1") << 42;
}

void TstLazyTicketList::statementsOwnWhere()
{
    QFETCH(QString, sql);
    QTEST(LazyTicketListModel::topLevelWhere(sql), "at");
}

void TstLazyTicketList::conditionWithAQuote()
{
    fill(300);
    InsertTicket(*m_other, QStringLiteral("DICT_CZJL"),
                 Ticket(QStringLiteral("Q1"), QStringLiteral("晋A'01"), QStringLiteral("2024-05-01 08:00:00"), 30, 10));
    InsertTicket(*m_other, QStringLiteral("DICT_CZJL"),
                 Ticket(QStringLiteral("Q2"), QStringLiteral("晋A01"), QStringLiteral("2024-05-01 09:00:00"), 30, 10));
    TicketQuery q;
    q.table = QStringLiteral("DICT_CZJL");
    q.names = QStringList{QStringLiteral("磅单号"), QStringLiteral("车号"), QStringLiteral("流水号")};
    q.captions = QStringList{QStringLiteral("磅单号"), QStringLiteral("车号"), QStringLiteral("单号")};
    q.range1 = false;
    q.rows.append({QStringLiteral("车号"), true, true, QStringLiteral("晋A'01"), false});
    // an "or" term: the page's own condition must not bind to it alone
    q.rows.append({QStringLiteral("磅单号"), true, true, QStringLiteral("T7"), true});
    LazyTicketListModel m(m_list.get());
    // With a page of 1, every row is a page of its own, so the page condition is joined to the
    // query's where on each read.
    m.setPageSize(1);
    m.open(BuildTicketQuery(q), QStringLiteral("单号"), q.names);
    readToEnd(m);
    QStringList numbers;
    for (int r = 0; r < m.rowCount(); ++r)
        numbers << m.value(r, QStringLiteral("磅单号")).toString();
    // Only T7 and Q1 match, Q1 by its quoted plate and T7 by the or term; Q2's plate has no quote.
    // They come in key order, T7 from fill before Q1, which was inserted after.
    QCOMPARE(numbers, (QStringList{QStringLiteral("T7"), QStringLiteral("Q1")}));
}

void TstLazyTicketList::everyRowForExportAndReport()
{
    fill(1000);
    LazyTicketListModel m(m_list.get());
    m.open(statement(), kKeyCaption, kReal, true);
    // the export reads the rest of the list first
    m.fetchAll();
    QCOMPARE(m.rowCount(), 1000);
    QVERIFY(m.complete());
    // Newest first, so the last of 1000 rows is T1.
    QCOMPARE(m.value(999, QStringLiteral("磅单号")).toString(), QStringLiteral("T1"));
    // the grid report over the whole list: its statement gives every row in the list's order
    QSqlQuery q(m_other->db());
    QVERIFY2(q.exec(m.orderedStatement()), qPrintable(q.lastError().text()));
    int rows = 0;
    qlonglong previous = 0;
    while (q.next()) {
        // Each key must be smaller than the one before.
        QVERIFY(rows == 0 || q.value(0).toLongLong() < previous);
        previous = q.value(0).toLongLong();
        ++rows;
    }
    QCOMPARE(rows, 1000);
}

void TstLazyTicketList::exportWalksTheListHoldingOnePage()
{
    fill(1000);
    LazyTicketListModel m(m_list.get());
    m.setPageSize(7);
    m.open(statement(), kKeyCaption, kReal, true);
    // The export reads its own pass over the list on m_list: 1000 rows, yet mostRowsHeld stays
    // within a page of 7.
    ListExportModel rows(m_list.get(), m);
    QCOMPARE(rows.rowCount(), 1000);
    QCOMPARE(rows.columnCount(), 3);
    QCOMPARE(rows.headerData(2, Qt::Horizontal).toString(), QStringLiteral("车牌"));
    QStringList numbers;
    for (int r = 0; r < rows.rowCount(); ++r)
        numbers << rows.data(rows.index(r, 1)).toString();
    // every row once, in the list's order, one page held at a time; the screen's list stays as read
    QCOMPARE(numbers.first(), QStringLiteral("T1000"));
    QCOMPARE(numbers.last(), QStringLiteral("T1"));
    QCOMPARE(QSet<QString>(numbers.begin(), numbers.end()).size(), 1000);
    QVERIFY(rows.mostRowsHeld() <= 7);
    // The screen's model still holds only its first page.
    QCOMPARE(m.rowCount(), 7);
    // a page the database refuses stops the export with the database's error
    ListExportModel again(m_list.get(), m);
    QSqlQuery x(m_other->db());
    QVERIFY2(x.exec(QStringLiteral("alter table DICT_CZJL rename to DICT_CZJL_gone")), qPrintable(x.lastError().text()));
    // Row 6 is still in the page held, which runs T1000 to T994, so it answers; row 7 needs a new
    // page from the renamed table and throws DbError.
    QCOMPARE(again.data(again.index(6, 1)).toString(), QStringLiteral("T994"));
    QVERIFY_THROWS_EXCEPTION(DbError, again.data(again.index(7, 1)));
}

void TstLazyTicketList::refusedStatementsLeaveAnEmptyList()
{
    fill(10);
    LazyTicketListModel m(m_list.get());
    m.open(statement(), kKeyCaption, kReal);
    QCOMPARE(m.rowCount(), 10);
    QVERIFY(!m.canFetchMore(QModelIndex()));
    // A failed open throws and leaves the model empty; the 10 rows read before are dropped.
    QVERIFY_THROWS_EXCEPTION(DbError, m.open(QStringLiteral("select 流水号 as x from no_such_table"), "x", kReal));
    QCOMPARE(m.rowCount(), 0);
    QVERIFY(!m.canFetchMore(QModelIndex()));
    // a list that does not carry the key cannot be paged
    QVERIFY_THROWS_EXCEPTION(DbError, m.open(QStringLiteral("select 磅单号 as \"磅单号\" from DICT_CZJL"), kKeyCaption, kReal));
    QCOMPARE(m.rowCount(), 0);
}

void TstLazyTicketList::refusedPageEndsTheListWithItsMessage()
{
    fill(600);
    LazyTicketListModel m(m_list.get());
    m.open(statement(), kKeyCaption, kReal);
    // fetchFailed carries the database's message, and the test expects exactly one emission.
    QSignalSpy failed(&m, &LazyTicketListModel::fetchFailed);
    // the table goes away between two pages (renaming it needs every reader gone)
    QSqlQuery x(m_other->db());
    QVERIFY2(x.exec(QStringLiteral("alter table DICT_CZJL rename to DICT_CZJL_gone")), qPrintable(x.lastError().text()));
    m.fetchMore(QModelIndex());
    QCOMPARE(failed.size(), 1);
    QVERIFY(!failed.first().first().toString().isEmpty());
    // The rows already read stay, and nothing more can be fetched.
    QCOMPARE(m.rowCount(), LazyTicketListModel::kPageSize);
    QVERIFY(!m.canFetchMore(QModelIndex()));
}

QTEST_MAIN(TstLazyTicketList)
#include "tst_lazyticketlist.moc"
