/*
 * Qt Test suite for the weighing screen Tfmweight_check_bf. Each test builds a Station, whose port
 * factory hands the screen fake serial channels and records them by port number. It then sets
 * globals such as ScaleMode, station options or rights before constructing the screen, and checks
 * controls, WeighingState, grid contents and which ports are open. ScriptedBoxes and
 * ScriptedScreens stand in for message boxes and dialogs, and VERIFY_BOXES closes each test by
 * checking the scripted boxes. Order matters throughout: options and rights are read at
 * construction, device ports, Timer4 and the ticket reset wait for show(), and closing stops the
 * ports.
 */
#include "platform/ini/inifile.h"
#include "tests/weylan/weighing/forms/screenstation.h"
#include "tests/testkit/boxes.h"
#include "tests/testkit/station.h"
#include "tests/testkit/testdb.h"
#include "tests/weylan/core/forms/corefixture.h"
#include "weylan/core/forms/unitbrush.h"
#include "weylan/core/forms/zhacx.h"
#include "weylan/core/mdpublic.h"
#include "weylan/core/unitdm.h"
#include "platform/db/datasetmodel.h"
#include "weylan/weighing/forms/openweighing.h"
#include "weylan/weighing/forms/weight_check_bf.h"
#include "weylan/weighing/weighingports.h"
#include "weylan/weighing/announcementoutbox.h"
#include "tests/testkit/fakeserial.h"
#include "tools/indicator-sim/indicatorframe.h"
#include "weylan/core/dmpas.h"
#include "platform/base/apppaths.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <memory>
#include <stdexcept>

using OptText = std::optional<QString>;
// Registers std::optional<QString> with the meta-type system so QTest data columns can carry it.
// This lets a row tell an option that is absent (empty optional) from one stored as an empty
// string, as the "price missing" and "price empty" rows do.
Q_DECLARE_METATYPE(OptText)

namespace {
using screentest::gridValue;
using screentest::kToday;

// The shared screen station with the program's own device side: all six ports named in the
// station record, each a fake serial line the test can look at.
struct Station : screentest::Station {
    // Indexed by port number 1 to 6, so slot 0 stays empty. QPointer turns null when a screen
    // deletes its channel along with itself, so open() reports a destroyed screen's ports as
    // closed instead of touching freed memory.
    std::array<QPointer<FakeSerialChannel>, 7> comm{};

    Station()
    {
        // When the base station could not be set up, nothing is configured; each test then stops
        // at its own ok() check.
        if (!ok())
            return;
        useStationDevices();
        // StationConfig is global and tests change it, for example the decimals of port 1.
        // Resetting it here keeps one test's port settings out of the next.
        StationConfig = TjlNodeStruct();
        // Ports is indexed by the port number itself, so the loop covers entries 1 to 6 and leaves
        // entry 0 untouched.
        for (int n = 1; n <= 6; ++n) {
            TjlPortStruct& p = StationConfig.Ports[size_t(n)];
            p.Port = QStringLiteral("COM%1").arg(n);
            p.Protocl = QStringLiteral("9600,None,8,1");
            p.TimeOut = QStringLiteral("50");
            p.ReadNum = 1;
            p.ReceiveNumber = 12;
            p.StartTag = 2;
            p.SpaceNumber = 1;
            p.ValidNumber = 6;
            p.Serial = true; // digits in order
        }
        // Every channel the screen creates is recorded under its port number, replacing the one
        // from any earlier screen. open() therefore always answers for the last screen built. The
        // lambda captures this, so the Station has to outlive the screens, which the tests ensure
        // by declaring it first.
        WeighingPorts::setDefaultFactory([this](int n, QObject* parent) {
            auto* c = new FakeSerialChannel(parent);
            comm[size_t(n)] = c;
            return c;
        });
    }
    // Port n of the last screen is open.
    bool open(int n) const { return comm[size_t(n)] && comm[size_t(n)]->isOpen(); }
};

// Looks up the named line edit on the screen and reports whether it can be typed into.
bool readOnly(const Tfmweight_check_bf& s, const char* name)
{
    return s.control<QLineEdit>(QString::fromLatin1(name))->isReadOnly();
}
}

// QtTest runs the private slots in the order they are declared; each slot ending in _data supplies
// the rows for the slot of the same name.
class TstWeightCheckBf : public QObject {
    Q_OBJECT
private slots:
    void controlsCarryTheirNames();
    void everyTicketTextHasItsOwnField();
    void oneAndTwoScales_data();
    void oneAndTwoScales();
    void optionsAtCreation_data();
    void optionsAtCreation();
    void rightsAtCreationAndShow_data();
    void rightsAtCreationAndShow();
    void todaysTicketsAndFilters();
    void findOpensTheConditionDialogOnTheList();
    void columnChooserOnTodaysList();
    void plateAndShiftLists();
    void showingLoadsSwitchesAndVoices();
    void failingScalePortDoesNotStopCreation();
    void closeQuestion_data();
    void closeQuestion();
    void openedModallyAndFreed();
    void readsTheScalesThroughItsPorts();
    void waitingAnnouncementsAreShownUntilDelivered();
    void weighingsWaitingForThePhotoDiskAreShown();
    void takeMarkIsACircleBesideTheScaleTaken();
    void panelsFollowTheMouse_data();
    void panelsFollowTheMouse();
};

