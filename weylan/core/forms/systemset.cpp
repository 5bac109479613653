/*
 * Runs the system-parameter dialog: it builds seven tabs, loads the stored options, the caption
 * tables and this station's files into controls, and writes them back on 确定. Each option code maps
 * either to a radio group in m_choices or to one control in m_controls, and setOption puts a
 * stored value into that control while optionState reads it back, so load and save use the same
 * pair. load records what it showed in m_opened and m_filesAtOpen, and save compares against that
 * snapshot. save checks ranges, asks before a decimals change, writes the station files and then
 * the options, and puts the files back if the options fail. The field, menu and shift pages save
 * one row at a time and reload their grids.
 */
#include "weylan/core/forms/systemset.h"

#include "platform/base/msg.h"
#include "platform/db/dberror.h"
#include "platform/ui/modal.h"
#include "platform/ui/named.h"
#include "weylan/core/forms/optionspinbox.h"
#include "weylan/core/forms/sysdatabase.h"
#include "weylan/core/dmpas.h"
#include "weylan/core/forms/unitfrmmain.h"
#include "weylan/core/mdpublic.h"
#include "weylan/core/forms/unitfrmconnect.h"
#include "weylan/core/startup.h"
#include "platform/base/apppaths.h"
#include "platform/db/captionedtablemodel.h"
#include "platform/db/connectionstring.h"
#include "platform/ini/inifile.h"
#include "weylan/core/unitdm.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// An exclusive QButtonGroup will not let its last checked button be unchecked, so exclusivity is
// switched off around the loop and switched back on afterwards. The group is taken from the first
// button, so all buttons passed in must share it. An empty list does nothing.
void clearChoice(const QList<QRadioButton*>& buttons)
{
    if (buttons.isEmpty())
        return;
    QButtonGroup* g = buttons.first()->group();
    if (g)
        g->setExclusive(false);
    for (QRadioButton* b : buttons)
        b->setChecked(false);
    if (g)
        g->setExclusive(true);
}

// Every read or write failure on this screen is shown through this error box with the 提示 title.
void failed(const QString& text)
{
    Msg::box(QStringLiteral("提示"), text, Msg::Ok, Msg::Icon::Error);
}
}

