#include "platform/ini/inifile.h"
#include "tests/testkit/refusedoption.h"
#include "tests/weylan/core/forms/corefixture.h"
#include "weylan/core/forms/systemset.h"
#include "weylan/core/systemset.h"
#include "weylan/core/forms/unitfrmlogin.h"
#include "weylan/core/forms/unitbrush.h"
#include "weylan/core/forms/unitfrmmain.h"
#include "weylan/core/mdpublic.h"
#include "weylan/core/unitdm.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QButtonGroup>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTableView>
#include "platform/db/captionedtablemodel.h"
#include "platform/base/textcodec.h"
#include "tests/testkit/storedstate.h"
#include <QLabel>
#include <QtTest>

// The parameter screen: a save in its order seen by a screen opened afterwards, the rules
// between its controls, a refused range, an unchanged save, the customer-name row, and the
// caption and menu renames.
class TstSystemSetScreen : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup() { fx.reset(); }
    void saveIsSeenByTheNextScreen();
    void everyOptionThroughItsControl_data();
    void everyOptionThroughItsControl();
    void unchangedSaveChangesNothing();
    void outOfRangeWritesNothing();
    void failedStoreIsNoSuccess();
    void missingCustomerRow();
    void fieldCaptionRename();
    void fieldCaptionKeepsTheListOpen_data();
    void fieldCaptionKeepsTheListOpen();
    void menuRenameReachesTheMainWindow();
    void menuRenameKeepsTheOperatorsRights();
    void databasePath();
    void hiddenShiftAndMarkPage();
    void anotherStationNumbersMeanwhile();
    void unchangedSaveKeepsEveryStoredByte_data();
    void unchangedSaveKeepsEveryStoredByte();
    void decimalsAreWhatTheStationReads_data();
    void decimalsAreWhatTheStationReads();
    void changedDecimalsAreConfirmed_data();
    void changedDecimalsAreConfirmed();
    void spinBoxesKeepWhatTheyCannotHold_data();
    void spinBoxesKeepWhatTheyCannotHold();

private:
    // Sets an option's row; "<null>" stores NULL.
    void store(const QString& code, const QString& value)
    {
        const QString v = value == QLatin1String("<null>") ? QStringLiteral("null")
                                                           : QLatin1Char('\'') + QString(value).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
        QVERIFY(fx->db.exec(QStringLiteral("delete from InforCode where Code='%1'").arg(code)));
        QVERIFY(fx->db.exec(QStringLiteral("insert into InforCode(Code, Name, Infor) values ('%1', '%1', %2)").arg(code, v)));
    }
    // Every table the screen reads or writes, row by row, and the two station files it edits.
    QStringList everythingStored()
    {
        QStringList out;
        for (const char* table : {"InforCode", "ZY_SYSINFO", "dict_sz", "t_meun_t", "Dict_BanCi", "Dict_Flag"})
            out += TableRows(fx->db, QString::fromLatin1(table));
        for (const char* file : {"LocPara.ini", "ConfigFile.ini"})
            out << QString::fromLatin1(file) + QLatin1Char(':') + QString::fromLatin1(fx->station.readFile(QString::fromLatin1(file)).toHex(' '));
        return out;
    }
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
    // a station that reads and writes its weights with two decimals
    QVERIFY(fx->db.exec(QStringLiteral("update InforCode set Infor='2' where Code='0404'")));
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
        ScriptedBoxes boxes;
        boxes.expectPrefix(QStringLiteral("小数位数从2改为3："), Msg::Yes);
        boxes.expect(QStringLiteral("保存完毕！"));
        QTest::mouseClick(s.BitBtn2, Qt::LeftButton);
        VERIFY_BOXES(boxes);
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

// What a control shows, as text: an edit's or list's text, a spin box's number, "on"/"off" for
// a check box, "chosen"/"not chosen" for a radio button.
static QString shown(QWidget* w)
{
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e->text();
    if (auto* c = qobject_cast<QComboBox*>(w))
        return c->currentText();
    if (auto* s = qobject_cast<QSpinBox*>(w))
        return QString::number(s->value());
    if (auto* r = qobject_cast<QRadioButton*>(w))
        return QLatin1String(r->isChecked() ? "chosen" : "not chosen");
    if (auto* k = qobject_cast<QCheckBox*>(w))
        return QLatin1String(k->isChecked() ? "on" : "off");
    return QStringLiteral("<unknown control>");
}

