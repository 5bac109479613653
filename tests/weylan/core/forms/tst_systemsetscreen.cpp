#include "platform/ini/inifile.h"
#include "tests/weylan/core/forms/corefixture.h"
#include "weylan/core/forms/systemset.h"
#include "weylan/core/forms/unitfrmlogin.h"
#include "weylan/core/forms/unitfrmmain.h"
#include "weylan/core/mdpublic.h"
#include "weylan/core/unitdm.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTableView>
#include "platform/db/captionedtablemodel.h"
#include <QtTest>

// The parameter screen: a save in the Part's order seen by a screen opened afterwards, the rules
// between its controls, a refused range, an unchanged save, the customer-name row, and the
// caption and menu renames.
class TstSystemSetScreen : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup() { fx.reset(); }
    void saveIsSeenByTheNextScreen();
    void unchangedSaveChangesNothing();
    void outOfRangeWritesNothing();
    void missingCustomerRow();
    void fieldCaptionRename();
    void menuRenameReachesTheMainWindow();
    void databasePath();
    void hiddenShiftAndMarkPage();

private:
    QString infor(const QString& code)
    {
        return fx->db.scalar(QStringLiteral("select Infor from InforCode where Code='%1'").arg(code));
    }
    static void confirm(TfmSystemSet& s)
    {
        ScriptedBoxes boxes;
        boxes.expect(QStringLiteral("保存完毕！"));
        QTest::mouseClick(s.BitBtn2, Qt::LeftButton);
        VERIFY_BOXES(boxes);
    }
    int rowOf(QTableWidget* g, const QString& first)
    {
        for (int r = 0; r < g->rowCount(); ++r)
            if (g->item(r, 0)->text() == first)
                return r;
        return -1;
    }
    std::unique_ptr<CoreFixture> fx;
};

void TstSystemSetScreen::init()
{
    fx = std::make_unique<CoreFixture>();
    QVERIFY2(fx->ok(), qPrintable(fx->error()));
    fx->station.writeText(QStringLiteral("ConfigFile.ini"), QStringLiteral("[SysSet]\r\nDecimal=2\r\n"));
    fx->station.writeText(QStringLiteral("LocPara.ini"), QStringLiteral("[DB]\r\ndbtype=2\r\n"));
    CustomerName = QStringLiteral("示例称重站");
    ControlBox1On = QStringLiteral("0");
}

void TstSystemSetScreen::saveIsSeenByTheNextScreen()
{
    {
        TfmSystemSet s(nullptr);
        s.show();
        QCOMPARE(s.edtUser->text(), QStringLiteral("示例称重站"));
        QVERIFY(s.rb_zdcs->isChecked() && s.rb_nyr->isChecked() && s.ed_jh->isEnabled());
        QCOMPARE(s.ed_jh->text(), QStringLiteral("1001"));
        QVERIFY(s.srb_ptms->isChecked() && !s.gbAutoTake->isEnabled());
        s.edtUser->setText(QStringLiteral("新'站 100%"));
        s.cm_xs->setEditText(QStringLiteral("3"));
        s.srb_zdms->setChecked(true);
        QVERIFY(s.gbAutoTake->isEnabled());
        // rounding off: 到元/到角/到分 unchosen and left as stored
        s.ck_sswr->setChecked(false);
        QVERIFY(!s.rb_j->isChecked() && !s.rb_j->isEnabled());
        // manual numbers: the rule unchosen, the counter emptied
        s.rb_sglr->setChecked(true);
        QVERIFY(!s.rb_nyr->isChecked() && !s.rb_jhdz->isChecked() && !s.ed_jh->isEnabled());
        QVERIFY(s.ed_jh->text().isEmpty());
        s.chk_kzx1->setChecked(true);
        confirm(s);
    }
    QCOMPARE(infor(QStringLiteral("0302")), QStringLiteral("新'站 100%"));
    QCOMPARE(CustomerName, QStringLiteral("新'站 100%"));
    QCOMPARE(infor(QStringLiteral("0404")), QStringLiteral("3"));
    QCOMPARE(infor(QStringLiteral("5105")), QStringLiteral("2"));
    QCOMPARE(infor(QStringLiteral("0412")), QStringLiteral("2"));
    QCOMPARE(infor(QStringLiteral("0413")), QStringLiteral("1"));
    QCOMPARE(infor(QStringLiteral("0414")), QStringLiteral("2"));
    QCOMPARE(infor(QStringLiteral("0415")), QStringLiteral("1"));
    QCOMPARE(infor(QStringLiteral("0416")), QString());
    QCOMPARE(ControlBox1On, QStringLiteral("1"));
    const TIniFile config(fx->station.path(QStringLiteral("ConfigFile.ini")));
    QCOMPARE(config.ReadString(QStringLiteral("SysSet"), QStringLiteral("Decimal"), QString()), QStringLiteral("3"));
    // a screen opened afterwards shows what was saved
    TfmSystemSet s(nullptr);
    s.show();
    QCOMPARE(s.edtUser->text(), QStringLiteral("新'站 100%"));
    QCOMPARE(s.cm_xs->currentText(), QStringLiteral("3"));
    QVERIFY(s.srb_zdms->isChecked() && s.gbAutoTake->isEnabled());
    QVERIFY(!s.ck_sswr->isChecked() && !s.rb_y->isEnabled() && !s.rb_j->isEnabled() && !s.rb_f->isEnabled());
    QVERIFY(s.rb_sglr->isChecked() && !s.ed_jh->isEnabled() && !s.rb_nyr->isEnabled());
    QVERIFY(s.chk_kzx1->isChecked());
}