// The page builders create the radio buttons and checkboxes connected below, so they must run
// before the connect calls. load runs after the connect calls, so putting stored values into the
// controls also fires the numbering, rounding and mode rules.
TfmSystemSet::TfmSystemSet(TFrmMain* main, QWidget* parent)
    : QDialog(parent), m_main(main)
{
    setObjectName(QStringLiteral("fmSystemSet"));
    setWindowTitle(QStringLiteral("系统参数设置"));
    auto* lay = new QVBoxLayout(this);
    auto* header = new QLabel(QStringLiteral("系 统 参 数 设 置"), this);
    header->setAlignment(Qt::AlignCenter);
    lay->addWidget(header);
    PageControl1 = Ui::named<QTabWidget>(this, "PageControl1");
    PageControl1->addTab(basicPage(), QStringLiteral("基本参数"));
    PageControl1->addTab(pricePage(), QStringLiteral("计价处理"));
    PageControl1->addTab(numberPage(), QStringLiteral("单号处理"));
    // the shifts and record marks: a page the operator does not reach
    PageControl1->addTab(shiftPage(), QStringLiteral("班次、标记"));
    // Index 3 is the shift page added just above. Its tab is hidden, but its grids are still built
    // and loaded.
    PageControl1->setTabVisible(3, false);
    PageControl1->addTab(fieldPage(), QStringLiteral("字段名称重新设置"));
    PageControl1->addTab(menuPage(), QStringLiteral("菜单名称设置"));
    PageControl1->addTab(databasePage(), QStringLiteral("数据库处理设置"));
    lay->addWidget(PageControl1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    BitBtn2 = Ui::button(this, "BitBtn2", QStringLiteral("确定"));
    BitBtn1 = Ui::button(this, "BitBtn1", QStringLiteral("取消"));
    // With autoDefault off, Enter in a line edit does not press 确定 or 取消.
    for (QPushButton* b : {BitBtn2, BitBtn1}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    lay->addLayout(buttons);
    // save's result is ignored and accept is never called, so 确定 leaves the dialog open. Only 取消
    // closes it.
    connect(BitBtn2, &QPushButton::clicked, this, [this] { Msg::guard([this] { save(); }); });
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::reject);
    connect(rb_zdcs, &QRadioButton::toggled, this, [this] { numberingRules(); });
    connect(rb_sglr, &QRadioButton::toggled, this, [this] { numberingRules(); });
    connect(rb_wdh, &QRadioButton::toggled, this, [this] { numberingRules(); });
    connect(ck_sswr, &QCheckBox::toggled, this, [this] { roundingRules(); });
    for (QRadioButton* b : {srb_ptms, srb_zdms, srb_zlms})
        connect(b, &QRadioButton::toggled, this, [this] { modeRules(); });
    resize(760, 560);
    Msg::guard([this] { load(); });
}

// Builds the two grids from a table of descriptors. Each descriptor holds pointers to the dialog's
// own fields, so the one loop can fill gridBanCi, banCi and their buttons as well as gridFlag,
// flags and theirs. Each model is keyed on cID, editable, and loaded in cID order.
QWidget* TfmSystemSet::shiftPage()
{
    auto* page = new QWidget;
    auto* lay = new QHBoxLayout(page);
    struct Grid {
        const char* name;
        const char* caption;
        const char* table;
        QVector<CaptionedTableModel::Column> columns;
        QTableView** view;
        CaptionedTableModel** model;
        QPushButton** buttons[3];
        const char* names[3];
    };
    const Grid grids[] = {
        {"gridBanCi", "班次", "Dict_BanCi", {{QStringLiteral("cID"), QStringLiteral("编码")}, {QStringLiteral("cBanCi"), QStringLiteral("班次")}},
         &gridBanCi, &banCi, {&btnBanCiAdd, &btnBanCiSave, &btnBanCiDelete}, {"btnBanCiAdd", "btnBanCiSave", "btnBanCiDelete"}},
        {"gridFlag", "记录标记", "Dict_Flag",
         {{QStringLiteral("cID"), QStringLiteral("编码")}, {QStringLiteral("cflag"), QStringLiteral("记录标记")},
          {QStringLiteral("Memo"), QStringLiteral("说明")}},
         &gridFlag, &flags, {&btnFlagAdd, &btnFlagSave, &btnFlagDelete}, {"btnFlagAdd", "btnFlagSave", "btnFlagDelete"}},
    };
    for (const Grid& g : grids) {
        auto* box = new QGroupBox(QString::fromUtf8(g.caption), page);
        auto* v = new QVBoxLayout(box);
        QTableView* view = Ui::named<QTableView>(box, g.name);
        *g.view = view;
        auto* nav = new QHBoxLayout;
        const char* captions[] = {"新增", "保存", "删除"};
        for (int i = 0; i < 3; ++i) {
            *g.buttons[i] = Ui::button(box, g.names[i], QString::fromUtf8(captions[i]));
            (*g.buttons[i])->setAutoDefault(false);
            nav->addWidget(*g.buttons[i]);
        }
        nav->addStretch(1);
        v->addLayout(nav);
        v->addWidget(view, 1);
        lay->addWidget(box);
        // Without DM the grids and buttons exist but get no model and no handlers, and banCi and
        // flags stay nullptr.
        if (!DM)
            continue;
        auto* model = new CaptionedTableModel(&DM->mainConnect, this);
        model->setKeyColumns({QStringLiteral("cID")});
        model->setEditable(true);
        *g.model = model;
        view->setModel(model);
        // a table that cannot be read leaves its grid empty: the page is not the operator's
        try {
            // Only DbError is swallowed here, so any other exception leaves the constructor.
            model->load(QString::fromLatin1(g.table), g.columns, QStringLiteral(" order by cID"));
        } catch (const DbError&) {
        }
        QPushButton* add = *g.buttons[0];
        // 新增 only appends a row to the model and makes it current. Nothing reaches the table until
        // 保存 is pressed on that row.
        connect(add, &QPushButton::clicked, this, [view, model] {
            view->setCurrentIndex(model->index(model->appendRow(), 0));
        });
        connect(*g.buttons[1], &QPushButton::clicked, this, [this, view, model] {
            Msg::guard([&] { saveGridRow(view, model); });
        });
        connect(*g.buttons[2], &QPushButton::clicked, this, [this, view, model] {
            Msg::guard([&] { deleteGridRow(view, model); });
        });
    }
    return page;
}

// Works on the grid's current row. With no current row (-1) or no model it returns silently. A
// DbError is shown with the 保存失败 prefix, and any other exception goes on to the caller.
void TfmSystemSet::saveGridRow(QTableView* grid, CaptionedTableModel* model)
{
    const int row = grid->currentIndex().row();
    if (row < 0 || !model)
        return;
    try {
        model->saveRow(row);
    } catch (const DbError& e) {
        failed(QStringLiteral("保存失败：") + e.message());
    }
}

// Same contract as saveGridRow, with the 删除失败 prefix.
void TfmSystemSet::deleteGridRow(QTableView* grid, CaptionedTableModel* model)
{
    const int row = grid->currentIndex().row();
    if (row < 0 || !model)
        return;
    try {
        model->deleteRow(row);
    } catch (const DbError& e) {
        failed(QStringLiteral("删除失败：") + e.message());
    }
}

// Buttons are created in the order of names, so button i stands for value i of the option's value
// list. A missing caption gives an empty text. The list is stored under code, and a later call
// with the same code replaces it.
QList<QRadioButton*> TfmSystemSet::radios(const QString& code, const QStringList& names, const QStringList& captions)
{
    auto* group = new QButtonGroup(this);
    QList<QRadioButton*> out;
    for (int i = 0; i < names.size(); ++i) {
        auto* b = Ui::named<QRadioButton>(this, names[i].toLatin1().constData(), captions.value(i));
        group->addButton(b);
        out << b;
    }
    m_choices.insert(code, out);
    return out;
}

// For a radio option, the value's index in the option's value list picks the button. For example,
// with values {"1","2"}, a stored "2" checks the second button. If the value is not listed, or
// there are fewer buttons than values, or the option is unknown, every button is cleared. A code
// found in neither map gives a null widget, and then none of the casts matches.
void TfmSystemSet::setOption(const QString& code, const QString& value)
{
    if (const auto it = m_choices.find(code); it != m_choices.end()) {
        const SystemSet::Option* o = SystemSet::option(code);
        const int i = o ? int(o->values.indexOf(value)) : -1;
        if (i >= 0 && i < it->size())
            (*it)[i]->setChecked(true);
        else
            clearChoice(*it);
        return;
    }
    QWidget* w = m_controls.value(code);
    if (auto* e = qobject_cast<QLineEdit*>(w))
        e->setText(value);
    else if (auto* c = qobject_cast<QComboBox*>(w))
        c->setEditText(value);
    else if (auto* s = qobject_cast<OptionSpinBox*>(w))
        s->setStoredText(value);
    else if (auto* k = qobject_cast<QCheckBox*>(w))
        k->setChecked(value == SystemSet::option(code)->values.value(0));
}

// Reverses setOption. A radio option yields the value at the checked button's index, or nullopt
// when none is checked. A checkbox yields the first listed value when checked and the second when
// not. A code in neither map yields nullopt.
std::optional<QString> TfmSystemSet::optionState(const QString& code) const
{
    const SystemSet::Option* o = SystemSet::option(code);
    if (const auto it = m_choices.find(code); it != m_choices.end()) {
        for (int i = 0; i < it->size(); ++i)
            if ((*it)[i]->isChecked())
                return o->values.value(i);
        return std::nullopt;
    }
    QWidget* w = m_controls.value(code);
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e->text();
    if (auto* c = qobject_cast<QComboBox*>(w))
        return c->currentText();
    if (auto* s = qobject_cast<OptionSpinBox*>(w))
        return s->storedText();
    if (auto* k = qobject_cast<QCheckBox*>(w))
        return o->values.value(k->isChecked() ? 0 : 1);
    return std::nullopt;
}

// Starts from the files as they stood at load, so fields without a control here, such as the path,
// keep their loaded value. Edit8 is not copied in. dbType is "1" for the sqlserver radio and "2"
// otherwise.
SystemSet::StationFiles TfmSystemSet::stationFilesShown() const
{
    SystemSet::StationFiles f = m_filesAtOpen;
    f.cardReader1 = chk_k->isChecked();
    f.controlBox1 = chk_kzx1->isChecked();
    f.controlBox2 = chk_kzx2->isChecked();
    f.infrared = chk_hw->isChecked();
    f.cardReader2 = chk_sx->isChecked();
    f.printPrompt = chk_printshow->isChecked();
    f.dbType = rb_sql->isChecked() ? QStringLiteral("1") : QStringLiteral("2");
    return f;
}

// Both sides are compared as trimmed text. For example, a ticket value "x" counts as 2, so with
// cm_xs at "3" the note appears and says 2. A ticket value " 3 " against "3" hides the note. A
// combo text "03" still counts as different.
void TfmSystemSet::showDecimalsNote(const QString& ticketDecimals)
{
    // the weighing screen writes a ticket's weights with option 0404 (2 when it is no number)
    bool ok = false;
    const int n = ticketDecimals.trimmed().toInt(&ok);
    const QString tickets = QString::number(ok ? n : 2);
    const bool differ = tickets != cm_xs->currentText().trimmed();
    lbDecimals->setText(differ ? QStringLiteral("磅单上的重量现按") + tickets
                                     + QStringLiteral("位小数记，与仪表读数的小数位数不同；改动小数位数并保存后两者一致。")
                               : QString());
    lbDecimals->setVisible(differ);
}

// Connected to all three radios, so it runs on every toggle, including a button being unchecked.
// Choosing 自动产生 with no rule checked falls back to 年+月+日+流水号. Leaving it clears both rules and
// empties ed_jh, so a later save reads 0415 as nullopt and 0416 as empty.
void TfmSystemSet::numberingRules()
{
    const bool automatic = rb_zdcs->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(rb_nyr), static_cast<QWidget*>(rb_jhdz), static_cast<QWidget*>(ed_jh)})
        w->setEnabled(automatic);
    if (automatic) {
        if (!rb_nyr->isChecked() && !rb_jhdz->isChecked())
            rb_nyr->setChecked(true);
    } else {
        clearChoice({rb_nyr, rb_jhdz});
        ed_jh->clear();
    }
}