void TstWeightCheckBf::controlsCarryTheirNames()
{
    Station st;
    QVERIFY2(st.db.ok(), qPrintable(st.db.error()));
    ScriptedBoxes boxes;
    // Set before construction because the screen reads the scale mode while it builds; two-scale
    // mode is chosen so every listed control is expected to exist.
    ScaleMode = QStringLiteral("2");
    Tfmweight_check_bf s(st.devices());
    QCOMPARE(s.objectName(), QStringLiteral("fmweight_check_bf"));
    QCOMPARE(s.windowTitle(), QStringLiteral("称重管理系统"));
    QStringList names;
    // The ToolButton numbers have gaps; only these numbers are required to exist.
    for (int i : {1, 3, 5, 6, 7, 8, 9, 11, 12, 14, 15, 19, 20, 21, 22})
        names << QStringLiteral("ToolButton%1").arg(i);
    // Each abbreviation must exist twice, once as the db_ field and once as its lb_ caption.
    for (const char* abbr : {"biahao", "maozhong", "pizhong", "jinzhong", "baozhuang", "lingkou", "jgzl", "jieshu",
                             "danjia", "jine", "yangben", "ybsl", "djzl", "hwzl", "hwsl", "yiewulaibi", "pinming",
                             "guige", "ghdw", "pihao", "ganghao", "howei", "thdw", "zxbz", "sohuyuan", "fahoyuan",
                             "jiashiyuan", "banchi", "beizu", "suifen", "zaze", "hanyu", "jiandu", "ninzen",
                             "ranwuhao", "jhdh"})
        names << QStringLiteral("db_") + QLatin1String(abbr) << QStringLiteral("lb_") + QLatin1String(abbr);
    for (int i = 1; i <= 10; ++i)
        names << QStringLiteral("db_by%1").arg(i) << QStringLiteral("lb_by%1").arg(i);
    for (int i = 6; i <= 13; ++i)
        names << QStringLiteral("Image%1").arg(i);
    names << "Edit39" << "Edit41" << "Edit42" << "CheckBox1" << "chk_print" << "suiPanel2" << "suiPanel3"
          << "ed_jhdh" << "ed_rwh" << "ed_jhsl" << "ed_ywc" << "ed_jwc" << "ed_sy" << "re_edit" << "rb_tq" << "rb_qzl"
          << "rb_qr" << "rb_qx" << "rb_zklb" << "sb_tqg" << "sb_thg" << "sb_lqg" << "sb_lhg" << "me_mx" << "p_sscx"
          << "suiDBGrid2" << "rb_all" << "rb_one" << "rb_two2" << "rb_xh" << "rb_sj" << "rb_ch" << "chk_px"
          << "suiPanel7" << "Edit14" << "suiPanel13" << "Edit17" << "lb_dw1" << "lb_dw2" << "Image" << "Image1"
          << "Image2" << "Image3" << "Image4" << "Image5" << "suiPanel5" << "suiPanel6" << "Button111" << "Button112"
          << "suiPanel4" << "bt_ch" << "bt_pinming" << "bt_jhdh" << "bt_pizhong" << "bt_djzl" << "bt_sohuyuan";
    for (const QString& n : names)
        QVERIFY2(s.control(n), qPrintable(n));
    // names are the keys of the stored layout: each names one control
    QSet<QString> seen;
    // Empty names and Qt's own "qt_" children are skipped. Any other repeated object name fails,
    // because the stored layout finds controls by name.
    for (QObject* o : s.findChildren<QObject*>()) {
        const QString n = o->objectName();
        if (n.isEmpty() || n.startsWith(QLatin1String("qt_")))
            continue;
        QVERIFY2(!seen.contains(n), qPrintable(QStringLiteral("two controls named ") + n));
        seen.insert(n);
    }
    for (const char* n : {"pm_mz", "pm_pz", "pm_qz", "pm_k", "PopupMenu1"})
        QVERIFY2(s.findChild<QMenu*>(QString::fromLatin1(n)), n);
    for (const char* n : {"Timer2", "Timer3", "Timer4"})
        QVERIFY2(s.findChild<QTimer*>(QString::fromLatin1(n)), n);
    // Timer4 is built with a 3000 ms interval but only starts on show(), which
    // showingLoadsSwitchesAndVoices checks. Timer2 already runs after construction.
    QCOMPARE(s.findChild<QTimer*>(QStringLiteral("Timer4"))->interval(), 3000);
    QVERIFY(s.findChild<QTimer*>(QStringLiteral("Timer2"))->isActive());
    QVERIFY(!s.findChild<QTimer*>(QStringLiteral("Timer4"))->isActive()); // not before it is shown
    QVERIFY(s.control(QStringLiteral("ToolButton7"))->isHidden());
    QVERIFY(s.control(QStringLiteral("Edit41"))->isHidden());
    QVERIFY(s.control(QStringLiteral("suiPanel4"))->isHidden());
    QVERIFY(s.control<QCheckBox>(QStringLiteral("CheckBox1"))->isChecked());
    // Edit14 is scale 1's weight display. It stays empty and read-only until an indicator frame
    // arrives, as readsTheScalesThroughItsPorts shows.
    QCOMPARE(s.Edit14()->text(), QString()); // no weight before the indicator gave one
    QVERIFY(s.Edit14()->isReadOnly());
    QCOMPARE(s.state().TakeState, TakeStep::Created);
    QCOMPARE(s.state().WeighingPhase, WeighPhase::First);
    QCOMPARE(s.control<QLineEdit>(QStringLiteral("Edit39"))->text(), QStringLiteral("张三"));
    VERIFY_BOXES(boxes);
}

void TstWeightCheckBf::everyTicketTextHasItsOwnField()
{
    Station st;
    QVERIFY2(st.db.ok(), qPrintable(st.db.error()));
    ScriptedBoxes boxes;
    Tfmweight_check_bf s(st.devices());
    // one text at a time: it comes back from the screen in its own member and nowhere else
    using Member = QString TicketFields::*;
    // Pointers to every plain text member of TicketFields, so the same round trip can be applied
    // to each member in turn.
    const Member members[] = {
        &TicketFields::gross,        &TicketFields::tare,         &TicketFields::net,          &TicketFields::packaging,
        &TicketFields::deduction,    &TicketFields::settlement,   &TicketFields::pieces,       &TicketFields::unitPrice,
        &TicketFields::amount,       &TicketFields::sampleWeight, &TicketFields::sampleCount,  &TicketFields::pieceWeight,
        &TicketFields::goodsWeight,  &TicketFields::goodsQty,     &TicketFields::moisture,     &TicketFields::oil,
        &TicketFields::impurity,     &TicketFields::addition,     &TicketFields::planNo,       &TicketFields::taskNo,
        &TicketFields::planQty,      &TicketFields::planDone,     &TicketFields::planWillDone, &TicketFields::planRemain,
        &TicketFields::plate,        &TicketFields::businessType, &TicketFields::goodsName,    &TicketFields::spec,
        &TicketFields::supplier,     &TicketFields::batch,        &TicketFields::receiver,     &TicketFields::remark,
        &TicketFields::standard,     &TicketFields::location,     &TicketFields::shift,        &TicketFields::steelNo,
        &TicketFields::supervisor,   &TicketFields::receivingClerk, &TicketFields::driver,     &TicketFields::shippingClerk,
    };
    const TicketFields empty;
    // Two tickets count as equal when every listed member and the whole spare array match.
    auto same = [&members](const TicketFields& a, const TicketFields& b) {
        for (Member m : members)
            if (a.*m != b.*m)
                return false;
        return a.spare == b.spare;
    };
    // Each pass first shows an empty ticket so the previous pass leaves nothing behind, then sets
    // a single member to "7" plus its index, e.g. index 0 gives gross "70" and index 12 gives
    // goodsWeight "712". The ticket read back must equal t exactly, so the text has to land in one
    // field that maps back to that member only.
    for (size_t i = 0; i < std::size(members); ++i) {
        s.showTicket(empty);
        TicketFields t;
        t.*members[i] = QStringLiteral("7%1").arg(i);
        s.showTicket(t);
        QVERIFY2(same(s.ticket(), t), qPrintable(QStringLiteral("member %1").arg(i)));
    }
    // The spare texts are checked the same way, and each must also appear in its own db_by field:
    // spare[0] holding "备用1" must show in db_by1.
    for (size_t i = 0; i < empty.spare.size(); ++i) {
        s.showTicket(empty);
        TicketFields t;
        t.spare[i] = QStringLiteral("备用%1").arg(i + 1);
        s.showTicket(t);
        QVERIFY2(same(s.ticket(), t), qPrintable(QStringLiteral("spare %1").arg(i + 1)));
        QCOMPARE(s.fieldText(QStringLiteral("db_by%1").arg(i + 1)), t.spare[i]);
    }
}

