// The weighing screen's master-data look-ups through the real screen: the drop-down lists, the
// "---" pickers, Enter by code or mnemonic, the jump to the next field and the plate keypad.
#include "tests/weylan/weighing/forms/screenstation.h"
#include "platform/db/captionedtablemodel.h"
#include "platform/ui/modal.h"
#include "weylan/core/forms/unitcx.h"
#include "weylan/weighing/forms/weight_check_bf.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

namespace {
// Master data of the fixture: goods, suppliers, freight firms, receivers, stored tares,
// goods grades (规格).
const char* const kMasterRows[] = {
    "insert into Dict_HWName(编码, 品名, 助记符, 单件重量) values ('001', '钢材', 'GC', 25)",
    "insert into Dict_HWName(编码, 品名, 助记符, 单件重量) values ('002', '钢板', 'GB', 0)",
    "insert into Dict_HWName(编码, 品名, 助记符, 单件重量) values ('003', '钢管', 'GG', 0)",
    "insert into Dict_HWName(编码, 品名, 助记符, 单件重量) values ('Q''1', '角铁', 'JT', 0)",
    "insert into Dict_HWName(编码, 品名, 助记符, 单件重量) values ('004', '水泥/50', 'SN', 40)",
    "insert into Dict_DWName(编码, 供货单位, 助记符) values ('D01', '华北公司', 'HB')",
    "insert into Dict_DWName(编码, 供货单位, 助记符) values ('D02', 'O''Brien', 'OB')",
    "insert into Dict_DWName(编码, 供货单位, 助记符) values ('', '无编码单位', 'WB')",
    "insert into Dict_WHName(编码, 运货单位, 助记符) values ('W01', '顺达运输', 'SD')",
    "insert into Dict_shry(编码, 执行标准, 助记符) values ('S01', '王五', 'WW')",
    "insert into Dict_shry(编码, 执行标准, 助记符) values ('S02', '王六', 'WL')",
    "insert into dict_pz(编号, 皮重, 记录时间) values ('京A12345', ' 15520', '2024-03-01 08:00:00')",
    "insert into dict_gg(规格, 品名) values ('Φ12', '钢材')",
    "insert into dict_gg(规格, 品名) values ('Φ16', '钢材')",
    "insert into dict_gg(规格, 品名) values ('Φ12', '钢材')",
};

bool loadMasterData(const screentest::Station& st)
{
    for (const char* sql : kMasterRows)
        if (!st.db.exec(QString::fromUtf8(sql)))
            return false;
    return true;
}

// The field that has the focus inside the screen (a combo box for its line edit).
QString focusedField(const QWidget& screen)
{
    QWidget* w = screen.focusWidget();
    if (!w)
        return QString();
    if (qobject_cast<QLineEdit*>(w) && qobject_cast<QComboBox*>(w->parentWidget()))
        w = w->parentWidget();
    return w->objectName();
}

// Answers the look-up picker: chooses the row whose name column holds `choose` (nothing chosen:
// the picker is closed), and records the table it showed.
class PickerAnswer {
public:
    explicit PickerAnswer(const QString& choose)
    {
        Modal::setHook([this, choose](QDialog& d) {
            auto* picker = qobject_cast<Tfmunitcx*>(&d);
            if (!picker)
                return int(QDialog::Rejected);
            tables << PickTable;
            const CaptionedTableModel* m = picker->model();
            for (int r = 0; r < m->rowCount() && !choose.isEmpty(); ++r)
                if (m->value(r, PickNameField).toString() == choose) {
                    picker->suiDBGrid1->selectRow(r);
                    picker->choose();
                    return picker->result();
                }
            picker->reject();
            return int(QDialog::Rejected);
        });
    }
    ~PickerAnswer() { Modal::setHook({}); }
    QStringList tables;
};
}

class TstLookupFields : public QObject {
    Q_OBJECT
private slots:
    void enterByCodeOrMnemonic_data();
    void enterByCodeOrMnemonic();
    void pickerButtonsFillTheirFields_data();
    void pickerButtonsFillTheirFields();
    void failingLookUpIsShownAndKeepsTheText();
    void defaultEnterOrderWalksTheTicket();
    void jumpNamesOfTheStation_data();
    void jumpNamesOfTheStation();
    void dropDownLists();
    void listsAfterASaveKeepTheKeptFields();
    void keypadKeysWriteThePlate();
    void keypadShowsBelowThePlate();
};