// Turning rounding on always selects 到角, replacing any earlier choice. Turning it off clears all
// three buttons.
void TfmSystemSet::roundingRules()
{
    const bool on = ck_sswr->isChecked();
    for (QRadioButton* b : {rb_y, rb_j, rb_f})
        b->setEnabled(on);
    if (on)
        rb_j->setChecked(true);
    else
        clearChoice({rb_y, rb_j, rb_f});
}

void TfmSystemSet::modeRules()
{
    gbAutoTake->setEnabled(srb_zdms->isChecked());
}

// Order matters. The options are put into controls, then cm_xs is overwritten, then the enabled
// states are set, and only then is the snapshot taken from the controls. If ReadOptions fails,
// stored stays empty and the customer name is treated as missing.
void TfmSystemSet::load()
{
    // the customer name; a station without one gets the default row
    QMap<QString, QString> stored;
    try {
        stored = SystemSet::ReadOptions(DM->mainConnect);
    } catch (const DbError& e) {
        failed(QStringLiteral("读取系统参数失败：") + e.message());
    }
    if (stored.contains(SystemSet::kCustomerCode)) {
        edtUser->setText(stored.value(SystemSet::kCustomerCode));
    } else {
        Msg::box(QString(), QStringLiteral("用户名称尚未录入！"), Msg::Ok, Msg::Icon::Error);
        edtUser->clear();
        // a failed insert was shown by the routine; the screen shows the default name all the same
        static_cast<void>(QueryExecuted(DM->adqedit, QStringLiteral("insert into InforCode(Code,Name,Infor) values(?,?,?)"),
                                        {SystemSet::kCustomerCode, QStringLiteral("用户名称"), QStringLiteral("称重管理系统")}));
    }
    // Every known option gets a value here, including options whose controls are hidden, so save
    // can write them back unchanged.
    for (const SystemSet::Option& o : SystemSet::options())
        setOption(o.code, SystemSet::shownValue(o, stored));
    // 小数位数: the decimals the station reads the indicator's digits with now
    cm_xs->setEditText(QString::number(ReadingDecimals()));
    showDecimalsNote(SystemSet::shownValue(*SystemSet::option(QStringLiteral("0404")), stored));
    SystemSet::Cycle cycle;
    try {
        // A missing cycle row or a failed read leaves the default Cycle.
        cycle = SystemSet::ReadCycle(DM->mainConnect).value_or(SystemSet::Cycle{});
    } catch (const DbError& e) {
        failed(QStringLiteral("读取磅单单号循环失败：") + e.message());
    }
    // the controls a choice governs stand as the stored choice says
    for (QRadioButton* b : {rb_y, rb_j, rb_f})
        b->setEnabled(ck_sswr->isChecked());
    for (QWidget* w : {static_cast<QWidget*>(rb_nyr), static_cast<QWidget*>(rb_jhdz), static_cast<QWidget*>(ed_jh)})
        w->setEnabled(rb_zdcs->isChecked());
    edi_beg->setText(cycle.begin);
    edi_end->setText(cycle.end);
    edi_now->setText(cycle.now);
    // toggled fires only on a change, so if 自动模式 did not flip during load, gbAutoTake would
    // otherwise keep its earlier state.
    modeRules();

    // the captions
    cmbbm->clear();
    cmb2->clear();
    try {
        for (const SystemSet::Named& t : SystemSet::CaptionTables(DM->mainConnect)) {
            cmb2->addItem(t.name);
            cmbbm->addItem(t.caption);
        }
    } catch (const DbError&) {
        // the list stays short; the weighing table is offered below
    }
    // DICT_CZJL is added when the list lacks it, so both combos always have an entry to select.
    // For example, with an empty list it becomes index 0.
    int at = cmb2->findText(QStringLiteral("DICT_CZJL"));
    if (at < 0) {
        cmb2->addItem(QStringLiteral("DICT_CZJL"));
        cmbbm->addItem(QStringLiteral("称重数据"));
        at = cmb2->count() - 1;
    }
    cmbbm->setCurrentIndex(at);
    cmb2->setCurrentIndex(at);
    reloadFields();
    reloadMenus();

    // the station files
    const SystemSet::StationFiles f = SystemSet::ReadStationFiles();
    Edit8->setText(f.path);
    chk_k->setChecked(f.cardReader1);
    chk_kzx1->setChecked(f.controlBox1);
    chk_kzx2->setChecked(f.controlBox2);
    chk_hw->setChecked(f.infrared);
    chk_sx->setChecked(f.cardReader2);
    chk_printshow->setChecked(f.printPrompt);
    // the station's own database type: a save never switches it by accident
    (DbType == QLatin1String("1") ? rb_sql : rb_acces)->setChecked(true);

    m_filesAtOpen = f;
    m_filesAtOpen.dbType = rb_sql->isChecked() ? QStringLiteral("1") : QStringLiteral("2");
    // The snapshot is read back from the controls, not from stored. A stored value that no control
    // can show is therefore recorded as the control shows it, for example nullopt for an unlisted
    // radio value.
    m_opened = SystemSet::Values{};
    m_opened.customerName = m_opened.customerNameAtStart = edtUser->text();
    for (const SystemSet::Option& o : SystemSet::options())
        m_opened.optionsAtOpen.insert(o.code, optionState(o.code));
    m_opened.options = m_opened.optionsAtOpen;
    m_opened.cycle = m_opened.cycleAtOpen = {edi_beg->text(), edi_end->text(), edi_now->text()};
}

