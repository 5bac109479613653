/*
 * Tests the packaging screens, each a TPackScreen built from one PackDescription, against a
 * CoreFixture database that init builds fresh for every test and cleanup drops. The data-driven
 * tests carry a formClass column, and desc() turns it into the description. valueFor decides what
 * is typed; fill types it, rowOf turns the same values into the SQL condition the saved row must
 * meet, and gridRow finds it in the list, so all three move together when valueFor changes. Saves
 * go through the ToolButton8 click, and message boxes through ScriptedBoxes, whose expected texts
 * and answers VERIFY_BOXES checks. The remaining tests build one member by form class and compare
 * its behaviour with the table contents.
 */
#include "platform/ui/datagrid.h"
#include "platform/ui/wnnumberedit.h"
#include "tests/weylan/core/forms/corefixture.h"
#include "weylan/core/mdpublic.h"
#include "weylan/core/forms/unitfrmlogin.h"
#include "weylan/core/forms/unitfrmmain.h"
#include "weylan/packaging/screens/forms/packscreen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QtTest>

using Kind = PackDescription::Kind;

// The packaging screens: the family's cases over all fourteen members, then what single members
// do of their own (scans, delivery-note values, switches, the date window, the combined query).
class TstPackScreens : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void members_data();
    void addChangeDelete();
    // Shares the member table, so every one of the fourteen descriptions runs the add, change and
    // delete cycle.
    void addChangeDelete_data() { members_data(); }
    void duplicateKeyRefused_data();
    void duplicateKeyRefused();
    void sweepScans();
    void sweepFailedSaveKeepsTheScan();
    void sweepCountFollowsTheTable();
    void recheckScans();
    void deliveryNoteLines();
    void switches();
    void dateWindow();
    void combinedQueryThroughTheHook();
    void namesLookedUpAndListed();
    void mainWindowOpensEachMember();

private:
    // Valid only inside a test whose data table has a formClass column; the description is
    // dereferenced without a null check, so an unknown class in the data would fail here.
    const PackDescription& desc()
    {
        QFETCH(QString, formClass);
        return *PackDescriptions::byFormClass(formClass);
    }
    // Builds an SQL text literal by doubling each quote, e.g. 甲'乙A becomes '甲''乙A', which rowOf
    // and the change condition need because the typed texts contain quotes.
    static QString q(const QString& v) { return QStringLiteral("'") + QString(v).replace('\'', QStringLiteral("''")) + QStringLiteral("'"); }
    // The value a test types into a field for the row tagged `tag`: texts with a quote and Chinese.
    static QString valueFor(const PackDescription::Field& f, const QString& tag)
    {
        // From, To and Shown fields return an empty value, which fill skips (nothing is typed) and
        // rowOf leaves out of the condition.
        switch (f.kind) {
        case Kind::Number: return QStringLiteral("12.5");
        case Kind::Whole: return QStringLiteral("4");
        case Kind::Choice: return QStringLiteral("P");
        case Kind::From:
        case Kind::To:
        case Kind::Shown: return QString();
        // The tag makes the A and B rows differ in every text field, so each row's condition
        // matches it alone; numbers carry no tag and are equal in both rows.
        case Kind::Names: return QStringLiteral("张'三") + tag;
        case Kind::Text: break;
        }
        // A box type must name a row of t_standard_set_t, and init inserts only K1, so this field
        // gets K1 instead of a tagged text.
        if (f.name == QStringLiteral("箱子型号"))
            return QStringLiteral("K1");
        return QStringLiteral("甲'乙") + tag;
    }
    static void fill(TPackScreen& s, const QString& tag)
    {
        // The C++17 if-initializer keeps the value scoped to the check; only non-empty values are
        // typed.
        for (const PackDescription::Field& f : s.description().fields)
            if (const QString v = valueFor(f, tag); !v.isEmpty())
                s.setTyped(f.name, v);
    }
    // The condition selecting the row typed with `tag`.
    static QString rowOf(const PackDescription& d, const QString& tag)
    {
        QStringList parts;
        for (const PackDescription::Field& f : d.fields) {
            const QString v = valueFor(f, tag);
            // Fields without a column are typed but not stored, so they cannot be part of the
            // condition.
            if (f.column.isEmpty() || v.isEmpty())
                continue;
            // Numbers compare unquoted and texts quoted, e.g. a Number column gives col=12.5 and a
            // Text column gives col='甲''乙A'; parts are joined with and.
            parts << f.column + QStringLiteral("=") + (f.kind == Kind::Number || f.kind == Kind::Whole ? v : q(v));
        }
        return parts.join(QStringLiteral(" and "));
    }
    // The grid row whose column captioned `caption` shows `value`.
    static int gridRow(TPackScreen& s, const QString& caption, const QString& value)
    {
        // Searches the grid's model, not the table, so the row number is one that clickRow can
        // use.
        auto* m = s.suiDBGrid1->model();
        // Takes the first column whose header equals the caption and the first row whose trimmed
        // text matches; cells are trimmed because stored values may come back padded.
        for (int c = 0; c < m->columnCount(); ++c)
            if (m->headerData(c, Qt::Horizontal).toString() == caption)
                for (int r = 0; r < m->rowCount(); ++r)
                    if (m->index(r, c).data().toString().trimmed() == value)
                        return r;
        // -1 when no column has the caption or no row matches; callers check row >= 0 before
        // clicking.
        return -1;
    }
    // Saving is tested through the tool button click, the path the operator takes, not through a
    // direct call.
    void save(TPackScreen& s) { QTest::mouseClick(s.button("ToolButton8"), Qt::LeftButton); }
    // Counts OperateLog rows of one type; the tests expect 0409 after each saved add and 0410
    // after a saved change.
    int audits(const char* type) { return fx->db.count(QStringLiteral("OperateLog"), QStringLiteral("TypeNo='%1'").arg(QLatin1String(type))); }
    std::unique_ptr<CoreFixture> fx;
};

