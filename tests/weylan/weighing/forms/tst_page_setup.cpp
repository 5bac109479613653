// The page setup: field groups, 重点 boxes, font size and spare-field names into dict_sx,
// kjsz.ini and dict_sz.
#include "platform/base/textcodec.h"
#include "platform/ini/inifile.h"
#include "tests/testkit/storedstate.h"
#include "tests/weylan/core/forms/corefixture.h"
#include "weylan/core/forms/unitfrmlogin.h"
#include "weylan/core/forms/unitfrmmain.h"
#include "weylan/weighing/forms/layoutcommands.h"
#include "weylan/weighing/forms/weight_check_des.h"
#include "tests/weylan/weighing/forms/screenstation.h"
#include "weylan/weighing/forms/page_setup.h"
#include "weylan/weighing/layout/pagesetup.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

namespace {
// Extends the station fixture with readers for the three stores the page setup writes. Each reader
// goes back to the store on every call, so it sees what the form has just saved.
struct Setup : screentest::Station {
    // Returns 取值 of the dict_sx row for one control and one property, as text. The tests compare
    // it with strings such as "true", "false" or "15".
    QString sx(const QString& control, const QString& key) const
    {
        return db.scalar(QStringLiteral("select 取值 from dict_sx where 控件名称='%1' and 属性='%2'").arg(control, key));
    }
    // Counts the matching dict_sx rows. This tells "no row was written" apart from "a row with an
    // empty value", which sx alone cannot do.
    int sxRows(const QString& control, const QString& key) const
    {
        return db.count(QStringLiteral("dict_sx"), QStringLiteral("控件名称='%1' and 属性='%2'").arg(control, key));
    }
    QString ini(const QString& control, const QString& key) const
    {
        return TIniFile(folder.path(QStringLiteral("kjsz.ini"))).ReadString(control, key, QStringLiteral("<none>"));
    }
    // Returns jdzwmc, the caption of one column in one ticket table of dict_sz. The tests pass
    // DICT_CZJL or DICT_CZJL_first.
    QString caption(const QString& table, const QString& column) const
    {
        return db.scalar(QStringLiteral("select jdzwmc from dict_sz where bm='%1' and jdywmc='%2'").arg(table, column));
    }
};

// Finds a check box of the form by its object name. findChild returns null when there is no such
// child.
QCheckBox* box(const QWidget& f, const char* name)
{
    return f.findChild<QCheckBox*>(QString::fromLatin1(name));
}

// Returns the line edit ed1..ed6 that holds spare field k's name. k counts from 1, as in the name
// rows of blankOrTakenNamesAreRefused.
QLineEdit* nameEdit(const QWidget& f, int k)
{
    return f.findChild<QLineEdit*>(QStringLiteral("ed%1").arg(k));
}

// Clicks bt_qr, the button whose click saves the page setup and shows the result box.
void pressOk(const Tfmpage_setup& f)
{
    QTest::mouseClick(f.findChild<QPushButton*>(QStringLiteral("bt_qr")), Qt::LeftButton);
}

// A station as years of use leave it: the layout file from an older station (GB18030, CRLF),
// sizes with a fraction, a width at the top of its range, rows without a value, texts with
// quotes, a label hidden beside its shown field, a blank caption, two rows for one caption and
// captions that differ between the ticket tables.
void makeUnusual(const Setup& st)
{
    // Reads the layout file as UTF-8. The caller must have put kjsz.ini into the folder first.
    const QString ini = QString::fromUtf8(st.folder.readFile(QStringLiteral("kjsz.ini")));
    QString crlf = ini;
    // First turns every CRLF into LF, so that lines already ending in CRLF do not end in CR CR LF
    // afterwards; then turns every LF into CRLF. For example "a\r\nb\n" becomes "a\nb\n" and then
    // "a\r\nb\r\n".
    crlf.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    // Writes the file back encoded as GB18030, so the form has to read and keep that encoding.
    st.folder.writeFile(QStringLiteral("kjsz.ini"), TextCodec::toGb18030(crlf));
    // The statements do the following. 10.5 is a size the spin box cannot show. Two texts hold
    // quotes. lb_pizhong gets 可视 false. lb_jine gets the largest int as its width. Two rows get an
    // empty or null value. 备用字段3 gets a second DICT_CZJL caption. 备用字段4's caption is blanked.
    // 备用字段1 is renamed in DICT_CZJL only.
    for (const QString& sql : {
             QStringLiteral("update dict_sx set 取值='10.5' where 控件名称='db_maozhong' and 属性='字体大小'"),
             QStringLiteral("update dict_sx set 取值='它''s \"备用\" 2' where 控件名称='lb_by2' and 属性='标题'"),
             QStringLiteral("update dict_sx set 取值='false' where 控件名称='lb_pizhong' and 属性='可视'"),
             QStringLiteral("insert into dict_sx(控件名称, 属性, 取值) values ('lb_jine', '宽度', '2147483647')"),
             QStringLiteral("insert into dict_sx(控件名称, 属性, 取值) values ('lb_by5', '左边距', '')"),
             QStringLiteral("insert into dict_sx(控件名称, 属性, 取值) values ('lb_by6', '上边距', null)"),
             QStringLiteral("update dict_sz set jdzwmc='承运人''s \"名\"' where jdywmc='备用字段2' and bm='DICT_CZJL'"),
             QStringLiteral("insert into dict_sz(bm, jdywmc, jdzwmc) values ('DICT_CZJL', '备用字段3', '另一个')"),
             QStringLiteral("update dict_sz set jdzwmc='' where jdywmc='备用字段4' and bm='DICT_CZJL'"),
             QStringLiteral("update dict_sz set jdzwmc='车队' where jdywmc='备用字段1' and bm='DICT_CZJL'"),
         })
        QVERIFY2(st.db.exec(sql), qPrintable(sql));
}
}

