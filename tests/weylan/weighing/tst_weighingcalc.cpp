/*
 * Exercises the weighing calculations. The Take* functions place a scale reading into a
 * TicketFields' gross or tare and then recompute net, settlement and amount. RecalcAmounts
 * recomputes the amount and the PlanPreview of the ticket's plan, and the Pieces* functions derive
 * piece weight and goods quantity. isEmptyTicket judges a blank ticket, and VoicePrompt builds the
 * spoken text. Each calculation call takes Options from options() and writes its results into the
 * TicketFields and PlanPreview passed by reference; where a Result comes back, its ok and message
 * report failures.
 */
#include "weylan/weighing/voiceprompt.h"
#include "weylan/weighing/weighingcalc.h"

#include <QtTest>

using namespace WeighingCalc;

namespace {
// Defaults are settlement method "2", price "2", minimum amount "8", and two decimals for weights
// and amounts; callers override only what a test needs. In amounts_data the methods are: 1 amount
// typed by hand, 2 net, 3 gross, 4 settlement, 5 goods weight, 6 pieces.
Options options(const QString& method = QStringLiteral("2"), const QString& price = QStringLiteral("2"),
                const QString& minimum = QStringLiteral("8"), int amountDecimals = 2)
{
    Options o;
    o.weightDecimals = 2;
    o.settlementMethod = method;
    o.amountDecimals = amountDecimals;
    o.pricePerUnit = price;
    o.minimumAmount = minimum;
    return o;
}
}

class TstWeighingCalc : public QObject {
    Q_OBJECT
private slots:
    void placeReading_data();
    void placeReading();
    void takeWeightSequence();
    void takes_data();
    void takes();
    void amounts_data();
    void amounts();
    void planPreview_data();
    void planPreview();
    void textsThatAreNoNumberStopTheCalculation_data();
    void textsThatAreNoNumberStopTheCalculation();
    void voiceMarkers_data();
    void voiceMarkers();
    void spokenNet_data();
    void spokenNet();
    void pieces_data();
    void pieces();
    void emptyTicket_data();
    void emptyTicket();
};

void TstWeighingCalc::placeReading_data()
{
    // The reading is sorted into gross or tare by comparing it with what the ticket already holds;
    // an empty text and "0" both count as missing.
    QTest::addColumn<QString>("gross");
    QTest::addColumn<QString>("tare");
    QTest::addColumn<QString>("reading");
    QTest::addColumn<QString>("newGross");
    QTest::addColumn<QString>("newTare");
    // An empty ticket takes the reading as gross and sets the tare to "0".
    QTest::newRow("empty ticket") << "" << "" << "32000" << "32000" << "0";
    QTest::newRow("zeros") << "0" << "0" << "32000" << "32000" << "0";
    QTest::newRow("gross only, lighter reading is the tare") << "32000" << "" << "12000" << "32000" << "12000";
    // A reading heavier than a lone gross pushes the old gross into the tare.
    QTest::newRow("gross only, heavier reading: old gross becomes the tare") << "12000" << "0" << "32000" << "32000" << "12000";
    QTest::newRow("gross only, equal reading") << "32000" << "0" << "32000" << "32000" << "0";
    QTest::newRow("tare only, lighter reading: old tare becomes the gross") << "" << "15000" << "12000" << "15000" << "12000";
    QTest::newRow("tare only, heavier reading is the gross") << "" << "15000" << "36000" << "36000" << "15000";
    // A reading equal to a lone tare changes nothing.
    QTest::newRow("tare only, equal reading") << "" << "15000" << "15000" << "" << "15000";
    // With both set, a reading below the tare replaces the tare and one equal to it changes
    // nothing. Any reading above the tare replaces the gross, whether it lies between the two or
    // above the gross.
    QTest::newRow("both, below the tare") << "32000" << "12000" << "11000" << "32000" << "11000";
    QTest::newRow("both, above the tare") << "32000" << "12000" << "36000" << "36000" << "12000";
    QTest::newRow("both, between: replaces the gross") << "32000" << "12000" << "20000" << "20000" << "12000";
    QTest::newRow("both, equal to the tare") << "32000" << "12000" << "12000" << "32000" << "12000";
}