void TstPackScreens::init()
{
    // A new fixture per test, so rows and audit counts from one test never reach the next.
    fx = std::make_unique<CoreFixture>();
    QVERIFY2(fx->ok(), qPrintable(fx->error()));
    // The current operator is what a sweep scan stores as 扫描人员, checked as '0001' in sweepScans.
    CurOpNo = QStringLiteral("0001");
    CurOrderSuffix.clear();
    // Both hooks are cleared so that a member's hooked commands start unset;
    // combinedQueryThroughTheHook relies on this to see the not-provided box first.
    PackScreenHooks::combinedQuery = nullptr;
    PackScreenHooks::openImporter = nullptr;
    // K1 is the box type valueFor and deliveryNoteLines type; its 重量 0.5 becomes the stored 整箱重量.
    QVERIFY(fx->db.exec(QStringLiteral("insert into t_standard_set_t(空箱型号,重量,整箱重量增加) values ('K1',0.5,0.1)")));
}

void TstPackScreens::cleanup()
{
    PackScreenHooks::combinedQuery = nullptr;
    fx.reset();
}

void TstPackScreens::members_data()
{
    QTest::addColumn<QString>("formClass");
    // Fails the data function itself if the number of descriptions changes, so a member cannot
    // silently go untested.
    QCOMPARE(PackDescriptions::all().size(), 14);
    for (const PackDescription& d : PackDescriptions::all())
        QTest::newRow(qPrintable(d.formClass)) << d.formClass;
}

// Every member: a new row and a second one, a change of the clicked row, its delete, texts with
// quotes and Chinese stored as typed, and a malformed number refused from the tool button.
void TstPackScreens::addChangeDelete()
{
    const PackDescription& d = desc();
    // For the box-type member the K1 row from init would be a third row, so it is removed to keep
    // the counts at exactly two.
    if (d.table == QLatin1String("t_standard_set_t"))
        QVERIFY(fx->db.exec(QStringLiteral("delete from t_standard_set_t")));
    TPackScreen s(d);
    s.show();
    QCOMPARE(s.windowTitle(), d.caption);
    ScriptedBoxes boxes; // saves that work show no box
    // Two rows with tags A and B; each save must show no box and leave exactly the one row its
    // condition selects.
    for (const QString& tag : {QStringLiteral("A"), QStringLiteral("B")}) {
        s.add();
        fill(s, tag);
        save(s);
        VERIFY_BOXES(boxes);
        QCOMPARE(fx->db.count(d.table, rowOf(d, tag)), 1);
    }
    QCOMPARE(fx->db.count(d.table), 2);
    // One 0409 audit row per saved add.
    QCOMPARE(audits("0409"), 2);

    // the field a change rewrites: a text (or else a number) that does not identify the row
    const PackDescription::Field* changed = nullptr;
    // Takes the first updatable field outside the key that holds a text or a number, so the change
    // can be found afterwards without rewriting the row's identity.
    for (const PackDescription::Field& f : d.fields)
        if (!changed && f.inUpdate && !d.key.contains(f.column)
            && (f.kind == Kind::Text || f.kind == Kind::Names || f.kind == Kind::Number))
            changed = &f;
    QVERIFY(changed);
    const QString before = valueFor(*changed, QStringLiteral("A"));
    // A number gets a new number; a text gets a new text that again contains a quote.
    const QString after = changed->kind == Kind::Number ? QStringLiteral("7.25") : QStringLiteral("改'过");
    // Starts from an empty screen before clicking a row, so the values checked next come from the
    // load, not from what was typed before.
    s.add();
    const PackDescription::Field& first = d.fields.first();
    // Finds row A through its first field's value, using the column the grid shows for that field.
    const int row = gridRow(s, first.loadColumn(), valueFor(first, QStringLiteral("A")));
    QVERIFY(row >= 0);
    s.clickRow(row);
    // A loaded row has a key; the save that follows therefore changes the row instead of adding
    // one.
    QVERIFY(!s.loadedKey().value(0).isEmpty());
    QCOMPARE(s.typed().value(first.name), valueFor(first, QStringLiteral("A")));
    s.setTyped(changed->name, after);
    save(s);
    VERIFY_BOXES(boxes);
    QCOMPARE(audits("0410"), 1);
    QCOMPARE(fx->db.count(d.table), 2);
    const auto cond = [&](const QString& v) {
        return changed->column + QStringLiteral("=") + (changed->kind == Kind::Number ? v : q(v));
    };
    // The table still holds two rows, one with the new value.
    QCOMPARE(fx->db.count(d.table, cond(after)), 1);
    QCOMPARE(fx->db.count(d.table, rowOf(d, QStringLiteral("B"))), 1); // the other row untouched
    // Both rows held 12.5 in every Number field, so for a number the old value still matches row B
    // and this check would be wrong; texts carry the tag and can be checked.
    if (changed->kind != Kind::Number)
        QCOMPARE(fx->db.count(d.table, cond(before)), 0);

    // the delete removes the clicked row only
    s.add();
    s.clickRow(gridRow(s, changed->loadColumn(), after));
    QVERIFY(!s.loadedKey().value(0).isEmpty());
    ScriptedBoxes del;
    // The confirmation is matched by its opening only, because the rest names the row, and it is
    // answered Yes so the delete goes through.
    del.expectPrefix(QStringLiteral("您确定要删除“"), Msg::Yes);
    QTest::mouseClick(s.button("ToolButton6"), Qt::LeftButton);
    VERIFY_BOXES(del);
    QCOMPARE(fx->db.count(d.table), 1);
    QCOMPARE(fx->db.count(d.table, rowOf(d, QStringLiteral("B"))), 1);
    // After the delete nothing is loaded, so the next save adds a row.
    QVERIFY(s.loadedKey().isEmpty());

    // a malformed number (as a paste leaves it) never reaches the table, and stays to be corrected
    for (const PackDescription::Field& f : d.fields) {
        // Disabled whole-number fields are skipped because the operator cannot type into them.
        if (!(f.kind == Kind::Number || (f.kind == Kind::Whole && !f.disabled)))
            continue;
        s.add();
        fill(s, QStringLiteral("C"));
        // A number with two points, or a whole number below 1, is set with setText as a paste
        // would leave it, getting past whatever filters keystrokes.
        const QString bad = f.kind == Kind::Number ? QStringLiteral("2.51.5") : QStringLiteral("0");
        s.edit(f.name)->setText(bad);
        ScriptedBoxes refused;
        refused.expect(f.name + (f.kind == Kind::Number ? QStringLiteral("必须是数字，请重新输入!")
                                                       : QStringLiteral("必须是不小于1的整数，请重新输入!")),
                       Msg::Yes);
        save(s);
        VERIFY_BOXES(refused);
        // The table keeps the one row left from the delete: the refused save wrote nothing.
        QCOMPARE(fx->db.count(d.table), 1);
        // The bad text stays in the field so the operator can correct it.
        QCOMPARE(s.edit(f.name)->text(), bad);
    }
}

