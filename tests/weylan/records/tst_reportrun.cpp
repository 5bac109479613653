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
    void summaryCountsAndSums();
    void failingStatementIsReported();

private:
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
        d.setSql(ReportScratchSelect(QStringLiteral("磅单号")));
        d.open();
        QStringList out;
        for (; !d.eof(); d.next())
            out << d.field(0).asString();
        return out;
    }
    static QString detail() { return BuildReportSql({{"磅单号", "称重日期"}, false, false}).sql.toUpper(); }
    static void addYearOfTickets(const TestDatabase& db)
    {
        addTicket(db, "A0115", "2024-01-15", "煤", 10);
        addTicket(db, "A0331", "2024-03-31", "煤", 10);
        addTicket(db, "A0401", "2024-04-01", "煤", 10);
        addTicket(db, "A0501", "2024-05-01", "煤", 10);
        addTicket(db, "A0531", "2024-05-31", "砂", 10);
        addTicket(db, "A0630", "2024-06-30", "砂", 10);
        addTicket(db, "A0701", "2024-07-01", "砂", 10);
        addTicket(db, "A1130", "2024-11-30", "砂", 10);
        addTicket(db, "B0501", "2023-05-01", "煤", 10);
    }
};

void TstReportRun::splice_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("condition");
    QTest::addColumn<QString>("expected");
    QTest::newRow("detail: at the end") << "SELECT 车号 FROM DICT_CZJL" << "a='1' or b='2'"
                                        << "SELECT 车号 FROM DICT_CZJL where a='1' or b='2'";
    QTest::newRow("before the group part")
        << "SELECT 车号,SUM(净重) AS 净重 FROM DICT_CZJL GROUP BY 车号" << "a='1'"
        << "SELECT 车号,SUM(净重) AS 净重 FROM DICT_CZJL where a='1' GROUP BY 车号";
    QTest::newRow("before the order part") << "select 车号 from dict_czjl order by 车号" << "a='1'"
                                           << "select 车号 from dict_czjl where a='1' order by 车号";
    QTest::newRow("own where: both kept apart")
        << "select 车号 from dict_czjl where x='1' or y='2' group by 车号" << "a='1' or b='2'"
        << "select 车号 from dict_czjl where (x='1' or y='2') and (a='1' or b='2') group by 车号";
    QTest::newRow("empty condition") << " select 车号 from dict_czjl " << "" << "select 车号 from dict_czjl";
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
    QCOMPARE(MonthCondition(2024, 5), QStringLiteral("substr(称重日期,1,7)='2024-05'"));
    QCOMPARE(MonthCondition(2024, 11), QStringLiteral("substr(称重日期,1,7)='2024-11'"));
    QCOMPARE(QuarterCondition(2024, 2), QStringLiteral("substr(称重日期,1,7) in ('2024-04','2024-05','2024-06')"));
    QCOMPARE(QuarterCondition(2024, 5), QString());
    QCOMPARE(YearCondition(2024), QStringLiteral("substr(称重日期,1,4)='2024'"));
    QCOMPARE(DayCondition(QDate(2024, 5, 1)), QStringLiteral("称重日期='2024-05-01'"));
    // what the report prints as its period
    QCOMPARE(DayPeriodText(QDate(2024, 5, 1)), QStringLiteral("2024年5月1日"));
    QCOMPARE(MonthPeriodText(2024, 11), QStringLiteral("2024年11月"));
    QCOMPARE(QuarterPeriodText(2024, 2), QStringLiteral("2024年第2季度"));
    QCOMPARE(QuarterPeriodText(2024, 5), QStringLiteral("全部日期")); // no condition: every ticket
    QCOMPARE(YearPeriodText(2024), QStringLiteral("2024年"));
    // a statement listing 称重时间1 is ordered by it, after its group part
    const QString grouped = BuildReportSql({{"称重时间1", "净重"}, false, true}).sql.toUpper();
    QCOMPARE(PeriodReportStatement(grouped, MonthCondition(2024, 5)),
             QStringLiteral("SELECT SUM(净重) AS 净重,称重时间1 FROM DICT_CZJL where substr(称重日期,1,7)='2024-05' "
                            "GROUP BY 称重时间1 order by 称重时间1"));
    QCOMPARE(PeriodReportStatement(detail(), YearCondition(2024)),
             detail() + QStringLiteral(" where substr(称重日期,1,4)='2024'"));
}

void TstReportRun::periods_data()
{
    QTest::addColumn<QString>("condition");
    QTest::addColumn<QStringList>("tickets");
    QTest::newRow("month 5") << MonthCondition(2024, 5) << QStringList{"A0501", "A0531"};
    QTest::newRow("month 11") << MonthCondition(2024, 11) << QStringList{"A1130"};
    QTest::newRow("quarter 2") << QuarterCondition(2024, 2) << QStringList{"A0401", "A0501", "A0531", "A0630"};
    QTest::newRow("quarter 1") << QuarterCondition(2024, 1) << QStringList{"A0115", "A0331"};
    QTest::newRow("year 2024") << YearCondition(2024)
                               << QStringList{"A0115", "A0331", "A0401", "A0501", "A0531", "A0630", "A0701", "A1130"};
    QTest::newRow("year 2023") << YearCondition(2023) << QStringList{"B0501"};
    QTest::newRow("day") << DayCondition(QDate(2024, 5, 31)) << QStringList{"A0531"};
    QTest::newRow("no ticket") << MonthCondition(2024, 2) << QStringList{};
}

void TstReportRun::periods()
{
    QFETCH(QString, condition);
    TestDatabase db;
    QVERIFY2(db.ok(), qPrintable(db.error()));
    addYearOfTickets(db);
    Conn c(db);
    const QString fields = BuildReportSql({{"磅单号", "称重日期"}, false, false}).fieldList;
    QVERIFY(fill(c.c, fields, PeriodReportStatement(detail(), condition)));
    QStringList got = scratch(c.c);
    got.sort();
    QTEST(got, "tickets");
    // a second run empties the table first
    QVERIFY(fill(c.c, fields, PeriodReportStatement(detail(), condition)));
    QCOMPARE(scratch(c.c).size(), got.size());
}

void TstReportRun::twoConnectionsSeeOnlyTheirOwnRows()
{
    TestDatabase db;
    QVERIFY2(db.ok(), qPrintable(db.error()));
    addYearOfTickets(db);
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
    addTicket(db, "A0502", "2024-05-02", "煤", 12.25);
    Conn c(db);
    const ReportStatement st = BuildReportSql({{"品名", "净重"}, true, true});
    QVERIFY(fill(c.c, st.fieldList, PeriodReportStatement(st.sql.toUpper(), MonthCondition(2024, 5))));
    Dataset d(&c.c, QStringLiteral("read"));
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
    QVERIFY_THROWS_EXCEPTION(ProviderError, FillReportScratch(c.c, QStringLiteral("磅单号"),
                                                              QStringLiteral("select nosuchcolumn from dict_czjl")));
    // a column list that names no scratch column is refused before anything runs
    QVERIFY_THROWS_EXCEPTION(ProviderError, FillReportScratch(c.c, QStringLiteral("磅单号) select 1; --"),
                                                              QStringLiteral("select 磅单号 from dict_czjl")));
}

QTEST_GUILESS_MAIN(TstReportRun)
#include "tst_reportrun.moc"