static void operate(QWidget* w, const QString& value)
{
    if (auto* e = qobject_cast<QLineEdit*>(w))
        e->setText(value);
    else if (auto* c = qobject_cast<QComboBox*>(w))
        c->setEditText(value);
    else if (auto* s = qobject_cast<QSpinBox*>(w))
        s->setValue(value.toInt());
    else if (auto* r = qobject_cast<QRadioButton*>(w))
        r->setChecked(value == QLatin1String("chosen"));
    else if (auto* k = qobject_cast<QCheckBox*>(w))
        k->setChecked(value == QLatin1String("on"));
}

// Every option of the code table through the control that shows it: set on the screen and
// saved, it is stored (and nothing else changes but what the rules between controls change);
// a screen opened afterwards shows it; without its row a screen shows the default.
void TstSystemSetScreen::everyOptionThroughItsControl_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("value");   // set on the screen
    QTest::addColumn<QString>("stored");  // the option's row afterwards
    QTest::addColumn<QString>("missing"); // what the control shows without the row
    QTest::addColumn<QStringList>("also"); // options the rules between controls change too
    const struct {
        const char *code, *control, *value, *stored, *missing, *also;
    } table[] = {
        {"0401", "ed_bdlj", "过称单(竖式三联)", "过称单(竖式三联)", "过称单", ""},
        {"0402", "ed_jld", "07", "07", "01", ""},
        {"0403", "rb_t", "chosen", "2", "not chosen", ""},
        {"0403", "rb_kg", "not chosen", "2", "chosen", ""}, // neither chosen: the second value
        {"0810", "srb_t", "chosen", "2", "not chosen", ""},
        {"0404", "cm_xs", "4", "4", "4", ""}, // the decimals the station file gives, row or none
        {"0405", "ed_ph", "3#", "3#", "1#", ""},
        {"0406", "cm_cs", "1", "1", "2", ""},
        {"0407", "sd_cs", "7", "7", "5", ""},
        {"0408", "ck_qp", "off", "2", "on", ""},
        {"0409", "ck_cz", "off", "2", "on", ""},
        {"0410", "rb_hwjs", "chosen", "6", "not chosen", ""},
        {"0410", "rb_sg", "not chosen", "", "chosen", ""}, // none chosen: not written
        {"0411", "cm_djxs", "3", "3", "2", ""},
        {"0412", "ck_sswr", "off", "2", "on", ""}, // 到元/到角/到分 unchosen: 0413 stays
        {"0413", "rb_f", "chosen", "3", "not chosen", ""},
        {"0414", "rb_sglr", "chosen", "2", "not chosen", "0416"},
        {"0415", "rb_jhdz", "chosen", "2", "not chosen", ""},
        {"0416", "ed_jh", "3000", "3000", "1001", ""},
        {"0417", "Cbck1", "on", "1", "off", ""},
        {"0418", "Cbck2", "on", "1", "off", ""},
        {"5002", "RBqy3", "chosen", "3", "not chosen", ""},
        {"5005", "Rbwc2", "chosen", "2", "not chosen", ""},
        {"5007", "Ed_z", "4", "4", "", ""},
        {"5008", "Ed_k", "250", "250", "", ""},
        {"5009", "Rbtqy2", "chosen", "2", "not chosen", ""},
        {"5010", "Rbfs2", "chosen", "2", "not chosen", ""},
        {"5110", "chk_print", "off", "2", "on", ""},
        {"6001", "Edit1", "3.5", "3.5", "2", ""},
        {"6002", "Edit2", "10'%", "10'%", "8", ""},
        {"5100", "rb_qbsy", "chosen", "3", "not chosen", ""},
        {"5101", "sp_qbd", "9", "9", "2", ""},
        {"5102", "sp_wdsj", "30", "30", "5", ""},
        {"5103", "sp_ykz", "15", "15", "10", ""},
        {"5104", "sp_ykl", "4", "4", "2", ""},
        {"5105", "srb_zlms", "chosen", "3", "not chosen", ""},
        {"5106", "ck_kjm", "off", "0", "on", ""},
        {"5107", "ck_xllb", "off", "0", "on", ""},
        {"5108", "ck_lspzts", "off", "0", "on", ""},
    };
    for (const auto& r : table)
        QTest::addRow("%s %s", r.code, r.control)
            << QString::fromLatin1(r.code) << QString::fromLatin1(r.control) << QString::fromUtf8(r.value)
            << QString::fromUtf8(r.stored) << QString::fromUtf8(r.missing)
            << QString::fromLatin1(r.also).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

