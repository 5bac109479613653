/*
 * Checks the system options end to end against a fresh test database: shownValue gives each
 * control its stored text or a default, SaveOptions checks and writes only what changed since the
 * screen opened, and a refused or failed save leaves every InforCode row as it was. Values carries
 * both the screen's values and those it opened with (optionsAtOpen, customerNameAtStart,
 * cycleAtOpen), and comparing the two decides which rows a save touches or checks. The station
 * files LocPara.ini and ConfigFile.ini go the same way through ReadStationFiles, SaveStationFiles
 * and ShareSwitches, which copies changed switches into the program-wide globals. One case runs
 * ticket numbering on a second thread against repeated saves.
 */
#include "platform/base/apppaths.h"
#include "platform/db/dbconnection.h"
#include "platform/ini/inifile.h"
#include "tests/testkit/refusedoption.h"
#include "tests/testkit/station.h"
#include "tests/testkit/testdb.h"
#include "weylan/core/mdpublic.h"
#include "weylan/core/systemset.h"
#include "weylan/weighing/ticketnumber.h"

#include <QtTest>

#include <latch>
#include <thread>

// The system options: what each control shows for a stored and a missing row, what a save
// writes (each control kind, choices only when chosen, the counter and the cycle only when
// changed), the range checks, a failed store, two stations, and the station files.
class TstSystemSet : public QObject {
    Q_OBJECT
private slots:
    // init runs before every test function and every data row, so each case gets its own station
    // folder, database and connection, and no saved value leaks into the next case.
    void init();
    void cleanup();
    void shownForStoredAndMissingRows_data();
    void shownForStoredAndMissingRows();
    void saveWritesEachKind_data();
    void saveWritesEachKind();
    void customerName();
    void rangesStopTheSave_data();
    void rangesStopTheSave();
    void counterRuleNeedsANumber_data();
    void counterRuleNeedsANumber();
    void failedStoreWritesNothing();
    void counterNeverRolledBack();
    void stationFiles();
    // QtTest pairs a _data slot with its test by name, so the slot declared between these two
    // takes no data.
    void untouchedValuesAreKept_data();
    void newStationReadsAndWritesOneDecimals();
    void untouchedValuesAreKept();

private:
    // Reads one InforCode row straight from the database, not through SystemSet, so a save is
    // judged by what really landed in the table.
    QString infor(const QString& code)
    {
        return m_db->scalar(QStringLiteral("select Infor from InforCode where Code='%1'").arg(code));
    }
    // The values a screen opened now would save unchanged.
    SystemSet::Values unchanged()
    {
        // Builds Values as a freshly opened screen would: each at-open field equals its current
        // one, so saving this object changes nothing until a test edits a field, and each test
        // edits only the fields it wants written or checked.
        const QMap<QString, QString> stored = SystemSet::ReadOptions(*m_conn);
        SystemSet::Values v;
        v.customerName = v.customerNameAtStart = stored.value(SystemSet::kCustomerCode);
        for (const SystemSet::Option& o : SystemSet::options())
            v.options.insert(o.code, SystemSet::shownValue(o, stored));
        // Copied after the loop, so optionsAtOpen holds the shown values, defaults included,
        // rather than the raw rows.
        v.optionsAtOpen = v.options;
        // A missing cycle becomes a default Cycle on both sides, so it counts as unchanged.
        v.cycle = v.cycleAtOpen = SystemSet::ReadCycle(*m_conn).value_or(SystemSet::Cycle{});
        return v;
    }
    QMap<QString, QString> allRows()
    {
        // A snapshot of every stored option keyed by code, taken before and after a save to prove
        // which rows moved.
        return SystemSet::ReadOptions(*m_conn);
    }
    std::unique_ptr<TestStation> m_station;
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<DbConnection> m_conn;
};