void TstWeighingCalc::placeReading()
{
    QFETCH(QString, gross);
    QFETCH(QString, tare);
    QFETCH(QString, reading);
    QFETCH(QString, newGross);
    QFETCH(QString, newTare);
    // placeReading edits gross and tare in place and returns true in every row; texts are moved as
    // given, without the weight decimals being applied.
    QVERIFY(WeighingCalc::placeReading(gross, tare, reading, 2));
    QCOMPARE(gross, newGross);
    QCOMPARE(tare, newTare);
}

// One vehicle on a one-scale station: loaded, empty, then weighed again heavier.
void TstWeighingCalc::takeWeightSequence()
{
    TicketFields t;
    PlanPreview plan;
    // Method 1 leaves the amount to the operator, so only weights, net and settlement change.
    Options o = options(QStringLiteral("1"));
    o.weightUnitText = QStringLiteral("kg");
    QVERIFY(TakeWeight(t, plan, ScaleNo::One, 32000.0, o).ok);
    // The first reading is formatted with the two weight decimals and the tare set to "0"; with
    // one weight there is no net or settlement yet.
    QCOMPARE(t.gross, QStringLiteral("32000.00"));
    QCOMPARE(t.tare, QStringLiteral("0"));
    QCOMPARE(t.net, QString());
    QCOMPARE(t.settlement, QString());

    // The deduction is typed between the weighings and enters the settlement at the second one.
    t.deduction = QStringLiteral("50");
    QVERIFY(TakeWeight(t, plan, ScaleNo::One, 12000.0, o).ok);
    QCOMPARE(t.tare, QStringLiteral("12000.00"));
    // 32000 − 12000 gives a net of 20000; minus the deduction of 50, the settlement is 19950,
    // written without decimals.
    QCOMPARE(t.net, QStringLiteral("20000.00"));
    QCOMPARE(t.settlement, QStringLiteral("19950"));
    // the settlement in capitals names the unit the weights are in: kilograms here
    QCOMPARE(t.spare[6], QStringLiteral("壹万玖千玖佰伍拾千克"));

    // A third reading heavier than the gross replaces it, and the net follows: 36000 − 12000 =
    // 24000.
    QVERIFY(TakeWeight(t, plan, ScaleNo::One, 36000.0, o).ok);
    QCOMPARE(t.gross, QStringLiteral("36000.00"));
    QCOMPARE(t.net, QStringLiteral("24000.00"));
}

