// The page setup: field groups, 重点 boxes, font size and spare-field names into dict_sx,
// kjsz.ini and dict_sz.
#include "platform/ini/inifile.h"
#include "tests/weylan/core/forms/corefixture.h"
#include "weylan/core/forms/unitfrmlogin.h"
#include "weylan/core/forms/unitfrmmain.h"
#include "weylan/weighing/forms/layoutcommands.h"
#include "weylan/weighing/forms/weight_check_des.h"
#include "tests/weylan/weighing/forms/screenstation.h"
#include "weylan/weighing/forms/page_setup.h"
#include "weylan/weighing/layout/pagesetup.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

namespace {
struct Setup : screentest::Station {
    QString sx(const QString& control, const QString& key) const
    {
        return db.scalar(QStringLiteral("select 取值 from dict_sx where 控件名称='%1' and 属性='%2'").arg(control, key));
    }
    int sxRows(const QString& control, const QString& key) const
    {
        return db.count(QStringLiteral("dict_sx"), QStringLiteral("控件名称='%1' and 属性='%2'").arg(control, key));
    }
    QString ini(const QString& control, const QString& key) const
    {
        return TIniFile(folder.path(QStringLiteral("kjsz.ini"))).ReadString(control, key, QStringLiteral("<none>"));
    }
    QString caption(const QString& table, const QString& column) const
    {
        return db.scalar(QStringLiteral("select jdzwmc from dict_sz where bm='%1' and jdywmc='%2'").arg(table, column));
    }
};

QCheckBox* box(const QWidget& f, const char* name)
{
    return f.findChild<QCheckBox*>(QString::fromLatin1(name));
}
}

class TstPageSetup : public QObject {
    Q_OBJECT
private slots:
    void opensWithTheStoredChoice();
    void savesGroupsFontSizeAndNames();
    void aFailedStoreIsShownNotSuccess();
    void mainWindowOpensPageSetupAndDesigner();
};

void TstPageSetup::opensWithTheStoredChoice()
{
    Setup st;
    QVERIFY2(st.ok(), qPrintable(st.error()));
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
    for (const Layout::FieldGroup& g : Layout::fieldGroups()) {
        QCOMPARE(f.findChild<QCheckBox*>(g.keyBox)->text(), QStringLiteral("重点"));
        QVERIFY(!f.findChild<QCheckBox*>(g.keyBox)->isChecked());
    }
    QCOMPARE(f.findChild<QLineEdit*>(QStringLiteral("ed1"))->text(), QStringLiteral("车队"));
    QCOMPARE(f.findChild<QLineEdit*>(QStringLiteral("ed2"))->text(), QStringLiteral("备用字段2"));
    QCOMPARE(f.findChild<QLineEdit*>(QStringLiteral("ed3"))->text(), QStringLiteral("备用3")); // two rows
    QCOMPARE(box(f, "chk_wz")->text(), QStringLiteral("货物"));
    QCOMPARE(f.findChild<QSpinBox*>(QStringLiteral("sp_zt"))->value(), 12);
    VERIFY_BOXES(boxes);
}