void TstPackScreens::duplicateKeyRefused_data()
{
    QTest::addColumn<QString>("formClass");
    // Only members that state a duplicate message have a key check to test.
    for (const PackDescription& d : PackDescriptions::all())
        if (!d.duplicateMessage.isEmpty())
            QTest::newRow(qPrintable(d.formClass)) << d.formClass;
}

void TstPackScreens::duplicateKeyRefused()
{
    const PackDescription& d = desc();
    if (d.table == QLatin1String("t_standard_set_t"))
        QVERIFY(fx->db.exec(QStringLiteral("delete from t_standard_set_t")));
    TPackScreen s(d);
    s.show();
    fill(s, QStringLiteral("A"));
    save(s);
    QCOMPARE(fx->db.count(d.table), 1);
    s.add();
    fill(s, QStringLiteral("A"));
    // Blanks around the key must still be caught as the same key, so the comparison works on the
    // trimmed value.
    s.edit(d.keyField)->setText(QStringLiteral(" ") + s.edit(d.keyField)->text() + QStringLiteral(" ")); // blanks do not hide it
    ScriptedBoxes boxes;
    boxes.expect(d.duplicateMessage, Msg::Yes);
    save(s);
    VERIFY_BOXES(boxes);
    QCOMPARE(fx->db.count(d.table), 1);
    // Only the first save was audited; the refused one left no audit row.
    QCOMPARE(audits("0409"), 1);
}

namespace {
// A label of 30 characters: AB1, an 8-character prefix, XXXXX, an 8-character order, a 4-character
// box and ZZ. With order DN001234 and box 0012 the screens store the short form DN001234-0012. The
// default prefix is the one the scans accept; 12345678 and 00000000 are used as foreign ones.
QString label(const QString& order, const QString& box, const QString& prefix = QStringLiteral("69270431"))
{
    return QStringLiteral("AB1") + prefix + QStringLiteral("XXXXX") + order + box + QStringLiteral("ZZ");
}
// Sends Return to the focused field, the way a scanned value ends; the screens act on Enter.
void pressEnter(QWidget* w)
{
    w->setFocus();
    QTest::keyClick(w, Qt::Key_Return);
}
}