void TstWeightCheckBf::oneAndTwoScales_data()
{
    QTest::addColumn<QString>("mode");
    QTest::newRow("one scale") << "1";
    QTest::newRow("two scales") << "2";
}

void TstWeightCheckBf::oneAndTwoScales()
{
    QFETCH(QString, mode);
    Station st;
    QVERIFY2(st.db.ok(), qPrintable(st.db.error()));
    ScriptedBoxes boxes;
    ScaleMode = mode;
    // Every check below flips on this flag: port 2, panel 13 and the per-scale menus exist only in
    // two-scale mode.
    const bool two = mode == QLatin1String("2");
    Tfmweight_check_bf s(st.devices());
    QVERIFY(st.open(1));
    QCOMPARE(st.open(2), two); // scale 2 reads only in two-scale mode
    QCOMPARE(s.control(QStringLiteral("suiPanel13"))->isHidden(), !two);
    QVERIFY(!s.control(QStringLiteral("suiPanel7"))->isHidden());
    auto menu = [&](const char* n) { return s.findChild<QMenu*>(QString::fromLatin1(n)); };
    // In one-scale mode the weight captions and rb_qzl all share the empty pm_k menu. In two-scale
    // mode each gets its own menu, whose second entry picks scale 2.
    QCOMPARE(s.popupMenuOf(s.control(QStringLiteral("lb_maozhong"))), two ? menu("pm_mz") : menu("pm_k"));
    QCOMPARE(s.popupMenuOf(s.control(QStringLiteral("lb_pizhong"))), two ? menu("pm_pz") : menu("pm_k"));
    QCOMPARE(s.popupMenuOf(s.control(QStringLiteral("rb_qzl"))), two ? menu("pm_qz") : menu("pm_k"));
    QVERIFY(menu("pm_k")->actions().isEmpty());
    QCOMPARE(menu("pm_mz")->actions().size(), 2);
    QCOMPARE(menu("pm_mz")->actions().at(1)->text(), QStringLiteral("2#"));

    // 大屏 hides and shows the displays; scale 2's only with two scales
    s.show();
    // isVisible() is only meaningful once the window has really been exposed, so the toggle checks
    // wait for that.
    QVERIFY(QTest::qWaitForWindowExposed(&s));
    auto* big = s.control<QToolButton>(QStringLiteral("ToolButton14"));
    // ToolButton14 toggles the displays: the first click hides both panels, and the second brings
    // back panel 7 and panel 13 only in two-scale mode.
    big->click();
    QVERIFY(!s.control(QStringLiteral("suiPanel7"))->isVisible());
    QVERIFY(!s.control(QStringLiteral("suiPanel13"))->isVisible());
    big->click();
    QVERIFY(s.control(QStringLiteral("suiPanel7"))->isVisible());
    QCOMPARE(s.control(QStringLiteral("suiPanel13"))->isVisible(), two);
    VERIFY_BOXES(boxes);
}

void TstWeightCheckBf::optionsAtCreation_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<OptText>("stored");
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("expected");
    // Each row stores one option code (or leaves it out), and what names the part of the state to
    // check. For example, "ton" stores "2" under 0403 and expects 吨 both in WeightUnitText and on
    // all five unit labels, while "unit missing" falls back to kg.
    QTest::newRow("ton") << "0403" << OptText(QStringLiteral("2")) << "units" << "吨";
    QTest::newRow("kilogram") << "0403" << OptText(QStringLiteral("1")) << "units" << "kg";
    QTest::newRow("unit missing") << "0403" << OptText() << "units" << "kg";
    QTest::newRow("decimals") << "0404" << OptText(QStringLiteral("3")) << "decimals" << "3";
    // A value that is not a number is not taken over: "abc" gives the same "2" decimals as the
    // default.
    QTest::newRow("decimals damaged") << "0404" << OptText(QStringLiteral("abc")) << "decimals" << "2";
    QTest::newRow("one weighing") << "0406" << OptText(QStringLiteral("1")) << "mode" << "1";
    QTest::newRow("weighings missing") << "0406" << OptText() << "mode" << "2";
    QTest::newRow("keep") << "0409" << OptText(QStringLiteral("1")) << "keep" << "1";
    QTest::newRow("do not keep") << "0409" << OptText(QStringLiteral("2")) << "keep" << "2";
    QTest::newRow("price") << "6001" << OptText(QStringLiteral("3.5")) << "price" << "3.5";
    // An empty price and a missing price end differently: the empty one yields "0", the missing
    // one "2".
    QTest::newRow("price empty") << "6001" << OptText(QString()) << "price" << "0";
    QTest::newRow("price missing") << "6001" << OptText() << "price" << "2";
    QTest::newRow("print off") << "5110" << OptText(QStringLiteral("2")) << "print" << "0";
    QTest::newRow("print on") << "5110" << OptText(QStringLiteral("1")) << "print" << "1";
    QTest::newRow("print missing") << "5110" << OptText() << "print" << "1";
    // The stored template name is wrapped as Report/<name>.rmf under the station folder; without
    // the option the screen uses Report/过称单.rmf.
    QTest::newRow("template") << "0401" << OptText(QStringLiteral("过称单(竖式三联)")) << "template" << "Report/过称单(竖式三联).rmf";
    QTest::newRow("template missing") << "0401" << OptText() << "template" << "Report/过称单.rmf";
    QTest::newRow("customer") << "0302" << OptText(QStringLiteral("东方建材")) << "customer" << "东方建材";
}

