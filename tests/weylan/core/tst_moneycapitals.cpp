/*
 * Table-driven check of MoneyToChineseCapitals, which writes an amount in Chinese capital numerals
 * with 元, 角 and 分 units. The rows fix 整 when no fen follows, 零 for skipped places and empty 万
 * groups, and a 负 prefix for negatives. An amount that rounds to zero gets no sign, and NaN or too
 * large an amount gives an empty string.
 */
#include "weylan/core/moneycapitals.h"

#include <QtTest>
#include <limits>

class TstMoneyCapitals : public QObject {
    Q_OBJECT
private slots:
    void capitals_data();
    void capitals();
};

void TstMoneyCapitals::capitals_data()
{
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("expected");
    QTest::newRow("zero") << 0.0 << "零元整";
    QTest::newRow("whole") << 100.0 << "壹佰元整";
    QTest::newRow("ten") << 10.0 << "壹拾元整";
    QTest::newRow("all places") << 1234.56 << "壹仟贰佰叁拾肆元伍角陆分";
    QTest::newRow("fen only after yuan") << 1.05 << "壹元零伍分";
    QTest::newRow("jiao only") << 0.5 << "伍角整";
    QTest::newRow("fen only") << 0.05 << "伍分";
    QTest::newRow("inner zeros") << 1001.0 << "壹仟零壹元整";
    QTest::newRow("ten thousands") << 10000.0 << "壹万元整";
    QTest::newRow("zero after wan") << 10005.0 << "壹万零伍元整";
    QTest::newRow("empty wan group") << 100000001.0 << "壹亿零壹元整";
    QTest::newRow("wan group below thousand") << 120050000.0 << "壹亿贰仟零伍万元整";
    // 2.675 has no exact double, and the nearest one lies just below it, yet 捌分 is expected, so
    // the rounding must not simply truncate the stored value.
    QTest::newRow("half fen rounds up") << 2.675 << "贰元陆角捌分";
    QTest::newRow("negative") << -3.0 << "负叁元整";
    QTest::newRow("minus zero") << -0.001 << "零元整";
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << "";
    QTest::newRow("too large") << 1e17 << "";
}

void TstMoneyCapitals::capitals()
{
    QFETCH(double, amount);
    QTEST(MoneyToChineseCapitals(amount), "expected");
}

QTEST_GUILESS_MAIN(TstMoneyCapitals)
#include "tst_moneycapitals.moc"
