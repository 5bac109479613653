// The password cipher: what operator passwords and the stored server password rely on.
#include "platform/cipher/secu.h"

#include <QRegularExpression>
#include <QtTest>

class TstSecu : public QObject {
    Q_OBJECT
private slots:
    void roundTripAndStoredForm_data();
    void roundTripAndStoredForm();
    void damagedStoredTextGivesNothing_data();
    void damagedStoredTextGivesNothing();
};

void TstSecu::roundTripAndStoredForm_data()
{
    QTest::addColumn<QString>("plain");
    QTest::newRow("empty") << QString();
    QTest::newRow("digits") << QStringLiteral("123456");
    QTest::newRow("eight") << QStringLiteral("Ab3$%^&*");
    QTest::newRow("quote") << QStringLiteral("it's");
    QTest::newRow("chinese") << QStringLiteral("口令");
    QTest::newRow("blank and line break") << QStringLiteral(" a\nb ");
}

void TstSecu::roundTripAndStoredForm()
{
    QFETCH(QString, plain);
    const QString stored = EncryStrDES(plain);
    QVERIFY(!stored.isEmpty());
    // fits in an SQL literal and one ini value: no quote, no line break, no NUL
    QVERIFY(QRegularExpression(QStringLiteral("^[0-9A-F]+$")).match(stored).hasMatch());
    QCOMPARE(EncryStrDES(plain), stored); // the same password always gives the same text
    QCOMPARE(DecryStrDES(stored), plain);
    QCOMPARE(DecryStrDES(stored.toLower()), plain);
    if (!plain.isEmpty())
        QVERIFY(EncryStrDES(plain + 'x') != stored);
}

void TstSecu::damagedStoredTextGivesNothing_data()
{
    QTest::addColumn<QString>("stored");
    QTest::newRow("missing key") << QString();
    QTest::newRow("plain text") << QStringLiteral("secret");
    QTest::newRow("odd length") << EncryStrDES(QStringLiteral("x")).left(31);
    QTest::newRow("not hex") << QString(32, 'G');
    QTest::newRow("wrong block") << QString(32, 'A');
}

void TstSecu::damagedStoredTextGivesNothing()
{
    QFETCH(QString, stored);
    QCOMPARE(DecryStrDES(stored), QString());
}

QTEST_GUILESS_MAIN(TstSecu)
#include "tst_secu.moc"
