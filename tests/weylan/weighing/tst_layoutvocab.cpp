// The layout vocabulary of both stores: what an entry asks of a control.
#include "weylan/weighing/layout/layoutvocab.h"

#include <QtTest>

using namespace Layout;

namespace {
// Turns UTF-8 literal pairs into Entry values, keeping their order. Order matters because the
// table store lets the first 可视 row decide and the last row of any other key stand.
QList<Entry> entries(std::initializer_list<std::pair<const char*, const char*>> l)
{
    QList<Entry> out;
    for (const auto& [k, v] : l)
        out.append({QString::fromUtf8(k), QString::fromUtf8(v)});
    return out;
}

// Always reads as control lb_pizhong. That name appears in problem texts, as checked in
// aBadNumberIsSkippedAndNamed.
ControlLayout read(Store s, const QList<Entry>& e, QList<Problem>* problems = nullptr)
{
    return s == Store::Ini ? fromIni(QStringLiteral("lb_pizhong"), e, problems) : fromTable(QStringLiteral("lb_pizhong"), e, problems);
}

// The layout expected after 可视=true alone: show is set and every other field stays unset.
ControlLayout shown()
{
    ControlLayout l;
    l.show = true;
    return l;
}
}

class TestLayoutVocab : public QObject {
    Q_OBJECT
private slots:
    void entriesOfEachStore_data();
    void entriesOfEachStore();
    void coloursReadTheSameInBothForms_data();
    void coloursReadTheSameInBothForms();
    void aBadNumberIsSkippedAndNamed();
    void numbersAndFlags();
};

// Each row gives a store (as an int, cast back with Store), the entries and the whole
// ControlLayout expected. untouched is a default layout, meaning the entries change nothing.
void TestLayoutVocab::entriesOfEachStore_data()
{
    QTest::addColumn<int>("store");
    QTest::addColumn<QList<Entry>>("in");
    QTest::addColumn<ControlLayout>("expected");
    const int ini = int(Store::Ini), table = int(Store::Table);
    ControlLayout hidden;
    hidden.hide = true;
    ControlLayout untouched;

    // In the ini store, a missing section, a missing 可视 or 可视=false hides the control. Other text,
    // even True, changes nothing, and only exact true shows it. In these rows other keys such as
    // 左边距 are not applied. The table store does nothing without a 可视 row and lets its first 可视 row
    // decide.
    QTest::newRow("ini: no section hides") << ini << QList<Entry>{} << hidden;
    QTest::newRow("ini: 可视=false hides") << ini << entries({{"可视", "false"}, {"左边距", "5"}}) << hidden;
    QTest::newRow("ini: section without 可视 hides") << ini << entries({{"左边距", "5"}}) << hidden;
    QTest::newRow("ini: 可视 other text leaves") << ini << entries({{"可视", "True"}, {"左边距", "5"}}) << untouched;
    QTest::newRow("ini: only 可视=true keeps the rest as designed") << ini << entries({{"可视", "true"}}) << shown();
    QTest::newRow("table: no 可视 row leaves") << table << entries({{"左边距", "5"}}) << untouched;
    QTest::newRow("table: first 可视 row decides") << table << entries({{"可视", "false"}, {"可视", "true"}}) << hidden;
    QTest::newRow("table: only 可视=true keeps the rest") << table << entries({{"可视", "true"}}) << shown();

    // The same 标题=--- is ignored by the ini store and set by the table store. c can be changed
    // between the two rows because each row keeps its own copy of the value streamed into it.
    ControlLayout c = shown();
    QTest::newRow("ini: 标题=--- leaves the caption") << ini << entries({{"可视", "true"}, {"标题", "---"}}) << c;
    c.caption = QStringLiteral("---");
    QTest::newRow("table: 标题=--- sets it") << table << entries({{"可视", "true"}, {"标题", "---"}}) << c;

    // Each 字体类型 code is expected to give the same FontStyle in both stores; the flags are listed
    // in FontStyle's own field order.
    struct Style {
        const char* code;
        FontStyle style;
    } styles[] = {
        {"1828304897", {true, false, false, false}},
        {"2", {false, true, false, false}},
        {"256", {false, false, false, false}},
        {"12", {false, false, true, true}},
    };
    for (const Style& s : styles) {
        ControlLayout f = shown();
        f.fontStyle = s.style;
        for (int st : {ini, table})
            QTest::addRow("%s: 字体类型=%s", st == ini ? "ini" : "table", s.code) << st << entries({{"可视", "true"}, {"字体类型", s.code}}) << f;
    }

    // Exact true sets 透明 in both stores. false clears it only in the table store, and 1 changes
    // nothing in either.
    ControlLayout t = shown();
    QTest::newRow("ini: 透明=false leaves") << ini << entries({{"可视", "true"}, {"透明", "false"}}) << t;
    QTest::newRow("ini: 透明=1 leaves") << ini << entries({{"可视", "true"}, {"透明", "1"}}) << t;
    QTest::newRow("table: 透明=1 leaves") << table << entries({{"可视", "true"}, {"透明", "1"}}) << t;
    t.transparent = false;
    QTest::newRow("table: 透明=false clears") << table << entries({{"可视", "true"}, {"透明", "false"}}) << t;
    t.transparent = true;
    for (int st : {ini, table})
        QTest::addRow("%s: 透明=true sets", st == ini ? "ini" : "table") << st << entries({{"可视", "true"}, {"透明", "true"}}) << t;

    // The loop rows use a separately built layout with only enabled set, showing that a missing 只读
    // leaves readOnly unset. ro itself is used only after readOnly is cleared.
    ControlLayout ro = shown();
    for (int st : {ini, table})
        QTest::addRow("%s: 只读 absent keeps the designed state", st == ini ? "ini" : "table")
            << st << entries({{"可视", "true"}, {"可用", "true"}}) << [] { ControlLayout l = shown(); l.enabled = true; return l; }();
    ro.readOnly = false;
    QTest::newRow("table: 只读=false read") << table << entries({{"可视", "true"}, {"只读", "false"}}) << ro;

    // Every ini key in one section. 字体及颜色 255 is expected as Colour{false, 0, 255, 0, 0} and 填允颜色
    // $8000000F as Colour{true, 15, 0, 0, 0}.
    ControlLayout all = shown();
    all.caption = QStringLiteral("皮 重");
    all.left = 10;
    all.top = 20;
    all.height = 24;
    all.width = 80;
    all.fontName = QStringLiteral("宋体");
    all.fontSize = 15;
    all.fontColor = Colour{false, 0, 255, 0, 0};
    all.color = Colour{true, 15, 0, 0, 0};
    all.enabled = false;
    QTest::newRow("ini: every key") << ini
                                    << entries({{"可视", "true"}, {"标题", "皮 重"}, {"左边距", "10"}, {"上边距", "20"},
                                                {"高度", "24"}, {"宽度", "80"}, {"字体名称", "宋体"}, {"字体大小", "15"},
                                                {"字体及颜色", "255"}, {"填允颜色", "$8000000F"}, {"可用", "false"}})
                                    << all;
    // Unlike 可视, where the first row wins, a repeated ordinary property takes its last row: 左边距 10
    // then 30 gives 30.
    ControlLayout last = shown();
    last.left = 30;
    QTest::newRow("table: the last row of a property stands") << table << entries({{"可视", "true"}, {"左边距", "10"}, {"左边距", "30"}}) << last;
}

