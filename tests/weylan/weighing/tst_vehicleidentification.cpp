/*
 * Checks vehicle identification and stored tares in two ways. decision() feeds hand-built Input
 * values straight to identify(Input). The other slots work against a fresh TestDatabase through a
 * DbConnection, exercising StoredTares on dict_pz, newestTicket and identify on DICT_CZJL_first,
 * and the query plan of the newest-ticket lookup. QtTest calls init() before, and cleanup() after,
 * every test function and every data row, so each row starts from empty tables. That is why the
 * store tests can seed at most one row and rely on the row count.
 */
#include "platform/db/dataset.h"
#include "platform/db/dbconnection.h"
#include "schema/schema.h"
#include "tests/testkit/testdb.h"
#include "weylan/weighing/storedtares.h"
#include "weylan/weighing/vehicleidentification.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

using namespace VehicleIdentification;
using OptText = std::optional<QString>;
using OptTicket = std::optional<NewestTicket>;
using OptKey = std::optional<qlonglong>;
// These declarations let the std::optional aliases serve as QTest data columns read by QFETCH and
// QTEST.
Q_DECLARE_METATYPE(OptText)
Q_DECLARE_METATYPE(OptTicket)
Q_DECLARE_METATYPE(OptKey)

namespace {
// Builds a NewestTicket whose number is a fixed eight-digit prefix followed by the key padded with
// zeros to six digits, so key 7 ends in "000007"; decision() expects exactly this text back as the
// open ticket number.
NewestTicket ticket(qlonglong key, const QString& gross, const QString& tare)
{
    return {key, QStringLiteral("20240315%1").arg(key, 6, 10, QLatin1Char('0')), gross, tare};
}
}

class TstVehicleIdentification : public QObject {
    Q_OBJECT
private slots:
    void decision_data();
    void decision();

    void init();
    void cleanup();
    void storedTareLookupComparesTrimmedPlates();
    void storeTare_data();
    void storeTare();
    void quotesAndChineseRoundTrip();
    void identificationReadsTheNewestTicket();
    void plateLookupComparesTrimmedPlates_data();
    void plateLookupComparesTrimmedPlates();
    void plateLookupReadsTheTrimmedPlateIndex();

private:
    // Created in init() and deleted in cleanup(), so every test function and data row gets its own
    // database.
    TestDatabase* m_db = nullptr;
    DbConnection* m_conn = nullptr;
};