// The returnable-box scan: a label stores its short form and readies the next box; a foreign or
// short label stores nothing; a box scanned again moves its open pairing.
void TstPackScreens::sweepScans()
{
    TPackScreen s(*PackDescriptions::byFormClass(QStringLiteral("Tfmunitsweep")));
    s.show();
    // Without an active window QApplication::focusWidget stays null and the focus checks below
    // could not pass.
    QApplication::setActiveWindow(&s); // focus moves are checked
    QCOMPARE(s.suiDBGrid1->model()->rowCount(), 0); // opens empty
    QCOMPARE(s.countLabel->text(), QStringLiteral("合计:0  条"));
    QLineEdit* box = s.edit(QStringLiteral("周转箱箱号"));
    QLineEdit* carton = s.edit(QStringLiteral("标准箱箱号"));
    ScriptedBoxes boxes;
    box->setText(QStringLiteral("RB-0001"));
    pressEnter(box);
    // Enter in the box field only moves focus to the carton field; nothing is saved yet.
    QCOMPARE(QApplication::focusWidget(), carton);
    carton->setText(label(QStringLiteral("DN001234"), QStringLiteral("0012")));
    pressEnter(carton);
    VERIFY_BOXES(boxes);
    // The long label is stored as order-box, DN001234-0012, with 标志 '0' and the current operator.
    QCOMPARE(fx->db.count(QStringLiteral("t_boxsweep_t"),
                          QStringLiteral("周转箱箱号='RB-0001' and 标准箱箱号='DN001234-0012' and 标志='0' and 扫描人员='0001'")),
             1);
    // A saved scan clears both fields and returns focus to the box field for the next box.
    QVERIFY(box->text().isEmpty() && carton->text().isEmpty());
    QCOMPARE(QApplication::focusWidget(), box);
    QCOMPARE(s.countLabel->text(), QStringLiteral("合计:1  条"));
    QCOMPARE(audits("0409"), 1);

    // foreign prefix, and a label cut short: the warning, nothing stored, the scan stays
    for (const QString& bad : {label(QStringLiteral("DN001234"), QStringLiteral("0013"), QStringLiteral("12345678")),
                               label(QStringLiteral("DN001234"), QStringLiteral("0013")).left(27)}) {
        // Two bad cartons: one with a foreign prefix, one cut to 27 characters, which drops the
        // last box digit and ZZ.
        box->setText(QStringLiteral("RB-0002"));
        carton->setText(bad);
        ScriptedBoxes warned;
        warned.expect(QStringLiteral("标准箱箱号扫描输入错，请重新输入!"), Msg::Yes);
        pressEnter(carton);
        VERIFY_BOXES(warned);
        QCOMPARE(fx->db.count(QStringLiteral("t_boxsweep_t")), 1);
        // The refused label stays as scanned, not turned into a short form, and the box number is
        // kept as well.
        QCOMPARE(carton->text(), bad);
        QCOMPARE(box->text(), QStringLiteral("RB-0002"));
    }

    // the same box again: its open pairing moves to the new carton, no second row
    box->setText(QStringLiteral("RB-0001"));
    // The same box RB-0001 with a new carton: its open row is rewritten, not duplicated.
    carton->setText(label(QStringLiteral("DN009999"), QStringLiteral("0001")));
    pressEnter(carton);
    VERIFY_BOXES(boxes);
    QCOMPARE(fx->db.count(QStringLiteral("t_boxsweep_t")), 1);
    QCOMPARE(fx->db.scalar(QStringLiteral("select 标准箱箱号 from t_boxsweep_t")), QStringLiteral("DN009999-0001"));

    // 刷新 lists every row, newest first
    QVERIFY(fx->db.exec(QStringLiteral("insert into t_boxsweep_t(周转箱箱号,标准箱箱号,标志) values ('RB-0009','X-1','1')")));
    // The row inserted with 标志 '1' is listed too, so 刷新 is not limited to open pairings; RB-0009,
    // the newest, comes first.
    QTest::mouseClick(s.button("ToolButton13"), Qt::LeftButton);
    QCOMPARE(s.suiDBGrid1->model()->rowCount(), 2);
    QCOMPARE(gridRow(s, QStringLiteral("周转箱箱号"), QStringLiteral("RB-0009")), 0);
}

// A scan whose save fails keeps what was scanned on the screen, so it can be saved again.
void TstPackScreens::sweepFailedSaveKeepsTheScan()
{
    // The insert is made to fail by a trigger, which has to be written differently per database
    // kind: a function plus trigger for PostgreSQL, a raise(abort) trigger otherwise.
    if (fx->db.kind() == DbKind::Postgres) {
        QVERIFY(fx->db.exec(QStringLiteral("create function refuse_scan() returns trigger as $$ begin raise exception '拒绝写入'; end; $$ language plpgsql")));
        QVERIFY(fx->db.exec(QStringLiteral("create trigger refuse_scan before insert on t_boxsweep_t for each row execute function refuse_scan()")));
    } else {
        QVERIFY(fx->db.exec(QStringLiteral("create trigger refuse_scan before insert on t_boxsweep_t begin select raise(abort, '拒绝写入'); end")));
    }
    TPackScreen s(*PackDescriptions::byFormClass(QStringLiteral("Tfmunitsweep")));
    s.show();
    QLineEdit* box = s.edit(QStringLiteral("周转箱箱号"));
    QLineEdit* carton = s.edit(QStringLiteral("标准箱箱号"));
    box->setText(QStringLiteral("RB-0001"));
    carton->setText(label(QStringLiteral("DN001234"), QStringLiteral("0012")));
    ScriptedBoxes boxes;
    boxes.expectPrefix(QStringLiteral("保存失败："));
    pressEnter(carton);
    VERIFY_BOXES(boxes);
    // The box text carries the database's own error message after the 保存失败： opening.
    QVERIFY2(boxes.shown().value(0).contains(QStringLiteral("拒绝写入")), qPrintable(boxes.shown().value(0)));
    QCOMPARE(fx->db.count(QStringLiteral("t_boxsweep_t")), 0);
    QCOMPARE(audits("0409"), 0);
    QCOMPARE(box->text(), QStringLiteral("RB-0001"));
    // The carton field holds the short form: the label was converted before the save was tried,
    // and the failed save does not clear it.
    QCOMPARE(carton->text(), QStringLiteral("DN001234-0012"));
}