void TstSystemSetScreen::everyOptionThroughItsControl()
{
    QFETCH(QString, code);
    QFETCH(QString, control);
    QFETCH(QString, value);
    QFETCH(QString, stored);
    QFETCH(QString, missing);
    QFETCH(QStringList, also);
    const auto rows = [this] {
        QMap<QString, QString> out;
        for (const SystemSet::Option& o : SystemSet::options())
            out.insert(o.code, infor(o.code));
        return out;
    };
    if (code == QLatin1String("0410")) // a station that never chose its method
        QVERIFY(fx->db.exec(QStringLiteral("update InforCode set Infor='' where Code='0410'")));
    const QMap<QString, QString> before = rows();
    {
        TfmSystemSet s(nullptr);
        s.show();
        QWidget* w = s.findChild<QWidget*>(control);
        QVERIFY2(w, qPrintable(control));
        if (code == QLatin1String("0410"))
            QCOMPARE(shown(w), QStringLiteral("not chosen"));
        if (qobject_cast<QRadioButton*>(w) && value == QLatin1String("not chosen")) {
            // no button of the group chosen
            QButtonGroup* g = s.choiceButtons(code).constFirst()->group();
            g->setExclusive(false);
            for (QRadioButton* b : s.choiceButtons(code))
                b->setChecked(false);
            g->setExclusive(true);
        }
        operate(w, value);
        QCOMPARE(shown(w), value);
        ScriptedBoxes boxes;
        // new decimals are confirmed first
        if (code == QLatin1String("0404"))
            boxes.expectPrefix(QStringLiteral("小数位数从2改为") + value + QStringLiteral("："), Msg::Yes);
        boxes.expect(QStringLiteral("保存完毕！"));
        QTest::mouseClick(s.BitBtn2, Qt::LeftButton);
        VERIFY_BOXES(boxes);
    }
    QCOMPARE(infor(code), stored);
    QMap<QString, QString> after = rows();
    for (const QString& other : also)
        after.insert(other, before.value(other));
    after.insert(code, before.value(code));
    QCOMPARE(after, before);
    {
        TfmSystemSet s(nullptr);
        s.show();
        QCOMPARE(shown(s.findChild<QWidget*>(control)), value);
    }
    QVERIFY(fx->db.exec(QStringLiteral("delete from InforCode where Code='%1'").arg(code)));
    TfmSystemSet s(nullptr);
    s.show();
    QCOMPARE(shown(s.findChild<QWidget*>(control)), missing);
    // a save without the row makes none
    confirm(s);
    QCOMPARE(fx->db.count(QStringLiteral("InforCode"), QStringLiteral("Code='%1'").arg(code)), 0);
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

// An option the database refuses: the box names it and what was written, no "保存完毕！", no
// option stored, and the screen keeps what the operator typed.
void TstSystemSetScreen::failedStoreIsNoSuccess()
{
    QVERIFY(RefuseOptionUpdate(fx->db, QStringLiteral("0410")));
    const QString rows = fx->db.scalar(QStringLiteral("select count(*) from InforCode where Infor='1'"));
    TfmSystemSet s(nullptr);
    s.show();
    s.edtUser->setText(QStringLiteral("新站"));
    s.srb_zdms->setChecked(true);
    s.cm_xs->setEditText(QStringLiteral("3"));
    s.choiceButtons(QStringLiteral("0410")).at(2)->setChecked(true); // the option refused
    s.chk_kzx1->setChecked(true);
    const QByteArray config = fx->station.readFile(QStringLiteral("ConfigFile.ini"));
    const QByteArray loc = fx->station.readFile(QStringLiteral("LocPara.ini"));
    ScriptedBoxes boxes;
    boxes.expectPrefix(QStringLiteral("小数位数从2改为3："), Msg::Yes);
    boxes.expectPrefix(QStringLiteral("系统参数保存失败（0410），数据库中的参数都没有保存：\n"));
    QTest::mouseClick(s.BitBtn2, Qt::LeftButton);
    VERIFY_BOXES(boxes);
    // the station files written before are put back: the decimals stay one value
    QCOMPARE(fx->station.readFile(QStringLiteral("ConfigFile.ini")), config);
    QCOMPARE(fx->station.readFile(QStringLiteral("LocPara.ini")), loc);
    QCOMPARE(ControlBox1On, QStringLiteral("0"));
    QCOMPARE(infor(QStringLiteral("0302")), QStringLiteral("示例称重站"));
    QCOMPARE(infor(QStringLiteral("5105")), QStringLiteral("1"));
    QCOMPARE(fx->db.scalar(QStringLiteral("select count(*) from InforCode where Infor='1'")), rows);
    QCOMPARE(CustomerName, QStringLiteral("示例称重站"));
    QCOMPARE(s.edtUser->text(), QStringLiteral("新站"));
    QVERIFY(s.srb_zdms->isChecked());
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
    // and so does the column chooser opened afterwards
    {
        CurTable = QStringLiteral("DICT_CZJL");
        Tfmbrush chooser;
        chooser.show();
        QStringList shownCaptions;
        for (int r = 0; r < chooser.grid->rowCount(); ++r)
            shownCaptions << chooser.grid->item(r, 1)->text();
        QVERIFY2(shownCaptions.contains(QStringLiteral("车牌'号")), qPrintable(shownCaptions.join(',')));
        QVERIFY(!shownCaptions.contains(QStringLiteral("车号")));
    }
    // the other tables of the dictionary are offered by their display names
    const int suppliers = s.cmbbm->findText(QStringLiteral("供货单位"));
    QVERIFY(suppliers >= 0);
    QVERIFY(s.cmbbm->findText(QStringLiteral("语音提示")) >= 0);
    QVERIFY(s.cmbbm->findText(QStringLiteral("未完成称重数据")) >= 0);
    s.chooseFieldTable(suppliers);
    QCOMPARE(s.cmb2->currentText(), QStringLiteral("Dict_DWName"));
    QVERIFY(rowOf(s.gridFields, QStringLiteral("助记符")) >= 0);
}

// The lists name their columns by the captions: a blank caption, or one another column of the
// table has, is refused with a message and nothing stored; an accepted one names the column of
// the list opened afterwards.
void TstSystemSetScreen::fieldCaptionKeepsTheListOpen_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("message"); // "" accepted
    QTest::newRow("empty") << "" << "“现用名称”不能为空，请重新输入！";
    QTest::newRow("blanks") << "   " << "“现用名称”不能为空，请重新输入！";
    QTest::newRow("another column's") << "毛重" << "“毛重”已是字段“毛重”的现用名称，请换一个名称！";
    QTest::newRow("another column's, blanks around") << " 毛重 " << "“毛重”已是字段“毛重”的现用名称，请换一个名称！";
    QTest::newRow("its own again") << "车号" << "";
    QTest::newRow("a quote and a percent") << "车'牌 100%" << "";
}

