/*
 * Exercises the period-report path on a real test database. SpliceReportCondition inserts a
 * condition into a built statement, and the Day, Month, Quarter and Year condition helpers produce
 * ranges on 称重日期. PeriodReportStatement combines the two, and FillReportScratch runs the result
 * into a scratch table that ReportScratchSelect reads back. Tests insert tickets into DICT_CZJL,
 * then fill through a Conn with its own connection name, so one connection's scratch rows can be
 * told apart from another's. The aggregate test compares the JL_BBGL definitions with bblxbh 1 to
 * 4 against sums computed by hand from generated tickets.
 */
#include "platform/db/dataset.h"
#include "platform/db/dberror.h"
#include "tests/testkit/testdb.h"
#include "weylan/records/reportdefinition.h"
#include "weylan/records/reportrun.h"

#include <QUuid>
#include <QtTest>

// A period report's statement and the scratch table it fills, on the test run's backend.
class TstReportRun : public QObject {
    Q_OBJECT
private slots:
    void splice_data();
    void splice();
    void periodStatement();
    void periods_data();
    void periods();
    void twoConnectionsSeeOnlyTheirOwnRows();
    void everyPeriodReportEqualsItsAggregate();
    void summaryCountsAndSums();
    void failingStatementIsReported();

private:
    // Each Conn opens its own DbConnection under a fresh UUID-based name, so two Conns on one
    // database are distinct connections for the scratch table; the destructor closes it.
    struct Conn {
        explicit Conn(const TestDatabase& db)
            : c(QStringLiteral("run-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
        {
            c.setConnectionString(db.connectionString());
            c.open();
        }
        ~Conn() { c.close(); }
        DbConnection c;
    };
    // Fills the scratch table; a database error fails the test with its message.
    static bool fill(DbConnection& c, const QString& fields, const QString& statement)
    {
        // FillReportScratch reports failure by throwing DbError; catching it here turns it into a
        // false result that QVERIFY can check.
        try {
            FillReportScratch(c, fields, statement);
            return true;
        } catch (const DbError& e) {
            qWarning("%s", qPrintable(e.message()));
            return false;
        }
    }
    static void addTicket(const TestDatabase& db, const QString& no, const QString& date, const QString& goods,
                          double net)
    {
        QString error;
        // %2 is used twice, so 称重时间1 is the date at 08:00:00; gross is net plus the fixed tare
        // 1000, e.g. no A0501 with net 10 gives plate 车A0501, 毛重 1010, 皮重 1000.
        QVERIFY2(db.exec(QStringLiteral("insert into DICT_CZJL(磅单号,称重日期,称重时间1,车号,品名,毛重,皮重,净重,是否完成) "
                                        "values ('%1','%2','%2 08:00:00','车%1','%3',%4,1000,%5,'是')")
                             .arg(no, date, goods)
                             .arg(net + 1000)
                             .arg(net),
                         &error),
                 qPrintable(error));
    }
    // The ticket numbers the scratch table holds for this connection, in its order.
    static QStringList scratch(DbConnection& c)
    {
        Dataset d(&c, QStringLiteral("read"));
        // twoConnectionsSeeOnlyTheirOwnRows relies on this read returning only the calling
        // connection's rows.
        d.setSql(ReportScratchSelect(QStringLiteral("磅单号")));
        d.open();
        QStringList out;
        for (; !d.eof(); d.next())
            out << d.field(0).asString();
        return out;
    }
    // A detail statement of 磅单号 and 称重日期, upper-cased so periodStatement can build its expected
    // string by appending to detail() itself.
    static QString detail() { return BuildReportSql({{"磅单号", "称重日期"}, false, false}).sql.toUpper(); }
    static void addYearOfTickets(const TestDatabase& db)
    {
        // Dates sit on both sides of month and quarter edges (03-31/04-01, 06-30/07-01,
        // 05-01/05-31), so each row of periods_data tests a boundary.
        addTicket(db, "A0115", "2024-01-15", "煤", 10);
        addTicket(db, "A0331", "2024-03-31", "煤", 10);
        addTicket(db, "A0401", "2024-04-01", "煤", 10);
        addTicket(db, "A0501", "2024-05-01", "煤", 10);
        addTicket(db, "A0531", "2024-05-31", "砂", 10);
        addTicket(db, "A0630", "2024-06-30", "砂", 10);
        addTicket(db, "A0701", "2024-07-01", "砂", 10);
        addTicket(db, "A1130", "2024-11-30", "砂", 10);
        // B0501 is the only 2023 ticket and the only one year 2023 may return.
        addTicket(db, "B0501", "2023-05-01", "煤", 10);
    }
};

void TstReportRun::splice_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("condition");
    QTest::addColumn<QString>("expected");
    // With no where, group by or order by in the statement, the condition is appended at the end
    // after one space.
    QTest::newRow("detail: at the end") << "SELECT 车号 FROM DICT_CZJL" << "a='1' or b='2'"
                                        << "SELECT 车号 FROM DICT_CZJL where a='1' or b='2'";
    QTest::newRow("before the group part")
        << "SELECT 车号,SUM(净重) AS 净重 FROM DICT_CZJL GROUP BY 车号" << "a='1'"
        << "SELECT 车号,SUM(净重) AS 净重 FROM DICT_CZJL where a='1' GROUP BY 车号";
    QTest::newRow("before the order part") << "select 车号 from dict_czjl order by 车号" << "a='1'"
                                           << "select 车号 from dict_czjl where a='1' order by 车号";
    // An existing where is joined with and, each side parenthesised so its or keeps its meaning.
    QTest::newRow("own where: both kept apart")
        << "select 车号 from dict_czjl where x='1' or y='2' group by 车号" << "a='1' or b='2'"
        << "select 车号 from dict_czjl where (x='1' or y='2') and (a='1' or b='2') group by 车号";
    // An empty condition leaves the statement unchanged apart from trimming its outer blanks.
    QTest::newRow("empty condition") << " select 车号 from dict_czjl " << "" << "select 车号 from dict_czjl";
    // GROUP inside an identifier is not taken for the group-by keyword.
    QTest::newRow("a name holding GROUP is no group part")
        << "select GROUPNAME from t" << "a='1'" << "select GROUPNAME from t where a='1'";
}

void TstReportRun::splice()
{
    QFETCH(QString, statement);
    QFETCH(QString, condition);
    QTEST(SpliceReportCondition(statement, condition), "expected");
}

void TstReportRun::periodStatement()
{
    // Month ranges are half-open, ending on the first of the next month, so December rolls into
    // the next year.
    QCOMPARE(MonthCondition(2024, 5), QStringLiteral("称重日期>='2024-05-01' and 称重日期<'2024-06-01'"));
    QCOMPARE(MonthCondition(2024, 12), QStringLiteral("称重日期>='2024-12-01' and 称重日期<'2025-01-01'"));
    // An out-of-range month matches nothing through 1=0, whereas quarter 5 below yields an empty
    // condition.
    QCOMPARE(MonthCondition(2024, 13), QStringLiteral("1=0"));
    QCOMPARE(QuarterCondition(2024, 2), QStringLiteral("称重日期>='2024-04-01' and 称重日期<'2024-07-01'"));
    QCOMPARE(QuarterCondition(2024, 4), QStringLiteral("称重日期>='2024-10-01' and 称重日期<'2025-01-01'"));
    QCOMPARE(QuarterCondition(2024, 5), QString());
    QCOMPARE(YearCondition(2024), QStringLiteral("称重日期>='2024-01-01' and 称重日期<'2025-01-01'"));
    // For year 9999 no upper bound is written, leaving the range open-ended.
    QCOMPARE(YearCondition(9999), QStringLiteral("称重日期>='9999-01-01'"));
    // A day is matched by equality on 称重日期, not by a range.
    QCOMPARE(DayCondition(QDate(2024, 5, 1)), QStringLiteral("称重日期='2024-05-01'"));
    // what the report prints as its period
    QCOMPARE(DayPeriodText(QDate(2024, 5, 1)), QStringLiteral("2024年5月1日"));
    QCOMPARE(MonthPeriodText(2024, 11), QStringLiteral("2024年11月"));
    QCOMPARE(QuarterPeriodText(2024, 2), QStringLiteral("2024年第2季度"));
    QCOMPARE(QuarterPeriodText(2024, 5), QStringLiteral("全部日期")); // no condition: every ticket
    QCOMPARE(YearPeriodText(2024), QStringLiteral("2024年"));
    // a statement listing 称重时间1 is ordered by it, after its group part
    const QString grouped = BuildReportSql({{"称重时间1", "净重"}, false, true}).sql.toUpper();
    // The condition lands before GROUP BY, and the lower-case order by is appended after it.
    QCOMPARE(PeriodReportStatement(grouped, MonthCondition(2024, 5)),
             QStringLiteral("SELECT SUM(净重) AS 净重,称重时间1 FROM DICT_CZJL where 称重日期>='2024-05-01' and 称重日期<'2024-06-01' "
                            "GROUP BY 称重时间1 order by 称重时间1"));
    // Without 称重时间1 no order by is added; the condition is just appended.
    QCOMPARE(PeriodReportStatement(detail(), YearCondition(2024)),
             detail() + QStringLiteral(" where 称重日期>='2024-01-01' and 称重日期<'2025-01-01'"));
}

void TstReportRun::periods_data()
{
    QTest::addColumn<QString>("condition");
    QTest::addColumn<QStringList>("tickets");
    // May 2024 takes A0501 and A0531, but neither A0401, A0630 nor B0501 from May 2023.
    QTest::newRow("month 5") << MonthCondition(2024, 5) << QStringList{"A0501", "A0531"};
    QTest::newRow("month 11") << MonthCondition(2024, 11) << QStringList{"A1130"};
    QTest::newRow("quarter 2") << QuarterCondition(2024, 2) << QStringList{"A0401", "A0501", "A0531", "A0630"};
    QTest::newRow("quarter 1") << QuarterCondition(2024, 1) << QStringList{"A0115", "A0331"};
    QTest::newRow("year 2024") << YearCondition(2024)
                               << QStringList{"A0115", "A0331", "A0401", "A0501", "A0531", "A0630", "A0701", "A1130"};
    QTest::newRow("year 2023") << YearCondition(2023) << QStringList{"B0501"};
    QTest::newRow("day") << DayCondition(QDate(2024, 5, 31)) << QStringList{"A0531"};
    // February 2024 has no ticket, so a fill that copies nothing must still succeed.
    QTest::newRow("no ticket") << MonthCondition(2024, 2) << QStringList{};
}

void TstReportRun::periods()
{
    QFETCH(QString, condition);
    // Each data row builds and seeds its own TestDatabase.
    TestDatabase db;
    QVERIFY2(db.ok(), qPrintable(db.error()));
    addYearOfTickets(db);
    Conn c(db);
    // Only the field list is taken from the built choice; the statement is detail() with the
    // period condition spliced in.
    const QString fields = BuildReportSql({{"磅单号", "称重日期"}, false, false}).fieldList;
    QVERIFY(fill(c.c, fields, PeriodReportStatement(detail(), condition)));
    QStringList got = scratch(c.c);
    // Sorted because the scratch order is not what this test checks.
    got.sort();
    QTEST(got, "tickets");
    // a second run empties the table first
    QVERIFY(fill(c.c, fields, PeriodReportStatement(detail(), condition)));
    // Had the table not been emptied first, the second read would hold twice as many rows.
    QCOMPARE(scratch(c.c).size(), got.size());
}

namespace {
// One generated ticket: its date for the hand-made filter and its values keyed by DICT_CZJL column
// name, inserted as given.
struct GenTicket {
    QDate day;
    QVariantMap values;
};

// June 2024, five tickets a day, and tickets on the days around the month, its quarter and
// its year.
QList<GenTicket> generatedMonth()
{
    QList<GenTicket> out;
    QList<QDate> days;
    // Thirty June days times five gives 150 tickets, followed by eight dates just inside or
    // outside the edges of June, quarter 2 and 2024, or in other years.
    for (QDate d(2024, 6, 1); d.month() == 6; d = d.addDays(1))
        for (int i = 0; i < 5; ++i)
            days << d;
    days << QDate(2024, 5, 31) << QDate(2024, 7, 1) << QDate(2024, 4, 1) << QDate(2024, 3, 31) << QDate(2024, 12, 31)
         << QDate(2025, 1, 1) << QDate(2023, 6, 15) << QDate(2023, 12, 31);
    const QStringList goods{QStringLiteral("煤"), QStringLiteral("砂"), QStringLiteral("石")};
    const QStringList suppliers{QStringLiteral("甲"), QStringLiteral("乙")};
    for (int i = 0; i < days.size(); ++i) {
        // Tare cycles 10 to 13 and net takes half steps from 20 to 31, so every weight and amount
        // is a multiple of 0.25; e.g. i=1 gives tare 11 and net 20 + (37 % 23)/2 = 27.
        const double tare = 10 + i % 4, net = 20 + (i * 37 % 23) / 2.0;
        GenTicket t{days[i], {}};
        // 磅单号 is G plus the index padded to four digits; 车号 cycles through seven plates, 品名
        // through three goods and 供货单位 switches every three tickets, giving several groups per
        // period.
        t.values = {{QStringLiteral("磅单号"), QStringLiteral("G%1").arg(i, 4, 10, QLatin1Char('0'))},
                    {QStringLiteral("称重日期"), days[i].toString(QStringLiteral("yyyy-MM-dd"))},
                    {QStringLiteral("称重时间1"),
                     days[i].toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" %1:00:00").arg(8 + i % 5, 2, 10, QLatin1Char('0'))},
                    {QStringLiteral("车号"), QStringLiteral("晋A%1").arg(i % 7)},
                    {QStringLiteral("品名"), goods[i % 3]},
                    {QStringLiteral("供货单位"), suppliers[(i / 3) % 2]},
                    {QStringLiteral("毛重"), tare + net},
                    {QStringLiteral("皮重"), tare},
                    {QStringLiteral("净重"), net},
                    {QStringLiteral("金额"), net * (i % 3 + 0.5)}};
        out << t;
    }
    return out;
}
}