// Returns false when a value is out of range, when the operator declines the decimals change, or
// when a write fails. In each of these cases the snapshot is left unchanged.
bool TfmSystemSet::save()
{
    // Starting from m_opened carries the at-open fields along, which SystemSet::Changed and
    // SaveOptions compare against.
    SystemSet::Values v = m_opened;
    v.customerName = edtUser->text();
    for (const SystemSet::Option& o : SystemSet::options())
        v.options.insert(o.code, optionState(o.code));
    v.cycle = {edi_beg->text(), edi_end->text(), edi_now->text()};
    // nothing is written while a value is out of its range
    if (const std::optional<SystemSet::Outcome> refused = SystemSet::CheckRanges(v)) {
        Msg::box(QStringLiteral("提示"), refused->message, Msg::Ok, Msg::Icon::Warning);
        // Only options in m_controls can be focused. For a radio option, only the message is
        // shown.
        if (QWidget* w = m_controls.value(refused->code)) {
            for (int i = 0; i < PageControl1->count(); ++i)
                if (PageControl1->widget(i)->isAncestorOf(w))
                    PageControl1->setCurrentIndex(i);
            w->setFocus();
        }
        return false;
    }
    // new decimals change every weight read from the scale: the operator sees how first
    const QString decimalsCode = QStringLiteral("0404");
    std::optional<QString> decimals;
    if (SystemSet::Changed(v, decimalsCode)) {
        // from is the value shown at load. A non-numeric value turns into 0 through toInt in the
        // question below.
        const QString from = m_opened.optionsAtOpen.value(decimalsCode).value_or(QString()).trimmed();
        const QString to = cm_xs->currentText().trimmed();
        // One raw indicator number is shown read under both the old and the new decimals, so the
        // operator sees the effect of the change before confirming.
        const qint64 digits = 32040;
        const QString question = QStringLiteral("小数位数从") + from + QStringLiteral("改为") + to
                                 + QStringLiteral("：仪表发来的不带小数点的数字") + QString::number(digits)
                                 + QStringLiteral("现在读作") + SystemSet::ReadingOfDigits(digits, from.toInt())
                                 + QStringLiteral("，保存后读作") + SystemSet::ReadingOfDigits(digits, to.toInt())
                                 + QStringLiteral("，磅单上的重量也按") + to + QStringLiteral("位小数记。确定保存吗？");
        // Declining returns before anything is written, either to files or to the database.
        if (Msg::box(QStringLiteral("询问"), question, Msg::Yes | Msg::No, Msg::Icon::Question) != Msg::Yes)
            return false;
        // decimals stays nullopt unless 0404 changed and the change was confirmed, and only then
        // is it passed to the station files.
        decimals = to;
    }
    const SystemSet::StationFiles f = stationFilesShown();
    // The backup is built before SaveStationFiles runs, so its restore below refers to the files
    // as they were before this save.
    const SystemSet::StationFilesBackup backup;
    const QString fileError = SystemSet::SaveStationFiles(f, m_filesAtOpen, decimals);
    // A file error stops the save before SaveOptions, so the database is not touched.
    if (!fileError.isEmpty()) {
        failed(QStringLiteral("保存失败，系统参数没有保存：") + fileError);
        return false;
    }
    const SystemSet::Outcome o = SystemSet::SaveOptions(DM->mainConnect, v);
    if (!o.ok) {
        // the station files were written first: they go back to what they were
        const QString notRestored = backup.restore();
        failed(o.message
               + (notRestored.isEmpty() ? QString()
                                        : QStringLiteral("\n本站文件没能恢复原样（小数位数和设备开关已改）：") + notRestored));
        return false;
    }
    // Runs only after both the files and the options were written.
    SystemSet::ShareSwitches(f, m_filesAtOpen);
    CustomerName = v.customerName;
    if (m_main) {
        m_main->setWindowTitle(ApplicationTitleFor(CustomerName));
        m_main->setStatusPanel(0, CustomerName); // as the maximised window shows it
    }
    // what is stored now is what a later save compares with
    m_opened = v;
    m_opened.customerNameAtStart = v.customerName;
    m_opened.optionsAtOpen = v.options;
    m_opened.cycleAtOpen = v.cycle;
    m_filesAtOpen = f;
    // After a confirmed change the tickets use the new decimals, and cm_xs holds the same text, so
    // the note is hidden.
    if (decimals)
        showDecimalsNote(*decimals);
    Msg::box(QString(), QStringLiteral("保存完毕！"), Msg::Ok, Msg::Icon::Information);
    return true;
}

