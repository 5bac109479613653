/*
 * Tests TicketRecords, which removes, updates, reads and recomputes tickets in a named table and
 * moves finished tickets from dict_czjl_first into DICT_CZJL. init creates a TestDatabase and an
 * open connection named records before each test, and cleanup releases the connection before the
 * database. Tickets are inserted through add, which wraps InsertTicket and returns the new key or
 * 0. The move tests require a failure at any stage to leave both tables as they were.
 */
#include "platform/db/dberror.h"
#include "platform/db/transaction.h"
#include "tests/testkit/testdb.h"
#include "tests/weylan/records/ticketrows.h"
#include "weylan/records/ticketrecords.h"

#include <QtTest>

// The record screens' writes on a real ticket table, on each backend.
class TstTicketRecords : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void removeDeletesTheGivenTicketsOnly();
    void updateWritesRealColumns();
    void updateRefusesWhatItCannotWrite();
    void recomputeWritesNetAndSettlement();
    void moveCopiesThenDeletesTheFinishedTickets();
    void moveWithAFailingCopyChangesNothing();
    void moveFailingAfterTheCopyChangesNothing_data();
    void moveFailingAfterTheCopyChangesNothing();
    void photosComeBackAsStored();

private:
    // Returns InsertTicket's key, which is 0 on failure after the error text has been logged.
    qlonglong add(const QString& table, const QVariantMap& values);
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<DbConnection> m_conn;
};

void TstTicketRecords::init()
{
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    m_conn = std::make_unique<DbConnection>(QStringLiteral("records"));
    m_conn->setConnectionString(m_db->connectionString());
    m_conn->open();
}

void TstTicketRecords::cleanup()
{
    // The connection is released before the database it points to.
    m_conn.reset();
    m_db.reset();
}

qlonglong TstTicketRecords::add(const QString& table, const QVariantMap& values)
{
    QString error;
    const qlonglong key = InsertTicket(*m_conn, table, values, &error);
    if (!key)
        qWarning() << error;
    return key;
}

void TstTicketRecords::removeDeletesTheGivenTicketsOnly()
{
    const qlonglong a = add("DICT_CZJL", Ticket("A1", "晋A1", "2024-05-01 08:00:00", 30, 10));
    const qlonglong b = add("DICT_CZJL", Ticket("A2", "晋A2", "2024-05-01 09:00:00", 30, 10));
    const qlonglong c = add("DICT_CZJL", Ticket("A3", "晋A3", "2024-05-01 10:00:00", 30, 10));
    TicketRecords records(*m_conn, "DICT_CZJL");
    // c + 100 names no ticket and is skipped, so the count is of rows actually deleted.
    QCOMPARE(records.remove({a, c, c + 100}), 2);
    QCOMPARE(m_db->scalar("select 流水号 from DICT_CZJL"), QString::number(b));
    QCOMPARE(m_db->count("DICT_CZJL"), 1);
}

void TstTicketRecords::updateWritesRealColumns()
{
    const qlonglong k = add("dict_czjl_first", Ticket("B1", "晋B1", "2024-05-01 08:00:00", 30, 10));
    // the dictionary may rename and hide columns: the writes do not depend on it
    QVERIFY(m_db->exec("update dict_sz set jdzwmc='车牌', bz='×' where jdywmc='车号'"));
    TicketRecords records(*m_conn, "dict_czjl_first");
    // The value holds a quote, an empty number reads back as 0, and a spare text column takes
    // text.
    records.update(k, {{"车号", "晋B'9"}, {"毛重", "31.25"}, {"件数", ""}, {"备用字段9", "修改"}});
    const QVariantMap v = records.read(k, {"车号", "毛重", "件数", "备用字段9"});
    QCOMPARE(v.value("车号").toString(), QString("晋B'9"));
    QCOMPARE(v.value("毛重").toDouble(), 31.25);
    QCOMPARE(v.value("件数").toDouble(), 0.0);
    QCOMPARE(v.value("备用字段9").toString(), QString("修改"));
}