// 合计 counts the whole table (other stations' scans too): read again after every saved scan and
// whenever the current row of the list changes.
void TstPackScreens::sweepCountFollowsTheTable()
{
    TPackScreen s(*PackDescriptions::byFormClass(QStringLiteral("Tfmunitsweep")));
    s.show();
    QCOMPARE(s.countLabel->text(), QStringLiteral("合计:0  条"));
    // Rows written straight into the table stand for scans from other stations; the screen only
    // sees them when it reads the count again.
    auto otherStationScans = [this](const QString& box) {
        QVERIFY(fx->db.exec(QStringLiteral("insert into t_boxsweep_t(周转箱箱号,标准箱箱号,标志) values ('%1','X-1','0')").arg(box)));
    };
    otherStationScans(QStringLiteral("RB-0101"));
    otherStationScans(QStringLiteral("RB-0102"));
    QLineEdit* box = s.edit(QStringLiteral("周转箱箱号"));
    QLineEdit* carton = s.edit(QStringLiteral("标准箱箱号"));
    for (const QString& b : {QStringLiteral("RB-0001"), QStringLiteral("RB-0002")}) {
        box->setText(b);
        carton->setText(label(QStringLiteral("DN001234"), QStringLiteral("0012")));
        pressEnter(carton);
        // After each scan the label equals the whole table count, not the number of scans made on
        // this screen: 2 + 1, then 2 + 2.
        QCOMPARE(s.countLabel->text(), QStringLiteral("合计:%1  条").arg(fx->db.count(QStringLiteral("t_boxsweep_t"))));
    }
    QCOMPARE(s.countLabel->text(), QStringLiteral("合计:4  条"));
    otherStationScans(QStringLiteral("RB-0103"));
    // Moving to the first row rereads the count, which now includes the third row from elsewhere:
    // 5.
    QTest::mouseClick(s.button("ToolButton14"), Qt::LeftButton); // 首项
    QCOMPARE(s.countLabel->text(), QStringLiteral("合计:5  条"));
    otherStationScans(QStringLiteral("RB-0104"));
    QTest::mouseClick(s.button("ToolButton16"), Qt::LeftButton); // 后项
    QCOMPARE(s.countLabel->text(), QStringLiteral("合计:6  条"));
}

// The re-check scan: a hand-typed box number as typed, a label as its short form, 数量 1.
void TstPackScreens::recheckScans()
{
    TPackScreen s(*PackDescriptions::byFormClass(QStringLiteral("Tfmunitboxcheck")));
    s.show();
    QApplication::setActiveWindow(&s); // focus moves are checked
    QCOMPARE(s.suiDBGrid1->model()->rowCount(), 0);
    QLineEdit* box = s.edit(QStringLiteral("箱号"));
    QLineEdit* product = s.edit(QStringLiteral("产品编码"));
    // 数量 starts at 1 and is what each scan stores.
    QCOMPARE(s.edit(QStringLiteral("数量"))->text(), QStringLiteral("1"));
    ScriptedBoxes boxes;
    box->setText(QStringLiteral("HAND'12345"));
    pressEnter(box);
    QCOMPARE(QApplication::focusWidget(), product);
    product->setText(QStringLiteral("P'产品1"));
    pressEnter(product);
    box->setText(label(QStringLiteral("DN001234"), QStringLiteral("0012")));
    pressEnter(box);
    // Enter in the box field turns a label into its short form in place, then moves on to the
    // product field.
    QCOMPARE(box->text(), QStringLiteral("DN001234-0012"));
    product->setText(QStringLiteral("P2"));
    pressEnter(product);
    VERIFY_BOXES(boxes);
    // The hand-typed number and product are stored as typed, quotes included; the condition
    // doubles them.
    QCOMPARE(fx->db.count(QStringLiteral("t_boxcheck_t"), QStringLiteral("箱号='HAND''12345' and 产品编码='P''产品1' and 数量=1")), 1);
    QCOMPARE(fx->db.count(QStringLiteral("t_boxcheck_t"), QStringLiteral("箱号='DN001234-0012' and 产品编码='P2' and 数量=1")), 1);
    QVERIFY(box->text().isEmpty() && product->text().isEmpty());
    // After a save the fields clear but 数量 is set back to 1, ready for the next scan.
    QCOMPARE(s.edit(QStringLiteral("数量"))->text(), QStringLiteral("1"));

    ScriptedBoxes warned;
    warned.expect(QStringLiteral("箱号扫描输入错，请重新输入!"), Msg::Yes);
    // A label with a foreign prefix is refused at the box field, before a product is asked for.
    box->setText(label(QStringLiteral("DN001234"), QStringLiteral("0012"), QStringLiteral("00000000")));
    pressEnter(box);
    VERIFY_BOXES(warned);
    // Focus stays on the box field so it can be scanned again, and no third row is stored.
    QCOMPARE(QApplication::focusWidget(), box);
    QCOMPARE(fx->db.count(QStringLiteral("t_boxcheck_t")), 2);
}

