// Number texts: fixed decimals rounded on the decimal value, the shortest text, and numbers read
// from texts.
#include "platform/base/numtext.h"

#include <QtTest>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <random>
#include <limits>

// Each slot ending in _data fills the rows that the slot of the same name runs once per row.
class TstNumText : public QObject {
    Q_OBJECT
private slots:
    void fixed_data();
    void fixed();
    void fixedValue_data();
    void fixedValue();
    void fixedValueSweep();
    void shortest_data();
    void shortest();
    void shortestValue_data();
    void shortestValue();
    void toFloat_data();
    void toFloat();
    void toSingleRange_data();
    void toSingleRange();
    void fixedOfFloat_data();
    void fixedOfFloat();
};

void TstNumText::fixed_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("text");
    // 12.125 is exact in binary, so it is a true tie, and it rounds away from zero to 12.13.
    QTest::newRow("tie up") << 12.125 << 0 << 2 << QStringLiteral("12.13");
    // The double 2.675 lies just below 2.675, so rounding its binary value would give 2.67; the
    // expected 2.68 shows rounding works on the decimal digits 2.675.
    QTest::newRow("binary below tie") << 2.675 << 0 << 2 << QStringLiteral("2.68");
    // -0.5 rounds away from zero to -1, not to the even 0.
    QTest::newRow("negative tie") << -0.5 << 0 << 0 << QStringLiteral("-1");
    // Rounding 9.995 carries into every digit and adds one before the point.
    QTest::newRow("carry") << 9.995 << 0 << 2 << QStringLiteral("10.00");
    // A negative value that rounds to zero loses its sign: "0.00", not "-0.00".
    QTest::newRow("negative zero") << -0.001 << 0 << 2 << QStringLiteral("0.00");
    // A width pads the text on the left with blanks, here to eight characters; the next row shows
    // that a longer text is kept whole, not cut.
    QTest::newRow("pad") << 32.5 << 8 << 3 << QStringLiteral("  32.500");
    QTest::newRow("wider than width") << 123456.5 << 8 << 2 << QStringLiteral("123456.50");
    QTest::newRow("small") << 0.00049 << 0 << 3 << QStringLiteral("0.000");
    // 0.0005 is a tie at the third decimal and becomes 0.001, while 0.00049 in the row above
    // becomes 0.000.
    QTest::newRow("exp small") << 0.0005 << 0 << 3 << QStringLiteral("0.001");
    QTest::newRow("large") << 1e20 << 0 << 1 << QStringLiteral("100000000000000000000.0");
    // Widening the float 32.05f to double does not give exactly 32.05, yet the text is still
    // 32.05.
    QTest::newRow("float32 weight") << double(32.05f) << 0 << 2 << QStringLiteral("32.05");
    QTest::newRow("no decimals") << 7.0 << 0 << 0 << QStringLiteral("7");
}

void TstNumText::fixed()
{
    QFETCH(double, value);
    QFETCH(int, width);
    QFETCH(int, decimals);
    QFETCH(QString, text);
    // A width of 0 picks the overload without a width, so no row checks a width of 0 itself.
    QCOMPARE(width ? NumText::fixed(value, width, decimals) : NumText::fixed(value, decimals), text);
}

// The number fixed() writes, made without the text: the same number, to the last bit and sign,
// as writing the text and reading it back.
void TstNumText::fixedValue_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<double>("expected");
    // The table feeds the rows through the loop below; among them, -1 decimals acts as 0 (7.6
    // gives 8), and 20 decimals keeps 0.1 + 0.2 unchanged.
    const struct {
        const char* name;
        double value;
        int decimals;
        double expected;
    } rows[] = {
        {"a weight keeps its decimals", 12390.23, 2, 12390.23},
        {"a third decimal dropped", 12390.234, 2, 12390.23},
        {"tie up", 12.125, 2, 12.13},
        {"binary below tie", 2.675, 2, 2.68},
        {"carry to a new digit", 999.995, 2, 1000.0},
        {"carry of every digit", 9.5, 0, 10.0},
        {"negative tie", -0.5, 0, -1.0},
        {"negative", -12.345, 2, -12.35},
        {"negative to zero", -0.004, 2, 0.0},
        {"first dropped digit before the first digit", 0.00049, 2, 0.0},
        {"first dropped digit is the first digit", 0.005, 2, 0.01},
        {"no decimals", 32000.4, 0, 32000.0},
        {"more decimals than digits", 0.1 + 0.2, 20, 0.1 + 0.2},
        {"negative decimals count as none", 7.6, -1, 8.0},
        {"large", 1e20, 1, 1e20},
        {"large with a fraction", 123456789012.345678, 3, 123456789012.346},
        {"tiny", 1e-300, 2, 0.0},
        {"negative zero", -0.0, 2, 0.0},
    };
    for (const auto& r : rows)
        QTest::newRow(r.name) << r.value << r.decimals << r.expected;
}

