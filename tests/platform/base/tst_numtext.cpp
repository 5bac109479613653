// Number texts: fixed decimals rounded on the decimal value, and the shortest text.
#include "platform/base/numtext.h"

#include <QtTest>
#include <limits>

class TstNumText : public QObject {
    Q_OBJECT
private slots:
    void fixed_data();
    void fixed();
    void shortest_data();
    void shortest();
};

void TstNumText::fixed_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("text");
    QTest::newRow("tie up") << 12.125 << 0 << 2 << QStringLiteral("12.13");
    QTest::newRow("binary below tie") << 2.675 << 0 << 2 << QStringLiteral("2.68");
    QTest::newRow("negative tie") << -0.5 << 0 << 0 << QStringLiteral("-1");
    QTest::newRow("carry") << 9.995 << 0 << 2 << QStringLiteral("10.00");
    QTest::newRow("negative zero") << -0.001 << 0 << 2 << QStringLiteral("0.00");
    QTest::newRow("pad") << 32.5 << 8 << 3 << QStringLiteral("  32.500");
    QTest::newRow("wider than width") << 123456.5 << 8 << 2 << QStringLiteral("123456.50");
    QTest::newRow("small") << 0.00049 << 0 << 3 << QStringLiteral("0.000");
    QTest::newRow("exp small") << 0.0005 << 0 << 3 << QStringLiteral("0.001");
    QTest::newRow("large") << 1e20 << 0 << 1 << QStringLiteral("100000000000000000000.0");
    QTest::newRow("float32 weight") << double(32.05f) << 0 << 2 << QStringLiteral("32.05");
    QTest::newRow("no decimals") << 7.0 << 0 << 0 << QStringLiteral("7");
}

void TstNumText::fixed()
{
    QFETCH(double, value);
    QFETCH(int, width);
    QFETCH(int, decimals);
    QFETCH(QString, text);
    QCOMPARE(width ? NumText::fixed(value, width, decimals) : NumText::fixed(value, decimals), text);
}

void TstNumText::shortest_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("half") << 12.5 << QStringLiteral("12.5");
    QTest::newRow("whole") << 100.0 << QStringLiteral("100");
    QTest::newRow("tenth") << 0.1 << QStringLiteral("0.1");
    QTest::newRow("sum") << 0.1 + 0.2 << QStringLiteral("0.3");
    QTest::newRow("negative zero") << -0.0 << QStringLiteral("0");
}

void TstNumText::shortest()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(NumText::shortest(value), text);
}

QTEST_GUILESS_MAIN(TstNumText)
#include "tst_numtext.moc"