void TstWeighingCalc::takes_data()
{
    // kind picks TakeGross, TakeTare or TakeWeight; every row starts with a deduction of 100.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("gross");
    QTest::addColumn<QString>("tare");
    QTest::addColumn<QString>("reading");
    QTest::addColumn<QString>("newGross");
    QTest::addColumn<QString>("newTare");
    QTest::addColumn<QString>("net");
    QTest::addColumn<QString>("settlement");
    QTest::addColumn<QString>("deduction");
    QTest::addColumn<QString>("message");
    // A net of 32000.4 − 12000 = 20000.40; the settlement, 20000.40 − 100 = 19900.4, drops the
    // trailing zero.
    QTest::newRow("gross with tare") << "gross" << "" << "12000" << "32000.4" << "32000.40" << "12000" << "20000.40" << "19900.4" << "100" << "";
    // An equal gross gives a net of zero, padded to eight characters, and the settlement is
    // cleared because the deduction exceeds the net.
    QTest::newRow("gross equal to the tare: net 0, settlement cleared") << "gross" << "" << "12000" << "12000" << "12000.00" << "12000" << "    0.00" << "" << "100" << "";
    // A gross below the tare clears the net, the settlement and the deduction itself.
    QTest::newRow("gross below the tare: deductions cleared") << "gross" << "" << "12000" << "11000" << "11000.00" << "12000" << "" << "" << "" << "";
    QTest::newRow("tare below the gross") << "tare" << "32000" << "" << "12000" << "32000" << "12000.00" << "20000.00" << "19900" << "100" << "";
    // A tare equal to or above the gross clears the same three fields.
    QTest::newRow("tare equal to the gross: cleared") << "tare" << "32000" << "" << "32000" << "32000" << "32000.00" << "" << "" << "" << "";
    QTest::newRow("tare above the gross: cleared") << "tare" << "32000" << "" << "36000" << "32000" << "36000.00" << "" << "" << "" << "";
    QTest::newRow("tare without gross") << "tare" << "" << "" << "12000" << "" << "12000.00" << "" << "" << "" << "";
    // A deduction equal to the net gives a settlement of "0"; the next row, with a deduction above
    // the net, clears the settlement but keeps the deduction.
    QTest::newRow("deductions equal to the net: settlement 0") << "tare" << "12100" << "" << "12000" << "12100" << "12000.00" << "  100.00" << "0" << "100" << "";
    QTest::newRow("deductions above the net: settlement cleared") << "tare" << "12050" << "" << "12000" << "12050" << "12000.00" << "   50.00" << "" << "100" << "";
    // Without a reading nothing changes, and the message names the scale by its number.
    QTest::newRow("scale 1 empty") << "weight" << "1" << "" << "" << "1" << "" << "" << "" << "100" << "1#没有称重数据，请先称重!";
    QTest::newRow("scale 2 empty") << "gross" << "" << "" << "  " << "" << "" << "" << "" << "100" << "2#没有称重数据，请先称重!";
}

void TstWeighingCalc::takes()
{
    QFETCH(QString, kind);
    QFETCH(QString, gross);
    QFETCH(QString, tare);
    QFETCH(QString, reading);
    TicketFields t;
    t.gross = gross;
    t.tare = tare;
    t.deduction = QStringLiteral("100");
    PlanPreview plan;
    // The scale comes from the row's name, so only rows naming scale 2 use the second scale.
    const ScaleNo scale = QString::fromUtf8(QTest::currentDataTag()).contains(QLatin1String("scale 2")) ? ScaleNo::Two : ScaleNo::One;
    const Options o = options(QStringLiteral("1"));
    // a blank reading is a scale that gave no weight
    const std::optional<double> weight = reading.trimmed().isEmpty() ? std::nullopt : std::optional<double>(reading.toDouble());
    const Result r = kind == "gross" ? TakeGross(t, plan, scale, weight, o)
        : kind == "tare"             ? TakeTare(t, plan, scale, weight, o)
                                     : TakeWeight(t, plan, scale, weight, o);
    QTEST(r.message, "message");
    // In every row ok holds exactly when the message is empty.
    QCOMPARE(r.ok, r.message.isEmpty());
    QTEST(t.gross, "newGross");
    QTEST(t.tare, "newTare");
    QTEST(t.net, "net");
    QTEST(t.settlement, "settlement");
    QTEST(t.deduction, "deduction");
}