// Rows cover both modes. In two weighings an open ticket (tare empty, or gross "0") is continued,
// while a finished ticket or no ticket starts a new one. In one weighing the stored tare decides
// and tickets are not consulted.
void TstVehicleIdentification::decision_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("plate");
    QTest::addColumn<OptTicket>("newest");
    QTest::addColumn<OptText>("stored");
    QTest::addColumn<bool>("tareEvery");
    QTest::addColumn<QString>("phase");
    QTest::addColumn<OptKey>("load");
    QTest::addColumn<bool>("clearGross");
    QTest::addColumn<OptText>("tare");
    QTest::addColumn<bool>("newNumber");
    // "ok": decided; "told": the operator is told what is missing; "nothing": no plate to identify
    QTest::addColumn<QString>("outcome");
    // none (no value) means the outcome leaves the tare field alone, and cleared (a value holding
    // an empty QString) means the tare field is emptied, so the two must stay distinct.
    const OptText none;
    const OptText cleared = QString();
    // two weighings
    QTest::newRow("2: never weighed, stored tare, box not ticked") << "2" << "京A12345" << OptTicket() << OptText("15000") << false
                                                                   << "1" << OptKey() << true << OptText("15000") << true << "ok";
    // In two-weighing mode a ticked tare-every-weighing box overrides the stored tare: the tare is
    // cleared although 15000 is stored.
    QTest::newRow("2: never weighed, stored tare, box ticked") << "2" << "京A12345" << OptTicket() << OptText("15000") << true
                                                               << "1" << OptKey() << true << cleared << true << "ok";
    QTest::newRow("2: never weighed, no stored tare") << "2" << "京A12345" << OptTicket() << none << false
                                                      << "1" << OptKey() << true << cleared << true << "ok";
    // An open ticket is continued: its key becomes the load key and the phase is 2, the gross is
    // kept, the tare is left alone and no new number is drawn; the stored tare plays no part.
    QTest::newRow("2: open ticket, tare empty") << "2" << "京A12345" << OptTicket(ticket(7, "32000", "")) << OptText("15000") << false
                                                << "2" << OptKey(7) << false << none << false << "ok";
    // A gross of "0" with a tare filled also counts as open.
    QTest::newRow("2: open ticket, only a tare") << "2" << "京A12345" << OptTicket(ticket(8, "0", "12000")) << none << true
                                                 << "2" << OptKey(8) << false << none << false << "ok";
    // Once both gross and tare are filled a new ticket starts, and the stored tare is not applied
    // here even with the box unticked; the tare is cleared instead.
    QTest::newRow("2: finished ticket: new ticket, no stored tare") << "2" << "京A12345" << OptTicket(ticket(9, "32000", "12000"))
                                                                    << OptText("15000") << false
                                                                    << "1" << OptKey() << true << cleared << true << "ok";
    // The plate is trimmed before use, so surrounding blanks still match the open ticket.
    QTest::newRow("2: plate with blanks") << "2" << "  京A12345 " << OptTicket(ticket(7, "32000", "")) << none << true
                                          << "2" << OptKey(7) << false << none << false << "ok";
    // A blank plate decides nothing: ok is false with no message, nothing is cleared and no new
    // number is drawn.
    QTest::newRow("2: empty plate") << "2" << "   " << OptTicket() << none << true
                                    << "1" << OptKey() << false << none << false << "nothing";
    // one weighing with a stored tare: tickets are not looked at
    QTest::newRow("1: stored tare") << "1" << "京A12345" << OptTicket() << OptText(" 15000 ") << true
                                    << "1" << OptKey() << true << OptText("15000") << true << "ok";
    // In one weighing an open ticket is not continued. The stored tare is applied even with the
    // box ticked, and it is trimmed, as the row above shows with " 15000 " arriving as "15000".
    QTest::newRow("1: open ticket is not continued") << "1" << "京A12345" << OptTicket(ticket(7, "32000", "")) << OptText("15000") << true
                                                     << "1" << OptKey() << true << OptText("15000") << true << "ok";
    // Without a stored tare, one weighing empties the tare and still draws a new number, but
    // returns ok false with a message for the operator.
    QTest::newRow("1: no stored tare: tare emptied and the operator told") << "1" << "京A12345" << OptTicket() << none << true
                                                                           << "1" << OptKey() << true << cleared << true << "told";
    QTest::newRow("1: empty plate") << "1" << "" << OptTicket() << none << true
                                    << "1" << OptKey() << false << none << false << "nothing";
}

// Fills an Input from the row, runs identify once and compares every Outcome field; the phase goes
// through stateText so the table can hold it as text.
void TstVehicleIdentification::decision()
{
    Input in;
    QFETCH(QString, mode);
    QFETCH(QString, plate);
    // weighModeOf turns the "1"/"2" column text into a WeighMode.
    in.mode = weighModeOf(mode);
    in.plate = plate;
    QFETCH(OptTicket, newest);
    QFETCH(OptText, stored);
    QFETCH(bool, tareEvery);
    in.newest = newest;
    in.storedTare = stored;
    in.tareEveryWeighing = tareEvery;
    const Outcome o = identify(in);
    QTEST(stateText(o.phase), "phase");
    QTEST(o.loadKey, "load");
    QTEST(o.clearGross, "clearGross");
    QTEST(o.tare, "tare");
    QTEST(o.newNumber, "newNumber");
    // Maps the result onto the three outcome words: ok gives "ok", a failure with an empty message
    // gives "nothing", and any other failure gives "told".
    QTEST(QString::fromLatin1(o.ok ? "ok" : o.message.isEmpty() ? "nothing" : "told"), "outcome");
    // The open ticket number must equal the newest ticket's number whenever a load key is set, and
    // be an empty QString otherwise; every row with a load key also supplies a newest ticket, so
    // the dereference only happens then.
    QCOMPARE(o.openTicketNo, o.loadKey ? newest->ticketNo : QString());
}

void TstVehicleIdentification::init()
{
    m_db = new TestDatabase;
    // Stops the test with the database's own error text if it could not be created.
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    // Opens a named connection on the test database's connection string; the StoredTares and
    // identification calls below all run through it.
    m_conn = new DbConnection(QStringLiteral("identification"));
    m_conn->setConnectionString(m_db->connectionString());
    m_conn->open();
}

void TstVehicleIdentification::cleanup()
{
    // Deleted in the reverse order of creation; both pointers are reset so the next init() starts
    // from nothing.
    delete m_conn;
    m_conn = nullptr;
    delete m_db;
    m_db = nullptr;
}

