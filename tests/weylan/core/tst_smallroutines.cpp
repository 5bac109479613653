// Small shared routines: Chinese capital numerals, hexadecimal texts, properties by name, the
// name look-ups and the widths of text columns.
#include "tests/testkit/boxes.h"
#include "tests/testkit/station.h"
#include "tests/weylan/kit/weylankit.h"
#include "weylan/core/columnwidth.h"
#include "weylan/core/mddictlookup.h"
#include "weylan/core/mdpublic.h"
#include "weylan/core/unitdm.h"

#include <QtTest>

class TstSmallRoutines : public QObject {
    Q_OBJECT
private slots:
    void capitals_data();
    void capitals();
    void capitalsInTheTicketsUnit_data();
    void capitalsInTheTicketsUnit();
    void hexToInt_data();
    void hexToInt();
    void nameLookups();
    void columnWidths();
};

void TstSmallRoutines::capitals_data()
{
    QTest::addColumn<double>("weight");
    QTest::addColumn<QString>("text");
    // the forms stations print on their tickets
    QTest::newRow("12.34") << 12.34 << QStringLiteral("壹拾贰点叁肆吨");
    QTest::newRow("12.5") << 12.5 << QStringLiteral("壹拾贰点伍吨");
    QTest::newRow("25") << 25.0 << QStringLiteral("贰拾伍吨");
    QTest::newRow("100") << 100.0 << QStringLiteral("壹佰吨");
    QTest::newRow("105.6") << 105.6 << QStringLiteral("壹佰零伍点陆吨");
    // When the integer part ends in zeros and a fraction follows, a 零 comes before 点, as also in
    // 100000.5.
    QTest::newRow("1000.2") << 1000.2 << QStringLiteral("壹千零点贰吨");
    QTest::newRow("10005") << 10005.0 << QStringLiteral("壹万零伍吨");
    QTest::newRow("20010") << 20010.0 << QStringLiteral("贰万零壹拾吨");
    // Fraction digits are read one by one, so .05 gives 零伍.
    QTest::newRow("30.05") << 30.05 << QStringLiteral("叁拾点零伍吨");
    // A zero weight yields only the unit word, with no 零 digit.
    QTest::newRow("0") << 0.0 << QStringLiteral("吨");
    // rounding to two decimals, halves away from zero
    QTest::newRow("2.675") << 2.675 << QStringLiteral("贰点陆捌吨");
    // the ten-thousands place is never lost
    QTest::newRow("100000") << 100000.0 << QStringLiteral("壹拾万吨");
    // A skipped thousands place inside a 万 group is written as 零.
    QTest::newRow("10500") << 10500.0 << QStringLiteral("壹万零伍佰吨");
    QTest::newRow("12345.6") << 12345.6 << QStringLiteral("壹万贰千叁佰肆拾伍点陆吨");
    QTest::newRow("1000000") << 1000000.0 << QStringLiteral("壹佰万吨");
    // Every run of skipped places gets one 零, both inside the 万 group and below it.
    QTest::newRow("1010101") << 1010101.0 << QStringLiteral("壹佰零壹万零壹佰零壹吨");
    QTest::newRow("100000.5") << 100000.5 << QStringLiteral("壹拾万零点伍吨");
    QTest::newRow("200000000") << 200000000.0 << QStringLiteral("贰亿吨");
    QTest::newRow("100000001") << 100000001.0 << QStringLiteral("壹亿零壹吨");
    // negative weights keep their sign
    QTest::newRow("-12.5") << -12.5 << QStringLiteral("负壹拾贰点伍吨");
    QTest::newRow("-100000") << -100000.0 << QStringLiteral("负壹拾万吨");
    // -0.001 rounds to zero, so neither a sign nor a digit is written.
    QTest::newRow("-0.001") << -0.001 << QStringLiteral("吨");
}

void TstSmallRoutines::capitals()
{
    QFETCH(double, weight);
    QFETCH(QString, text);
    QCOMPARE(WeightToChineseCapitals(weight), text);
}

void TstSmallRoutines::capitalsInTheTicketsUnit_data()
{
    QTest::addColumn<double>("weight");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("text");
    // the number is the weight as the ticket holds it; the word names the unit it is in
    QTest::newRow("kg station") << 16520.0 << "kg" << QStringLiteral("壹万陆千伍佰贰拾千克");
    // The unit is matched without regard to case. kg, KG and 千克 all give 千克, while 公斤 stays 公斤.
    QTest::newRow("kg in capitals") << 16520.0 << "KG" << QStringLiteral("壹万陆千伍佰贰拾千克");
    QTest::newRow("千克") << 35.5 << "千克" << QStringLiteral("叁拾伍点伍千克");
    QTest::newRow("公斤") << 100.0 << "公斤" << QStringLiteral("壹佰公斤");
    QTest::newRow("ton station") << 16.52 << "吨" << QStringLiteral("壹拾陆点伍贰吨");
    // Blanks around the unit are trimmed, and t maps to 吨.
    QTest::newRow("t") << 20010.0 << " t " << QStringLiteral("贰万零壹拾吨");
    QTest::newRow("unit not known: no word") << 16520.0 << "" << QStringLiteral("壹万陆千伍佰贰拾");
    // The unit word follows the digits directly, even when the number itself holds a 零.
    QTest::newRow("kg, ends in 零吨 inside") << 10005.0 << "kg" << QStringLiteral("壹万零伍千克");
}

void TstSmallRoutines::capitalsInTheTicketsUnit()
{
    QFETCH(double, weight);
    QFETCH(QString, unit);
    // QTEST fetches the "text" column itself and compares it with the result.
    QTEST(WeightToChineseCapitalsIn(weight, unit), "text");
}