void TstSystemSet::init()
{
    m_station = std::make_unique<TestStation>();
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    m_conn = std::make_unique<DbConnection>(QStringLiteral("systemset1"));
    m_conn->setConnectionString(m_db->connectionString());
    m_conn->open();
}

void TstSystemSet::cleanup()
{
    // Reset in reverse order of creation: the connection before the database it points at, the
    // station folder last.
    m_conn.reset();
    m_db.reset();
    m_station.reset();
}

void TstSystemSet::shownForStoredAndMissingRows_data()
{
    // the code table: what a control shows without its row
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("whenMissing");
    // Each pair is a code and the text its control shows when that code has no row; the row names
    // in the test output are the codes.
    const char* table[][2] = {
        {"0401", "过称单"}, {"0402", "01"}, {"0403", "1"}, {"0810", "1"}, {"0404", "2"}, {"0405", "1#"},
        {"0406", "2"},      {"0407", "5"},  {"0408", "1"}, {"0409", "1"}, {"0410", "1"}, {"0411", "2"},
        {"0412", "1"},      {"0413", "1"},  {"0414", "3"}, {"0415", ""},  {"0416", "1001"}, {"0417", "0"},
        {"0418", "0"},      {"5002", "1"},  {"5005", "1"}, {"5007", ""},  {"5008", ""},  {"5009", "1"},
        {"5010", "1"},      {"5110", "1"},  {"6001", "2"}, {"6002", "8"}, {"5100", "1"}, {"5101", "2"},
        {"5102", "5"},      {"5103", "10"}, {"5104", "2"}, {"5105", "1"}, {"5106", "1"}, {"5107", "1"},
        {"5108", "1"}};
    for (const auto& row : table)
        QTest::newRow(row[0]) << QString::fromLatin1(row[0]) << QString::fromUtf8(row[1]);
}

void TstSystemSet::shownForStoredAndMissingRows()
{
    QFETCH(QString, code);
    QFETCH(QString, whenMissing);
    const SystemSet::Option* o = SystemSet::option(code);
    QVERIFY(o);
    // every option the screen shows has its seed row
    QCOMPARE(m_db->count(QStringLiteral("InforCode"), QStringLiteral("Code='%1'").arg(code)), 1);
    // The quote is doubled in SQL, so the row holds x'% and the shown value must hand back the
    // quote and the percent sign verbatim.
    QVERIFY(m_db->exec(QStringLiteral("update InforCode set Infor='x''%' where Code='%1'").arg(code)));
    QCOMPARE(SystemSet::shownValue(*o, allRows()), QStringLiteral("x'%"));
    QVERIFY(m_db->exec(QStringLiteral("delete from InforCode where Code='%1'").arg(code)));
    // With the row deleted, the control falls back to the table's default.
    QCOMPARE(SystemSet::shownValue(*o, allRows()), whenMissing);
    // For 0401 an empty stored text counts as missing too and shows the default.
    if (code == QLatin1String("0401")) {
        QVERIFY(m_db->exec(QStringLiteral("insert into InforCode(Code, Name, Infor) values ('0401', 'n', '')")));
        QCOMPARE(SystemSet::shownValue(*o, allRows()), QStringLiteral("过称单"));
    }
}

void TstSystemSet::saveWritesEachKind_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("value");   // "<none>": no button chosen
    QTest::addColumn<QString>("stored");  // after the save
    // A quote and a percent sign in the text must reach the row unchanged.
    QTest::newRow("text") << "0401" << "过称单'(横条式) 100%" << "过称单'(横条式) 100%";
    QTest::newRow("check off") << "0408" << "2" << "2";
    QTest::newRow("check, serial port") << "0417" << "1" << "1";
    QTest::newRow("two buttons, second") << "0403" << "2" << "2";
    QTest::newRow("choice chosen") << "0410" << "4" << "4";
    QTest::newRow("choice not chosen") << "0413" << "<none>" << "1";     // rounding off: 到角 stays
    QTest::newRow("number rule not chosen") << "0415" << "<none>" << "1"; // manual numbers
    QTest::newRow("weighing mode") << "5105" << "2" << "2";
    QTest::newRow("decimals") << "0404" << "3" << "3";
    QTest::newRow("seconds at the limit") << "5102" << "60" << "60";
    QTest::newRow("counter changed") << "0416" << "2000" << "2000";
    // The value equals what the screen opened with, so the row keeps 1001.
    QTest::newRow("counter unchanged") << "0416" << "1001" << "1001";
}

