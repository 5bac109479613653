/*
 * Checks the menu-rights helpers with Qt's data-driven tests: each _data slot builds a table of
 * named rows, and the slot of the same name fetches one row at a time and compares the helper's
 * result with that row. HasMenuRight is held to whole-code matching in a comma-separated list.
 * NextOperatorNumber is held to producing the next four-digit number from the largest one stored.
 * The last slot ties the administrator's full list to the codes that follow rights and checks the
 * tick/cross toggle.
 */
#include "weylan/core/menurights.h"
#include "weylan/core/operatorstore.h"

#include <QtTest>

class TstMenuRights : public QObject {
    Q_OBJECT
private slots:
    void exactCodes_data();
    void exactCodes();
    void nextOperatorNumber_data();
    void nextOperatorNumber();
    void fullListAndToggle();
};

void TstMenuRights::exactCodes_data()
{
    QTest::addColumn<QString>("rights");
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("granted");
    // ",C10" contains "C1" as plain text, yet the expected answer is false, so any prefix or
    // substring search would fail this row and the next two.
    QTest::newRow("C10 does not grant C1") << ",C10" << "C1" << false;
    QTest::newRow("C10 does not grant C") << ",C10" << "C" << false;
    QTest::newRow("C10 grants C10") << ",C10" << "C10" << true;
    QTest::newRow("D11 does not grant D1") << ",D,D11" << "D1" << false;
    QTest::newRow("D granted by itself") << ",D,D11" << "D" << true;
    // A leading comma is optional and blanks around a code are trimmed before the compare.
    QTest::newRow("list without leading comma") << "A,A1,B" << "A1" << true;
    QTest::newRow("blanks around codes") << ", B1 , B3" << "B3" << true;
    QTest::newRow("empty list") << "" << "A" << false;
    // The list holds an empty item between two commas, but an empty code is still refused.
    QTest::newRow("empty code never granted") << ",A,,B" << "" << false;
    // The compare is case-sensitive: "b1" does not grant "B1".
    QTest::newRow("case matters") << ",b1" << "B1" << false;
}

void TstMenuRights::exactCodes()
{
    QFETCH(QString, rights);
    QFETCH(QString, code);
    QFETCH(bool, granted);
    QCOMPARE(HasMenuRight(rights, code), granted);
}

void TstMenuRights::nextOperatorNumber_data()
{
    QTest::addColumn<QString>("maxNo");
    QTest::addColumn<bool>("isNull");
    QTest::addColumn<QString>("next");
    // An empty table gives a null maximum (isNull true), and the answer is the same "0001" as
    // after the administrator's "0000".
    QTest::newRow("empty table") << "" << true << "0001";
    QTest::newRow("only the administrator") << "0000" << false << "0001";
    QTest::newRow("next after 0009") << "0009" << false << "0010";
    // The result keeps four digits with zero padding: 0009 plus one gives "0010", and 0999 plus
    // one gives "1000".
    QTest::newRow("next after 0999") << "0999" << false << "1000";
    QTest::newRow("blanks kept by the database") << "0012  " << false << "0013";
    // An empty result means no number can be given. That covers the end of the range at 9999 and
    // any maximum that is not plain ASCII digits: letters, a sign or full-width digits.
    QTest::newRow("no number left") << "9999" << false << "";
    QTest::newRow("largest code not a number") << "abcd" << false << "";
    QTest::newRow("sign is not a digit") << "-001" << false << "";
    QTest::newRow("full-width digits refused") << "００１２" << false << "";
}

void TstMenuRights::nextOperatorNumber()
{
    QFETCH(QString, maxNo);
    QFETCH(bool, isNull);
    QFETCH(QString, next);
    QCOMPARE(NextOperatorNumber(maxNo, isNull), next);
}

void TstMenuRights::fullListAndToggle()
{
    // The administrator's list is comma-separated, and each controlled code must appear as a whole
    // item after the split.
    const QStringList full = FullMenuRightsList().split(',');
    // every item that follows the rights is in the administrator's list
    for (const QString& code : RightsControlledCodes())
        QVERIFY2(full.contains(code), qPrintable(code));
    // A comma goes before each code, giving the same leading-comma form the exactCodes rows use.
    QCOMPARE(RightsListFromCodes({"A", "C10"}), QStringLiteral(",A,C10"));
    QCOMPARE(ToggledRight(QStringLiteral("√")), QStringLiteral("×"));
    QCOMPARE(ToggledRight(QStringLiteral("×")), QStringLiteral("√"));
    // An empty mark toggles to the tick, the same as a cross does.
    QCOMPARE(ToggledRight(QString()), QStringLiteral("√"));
}

QTEST_GUILESS_MAIN(TstMenuRights)
#include "tst_menurights.moc"