void TstWeightCheckBf::optionsAtCreation()
{
    QFETCH(QString, code);
    QFETCH(OptText, stored);
    QFETCH(QString, what);
    QFETCH(QString, expected);
    Station st;
    QVERIFY2(st.db.ok(), qPrintable(st.db.error()));
    // The option has to be in place before construction, because the screen reads its options only
    // while it is being created.
    st.option(code, stored);
    ScriptedBoxes boxes;
    ScaleMode = QStringLiteral("2");
    Tfmweight_check_bf s(st.devices());
    const WeighingState& ws = s.state();
    if (what == QLatin1String("units")) {
        QCOMPARE(ws.WeightUnitText, expected);
        for (const char* l : {"lb_dw1", "lb_dw2", "lbdw_maozhong", "lbdw_jinzhong", "lbdw_jgzl"})
            QCOMPARE(s.control<QLabel>(QString::fromLatin1(l))->text(), expected);
    } else if (what == QLatin1String("decimals")) {
        QCOMPARE(ws.WeightDecimals, expected);
    } else if (what == QLatin1String("mode")) {
        QCOMPARE(stateText(ws.WeighingMode), expected);
    } else if (what == QLatin1String("keep")) {
        QCOMPARE(ws.KeepFields, expected);
    } else if (what == QLatin1String("price")) {
        QCOMPARE(ws.PricePerUnit, expected);
    } else if (what == QLatin1String("print")) {
        QCOMPARE(s.control<QCheckBox>(QStringLiteral("chk_print"))->isChecked(), expected == QLatin1String("1"));
    } else if (what == QLatin1String("template")) {
        QCOMPARE(ws.TicketTemplate, st.folder.path(expected));
    } else if (what == QLatin1String("customer")) {
        QCOMPARE(ws.CustomerName, expected);
    } else {
        // Catches a row whose what column matches none of the branches above, so a misspelt row
        // cannot pass unchecked.
        QFAIL("unknown check");
    }
    VERIFY_BOXES(boxes);
}

void TstWeightCheckBf::rightsAtCreationAndShow_data()
{
    QTest::addColumn<QStringList>("rights");
    QTest::addColumn<bool>("weightsTypedAtCreation");
    QTest::addColumn<bool>("priceTyped");
    QTest::addColumn<bool>("weightsTypedAfterShow");
    QTest::addColumn<bool>("deleteShown");
    // As the rows show, 101 makes the weights typeable at creation, 104 opens the unit price, 105
    // decides the weights after show(), and 107 or 108 shows the delete button. For example,
    // "price and edit" gives read-only weights at creation and typeable ones after show().
    QTest::newRow("none") << QStringList() << false << false << false << false;
    QTest::newRow("type weights only") << QStringList{"101"} << true << false << false << false;
    QTest::newRow("price and edit") << QStringList{"104", "105"} << false << true << true << false;
    QTest::newRow("all") << QStringList{"101", "104", "105", "107"} << true << true << true << true;
    // after the reset only 105 opens the weights; 106 changes nothing
    QTest::newRow("106 alone") << QStringList{"106"} << false << false << false << false;
    QTest::newRow("101 and 106 without 105") << QStringList{"101", "106"} << true << false << false << false;
    QTest::newRow("105 and 106") << QStringList{"105", "106"} << false << false << true << false;
    // 删除 serves 107 and 108 (unfinished tickets only)
    QTest::newRow("108 shows delete") << QStringList{"108"} << false << false << false << true;
}

void TstWeightCheckBf::rightsAtCreationAndShow()
{
    QFETCH(QStringList, rights);
    QFETCH(bool, weightsTypedAtCreation);
    QFETCH(bool, priceTyped);
    QFETCH(bool, weightsTypedAfterShow);
    QFETCH(bool, deleteShown);
    Station st;
    QVERIFY2(st.db.ok(), qPrintable(st.db.error()));
    // Rights are granted before construction because the screen applies them while it is being
    // built.
    for (const QString& r : rights)
        st.grant(r);
    ScriptedBoxes boxes;
    Tfmweight_check_bf s(st.devices());
    QCOMPARE(readOnly(s, "db_maozhong"), !weightsTypedAtCreation);
    QCOMPARE(readOnly(s, "db_pizhong"), !weightsTypedAtCreation);
    QCOMPARE(readOnly(s, "db_danjia"), !priceTyped);
    // showing resets the ticket: right 105 decides the weight fields from then on
    s.show();
    for (const char* f : {"db_maozhong", "db_pizhong", "db_baozhuang", "db_lingkou", "db_jinzhong", "db_jgzl"})
        QVERIFY2(readOnly(s, f) == !weightsTypedAfterShow, f);
    QCOMPARE(readOnly(s, "db_danjia"), !priceTyped);
    // ToolButton6 is the delete button of the rows above; it is hidden unless 107 or 108 was
    // granted.
    QCOMPARE(s.control(QStringLiteral("ToolButton6"))->isHidden(), !deleteShown);
    VERIFY_BOXES(boxes);
}

void TstWeightCheckBf::todaysTicketsAndFilters()
{
    Station st;
    QVERIFY2(st.db.ok(), qPrintable(st.db.error()));
    // One ticket from yesterday that is unfinished ("否"), and two from today, of which only 京A1 is
    // finished ("是").
    st.ticket(QStringLiteral("20240314000009"), QStringLiteral("2024-03-14"), QStringLiteral("京C9"), QStringLiteral("否"));
    st.ticket(QStringLiteral("20240315000001"), QStringLiteral("2024-03-15"), QStringLiteral("京B2"), QStringLiteral("否"));
    st.ticket(QStringLiteral("20240315000002"), QStringLiteral("2024-03-15"), QStringLiteral("京A1"), QStringLiteral("是"));
    ScriptedBoxes boxes;
    Tfmweight_check_bf s(st.devices());
    const DatasetModel* m = s.gridModel();
    // The screen leaves its table and sort field in these globals, and later tests read the sort
    // direction from CurOrderSuffix.
    QCOMPARE(CurTable, QStringLiteral("DICT_CZJL_first"));
    QCOMPARE(CurOrderField, QStringLiteral("流水号"));
    // today's tickets, newest first
    QCOMPARE(m->rowCount(), 2);
    QCOMPARE(gridValue(m, 0, QStringLiteral("磅单号")), QStringLiteral("20240315000002"));
    QCOMPARE(gridValue(m, 1, QStringLiteral("磅单号")), QStringLiteral("20240315000001"));
    QCOMPARE(gridValue(m, 0, QStringLiteral("车号")), QStringLiteral("京A1"));

    auto click = [&](const char* name) { s.control<QAbstractButton>(QString::fromLatin1(name))->click(); };
    // rb_one keeps today's unfinished tickets and rb_two2 the finished ones; rb_all brings back
    // both. Yesterday's ticket never shows.
    click("rb_one");
    QCOMPARE(m->rowCount(), 1);
    QCOMPARE(gridValue(m, 0, QStringLiteral("是否完成")), QStringLiteral("否"));
    click("rb_two2");
    QCOMPARE(m->rowCount(), 1);
    QCOMPARE(gridValue(m, 0, QStringLiteral("是否完成")), QStringLiteral("是"));
    click("rb_all");
    QCOMPARE(m->rowCount(), 2);
    // by plate: descending, then 升序 turns the same order round
    click("rb_ch");
    // With a descending sort by plate, 京B2 comes before 京A1. chk_px sets the suffix to "  ASC"
    // (with its two leading spaces) and puts 京A1 first.
    QCOMPARE(gridValue(m, 0, QStringLiteral("车号")), QStringLiteral("京B2"));
    click("chk_px");
    QCOMPARE(CurOrderSuffix, QStringLiteral("  ASC"));
    QCOMPARE(gridValue(m, 0, QStringLiteral("车号")), QStringLiteral("京A1"));
    QCOMPARE(m->rowCount(), 2);
    // 展开列表 goes back to today's list, newest first (the column chooser it opens is cancelled)
    ScriptedScreens screens;
    screens.then([](QDialog& d) { QCOMPARE(d.objectName(), QStringLiteral("fmbrush")); });
    click("rb_zklb");
    QCOMPARE(screens.shown(), 1);
    QCOMPARE(CurOrderSuffix, QStringLiteral("  DESC"));
    QCOMPARE(gridValue(m, 0, QStringLiteral("磅单号")), QStringLiteral("20240315000002"));
    VERIFY_BOXES(boxes);
}