// Each slot builds its own Setup, so every case starts from the fixture's stores and not from what
// an earlier case saved.
class TstPageSetup : public QObject {
    Q_OBJECT
private slots:
    void opensWithTheStoredChoice();
    void savesGroupsFontSizeAndNames();
    void aFailedStoreIsShownNotSuccess();
    void savedAsOpenedChangesNothing();
    void theSpareLabelsStayWholeAfterSaving();
    void blankOrTakenNamesAreRefused_data();
    void blankOrTakenNamesAreRefused();
    void mainWindowOpensPageSetupAndDesigner();
};

// Opens the form on changed stores and checks that the boxes, names and size show what is stored.
// chk_wz reads db_pinming's 可视, and its caption comes from 品名's dict_sz caption.
void TstPageSetup::opensWithTheStoredChoice()
{
    Setup st;
    QVERIFY2(st.ok(), qPrintable(st.error()));
    // 品名 is hidden, 单价 loses all its dict_sx rows, 备用字段1 and 品名 get new captions, and 备用字段3 gets a
    // second caption row.
    QVERIFY(st.db.exec(QStringLiteral("update dict_sx set 取值='false' where 控件名称='db_pinming' and 属性='可视'")));
    QVERIFY(st.db.exec(QStringLiteral("delete from dict_sx where 控件名称='db_danjia'")));
    QVERIFY(st.db.exec(QStringLiteral("update dict_sz set jdzwmc='车队' where jdywmc='备用字段1' and bm='DICT_CZJL'")));
    QVERIFY(st.db.exec(QStringLiteral("insert into dict_sz(bm, jdywmc, jdzwmc) values ('DICT_CZJL', '备用字段3', '另一个')")));
    QVERIFY(st.db.exec(QStringLiteral("update dict_sz set jdzwmc='货物' where jdywmc='品名' and bm='DICT_CZJL'")));
    ScriptedBoxes boxes;
    Tfmpage_setup f;
    QVERIFY(box(f, "chk_mz")->isChecked());
    QVERIFY(!box(f, "chk_wz")->isChecked());  // 可视 false
    QVERIFY(!box(f, "chk_dj")->isChecked());  // no 可视 row
    QVERIFY(!box(f, "chk_xh")->isChecked());  // 序号 is hidden by design
    // Every field group's 重点 box opens unchecked and captioned 重点, whatever the stores hold.
    for (const Layout::FieldGroup& g : Layout::fieldGroups()) {
        QCOMPARE(f.findChild<QCheckBox*>(g.keyBox)->text(), QStringLiteral("重点"));
        QVERIFY(!f.findChild<QCheckBox*>(g.keyBox)->isChecked());
    }
    QCOMPARE(f.findChild<QLineEdit*>(QStringLiteral("ed1"))->text(), QStringLiteral("车队"));
    QCOMPARE(f.findChild<QLineEdit*>(QStringLiteral("ed2"))->text(), QStringLiteral("备用字段2"));
    // Because 备用字段3 has two captions, neither of them is shown; the edit falls back to 备用3.
    QCOMPARE(f.findChild<QLineEdit*>(QStringLiteral("ed3"))->text(), QStringLiteral("备用3")); // two rows
    QCOMPARE(box(f, "chk_wz")->text(), QStringLiteral("货物"));
    // the size the shown groups have
    QCOMPARE(f.findChild<QSpinBox*>(QStringLiteral("sp_zt"))->value(), 10);
    // The note stays hidden because one size covers all the shown groups. Compare
    // savedAsOpenedChangesNothing, where 10.5 brings it up.
    QVERIFY(f.findChild<QLabel*>(QStringLiteral("lb_ztnote"))->isHidden());
    VERIFY_BOXES(boxes);
}