// cmbbm's index is mirrored onto the hidden cmb2, because the captions are loaded by table name.
void TfmSystemSet::chooseFieldTable(int index)
{
    cmb2->setCurrentIndex(index);
    reloadFields();
}

// On a read failure rows stays empty, and the grid is cleared rather than left showing the
// previous table.
void TfmSystemSet::reloadFields()
{
    QList<SystemSet::FieldCaption> rows;
    try {
        rows = SystemSet::FieldCaptionsOf(DM->mainConnect, cmb2->currentText());
    } catch (const DbError& e) {
        failed(QStringLiteral("读取失败：") + e.message());
    }
    gridFields->setRowCount(int(rows.size()));
    for (int i = 0; i < rows.size(); ++i) {
        gridFields->setItem(i, 0, new QTableWidgetItem(rows[i].column));
        gridFields->setItem(i, 1, new QTableWidgetItem(rows[i].caption));
        gridFields->setItem(i, 2, new QTableWidgetItem(rows[i].jump));
    }
}

// The field name is trimmed because saveField uses it as the key. The caption and jump name are
// taken as they are.
void TfmSystemSet::clickField(int row)
{
    if (row < 0 || row >= gridFields->rowCount())
        return;
    edit4->setText(gridFields->item(row, 0)->text().trimmed());
    Edit3->setText(gridFields->item(row, 1)->text());
    Edit7->setText(gridFields->item(row, 2)->text());
}