void TstWeighingCalc::amounts_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("price");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("goodsWeight");
    QTest::addColumn<QString>("pieces");
    QTest::addColumn<QString>("gross");
    QTest::addColumn<QString>("amount");
    // net 20000 (gross 32000, tare 12000), deduction 100 -> settlement 19900
    QTest::newRow("1 typed by hand: cleared") << "1" << "2" << 2 << "" << "" << "32000" << "";
    QTest::newRow("2 net") << "2" << "2" << 2 << "" << "" << "32000" << "40000.00";
    // 20000 × 0.123456 = 2469.12, written with the row's four amount decimals.
    QTest::newRow("2 net, price with many decimals") << "2" << "0.123456" << 4 << "" << "" << "32000" << "2469.1200";
    // Gross 12003 gives a net of 3, and 3 × 2 = 6 is below the minimum of 8, so the minimum is
    // written instead.
    QTest::newRow("2 net, below the minimum") << "2" << "2" << 2 << "" << "" << "12003" << "    8.00";
    QTest::newRow("3 gross") << "3" << "2" << 2 << "" << "" << "32000" << "64000.00";
    QTest::newRow("3 gross, below the minimum") << "3" << "0.0001" << 2 << "" << "" << "32000" << "    8.00";
    // Method 4 prices the settlement: 19900 × 2 = 39800.
    QTest::newRow("4 settlement") << "4" << "2" << 2 << "" << "" << "32000" << "39800.00";
    // 19900 × 1.25 = 24875, with no decimals.
    QTest::newRow("4 settlement, no decimals") << "4" << "1.25" << 0 << "" << "" << "32000" << "   24875";
    QTest::newRow("4 settlement, below the minimum") << "4" << "0.0003" << 2 << "" << "" << "32000" << "    8.00";
    QTest::newRow("5 goods weight, below the minimum") << "5" << "3" << 2 << "2" << "" << "32000" << "    8.00";
    QTest::newRow("5 goods weight") << "5" << "3" << 2 << "150.5" << "" << "32000" << "  451.50";
    // With method 5, a zero or empty goods weight leaves the old amount in place, as do empty
    // pieces with method 6 and an unknown method.
    QTest::newRow("5 goods weight 0: unchanged") << "5" << "3" << 2 << "0" << "" << "32000" << "old";
    QTest::newRow("5 goods weight empty: unchanged") << "5" << "3" << 2 << "" << "" << "32000" << "old";
    QTest::newRow("6 pieces") << "6" << "2.5" << 2 << "" << "12" << "32000" << "   30.00";
    QTest::newRow("6 pieces, below the minimum") << "6" << "2.5" << 2 << "" << "3" << "32000" << "    8.00";
    QTest::newRow("6 pieces empty: unchanged") << "6" << "2.5" << 2 << "" << "" << "32000" << "old";
    QTest::newRow("unknown method: unchanged") << "9" << "2" << 2 << "" << "" << "32000" << "old";
    // Ten pieces at 1.005 must give 10.05 at two decimals.
    QTest::newRow("halves away from zero") << "6" << "1.005" << 2 << "" << "10" << "32000" << "   10.05";
}

void TstWeighingCalc::amounts()
{
    QFETCH(QString, method);
    QFETCH(QString, price);
    QFETCH(int, decimals);
    TicketFields t;
    QFETCH(QString, gross);
    t.gross = gross;
    t.tare = QStringLiteral("12000");
    t.deduction = QStringLiteral("100");
    QFETCH(QString, goodsWeight);
    QFETCH(QString, pieces);
    t.goodsWeight = goodsWeight;
    t.pieces = pieces;
    // "old" marks the amount, so rows that must keep it can be told apart from rows that clear it.
    t.amount = QStringLiteral("old");
    PlanPreview plan;
    const Result r = RecalcAmounts(t, plan, options(method, price, QStringLiteral("8"), decimals));
    // Every method succeeds, unknown ones included.
    QVERIFY2(r.ok, qPrintable(r.message));
    QTEST(t.amount, "amount");
}