void TstSystemSetScreen::unchangedSaveChangesNothing()
{
    QVERIFY(fx->db.exec(QStringLiteral("update InforCode set Infor='2' where Code='0415'")));
    const auto snapshot = [this] {
        return fx->db.scalar(QStringLiteral("select count(*) from InforCode")) + QLatin1Char('|')
               + fx->db.scalar(QStringLiteral("select KEYVALUES from ZY_SYSINFO where VIEWKEY='5'"));
    };
    TfmSystemSet s(nullptr);
    s.show();
    QVERIFY(s.rb_jhdz->isChecked());
    // meanwhile another station numbers tickets and advances the cycle
    QVERIFY(fx->db.exec(QStringLiteral("update InforCode set Infor='1050' where Code='0416'")));
    QVERIFY(fx->db.exec(QStringLiteral("update ZY_SYSINFO set KEYVALUES='777' where VIEWKEY='5'")));
    QVERIFY(fx->db.exec(QStringLiteral("update InforCode set Infor='别站' where Code='0302'")));
    const QString before = snapshot();
    confirm(s);
    confirm(s);
    QCOMPARE(infor(QStringLiteral("0416")), QStringLiteral("1050"));
    QCOMPARE(infor(QStringLiteral("0302")), QStringLiteral("别站"));
    QCOMPARE(snapshot(), before);
    // the operator's own counter is written
    s.ed_jh->setText(QStringLiteral("5000"));
    confirm(s);
    QCOMPARE(infor(QStringLiteral("0416")), QStringLiteral("5000"));
}

void TstSystemSetScreen::outOfRangeWritesNothing()
{
    TfmSystemSet s(nullptr);
    s.show();
    s.edtUser->setText(QStringLiteral("不该写入"));
    s.cm_xs->setEditText(QStringLiteral("7"));
    ScriptedBoxes boxes;
    boxes.expect(QStringLiteral("“小数位数”必须是0到5之间的整数，请重新输入！"));
    QTest::mouseClick(s.BitBtn2, Qt::LeftButton);
    VERIFY_BOXES(boxes);
    QCOMPARE(infor(QStringLiteral("0302")), QStringLiteral("示例称重站"));
    QCOMPARE(infor(QStringLiteral("0404")), QStringLiteral("2"));
    const TIniFile config(fx->station.path(QStringLiteral("ConfigFile.ini")));
    QCOMPARE(config.ReadString(QStringLiteral("SysSet"), QStringLiteral("Decimal"), QString()), QStringLiteral("2"));
}