void TstNumText::fixedValue()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(double, expected);
    const double direct = NumText::fixedValue(value, decimals);
    const double viaText = NumText::fixed(value, decimals).toDouble();
    // Texts of 17 significant digits differ for any two different finite doubles, so equal texts
    // here mean the same value, where QCOMPARE on doubles would allow a fuzzy match.
    QCOMPARE(QByteArray::number(direct, 'g', 17), QByteArray::number(viaText, 'g', 17));
    // The sign is compared on its own so that -0.0 and 0.0 are told apart; "negative to zero" and
    // "negative zero" expect +0.0, the value of the text "0.00".
    QCOMPARE(std::signbit(direct), std::signbit(viaText));
    QCOMPARE(QByteArray::number(direct, 'g', 17), QByteArray::number(expected, 'g', 17));
    QCOMPARE(std::signbit(direct), std::signbit(expected));
}

// Weights as scales and sums give them, and numbers of every size: each the same as through the
// text.
void TstNumText::fixedValueSweep()
{
    QVector<double> values;
    // k takes 8572 values from -30000 to 30000, and each adds four values: thousandths up to ±30,
    // multiples of 0.005 (ties at two decimals), k times 1.0001, and 12390 plus ten-thousandths.
    for (int k = -30000; k <= 30000; k += 7)
        values << k / 1000.0 << k * 0.005 << k * 1.0001 << 12390.0 + k / 10000.0;
    // A fixed seed gives the same random values on every run, so a failure can be repeated.
    std::mt19937_64 random(20261213);
    std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
    std::uniform_int_distribution<int> exponent(-12, 15);
    for (int i = 0; i < 20000; ++i)
        values << mantissa(random) * std::pow(10.0, exponent(random));
    int differ = 0;
    QString first;
    for (const double v : std::as_const(values)) {
        for (int decimals = 0; decimals <= 4; ++decimals) {
            const double direct = NumText::fixedValue(v, decimals);
            const double viaText = NumText::fixed(v, decimals).toDouble();
            // memcmp compares every bit, the sign included, so 0.0 and -0.0 count as different
            // here.
            if (std::memcmp(&direct, &viaText, sizeof direct) != 0) {
                // differ counts every mismatch, but only the first is described in the failure
                // message.
                if (!differ++)
                    first = QStringLiteral("%1 with %2 decimals: %3, through the text %4")
                                .arg(QString::number(v, 'g', 17))
                                .arg(decimals)
                                .arg(QString::number(direct, 'g', 17), QString::number(viaText, 'g', 17));
            }
        }
    }
    QVERIFY2(differ == 0, qPrintable(QStringLiteral("%1 differ, the first: %2").arg(differ).arg(first)));
}

void TstNumText::shortest_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("half") << 12.5 << QStringLiteral("12.5");
    QTest::newRow("whole") << 100.0 << QStringLiteral("100");
    QTest::newRow("tenth") << 0.1 << QStringLiteral("0.1");
    // 0.1 + 0.2 is not the double nearest 0.3, yet the text is "0.3": the value is rounded to 15
    // significant digits, so the text need not read back to the same double.
    QTest::newRow("sum") << 0.1 + 0.2 << QStringLiteral("0.3");
    QTest::newRow("negative zero") << -0.0 << QStringLiteral("0");
}

void TstNumText::shortest()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(NumText::shortest(value), text);
}

// The number of the shortest text, made without the text: the same as writing it and reading it
// back, at 15 digits' rounding, the ends of the range, and what is no number.
void TstNumText::shortestValue_data()
{
    // The rows include infinity and NaN; the expected value is whatever reading the shortest text
    // back gives, not a fixed number.
    QTest::addColumn<double>("value");
    const struct {
        const char* name;
        double value;
    } rows[] = {
        {"sum of tenths", 0.1 + 0.2},
        {"a weight and a box", 12390.23 + 0.35},
        {"a third", 1.0 / 3},
        {"negative", -2.0 / 3},
        {"sixteen digits", 0.1234567890123456},
        {"fifteen digits", 0.123456789012345},
        {"sixteenth digit rounds up", 1.0000000000000049},
        {"sixteenth digit rounds down", 0.12345678901234549},
        {"carries to a new digit", 9.9999999999999995},
        {"large", 123456789012345678.0},
        {"tiny", 1.23456789012345678e-300},
        {"subnormal", 4.9e-324},
        {"negative subnormal", -2.5e-320},
        {"largest", std::numeric_limits<double>::max()},
        {"rounds past the largest", 1.7976931348623157e308},
        {"negative zero", -0.0},
        {"infinity", std::numeric_limits<double>::infinity()},
        {"not a number", std::numeric_limits<double>::quiet_NaN()},
    };
    for (const auto& r : rows)
        QTest::newRow(r.name) << r.value;
}

void TstNumText::shortestValue()
{
    QFETCH(double, value);
    const double viaText = NumText::toFloat(NumText::shortest(value));
    const double direct = NumText::shortestValue(value);
    QCOMPARE(std::signbit(direct), std::signbit(viaText));
    // For NaN both sides print as the same text, so the row passes even though NaN never compares
    // equal to itself.
    QCOMPARE(QByteArray::number(direct, 'g', 17), QByteArray::number(viaText, 'g', 17));
}