void TstSystemSet::saveWritesEachKind()
{
    QFETCH(QString, code);
    QFETCH(QString, value);
    QFETCH(QString, stored);
    SystemSet::Values v = unchanged();
    v.options[code] = value == QLatin1String("<none>") ? std::nullopt : std::optional<QString>(value);
    const QMap<QString, QString> before = allRows();
    const SystemSet::Outcome o = SystemSet::SaveOptions(*m_conn, v);
    QVERIFY2(o.ok, qPrintable(o.message));
    QCOMPARE(infor(code), stored);
    QMap<QString, QString> after = allRows();
    // Putting the tested code back to its old value leaves only the other rows to compare, so a
    // stray write anywhere else fails the next comparison.
    after.insert(code, before.value(code));
    QCOMPARE(after, before); // nothing else changed
}

void TstSystemSet::customerName()
{
    // unchanged: not written, even when another station renamed it meanwhile
    SystemSet::Values v = unchanged();
    // Another station renames the customer after this screen opened; customerName still equals
    // customerNameAtStart, so the save must leave the other station's name in place.
    QVERIFY(m_db->exec(QStringLiteral("update InforCode set Infor='别站改的' where Code='0302'")));
    QVERIFY(SystemSet::SaveOptions(*m_conn, v).ok);
    QCOMPARE(infor(QStringLiteral("0302")), QStringLiteral("别站改的"));
    v.customerName = QStringLiteral("新'站 100%");
    QVERIFY(SystemSet::SaveOptions(*m_conn, v).ok);
    QCOMPARE(infor(QStringLiteral("0302")), QStringLiteral("新'站 100%"));
    // a missing row is made
    QVERIFY(m_db->exec(QStringLiteral("delete from InforCode where Code='0302'")));
    // The row was deleted just before, so this save has to create it again.
    v.customerName = QStringLiteral("第三");
    QVERIFY(SystemSet::SaveOptions(*m_conn, v).ok);
    QCOMPARE(infor(QStringLiteral("0302")), QStringLiteral("第三"));
    // an empty name at start and on screen writes nothing
    QVERIFY(m_db->exec(QStringLiteral("delete from InforCode where Code='0302'")));
    // Both empty: nothing counts as changed and no empty row is created.
    v.customerName = v.customerNameAtStart = QString();
    QVERIFY(SystemSet::SaveOptions(*m_conn, v).ok);
    QCOMPARE(m_db->count(QStringLiteral("InforCode"), QStringLiteral("Code='0302'")), 0);
}

void TstSystemSet::rangesStopTheSave_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message");
    // Each message names the control in the screen's own words and comes back unchanged in
    // Outcome.message.
    const QString dec = QStringLiteral("“小数位数”必须是0到5之间的整数，请重新输入！");
    const QString price = QStringLiteral("“单价小数位数”必须是0到5之间的整数，请重新输入！");
    const QString times = QStringLiteral("“完整称重操作的称重次数”只能是1或2，请重新输入！");
    const QString secs = QStringLiteral("“自动稳定时间”必须是0到60之间的秒数，请重新输入！");
    QTest::newRow("decimals 6") << "0404" << "6" << dec;
    QTest::newRow("decimals -1") << "0404" << "-1" << dec;
    // Text and an empty field are refused with the same message as an out-of-range number.
    QTest::newRow("decimals text") << "0404" << "2位" << dec;
    QTest::newRow("decimals empty") << "0404" << "" << dec;
    QTest::newRow("price decimals 9") << "0411" << "9" << price;
    QTest::newRow("weighings 0") << "0406" << "0" << times;
    QTest::newRow("weighings 3") << "0406" << "3" << times;
    QTest::newRow("seconds 61") << "5102" << "61" << secs;
    QTest::newRow("seconds text") << "5102" << "五" << secs;
}