void TstLookupFields::enterByCodeOrMnemonic_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("mnemonicInput");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("picked");     // the row the picker chooses when it opens
    QTest::addColumn<QString>("text");       // what the field shows afterwards
    QTest::addColumn<QString>("focus");      // the field with the focus afterwards
    QTest::addColumn<QStringList>("pickers"); // the tables of the pickers opened

    const QStringList none;
    const QStringList goods{QStringLiteral("Dict_HWName")};
    // one row by its code or its mnemonic (any letter case): the typed text stays, on to 规格
    QTest::newRow("code") << "db_pinming" << "1" << "001" << "" << "001" << "db_guige" << none;
    QTest::newRow("mnemonic, lower case") << "db_pinming" << "1" << "gc" << "" << "gc" << "db_guige" << none;
    // several rows: the field is emptied and the picker chooses
    QTest::newRow("several, picked") << "db_pinming" << "1" << "G" << "钢板" << "钢板" << "db_guige" << goods;
    QTest::newRow("several, picker closed") << "db_pinming" << "1" << "G" << "" << "" << "db_guige" << goods;
    QTest::newRow("empty text matches every row") << "db_pinming" << "1" << "" << "钢管" << "钢管" << "db_guige" << goods;
    // no row: the typed text stays
    QTest::newRow("unknown") << "db_pinming" << "1" << "铁矿石" << "" << "铁矿石" << "db_guige" << none;
    // the typed text is data: a quote finds its row, % and _ are no wildcards
    QTest::newRow("quote in a code") << "db_pinming" << "1" << "q'1" << "" << "q'1" << "db_guige" << none;
    QTest::newRow("quote, no row") << "db_ghdw" << "1" << "O'B' or 1=1 --" << "" << "O'B' or 1=1 --" << "db_pihao" << none;
    QTest::newRow("percent") << "db_pinming" << "1" << "%" << "" << "%" << "db_guige" << none;
    QTest::newRow("underscore") << "db_pinming" << "1" << "_" << "" << "_" << "db_guige" << none;
    // mnemonic input off: Enter does nothing
    QTest::newRow("mnemonic input off") << "db_pinming" << "0" << "G" << "" << "G" << "db_pinming" << none;
    // 运货单位 jumps by 批号's row; a supplier by its mnemonic
    QTest::newRow("freight firm") << "db_pihao" << "1" << "sd" << "" << "sd" << "db_thdw" << none;
    QTest::newRow("supplier by mnemonic") << "db_ghdw" << "1" << "hb" << "" << "hb" << "db_pihao" << none;
    // a spare field has no picker: several receivers leave what was typed
    QTest::newRow("spare field, several") << "db_by1" << "1" << "W" << "" << "W" << "db_beizu" << none;
    QTest::newRow("receiver, several") << "db_sohuyuan" << "1" << "W" << "王六" << "王六" << "db_beizu"
                                       << QStringList{QStringLiteral("Dict_shry")};
    // the number fields move on, whatever the mnemonic option
    QTest::newRow("gross moves on") << "db_maozhong" << "0" << "32040" << "" << "32040" << "db_pizhong" << none;
    QTest::newRow("price skips the amount") << "db_danjia" << "0" << "12.5" << "" << "12.5" << "db_yangben" << none;
    // stored tares are found by their plate, which no number matches
    QTest::newRow("tare, no plate of that number") << "db_pizhong" << "1" << "15520" << "" << "15520" << "db_baozhuang" << none;
}

void TstLookupFields::enterByCodeOrMnemonic()
{
    QFETCH(QString, field);
    QFETCH(QString, mnemonicInput);
    QFETCH(QString, typed);
    QFETCH(QString, picked);
    QFETCH(QString, text);
    QFETCH(QString, focus);
    QFETCH(QStringList, pickers);
    screentest::Station st;
    QVERIFY2(st.ok(), qPrintable(st.error()));
    QVERIFY(loadMasterData(st));
    st.option(QStringLiteral("5106"), mnemonicInput);
    ScriptedBoxes boxes;
    Tfmweight_check_bf s(st.devices());
    s.show();
    QWidget* w = s.control(field);
    QVERIFY(w);
    s.setFieldText(field, typed);
    w->setFocus();
    PickerAnswer answer(picked);
    QTest::keyClick(w, Qt::Key_Return);
    QCOMPARE(answer.tables, pickers);
    QCOMPARE(s.fieldText(field), text);
    QCOMPARE(focusedField(s), focus);
    VERIFY_BOXES(boxes);
}