void TstPageSetup::savesGroupsFontSizeAndNames()
{
    Setup st;
    QVERIFY2(st.ok(), qPrintable(st.error()));
    QVERIFY(st.db.exec(QStringLiteral("delete from dict_sx where 控件名称='db_danjia'")));
    // Values read before saving. They prove afterwards that a hidden group keeps its size and that
    // an unchanged name is not written.
    const QString jineSize = st.sx(QStringLiteral("db_jine"), QStringLiteral("字体大小"));
    const QString third = st.sx(QStringLiteral("lb_by3"), QStringLiteral("标题"));
    ScriptedBoxes boxes;
    boxes.expect(QStringLiteral("保存成功!"));
    Tfmpage_setup f;
    box(f, "chk_mz")->setChecked(false);  // clear, but 重点: shown
    box(f, "chk_mzzd")->setChecked(true);
    box(f, "chk_je")->setChecked(false);  // hidden
    box(f, "chk_dj")->setChecked(true);   // no rows in dict_sx
    box(f, "chk_xh")->setChecked(true);   // the ticket number, hidden by design
    // The new size goes to the shown groups' controls only, in both stores. The hidden 金额 group
    // keeps its old size.
    f.findChild<QSpinBox*>(QStringLiteral("sp_zt"))->setValue(15);
    f.findChild<QLineEdit*>(QStringLiteral("ed1"))->setText(QStringLiteral("车队"));
    f.findChild<QLineEdit*>(QStringLiteral("ed2"))->setText(QStringLiteral("承运人"));
    // Must end in 保存成功! and no other box.
    QTest::mouseClick(f.findChild<QPushButton*>(QStringLiteral("bt_qr")), Qt::LeftButton);
    VERIFY_BOXES(boxes);

    // The 毛重 group's label, field and unit label stay shown because of its checked 重点 box, even
    // though its own box was cleared. Together with the plate's label and field, they get 可视 true
    // and size 15 in both stores.
    for (const char* name : {"lb_maozhong", "db_maozhong", "lbdw_maozhong", "lb_biahao", "db_biahao"}) {
        const QString n = QString::fromLatin1(name);
        QCOMPARE(st.sx(n, QStringLiteral("可视")), QStringLiteral("true"));
        QCOMPARE(st.ini(n, QStringLiteral("可视")), QStringLiteral("true"));
        QCOMPARE(st.sx(n, QStringLiteral("字体大小")), QStringLiteral("15"));
        QCOMPARE(st.ini(n, QStringLiteral("字体大小")), QStringLiteral("15"));
    }
    // The 金额 group is hidden in both stores. Its size stays as it was in dict_sx, and kjsz.ini
    // gets no size key for it.
    for (const char* name : {"lb_jine", "db_jine"}) {
        const QString n = QString::fromLatin1(name);
        QCOMPARE(st.sx(n, QStringLiteral("可视")), QStringLiteral("false"));
        QCOMPARE(st.ini(n, QStringLiteral("可视")), QStringLiteral("false"));
        QCOMPARE(st.sx(n, QStringLiteral("字体大小")), jineSize); // a hidden group keeps its size
        QCOMPARE(st.ini(n, QStringLiteral("字体大小")), QStringLiteral("<none>"));
    }
    // the ini is written, dict_sx gets no row the page setup did not find
    QCOMPARE(st.ini(QStringLiteral("db_danjia"), QStringLiteral("可视")), QStringLiteral("true"));
    // db_danjia is written to the ini only. A count of 0 shows that no dict_sx row was added for
    // it.
    QCOMPARE(st.sxRows(QStringLiteral("db_danjia"), QStringLiteral("可视")), 0);
    // spare names: 备用1 in every table that has it, 备用2 in DICT_CZJL only
    QCOMPARE(st.caption(QStringLiteral("DICT_CZJL"), QStringLiteral("备用字段1")), QStringLiteral("车队"));
    // A new name for 备用字段1 goes to every ticket table. A new name for 备用字段2 goes to DICT_CZJL
    // only, so DICT_CZJL_first keeps 备用字段2.
    QCOMPARE(st.caption(QStringLiteral("DICT_CZJL_first"), QStringLiteral("备用字段1")), QStringLiteral("车队"));
    QCOMPARE(st.caption(QStringLiteral("DICT_CZJL"), QStringLiteral("备用字段2")), QStringLiteral("承运人"));
    QCOMPARE(st.caption(QStringLiteral("DICT_CZJL_first"), QStringLiteral("备用字段2")), QStringLiteral("备用字段2"));
    // Checks across all of dict_sz: at least two rows of 备用字段1 exist and none kept another name.
    // Other tables still hold 备用字段2 rows, and none of those took 承运人.
    QVERIFY(st.db.count(QStringLiteral("dict_sz"), QStringLiteral("jdywmc='备用字段1'")) > 1);
    QCOMPARE(st.db.count(QStringLiteral("dict_sz"), QStringLiteral("jdywmc='备用字段1' and jdzwmc<>'车队'")), 0);
    QVERIFY(st.db.count(QStringLiteral("dict_sz"), QStringLiteral("jdywmc='备用字段2' and bm<>'DICT_CZJL'")) > 0);
    QCOMPARE(st.db.count(QStringLiteral("dict_sz"), QStringLiteral("jdywmc='备用字段2' and bm<>'DICT_CZJL' and jdzwmc='承运人'")), 0);
    // the renamed spare fields' labels in both stores; a name left as it was is not written
    for (const auto& [label, name] : {std::pair{"lb_by1", QStringLiteral("车队")}, std::pair{"lb_by2", QStringLiteral("承运人")}}) {
        // Each renamed spare field's label has its new name as 标题 in both dict_sx and kjsz.ini.
        QCOMPARE(st.sx(QString::fromLatin1(label), QStringLiteral("标题")), name);
        QCOMPARE(st.ini(QString::fromLatin1(label), QStringLiteral("标题")), name);
    }
    // lb_by3 was left unchanged: dict_sx keeps its old title, and the ini gets none.
    QCOMPARE(st.sx(QStringLiteral("lb_by3"), QStringLiteral("标题")), third);
    QCOMPARE(st.ini(QStringLiteral("lb_by3"), QStringLiteral("标题")), QStringLiteral("<none>"));

    // the weighing screen opens in it next time, on a one-scale and on a two-scale station
    for (const QString& mode : {QStringLiteral("1"), QStringLiteral("2")}) {
        // ScaleMode is set before the screen is built, so the screen lays itself out for that mode
        // from the stores just saved.
        ScaleMode = mode;
        ScriptedBoxes screenBoxes;
        Tfmweight_check_bf screen(st.devices());
        QVERIFY(screen.control(QStringLiteral("db_jine"))->isHidden());
        QVERIFY(!screen.control(QStringLiteral("db_maozhong"))->isHidden());
        QCOMPARE(screen.control(QStringLiteral("db_maozhong"))->font().pointSize(), 15);
        QCOMPARE(screen.control<QLabel>(QStringLiteral("lb_by1"))->text(), QStringLiteral("车队"));
        QCOMPARE(screen.control<QLabel>(QStringLiteral("lb_by2"))->text(), QStringLiteral("承运人"));
        // After chk_xh was checked, lb_xh and Edit42 show. Edit42 shows read-only.
        QVERIFY(!screen.control(QStringLiteral("lb_xh"))->isHidden());
        QVERIFY(!screen.control(QStringLiteral("Edit42"))->isHidden());
        QVERIFY(screen.control<QLineEdit>(QStringLiteral("Edit42"))->isReadOnly());
        VERIFY_BOXES(screenBoxes);
    }
}