void TstSystemSetScreen::fieldCaptionKeepsTheListOpen()
{
    QFETCH(QString, caption);
    QFETCH(QString, message);
    TfmSystemSet s(nullptr);
    s.show();
    s.clickField(rowOf(s.gridFields, QStringLiteral("车号")));
    s.Edit3->setText(caption);
    {
        ScriptedBoxes boxes;
        if (!message.isEmpty())
            boxes.expect(message);
        QTest::mouseClick(s.btnSaveField, Qt::LeftButton);
        VERIFY_BOXES(boxes);
    }
    const QString stored = fx->db.scalar(QStringLiteral("select jdzwmc from dict_sz where bm='DICT_CZJL' and jdywmc='车号'"));
    QCOMPARE(stored, message.isEmpty() ? caption : QStringLiteral("车号"));
    QCOMPARE(s.Edit3->text(), caption); // a refused caption stays typed
    // the weighing records list opened afterwards
    ScriptedBoxes none;
    CurTable = QStringLiteral("DICT_CZJL");
    CurOrderField = QStringLiteral("流水号");
    CurOrderSuffix.clear();
    QVERIFY(LoadFieldCaptions(CurTable));
    OpenCaptionedTable(DM->qryOpenDs);
    VERIFY_BOXES(none);
    QVERIFY(DM->qryOpenDs.active());
    QVERIFY2(DM->qryOpenDs.fieldNames().contains(stored), qPrintable(DM->qryOpenDs.fieldNames().join(',')));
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
    // a blank caption is refused: the menu keeps its name
    for (const QString& blank : {QString(), QStringLiteral("  ")}) {
        s.Edit6->setText(blank);
        boxes.expect(QStringLiteral("“现用名称”不能为空，请重新输入！"));
        QTest::mouseClick(s.btnSaveMenu, Qt::LeftButton);
        VERIFY_BOXES(boxes);
    }
    QCOMPARE(main.action(QStringLiteral("C1"))->text().remove(QLatin1Char('&')), QStringLiteral("供'货方"));
    // every operator's row of that menu
    QCOMPARE(fx->db.count(QStringLiteral("t_meun_t"), QStringLiteral("菜单名称='供货单位信息' and 现用名称='供''货方'")),
             fx->db.count(QStringLiteral("t_meun_t"), QStringLiteral("菜单名称='供货单位信息'")));
    QVERIFY(fx->db.count(QStringLiteral("t_meun_t"), QStringLiteral("菜单名称='供货单位信息'")) >= 2);
    // a new customer name goes to the main window's caption and first panel
    s.edtUser->setText(QStringLiteral("新名"));
    confirm(s);
    // the panel as the maximised window shows it, without a prefix it did not have before
    QCOMPARE(main.statusPanel(0), QStringLiteral("新名"));
    QVERIFY(main.windowTitle().startsWith(QStringLiteral("新名")));
    // a main window opened afterwards shows the caption as well
    screens.then([](QDialog& d) {
        TypeLogin(*qobject_cast<TFrmLogin*>(&d), QStringLiteral("0000"), QStringLiteral("205713"));
    });
    TFrmMain next;
    QVERIFY(next.loginAccepted());
    QCOMPARE(next.action(QStringLiteral("C1"))->text().remove(QLatin1Char('&')), QStringLiteral("供'货方"));
}