void TstSystemSetScreen::missingCustomerRow()
{
    QVERIFY(fx->db.exec(QStringLiteral("delete from InforCode where Code='0302'")));
    ScriptedBoxes boxes;
    boxes.expect(QStringLiteral("用户名称尚未录入！"));
    TfmSystemSet s(nullptr);
    VERIFY_BOXES(boxes);
    QVERIFY(s.edtUser->text().isEmpty());
    QCOMPARE(fx->db.count(QStringLiteral("InforCode"), QStringLiteral("Code='0302'")), 1);
}

void TstSystemSetScreen::fieldCaptionRename()
{
    TfmSystemSet s(nullptr);
    s.show();
    QCOMPARE(s.cmb2->currentText(), QStringLiteral("DICT_CZJL"));
    QCOMPARE(s.cmbbm->currentText(), QStringLiteral("称重数据"));
    const int row = rowOf(s.gridFields, QStringLiteral("车号"));
    QVERIFY(row >= 0);
    s.clickField(row);
    QCOMPARE(s.edit4->text(), QStringLiteral("车号"));
    s.Edit3->setText(QStringLiteral("车牌'号"));
    ScriptedBoxes boxes; // no box
    QTest::mouseClick(s.btnSaveField, Qt::LeftButton);
    VERIFY_BOXES(boxes);
    QCOMPARE(s.gridFields->item(rowOf(s.gridFields, QStringLiteral("车号")), 1)->text(), QStringLiteral("车牌'号"));
    // a list opened afterwards takes the caption
    QVERIFY(LoadFieldCaptions(QStringLiteral("DICT_CZJL")));
    QCOMPARE(FieldCaptions.value(int(FieldNames.indexOf(QStringLiteral("车号")))), QStringLiteral("车牌'号"));
    // the other tables of the dictionary are offered by their display names
    const int suppliers = s.cmbbm->findText(QStringLiteral("供货单位"));
    QVERIFY(suppliers >= 0);
    QVERIFY(s.cmbbm->findText(QStringLiteral("语音提示")) >= 0);
    QVERIFY(s.cmbbm->findText(QStringLiteral("未完成称重数据")) >= 0);
    s.chooseFieldTable(suppliers);
    QCOMPARE(s.cmb2->currentText(), QStringLiteral("Dict_DWName"));
    QVERIFY(rowOf(s.gridFields, QStringLiteral("助记符")) >= 0);
}

void TstSystemSetScreen::menuRenameReachesTheMainWindow()
{
    ScriptedScreens screens;
    screens.then([](QDialog& d) {
        TypeLogin(*qobject_cast<TFrmLogin*>(&d), QStringLiteral("0000"), QStringLiteral("205713"));
    });
    TFrmMain main;
    QVERIFY(main.loginAccepted());
    TfmSystemSet s(&main);
    s.show();
    s.clickMenu(rowOf(s.gridMenus, QStringLiteral("供货单位信息")));
    QCOMPARE(s.Edit5->text(), QStringLiteral("供货单位信息"));
    s.Edit6->setText(QStringLiteral("供'货方"));
    ScriptedBoxes boxes;
    QTest::mouseClick(s.btnSaveMenu, Qt::LeftButton);
    VERIFY_BOXES(boxes);
    QCOMPARE(main.action(QStringLiteral("C1"))->text().remove(QLatin1Char('&')), QStringLiteral("供'货方"));
    // every operator's row of that menu
    QCOMPARE(fx->db.count(QStringLiteral("t_meun_t"), QStringLiteral("菜单名称='供货单位信息' and 现用名称='供''货方'")),
             fx->db.count(QStringLiteral("t_meun_t"), QStringLiteral("菜单名称='供货单位信息'")));
    QVERIFY(fx->db.count(QStringLiteral("t_meun_t"), QStringLiteral("菜单名称='供货单位信息'")) >= 2);
    // a new customer name goes to the main window's caption and first panel
    s.edtUser->setText(QStringLiteral("新名"));
    confirm(s);
    QCOMPARE(main.statusPanel(0), QStringLiteral("用户:新名"));
    QVERIFY(main.windowTitle().startsWith(QStringLiteral("新名")));
}