void TstSystemSet::rangesStopTheSave()
{
    QFETCH(QString, code);
    QFETCH(QString, value);
    QFETCH(QString, message);
    SystemSet::Values v = unchanged();
    v.options[code] = value;
    // Other fields change too, so a save that wrote anything before stopping at the bad value
    // would show in the final comparison.
    v.options[QStringLiteral("0401")] = QStringLiteral("别的");
    v.customerName = QStringLiteral("别的");
    const QMap<QString, QString> before = allRows();
    const SystemSet::Outcome o = SystemSet::SaveOptions(*m_conn, v);
    QVERIFY(!o.ok);
    QCOMPARE(o.message, message);
    // Outcome.code names the option that stopped the save.
    QCOMPARE(o.code, code);
    QCOMPARE(allRows(), before);
}

// With the counter rule the next weighing counts 0416 up: a counter that is no number stops the
// save with a message instead of the weighing at the scale.
void TstSystemSet::counterRuleNeedsANumber_data()
{
    QTest::addColumn<QString>("rule");    // 0415; "<none>": no rule chosen (manual numbers)
    QTest::addColumn<QString>("counter"); // 0416 as typed
    QTest::addColumn<bool>("saved");
    QTest::newRow("counter rule, letters") << "2" << "12a" << false;
    QTest::newRow("counter rule, empty") << "2" << "" << false;
    QTest::newRow("counter rule, negative") << "2" << "-5" << false;
    QTest::newRow("counter rule, decimal") << "2" << "10.5" << false;
    // Blanks around the number pass the check, and the counter is stored as typed, blanks
    // included, as the comparison with infor below shows.
    QTest::newRow("counter rule, blanks around") << "2" << " 2000 " << true;
    // Under the date rule the counter is not checked, so letters save.
    QTest::newRow("date rule: the counter is not used") << "1" << "12a" << true;
    QTest::newRow("manual numbers: the counter emptied") << "<none>" << "" << true;
}

void TstSystemSet::counterRuleNeedsANumber()
{
    QFETCH(QString, rule);
    QFETCH(QString, counter);
    QFETCH(bool, saved);
    SystemSet::Values v = unchanged();
    v.options[QStringLiteral("0415")] = rule == QLatin1String("<none>") ? std::nullopt : std::optional<QString>(rule);
    v.options[QStringLiteral("0416")] = counter;
    const QMap<QString, QString> before = allRows();
    const SystemSet::Outcome o = SystemSet::SaveOptions(*m_conn, v);
    QCOMPARE(o.ok, saved);
    if (saved) {
        QCOMPARE(infor(QStringLiteral("0416")), counter);
        return;
    }
    // Every refused counter gets this one message keyed to 0416, and the table stays as it was.
    QCOMPARE(o.message, QStringLiteral("选择“基号递增”时，“基号”必须是整数，请重新输入！"));
    QCOMPARE(o.code, QStringLiteral("0416"));
    QCOMPARE(allRows(), before);
}

void TstSystemSet::failedStoreWritesNothing()
{
    // RefuseOptionUpdate makes the database refuse any update of 0410; 0401 and 5105 change
    // alongside it, and the last comparison shows that none of the three rows changed.
    QVERIFY(RefuseOptionUpdate(*m_db, QStringLiteral("0410")));
    SystemSet::Values v = unchanged();
    v.options[QStringLiteral("0401")] = QStringLiteral("改了");
    v.options[QStringLiteral("0410")] = QStringLiteral("3");
    v.options[QStringLiteral("5105")] = QStringLiteral("2");
    const QMap<QString, QString> before = allRows();
    const SystemSet::Outcome o = SystemSet::SaveOptions(*m_conn, v);
    QVERIFY(!o.ok);
    // The message names the failing code, says nothing was saved, and carries the database's own
    // error text after it.
    QVERIFY2(o.message.startsWith(QStringLiteral("系统参数保存失败（0410），数据库中的参数都没有保存：")), qPrintable(o.message));
    QVERIFY2(o.message.contains(QStringLiteral("option locked")), qPrintable(o.message));
    QCOMPARE(allRows(), before);
}