namespace {
// Yesterday's unfinished ticket and today's two, one finished.
void threeTickets(const Station& st)
{
    st.ticket(QStringLiteral("20240314000009"), QStringLiteral("2024-03-14"), QStringLiteral("京C9"), QStringLiteral("否"));
    st.ticket(QStringLiteral("20240315000001"), QStringLiteral("2024-03-15"), QStringLiteral("京B2"), QStringLiteral("否"));
    st.ticket(QStringLiteral("20240315000002"), QStringLiteral("2024-03-15"), QStringLiteral("京A1"), QStringLiteral("是"));
}

// Collects the horizontal header text of every column, so the tests can check which columns the
// grid shows.
QStringList headers(const DatasetModel* m)
{
    QStringList h;
    for (int c = 0; c < m->columnCount(); ++c)
        h << m->headerData(c, Qt::Horizontal).toString();
    return h;
}
}

void TstWeightCheckBf::findOpensTheConditionDialogOnTheList()
{
    Station st;
    QVERIFY2(st.db.ok(), qPrintable(st.db.error()));
    threeTickets(st);
    ScriptedBoxes boxes;
    Tfmweight_check_bf s(st.devices());
    ScriptedScreens screens;
    // The handler only accepts a Tfmzhacx condition dialog. It ticks spt_mwc and clicks BitBtn2,
    // so the search runs on today's unfinished tickets.
    screens.then([](QDialog& d) {
        auto* q = qobject_cast<Tfmzhacx*>(&d);
        QVERIFY(q);
        q->spt_mwc->setChecked(true); // 没完成, weighed today (the dialog's first time range)
        QTest::mouseClick(q->BitBtn2, Qt::LeftButton);
    });
    s.control<QToolButton>(QStringLiteral("ToolButton11"))->click();
    QCOMPARE(screens.shown(), 1);
    QVERIFY(screens.unexpected().isEmpty());
    // the screen's grid shows what the dialog found over the screen's own table
    const DatasetModel* m = s.gridModel();
    // Only 京B2 is left: 京A1 is finished, and yesterday's 京C9 lies outside the dialog's first time
    // range.
    QCOMPARE(m->rowCount(), 1);
    QCOMPARE(gridValue(m, 0, QStringLiteral("车号")), QStringLiteral("京B2"));
    // The search marks the query as active and builds its SQL over DICT_CZJL_first, the screen's
    // own table.
    QCOMPARE(QueryActive, QStringLiteral("1"));
    QVERIFY(LastQuerySql.contains(QStringLiteral("DICT_CZJL_first")));

    // 取消 leaves the list as it is
    screens.then([](QDialog&) {});
    s.control<QToolButton>(QStringLiteral("ToolButton11"))->click();
    QCOMPARE(screens.shown(), 2);
    QCOMPARE(m->rowCount(), 1);
    VERIFY_BOXES(boxes);
}

void TstWeightCheckBf::columnChooserOnTodaysList()
{
    Station st;
    QVERIFY2(st.db.ok(), qPrintable(st.db.error()));
    threeTickets(st);
    ScriptedBoxes boxes;
    Tfmweight_check_bf s(st.devices());
    const DatasetModel* m = s.gridModel();
    // Sorting by plate first shows that the chooser does not inherit this order: inside the dialog
    // the order globals must be back to 流水号 and "  DESC".
    s.control<QAbstractButton>(QStringLiteral("rb_ch"))->click(); // the list sorted by plate
    QVERIFY(headers(m).contains(QStringLiteral("车号")));
    ScriptedScreens screens;
    QString listedTable;
    screens.then([&](QDialog& d) {
        auto* b = qobject_cast<Tfmbrush*>(&d);
        QVERIFY(b);
        // opened on today's list, newest first
        listedTable = CurTable;
        QCOMPARE(CurOrderField, QStringLiteral("流水号"));
        QCOMPARE(CurOrderSuffix, QStringLiteral("  DESC"));
        int plate = -1;
        // Column 1 of the chooser's grid holds the column names, so the row whose text is 车号 is
        // selected, switched off and the choice confirmed with btnOk.
        for (int r = 0; r < b->grid->rowCount(); ++r)
            if (b->grid->item(r, 1)->text() == QStringLiteral("车号"))
                plate = r;
        QVERIFY(plate >= 0);
        b->grid->selectRow(plate);
        b->toggleCurrent(); // 车号 hidden
        QTest::mouseClick(b->btnOk, Qt::LeftButton);
    });
    s.control<QToolButton>(QStringLiteral("ToolButton12"))->click();
    QCOMPARE(screens.shown(), 1);
    QVERIFY(screens.unexpected().isEmpty());
    QCOMPARE(listedTable, QStringLiteral("DICT_CZJL_first"));
    // the grid has the chosen columns at once
    QVERIFY(!headers(m).contains(QStringLiteral("车号")));
    QVERIFY(headers(m).contains(QStringLiteral("磅单号")));
    VERIFY_BOXES(boxes);
}

void TstWeightCheckBf::plateAndShiftLists()
{
    Station st;
    QVERIFY2(st.db.ok(), qPrintable(st.db.error()));
    ScriptedBoxes boxes;
    Tfmweight_check_bf s(st.devices());
    auto* plates = s.control<QComboBox>(QStringLiteral("db_biahao"));
    // The plate combo starts with 31 prefixes, including 京, and with nothing chosen. The shift
    // combo is filled from Dict_BanCi with three rows, 白班 first.
    QCOMPARE(plates->count(), 31);
    QVERIFY(plates->findText(QStringLiteral("京")) >= 0);
    QVERIFY(plates->currentText().isEmpty());
    auto* shifts = s.control<QComboBox>(QStringLiteral("db_banchi"));
    QCOMPARE(shifts->count(), 3);
    QCOMPARE(shifts->itemText(0), QStringLiteral("白班"));
    VERIFY_BOXES(boxes);

    // a list whose table fails stays empty and the screen still opens
    QVERIFY(st.db.exec(QStringLiteral("drop table Dict_BanCi")));
    Tfmweight_check_bf s2(st.devices());
    QCOMPARE(s2.control<QComboBox>(QStringLiteral("db_banchi"))->count(), 0);
    QCOMPARE(s2.control<QComboBox>(QStringLiteral("db_biahao"))->count(), 31);
    VERIFY_BOXES(boxes);
}