// Compares field by field before the whole operator==, so a failure names the differing field.
// Every row must also report no problems.
void TestLayoutVocab::entriesOfEachStore()
{
    QFETCH(int, store);
    QFETCH(QList<Entry>, in);
    QFETCH(ControlLayout, expected);
    QList<Problem> problems;
    const ControlLayout got = read(Store(store), in, &problems);
    QVERIFY(problems.isEmpty());
    QCOMPARE(got.hide, expected.hide);
    QCOMPARE(got.show, expected.show);
    QCOMPARE(got.caption, expected.caption);
    QCOMPARE(got.left, expected.left);
    QCOMPARE(got.width, expected.width);
    QCOMPARE(got.fontSize, expected.fontSize);
    QVERIFY(got.fontStyle == expected.fontStyle);
    QVERIFY(got.fontColor == expected.fontColor);
    QVERIFY(got.color == expected.color);
    QCOMPARE(got.transparent, expected.transparent);
    QCOMPARE(got.readOnly, expected.readOnly);
    QCOMPARE(got.enabled, expected.enabled);
    QVERIFY(got == expected);
}

// Each row pairs a decimal text and a $-hex text of one 32-bit value. For example, $80000008 read
// as a signed 32-bit number is -2147483640, and $FF00 is 65280.
void TestLayoutVocab::coloursReadTheSameInBothForms_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::newRow("window text") << "-2147483640" << "$80000008";
    QTest::newRow("button face") << "-2147483633" << "$8000000F";
    QTest::newRow("red") << "255" << "$000000FF";
    QTest::newRow("blue, lower-case digits") << "16711680" << "$00ff0000";
    QTest::newRow("short hex") << "65280" << "$FF00";
}