// Makes writing kjsz.ini fail. The failure must come as a message that names the file, and there
// must be no success box.
void TstPageSetup::aFailedStoreIsShownNotSuccess()
{
    Setup st;
    QVERIFY2(st.ok(), qPrintable(st.error()));
    // a folder where kjsz.ini should be: the file cannot be written
    QVERIFY(QDir().mkpath(st.folder.path(QStringLiteral("kjsz.ini"))));
    ScriptedBoxes boxes;
    boxes.expectPrefix(QStringLiteral("页面设置未能全部保存：\nkjsz.ini："));
    Tfmpage_setup f;
    // Unchecks the 金额 group so that the save has a change to write.
    box(f, "chk_je")->setChecked(false);
    QTest::mouseClick(f.findChild<QPushButton*>(QStringLiteral("bt_qr")), Qt::LeftButton);
    VERIFY_BOXES(boxes);
    QVERIFY(!boxes.shown().contains(QStringLiteral("保存成功!")));
}

// Opens the form on a station with odd but valid stores and saves twice. Neither save may change
// anything in the state the snapshot covers.
void TstPageSetup::savedAsOpenedChangesNothing()
{
    Setup st;
    QVERIFY2(st.ok(), qPrintable(st.error()));
    st.folder.copyFromRepo(QStringLiteral("kjsz.ini"));
    makeUnusual(st);
    const StoredState before = StoredState::of(st.db, st.folder);
    ScriptedBoxes boxes;
    // One success box for each of the two presses.
    boxes.expect(QStringLiteral("保存成功!")).expect(QStringLiteral("保存成功!"));
    Tfmpage_setup f;
    // the sizes in use are named where the field cannot show them all
    QCOMPARE(f.findChild<QSpinBox*>(QStringLiteral("sp_zt"))->value(), 10);
    QVERIFY(!f.findChild<QLabel*>(QStringLiteral("lb_ztnote"))->isHidden());
    QVERIFY(f.findChild<QLabel*>(QStringLiteral("lb_ztnote"))->text().contains(QStringLiteral("10.5")));
    // Quotes in a caption come into the edit as they are, and the blank caption of 备用字段4 gives an
    // empty edit.
    QCOMPARE(nameEdit(f, 2)->text(), QStringLiteral("承运人's \"名\""));
    QCOMPARE(nameEdit(f, 4)->text(), QString());
    pressOk(f);
    QVERIFY2(StoredState::of(st.db, st.folder).differencesFrom(before).isEmpty(),
             qPrintable(StoredState::of(st.db, st.folder).differencesFrom(before)));
    // a size typed and typed back is no change either
    auto* size = f.findChild<QSpinBox*>(QStringLiteral("sp_zt"));
    // Going to 14 and back to 10 before saving must write nothing, so the form goes by the final
    // value, not by whether the box was touched.
    size->setValue(14);
    size->setValue(10);
    pressOk(f);
    QVERIFY2(StoredState::of(st.db, st.folder).differencesFrom(before).isEmpty(),
             qPrintable(StoredState::of(st.db, st.folder).differencesFrom(before)));
    VERIFY_BOXES(boxes);
}