void TstPageSetup::savesGroupsFontSizeAndNames()
{
    Setup st;
    QVERIFY2(st.ok(), qPrintable(st.error()));
    QVERIFY(st.db.exec(QStringLiteral("delete from dict_sx where 控件名称='db_danjia'")));
    const QString jineSize = st.sx(QStringLiteral("db_jine"), QStringLiteral("字体大小"));
    ScriptedBoxes boxes;
    boxes.expect(QStringLiteral("保存成功!"));
    Tfmpage_setup f;
    box(f, "chk_mz")->setChecked(false);  // clear, but 重点: shown
    box(f, "chk_mzzd")->setChecked(true);
    box(f, "chk_je")->setChecked(false);  // hidden
    box(f, "chk_dj")->setChecked(true);   // no rows in dict_sx
    box(f, "chk_xh")->setChecked(true);   // the ticket number, hidden by design
    f.findChild<QSpinBox*>(QStringLiteral("sp_zt"))->setValue(15);
    f.findChild<QLineEdit*>(QStringLiteral("ed1"))->setText(QStringLiteral("车队"));
    f.findChild<QLineEdit*>(QStringLiteral("ed2"))->setText(QStringLiteral("承运人"));
    QTest::mouseClick(f.findChild<QPushButton*>(QStringLiteral("bt_qr")), Qt::LeftButton);
    VERIFY_BOXES(boxes);

    for (const char* name : {"lb_maozhong", "db_maozhong", "lbdw_maozhong", "lb_biahao", "db_biahao"}) {
        const QString n = QString::fromLatin1(name);
        QCOMPARE(st.sx(n, QStringLiteral("可视")), QStringLiteral("true"));
        QCOMPARE(st.ini(n, QStringLiteral("可视")), QStringLiteral("true"));
        QCOMPARE(st.sx(n, QStringLiteral("字体大小")), QStringLiteral("15"));
        QCOMPARE(st.ini(n, QStringLiteral("字体大小")), QStringLiteral("15"));
    }
    for (const char* name : {"lb_jine", "db_jine"}) {
        const QString n = QString::fromLatin1(name);
        QCOMPARE(st.sx(n, QStringLiteral("可视")), QStringLiteral("false"));
        QCOMPARE(st.ini(n, QStringLiteral("可视")), QStringLiteral("false"));
        QCOMPARE(st.sx(n, QStringLiteral("字体大小")), jineSize); // a hidden group keeps its size
        QCOMPARE(st.ini(n, QStringLiteral("字体大小")), QStringLiteral("<none>"));
    }
    // the ini is written, dict_sx gets no row the page setup did not find
    QCOMPARE(st.ini(QStringLiteral("db_danjia"), QStringLiteral("可视")), QStringLiteral("true"));
    QCOMPARE(st.sxRows(QStringLiteral("db_danjia"), QStringLiteral("可视")), 0);
    // spare names: 备用1 in every table that has it, 备用2 in DICT_CZJL only
    QCOMPARE(st.caption(QStringLiteral("DICT_CZJL"), QStringLiteral("备用字段1")), QStringLiteral("车队"));
    QCOMPARE(st.caption(QStringLiteral("DICT_CZJL_first"), QStringLiteral("备用字段1")), QStringLiteral("车队"));
    QCOMPARE(st.caption(QStringLiteral("DICT_CZJL"), QStringLiteral("备用字段2")), QStringLiteral("承运人"));
    QCOMPARE(st.caption(QStringLiteral("DICT_CZJL_first"), QStringLiteral("备用字段2")), QStringLiteral("备用字段2"));
    QVERIFY(st.db.count(QStringLiteral("dict_sz"), QStringLiteral("jdywmc='备用字段1'")) > 1);
    QCOMPARE(st.db.count(QStringLiteral("dict_sz"), QStringLiteral("jdywmc='备用字段1' and jdzwmc<>'车队'")), 0);
    QVERIFY(st.db.count(QStringLiteral("dict_sz"), QStringLiteral("jdywmc='备用字段2' and bm<>'DICT_CZJL'")) > 0);
    QCOMPARE(st.db.count(QStringLiteral("dict_sz"), QStringLiteral("jdywmc='备用字段2' and bm<>'DICT_CZJL' and jdzwmc='承运人'")), 0);
    // the spare fields' labels in both stores
    const QString third = f.findChild<QLineEdit*>(QStringLiteral("ed3"))->text();
    for (const auto& [label, name] : {std::pair{"lb_by1", QStringLiteral("车队")}, std::pair{"lb_by2", QStringLiteral("承运人")},
                                      std::pair{"lb_by3", third}}) {
        QCOMPARE(st.sx(QString::fromLatin1(label), QStringLiteral("标题")), name);
        QCOMPARE(st.ini(QString::fromLatin1(label), QStringLiteral("标题")), name);
    }

    // the weighing screen opens in it next time, on a one-scale and on a two-scale station
    for (const QString& mode : {QStringLiteral("1"), QStringLiteral("2")}) {
        ScaleMode = mode;
        ScriptedBoxes screenBoxes;
        Tfmweight_check_bf screen(st.devices());
        QVERIFY(screen.control(QStringLiteral("db_jine"))->isHidden());
        QVERIFY(!screen.control(QStringLiteral("db_maozhong"))->isHidden());
        QCOMPARE(screen.control(QStringLiteral("db_maozhong"))->font().pointSize(), 15);
        QCOMPARE(screen.control<QLabel>(QStringLiteral("lb_by1"))->text(), QStringLiteral("车队"));
        QCOMPARE(screen.control<QLabel>(QStringLiteral("lb_by2"))->text(), QStringLiteral("承运人"));
        QVERIFY(!screen.control(QStringLiteral("lb_xh"))->isHidden());
        QVERIFY(!screen.control(QStringLiteral("Edit42"))->isHidden());
        QVERIFY(screen.control<QLineEdit>(QStringLiteral("Edit42"))->isReadOnly());
        VERIFY_BOXES(screenBoxes);
    }
}

void TstPageSetup::aFailedStoreIsShownNotSuccess()
{
    Setup st;
    QVERIFY2(st.ok(), qPrintable(st.error()));
    // a folder where kjsz.ini should be: the file cannot be written
    QVERIFY(QDir().mkpath(st.folder.path(QStringLiteral("kjsz.ini"))));
    ScriptedBoxes boxes;
    boxes.expectPrefix(QStringLiteral("页面设置未能全部保存：\nkjsz.ini："));
    Tfmpage_setup f;
    QTest::mouseClick(f.findChild<QPushButton*>(QStringLiteral("bt_qr")), Qt::LeftButton);
    VERIFY_BOXES(boxes);
    QVERIFY(!boxes.shown().contains(QStringLiteral("保存成功!")));
}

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
    ConnectLayoutCommands(main);
    QVERIFY(main.loginAccepted());
    main.toolButton("tbPageSetup")->trigger(); // its menu item is hidden
    QVERIFY(main.runCommand(QStringLiteral("D8")));
    QCOMPARE(opened, (QStringList{QStringLiteral("page setup"), QStringLiteral("designer")}));
    QVERIFY(screens.allUsed());
}

QTEST_MAIN(TstPageSetup)
#include "tst_page_setup.moc"
