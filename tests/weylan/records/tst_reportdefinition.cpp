/*
 * Checks BuildReportSql, which turns a ReportChoice of ticked columns, a record-count flag and a
 * summary flag into a ReportStatement holding a field list and a select on dict_czjl. It also
 * checks ReportChoiceOf, which recovers the choice from a stored field list and statement, and the
 * validators CheckReportChoice and CheckReportName. The round-trip slot reuses the statement
 * table, so every row added there must also survive being stored and reopened.
 */
#include "weylan/records/reportdefinition.h"

#include <QtTest>

// The statement a definition is stored with, built from what the operator ticked.
class TstReportDefinition : public QObject {
    Q_OBJECT
private slots:
    void statement_data();
    void statement();
    // Shares the rows of statement_data, so any new row there also requires ReportChoiceOf to
    // rebuild it exactly.
    void reopeningGivesTheSameStatement_data() { statement_data(); }
    void reopeningGivesTheSameStatement();
    void nothingTickedIsRefused();
    void names_data();
    void names();
};

void TstReportDefinition::statement_data()
{
    QTest::addColumn<QStringList>("ticked");
    QTest::addColumn<bool>("count");
    QTest::addColumn<bool>("summary");
    QTest::addColumn<QString>("fields");
    QTest::addColumn<QString>("sql");
    const QStringList three{"车号", "毛重", "称重日期"};
    // Across all rows the field list comes out in one fixed column order whatever the ticking
    // order, e.g. 车号 before 毛重 before 称重日期.
    QTest::newRow("detail") << three << false << false << "车号,毛重,称重日期"
                            << "select 车号,毛重,称重日期 from dict_czjl";
    // With summary set, number columns become sum(x) as x, and the remaining text columns form the
    // group by in field-list order.
    QTest::newRow("summary") << three << false << true << "车号,毛重,称重日期"
                             << "select 车号,sum(毛重) as 毛重,称重日期 from dict_czjl group by 车号,称重日期";
    QTest::newRow("order of ticking does not matter")
        << QStringList{"称重日期", "毛重", "车号"} << false << false << "车号,毛重,称重日期"
        << "select 车号,毛重,称重日期 from dict_czjl";
    // Ticking the count forces grouping even with summary off: count(车号) as 车数 follows 车号, and 净重
    // is summed.
    QTest::newRow("record count with plate makes a summary")
        << QStringList{"净重", "车号"} << true << false << "车号,车数,净重"
        << "select 车号,count(车号) as 车数,sum(净重) as 净重 from dict_czjl group by 车号";
    QTest::newRow("record count without plate")
        << QStringList{"品名", "净重"} << true << true << "车数,净重,品名"
        << "select count(车号) as 车数,sum(净重) as 净重,品名 from dict_czjl group by 品名";
    // The count alone needs no ticked column and produces no group by.
    QTest::newRow("only the record count") << QStringList{} << true << false << "车数"
                                           << "select count(车号) as 车数 from dict_czjl";
    // Spare fields are ordered by their numeric suffix; a text order would put 10 before 9.
    QTest::newRow("spare field 10 after 9")
        << QStringList{"备用字段10", "备用字段9", "备用字段1"} << false << false << "备用字段1,备用字段9,备用字段10"
        << "select 备用字段1,备用字段9,备用字段10 from dict_czjl";
    // When every listed column is aggregated there is nothing left to group by, so the clause is
    // left out.
    QTest::newRow("only sums: no group by") << QStringList{"净重", "毛重"} << false << true << "毛重,净重"
                                            << "select sum(毛重) as 毛重,sum(净重) as 净重 from dict_czjl";
    QTest::newRow("piece weight is averaged")
        << QStringList{"单件重量", "品名", "金额"} << false << true << "金额,品名,单件重量"
        << "select sum(金额) as 金额,品名,avg(单件重量) as 单件重量 from dict_czjl group by 品名";
    QTest::newRow("detail lists number columns as they are")
        << QStringList{"单件重量", "金额"} << false << false << "金额,单件重量" << "select 金额,单件重量 from dict_czjl";
}

void TstReportDefinition::statement()
{
    QFETCH(QStringList, ticked);
    QFETCH(bool, count);
    QFETCH(bool, summary);
    // ReportChoice is built positionally: ticked list, count flag, summary flag.
    const ReportStatement st = BuildReportSql({ticked, count, summary});
    QTEST(st.fieldList, "fields");
    QTEST(st.sql, "sql");
}

void TstReportDefinition::reopeningGivesTheSameStatement()
{
    QFETCH(QStringList, ticked);
    QFETCH(bool, count);
    QFETCH(bool, summary);
    const ReportStatement stored = BuildReportSql({ticked, count, summary});
    // The field list and statement are what a saved definition holds, so the reopened choice must
    // rebuild both unchanged and pass the check.
    const ReportChoice reopened = ReportChoiceOf(stored.fieldList, stored.sql);
    QCOMPARE(BuildReportSql(reopened).sql, stored.sql);
    QCOMPARE(BuildReportSql(reopened).fieldList, stored.fieldList);
    QVERIFY(CheckReportChoice(reopened).isEmpty());
}

void TstReportDefinition::nothingTickedIsRefused()
{
    // An empty choice yields an empty statement in both modes and the same refusal message.
    for (bool summary : {false, true}) {
        const ReportChoice none{{}, false, summary};
        QCOMPARE(BuildReportSql(none).sql, QString());
        QCOMPARE(CheckReportChoice(none), QStringLiteral("请至少选择一个显示字段！"));
    }
    // a column that is not a ticket column does not make a statement
    QCOMPARE(CheckReportChoice({{"图片1"}, false, false}), QStringLiteral("请至少选择一个显示字段！"));
}

void TstReportDefinition::names_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("plain") << "称重月报表" << true;
    // Surrounding blanks and inner dots are accepted; the rows below refuse empty or all-blank
    // names, either path separator and a name starting with two dots.
    QTest::newRow("with blanks and a dot") << " 2024年 汇总.v2 " << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("blanks") << "   " << false;
    QTest::newRow("slash") << "a/b" << false;
    QTest::newRow("backslash") << "a\\b" << false;
    QTest::newRow("parent folder") << "..报表" << false;
}

void TstReportDefinition::names()
{
    QFETCH(QString, name);
    QFETCH(bool, accepted);
    // CheckReportName returns an empty string for an accepted name and a message otherwise.
    QCOMPARE(CheckReportName(name).isEmpty(), accepted);
}

QTEST_GUILESS_MAIN(TstReportDefinition)
#include "tst_reportdefinition.moc"