void TstVehicleIdentification::storedTareLookupComparesTrimmedPlates()
{
    // a row an older station wrote with blanks
    QVERIFY(m_db->exec(QStringLiteral("insert into dict_pz(编号,皮重,记录时间) values('京A12345  ','15000','2024-03-15')")));
    StoredTares tares(*m_conn);
    // The seeded plate has trailing blanks and the asked plate a leading one; both sides are
    // trimmed, so it is found.
    QCOMPARE(tares.lookup(QStringLiteral(" 京A12345")), OptText(QStringLiteral("15000")));
    // A plate one character shorter is not found, so the match is on the whole plate and not on a
    // prefix.
    QCOMPARE(tares.lookup(QStringLiteral("京A1234")), OptText());
}

void TstVehicleIdentification::storeTare_data()
{
    // mayAdd is right 102, needed to store a new plate, and mayChange is right 103, needed to
    // change an existing one. The empty-plate, empty-tare and non-number rows grant both rights,
    // so those checks fail on their own account.
    QTest::addColumn<OptText>("before");
    QTest::addColumn<QString>("plate");
    QTest::addColumn<QString>("tare");
    QTest::addColumn<bool>("mayAdd");
    QTest::addColumn<bool>("mayChange");
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("message");
    QTest::addColumn<OptText>("after");
    using A = StoredTares::Action;
    // Plate and tare are both trimmed before they are stored.
    QTest::newRow("new plate with right 102") << OptText() << " 京A12345 " << " 15000 " << true << false << int(A::Inserted) << "" << OptText("15000");
    // Without the add right nothing is stored and the permission message comes back, even though
    // the change right is granted.
    QTest::newRow("new plate without right 102") << OptText() << "京A12345" << "15000" << false << true << int(A::None)
                                                 << "您没有存皮的权限，皮重未保存!" << OptText();
    // An existing plate needs only the change right; the missing add right does not matter.
    QTest::newRow("stored plate with right 103") << OptText("14000") << "京A12345" << "15000" << false << true << int(A::Updated) << "" << OptText("15000");
    QTest::newRow("stored plate without right 103 changes nothing") << OptText("14000") << "京A12345" << "15000" << true << false
                                                                    << int(A::None) << "您没有修改存皮的权限，皮重未保存!" << OptText("14000");
    QTest::newRow("empty plate") << OptText() << "  " << "15000" << true << true << int(A::None) << "车号不能为空，请输入!" << OptText();
    QTest::newRow("empty tare") << OptText("14000") << "京A12345" << "  " << true << true << int(A::None) << "皮重重量不能为空，请输入!" << OptText("14000");
    // "15OOO" contains capital letter O's, so it fails the weight check, and its text is quoted in
    // the message.
    QTest::newRow("tare not a number") << OptText() << "京A12345" << "15OOO" << true << true << int(A::None)
                                       << "皮重“15OOO”不是有效的重量，请重新输入!" << OptText();
}

void TstVehicleIdentification::storeTare()
{
    QFETCH(OptText, before);
    // Seeds an existing tare for the plate, with an older record time, when the row has one.
    if (before)
        QVERIFY(m_db->exec(QStringLiteral("insert into dict_pz(编号,皮重,记录时间) values('京A12345','%1','2024-03-01')").arg(*before)));
    QFETCH(QString, plate);
    QFETCH(QString, tare);
    QFETCH(bool, mayAdd);
    QFETCH(bool, mayChange);
    StoredTares tares(*m_conn);
    const StoredTares::Result r = tares.store(plate, tare, QStringLiteral("2024-03-15 08:00:00"), mayAdd, mayChange);
    QTEST(int(r.action), "action");
    QTEST(r.message, "message");
    // Reads the tare back under the plain plate that the seed row used.
    QTEST(tares.lookup(QStringLiteral("京A12345")), "after");
    // Neither an insert nor an update may leave a second row.
    QVERIFY(m_db->count(QStringLiteral("dict_pz")) <= 1);
    // Whenever something was stored, the record time passed to store replaces the seeded one,
    // updates included.
    if (r.action != StoredTares::Action::None)
        QCOMPARE(m_db->scalar(QStringLiteral("select 记录时间 from dict_pz")), QStringLiteral("2024-03-15 08:00:00"));
}