void TstReportRun::everyPeriodReportEqualsItsAggregate()
{
    TestDatabase db;
    QVERIFY2(db.ok(), qPrintable(db.error()));
    Conn c(db);
    const QList<GenTicket> tickets = generatedMonth();
    for (const GenTicket& t : tickets) {
        Dataset ins(&c.c, QStringLiteral("ins"));
        const QStringList cols = t.values.keys();
        // Columns come from the map's keys and are bound as positional parameters in the same
        // order, with 是否完成 fixed to 是.
        ins.setSql(QStringLiteral("insert into DICT_CZJL(") + cols.join(',') + QStringLiteral(",是否完成) values(")
                   + QStringList(cols.size(), QStringLiteral("?")).join(',') + QStringLiteral(",'是')"));
        for (const QString& col : cols)
            ins.addParam(t.values.value(col));
        ins.execSql();
    }
    struct Period {
        const char* name;
        QString condition;
        QDate first, last;
    };
    // first and last bound the hand filter inclusively, the same days the half-open conditions
    // cover: 15 June, June, quarter 2 and all of 2024.
    const Period periods[] = {
        {"day", DayCondition(QDate(2024, 6, 15)), QDate(2024, 6, 15), QDate(2024, 6, 15)},
        {"month", MonthCondition(2024, 6), QDate(2024, 6, 1), QDate(2024, 6, 30)},
        {"quarter", QuarterCondition(2024, 2), QDate(2024, 4, 1), QDate(2024, 6, 30)},
        {"year", YearCondition(2024), QDate(2024, 1, 1), QDate(2024, 12, 31)},
    };
    // Columns named here are summed, 车数 as a count of tickets; every other report column is a
    // grouping key.
    const QStringList sums{QStringLiteral("车数"), QStringLiteral("毛重"), QStringLiteral("皮重"), QStringLiteral("净重"),
                           QStringLiteral("金额"), QStringLiteral("结算重量")};
    Dataset defs(&c.c, QStringLiteral("defs"));
    // Only the definitions with bblxbh 1 to 4 are read, and the final count must be four.
    defs.setSql(QStringLiteral("select bbmc, bbsql, jdm from JL_BBGL where bblxbh in ('1','2','3','4') order by bblxbh"));
    defs.open();
    int reports = 0;
    for (; !defs.eof(); defs.next(), ++reports) {
        const QString name = defs.field(0).asString(), sql = defs.field(1).asString(), fields = defs.field(2).asString();
        const QStringList cols = fields.split(',');
        for (const Period& p : periods) {
            const QString what = name + ' ' + QLatin1String(p.name);
            // by hand: the tickets of the period, grouped by the report's text columns
            QMap<QString, QList<qint64>> expected;
            for (const GenTicket& t : tickets) {
                if (t.day < p.first || t.day > p.last)
                    continue;
                QStringList key;
                for (const QString& col : cols)
                    if (!sums.contains(col))
                        key << t.values.value(col).toString();
                // Groups are keyed by the text columns in report order joined with |, the same key
                // the read side builds.
                QList<qint64>& row = expected[key.join('|')];
                int i = 0;
                for (const QString& col : cols) {
                    if (!sums.contains(col))
                        continue;
                    // row grows as sum columns are met, so its i-th entry belongs to the report's
                    // i-th sum column.
                    if (row.size() <= i)
                        row << 0;
                    row[i++] += col == QStringLiteral("车数") ? 1 : qRound64(t.values.value(col).toDouble() * 100);
                }
            }
            // The statement is run as stored in JL_BBGL, without upper-casing.
            QVERIFY2(fill(c.c, fields, PeriodReportStatement(sql, p.condition)), qPrintable(what));
            Dataset d(&c.c, QStringLiteral("read"));
            d.setSql(ReportScratchSelect(fields));
            d.open();
            QMap<QString, QList<qint64>> got;
            for (; !d.eof(); d.next()) {
                QStringList key;
                QList<qint64> row;
                for (int i = 0; i < cols.size(); ++i) {
                    if (!sums.contains(cols[i]))
                        key << d.field(i).asString();
                    else
                        row << (cols[i] == QStringLiteral("车数") ? d.field(i).asInteger() : qRound64(d.field(i).asFloat() * 100));
                }
                // Each group may appear only once; a repeated key means the statement did not
                // group.
                QVERIFY2(!got.contains(key.join('|')), qPrintable(what));
                got.insert(key.join('|'), row);
            }
            // An empty expectation would make the equality below pass trivially, so each report
            // and period must cover at least one generated ticket.
            QVERIFY2(!expected.isEmpty(), qPrintable(what));
            QVERIFY2(got == expected, qPrintable(what));
        }
    }
    QCOMPARE(reports, 4);
}