// The main window reapplies the rights with the captions: an item the operator may not use
// stays disabled under its new caption, one it may use stays enabled.
void TstSystemSetScreen::menuRenameKeepsTheOperatorsRights()
{
    ScriptedScreens screens;
    screens.then([](QDialog& d) {
        TypeLogin(*qobject_cast<TFrmLogin*>(&d), QStringLiteral("0001"), QStringLiteral("205713"));
    });
    TFrmMain main;
    QVERIFY(main.loginAccepted());
    QVERIFY(!main.action(QStringLiteral("C3"))->isEnabled() && main.action(QStringLiteral("C1"))->isEnabled());
    TfmSystemSet s(&main);
    s.show();
    ScriptedBoxes none;
    for (const auto& [menu, caption] : {std::pair{"代理单位信息", "代理方"}, {"供货单位信息", "供货方"}}) {
        s.clickMenu(rowOf(s.gridMenus, QString::fromUtf8(menu)));
        s.Edit6->setText(QString::fromUtf8(caption));
        QTest::mouseClick(s.btnSaveMenu, Qt::LeftButton);
    }
    VERIFY_BOXES(none);
    QCOMPARE(main.action(QStringLiteral("C3"))->text().remove(QLatin1Char('&')), QStringLiteral("代理方"));
    QCOMPARE(main.action(QStringLiteral("C1"))->text().remove(QLatin1Char('&')), QStringLiteral("供货方"));
    QVERIFY(!main.action(QStringLiteral("C3"))->isEnabled());
    QVERIFY(main.action(QStringLiteral("C1"))->isEnabled());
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

// Two stations on one server: one numbers tickets by the counter rule (and advances the ticket
// cycle) while this one opens the parameter screen and saves it again and again. No number is
// issued twice, and neither the counter nor the cycle ever goes back.
void TstSystemSetScreen::anotherStationNumbersMeanwhile()
{
    if (fx->db.kind() != DbKind::Postgres)
        QSKIP("stations share a main database only through PostgreSQL");
    QVERIFY(fx->db.exec(QStringLiteral("update InforCode set Infor='2' where Code='0415'")));
    const int cycleAtStart = fx->db.scalar(QStringLiteral("select KEYVALUES from ZY_SYSINFO where VIEWKEY='5'")).toInt();
    const QString stop = fx->station.path(QStringLiteral("stop-numbering"));
    QProcess other;
    other.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    other.start(QStringLiteral(COUNTER_STATION), {fx->db.connectionString(), stop});
    QVERIFY2(other.waitForStarted(10000), qPrintable(other.errorString()));
    QByteArray printed;
    const auto numbersSoFar = [&] {
        printed += other.readAllStandardOutput();
        return printed.count('\n');
    };
    while (numbersSoFar() == 0 && other.state() == QProcess::Running)
        other.waitForReadyRead(100);
    // a screen opened now, saved again and again, and screens opened and saved one after another
    TfmSystemSet opened(nullptr);
    opened.show();
    QVERIFY(opened.rb_jhdz->isChecked());
    const int beforeSaves = numbersSoFar();
    for (int i = 0; i < 10; ++i) {
        confirm(opened);
        TfmSystemSet fresh(nullptr);
        fresh.show();
        confirm(fresh);
    }
    // the other station went on numbering through the saves
    while (numbersSoFar() <= beforeSaves + 2 && other.state() == QProcess::Running)
        other.waitForReadyRead(100);
    QCOMPARE(other.state(), QProcess::Running);
    QVERIFY(QFile(stop).open(QIODevice::WriteOnly));
    QVERIFY(other.waitForFinished(60000));
    QCOMPARE(other.exitCode(), 0);
    numbersSoFar();
    // and numbers three more afterwards
    QProcess after;
    after.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    after.start(QStringLiteral(COUNTER_STATION), {fx->db.connectionString(), QStringLiteral("3")});
    QVERIFY(after.waitForFinished(60000));
    QCOMPARE(after.exitCode(), 0);
    printed += after.readAllStandardOutput();
    QStringList numbers = QString::fromUtf8(printed).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const qsizetype taken = numbers.size();
    QVERIFY(taken > beforeSaves + 5);
    QCOMPARE(QSet<QString>(numbers.begin(), numbers.end()).size(), taken);
    for (qsizetype i = 0; i < taken; ++i)
        QCOMPARE(numbers[i], QString::number(1002 + i));
    QCOMPARE(infor(QStringLiteral("0416")), numbers.last());
    QCOMPARE(fx->db.scalar(QStringLiteral("select KEYVALUES from ZY_SYSINFO where VIEWKEY='5'")).toInt(),
             (cycleAtStart + int(taken) - 1) % 1000 + 1);
}

// A station with unusual but valid stored values: 确定 without a change leaves every row of the
// tables the screen edits and both station files exactly as they were.
void TstSystemSetScreen::unchangedSaveKeepsEveryStoredByte_data()
{
    QTest::addColumn<QStringList>("options"); // code=value; "<null>" stores NULL
    QTest::addColumn<QByteArray>("locPara");
    QTest::addColumn<QByteArray>("config");
    const QByteArray loc = "[DB]\r\ndbtype=2\r\n", config = "[SysSet]\r\nDecimal=2\r\n";
    QTest::newRow("fractions") << QStringList{"5101=0.5", "5102=2.5", "5103=10.5", "5104=1.5", "0407=2.5", "6001=2.50", "6002=0.80"}
                               << loc << config;
    QTest::newRow("large numbers") << QStringList{"5101=200000", "0407=100000", "5103=1000000", "0415=2", "0416=99999999999999"}
                                   << loc << config;
    QTest::newRow("empty rows") << QStringList{"0302=", "0401=", "0403=", "0408=", "0410=", "0414=", "5101=", "0407=<null>",
                                               "5007=<null>", "5008=", "6001=", "0810=<null>", "5106=<null>"}
                                << loc << config;
    QTest::newRow("texts with quotes") << QStringList{"0302=东山\"砂石'场 100%", "0401=过称单'特\"", "0402='01'", "0405=3\"#'",
                                                      "6002=8'", "5007=\"4\""}
                                       << loc << config;
    QTest::newRow("values no control offers") << QStringList{"0408=0", "5106=2", "0417=yes", "0403=3", "0810=0", "5105=4",
                                                             "0406=3", "0411=7", "5102=90", "0413=9", "0410=7", "5100=0"}
                                              << loc << config;
    QTest::newRow("blanks around") << QStringList{"0402= 07 ", "0406= 2 ", "5101= 1000 ", "0403= 1", "0416= 1001 ", "6001=2 "}
                                   << loc << config;
    QTest::newRow("station files with comments, odd case and values")
        << QStringList{}
        << QByteArray("; this station's devices\r\n[db]\r\nKH=1\r\nKzx1 = 2\r\nhw=true\nShowPrint=1 ; ask first\r\nDBTYPE=3\r\n"
                      "path=\r\n\r\n[ThisSoft]\r\n\xe8\x81\x94\xe7\xb3\xbb\xe4\xba\xba=\xe7\x8e\x8b\xe4\xba\x94\r\n")
        << QByteArray("; indicator\n[SYSSET]\ndecimal = 2\n\n[SysPort]\nPort=COM1\n");
    QTest::newRow("station file of an older station")
        << QStringList{} << QByteArray("\xef\xbb\xbf[DB]\r\ndbtype=2\r\nkh=\"1\"\r\n")
        << (QByteArray("[SysSet]\r\nDecimal=$2\r\n[DB]\r\nmeter1=") + TextCodec::toGb18030(QStringLiteral("耀华")) + "\r\n");
}

void TstSystemSetScreen::unchangedSaveKeepsEveryStoredByte()
{
    QFETCH(QStringList, options);
    QFETCH(QByteArray, locPara);
    QFETCH(QByteArray, config);
    for (const QString& o : options)
        store(o.section(QLatin1Char('='), 0, 0), o.section(QLatin1Char('='), 1));
    QVERIFY(fx->db.exec(QStringLiteral("update ZY_SYSINFO set beg=' 1', en='1000000', KEYVALUES=null where VIEWKEY='5'")));
    fx->station.writeFile(QStringLiteral("LocPara.ini"), locPara);
    fx->station.writeFile(QStringLiteral("ConfigFile.ini"), config);
    const QStringList before = everythingStored();
    TfmSystemSet s(nullptr);
    s.show();
    confirm(s);
    QCOMPARE(everythingStored(), before);
    confirm(s);
    QCOMPARE(everythingStored(), before);
}

// 小数位数 shows the decimals the station reads the indicator's digits with (ConfigFile.ini; 3
// when the file has none), and says so when the tickets' weights use other decimals. A save
// that does not change it writes neither the file nor the option.
void TstSystemSetScreen::decimalsAreWhatTheStationReads_data()
{
    QTest::addColumn<QString>("config");
    QTest::addColumn<QString>("option");  // 0404
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("differ");     // the screen says the two differ
    QTest::newRow("whole kilograms, tickets with two decimals") << "[SysSet]\r\nDecimal=0\r\n" << "2" << "0" << true;
    QTest::newRow("whole kilograms") << "[SysSet]\r\nDecimal=0\r\n" << "0" << "0" << false;
    QTest::newRow("no decimals in the file") << "[SysPort]\r\nPort=COM1\r\n" << "2" << "3" << true;
    QTest::newRow("no file's decimals, three") << "" << "3" << "3" << false;
    QTest::newRow("key in another case") << "[sysset]\r\nDECIMAL=1\r\n" << " 1 " << "1" << false;
}

void TstSystemSetScreen::decimalsAreWhatTheStationReads()
{
    QFETCH(QString, config);
    QFETCH(QString, option);
    QFETCH(QString, shown);
    QFETCH(bool, differ);
    store(QStringLiteral("0404"), option);
    fx->station.writeText(QStringLiteral("ConfigFile.ini"), config);
    const QByteArray file = fx->station.readFile(QStringLiteral("ConfigFile.ini"));
    TfmSystemSet s(nullptr);
    s.show();
    QCOMPARE(s.cm_xs->currentText(), shown);
    auto* note = s.findChild<QLabel*>(QStringLiteral("lbDecimals"));
    QVERIFY(note);
    QCOMPARE(note->isVisible(), differ);
    if (differ) {
        QVERIFY2(note->text().contains(option.trimmed() + QStringLiteral("位小数")), qPrintable(note->text()));
        UseChineseFont();
        GrabIfAsked(s, QStringLiteral("fmSystemSet-decimals-differ"));
    }
    s.edtUser->setText(QStringLiteral("只改了站名"));
    confirm(s);
    QCOMPARE(fx->station.readFile(QStringLiteral("ConfigFile.ini")), file);
    QCOMPARE(infor(QStringLiteral("0404")), option);
    QCOMPARE(infor(QStringLiteral("0302")), QStringLiteral("只改了站名"));
}

// A changed 小数位数 says first what the indicator's digits 32040 will read as; No saves
// nothing, Yes writes the file and the option alike.
void TstSystemSetScreen::changedDecimalsAreConfirmed_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("question");
    QTest::newRow("0 to 2") << "0" << "2"
                            << "小数位数从0改为2：仪表发来的不带小数点的数字32040现在读作32040，保存后读作320.40，"
                               "磅单上的重量也按2位小数记。确定保存吗？";
    QTest::newRow("3 to 0") << "3" << "0"
                            << "小数位数从3改为0：仪表发来的不带小数点的数字32040现在读作32.040，保存后读作32040，"
                               "磅单上的重量也按0位小数记。确定保存吗？";
    QTest::newRow("0 to 5") << "0" << "5"
                            << "小数位数从0改为5：仪表发来的不带小数点的数字32040现在读作32040，保存后读作0.32040，"
                               "磅单上的重量也按5位小数记。确定保存吗？";
}