// The embedded database's path: refused while connected; a path that cannot be opened is not
// kept; a good one is connected and kept for the next start.
void TstSystemSetScreen::databasePath()
{
    if (fx->db.kind() != DbKind::Sqlite)
        QSKIP("the path names an embedded database file");
    ScriptedScreens screens; // the connection dialog is not opened when the question is answered No
    TfmSystemSet s(nullptr);
    s.show();
    const TIniFile loc(fx->station.path(QStringLiteral("LocPara.ini")));
    s.Edit8->setText(fx->db.file());
    {
        ScriptedBoxes boxes;
        boxes.expect(QStringLiteral("请先断开数据库联结！"));
        QTest::mouseClick(s.btnSavePath, Qt::LeftButton);
        VERIFY_BOXES(boxes);
        QCOMPARE(loc.ReadString(QStringLiteral("DB"), QStringLiteral("path"), QStringLiteral("<none>")), QStringLiteral("<none>"));
    }
    QTest::mouseClick(s.btnDisconnect, Qt::LeftButton);
    QVERIFY(!DM->mainConnect.connected() && !DbConnected);
    {
        ScriptedBoxes boxes;
        boxes.expect(QStringLiteral("无法连接中心数据库，您确定检查数据库的连接配置吗？"), Msg::No);
        s.Edit8->setText(fx->station.path(QStringLiteral("LocDB/没有这个.db")));
        QTest::mouseClick(s.btnSavePath, Qt::LeftButton);
        VERIFY_BOXES(boxes);
        QVERIFY(!DbConnected);
        QVERIFY(!QFileInfo::exists(fx->station.path(QStringLiteral("LocDB/没有这个.db"))));
        QCOMPARE(loc.ReadString(QStringLiteral("DB"), QStringLiteral("path"), QStringLiteral("<none>")), QStringLiteral("<none>"));
    }
    ScriptedBoxes boxes;
    s.Edit8->setText(fx->db.file());
    QTest::mouseClick(s.btnSavePath, Qt::LeftButton);
    VERIFY_BOXES(boxes);
    QVERIFY(DbConnected && DM->mainConnect.connected());
    QCOMPARE(loc.ReadString(QStringLiteral("DB"), QStringLiteral("path"), QString()), fx->db.file());
    QCOMPARE(screens.shown(), 0);
}

// 班次、标记: its tab is hidden; its grids edit the shifts and record marks row by row.
void TstSystemSetScreen::hiddenShiftAndMarkPage()
{
    TfmSystemSet s(nullptr);
    QCOMPARE(s.PageControl1->tabText(3), QStringLiteral("班次、标记"));
    QVERIFY(!s.PageControl1->isTabVisible(3));
    QCOMPARE(s.banCi->rowCount(), 3);
    QCOMPARE(s.banCi->value(0, QStringLiteral("班次")).toString(), QStringLiteral("白班"));
    QCOMPARE(s.flags->value(1, QStringLiteral("记录标记")).toString(), QStringLiteral("作废"));
    ScriptedBoxes none;
    QTest::mouseClick(s.btnBanCiAdd, Qt::LeftButton);
    QCOMPARE(s.gridBanCi->currentIndex().row(), 3);
    s.banCi->setData(s.banCi->index(3, 0), QStringLiteral("04"));
    s.banCi->setData(s.banCi->index(3, 1), QStringLiteral("早'班"));
    QTest::mouseClick(s.btnBanCiSave, Qt::LeftButton);
    s.gridFlag->setCurrentIndex(s.flags->index(0, 0));
    QTest::mouseClick(s.btnFlagDelete, Qt::LeftButton);
    VERIFY_BOXES(none);
    QCOMPARE(fx->db.scalar(QStringLiteral("select cBanCi from Dict_BanCi where cID='04'")), QStringLiteral("早'班"));
    QCOMPARE(fx->db.count(QStringLiteral("Dict_Flag")), 1);
    QCOMPARE(fx->db.count(QStringLiteral("Dict_Flag"), QStringLiteral("cID='1'")), 1);
}

QTEST_MAIN(TstSystemSetScreen)
#include "tst_systemsetscreen.moc"