// An empty edit4 means no row has been clicked yet. A false result from SaveFieldCaption means no
// dictionary row matched the field.
void TfmSystemSet::saveField()
{
    if (edit4->text().isEmpty())
        return;
    try {
        const QString problem = SystemSet::FieldCaptionProblem(DM->mainConnect, cmb2->currentText(), edit4->text(), Edit3->text());
        if (!problem.isEmpty()) {
            Msg::box(QStringLiteral("提示"), problem, Msg::Ok, Msg::Icon::Warning);
            return; // the typed caption stays for the operator to change
        }
        if (!SystemSet::SaveFieldCaption(DM->mainConnect, cmb2->currentText(), edit4->text(), Edit3->text(), Edit7->text()))
            failed(QStringLiteral("保存失败：字段“") + edit4->text() + QStringLiteral("”已不在字段字典中。"));
    } catch (const DbError& e) {
        failed(QStringLiteral("保存失败：") + e.message());
    }
    // Reloading shows what is stored now, including after a failed save.
    reloadFields();
}

void TfmSystemSet::reloadMenus()
{
    QList<SystemSet::Named> rows;
    try {
        rows = SystemSet::MenuCaptions(DM->mainConnect);
    } catch (const DbError& e) {
        failed(QStringLiteral("读取失败：") + e.message());
    }
    gridMenus->setRowCount(int(rows.size()));
    for (int i = 0; i < rows.size(); ++i) {
        gridMenus->setItem(i, 0, new QTableWidgetItem(rows[i].name));
        gridMenus->setItem(i, 1, new QTableWidgetItem(rows[i].caption));
    }
}