void TstSystemSetScreen::changedDecimalsAreConfirmed()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, question);
    store(QStringLiteral("0404"), from);
    fx->station.writeText(QStringLiteral("ConfigFile.ini"), QStringLiteral("[SysSet]\r\nDecimal=%1\r\n").arg(from));
    TfmSystemSet s(nullptr);
    s.show();
    QCOMPARE(s.cm_xs->currentText(), from);
    s.cm_xs->setEditText(to);
    s.edtUser->setText(QStringLiteral("新站名"));
    const QStringList before = everythingStored();
    {
        ScriptedBoxes boxes;
        boxes.expect(question, Msg::No);
        QTest::mouseClick(s.BitBtn2, Qt::LeftButton);
        VERIFY_BOXES(boxes);
        QCOMPARE(boxes.requests().first().caption, QStringLiteral("询问"));
    }
    QCOMPARE(everythingStored(), before);
    QCOMPARE(s.cm_xs->currentText(), to);
    {
        ScriptedBoxes boxes;
        boxes.expect(question, Msg::Yes);
        boxes.expect(QStringLiteral("保存完毕！"));
        QTest::mouseClick(s.BitBtn2, Qt::LeftButton);
        VERIFY_BOXES(boxes);
    }
    const TIniFile file(fx->station.path(QStringLiteral("ConfigFile.ini")));
    QCOMPARE(file.ReadString(QStringLiteral("SysSet"), QStringLiteral("Decimal"), QString()), to);
    QCOMPARE(infor(QStringLiteral("0404")), to);
    QCOMPARE(infor(QStringLiteral("0302")), QStringLiteral("新站名"));
    // saved: the next 确定 asks nothing
    confirm(s);
}