void TstVehicleIdentification::quotesAndChineseRoundTrip()
{
    StoredTares tares(*m_conn);
    // The plate mixes a single quote, a percent sign, dashes and Chinese characters, all of which
    // must survive the SQL the class builds.
    const QString plate = QStringLiteral("O'Neil%--苏E");
    QVERIFY(tares.insert(plate, QStringLiteral("12000"), QStringLiteral("2024-03-15")));
    // A second insert for a plate already present returns false and keeps the first tare, as the
    // next lookup shows.
    QVERIFY(!tares.insert(plate, QStringLiteral("13000"), QStringLiteral("2024-03-15")));
    QCOMPARE(tares.lookup(plate), OptText(QStringLiteral("12000")));
    QVERIFY(tares.update(plate, QStringLiteral("13000"), QStringLiteral("2024-03-16")));
    // Updating only the part before the percent sign matches no row, so update compares whole
    // plates, not prefixes.
    QVERIFY(!tares.update(QStringLiteral("O'Neil"), QStringLiteral("1"), QStringLiteral("2024-03-16")));
    QCOMPARE(tares.lookup(plate), OptText(QStringLiteral("13000")));
    // The plate comes back from the table character for character, quote and percent sign
    // included.
    QCOMPARE(m_db->scalar(QStringLiteral("select 编号 from dict_pz")), plate);
    QCOMPARE(m_db->count(QStringLiteral("dict_pz")), 1);
}

void TstVehicleIdentification::identificationReadsTheNewestTicket()
{
    // Gross and tare are placed in the statement unquoted, as numbers.
    auto insert = [&](const QString& no, const QString& plate, const QString& gross, const QString& tare) {
        QVERIFY(m_db->exec(QStringLiteral("insert into DICT_CZJL_first(磅单号,车号,毛重,皮重) values('%1','%2',%3,%4)").arg(no, plate, gross, tare)));
    };
    insert(QStringLiteral("20240315000001"), QStringLiteral("京A12345"), QStringLiteral("32000"), QStringLiteral("12000"));
    // Same plate with a trailing blank and a zero tare: this open ticket is the one identification
    // must find.
    insert(QStringLiteral("20240315000002"), QStringLiteral("京A12345 "), QStringLiteral("31000"), QStringLiteral("0"));
    // A ticket for another plate shows that the lookup filters by plate and does not just take the
    // last row.
    insert(QStringLiteral("20240315000003"), QStringLiteral("京B00001"), QStringLiteral("30000"), QStringLiteral("0"));
    QVERIFY(m_db->exec(QStringLiteral("insert into dict_pz(编号,皮重,记录时间) values('京A12345','15000','2024-03-15')")));

    // Two weighings for a plate whose newest ticket is open: phase 2 with that ticket's number.
    const Outcome open = identify(*m_conn, WeighMode::TwoWeighings, QStringLiteral("京A12345"), false);
    QCOMPARE(stateText(open.phase), QStringLiteral("2"));
    QCOMPARE(open.openTicketNo, QStringLiteral("20240315000002"));
    QVERIFY(open.loadKey);
    // The load key is the 流水号 of exactly that ticket row.
    QCOMPARE(m_db->scalar(QStringLiteral("select 磅单号 from DICT_CZJL_first where 流水号=%1").arg(*open.loadKey)),
             QStringLiteral("20240315000002"));

    // In one weighing tickets are ignored and the stored 15000 becomes the tare.
    const Outcome oneWeighing = identify(*m_conn, WeighMode::OneWeighing, QStringLiteral("京A12345"), true);
    QCOMPARE(stateText(oneWeighing.phase), QStringLiteral("1"));
    QCOMPARE(oneWeighing.tare, OptText(QStringLiteral("15000")));

    // A plate with neither tickets nor a stored tare starts a first weighing with the tare
    // emptied.
    const Outcome fresh = identify(*m_conn, WeighMode::TwoWeighings, QStringLiteral("京C77777"), false);
    QCOMPARE(stateText(fresh.phase), QStringLiteral("1"));
    QCOMPARE(fresh.tare, OptText(QString()));
}

// Plates stored by older stations may carry blanks; the plate asked for is trimmed too. What
// matches is the same on both databases.
void TstVehicleIdentification::plateLookupComparesTrimmedPlates_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("asked");
    QTest::addColumn<bool>("found");
    QTest::newRow("same") << "京A12345" << "京A12345" << true;
    QTest::newRow("stored with blanks around") << "  京A12345 " << "京A12345" << true;
    QTest::newRow("asked with blanks around") << "京A12345" << " 京A12345  " << true;
    // Only outer blanks are trimmed; a blank inside keeps the plates different.
    QTest::newRow("blank inside is kept") << "京A 12345" << "京A12345" << false;
    QTest::newRow("longer plate") << "京A123456" << "京A12345" << false;
    QTest::newRow("shorter plate") << "京A1234" << "京A12345" << false;
    // The comparison is case-sensitive.
    QTest::newRow("letter case counts") << "京a12345" << "京A12345" << false;
}