void TstWeightCheckBf::showingLoadsSwitchesAndVoices()
{
    Station st;
    QVERIFY2(st.db.ok(), qPrintable(st.db.error()));
    // Writes kh and hw under DB in LocPara.ini before construction. After show() the card reader
    // on port 3 and the infrared switch come out as "1", and keys left out of the file come out as
    // "0".
    TIniFile ini(st.folder.path(QStringLiteral("LocPara.ini")));
    ini.WriteString(QStringLiteral("DB"), QStringLiteral("kh"), QStringLiteral("1"));
    ini.WriteString(QStringLiteral("DB"), QStringLiteral("hw"), QStringLiteral("1"));
    ControlBox1On = QStringLiteral("1"); // not in the file: back to "0"
    // Voice row 3 gets new text and row 2 is deleted. After show() slot 3 carries the new text,
    // slot 2 keeps its earlier value because no row replaces it, and slot 1 comes from the table
    // unchanged.
    QVERIFY(st.db.exec(QStringLiteral("update dict_yysz set 语音文本='毛重#' where 语音使用顺序号='3'")));
    QVERIFY(st.db.exec(QStringLiteral("delete from dict_yysz where 语音使用顺序号='2'")));
    VoiceTexts[2] = QStringLiteral("上次的提示");
    ScriptedBoxes boxes;
    Tfmweight_check_bf s(st.devices());
    // State and fields set before show() so the checks below can see that showing resets them for
    // a new ticket.
    s.state().CurrentScaleNo = ScaleNo::Two;
    s.state().InfraredState1 = InfraredState::Invalid;
    s.setFieldText(QStringLiteral("db_biahao"), QStringLiteral("京A12345"));
    s.setFieldText(QStringLiteral("Edit42"), QStringLiteral("20240315000001"));
    QVERIFY(!st.open(3)); // device ports wait for the showing
    s.show();
    // card reader 1 (port 3) is switched on; the others are off
    QVERIFY(st.open(3));
    QVERIFY(!st.open(4));
    QVERIFY(!st.open(5));
    QVERIFY(!st.open(6));
    QCOMPARE(CardReader1On, QStringLiteral("1"));
    QCOMPARE(InfraredOn, QStringLiteral("1"));
    QCOMPARE(ControlBox1On, QStringLiteral("0"));
    QCOMPARE(CardReader2On, QStringLiteral("0"));
    QCOMPARE(VoiceTexts[3], QStringLiteral("毛重#"));
    QCOMPARE(VoiceTexts[2], QStringLiteral("上次的提示"));
    QCOMPARE(VoiceTexts[1], QStringLiteral("刷卡成功，请上磅"));
    QCOMPARE(s.state().CurrentScaleNo, ScaleNo::None);
    QCOMPARE(s.state().InfraredState1, InfraredState::Valid);
    QCOMPARE(s.state().BarrierState1, BarrierState::Unmoved);
    // the reset for a new ticket (keep option missing: ticked, so the weights go)
    QCOMPARE(s.fieldText(QStringLiteral("db_biahao")), QString());
    QCOMPARE(s.fieldText(QStringLiteral("Edit42")), QString());
    QCOMPARE(s.fieldText(QStringLiteral("db_hwzl")), QStringLiteral("0"));
    QVERIFY(s.control(QStringLiteral("Button111"))->isHidden());
    QVERIFY(s.control(QStringLiteral("Button112"))->isHidden());
    QVERIFY(s.findChild<QTimer*>(QStringLiteral("Timer4"))->isActive());
    VERIFY_BOXES(boxes);
}

void TstWeightCheckBf::failingScalePortDoesNotStopCreation()
{
    Station st;
    QVERIFY2(st.db.ok(), qPrintable(st.db.error()));
    st.option(QStringLiteral("0403"), QStringLiteral("2"));
    st.stationDevices = false;
    // With the station's own devices off, the fake scale ports fail to open with this message. The
    // box is expected, and creation continues: the unit option still gives 吨, and the operator
    // field and shift list are still filled.
    st.fakeDevices.failScalePorts = QStringLiteral("打开串口出错\r\n此串口不存在或被占用");
    ScriptedBoxes boxes;
    boxes.expect(QStringLiteral("打开串口出错\r\n此串口不存在或被占用"));
    Tfmweight_check_bf s(st.devices());
    VERIFY_BOXES(boxes);
    // the rest of the creation ran
    QCOMPARE(s.control<QLabel>(QStringLiteral("lb_dw1"))->text(), QStringLiteral("吨"));
    QCOMPARE(s.control<QLineEdit>(QStringLiteral("Edit39"))->text(), QStringLiteral("张三"));
    QCOMPARE(s.control<QComboBox>(QStringLiteral("db_banchi"))->count(), 3);
}

void TstWeightCheckBf::closeQuestion_data()
{
    QTest::addColumn<QString>("plate");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closes");
    // An answer of 0 means no box is expected: without a plate the screen closes without asking.
    QTest::newRow("no plate: no question") << "" << 0 << true;
    QTest::newRow("plate, Yes") << "京A12345" << int(Msg::Yes) << true;
    QTest::newRow("plate, No") << "京A12345" << int(Msg::No) << false;
}

void TstWeightCheckBf::closeQuestion()
{
    QFETCH(QString, plate);
    QFETCH(int, answer);
    QFETCH(bool, closes);
    Station st;
    QVERIFY2(st.db.ok(), qPrintable(st.db.error()));
    ScriptedBoxes boxes;
    // Held in a unique_ptr so the screen lives on after it is hidden and the port and timer checks
    // can run against it.
    auto s = std::make_unique<Tfmweight_check_bf>(st.devices());
    s->show();
    s->setFieldText(QStringLiteral("db_biahao"), plate);
    // The question has to be scripted before the click, because the click raises it at once.
    if (answer)
        boxes.expect(QStringLiteral("当前有未保存记录，你确定退出吗？"), answer);
    s->control<QToolButton>(QStringLiteral("ToolButton1"))->click();
    VERIFY_BOXES(boxes);
    QCOMPARE(!s->isVisible(), closes);
    // A closed screen has stopped port 1 and Timer4. A refused close keeps both, together with the
    // plate that was typed.
    if (closes) {
        QVERIFY(!st.open(1));
        QVERIFY(!s->findChild<QTimer*>(QStringLiteral("Timer4"))->isActive());
    } else {
        // the scales go on reading while the screen stays open
        QVERIFY(st.open(1));
        QCOMPARE(s->fieldText(QStringLiteral("db_biahao")), plate);
    }
    // the window's close box asks the same
    if (!closes) {
        // Closing through the window's close box raises the same question; answering Yes hides the
        // screen and closes port 1.
        boxes.expect(QStringLiteral("当前有未保存记录，你确定退出吗？"), Msg::Yes);
        s->close();
        VERIFY_BOXES(boxes);
        QVERIFY(!s->isVisible());
        QVERIFY(!st.open(1));
    }
}