void TstWeighingCalc::planPreview_data()
{
    QTest::addColumn<QString>("planNo");
    QTest::addColumn<QString>("planQty");
    QTest::addColumn<QString>("planDone");
    QTest::addColumn<QString>("gross");
    QTest::addColumn<QString>("willDone");
    QTest::addColumn<QString>("remain");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("message");
    // Gross 18000 and tare 12000 leave 6000 to settle. 45000 done plus 6000 will make 51000,
    // overshooting the 50000 planned by 1000, which gives state 2 and kPlanAlmostDone.
    QTest::newRow("overdone") << "JH20240315001" << "50000" << "45000" << "18000" << "51000" << "-1000" << "2" << kPlanAlmostDone;
    QTest::newRow("exactly done") << "JH20240315001" << "50000" << "44000" << "18000" << "50000" << "0" << "2" << kPlanAlmostDone;
    // 10000 + 6000 = 16000, leaving 34000: state 1 and no message.
    QTest::newRow("remaining") << "JH20240315001" << "50000" << "10000" << "18000" << "16000" << "34000" << "1" << "";
    // Without a planned quantity the remainder goes negative, yet the state stays 1.
    QTest::newRow("no planned quantity") << "JH20240315001" << "" << "" << "18000" << "6000" << "-6000" << "1" << "";
    // An empty plan number, or "0", means there is no plan, and nothing is computed.
    QTest::newRow("no plan") << "" << "50000" << "45000" << "18000" << "" << "" << "" << "";
    QTest::newRow("plan number 0") << "0" << "50000" << "45000" << "18000" << "" << "" << "" << "";
    // A gross equal to the tare leaves nothing to settle, so nothing is computed either.
    QTest::newRow("no settlement weight") << "JH20240315001" << "50000" << "45000" << "12000" << "" << "" << "" << "";
}

void TstWeighingCalc::planPreview()
{
    QFETCH(QString, planNo);
    QFETCH(QString, planQty);
    QFETCH(QString, planDone);
    QFETCH(QString, gross);
    TicketFields t;
    t.planNo = planNo;
    t.planQty = planQty;
    t.gross = gross;
    t.tare = QStringLiteral("12000");
    PlanPreview plan;
    // The quantity already done enters through the PlanPreview, not the ticket.
    plan.PlanDone = planDone;
    const Result r = RecalcAmounts(t, plan, options(QStringLiteral("1")));
    QVERIFY(r.ok);
    QTEST(r.message, "message");
    QTEST(plan.PlanWillDone, "willDone");
    QTEST(plan.PlanRemain, "remain");
    // PlanStep::None maps to the empty column text.
    QTEST(plan.PlanState == PlanStep::None ? QString() : stateText(plan.PlanState), "state");
    // The ticket receives the same will-be-done and remaining texts as the preview.
    QTEST(t.planWillDone, "willDone");
    QTEST(t.planRemain, "remain");
    // Empty planned and done quantities are written back to the preview as "0", whether or not
    // there is a plan.
    QCOMPARE(plan.PlanQty, planQty.isEmpty() ? QStringLiteral("0") : planQty);
    QCOMPARE(plan.PlanDone, planDone.isEmpty() ? QStringLiteral("0") : planDone);
}

void TstWeighingCalc::textsThatAreNoNumberStopTheCalculation_data()
{
    QTest::addColumn<QString>("gross");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("message");
    // A lone point, letters, or a comma used as decimal mark are not numbers; the message names
    // the field and quotes its text.
    QTest::newRow("lone point in the gross") << "." << "2" << "毛重“.”不是有效的数字，请重新输入!";
    QTest::newRow("letters in the gross") << "32a00" << "2" << "毛重“32a00”不是有效的数字，请重新输入!";
    QTest::newRow("price") << "32000" << "2,5" << "单价“2,5”不是有效的数字，请重新输入!";
}

void TstWeighingCalc::textsThatAreNoNumberStopTheCalculation()
{
    QFETCH(QString, gross);
    QFETCH(QString, price);
    TicketFields t;
    t.gross = gross;
    t.tare = QStringLiteral("12000");
    t.net = QStringLiteral("kept");
    t.amount = QStringLiteral("kept");
    PlanPreview plan;
    const Result r = RecalcAmounts(t, plan, options(QStringLiteral("2"), price));
    QVERIFY(!r.ok);
    QTEST(r.message, "message");
    // A failed calculation leaves the amount and the gross as they were.
    QCOMPARE(t.amount, QStringLiteral("kept"));
    QCOMPARE(t.gross, gross);
}