void TstLookupFields::pickerButtonsFillTheirFields_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("before"); // what the field held
    QTest::addColumn<QString>("picked"); // the name chosen ("" closes the picker)
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("focus");

    QTest::newRow("goods") << "bt_pinming" << "" << "钢材" << "db_pinming" << "钢材" << "Dict_HWName" << "db_guige";
    QTest::newRow("goods with a slash") << "bt_pinming" << "" << "水泥/50" << "db_pinming" << "水泥" << "Dict_HWName" << "db_guige";
    QTest::newRow("piece weight after the slash") << "bt_djzl" << "" << "水泥/50" << "db_djzl" << "50" << "Dict_HWName" << "db_hwzl";
    QTest::newRow("piece weight of the goods") << "bt_djzl" << "3" << "钢材" << "db_djzl" << "25" << "Dict_HWName" << "db_hwzl";
    QTest::newRow("supplier with a quote") << "bt_ghdw" << "" << "O'Brien" << "db_ghdw" << "O'Brien" << "Dict_DWName" << "db_pihao";
    QTest::newRow("picker closed keeps the field") << "bt_ghdw" << "华北公司" << "" << "db_ghdw" << "华北公司" << "Dict_DWName" << "db_pihao";
    QTest::newRow("freight firm") << "bt_pihao" << "" << "顺达运输" << "db_pihao" << "顺达运输" << "Dict_WHName" << "db_thdw";
    QTest::newRow("grade (规格), no mnemonic") << "bt_guige" << "" << "Φ16" << "db_guige" << "Φ16" << "Dict_gg" << "db_ghdw";
    QTest::newRow("receiver") << "bt_sohuyuan" << "" << "王五" << "db_sohuyuan" << "王五" << "Dict_shry" << "db_beizu";
    QTest::newRow("stored tare, trimmed") << "bt_pizhong" << "" << " 15520" << "db_pizhong" << "15520" << "Dict_pz" << "db_baozhuang";
}

void TstLookupFields::pickerButtonsFillTheirFields()
{
    QFETCH(QString, button);
    QFETCH(QString, before);
    QFETCH(QString, picked);
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, table);
    QFETCH(QString, focus);
    screentest::Station st;
    QVERIFY2(st.ok(), qPrintable(st.error()));
    QVERIFY(loadMasterData(st));
    ScriptedBoxes boxes;
    Tfmweight_check_bf s(st.devices());
    s.show();
    s.setFieldText(field, before);
    PickerAnswer answer(picked);
    auto* b = s.control<QPushButton>(button);
    QVERIFY(b);
    QTest::mouseClick(b, Qt::LeftButton);
    QCOMPARE(answer.tables, QStringList{table});
    QCOMPARE(s.fieldText(field), text);
    QCOMPARE(PickResult, QString());
    QCOMPARE(focusedField(s), focus);
    VERIFY_BOXES(boxes);
}

// A look-up whose statement the database refuses says so with the database's message; what was
// typed stays and the focus does not move.
void TstLookupFields::failingLookUpIsShownAndKeepsTheText()
{
    screentest::Station st;
    QVERIFY2(st.ok(), qPrintable(st.error()));
    st.option(QStringLiteral("5106"), QStringLiteral("1"));
    ScriptedBoxes boxes;
    Tfmweight_check_bf s(st.devices());
    s.show();
    QVERIFY(st.db.exec(QStringLiteral("drop table Dict_HWName")));
    QWidget* goods = s.control(QStringLiteral("db_pinming"));
    s.setFieldText(QStringLiteral("db_pinming"), QStringLiteral("gc"));
    goods->setFocus();
    boxes.expectPrefix(QStringLiteral("读取数据失败。\n"));
    QTest::keyClick(goods, Qt::Key_Return);
    VERIFY_BOXES(boxes);
    QVERIFY2(boxes.shown().constFirst().contains(QStringLiteral("hwname"), Qt::CaseInsensitive), qPrintable(boxes.shown().constFirst()));
    QCOMPARE(s.fieldText(QStringLiteral("db_pinming")), QStringLiteral("gc"));
    QCOMPARE(focusedField(s), QStringLiteral("db_pinming"));
}