void TstWeightCheckBf::openedModallyAndFreed()
{
    Station st;
    QVERIFY2(st.db.ok(), qPrintable(st.db.error()));
    ScriptedBoxes boxes;
    bool wasModal = false, wasMaximised = false;
    QPointer<Tfmweight_check_bf> screen;
    // OpenWeighingScreen only returns once its modal window closes. A zero-delay timer runs inside
    // that window's event loop, records whether the active modal widget is this screen, modal and
    // maximised, and closes it so the call returns.
    QTimer::singleShot(0, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        screen = qobject_cast<Tfmweight_check_bf*>(modal);
        if (screen) {
            wasModal = screen->isModal();
            wasMaximised = screen->windowState() & Qt::WindowMaximized;
        }
        if (modal)
            modal->close();
    });
    OpenWeighingScreen(st.devices());
    QVERIFY(wasModal);
    QVERIFY(wasMaximised);
    // freed when it closed
    QVERIFY(screen.isNull());
    VERIFY_BOXES(boxes);
}

void TstWeightCheckBf::readsTheScalesThroughItsPorts()
{
    Station st;
    QVERIFY2(st.db.ok(), qPrintable(st.db.error()));
    // a two-scale station, both indicators sending STX-framed ASCII
    ScaleMode = QStringLiteral("2");
    // Set after the Station constructor, which resets StationConfig; decimals 0 on port 1 match
    // the indicator frames below.
    StationConfig.Ports[1].Decimal = 0;
    ScriptedBoxes boxes;
    {
        Tfmweight_check_bf s(st.devices());
        s.show();
        QVERIFY(st.open(1));
        QVERIFY(st.open(2));
        IndicatorFormat f;
        f.decimals = 0;
        QByteArray stream;
        // Six frames of the same weight make one delivery. Three deliveries are needed before the
        // first reading reaches Edit14 for scale 1, and likewise Edit17 for scale 2.
        for (int i = 0; i < 6; ++i)
            stream += IndicatorFrames::frame(f, 32040);
        // the first reading of an indicator takes three windows
        for (int window = 0; window < 3; ++window)
            st.comm[1]->deliverStream(stream);
        QCOMPARE(s.Edit14()->text().trimmed(), QStringLiteral("32040"));
        stream.clear();
        for (int i = 0; i < 6; ++i)
            stream += IndicatorFrames::frame(f, 15500);
        for (int window = 0; window < 3; ++window)
            st.comm[2]->deliverStream(stream);
        QCOMPARE(s.Edit17()->text().trimmed(), QStringLiteral("15500"));
        // closing stops every port
        s.control<QToolButton>(QStringLiteral("ToolButton1"))->click();
        for (int n = 1; n <= 6; ++n)
            QVERIFY2(!st.open(n), qPrintable(QString::number(n)));
    }
    VERIFY_BOXES(boxes);
}

// The hand-off file is away: a weighing left over from before and the one just saved wait, and
// the status bar says so from the save on; once the file is back the screen's timer announces
// both and the notice goes.
void TstWeightCheckBf::waitingAnnouncementsAreShownUntilDelivered()
{
    Station st;
    QVERIFY2(st.ok(), qPrintable(st.error()));
    ScriptedBoxes boxes;
    // A leftover outbox row for this station, so two announcements are waiting once a ticket is
    // saved.
    QVERIFY(st.db.exec(QStringLiteral("insert into announce_outbox(SN, Station) values ('202403140000071', '%1')")
                           .arg(AnnouncementOutbox::thisStation())));
    const QString file = st.handoff.file();
    // With the hand-off file renamed, every delivery fails until it is renamed back.
    QVERIFY(QFile::rename(file, file + QStringLiteral(".away")));
    Tfmweight_check_bf s(st.devices());
    auto* bar = s.control<QStatusBar>(QStringLiteral("AnnounceStatus"));
    auto* timer = s.findChild<QTimer*>(QStringLiteral("AnnounceTimer"));
    QVERIFY(bar && timer);
    QVERIFY(timer->isActive());
    QCOMPARE(bar->currentMessage(), QString());

    s.state().WeighingPhase = WeighPhase::First;
    s.setFieldText(QStringLiteral("db_biahao"), QStringLiteral("京A12345"));
    s.setFieldText(QStringLiteral("db_maozhong"), QStringLiteral("32000"));
    TicketSave::Outcome saved;
    QVERIFY(s.SaveTicket(&saved));
    QVERIFY2(bar->currentMessage().startsWith(QStringLiteral("有 2 次称重尚未通知视频抓拍")), qPrintable(bar->currentMessage()));
    QVERIFY2(bar->currentMessage().contains(QStringLiteral("202403140000071")), qPrintable(bar->currentMessage()));

    // a failing delivery is tried less often, never given up
    QVERIFY(QMetaObject::invokeMethod(timer, "timeout"));
    QVERIFY(timer->interval() > Tfmweight_check_bf::AnnounceInterval);
    QVERIFY(bar->currentMessage().startsWith(QStringLiteral("有 2 次称重")));

    QVERIFY(QFile::rename(file + QStringLiteral(".away"), file));
    QVERIFY(QMetaObject::invokeMethod(timer, "timeout"));
    QCOMPARE(bar->currentMessage(), QString());
    QCOMPARE(timer->interval(), Tfmweight_check_bf::AnnounceInterval);
    QCOMPARE(st.handoff.count(QStringLiteral("tab_curbangdan"), QStringLiteral("SN='202403140000071'")), 1);
    // Both announcements reached the hand-off table, once each. The new one's SN is the saved
    // ticket number with "1" appended, and the outbox is empty afterwards.
    QCOMPARE(st.handoff.count(QStringLiteral("tab_curbangdan"), QStringLiteral("SN='%1'").arg(saved.ticketNo + QStringLiteral("1"))), 1);
    QCOMPARE(st.db.count(AnnouncementOutbox::kTable), 0);
    VERIFY_BOXES(boxes);
}