// One station numbers tickets by the counter rule while another has the parameter screen open
// and saves it: no number is issued twice.
void TstSystemSet::counterNeverRolledBack()
{
    // The counter rule makes AllocateTicketNumber count 0416 up from 1001.
    QVERIFY(m_db->exec(QStringLiteral("update InforCode set Infor='2' where Code='0415'")));
    const SystemSet::Values opened = unchanged(); // the screen opens: counter 1001
    DbConnection other(QStringLiteral("systemset2"));
    other.setConnectionString(m_db->connectionString());
    other.open();
    const QDate today(2024, 5, 1);
    QStringList numbers;
    // The latch releases both threads together, so the allocations and the saves overlap.
    std::latch start(2);
    std::thread weighing([&] {
        DbConnection c(QStringLiteral("systemset3"));
        c.setConnectionString(m_db->connectionString());
        c.open();
        start.arrive_and_wait();
        // Only this thread appends to numbers until join; the main thread appends after that.
        for (int i = 0; i < 20; ++i)
            numbers << AllocateTicketNumber(c, today);
    });
    start.arrive_and_wait();
    QStringList failures;
    for (int i = 0; i < 20; ++i) {
        // Every save sends the values captured before the numbering began, counter 1001 included;
        // because it equals the at-open value it is not written, and writing it back would let
        // later tickets repeat numbers.
        const SystemSet::Outcome o = SystemSet::SaveOptions(other, opened);
        if (!o.ok)
            failures << o.message;
    }
    weighing.join();
    QCOMPARE(failures, QStringList());
    for (int i = 0; i < 5; ++i)
        numbers << AllocateTicketNumber(*m_conn, today);
    QCOMPARE(numbers.size(), 25);
    // 20 numbers from the thread and 5 from here, all distinct; the last, 1026, shows the counter
    // was never set back below what the thread reached.
    QCOMPARE(QSet<QString>(numbers.begin(), numbers.end()).size(), 25);
    QCOMPARE(numbers.last(), QStringLiteral("1026")); // 1002 .. 1026
}