// Enter after Enter from 毛重 reaches every field of the default order, with mnemonic input on
// and no master data (so no picker opens).
void TstLookupFields::defaultEnterOrderWalksTheTicket()
{
    screentest::Station st;
    QVERIFY2(st.ok(), qPrintable(st.error()));
    st.option(QStringLiteral("5106"), QStringLiteral("1"));
    ScriptedBoxes boxes;
    Tfmweight_check_bf s(st.devices());
    s.show();
    s.control(QStringLiteral("db_maozhong"))->setFocus();
    const QStringList order = {
        "db_pizhong", "db_baozhuang", "db_lingkou", "db_jieshu", "db_danjia", "db_yangben", "db_ybsl", "db_djzl",
        "db_hwzl",    "db_hwsl",      "db_pinming", "db_guige",  "db_ghdw",   "db_pihao",   "db_thdw", "db_ganghao",
        "db_howei",   "db_zxbz",      "db_beizu",
    };
    QStringList walked;
    for (int i = 0; i < order.size(); ++i) {
        QTest::keyClick(s.focusWidget(), Qt::Key_Return);
        walked << focusedField(s);
    }
    QCOMPARE(walked, order);
    VERIFY_BOXES(boxes);
}

void TstLookupFields::jumpNamesOfTheStation_data()
{
    QTest::addColumn<QString>("change"); // what the station did to its field dictionary
    QTest::addColumn<QString>("focus");  // where Enter in 品名 leads

    QTest::newRow("its own order") << "update dict_sz set tzm='备注' where bm='DICT_CZJL' and jdywmc='品名'" << "db_beizu";
    QTest::newRow("no jump name") << "update dict_sz set tzm='' where bm='DICT_CZJL' and jdywmc='品名'" << "db_pinming";
    QTest::newRow("a column no field stands for") << "update dict_sz set tzm='业务类别' where bm='DICT_CZJL' and jdywmc='品名'"
                                                  << "db_pinming";
    QTest::newRow("two rows") << "insert into dict_sz(bm, jdywmc, jdzwmc, tzm) values ('DICT_CZJL', '品名', '货名', '备注')"
                              << "db_pinming";
    QTest::newRow("no row") << "delete from dict_sz where bm='DICT_CZJL' and jdywmc='品名'" << "db_pinming";
    QTest::newRow("the open tickets' dictionary is not read")
        << "update dict_sz set tzm='备注' where bm='DICT_CZJL_first' and jdywmc='品名'" << "db_guige";
}

void TstLookupFields::jumpNamesOfTheStation()
{
    QFETCH(QString, change);
    QFETCH(QString, focus);
    screentest::Station st;
    QVERIFY2(st.ok(), qPrintable(st.error()));
    QVERIFY(st.db.exec(change));
    st.option(QStringLiteral("5106"), QStringLiteral("1"));
    ScriptedBoxes boxes;
    Tfmweight_check_bf s(st.devices());
    s.show();
    QWidget* goods = s.control(QStringLiteral("db_pinming"));
    goods->setFocus();
    QTest::keyClick(goods, Qt::Key_Return);
    QCOMPARE(focusedField(s), focus);
    // a hidden field is not jumped to
    s.control(QStringLiteral("db_guige"))->hide();
    s.control(QStringLiteral("db_beizu"))->hide();
    goods->setFocus();
    QTest::keyClick(goods, Qt::Key_Return);
    QCOMPARE(focusedField(s), QStringLiteral("db_pinming"));
    VERIFY_BOXES(boxes);
}