void TstReportRun::twoConnectionsSeeOnlyTheirOwnRows()
{
    TestDatabase db;
    QVERIFY2(db.ok(), qPrintable(db.error()));
    addYearOfTickets(db);
    // Two Conns give two connection names on the same database.
    Conn a(db), b(db);
    const QString fields = BuildReportSql({{"磅单号", "称重日期"}, false, false}).fieldList;
    QVERIFY(fill(a.c, fields, PeriodReportStatement(detail(), MonthCondition(2024, 5))));
    QVERIFY(fill(b.c, fields, PeriodReportStatement(detail(), MonthCondition(2024, 11))));
    QCOMPARE(scratch(a.c), (QStringList{"A0501", "A0531"}));
    QCOMPARE(scratch(b.c), QStringList{"A1130"});
    // a's next run empties only its own rows
    QVERIFY(fill(a.c, fields, PeriodReportStatement(detail(), YearCondition(2023))));
    QCOMPARE(scratch(a.c), QStringList{"B0501"});
    QCOMPARE(scratch(b.c), QStringList{"A1130"});
}

void TstReportRun::summaryCountsAndSums()
{
    TestDatabase db;
    QVERIFY2(db.ok(), qPrintable(db.error()));
    addYearOfTickets(db);
    // A second May coal ticket, so coal sums 10 + 12.25 = 22.25 over two tickets while sand has
    // A0531 alone.
    addTicket(db, "A0502", "2024-05-02", "煤", 12.25);
    Conn c(db);
    const ReportStatement st = BuildReportSql({{"品名", "净重"}, true, true});
    QVERIFY(fill(c.c, st.fieldList, PeriodReportStatement(st.sql.toUpper(), MonthCondition(2024, 5))));
    Dataset d(&c.c, QStringLiteral("read"));
    // Reads the scratch table dict_czjl_cx by name rather than through ReportScratchSelect.
    d.setSql(QStringLiteral("select 品名,车数,净重 from dict_czjl_cx order by 品名"));
    d.open();
    QCOMPARE(d.recordCount(), 2);
    QMap<QString, QPair<int, double>> got;
    for (; !d.eof(); d.next())
        got[d.field(0).asString()] = {int(d.field(1).asInteger()), d.field(2).asFloat()};
    QCOMPARE(got.value(QStringLiteral("煤")).first, 2);
    QCOMPARE(got.value(QStringLiteral("煤")).second, 22.25);
    QCOMPARE(got.value(QStringLiteral("砂")).first, 1);
    QCOMPARE(got.value(QStringLiteral("砂")).second, 10.0);
}

void TstReportRun::failingStatementIsReported()
{
    TestDatabase db;
    QVERIFY2(db.ok(), qPrintable(db.error()));
    Conn c(db);
    // An unknown column fails in the database and surfaces as ProviderError.
    QVERIFY_THROWS_EXCEPTION(ProviderError, FillReportScratch(c.c, QStringLiteral("磅单号"),
                                                              QStringLiteral("select nosuchcolumn from dict_czjl")));
    // a column list that names no scratch column is refused before anything runs
    QVERIFY_THROWS_EXCEPTION(ProviderError, FillReportScratch(c.c, QStringLiteral("磅单号) select 1; --"),
                                                              QStringLiteral("select 磅单号 from dict_czjl")));
}

QTEST_GUILESS_MAIN(TstReportRun)
#include "tst_reportrun.moc"