void TestLayoutVocab::coloursReadTheSameInBothForms()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    // Both colour keys get the same text, so within one read they must agree, and across the two
    // reads the two notations must give the same Colour.
    for (Store s : {Store::Ini, Store::Table}) {
        const ControlLayout x = read(s, {{QStringLiteral("可视"), QStringLiteral("true")}, {QStringLiteral("填允颜色"), a}, {QStringLiteral("字体及颜色"), a}});
        const ControlLayout y = read(s, {{QStringLiteral("可视"), QStringLiteral("true")}, {QStringLiteral("填允颜色"), b}, {QStringLiteral("字体及颜色"), b}});
        QVERIFY(x.color.has_value());
        QVERIFY(x.color == y.color);
        QVERIFY(x.fontColor == y.fontColor);
        QVERIFY(x.color == x.fontColor);
    }
    // and what the designer writes reads back as the same number
    const std::int32_t n = *parseInt(a);
    QCOMPARE(parseInt(hexText(n)), std::optional<std::int32_t>(n));
    QCOMPARE(colourValue(colourOf(255).r, colourOf(255).g, colourOf(255).b), 255);
}

// A non-numeric 宽度 and a fractional 字体大小 are each skipped with one Problem, in entry order, while
// the valid keys around them still apply.
void TestLayoutVocab::aBadNumberIsSkippedAndNamed()
{
    for (Store s : {Store::Ini, Store::Table}) {
        QList<Problem> problems;
        const ControlLayout l = read(s, entries({{"可视", "true"}, {"宽度", "abc"}, {"左边距", "12"}, {"字体大小", "1.5"}, {"可用", "false"}}), &problems);
        QVERIFY(!l.width);
        QCOMPARE(l.left, std::optional<int>(12));
        QVERIFY(!l.fontSize);
        QCOMPARE(l.enabled, std::optional<bool>(false));
        QCOMPARE(problems.size(), 2);
        QCOMPARE(problems[0].text(), storeName(s) + QStringLiteral("：控件 lb_pizhong 的“宽度”取值“abc”不是有效的数字，已跳过"));
        QCOMPARE(problems[1].key, Key::FontSize);
    }
    // The message is a heading followed by one line per problem, and the table store is named
    // dict_sx in the text.
    QCOMPARE(problemsMessage({{QStringLiteral("db_jine"), Key::Top, Store::Table, QStringLiteral("x")}}),
             QStringLiteral("界面布局中有无效的取值，已跳过（其余布局已应用）：\ndict_sx：控件 db_jine 的“上边距”取值“x”不是有效的数字，已跳过"));
}

// parseInt accepts the full signed 32-bit decimal range and up to eight hex digits after $, which
// wrap to negative ($FFFFFFFF is -1). Out-of-range values, a bare $ and empty text give nullopt.
void TestLayoutVocab::numbersAndFlags()
{
    QCOMPARE(parseInt(QStringLiteral("-2147483648")), std::optional<std::int32_t>(INT32_MIN));
    QCOMPARE(parseInt(QStringLiteral("2147483648")), std::nullopt);
    QCOMPARE(parseInt(QStringLiteral("$FFFFFFFF")), std::optional<std::int32_t>(-1));
    QCOMPARE(parseInt(QStringLiteral("$100000000")), std::nullopt);
    QCOMPARE(parseInt(QStringLiteral("$")), std::nullopt);
    QCOMPARE(parseInt(QStringLiteral("")), std::nullopt);
    QCOMPARE(hexText(-2147483633), QStringLiteral("$8000000F"));
    QCOMPARE(hexText(0xEFEFEF), QStringLiteral("$00EFEFEF"));
    // parseFlag rejects other spellings: both TRUE and 1 give nullopt.
    QCOMPARE(parseFlag(QStringLiteral("TRUE")), std::nullopt);
    QCOMPARE(parseFlag(QStringLiteral("1")), std::nullopt);
    // valueFits checks a value against its key's kind: a numeric key takes $-hex but not words,
    // while a caption takes any text.
    QVERIFY(valueFits(Key::Width, QStringLiteral("$10")));
    QVERIFY(!valueFits(Key::Width, QStringLiteral("ten")));
    QVERIFY(valueFits(Key::Caption, QStringLiteral("ten")));
    // All four style flags set give code 15.
    QCOMPARE(fontStyleCode({true, true, true, true}), 15);
    // keyText and keyOf must undo each other for every key, and there must be exactly 14 keys.
    for (Key k : allKeys())
        QCOMPARE(keyOf(keyText(k)), std::optional<Key>(k));
    QCOMPARE(allKeys().size(), 14);
}

QTEST_GUILESS_MAIN(TestLayoutVocab)
#include "tst_layoutvocab.moc"