// A spin box shows a stored value it cannot hold (a fraction, a number beyond its range) as it
// stands, names its range, and writes it back unchanged; a number the operator sets is written.
void TstSystemSetScreen::spinBoxesKeepWhatTheyCannotHold_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("range"); // "" the box holds it
    const QString all = QStringLiteral("0到99999");
    QTest::newRow("start weight 0.5") << "5101" << "sp_qbd" << "0.5" << all;
    QTest::newRow("start weight 2.5") << "5101" << "sp_qbd" << "2.5" << all;
    QTest::newRow("start weight 200000") << "5101" << "sp_qbd" << "200000" << all;
    QTest::newRow("start weight 1000") << "5101" << "sp_qbd" << "1000" << "";
    QTest::newRow("settle time 90") << "5102" << "sp_wdsj" << "90" << "0到60";
    QTest::newRow("settle time empty") << "5102" << "sp_wdsj" << "" << "0到60";
    QTest::newRow("preset deduction 10.5") << "5103" << "sp_ykz" << "10.5" << all;
    QTest::newRow("preset rate 1.5") << "5104" << "sp_ykl" << "1.5" << all;
    QTest::newRow("prints 2.5") << "0407" << "sd_cs" << "2.5" << all;
    QTest::newRow("prints -3") << "0407" << "sd_cs" << "-3" << all;
}