void TstWeighingCalc::voiceMarkers_data()
{
    QTest::addColumn<QString>("prompt");
    QTest::addColumn<QString>("spoken");
    // The spoken text always begins with the scale number. The first # takes the gross, the first
    // @ the net and the first * the tare. Any value whose marker is absent goes in front of the
    // prompt, in the order tare, net, gross.
    QTest::newRow("all markers") << "毛重#，净重@，皮重*，称重完毕" << "1号秤毛重32000，净重20000，皮重12000，称重完毕";
    // The two adjacent literals join into one expected string.
    QTest::newRow("no markers: tare, net, gross in front") << "称重完毕，请下磅" << "1号秤1200020000" "32000称重完毕，请下磅";
    QTest::newRow("only the net") << "净重@吨" << "1号秤1200032000净重20000吨";
    // Only the first of each marker is replaced; repeats stay as typed.
    QTest::newRow("only the first of each is filled") << "##@@**" << "1号秤32000#20000@12000*";
    QTest::newRow("markers in another order") << "*@#" << "1号秤120002000032000";
    QTest::newRow("empty prompt") << "" << "1号秤120002000032000";
}

void TstWeighingCalc::voiceMarkers()
{
    QFETCH(QString, prompt);
    // The arguments are the prompt, scale number, gross, net and tare, in that order.
    QTEST(VoicePrompt::compose(prompt, QStringLiteral("1"), QStringLiteral("32000"), QStringLiteral("20000"),
                               QStringLiteral("12000")),
          "spoken");
}

void TstWeighingCalc::spokenNet_data()
{
    QTest::addColumn<QString>("gross");
    QTest::addColumn<QString>("tare");
    QTest::addColumn<QString>("net");
    // With no tare the gross is spoken as a whole number, so 32000.00 becomes "   32000", padded
    // to eight characters.
    QTest::newRow("first weighing") << "32000.00" << "" << "   32000";
    // 32000.50 − 12000 = 20000.5, which rounds up to 20001.
    QTest::newRow("rounded") << "32000.50" << "12000" << "   20001";
    // A negative net, blank input and text that is no number are all spoken as an unpadded "0".
    QTest::newRow("tare above gross") << "12000" << "32000" << "0";
    QTest::newRow("nothing") << "" << "" << "0";
    QTest::newRow("no number") << "abc" << "" << "0";
}

void TstWeighingCalc::spokenNet()
{
    QFETCH(QString, gross);
    QFETCH(QString, tare);
    QTEST(VoicePrompt::spokenNet(gross, tare), "net");
}

void TstWeighingCalc::pieces_data()
{
    QTest::addColumn<QString>("changed"); // the field typed into
    QTest::addColumn<QString>("sampleWeight");
    QTest::addColumn<QString>("sampleCount");
    QTest::addColumn<QString>("pieceWeight");
    QTest::addColumn<QString>("goodsWeight");
    QTest::addColumn<QString>("goodsQty");
    QTest::addColumn<QString>("newPieceWeight");
    QTest::addColumn<QString>("newGoodsQty");
    // 500 / 50 = 10.00 per piece, then 2000 / 10 = 200 pieces.
    QTest::newRow("sample sets the piece weight and the quantity") << "sample" << "500" << "50" << "0" << "2000" << ""
                                                                   << "   10.00" << "     200";
    // An empty count counts as 1: 12.5 per piece, and 100 / 12.5 = 8 pieces.
    QTest::newRow("sample count empty counts as 1") << "sample" << "12.5" << "" << "" << "100" << "" << "   12.50" << "       8";
    // Without a sample weight, or with a zero count (next row), nothing changes.
    QTest::newRow("sample weight empty: nothing") << "sample" << "" << "10" << "5" << "100" << "" << "5" << "";
    QTest::newRow("sample count 0: nothing") << "sample" << "500" << "0" << "" << "100" << "" << "" << "";
    // A zero sample weight empties the piece weight, and the empty piece weight divides as 1,
    // giving 100 pieces.
    QTest::newRow("sample weight 0: an empty piece weight divides by 1") << "sample" << "0" << "5" << "" << "100" << ""
                                                                         << "" << "     100";
    // A zero goods weight keeps the existing quantity.
    QTest::newRow("sample with no goods weight: quantity kept") << "sample" << "500" << "50" << "" << "0" << "7"
                                                               << "   10.00" << "7";
    // A sample weight that is no number leaves both results alone.
    QTest::newRow("sample not a number") << "sample" << "5a" << "50" << "3" << "100" << "1" << "3" << "1";
    // A typed piece weight is kept as typed; 1000 / 2.5 = 400 pieces.
    QTest::newRow("piece weight typed") << "piece" << "" << "" << "2.5" << "1000" << "" << "2.5" << "     400";
    QTest::newRow("piece weight 0: quantity kept") << "piece" << "" << "" << "0" << "1000" << "9" << "0" << "9";
    QTest::newRow("goods weight, no piece weight") << "goods" << "" << "" << "" << "1000" << "3" << "" << "3";
    // 10 / 4 = 2.5, which rounds up to 3.
    QTest::newRow("goods weight, halves round up") << "goods" << "" << "" << "4" << "10" << "" << "4" << "       3";
    // A zero goods weight writes the quantity as an unpadded "0".
    QTest::newRow("goods weight 0: quantity 0") << "goods" << "" << "" << "4" << "0" << "5" << "4" << "0";
    // With a zero piece weight the quantity stays empty.
    QTest::newRow("goods weight, piece weight 0 after a reset") << "goods" << "" << "" << "0" << "100" << "" << "0" << "";
}