void TstLookupFields::dropDownLists()
{
    screentest::Station st;
    QVERIFY2(st.ok(), qPrintable(st.error()));
    QVERIFY(loadMasterData(st));
    QVERIFY(st.db.exec(QStringLiteral("insert into Dict_FHRY(车号, 发货人) values ('京A1', ' 李四 ')")));
    QVERIFY(st.db.exec(QStringLiteral("insert into Dict_THName(单位编码, 提货单位) values ('T1', ' 远方 ')")));
    ScriptedBoxes boxes;
    auto items = [](QComboBox* box) {
        QStringList out;
        for (int i = 0; i < box->count(); ++i)
            out << box->itemText(i);
        return out;
    };
    {
        Tfmweight_check_bf s(st.devices());
        // by code; a row without a code is left out
        QCOMPARE(items(s.control<QComboBox>(QStringLiteral("db_ghdw"))), (QStringList{"华北公司", "O'Brien"}));
        QCOMPARE(items(s.control<QComboBox>(QStringLiteral("db_pinming"))),
                 (QStringList{"钢材", "钢板", "钢管", "水泥/50", "角铁"}));
        // duplicates stay; trimmed where the list says so, as stored where it does not
        QCOMPARE(items(s.control<QComboBox>(QStringLiteral("db_guige"))), (QStringList{"Φ12", "Φ12", "Φ16"}));
        QCOMPARE(items(s.control<QComboBox>(QStringLiteral("db_fahoyuan"))), QStringList{"李四"});
        QCOMPARE(items(s.control<QComboBox>(QStringLiteral("db_thdw"))), QStringList{" 远方 "});
        QCOMPARE(items(s.control<QComboBox>(QStringLiteral("db_pihao"))), QStringList{"顺达运输"});
        QCOMPARE(s.control<QComboBox>(QStringLiteral("db_banchi"))->count(), st.db.count(QStringLiteral("Dict_BanCi")));
    }
    // a list whose statement fails stays empty, the next ones are filled
    QVERIFY(st.db.exec(QStringLiteral("drop table dict_gg")));
    Tfmweight_check_bf s(st.devices());
    QCOMPARE(s.control<QComboBox>(QStringLiteral("db_guige"))->count(), 0);
    QCOMPARE(items(s.control<QComboBox>(QStringLiteral("db_pihao"))), QStringList{"顺达运输"});
    QCOMPARE(items(s.control<QComboBox>(QStringLiteral("db_ghdw"))), (QStringList{"华北公司", "O'Brien"}));
    VERIFY_BOXES(boxes);
}

// After a save the lists are filled again (with what was added meanwhile); the fields the keep
// option keeps for the next truck still show their values.
void TstLookupFields::listsAfterASaveKeepTheKeptFields()
{
    screentest::Station st;
    QVERIFY2(st.ok(), qPrintable(st.error()));
    QVERIFY(loadMasterData(st));
    st.option(QStringLiteral("0406"), QStringLiteral("2"));
    st.option(QStringLiteral("0404"), QStringLiteral("0"));
    st.option(QStringLiteral("0409"), QStringLiteral("1"));
    st.useFakePorts();
    ScriptedBoxes boxes;
    Tfmweight_check_bf s(st.devices());
    s.show();
    auto* plate = s.control<QComboBox>(QStringLiteral("db_biahao"));
    plate->setFocus();
    plate->lineEdit()->setText(QStringLiteral("京A12345"));
    QTest::keyClick(plate->lineEdit(), Qt::Key_Return);
    st.indicatorShows(1, 32040);
    s.control<QPushButton>(QStringLiteral("rb_qzl"))->click();
    s.setFieldText(QStringLiteral("db_ghdw"), QStringLiteral("O'Brien"));
    s.setFieldText(QStringLiteral("db_pinming"), QStringLiteral("钢材"));
    QVERIFY(st.db.exec(QStringLiteral("insert into Dict_DWName(编码, 供货单位, 助记符) values ('D03', '新单位', 'XDW')")));
    s.control<QAbstractButton>(QStringLiteral("ToolButton8"))->click();
    VERIFY_BOXES(boxes);
    QCOMPARE(st.db.count(QStringLiteral("DICT_CZJL_first")), 1);
    auto* suppliers = s.control<QComboBox>(QStringLiteral("db_ghdw"));
    QCOMPARE(suppliers->count(), 3);
    QCOMPARE(suppliers->itemText(2), QStringLiteral("新单位"));
    QCOMPARE(s.fieldText(QStringLiteral("db_ghdw")), QStringLiteral("O'Brien"));
    QCOMPARE(s.fieldText(QStringLiteral("db_pinming")), QStringLiteral("钢材"));
    QCOMPARE(s.fieldText(QStringLiteral("db_biahao")), QString());
}