// The page as a person sees it after 确认: the spare fields' labels show their names whole.
void TstPageSetup::theSpareLabelsStayWholeAfterSaving()
{
    // Set before any form is built, so the label widths below are measured in this font.
    QApplication::setFont(QFont(QStringLiteral("WenQuanYi Micro Hei"), 10)); // the program's own
    Setup st;
    QVERIFY2(st.ok(), qPrintable(st.error()));
    st.folder.copyFromRepo(QStringLiteral("kjsz.ini"));
    {
        ScriptedBoxes boxes;
        boxes.expect(QStringLiteral("保存成功!"));
        Tfmpage_setup f;
        pressOk(f);
        VERIFY_BOXES(boxes);
    }
    for (const QString& mode : {QStringLiteral("1"), QStringLiteral("2")}) {
        ScaleMode = mode;
        ScriptedBoxes boxes;
        Tfmweight_check_bf screen(st.devices());
        // Each of the six spare labels must be at least as wide as its text in its own font. The
        // failure message gives the mode, the label, its text, its point size and both widths.
        for (int k = 1; k <= 6; ++k) {
            auto* l = screen.control<QLabel>(QStringLiteral("lb_by%1").arg(k));
            QVERIFY(l);
            QVERIFY2(l->width() >= l->fontMetrics().horizontalAdvance(l->text()),
                     qPrintable(QStringLiteral("scale mode %1, %2 \"%3\" at %4 pt: %5 px for %6 px")
                                    .arg(mode, l->objectName(), l->text())
                                    .arg(l->font().pointSize())
                                    .arg(l->width())
                                    .arg(l->fontMetrics().horizontalAdvance(l->text()))));
        }
        VERIFY_BOXES(boxes);
    }
}