void TstVehicleIdentification::plateLookupComparesTrimmedPlates()
{
    QFETCH(QString, stored);
    QFETCH(QString, asked);
    QFETCH(bool, found);
    QVERIFY(m_db->exec(QStringLiteral("insert into DICT_CZJL_first(磅单号,车号,毛重,皮重) values('20240315000001','%1',0,0)").arg(stored)));
    // A second ticket for another plate, so a lookup that ignored the plate would still return
    // something and fail the rows that expect no match.
    QVERIFY(m_db->exec(QStringLiteral("insert into DICT_CZJL_first(磅单号,车号,毛重,皮重) values('20240315000002','晋B99999',0,0)")));
    const OptTicket t = newestTicket(*m_conn, asked);
    // A ticket is returned exactly when the row expects a match, and it must then be the one for
    // the stored plate.
    QCOMPARE(bool(t), found);
    if (found)
        QCOMPARE(t->ticketNo, QStringLiteral("20240315000001"));
}

// The lookup runs before every weighing over all open tickets: it reads the index on the trimmed
// plate, which an existing station receives through the upgrade.
void TstVehicleIdentification::plateLookupReadsTheTrimmedPlateIndex()
{
    // The two database kinds take different explain syntax and print their plans differently.
    const bool pg = m_db->kind() == DbKind::Postgres;
    QVERIFY(m_db->exec(QStringLiteral("drop index ix_czjl_first_plate_trim"))); // a station of an earlier release
    // Fills the table with 3000 tickets, T1 to T3000, for plates 晋A1 to 晋A3000, so that a full
    // scan costs enough for the planner to prefer an index.
    QVERIFY(m_db->exec(QStringLiteral("with recursive s(i) as (select 1 union all select i + 1 from s where i < 3000) "
                                      "insert into DICT_CZJL_first(磅单号, 车号, 毛重, 皮重) select 'T' || i, '晋A' || i, 30, 0 from s")));
    // Refreshes the statistics so the planner works from the real row count.
    QVERIFY(m_db->exec(QStringLiteral("analyze DICT_CZJL_first")));
    // Runs the newest-ticket SQL under explain on a connection of its own and returns the plan as
    // text, or the error text, so that a failing check shows it.
    auto plan = [&] {
        DbConnection c(QStringLiteral("plan"));
        c.setConnectionString(m_db->connectionString());
        c.open();
        QSqlQuery q(c.db());
        // The ? placeholder is replaced by a quoted literal because the statement runs as plain
        // text with no bound values; Postgres takes "explain" and the other kind the SQLite form
        // "explain query plan".
        if (!q.exec((pg ? QStringLiteral("explain ") : QStringLiteral("explain query plan "))
                    + newestTicketSql().replace(QLatin1Char('?'), QStringLiteral("'晋A77'"))))
            return q.lastError().text();
        QStringList lines;
        while (q.next())
            lines << q.value(q.record().count() - 1).toString();
        return lines.join(QLatin1Char('\n'));
    };
    const QString before = plan();
    // Before the upgrade the plan must not name the index, which shows the drop took effect.
    QVERIFY2(!before.contains(QStringLiteral("ix_czjl_first_plate_trim"), Qt::CaseInsensitive), qPrintable(before));

    // upgradeMain returns the statements it ran, and they must include creating the trimmed-plate
    // index.
    QVERIFY(Schema::upgradeMain(*m_conn).contains(QStringLiteral("index ix_czjl_first_plate_trim")));
    const QString after = plan();
    QVERIFY2(after.contains(QStringLiteral("ix_czjl_first_plate_trim"), Qt::CaseInsensitive), qPrintable(after));
    // After the upgrade the plan must use the index and must not scan the whole table.
    QVERIFY2(!after.contains(pg ? QStringLiteral("Seq Scan") : QStringLiteral("SCAN DICT_CZJL_first"), Qt::CaseInsensitive), qPrintable(after));
    // A padded plate finds T77 and none of T770 to T779, so the indexed lookup still compares
    // whole trimmed plates.
    QCOMPARE(newestTicket(*m_conn, QStringLiteral(" 晋A77 "))->ticketNo, QStringLiteral("T77"));
    // A plate beyond the 3000 generated gives no ticket.
    QVERIFY(!newestTicket(*m_conn, QStringLiteral("晋A3001")));
}

// Generates a main() without a GUI application; the .moc include supplies the meta-object code for
// the Q_OBJECT class defined in this file.
QTEST_GUILESS_MAIN(TstVehicleIdentification)
#include "tst_vehicleidentification.moc"