void TfmSystemSet::clickMenu(int row)
{
    if (row < 0 || row >= gridMenus->rowCount())
        return;
    Edit5->setText(gridMenus->item(row, 0)->text().trimmed());
    Edit6->setText(gridMenus->item(row, 1)->text());
}

// The blank check trims the caption, but the caption is saved as typed. The main window's menus
// are refreshed even when the save failed.
void TfmSystemSet::saveMenu()
{
    if (Edit5->text().isEmpty())
        return;
    if (Edit6->text().trimmed().isEmpty()) {
        Msg::box(QStringLiteral("提示"), QStringLiteral("“现用名称”不能为空，请重新输入！"), Msg::Ok, Msg::Icon::Warning);
        return;
    }
    try {
        if (!SystemSet::SaveMenuCaption(DM->mainConnect, Edit5->text(), Edit6->text()))
            failed(QStringLiteral("保存失败：菜单“") + Edit5->text() + QStringLiteral("”已不存在。"));
    } catch (const DbError& e) {
        failed(QStringLiteral("保存失败：") + e.message());
    }
    reloadMenus();
    if (m_main)
        m_main->ApplyRights();
}

// Clears the global DbConnected as well as closing the connection. saveDatabasePath refuses to run
// until the connection is closed.
void TfmSystemSet::disconnectDatabase()
{
    DM->mainConnect.close();
    DbConnected = false;
}