void TstPageSetup::blankOrTakenNamesAreRefused_data()
{
    // "=" leaves an edit as the form filled it. Any other text, even a blank one, is typed over
    // the edit.
    QTest::addColumn<QStringList>("names"); // ed1..ed6 as typed; "=" keeps the name shown
    QTest::addColumn<QString>("refusal");   // empty: saved
    const QString keep = QStringLiteral("=");
    // The rows show the rules for names. Names are compared after trimming: " 毛重 " clashes with
    // 毛重. Case is ignored: ic卡号 clashes with IC卡号. Both ticket tables are checked. When ed2 and
    // ed5 get the same name, the refusal names 备用字段5. Naming a field after another spare field
    // that keeps its name is refused. Swapping two names is accepted.
    QTest::newRow("blank") << QStringList{keep, QStringLiteral("  "), keep, keep, keep, keep} << "备用2的名称不能为空，请重新输入！";
    QTest::newRow("emptied") << QStringList{QString(), keep, keep, keep, keep, keep} << "备用1的名称不能为空，请重新输入！";
    QTest::newRow("another column's caption") << QStringList{keep, keep, QStringLiteral(" 毛重 "), keep, keep, keep}
                                              << "“毛重”已是字段“毛重”的名称，请换一个名称！";
    QTest::newRow("in another case") << QStringList{keep, keep, keep, QStringLiteral("ic卡号"), keep, keep}
                                     << "“ic卡号”已是字段“备用字段8”的名称，请换一个名称！";
    QTest::newRow("two new names alike") << QStringList{keep, QStringLiteral("承运人"), keep, keep, QStringLiteral("承运人"), keep}
                                         << "“承运人”已是字段“备用字段5”的名称，请换一个名称！";
    QTest::newRow("taken in the other ticket table") << QStringList{QStringLiteral("承运方"), keep, keep, keep, keep, keep}
                                                     << "“承运方”已是字段“运货单位”的名称，请换一个名称！";
    QTest::newRow("kept name of another spare field") << QStringList{keep, QStringLiteral("备用字段3"), keep, keep, keep, keep}
                                                      << "“备用字段3”已是字段“备用字段3”的名称，请换一个名称！";
    QTest::newRow("two names swapped") << QStringList{keep, QStringLiteral("备用字段3"), QStringLiteral("备用字段2"), keep, keep, keep}
                                       << "";
}