void TstNumText::toFloat_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<double>("value");
    // Leading zeros and a plus sign are accepted; every failing row expects 0.0.
    QTest::newRow("digits") << "012340" << true << 12340.0;
    QTest::newRow("plus sign") << "+001234" << true << 1234.0;
    QTest::newRow("minus sign") << "-12.5" << true << -12.5;
    QTest::newRow("outer blanks") << "  12.5 " << true << 12.5;
    QTest::newRow("point first") << ".5" << true << 0.5;
    QTest::newRow("point last") << "5." << true << 5.0;
    QTest::newRow("exponent") << "1.5E3" << true << 1500.0;
    QTest::newRow("exponent sign") << "25e-1" << true << 2.5;
    QTest::newRow("blank inside") << "12 34" << false << 0.0;
    // The explicit length of 5 keeps the NUL and the "34" after it in the string.
    QTest::newRow("nul inside") << QString::fromLatin1("12\0" "34", 5) << false << 0.0;
    QTest::newRow("empty") << "" << false << 0.0;
    QTest::newRow("blanks only") << "   " << false << 0.0;
    QTest::newRow("sign only") << "-" << false << 0.0;
    QTest::newRow("point only") << "." << false << 0.0;
    QTest::newRow("two points") << "1.2.3" << false << 0.0;
    QTest::newRow("comma separator") << "12,5" << false << 0.0;
    QTest::newRow("two signs") << "+-5" << false << 0.0;
    QTest::newRow("sign after blank inside") << "- 5" << false << 0.0;
    QTest::newRow("exponent without digits") << "12E" << false << 0.0;
    QTest::newRow("trailing letters") << "12kg" << false << 0.0;
    // Only spaces are trimmed, so a leading tab makes the text invalid, and "12,5" fails because
    // only a point separates decimals.
    QTest::newRow("tab is no blank") << "\t12" << false << 0.0;
    QTest::newRow("hexadecimal") << "0x1A" << false << 0.0;
    QTest::newRow("inf") << "inf" << false << 0.0;
    QTest::newRow("nan") << "nan" << false << 0.0;
    QTest::newRow("beyond double") << "1e999" << false << 0.0;
}

void TstNumText::toFloat()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(double, value);
    // got starts as the opposite of the expected flag, so a toFloat that never set it would fail
    // the second comparison.
    bool got = !ok;
    QCOMPARE(NumText::toFloat(text, &got), value);
    QCOMPARE(got, ok);
}

void TstNumText::toSingleRange_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<float>("value");
    // counts are exact up to 2^24; beyond, the float keeps the nearest value it can hold
    QTest::newRow("2^24") << "16777216" << true << 16777216.0f;
    // 16777217 lies halfway between the floats 16777216 and 16777218, and the tie goes to the even
    // 16777216.
    QTest::newRow("2^24 + 1 rounds") << "16777217" << true << 16777216.0f;
    // Between 2^26 and 2^27 floats are 8 apart, so 123456789 becomes 123456792, the nearest
    // multiple of 8.
    QTest::newRow("nine digits") << "123456789" << true << 123456792.0f;
    // 1e39 is above the largest float (about 3.4028e38), so the text is invalid and gives 0, while
    // 3.4e38 below stays in range.
    QTest::newRow("beyond float") << "1e39" << false << 0.0f;
    QTest::newRow("largest float") << "3.4e38" << true << 3.4e38f;
}

void TstNumText::toSingleRange()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(float, value);
    bool got = !ok;
    QCOMPARE(NumText::toSingle(text, &got), value);
    QCOMPARE(got, ok);
}

void TstNumText::fixedOfFloat_data()
{
    QTest::addColumn<float>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("text");
    QTest::newRow("12.34f with 3") << 12.34f << 3 << "12.340";
    // 1.005f is 1.00499999523...: the decimal value the float shows is 1.005, a tie
    QTest::newRow("tie away from zero") << 1.005f << 2 << "1.01";
    // -0.125f is exact in binary, a true tie, and rounds away from zero to -0.13.
    QTest::newRow("negative tie") << -0.125f << 2 << "-0.13";
    // the float nearest to 16777.216 is 16777.216796875: seven digits are all a float holds
    QTest::newRow("float limit") << 16777.216f << 3 << "16777.217";
}

void TstNumText::fixedOfFloat()
{
    QFETCH(float, value);
    QFETCH(int, decimals);
    QFETCH(QString, text);
    // The float goes through decimalValue before fixed; rounding the widened double's own digits,
    // 1.00499999523..., would give 1.00 rather than the 1.01 of the tie.
    QCOMPARE(NumText::fixed(NumText::decimalValue(value), decimals), text);
}

QTEST_GUILESS_MAIN(TstNumText)
#include "tst_numtext.moc"