void TstWeighingCalc::pieces()
{
    QFETCH(QString, changed);
    TicketFields t;
    QFETCH(QString, sampleWeight);
    QFETCH(QString, sampleCount);
    QFETCH(QString, pieceWeight);
    QFETCH(QString, goodsWeight);
    QFETCH(QString, goodsQty);
    t.sampleWeight = sampleWeight;
    t.sampleCount = sampleCount;
    t.pieceWeight = pieceWeight;
    t.goodsWeight = goodsWeight;
    t.goodsQty = goodsQty;
    const Options o = options();
    if (changed == QLatin1String("sample"))
        PiecesFromSample(t, o);
    else if (changed == QLatin1String("piece"))
        PiecesFromPieceWeight(t, o);
    else
        PiecesFromGoodsWeight(t, o);
    QTEST(t.pieceWeight, "newPieceWeight");
    QTEST(t.goodsQty, "newGoodsQty");
    // The calculations never alter the sample weight or goods weight they read.
    QCOMPARE(t.sampleWeight, sampleWeight);
    QCOMPARE(t.goodsWeight, goodsWeight);
}

void TstWeighingCalc::emptyTicket_data()
{
    QTest::addColumn<QString>("plate");
    QTest::addColumn<QString>("gross");
    QTest::addColumn<QString>("tare");
    QTest::addColumn<bool>("empty");
    QTest::newRow("nothing") << "" << "" << "" << true;
    // Blanks around the values, and zeros written as " 0 " or "0.00", count as nothing.
    QTest::newRow("blanks and zeros") << "  " << " 0 " << "0.00" << true;
    QTest::newRow("a plate") << "京A12345" << "" << "" << false;
    QTest::newRow("a gross") << "" << "32000" << "" << false;
    // A tare alone, next to a zero gross, makes the ticket non-empty.
    QTest::newRow("a tare") << "" << "0" << "12000" << false;
    // Text that is no number counts as content here; rejecting it is left to the save's checks.
    QTest::newRow("a weight that is no number is left to the save's checks") << "" << "3x" << "" << false;
}

void TstWeighingCalc::emptyTicket()
{
    TicketFields t;
    QFETCH(QString, plate);
    QFETCH(QString, gross);
    QFETCH(QString, tare);
    t.plate = plate;
    t.gross = gross;
    t.tare = tare;
    QTEST(isEmptyTicket(t), "empty");
}

// Generates a main() without a GUI application, and the .moc include provides the meta-object code
// for this file's Q_OBJECT class.
QTEST_GUILESS_MAIN(TstWeighingCalc)
#include "tst_weighingcalc.moc"