void TstSystemSet::stationFiles()
{
    // Points AppPaths at the test station, so ReadStationFiles and SaveStationFiles work on the
    // files written below.
    AppPaths::setProgramDir(m_station->dir());
    // kh=1 with no kzx1 reads as card reader 1 on and control box 1 off; other=keep checks that
    // keys the screen does not own survive a save.
    m_station->writeText(QStringLiteral("LocPara.ini"), QStringLiteral("[DB]\r\npath=LocDB/x.db\r\nkh=1\r\nother=keep\r\n"));
    m_station->writeText(QStringLiteral("ConfigFile.ini"), QStringLiteral("[SysSet]\r\nDecimal=2\r\nPort=COM1\r\n"));
    const SystemSet::StationFiles opened = SystemSet::ReadStationFiles();
    SystemSet::StationFiles f = opened;
    QCOMPARE(f.path, QStringLiteral("LocDB/x.db"));
    QVERIFY(f.cardReader1 && !f.controlBox1);
    // nothing changed: neither file is written
    const QByteArray locBefore = m_station->readFile(QStringLiteral("LocPara.ini"));
    const QByteArray configBefore = m_station->readFile(QStringLiteral("ConfigFile.ini"));
    // f equals opened and nullopt means no new decimals, so the save returns no error and leaves
    // both files byte for byte as before.
    QCOMPARE(SystemSet::SaveStationFiles(f, opened, std::nullopt), QString());
    QCOMPARE(m_station->readFile(QStringLiteral("LocPara.ini")), locBefore);
    QCOMPARE(m_station->readFile(QStringLiteral("ConfigFile.ini")), configBefore);
    f.cardReader1 = false;
    f.controlBox1 = true;
    f.printPrompt = true;
    // The globals are preset to values ShareSwitches must overwrite or keep, so the later checks
    // show what it changed.
    ControlBox1On = CardReader1On = QStringLiteral("0");
    InfraredOn = QStringLiteral("1");
    // The third argument is the new decimals: 3 lands in SysSet Decimal of ConfigFile.ini, while
    // Port stays COM1.
    QCOMPARE(SystemSet::SaveStationFiles(f, opened, QStringLiteral("3")), QString());
    const TIniFile loc(m_station->path(QStringLiteral("LocPara.ini")));
    // Card reader 1 off is written as kh=0, control box 1 on as kzx1=1, the print prompt as
    // showprint=1.
    QCOMPARE(loc.ReadString(QStringLiteral("DB"), QStringLiteral("kh"), QString()), QStringLiteral("0"));
    QCOMPARE(loc.ReadString(QStringLiteral("DB"), QStringLiteral("kzx1"), QString()), QStringLiteral("1"));
    QCOMPARE(loc.ReadString(QStringLiteral("DB"), QStringLiteral("showprint"), QString()), QStringLiteral("1"));
    QCOMPARE(loc.ReadString(QStringLiteral("DB"), QStringLiteral("other"), QString()), QStringLiteral("keep"));
    // what did not change is not written
    QCOMPARE(loc.ValueExists(QStringLiteral("DB"), QStringLiteral("hw")), false);
    QCOMPARE(loc.ValueExists(QStringLiteral("DB"), QStringLiteral("dbtype")), false);
    const TIniFile config(m_station->path(QStringLiteral("ConfigFile.ini")));
    QCOMPARE(config.ReadString(QStringLiteral("SysSet"), QStringLiteral("Decimal"), QString()), QStringLiteral("3"));
    QCOMPARE(config.ReadString(QStringLiteral("SysSet"), QStringLiteral("Port"), QString()), QStringLiteral("COM1"));
    // a weighing screen opened afterwards in this run uses control box 1; the infrared switch,
    // not changed, stays as the start-up read it
    SystemSet::ShareSwitches(f, opened);
    // ShareSwitches copies only the switches that differ from opened: control box 1 and card
    // reader 1 are set, and infrared keeps its preset 1.
    QCOMPARE(ControlBox1On, QStringLiteral("1"));
    QCOMPARE(CardReader1On, QStringLiteral("0"));
    QCOMPARE(InfraredOn, QStringLiteral("1"));
    // a file that cannot be written: named
    QFile::remove(m_station->path(QStringLiteral("LocPara.ini")));
    // A folder at the file's path makes LocPara.ini unwritable, and the error text names the file.
    QVERIFY(QDir().mkpath(m_station->path(QStringLiteral("LocPara.ini"))));
    f.controlBox1 = false;
    const QString error = SystemSet::SaveStationFiles(f, opened, std::nullopt);
    QVERIFY2(error.contains(QStringLiteral("LocPara.ini")), qPrintable(error));
    // with new decimals: they are not left in ConfigFile.ini half saved
    const QByteArray configNow = m_station->readFile(QStringLiteral("ConfigFile.ini"));
    // With LocPara.ini failing, the new decimals 4 do not reach ConfigFile.ini either, so the two
    // files never disagree.
    QVERIFY(SystemSet::SaveStationFiles(f, opened, QStringLiteral("4")).contains(QStringLiteral("LocPara.ini")));
    QCOMPARE(m_station->readFile(QStringLiteral("ConfigFile.ini")), configNow);
    // The same holds when ConfigFile.ini has no Decimal key: the failed save adds none.
    m_station->writeText(QStringLiteral("ConfigFile.ini"), QStringLiteral("[SysSet]\r\nPort=COM1\r\n"));
    QVERIFY(SystemSet::SaveStationFiles(f, opened, QStringLiteral("4")).contains(QStringLiteral("LocPara.ini")));
    QCOMPARE(TIniFile(m_station->path(QStringLiteral("ConfigFile.ini"))).ValueExists(QStringLiteral("SysSet"), QStringLiteral("Decimal")),
             false);
}