void TstSmallRoutines::hexToInt_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("value");
    // Upper and lower case hex digits are both accepted.
    QTest::newRow("1A") << QStringLiteral("1A") << true << 26;
    QTest::newRow("lower") << QStringLiteral("ff") << true << 255;
    QTest::newRow("zero") << QStringLiteral("0") << true << 0;
    QTest::newRow("eight digits") << QStringLiteral("7FFFFFFF") << true << 0x7FFFFFFF;
    // Eight digits are read into a 32-bit int, so FFFFFFFF wraps to -1 rather than failing.
    QTest::newRow("wraps") << QStringLiteral("FFFFFFFF") << true << -1;
    // Empty input, any non-hex character (a blank and a sign included) and more than eight digits
    // all throw instead of returning a value.
    QTest::newRow("empty") << QString() << false << 0;
    QTest::newRow("trailing garbage") << QStringLiteral("1G") << false << 0;
    QTest::newRow("blank") << QStringLiteral(" 1") << false << 0;
    QTest::newRow("sign") << QStringLiteral("-1") << false << 0;
    QTest::newRow("too long") << QStringLiteral("100000000") << false << 0;
}

void TstSmallRoutines::hexToInt()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(int, value);
    if (valid) {
        QCOMPARE(HexToInt(text), value);
    } else {
        // The throw must be a ConversionError; any other exception type fails the row.
        QVERIFY_THROWS_EXCEPTION(ConversionError, HexToInt(text));
    }
}

void TstSmallRoutines::nameLookups()
{
    TestStation st;
    WeylanFixture fx;
    // The fixture must be ready before the inserts below, which go straight to its database.
    QVERIFY2(fx.ok(), qPrintable(fx.error()));
    auto& db = fx.db();
    // The name is stored with blanks around it, and the look-up returns it trimmed.
    QVERIFY(db.exec(QStringLiteral("insert into t_base_pd_t(产品编号, 产品名称) values ('P1', ' 螺栓 ')")));
    // The doubled quote stores the code E'1, so the look-up below must pass a code holding a quote
    // without breaking its query.
    QVERIFY(db.exec(QStringLiteral("insert into t_yzxm_t(员工编号, 姓名) values ('E''1', '张三')")));
    QCOMPARE(GetProductName(QStringLiteral("P1")), QStringLiteral("螺栓"));
    // A product that is not found gives a single blank, while the other look-ups give an empty
    // string.
    QCOMPARE(GetProductName(QStringLiteral("P2")), QStringLiteral(" "));
    QCOMPARE(GetEmployeeName(QStringLiteral("E'1")), QStringLiteral("张三"));
    QCOMPARE(GetTypeName(QStringLiteral("0003")), QStringLiteral("称重系统"));
    QCOMPARE(GetTypeName(QStringLiteral("9")), QString());
    QCOMPARE(GetUnitName(QStringLiteral("1")), QStringLiteral("本单位"));
    // "1 or 1=1" finds nothing, so the code is matched as a value, not spliced into the query
    // text.
    QCOMPARE(GetUnitName(QStringLiteral("1 or 1=1")), QString());
    // a failing look-up is logged, shows nothing and gives an empty name
    ScriptedBoxes boxes;
    QVERIFY(db.exec(QStringLiteral("drop table Dictionary")));
    // Once Dictionary is gone the type look-up fails. The failure is logged under
    // mdPublic=>SelectInfo and an empty name comes back.
    QCOMPARE(GetTypeName(QStringLiteral("0003")), QString());
    QVERIFY(st.readFile(QStringLiteral("ErrorLog.txt")).contains("mdPublic=>SelectInfo"));
    for (const char* view : {"t_view_tscpwc_t", "t_view_tscp_t", "t_view_hmdtscp_t"})
        QVERIFY(db.exec(QStringLiteral("drop view ") + QLatin1String(view)));
    QVERIFY(db.exec(QStringLiteral("drop table t_base_pd_t")));
    // With the product table gone, the look-up gives an empty string, not the blank a missing
    // product gets.
    QCOMPARE(GetProductName(QStringLiteral("P1")), QString());
    // No box was expected, so any message shown during the failing look-ups fails here.
    VERIFY_BOXES(boxes);
}

void TstSmallRoutines::columnWidths()
{
    TestStation st;
    WeylanFixture fx;
    QVERIFY2(fx.ok(), qPrintable(fx.error()));
    // the declared width on both engines (also for a table named in mixed case): the embedded
    // database keeps any length, so its declaration is the width the edits and writes keep to
    QCOMPARE(ColumnWidth(QStringLiteral("Operator"), QStringLiteral("OpName"), 7), 50);
    QCOMPARE(ColumnWidth(QStringLiteral("Act"), QStringLiteral("Popedom"), 7), 255);
    QCOMPARE(ColumnWidth(QStringLiteral("t_meun_t"), QStringLiteral("现用名称"), 7), 50);
    // a column or table the database does not have, and no connection
    QCOMPARE(ColumnWidth(QStringLiteral("Operator"), QStringLiteral("NoSuchColumn"), 9), 9);
    QCOMPARE(ColumnWidth(QStringLiteral("no_such_table"), QStringLiteral("x"), 9), 9);
    DM->mainConnect.close();
    // With the main connection closed, the fallback is returned even for a column that exists.
    QCOMPARE(ColumnWidth(QStringLiteral("Operator"), QStringLiteral("OpName"), 9), 9);
}

QTEST_MAIN(TstSmallRoutines)
#include "tst_smallroutines.moc"
