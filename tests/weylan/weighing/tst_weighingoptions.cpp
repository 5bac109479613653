/*
 * Table-driven checks of WeighingOptions::effective, which turns a code and its stored text (or no
 * row at all) into the value in force, plus a database test of read, value and HasFunctionRight.
 * effective_data lists the cases and effective runs once per row. readsRowsAndRights seeds its own
 * InforCode and t_meun_gn_t rows in a TestDatabase before reading them back.
 */
#include "platform/db/dataset.h"
#include "platform/db/dbconnection.h"
#include "tests/testkit/testdb.h"
#include "weylan/weighing/weighingoptions.h"

#include <QtTest>

using OptText = std::optional<QString>;
// Registered so the table can carry std::optional<QString>, where an empty optional is a code with
// no row, kept apart from a row whose text is empty.
Q_DECLARE_METATYPE(OptText)

class TstWeighingOptions : public QObject {
    Q_OBJECT
private slots:
    void effective_data();
    void effective();
    void readsRowsAndRights();
};

void TstWeighingOptions::effective_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<OptText>("stored");
    QTest::addColumn<QString>("value");
    // Stored decimals are trimmed, so " 3 " gives "3". Text that is not a number, empty or absent
    // falls back to "2".
    QTest::newRow("decimals stored") << "0404" << OptText(QStringLiteral(" 3 ")) << "3";
    QTest::newRow("decimals missing") << "0404" << OptText() << "2";
    QTest::newRow("decimals not a number") << "0404" << OptText(QStringLiteral("two")) << "2";
    QTest::newRow("decimals empty") << "0404" << OptText(QString()) << "2";
    QTest::newRow("unit ton") << "0403" << OptText(QStringLiteral("2")) << "2";
    QTest::newRow("unit missing: kilogram") << "0403" << OptText() << "1";
    QTest::newRow("weighings missing") << "0406" << OptText() << "2";
    QTest::newRow("keep missing: ticked") << "0409" << OptText() << "1";
    QTest::newRow("method missing") << "0410" << OptText() << "1";
    QTest::newRow("rounding missing: to the yuan") << "0413" << OptText() << "1";
    QTest::newRow("rule missing: date rule") << "0415" << OptText() << "1";
    QTest::newRow("counter missing") << "0416" << OptText() << "1001";
    QTest::newRow("start weight damaged") << "5101" << OptText(QStringLiteral("2t")) << "2";
    QTest::newRow("settle delay missing") << "5102" << OptText() << "5";
    QTest::newRow("print missing: ticked") << "5110" << OptText() << "1";
    QTest::newRow("price missing") << "6001" << OptText() << "2";
    QTest::newRow("minimum amount stored") << "6002" << OptText(QStringLiteral("8.5")) << "8.5";
    // Unlike the numeric codes, the customer name comes back exactly as stored, spaces included. A
    // missing row gives an empty string rather than a default.
    QTest::newRow("customer name as stored") << "0302" << OptText(QStringLiteral(" 本单位 ")) << " 本单位 ";
    QTest::newRow("customer name missing") << "0302" << OptText() << "";
    // A template that is missing or only spaces falls back to the default name; any other text is
    // used as it stands.
    QTest::newRow("template missing") << "0401" << OptText() << "过称单";
    QTest::newRow("template empty") << "0401" << OptText(QStringLiteral(" ")) << "过称单";
    QTest::newRow("template stored") << "0401" << OptText(QStringLiteral("过称单(横条式)")) << "过称单(横条式)";
}

void TstWeighingOptions::effective()
{
    QFETCH(QString, code);
    QFETCH(OptText, stored);
    QFETCH(QString, value);
    QCOMPARE(WeighingOptions::effective(code, stored), value);
}

void TstWeighingOptions::readsRowsAndRights()
{
    TestDatabase db;
    QVERIFY2(db.ok(), qPrintable(db.error()));
    DbConnection c(QStringLiteral("options"));
    c.setConnectionString(db.connectionString());
    c.open();
    Dataset d(&c, QStringLiteral("adqRead"));
    // Earlier rows go first so the inserts cannot collide and reruns start from the same state.
    // The delete's result is not checked, since there may be nothing to delete.
    db.exec(QStringLiteral("delete from InforCode where Code in ('0404', '0403')"));
    QVERIFY(db.exec(QStringLiteral("insert into InforCode(Code, Name, Infor) values ('0404', '小数位数', '3')")));
    QCOMPARE(WeighingOptions::read(d, QStringLiteral("0404")), OptText(QStringLiteral("3")));
    // read gives an empty optional for a missing code, while value applies the same default that
    // effective gives, "1" for 0403.
    QCOMPARE(WeighingOptions::read(d, QStringLiteral("0403")), OptText());
    QCOMPARE(WeighingOptions::value(d, QStringLiteral("0403")), QStringLiteral("1"));

    db.exec(QStringLiteral("delete from t_meun_gn_t where 操作员代码='0101'"));
    // Only '√' in 允许 grants a right. '×', a missing row and a row for another operator all deny.
    QVERIFY(db.exec(QStringLiteral("insert into t_meun_gn_t(允许, 功能名称, 代码, 操作员代码) values ('√', 'a', '101', '0101')")));
    QVERIFY(db.exec(QStringLiteral("insert into t_meun_gn_t(允许, 功能名称, 代码, 操作员代码) values ('×', 'b', '104', '0101')")));
    QVERIFY(HasFunctionRight(d, QStringLiteral("101"), QStringLiteral("0101")));
    QVERIFY(!HasFunctionRight(d, QStringLiteral("104"), QStringLiteral("0101")));
    QVERIFY(!HasFunctionRight(d, QStringLiteral("105"), QStringLiteral("0101"))); // no row
    QVERIFY(!HasFunctionRight(d, QStringLiteral("101"), QStringLiteral("0102"))); // another operator
}

QTEST_GUILESS_MAIN(TstWeighingOptions)
#include "tst_weighingoptions.moc"