// A stored value the operator did not touch is neither checked nor written, whatever it holds;
// changed, the same value is checked.
void TstSystemSet::untouchedValuesAreKept_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("refused"); // the message when the operator typed it
    // Each stored value is one a typed entry would be refused for; refused is what SaveOptions
    // returns once the value counts as changed.
    QTest::newRow("decimals 7") << "0404" << "7" << "“小数位数”必须是0到5之间的整数，请重新输入！";
    QTest::newRow("weighings 3") << "0406" << "3" << "“完整称重操作的称重次数”只能是1或2，请重新输入！";
    QTest::newRow("seconds 90") << "5102" << "90" << "“自动稳定时间”必须是0到60之间的秒数，请重新输入！";
    QTest::newRow("counter with letters") << "0416" << "12a" << "选择“基号递增”时，“基号”必须是整数，请重新输入！";
}

void TstSystemSet::untouchedValuesAreKept()
{
    QFETCH(QString, code);
    QFETCH(QString, stored);
    QFETCH(QString, refused);
    // The counter rule puts 0416 under the number check.
    QVERIFY(m_db->exec(QStringLiteral("update InforCode set Infor='2' where Code='0415'"))); // the counter rule
    QVERIFY(m_db->exec(QStringLiteral("update InforCode set Infor='%1' where Code='%2'").arg(stored, code)));
    SystemSet::Values v = unchanged();
    // Only the customer name changes, so the save must succeed despite the bad stored value and
    // touch no other row.
    v.customerName = QStringLiteral("改了站名");
    const QMap<QString, QString> before = allRows();
    const SystemSet::Outcome o = SystemSet::SaveOptions(*m_conn, v);
    QVERIFY2(o.ok, qPrintable(o.message));
    QMap<QString, QString> after = allRows();
    // take removes the name, so the rest of the table can be compared with before.
    QCOMPARE(after.take(SystemSet::kCustomerCode), QStringLiteral("改了站名"));
    after.insert(SystemSet::kCustomerCode, before.value(SystemSet::kCustomerCode));
    QCOMPARE(after, before);
    // An at-open value that differs marks the option as changed, so the same stored value is now
    // checked and refused.
    v.optionsAtOpen[code] = QStringLiteral("别的");
    const SystemSet::Outcome typed = SystemSet::SaveOptions(*m_conn, v);
    QVERIFY(!typed.ok);
    QCOMPARE(typed.message, refused);
}

// A new station (the schema's options and the station folder's files) reads the indicator's
// digits with the decimals its tickets use: whole kilograms, as the demo indicator sends them.
void TstSystemSet::newStationReadsAndWritesOneDecimals()
{
    // repoPath reads the station folder kept with the source, not the test station of this run.
    const TIniFile config(repoPath(QStringLiteral("station/ConfigFile.ini")));
    QCOMPARE(config.ReadString(QStringLiteral("SysSet"), QStringLiteral("Decimal"), QString()), QStringLiteral("0"));
    QCOMPARE(infor(QStringLiteral("0404")), QStringLiteral("0"));
}

// QTEST_GUILESS_MAIN runs the slots without a GUI application; the moc include supplies the
// Q_OBJECT code for a class declared in a .cpp file.
QTEST_GUILESS_MAIN(TstSystemSet)
#include "tst_systemset.moc"