void TstTicketRecords::updateRefusesWhatItCannotWrite()
{
    const qlonglong k = add("DICT_CZJL", Ticket("C1", "晋C1", "2024-05-01 08:00:00", 30, 10));
    TicketRecords records(*m_conn, "DICT_CZJL");
    // 3O with a letter O is not a number and k + 1 names no ticket; both throw DbError and leave
    // 毛重 at 30.
    QVERIFY_THROWS_EXCEPTION(DbError, records.update(k, {{"毛重", "3O"}}));
    QVERIFY_THROWS_EXCEPTION(DbError, records.update(k + 1, {{"毛重", "40"}}));
    QCOMPARE(records.read(k, {"毛重"}).value("毛重").toDouble(), 30.0);
}

void TstTicketRecords::recomputeWritesNetAndSettlement()
{
    // Gross 20.0006 less tare 10 gives net 10.0006, written rounded to three decimals as 10.001.
    QVariantMap t = Ticket("D1", "晋D1", "2024-05-01 08:00:00", 20.0006, 10);
    t.insert("包装物重量", 2.0);
    t.insert("另扣量", 0.5);
    t.insert("重量单位", "吨");
    t.insert("备用字段7", "壹拾吨");
    const qlonglong k = add("DICT_CZJL", t);
    TicketRecords records(*m_conn, "DICT_CZJL");
    QSet<QString> shown = TicketRecords::ShownColumns(*m_conn);
    QVERIFY(shown.contains("包装物重量") && shown.contains("结算重量"));
    TicketWeightResult r = records.recompute(k, shown);
    QCOMPARE(r.net, QString("10.001"));
    QVariantMap v = records.read(k, {"净重", "结算重量"});
    QCOMPARE(v.value("净重").toDouble(), 10.001);
    // Settlement is net less packaging and the extra deduction: 10.001 − 2 − 0.5 = 7.501.
    QCOMPARE(v.value("结算重量").toDouble(), 7.501);
    // the settlement in capitals follows the correction
    QCOMPARE(records.read(k, {"备用字段7"}).value("备用字段7").toString(), QStringLiteral("柒点伍吨"));
    QCOMPARE(r.capitals, QStringLiteral("柒点伍吨"));
    // packaging hidden in the list: not taken off
    shown.remove("包装物重量");
    // With 包装物重量 not shown only 另扣量 is deducted: 10.001 − 0.5 = 9.501.
    records.recompute(k, shown);
    QCOMPARE(records.read(k, {"结算重量"}).value("结算重量").toDouble(), 9.501);
    // tare above gross: nothing written
    records.update(k, {{"皮重", 25.0}});
    // write false means recompute refused the weights, and 净重 keeps its previous value.
    r = records.recompute(k, shown);
    QVERIFY(!r.write);
    QCOMPARE(records.read(k, {"净重"}).value("净重").toDouble(), 10.001);
}

void TstTicketRecords::moveCopiesThenDeletesTheFinishedTickets()
{
    QVariantMap first = Ticket("E1", "晋E1", "2024-05-01 08:00:00", 30, 10);
    first.insert("样本重量", 1.5);
    first.insert("备用字段10", "E1");
    // An eleven-byte binary picture in 图片5, checked after the move through photos().
    first.insert("图片5", QByteArray("\xff\xd8\xff\xe0picture", 11));
    add("dict_czjl_first", first);
    add("dict_czjl_first", Ticket("E2", "晋E2", "2024-05-01 09:00:00", 30, 0)); // open
    add("dict_czjl_first", Ticket("E3", "晋E3", "2024-05-01 10:00:00", 28, 12));
    add("DICT_CZJL", Ticket("OLD", "晋E0", "2024-04-30 10:00:00", 28, 12));
    TicketRecords records(*m_conn, "DICT_CZJL");
    // E1 and E3 move and E2 stays, so DICT_CZJL ends with OLD plus the two moved tickets.
    QCOMPARE(records.moveFinished(), 2);
    QCOMPARE(m_db->count("dict_czjl_first"), 1);
    QCOMPARE(m_db->scalar("select 磅单号 from dict_czjl_first"), QString("E2"));
    QCOMPARE(m_db->count("DICT_CZJL"), 3);
    // every value travels, pictures and samples included; the archive gives its own keys
    QCOMPARE(m_db->scalar("select 车号 from DICT_CZJL where 磅单号='E1'"), QString("晋E1"));
    QCOMPARE(m_db->scalar("select 备用字段10 from DICT_CZJL where 磅单号='E1'"), QString("E1"));
    QCOMPARE(m_db->scalar("select 样本重量 from DICT_CZJL where 磅单号='E1'").toDouble(), 1.5);
    const qlonglong moved = m_db->scalar("select 流水号 from DICT_CZJL where 磅单号='E1'").toLongLong();
    // Entry 4 of photos() holds 图片5, as entry 0 holds 图片1 in photosComeBackAsStored.
    QCOMPARE(records.photos(moved).at(4), QByteArray("\xff\xd8\xff\xe0picture", 11));
    // A second move finds nothing left to move.
    QCOMPARE(records.moveFinished(), 0);
}