void TstLookupFields::keypadKeysWriteThePlate()
{
    screentest::Station st;
    QVERIFY2(st.ok(), qPrintable(st.error()));
    ScriptedBoxes boxes;
    Tfmweight_check_bf s(st.devices());
    s.show();
    auto key = [&](int n) {
        auto* b = s.control<QPushButton>(QStringLiteral("spt_%1").arg(n));
        if (b)
            QTest::mouseClick(b, Qt::LeftButton);
        return b;
    };
    // the provinces and the ten signs replace the plate, the rest is appended
    const QString replacing = QStringLiteral("京津冀晋蒙黑吉辽沪鲁苏皖浙赣闽豫鄂湘粤桂川贵云藏陕宁甘青新琼渝甲乙丙丁戊己庚辛壬癸");
    const QString appending = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-");
    QCOMPARE(replacing.size() + appending.size(), 78);
    for (int n = 1; n <= 78; ++n) {
        const QString caption = n <= replacing.size() ? replacing.mid(n - 1, 1) : appending.mid(n - 1 - replacing.size(), 1);
        s.setFieldText(QStringLiteral("db_biahao"), QStringLiteral("粤B"));
        QVERIFY2(key(n), qPrintable(QString::number(n)));
        QCOMPARE(s.control<QPushButton>(QStringLiteral("spt_%1").arg(n))->text(), caption);
        QCOMPARE(s.fieldText(QStringLiteral("db_biahao")), n <= replacing.size() ? caption : QStringLiteral("粤B") + caption);
    }
    QVERIFY(!s.control(QStringLiteral("spt_79")));
    // 粤, B, 1, 2, 3 reads 粤B123; 京 afterwards starts again
    for (int n : {19, 43, 69, 70, 71})
        key(n);
    QCOMPARE(s.fieldText(QStringLiteral("db_biahao")), QStringLiteral("粤B123"));
    key(1);
    QCOMPARE(s.fieldText(QStringLiteral("db_biahao")), QStringLiteral("京"));
    VERIFY_BOXES(boxes);
}

void TstLookupFields::keypadShowsBelowThePlate()
{
    screentest::Station st;
    QVERIFY2(st.ok(), qPrintable(st.error()));
    ScriptedBoxes boxes;
    Tfmweight_check_bf s(st.devices());
    s.show();
    QWidget* keypad = s.control(QStringLiteral("p_sscx"));
    auto* plate = s.control<QComboBox>(QStringLiteral("db_biahao"));
    QVERIFY(keypad && plate);
    QVERIFY(!keypad->isVisible());
    s.setFieldText(QStringLiteral("db_biahao"), QStringLiteral("旧A1"));
    QTest::mouseClick(s.control<QPushButton>(QStringLiteral("bt_ch")), Qt::LeftButton);
    QVERIFY(keypad->isVisible());
    QCOMPARE(s.fieldText(QStringLiteral("db_biahao")), QString());
    QCOMPARE(keypad->mapTo(&s, QPoint(0, 0)), plate->mapTo(&s, QPoint(0, plate->height())));
    // keyed in, then the keypad closed by its button again: what was keyed in stays
    QTest::mouseClick(s.control<QPushButton>(QStringLiteral("spt_1")), Qt::LeftButton);
    QTest::mouseClick(s.control<QPushButton>(QStringLiteral("bt_ch")), Qt::LeftButton);
    QVERIFY(!keypad->isVisible());
    QCOMPARE(s.fieldText(QStringLiteral("db_biahao")), QStringLiteral("京"));
    // OK closes it and gives the plate the focus
    QTest::mouseClick(s.control<QPushButton>(QStringLiteral("bt_ch")), Qt::LeftButton);
    QTest::mouseClick(s.control<QPushButton>(QStringLiteral("spt_2")), Qt::LeftButton);
    auto* ok = s.control<QPushButton>(QStringLiteral("SpeedButton1"));
    QCOMPARE(ok->text(), QStringLiteral("OK"));
    QTest::mouseClick(ok, Qt::LeftButton);
    QVERIFY(!keypad->isVisible());
    QCOMPARE(s.fieldText(QStringLiteral("db_biahao")), QStringLiteral("津"));
    QCOMPARE(focusedField(s), QStringLiteral("db_biahao"));
    VERIFY_BOXES(boxes);
}

QTEST_MAIN(TstLookupFields)
#include "tst_lookupfields.moc"
