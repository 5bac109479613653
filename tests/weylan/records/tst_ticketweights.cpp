/*
 * Checks RecomputeTicketWeights, the routine that takes a ticket's gross, tare, packaging and
 * deduction texts with their shown flags and returns the net, settlement and capitals texts to
 * write, or a write flag of false. The first test drives it from a table of typed weights and
 * expected texts. The second fixes gross and tare and varies the unit and whether the settlement
 * is shown, to see which settlement is spelled out in capitals.
 */
#include "weylan/records/ticketweights.h"

#include <QtTest>

// The weights of a corrected ticket.
class TstTicketWeights : public QObject {
    Q_OBJECT
private slots:
    void recompute_data();
    void recompute();
    void settlementInCapitals_data();
    void settlementInCapitals();
};

void TstTicketWeights::recompute_data()
{
    QTest::addColumn<QString>("gross");
    QTest::addColumn<QString>("tare");
    QTest::addColumn<QString>("pack");
    QTest::addColumn<QString>("deduction");
    QTest::addColumn<bool>("packShown");
    QTest::addColumn<bool>("settlementShown");
    QTest::addColumn<bool>("write");
    QTest::addColumn<QString>("net");
    QTest::addColumn<QString>("settlement");
    // Net is 30 − 10 = 20; settlement is 20 − 1 − 0.5 = 18.5.
    QTest::newRow("plain") << "30" << "10" << "1" << "0.5" << true << true << true << "20" << "18.5";
    // 20.0006 rounds to 20.001 before the subtraction, so net is 20.001 − 10 = 10.001.
    QTest::newRow("each weight rounded to three decimals first")
        << "20.0006" << "10" << "" << "" << true << true << true << "10.001" << "10.001";
    // 12.0005 rounds up to 12.001 and 2.0004 down to 2.000, giving 10.001.
    QTest::newRow("halves of the third decimal away from zero")
        << "12.0005" << "2.0004" << "" << "" << true << true << true << "10.001" << "10.001";
    QTest::newRow("tare above gross writes nothing") << "5" << "8" << "" << "" << true << true << false << "" << "";
    QTest::newRow("equal weights give zero") << "8" << "8" << "" << "" << true << true << true << "0" << "0";
    QTest::newRow("blank tare counts as zero") << " 12.5 " << "  " << "" << "" << true << true << true << "12.5" << "12.5";
    // With packaging hidden only the deduction is taken: 20 − 1 = 19, and the 4 is ignored.
    QTest::newRow("hidden packaging is not taken") << "30" << "10" << "4" << "1" << false << true << true << "20" << "19";
    // 20 − 15 − 6 = −1, which is stored as 0.
    QTest::newRow("settlement below zero is stored as 0") << "30" << "10" << "15" << "6" << true << true << true << "20" << "0";
    // The settlement is still computed (20 − 1 − 1 = 18), but writeSettlement is false.
    QTest::newRow("hidden settlement is not written") << "30" << "10" << "1" << "1" << true << false << true << "20" << "18";
    // 10.3 − 0.1 and then − 0.1 in binary floating point leave a tiny residue, yet the texts must
    // read exactly 10.2 and 10.1.
    QTest::newRow("no binary residue in the texts") << "10.3" << "0.1" << "0.1" << "" << true << true << true << "10.2" << "10.1";
}

void TstTicketWeights::recompute()
{
    QFETCH(QString, gross);
    QFETCH(QString, tare);
    QFETCH(QString, pack);
    QFETCH(QString, deduction);
    QFETCH(bool, packShown);
    QFETCH(bool, settlementShown);
    QFETCH(bool, write);
    QFETCH(QString, net);
    QFETCH(QString, settlement);
    // The remaining fields are filled positionally: the shown flags, then two empty texts for the
    // stored settlement and the unit.
    const TicketWeightResult r = RecomputeTicketWeights({gross, tare, pack, deduction, packShown, true, settlementShown, QString(), QString()});
    QCOMPARE(r.write, write);
    // When nothing is written, the net and settlement results are not checked.
    if (!write)
        return;
    QCOMPARE(r.net, net);
    QCOMPARE(r.writeSettlement, settlementShown);
    QCOMPARE(r.settlement, settlement);
}

void TstTicketWeights::settlementInCapitals_data()
{
    QTest::addColumn<QString>("unit");
    QTest::addColumn<bool>("settlementShown");
    QTest::addColumn<QString>("capitals");
    // gross 32040, tare 15520, settlement as stored 16000
    QTest::newRow("kilogram ticket") << "kg" << true << QStringLiteral("壹万陆千伍佰贰拾千克");
    QTest::newRow("ton ticket") << "吨" << true << QStringLiteral("壹万陆千伍佰贰拾吨");
    QTest::newRow("settlement hidden: the stored one") << "kg" << false << QStringLiteral("壹万陆千千克");
}

void TstTicketWeights::settlementInCapitals()
{
    QFETCH(QString, unit);
    QFETCH(bool, settlementShown);
    TicketWeightInput in{QStringLiteral("32040"), QStringLiteral("15520"), QString(), QString(), true, true, settlementShown, QString(), QString()};
    // The stored settlement is set after the aggregate, so the table's last flag alone decides
    // which of the two figures is spelled out.
    in.settlement = QStringLiteral("16000");
    in.unit = unit;
    QTEST(RecomputeTicketWeights(in).capitals, "capitals");
}

QTEST_GUILESS_MAIN(TstTicketWeights)
#include "tst_ticketweights.moc"