void TstTicketRecords::moveWithAFailingCopyChangesNothing()
{
    add("dict_czjl_first", Ticket("F1", "晋F1", "2024-05-01 08:00:00", 30, 10));
    add("dict_czjl_first", Ticket("F2", "晋F2", "2024-05-01 09:00:00", 30, 10));
    // an archive that refuses the second ticket: a ticket number that is already there
    QVERIFY(m_db->exec("create unique index ux_test_ticket on DICT_CZJL(磅单号)"));
    add("DICT_CZJL", Ticket("F2", "晋F2", "2024-05-01 09:00:00", 30, 10));
    TicketRecords records(*m_conn, "DICT_CZJL");
    QVERIFY_THROWS_EXCEPTION(DbError, records.moveFinished());
    QCOMPARE(m_db->count("dict_czjl_first"), 2);
    QCOMPARE(m_db->count("DICT_CZJL"), 1);
}

// The copy has succeeded when the delete of a ticket is refused: the copies go too, in the first
// part of a long move as in the last.
void TstTicketRecords::moveFailingAfterTheCopyChangesNothing_data()
{
    QTest::addColumn<int>("tickets");
    QTest::addColumn<QString>("refused"); // the ticket whose delete the database refuses
    QTest::newRow("one part") << 3 << "N3";
    // With 501 tickets N501 lies past the first part, so parts already copied and deleted must be
    // undone too.
    QTest::newRow("after a whole part moved") << 501 << "N501";
}

void TstTicketRecords::moveFailingAfterTheCopyChangesNothing()
{
    QFETCH(int, tickets);
    QFETCH(QString, refused);
    {
        // The inserts run in one transaction and are committed together before the move.
        Transaction tx(*m_conn);
        for (int i = 1; i <= tickets; ++i)
            QVERIFY(add("dict_czjl_first", Ticket("N" + QString::number(i), "晋N1", "2024-05-01 08:00:00", 30, 10)));
        tx.commit();
    }
    add("DICT_CZJL", Ticket("OLD", "晋N0", "2024-04-30 10:00:00", 28, 12));
    // Makes the database refuse deleting the given ticket from dict_czjl_first, so the failure
    // comes after its copy.
    QVERIFY(RefuseDeletingTicket(*m_db, "dict_czjl_first", refused));
    TicketRecords records(*m_conn, "DICT_CZJL");
    QVERIFY_THROWS_EXCEPTION(DbError, records.moveFinished());
    QCOMPARE(m_db->count("dict_czjl_first"), tickets);
    QCOMPARE(m_db->count("DICT_CZJL"), 1);
}

void TstTicketRecords::photosComeBackAsStored()
{
    QVariantMap t = Ticket("G1", "晋G1", "2024-05-01 08:00:00", 30, 10);
    t.insert("图片1", QByteArray("one"));
    // 70000 bytes checks that a large picture comes back whole.
    t.insert("图片8", QByteArray(70000, 'x'));
    const qlonglong k = add("DICT_CZJL", t);
    TicketRecords records(*m_conn, "DICT_CZJL");
    const QVector<QByteArray> p = records.photos(k);
    // Eight entries, one per picture column in order, empty where none was stored.
    QCOMPARE(p.size(), 8);
    QCOMPARE(p[0], QByteArray("one"));
    QVERIFY(p[1].isEmpty());
    QCOMPARE(p[7], QByteArray(70000, 'x'));
    // A key with no ticket gives an empty first entry rather than an error.
    QVERIFY(records.photos(k + 1).at(0).isEmpty());
}

QTEST_GUILESS_MAIN(TstTicketRecords)
#include "tst_ticketrecords.moc"