void TstSystemSetScreen::spinBoxesKeepWhatTheyCannotHold()
{
    QFETCH(QString, code);
    QFETCH(QString, control);
    QFETCH(QString, stored);
    QFETCH(QString, range);
    store(code, stored);
    store(QStringLiteral("5105"), QStringLiteral("2")); // automatic weighing: the group is enabled
    {
        TfmSystemSet s(nullptr);
        s.show();
        auto* box = s.findChild<QSpinBox*>(control);
        QVERIFY(box);
        QCOMPARE(box->text(), stored);
        auto* note = s.findChild<QLabel*>(control + QStringLiteral("Note"));
        QVERIFY(note);
        if (range.isEmpty()) {
            QVERIFY(note->isHidden());
        } else {
            QVERIFY2(note->text().contains(range), qPrintable(note->text()));
            QVERIFY2(box->toolTip().contains(range), qPrintable(box->toolTip()));
            QCOMPARE(note->isVisible(), box->isVisible());
        }
        if (code == QLatin1String("5101")) {
            UseChineseFont();
            GrabIfAsked(s, QStringLiteral("fmSystemSet-stored-") + stored);
        }
        confirm(s);
        QCOMPARE(infor(code), stored);
        QCOMPARE(box->text(), stored);
        // the operator sets a number
        box->setValue(7);
        confirm(s);
        QCOMPARE(infor(code), QStringLiteral("7"));
        QVERIFY(note->isHidden());
    }
    TfmSystemSet s(nullptr);
    s.show();
    QCOMPARE(s.findChild<QSpinBox*>(control)->text(), QStringLiteral("7"));
}

QTEST_MAIN(TstSystemSetScreen)
#include "tst_systemsetscreen.moc"