// The photo folder's disk is full: the weighing just saved is announced and waits for its
// photos; the screen's status bar says so beside the announcements until there is room.
void TstWeightCheckBf::weighingsWaitingForThePhotoDiskAreShown()
{
    Station st;
    QVERIFY2(st.ok(), qPrintable(st.error()));
    ScriptedBoxes boxes;
    const QString photo = AppPaths::file(QStringLiteral("Photo"));
    QVERIFY(QDir().mkpath(photo));
    qint64 photoFree = 0;
    // PhotoDiskFree reports photoFree as the free space of the photo disk. It keeps a reference to
    // the variable, so changing it later changes what the screen sees. At 0 bytes the label
    // already warns at creation.
    PhotoDiskFree disks(photoFree);
    Tfmweight_check_bf s(st.devices());
    auto* status = s.findChild<QLabel*>(QStringLiteral("lb_diskstatus"));
    auto* timer = s.findChild<QTimer*>(QStringLiteral("AnnounceTimer"));
    QVERIFY(status && timer);
    QCOMPARE(status->text(), QStringLiteral("磁盘将满：照片文件夹（%1）所在的磁盘只剩 0 MB").arg(photo));
    s.state().WeighingPhase = WeighPhase::First;
    s.setFieldText(QStringLiteral("db_biahao"), QStringLiteral("京A12345"));
    s.setFieldText(QStringLiteral("db_maozhong"), QStringLiteral("32000"));
    TicketSave::Outcome saved;
    QVERIFY(s.SaveTicket(&saved));
    QVERIFY(QMetaObject::invokeMethod(timer, "timeout"));
    // After a save and one timer run, the waiting count comes before the existing disk warning,
    // separated by "；".
    QCOMPARE(status->text(), QStringLiteral("1 次称重等待拍照：照片文件夹所在的磁盘已满（%1）；磁盘将满：照片文件夹（%1）所在的磁盘只剩 0 MB")
                                 .arg(photo));
    QVERIFY(status->isVisibleTo(&s));
    // room again, the companion has photographed it
    photoFree = qint64(5) << 30;
    // Removing the hand-off rows stands for the companion having taken the photos; on the next
    // timer run the label empties and is hidden.
    QVERIFY(st.handoff.exec(QStringLiteral("delete from tab_curbangdan where SN <> '0'")));
    QVERIFY(QMetaObject::invokeMethod(timer, "timeout"));
    QCOMPARE(status->text(), QString());
    QVERIFY(!status->isVisibleTo(&s));
    VERIFY_BOXES(boxes);
}

// Two scales: the weight taken from scale 2 through its menu marks "2#" with a red circle and
// "1#" with one in the highlight-text colour; the corners of a mark stay clear. Choosing the
// scale puts the vehicle on its lane.
void TstWeightCheckBf::takeMarkIsACircleBesideTheScaleTaken()
{
    Station st;
    QVERIFY2(st.db.ok(), qPrintable(st.db.error()));
    st.useFakePorts();
    ScaleMode = QStringLiteral("2");
    ScriptedBoxes boxes;
    Tfmweight_check_bf s(st.devices());
    s.show();
    // Scale 2's indicator shows 15500. The pm_qz_2 action takes that reading into the gross weight
    // and makes scale 2 the current scale.
    st.indicatorShows(2, 15500);
    s.findChild<QAction*>(QStringLiteral("pm_qz_2"))->trigger();
    VERIFY_BOXES(boxes);
    QCOMPARE(s.fieldText(QStringLiteral("db_maozhong")).toDouble(), 15500.0);
    QCOMPARE(s.state().CurrentScaleNo, ScaleNo::Two);
    // Reads one pixel of a mark label's pixmap; (8, 8) lies inside the circle, while the four
    // corners (1 or 14 on each axis) must be fully transparent.
    const auto at = [&s](const char* mark, int x, int y) {
        return s.control<QLabel>(QString::fromLatin1(mark))->pixmap().toImage().pixelColor(x, y);
    };
    QCOMPARE(at("Image5", 8, 8), QColor(Qt::red));
    QCOMPARE(at("Image4", 8, 8), s.palette().color(QPalette::HighlightedText));
    for (const char* mark : {"Image4", "Image5"})
        for (const QPoint corner : {QPoint(1, 1), QPoint(14, 1), QPoint(1, 14), QPoint(14, 14)})
            QCOMPARE(at(mark, corner.x(), corner.y()).alpha(), 0);
    // ScaleMode is global, so it goes back to one scale for the tests that follow.
    ScaleMode = QStringLiteral("1");
}

void TstWeightCheckBf::panelsFollowTheMouse_data()
{
    QTest::addColumn<QString>("panel");
    QTest::addColumn<bool>("moves");
    // Both display and photo panels follow the mouse, while panel 2 with the ticket must stay
    // where it is.
    QTest::newRow("weight display of scale 1") << "suiPanel7" << true;
    QTest::newRow("photos of the second weighing") << "suiPanel6" << true;
    QTest::newRow("the ticket stays") << "suiPanel2" << false;
}

// A panel pressed with the left button follows the mouse until it is released.
void TstWeightCheckBf::panelsFollowTheMouse()
{
    QFETCH(QString, panel);
    QFETCH(bool, moves);
    Station st;
    QVERIFY2(st.db.ok(), qPrintable(st.db.error()));
    ScriptedBoxes boxes;
    Tfmweight_check_bf s(st.devices());
    s.show();
    QWidget* w = s.control(panel);
    const QPoint was = w->pos();
    const QPoint at(20, 10);
    // The move event carries the left button as held and a global position mapped from the panel's
    // current place, as a real mouse over a moving panel would.
    auto moveTo = [&](const QPoint& local) {
        // the panel moves under the mouse: the event says where the mouse is on the screen
        QMouseEvent move(QEvent::MouseMove, QPointF(local), QPointF(w->mapToGlobal(local)), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(w, &move);
    };
    QTest::mousePress(w, Qt::LeftButton, {}, at);
    // Traced: pressed at (20, 10), moving to local (50, 22) shifts the panel by (30, 12). The next
    // move, to local (25, 15), is mapped from the new position, so its global point lies (35, 17)
    // from the press and the panel ends at was + (35, 17).
    moveTo(at + QPoint(30, 12));
    QCOMPARE(w->pos(), moves ? was + QPoint(30, 12) : was);
    moveTo(at + QPoint(5, 5));
    const QPoint dropped = w->pos();
    QCOMPARE(dropped, moves ? was + QPoint(35, 17) : was);
    QTest::mouseRelease(w, Qt::LeftButton, {}, at + QPoint(5, 5));
    // After the release a further move leaves the panel where it was dropped.
    moveTo(at + QPoint(40, 40));  // released: the mouse goes on alone
    QCOMPARE(w->pos(), dropped);
    VERIFY_BOXES(boxes);
}

QTEST_MAIN(TstWeightCheckBf)
#include "tst_weight_check_bf.moc"