// A delivery-note line: its derived values, a missing box type, the delete of one line of a note.
void TstPackScreens::deliveryNoteLines()
{
    TPackScreen s(*PackDescriptions::byFormClass(QStringLiteral("Tfmfhdxx")));
    s.show();
    ScriptedBoxes boxes;
    // Types one line and saves it; the three lines share the box type K1 and the other line
    // fields.
    const auto line = [&](const QString& note, const QString& product, const QString& quantity, const QString& total,
                          const QString& boxType) {
        s.add();
        s.setTyped(QStringLiteral("发货单号"), note);
        s.setTyped(QStringLiteral("产品编号"), product);
        s.setTyped(QStringLiteral("产品数量"), quantity);
        s.setTyped(QStringLiteral("库位"), QStringLiteral("L1"));
        s.setTyped(QStringLiteral("合计重量"), total);
        s.setTyped(QStringLiteral("箱子型号"), boxType);
        s.setTyped(QStringLiteral("帐号"), QStringLiteral("AC1"));
        save(s);
    };
    // Two products on the note DN000123-0012, which has an order-box dash, and one line on
    // DN000124, which has none.
    line(QStringLiteral("DN000123-0012"), QStringLiteral("P1"), QStringLiteral("4"), QStringLiteral("10"), QStringLiteral("K1"));
    line(QStringLiteral("DN000123-0012"), QStringLiteral("P2"), QStringLiteral("3"), QStringLiteral("9"), QStringLiteral("K1"));
    line(QStringLiteral("DN000124"), QStringLiteral("P1"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("K1"));
    VERIFY_BOXES(boxes);
    // Derived values: 单件重量 = 合计重量 / 产品数量 = 10 / 4 = 2.5; the note splits at the dash into 订单号
    // DN000123 and 箱号 0012; 整箱重量 is K1's 重量 0.5.
    QCOMPARE(fx->db.count(QStringLiteral("t_pd_packing_check_t"),
                          QStringLiteral("发货单号='DN000123-0012' and 产品编号='P1' and 单件重量=2.5 and 订单号='DN000123' and "
                                         "箱号='0012' and 整箱重量=0.5 and 合计重量=10 and 产品数量=4")),
             1);
    // Without a dash 订单号 stays empty and 箱号 takes the whole note number.
    QCOMPARE(fx->db.count(QStringLiteral("t_pd_packing_check_t"), QStringLiteral("发货单号='DN000124' and 订单号='' and 箱号='DN000124'")), 1);

    // the quantity takes digits only, and says so
    ScriptedBoxes digits;
    digits.expect(QStringLiteral("此处只能输入数字"));
    s.add();
    // Typed key by key so the key filter runs: the x is refused with the message and 1x2 leaves
    // 12.
    QTest::keyClicks(s.edit(QStringLiteral("产品数量")), QStringLiteral("1x2"));
    VERIFY_BOXES(digits);
    QCOMPARE(s.edit(QStringLiteral("产品数量"))->text(), QStringLiteral("12"));

    ScriptedBoxes missing;
    missing.expect(QStringLiteral("没有这种K9箱子型号,请查核!"), Msg::Yes);
    // K9 is not in t_standard_set_t, so this line is refused with the box naming the type and the
    // count stays 3.
    line(QStringLiteral("DN000125"), QStringLiteral("P1"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("K9"));
    VERIFY_BOXES(missing);
    QCOMPARE(fx->db.count(QStringLiteral("t_pd_packing_check_t")), 3);

    // the second line of the note, changed and then deleted: the first line stays
    s.add();
    // Finds the P2 line of the note by the first two grid columns, because two lines share the
    // note number.
    int row = -1;
    for (int r = 0; r < s.suiDBGrid1->model()->rowCount() && row < 0; ++r)
        if (s.suiDBGrid1->model()->index(r, 0).data().toString() == QLatin1String("DN000123-0012")
            && s.suiDBGrid1->model()->index(r, 1).data().toString() == QLatin1String("P2"))
            row = r;
    QVERIFY(row >= 0);
    s.clickRow(row);
    // While a line is loaded the note number cannot be edited; the key shown next is note plus
    // product.
    QVERIFY(!s.field(QStringLiteral("发货单号"))->isEnabled());
    QCOMPARE(s.loadedKey(), (QStringList{QStringLiteral("DN000123-0012"), QStringLiteral("P2")}));
    s.setTyped(QStringLiteral("合计重量"), QStringLiteral("6"));
    save(s);
    VERIFY_BOXES(boxes);
    // Only 合计重量 changed, and 单件重量 is derived again: 6 / 3 = 2.0.
    QCOMPARE(fx->db.scalar(QStringLiteral("select 单件重量 from t_pd_packing_check_t where 产品编号='P2'")).toDouble(), 2.0);
    ScriptedBoxes del;
    // The confirmation names the product, not the note, because the note has more than one line.
    del.expect(QStringLiteral("您确定要删除“P2”记录吗？"), Msg::Yes);
    QTest::mouseClick(s.button("ToolButton6"), Qt::LeftButton);
    VERIFY_BOXES(del);
    QCOMPARE(fx->db.count(QStringLiteral("t_pd_packing_check_t"), QStringLiteral("发货单号='DN000123-0012'")), 1);
    QCOMPARE(fx->db.count(QStringLiteral("t_pd_packing_check_t"), QStringLiteral("发货单号='DN000123-0012' and 产品编号='P1'")), 1);
    QVERIFY(s.field(QStringLiteral("发货单号"))->isEnabled());
}

// The 启用 boxes follow their InforCode rows; another value than "1" pauses and is stored as "2".
void TstPackScreens::switches()
{
    // A value other than 1 or 2 in the switch row for this member.
    QVERIFY(fx->db.exec(QStringLiteral("update InforCode set Infor='3' where Code='5002'")));
    {
        TPackScreen s(*PackDescriptions::byFormClass(QStringLiteral("Tfmbzszlsz")));
        // Built without show(): the switch is read and the row rewritten during construction,
        // unchecked and disabled, and 3 is stored as 2.
        QVERIFY(!s.switchBox->isChecked());
        QVERIFY(!s.switchBox->isEnabled());
        QCOMPARE(s.switchBox->text(), QStringLiteral("暂停"));
        QCOMPARE(fx->db.scalar(QStringLiteral("select Infor from InforCode where Code='5002'")), QStringLiteral("2"));
    }
    // The other switch member reads its own row; with 1 it starts checked and enabled.
    QVERIFY(fx->db.exec(QStringLiteral("update InforCode set Infor='1' where Code='5001'")));
    TPackScreen s(*PackDescriptions::byFormClass(QStringLiteral("Tfmtscpwcsz")));
    s.show();
    QVERIFY(s.switchBox->isChecked() && s.switchBox->isEnabled());
    // Unchecking pauses: the caption becomes 暂停 and the row is written as 2 at once, without a
    // save.
    s.switchBox->click();
    QCOMPARE(s.switchBox->text(), QStringLiteral("暂停"));
    QCOMPARE(fx->db.scalar(QStringLiteral("select Infor from InforCode where Code='5001'")), QStringLiteral("2"));
}

// The date window lists the rows valid within it; a window that ends before it starts saves nothing.
void TstPackScreens::dateWindow()
{
    // Pins the clock so the screen's default window is a known day, independent of when the test
    // runs.
    PinnedClock clock(QDateTime(QDate(2026, 12, 12), QTime(10, 0)));
    QVERIFY(fx->db.exec(QStringLiteral("insert into t_black_list_product_t(帐号,起始时间,结束时间) values ('IN','2026-12-12','2026-12-12')")));
    QVERIFY(fx->db.exec(QStringLiteral("insert into t_black_list_product_t(帐号,起始时间,结束时间) values ('OUT','2026-12-01','2026-12-31')")));
    TPackScreen s(*PackDescriptions::byFormClass(QStringLiteral("Tfmblackname")));
    s.show();
    // The opening window covers the pinned day only; IN, whose range is that day, is listed, and
    // OUT, which starts earlier, is not.
    QCOMPARE(s.suiDBGrid1->model()->rowCount(), 1);
    QVERIFY(gridRow(s, QStringLiteral("帐号"), QStringLiteral("IN")) >= 0);
    s.setTyped(QStringLiteral("帐号"), QStringLiteral("NEW"));
    // An end the day before the default start: the warning is shown and no row is added.
    s.setTyped(QStringLiteral("截止时间"), QStringLiteral("2026-12-11"));
    ScriptedBoxes boxes;
    boxes.expect(QStringLiteral("请注意起始时间不能大于截止时间！"));
    save(s);
    VERIFY_BOXES(boxes);
    QCOMPARE(fx->db.count(QStringLiteral("t_black_list_product_t")), 2);
    s.setTyped(QStringLiteral("起始时间"), QStringLiteral("2026-12-01"));
    s.setTyped(QStringLiteral("截止时间"), QStringLiteral("2026-12-31"));
    // 刷新 applies the widened window, and both rows are listed.
    QTest::mouseClick(s.button("ToolButton13"), Qt::LeftButton);
    QCOMPARE(s.suiDBGrid1->model()->rowCount(), 2);
}

// 查找 of a combined-query member shows the statement the hook gives; a click on one of those rows
// loads nothing into the screen, and 刷新 brings the screen's own list back.
void TstPackScreens::combinedQueryThroughTheHook()
{
    QVERIFY(fx->db.exec(QStringLiteral("insert into t_base_pd_t(产品编号,产品名称) values ('P1','产品一')")));
    TPackScreen s(*PackDescriptions::byFormClass(QStringLiteral("Tfmunitcpxx")));
    s.show();
    {
        ScriptedBoxes boxes;
        // Without a hook, 查找 only says the combined query is not provided.
        boxes.expect(TFrmMain::NotProvidedText(QStringLiteral("组合查询")));
        QTest::mouseClick(s.button("ToolButton11"), Qt::LeftButton);
        VERIFY_BOXES(boxes);
    }
    QWidget* parentSeen = nullptr;
    // The hook gets the screen as parent and returns the statement to list.
    PackScreenHooks::combinedQuery = [&](QWidget* parent) -> std::optional<QString> {
        parentSeen = parent;
        // The hook changes CurTable, and the screen must set it back to its own table afterwards.
        CurTable = QStringLiteral("DICT_CZJL"); // as the query dialog leaves it
        return QStringLiteral("select 'X1' as 产品编号, 'Y' as 其它 union all select 'X2', 'Z'");
    };
    QTest::mouseClick(s.button("ToolButton11"), Qt::LeftButton);
    QCOMPARE(parentSeen, &s);
    QCOMPARE(s.suiDBGrid1->model()->rowCount(), 2);
    // Restored to the member's table once the hook has returned.
    QCOMPARE(CurTable, QStringLiteral("t_base_pd_t"));
    s.clickRow(0);
    // Rows from the combined statement are not this screen's rows, so a click loads no key.
    QVERIFY(s.loadedKey().isEmpty());
    QTest::mouseClick(s.button("ToolButton13"), Qt::LeftButton);
    // 刷新 replaces the combined result with the screen's own list, whose one row loads normally.
    QCOMPARE(s.suiDBGrid1->model()->rowCount(), 1);
    s.clickRow(0);
    QCOMPARE(s.loadedKey(), QStringList{QStringLiteral("P1")});
    QCOMPARE(s.typed().value(QStringLiteral("产品名称")), QStringLiteral("产品一"));
}

// Codes show their names as they are typed; the picker list offers the employees by number.
void TstPackScreens::namesLookedUpAndListed()
{
    QVERIFY(fx->db.exec(QStringLiteral("insert into t_base_pd_t(产品编号,产品名称) values ('P1','产品一')")));
    QVERIFY(fx->db.exec(QStringLiteral("insert into t_yzxm_t(员工编号,姓名) values ('02','李四')")));
    QVERIFY(fx->db.exec(QStringLiteral("insert into t_yzxm_t(员工编号,姓名) values ('01','张三')")));
    TPackScreen tolerance(*PackDescriptions::byFormClass(QStringLiteral("Tfmtscpwcsz")));
    // The code is trimmed before the lookup, so blanks around P1 still find its name.
    tolerance.edit(QStringLiteral("特殊产品编号"))->setText(QStringLiteral(" P1 "));
    QCOMPARE(tolerance.edit(QStringLiteral("特殊产品名称"))->text(), QStringLiteral("产品一"));
    tolerance.edit(QStringLiteral("特殊产品编号"))->setText(QStringLiteral("P9"));
    // An unknown code gives a name of one blank, not an empty text.
    QCOMPARE(tolerance.edit(QStringLiteral("特殊产品名称"))->text(), QStringLiteral(" "));
    TPackScreen pickers(*PackDescriptions::byFormClass(QStringLiteral("Tfmbhrysz")));
    pickers.edit(QStringLiteral("拣货人编号"))->setText(QStringLiteral("02"));
    QCOMPARE(pickers.edit(QStringLiteral("拣货人姓名"))->text(), QStringLiteral("李四"));
    TPackScreen notes(*PackDescriptions::byFormClass(QStringLiteral("Tfmunitjhryyfhdgx")));
    auto* list = qobject_cast<QComboBox*>(notes.field(QStringLiteral("捡货人员")));
    QVERIFY(list);
    // The picker lists the two employees by 员工编号: 01 comes first though it was inserted second.
    QCOMPARE(list->count(), 2);
    QCOMPARE(list->itemText(0), QStringLiteral("张三"));
    // Nothing is picked at first, so the operator must choose.
    QCOMPARE(list->currentText(), QString());
}

// The main window's commands, named by the form classes, open the fourteen screens. With
// WEYLAN_GRAB_DIR set, each screen is saved as a picture over a small packaging data set, the
// returnable-box scan screen after a scan.
void TstPackScreens::mainWindowOpensEachMember()
{
    PinnedClock clock(QDateTime(QDate(2026, 12, 12), QTime(10, 0)));
    for (const char* sql : {
             "insert into t_base_pd_t(产品编号,产品名称,条形码,属性) values ('P1001','不锈钢保温杯','6901234567892','日用')",
             "insert into t_base_pd_t(产品编号,产品名称,条形码,属性) values ('P1002','陶瓷餐盘（大）','6901234567908','餐具')",
             "insert into t_dict_tscpwc_t(特殊产品编号,准许误差,误差类型) values ('P1002',5,'P')",
             "insert into t_standard_set_t(空箱型号,重量,整箱重量增加) values ('K2',0.8,0.15)",
             "insert into t_boxreturn_t(周转箱编号,重量) values ('RB-0001',1.25)",
             "insert into t_pd_packing_check_t(发货单号,产品编号,产品数量,库位,合计重量,箱子型号,单件重量,订单号,箱号,整箱重量,帐号) "
             "values ('DN000123-0012','P1001',4,'A-01',10,'K1',2.5,'DN000123','0012',0.5,'AC001')",
             "insert into t_pd_packing_check_t(发货单号,产品编号,产品数量,库位,合计重量,箱子型号,单件重量,订单号,箱号,整箱重量,帐号) "
             "values ('DN000123-0012','P1002',2,'A-02',6.4,'K1',3.2,'DN000123','0012',0.5,'AC001')",
             "insert into t_agein_emp_t(库位,摆货人编号,摆货人姓名,起始时间,结束时间) values ('A-01','01','张三','2026-12-12','2026-12-12')",
             "insert into t_hgyy_t(编码,合格原因) values ('01','外观合格')",
             "insert into t_bhgyy_t(编码,不合格原因) values ('01','重量不足')",
         })
        QVERIFY(fx->db.exec(QString::fromUtf8(sql)));
    QStringList titles;
    ScriptedScreens screens;
    // Handlers are taken in order per dialog shown: the first answers the login dialog, then one
    // runs for each screen opened.
    screens.then([](QDialog& d) {
        TypeLogin(*qobject_cast<TFrmLogin*>(&d), QStringLiteral("0000"), QStringLiteral("205713"));
    });
    for (qsizetype i = 0; i < PackDescriptions::all().size(); ++i)
        screens.then([&titles, this](QDialog& dialog) {
            titles << dialog.windowTitle();
            auto* screen = qobject_cast<TPackScreen*>(&dialog);
            QVERIFY(screen);
            TPackScreen& s = *screen;
            // The sweep member gets one scan before the picture, stored through Enter in the
            // carton field.
            if (s.description().hook == PackDescription::Hook::Sweep) {
                s.edit(QStringLiteral("周转箱箱号"))->setText(QStringLiteral("RB-0001"));
                s.edit(QStringLiteral("标准箱箱号"))->setText(label(QStringLiteral("DN000123"), QStringLiteral("0012")));
                s.enterIn(QStringLiteral("标准箱箱号"));
                QCOMPARE(fx->db.count(QStringLiteral("t_boxsweep_t")), 1);
            }
            // Saves a picture only when a grab folder is set; otherwise the handler only checks
            // the screen.
            GrabIfAsked(dialog, s.description().formClass);
        });
    TFrmMain main;
    // Connects the main window's commands so that runCommand can open a screen by its form class.
    ConnectPackScreenCommands(main);
    ScriptedBoxes boxes;
    QStringList captions;
    for (const PackDescription& d : PackDescriptions::all()) {
        // Each command must be known to the main window; the screens open in the order of the
        // descriptions.
        QVERIFY(main.runCommand(d.formClass));
        captions << d.caption;
    }
    VERIFY_BOXES(boxes);
    // Every scripted handler ran, and no dialog opened without one.
    QVERIFY(screens.allUsed());
    QVERIFY(screens.unexpected().isEmpty());
    // The titles, in opening order, equal the captions in description order.
    QCOMPARE(titles, captions);
}

QTEST_MAIN(TstPackScreens)
#include "tst_packscreens.moc"