// A cancelled dialog returns an empty name, which clears Edit8. A later save then uses the default
// LocDB file.
void TfmSystemSet::findDatabase()
{
    const QString file = QFileDialog::getOpenFileName(this, QString(), Edit8->text(),
                                                      QStringLiteral("磅单文件(*.*);;excel文件(*.csv);;txt文件(*.txt)"));
    Edit8->setText(file);
}

// For the sqlserver type, the connection ignores the path, but the path is still written once the
// connection succeeds. For a file database, an empty path means LocDB/LocDB.db, and a relative
// path is resolved under the application folder; for example, "data/w.db" becomes
// AppPaths::file("data/w.db"). The INI receives the path as typed, trimmed and with forward
// slashes, not the resolved one.
void TfmSystemSet::saveDatabasePath()
{
    if (DM->mainConnect.connected()) {
        Msg::box(QStringLiteral("提示"), QStringLiteral("请先断开数据库联结！"), Msg::Ok);
        return;
    }
    const QString path = QDir::fromNativeSeparators(Edit8->text().trimmed());
    QString connection;
    if (DbType == QLatin1String("1")) {
        connection = MainConnectionString(QString());
    } else {
        const QString file = path.isEmpty()              ? AppPaths::file(QStringLiteral("LocDB/LocDB.db"))
                             : QFileInfo(path).isAbsolute() ? path
                                                            : AppPaths::file(path);
        connection = ConnectionString::sqlite(file);
    }
    // the path is kept only once the station can work with it: a wrong path never reaches the
    // next start
    if (ConnectDB(connection)) {
        DbConnected = true;
        TIniFile loc(AppPaths::file(QStringLiteral("LocPara.ini")));
        if (!loc.WriteString(QStringLiteral("DB"), QStringLiteral("path"), path))
            failed(QStringLiteral("数据库已联结，但路径没有保存：") + loc.errorString());
        return;
    }
    // A failed connection writes nothing and offers the connection settings dialog instead.
    if (Msg::box(QStringLiteral("询问"), QStringLiteral("无法连接中心数据库，您确定检查数据库的连接配置吗？"), Msg::Yes | Msg::No,
                 Msg::Icon::Question)
        == Msg::Yes) {
        TFrmConnect f(this);
        Modal::exec(f);
    }
}