// A refused save must leave the stores exactly as they were, including the unchecked 金额 box. An
// accepted save stores the names and the box.
void TstPageSetup::blankOrTakenNamesAreRefused()
{
    QFETCH(QStringList, names);
    QFETCH(QString, refusal);
    Setup st;
    QVERIFY2(st.ok(), qPrintable(st.error()));
    st.folder.copyFromRepo(QStringLiteral("kjsz.ini"));
    // These captions give the "in another case" row and the "taken in the other ticket table" row
    // something to clash with.
    QVERIFY(st.db.exec(QStringLiteral("update dict_sz set jdzwmc='IC卡号' where jdywmc='备用字段8' and bm='DICT_CZJL'")));
    QVERIFY(st.db.exec(QStringLiteral("update dict_sz set jdzwmc='承运方' where jdywmc='运货单位' and bm='DICT_CZJL_first'")));
    const StoredState before = StoredState::of(st.db, st.folder);
    ScriptedBoxes boxes;
    boxes.expect(refusal.isEmpty() ? QStringLiteral("保存成功!") : refusal);
    Tfmpage_setup f;
    box(f, "chk_je")->setChecked(false); // saved with the names, or not at all
    for (int k = 1; k <= 6; ++k)
        if (names[k - 1] != QLatin1String("="))
            nameEdit(f, k)->setText(names[k - 1]);
    pressOk(f);
    VERIFY_BOXES(boxes);
    // The refusal box was the only box shown. The snapshot must not have changed.
    if (!refusal.isEmpty()) {
        QVERIFY2(StoredState::of(st.db, st.folder).differencesFrom(before).isEmpty(),
                 qPrintable(StoredState::of(st.db, st.folder).differencesFrom(before)));
        return;
    }
    // The swap took place: each of the two spare fields holds the other one's old name.
    QCOMPARE(st.caption(QStringLiteral("DICT_CZJL"), QStringLiteral("备用字段2")), QStringLiteral("备用字段3"));
    QCOMPARE(st.caption(QStringLiteral("DICT_CZJL"), QStringLiteral("备用字段3")), QStringLiteral("备用字段2"));
    QCOMPARE(st.sx(QStringLiteral("db_jine"), QStringLiteral("可视")), QStringLiteral("false"));
}

// Handles the dialogs that open during the run in a fixed order. The first handler logs in, the
// second notes the page setup, and the third notes the designer only if its screen is in design
// mode.
void TstPageSetup::mainWindowOpensPageSetupAndDesigner()
{
    CoreFixture fx;
    QVERIFY2(fx.ok(), qPrintable(fx.error()));
    QStringList opened;
    ScriptedScreens screens;
    screens.then([](QDialog& d) { TypeLogin(*qobject_cast<TFrmLogin*>(&d), QStringLiteral("0000"), QStringLiteral("205713")); })
        .then([&opened](QDialog& d) {
            if (qobject_cast<Tfmpage_setup*>(&d))
                opened << QStringLiteral("page setup");
        })
        .then([&opened](QDialog& d) {
            if (auto* des = qobject_cast<Tfmweight_check_des*>(&d); des && des->screen()->designMode())
                opened << QStringLiteral("designer");
        });
    TFrmMain main;
    // Connects the layout commands to the main window before the tool button and D8 are triggered.
    ConnectLayoutCommands(main);
    QVERIFY(main.loginAccepted());
    main.toolButton("tbPageSetup")->trigger(); // its menu item is hidden
    // runCommand must return true for D8, and it must open the designer after the page setup.
    QVERIFY(main.runCommand(QStringLiteral("D8")));
    QCOMPARE(opened, (QStringList{QStringLiteral("page setup"), QStringLiteral("designer")}));
    // All three handlers were used, so the login screen and both dialogs did open.
    QVERIFY(screens.allUsed());
}

QTEST_MAIN(TstPageSetup)
#include "tst_page_setup.moc"
