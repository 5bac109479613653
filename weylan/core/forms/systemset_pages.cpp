// The pages of the parameter screen: their controls and where they stand.
#include "weylan/core/forms/systemset.h"

#include "platform/base/msg.h"
#include "platform/ui/modal.h"
#include "platform/ui/named.h"
#include "weylan/core/forms/optionspinbox.h"
#include "weylan/core/forms/sysdatabase.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// These are the choices for the decimals combos. The combos are editable lists, so other text can
// still be typed.
QStringList zeroToFive()
{
    return {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
            QStringLiteral("5")};
}

// The range is 0 to high. The note is a separate widget that the caller must place in a layout.
// Its object name is derived from the box's name with a Note suffix.
OptionSpinBox* spin(QWidget* parent, const char* name, int high = 99999)
{
    auto* s = new OptionSpinBox(0, high, parent);
    s->setObjectName(QString::fromLatin1(name));
    s->note()->setObjectName(QString::fromLatin1(name) + QStringLiteral("Note"));
    return s;
}

// The grid is read-only and selects whole rows. Edits go through the line edits beside it, not the
// cells.
QTableWidget* grid(QWidget* parent, const char* name, const QStringList& headers)
{
    auto* g = Ui::named<QTableWidget>(parent, name);
    g->setColumnCount(int(headers.size()));
    g->setHorizontalHeaderLabels(headers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->verticalHeader()->hide();
    return g;
}

// The box has no parent until a caller adds it to a layout. A stretch at the end keeps the widgets
// packed to the left.
QGroupBox* row(const QString& title, const QList<QWidget*>& widgets)
{
    auto* g = new QGroupBox(title);
    auto* l = new QHBoxLayout(g);
    for (QWidget* w : widgets)
        l->addWidget(w);
    l->addStretch(1);
    return g;
}

// Turns a typed widget list into a QWidget list, the form that row and hideAll take.
template <class T>
QList<QWidget*> widgets(const QList<T*>& list)
{
    QList<QWidget*> out;
    for (T* w : list)
        out << w;
    return out;
}

void hideAll(const QList<QWidget*>& list)
{
    for (QWidget* w : list)
        w->hide();
}
}

// Controls are created with the dialog as their owner and then placed in this page's layouts. Each
// option control is entered in m_controls under its code, which is how load and save find it.
QWidget* TfmSystemSet::basicPage()
{
    auto* page = new QWidget;
    auto* lay = new QVBoxLayout(page);
    auto* form = new QFormLayout;
    edtUser = Ui::edit(this, "edtUser");
    ed_bdlj = Ui::editableList(this, "ed_bdlj", {QStringLiteral("过称单"), QStringLiteral("过称单(横条式)"),
                                             QStringLiteral("过称单(横式两栏多行)"), QStringLiteral("过称单(竖式三联)")});
    ed_jld = Ui::edit(this, "ed_jld");
    ed_ph = Ui::edit(this, "ed_ph");
    cm_xs = Ui::editableList(this, "cm_xs", zeroToFive());
    // lbDecimals stays hidden until showDecimalsNote finds a difference.
    lbDecimals = Ui::named<QLabel>(this, "lbDecimals");
    lbDecimals->setWordWrap(true);
    lbDecimals->hide();
    cm_cs = Ui::editableList(this, "cm_cs", zeroToFive());
    sd_cs = spin(this, "sd_cs");
    form->addRow(QStringLiteral("单位名称："), edtUser);
    form->addRow(QStringLiteral("磅单类型及名称："), ed_bdlj);
    auto* decimals = new QHBoxLayout;
    decimals->addWidget(cm_xs);
    decimals->addWidget(lbDecimals, 1);
    form->addRow(QStringLiteral("小数位数："), decimals);
    form->addRow(QStringLiteral("完整称重操作的称重次数："), cm_cs);
    lay->addLayout(form);
    // These controls are hidden but still registered, so their stored values are loaded and saved
    // back unchanged.
    hideAll({ed_jld, ed_ph, sd_cs});
    m_controls.insert(QStringLiteral("0401"), ed_bdlj);
    m_controls.insert(QStringLiteral("0402"), ed_jld);
    m_controls.insert(QStringLiteral("0404"), cm_xs);
    m_controls.insert(QStringLiteral("0405"), ed_ph);
    m_controls.insert(QStringLiteral("0406"), cm_cs);
    m_controls.insert(QStringLiteral("0407"), sd_cs);

    // 0403 is the only one of these radio options shown on this page.
    lay->addWidget(row(QStringLiteral("结算重量单位"),
                       widgets(radios(QStringLiteral("0403"), {QStringLiteral("rb_kg"), QStringLiteral("rb_t")},
                                      {QStringLiteral("千克(kg)"), QStringLiteral("吨(t)")}))));
    // These groups are registered in m_choices and then hidden. Their stored choices survive a
    // save, and their buttons are kept only in these locals.
    const auto piece = radios(QStringLiteral("0810"), {QStringLiteral("srb_kg"), QStringLiteral("srb_t")},
                              {QStringLiteral("千克(kg)"), QStringLiteral("克(t)")});
    const auto boxes = radios(QStringLiteral("5002"), {QStringLiteral("RBqy1"), QStringLiteral("RBqy2"), QStringLiteral("RBqy3")},
                              {QStringLiteral("启用捡货箱设置1"), QStringLiteral("启用捡货箱设置2"), QStringLiteral("启用捡货箱设置3")});
    const auto check = radios(QStringLiteral("5005"), {QStringLiteral("Rbwc1"), QStringLiteral("Rbwc2"), QStringLiteral("Rbwc3")},
                              {QStringLiteral("Weight Check"), QStringLiteral("BarCode Check"),
                               QStringLiteral("Weight Check + BarCode Check")});
    const auto extra = radios(QStringLiteral("5009"), {QStringLiteral("Rbtqy1"), QStringLiteral("Rbtqy2")},
                              {QStringLiteral("启用"), QStringLiteral("暂停")});
    const auto order = radios(QStringLiteral("5010"), {QStringLiteral("Rbfs1"), QStringLiteral("Rbfs2")},
                              {QStringLiteral("先扫描再称重"), QStringLiteral("先称重再扫描")});
    const auto deduct = radios(QStringLiteral("5100"), {QStringLiteral("rb_sykl"), QStringLiteral("rb_sykz"), QStringLiteral("rb_qbsy")},
                               {QStringLiteral("使用扣率"), QStringLiteral("使用扣重"), QStringLiteral("全部使用")});
    Ed_z = Ui::edit(this, "Ed_z");
    Ed_k = Ui::edit(this, "Ed_k");
    sp_ykz = spin(this, "sp_ykz");
    sp_ykl = spin(this, "sp_ykl");
    Cbck1 = Ui::named<QCheckBox>(this, "Cbck1", QStringLiteral("串口1"));
    Cbck2 = Ui::named<QCheckBox>(this, "Cbck2", QStringLiteral("串口2"));
    ck_xllb = Ui::named<QCheckBox>(this, "ck_xllb", QStringLiteral("下拉列表检索"));
    // kept for the options they hold, never shown on this station's screen
    for (const auto& list : {piece, boxes, check, extra, order, deduct})
        hideAll(widgets(list));
    hideAll({Ed_z, Ed_k, sp_ykz, sp_ykl, Cbck1, Cbck2, ck_xllb});
    // the notes of the hidden spin boxes stay hidden with them
    for (OptionSpinBox* s : {sd_cs, sp_ykz, sp_ykl})
        lay->addWidget(s->note());
    m_controls.insert(QStringLiteral("5007"), Ed_z);
    m_controls.insert(QStringLiteral("5008"), Ed_k);
    m_controls.insert(QStringLiteral("5103"), sp_ykz);
    m_controls.insert(QStringLiteral("5104"), sp_ykl);
    // A registered checkbox is saved as the option's first listed value when checked and its
    // second when not.
    m_controls.insert(QStringLiteral("0417"), Cbck1);
    m_controls.insert(QStringLiteral("0418"), Cbck2);
    m_controls.insert(QStringLiteral("5107"), ck_xllb);

    ck_qp = Ui::named<QCheckBox>(this, "ck_qp", QStringLiteral("每车称重都去皮"));
    ck_cz = Ui::named<QCheckBox>(this, "ck_cz", QStringLiteral("界面信息驻留(数据保存后除称重重量外其它信息保留)"));
    ck_kjm = Ui::named<QCheckBox>(this, "ck_kjm", QStringLiteral("输入快捷码有效"));
    ck_lspzts = Ui::named<QCheckBox>(this, "ck_lspzts", QStringLiteral("历史皮重提示(不提示认为不调用)"));
    chk_print = Ui::named<QCheckBox>(this, "chk_print", QStringLiteral("是否打印"));
    m_controls.insert(QStringLiteral("0408"), ck_qp);
    m_controls.insert(QStringLiteral("0409"), ck_cz);
    m_controls.insert(QStringLiteral("5106"), ck_kjm);
    m_controls.insert(QStringLiteral("5108"), ck_lspzts);
    m_controls.insert(QStringLiteral("5110"), chk_print);
    lay->addWidget(row(QString(), {ck_qp, ck_cz}));
    lay->addWidget(row(QString(), {ck_kjm, ck_lspzts, chk_print}));

    // The mode buttons are kept in fields because modeRules reads them. 指令模式 is hidden, but a
    // stored value for it still checks that button.
    const auto mode = radios(QStringLiteral("5105"), {QStringLiteral("srb_ptms"), QStringLiteral("srb_zdms"), QStringLiteral("srb_zlms")},
                             {QStringLiteral("普通模式"), QStringLiteral("自动模式"), QStringLiteral("指令模式")});
    srb_ptms = mode[0];
    srb_zdms = mode[1];
    srb_zlms = mode[2];
    srb_zlms->hide();
    lay->addWidget(row(QStringLiteral("称重模式设置"), widgets(mode)));
    gbAutoTake = Ui::named<QGroupBox>(this, "gbAutoTake", QStringLiteral("自动取重设置"));
    sp_qbd = spin(this, "sp_qbd");
    // The 自动稳定时间 spin box is capped at 60; its label gives the unit as seconds.
    sp_wdsj = spin(this, "sp_wdsj", 60);
    auto* auto_ = new QGridLayout(gbAutoTake);
    auto_->addWidget(new QLabel(QStringLiteral("起磅点：")), 0, 0);
    auto_->addWidget(sp_qbd, 0, 1);
    auto_->addWidget(new QLabel(QStringLiteral("自动稳定时间：")), 0, 2);
    auto_->addWidget(sp_wdsj, 0, 3);
    auto_->addWidget(new QLabel(QStringLiteral("秒")), 0, 4);
    auto_->setColumnStretch(5, 1);
    // Each note spans all six columns of the grid, one row per spin box.
    auto_->addWidget(sp_qbd->note(), 1, 0, 1, 6);
    auto_->addWidget(sp_wdsj->note(), 2, 0, 1, 6);
    lay->addWidget(gbAutoTake);
    m_controls.insert(QStringLiteral("5101"), sp_qbd);
    m_controls.insert(QStringLiteral("5102"), sp_wdsj);

    // These device checkboxes are not in m_controls because they are not table options.
    // stationFilesShown copies them into the station files.
    chk_k = Ui::named<QCheckBox>(this, "chk_k", QStringLiteral("卡号识别"));
    chk_kzx1 = Ui::named<QCheckBox>(this, "chk_kzx1", QStringLiteral("控制箱1"));
    chk_kzx2 = Ui::named<QCheckBox>(this, "chk_kzx2", QStringLiteral("控制箱2"));
    chk_sx = Ui::named<QCheckBox>(this, "chk_sx", QStringLiteral("双向刷卡"));
    chk_printshow = Ui::named<QCheckBox>(this, "chk_printshow", QStringLiteral("打印是否提示"));
    chk_hw = Ui::named<QCheckBox>(this, "chk_hw", QStringLiteral("起用红外检测"));
    lay->addWidget(row(QStringLiteral("本机设备"), {chk_k, chk_kzx1, chk_kzx2, chk_sx, chk_printshow, chk_hw}));
    lay->addStretch(1);
    return page;
}

QWidget* TfmSystemSet::pricePage()
{
    auto* page = new QWidget;
    auto* lay = new QVBoxLayout(page);
    // The six buttons are in value order for 0410, so the nth button saves the option's nth value.
    const auto method = radios(QStringLiteral("0410"),
                               {QStringLiteral("rb_sg"), QStringLiteral("rb_jz"), QStringLiteral("rb_mz"), QStringLiteral("rb_js"),
                                QStringLiteral("rb_hw"), QStringLiteral("rb_hwjs")},
                               {QStringLiteral("１．手工输入金额(无单价)"), QStringLiteral("２．金额=　净重　＊　单价"),
                                QStringLiteral("３．金额=　毛重　＊　单价"), QStringLiteral("４．金额=　结算重量　＊　单价"),
                                QStringLiteral("５．金额=　货物数量　＊　单价"), QStringLiteral("6．金额=　件数　＊　单价")});
    auto* g = new QGroupBox(QStringLiteral("结算方式"));
    auto* gl = new QVBoxLayout(g);
    for (QRadioButton* b : method)
        gl->addWidget(b);
    lay->addWidget(g);
    cm_djxs = Ui::editableList(this, "cm_djxs", zeroToFive());
    Edit1 = Ui::edit(this, "Edit1");
    Edit2 = Ui::edit(this, "Edit2");
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("单价小数位数："), cm_djxs);
    form->addRow(QStringLiteral("每吨单价（元）："), Edit1);
    form->addRow(QStringLiteral("收费最小金额（元）："), Edit2);
    lay->addLayout(form);
    m_controls.insert(QStringLiteral("0411"), cm_djxs);
    m_controls.insert(QStringLiteral("6001"), Edit1);
    m_controls.insert(QStringLiteral("6002"), Edit2);
    // ck_sswr is both the stored option 0412 and the switch that roundingRules uses to enable
    // 0413.
    ck_sswr = Ui::named<QCheckBox>(this, "ck_sswr", QStringLiteral("是否四舍五入"));
    m_controls.insert(QStringLiteral("0412"), ck_sswr);
    const auto to = radios(QStringLiteral("0413"), {QStringLiteral("rb_y"), QStringLiteral("rb_j"), QStringLiteral("rb_f")},
                           {QStringLiteral("到元"), QStringLiteral("到角"), QStringLiteral("到分")});
    rb_y = to[0];
    rb_j = to[1];
    rb_f = to[2];
    lay->addWidget(row(QStringLiteral("结算金额"), {ck_sswr, rb_y, rb_j, rb_f}));
    lay->addStretch(1);
    return page;
}

// The order 无单号, 手工录入, 自动产生 is the value order of 0414. 无单号 is hidden but can still hold a stored
// choice.
QWidget* TfmSystemSet::numberPage()
{
    auto* page = new QWidget;
    auto* lay = new QVBoxLayout(page);
    const auto how = radios(QStringLiteral("0414"), {QStringLiteral("rb_wdh"), QStringLiteral("rb_sglr"), QStringLiteral("rb_zdcs")},
                            {QStringLiteral("无单号"), QStringLiteral("手工录入"), QStringLiteral("自动产生")});
    rb_wdh = how[0];
    rb_sglr = how[1];
    rb_zdcs = how[2];
    rb_wdh->hide();
    lay->addWidget(row(QStringLiteral("系统磅单内号处理方式"), widgets(how)));
    const auto rule = radios(QStringLiteral("0415"), {QStringLiteral("rb_nyr"), QStringLiteral("rb_jhdz")},
                             {QStringLiteral("年+月+日+流水号"), QStringLiteral("基号递增")});
    rb_nyr = rule[0];
    rb_jhdz = rule[1];
    ed_jh = Ui::edit(this, "ed_jh");
    m_controls.insert(QStringLiteral("0416"), ed_jh);
    lay->addWidget(row(QString(), {rb_nyr, rb_jhdz, new QLabel(QStringLiteral("基号：")), ed_jh}));
    // The cycle box is hidden, but save still reads its three edits into the cycle values.
    auto* cycle = Ui::named<QGroupBox>(this, "gbCycle", QStringLiteral("用户磅单单号循环处理方式"));
    edi_beg = Ui::edit(this, "edi_beg");
    edi_end = Ui::edit(this, "edi_end");
    edi_now = Ui::edit(this, "edi_now");
    auto* cf = new QFormLayout(cycle);
    cf->addRow(QStringLiteral("开始编号："), edi_beg);
    cf->addRow(QStringLiteral("结束编号："), edi_end);
    cf->addRow(QStringLiteral("当前编号："), edi_now);
    cycle->hide();
    lay->addWidget(cycle);
    lay->addStretch(1);
    return page;
}

// The visible cmbbm shows captions, and the hidden cmb2 holds table names at the same index. edit4
// is read-only because the field key comes only from a grid click.
QWidget* TfmSystemSet::fieldPage()
{
    auto* page = new QWidget;
    auto* lay = new QHBoxLayout(page);
    auto* left = new QVBoxLayout;
    cmbbm = Ui::named<QComboBox>(this, "cmbbm");
    cmb2 = Ui::named<QComboBox>(this, "cmb2");
    cmb2->hide();
    gridFields = grid(this, "DBGrid1", {QStringLiteral("项目名称"), QStringLiteral("现用名称"), QStringLiteral("跳转名称")});
    left->addWidget(cmbbm);
    left->addWidget(gridFields, 1);
    lay->addLayout(left, 1);
    auto* form = new QFormLayout;
    edit4 = Ui::edit(this, "edit4");
    edit4->setReadOnly(true);
    Edit3 = Ui::edit(this, "Edit3");
    Edit7 = Ui::edit(this, "Edit7");
    btnSaveField = Ui::button(this, "btnSaveField", QStringLiteral("保存"));
    btnSaveField->setAutoDefault(false);
    form->addRow(QStringLiteral("项目名称："), edit4);
    form->addRow(QStringLiteral("现用名称："), Edit3);
    form->addRow(QStringLiteral("跳转名称："), Edit7);
    form->addRow(QString(), btnSaveField);
    lay->addLayout(form);
    // activated fires only on the operator's choice, so load's own setCurrentIndex does not reload
    // the grid a second time.
    connect(cmbbm, &QComboBox::activated, this, [this](int i) { Msg::guard([this, i] { chooseFieldTable(i); }); });
    connect(gridFields, &QTableWidget::cellClicked, this, [this](int r) { Msg::guard([this, r] { clickField(r); }); });
    connect(btnSaveField, &QPushButton::clicked, this, [this] { Msg::guard([this] { saveField(); }); });
    return page;
}

QWidget* TfmSystemSet::menuPage()
{
    auto* page = new QWidget;
    auto* lay = new QHBoxLayout(page);
    gridMenus = grid(this, "DBGrid2", {QStringLiteral("菜单名称"), QStringLiteral("现用名称")});
    lay->addWidget(gridMenus, 1);
    auto* form = new QFormLayout;
    Edit5 = Ui::edit(this, "Edit5");
    Edit5->setReadOnly(true);
    Edit6 = Ui::edit(this, "Edit6");
    btnSaveMenu = Ui::button(this, "btnSaveMenu", QStringLiteral("保存"));
    btnSaveMenu->setAutoDefault(false);
    form->addRow(QStringLiteral("菜单名称："), Edit5);
    form->addRow(QStringLiteral("现用名称："), Edit6);
    form->addRow(QString(), btnSaveMenu);
    lay->addLayout(form);
    connect(gridMenus, &QTableWidget::cellClicked, this, [this](int r) { Msg::guard([this, r] { clickMenu(r); }); });
    connect(btnSaveMenu, &QPushButton::clicked, this, [this] { Msg::guard([this] { saveMenu(); }); });
    return page;
}

QWidget* TfmSystemSet::databasePage()
{
    auto* page = new QWidget;
    auto* lay = new QVBoxLayout(page);
    // Only the map entry is removed; the buttons keep their group. So dbtype is never handled as a
    // table option, and its radios are set only by load and read only by stationFilesShown.
    const auto kind = radios(QStringLiteral("dbtype"), {QStringLiteral("rb_sql"), QStringLiteral("rb_acces")},
                             {QStringLiteral("sqlserver数据库"), QStringLiteral("access数据库")});
    m_choices.remove(QStringLiteral("dbtype")); // [DB] dbtype, not an option of the table
    rb_sql = kind[0];
    rb_acces = kind[1];
    auto* kindBox = row(QStringLiteral("数据库类别选择"), widgets(kind));
    // The type selector is hidden, so this page never changes the database type.
    kindBox->hide();
    lay->addWidget(kindBox);
    auto* g = new QGroupBox(QStringLiteral("access数据库路径设置"));
    auto* gl = new QVBoxLayout(g);
    gl->addWidget(new QLabel(QStringLiteral("请手工输入(或点查找按钮自动输入)数据库联结路径：")));
    Edit8 = Ui::edit(this, "Edit8");
    btnDisconnect = Ui::button(this, "btnDisconnect", QStringLiteral("断开数据库联结"));
    btnFind = Ui::button(this, "btnFind", QStringLiteral("查找---"));
    btnSavePath = Ui::button(this, "btnSavePath", QStringLiteral("保存数据库联结路径"));
    auto* step1 = new QHBoxLayout;
    step1->addWidget(new QLabel(QStringLiteral("第一步：")));
    step1->addWidget(btnDisconnect);
    step1->addStretch(1);
    gl->addLayout(step1);
    auto* step2 = new QHBoxLayout;
    step2->addWidget(new QLabel(QStringLiteral("第二步：")));
    step2->addWidget(Edit8, 1);
    step2->addWidget(btnFind);
    gl->addLayout(step2);
    auto* step3 = new QHBoxLayout;
    step3->addWidget(new QLabel(QStringLiteral("第三步：")));
    step3->addWidget(btnSavePath);
    step3->addStretch(1);
    gl->addLayout(step3);
    lay->addWidget(g);
    for (QPushButton* b : {btnDisconnect, btnFind, btnSavePath})
        b->setAutoDefault(false);
    connect(btnDisconnect, &QPushButton::clicked, this, [this] { Msg::guard([this] { disconnectDatabase(); }); });
    connect(btnFind, &QPushButton::clicked, this, [this] { Msg::guard([this] { findDatabase(); }); });
    connect(btnSavePath, &QPushButton::clicked, this, [this] { Msg::guard([this] { saveDatabasePath(); }); });
    btnBackup = Ui::button(this, "btnBackup", QStringLiteral("数据库处理(备份和恢复)"));
    btnBackup->setAutoDefault(false);
    lay->addWidget(btnBackup);
    lay->addStretch(1);
    // The backup and restore dialog is built on the stack with this dialog as its parent, and it
    // runs modally each time the button is pressed.
    connect(btnBackup, &QPushButton::clicked, this, [this] {
        Msg::guard([this] {
            TfmSysDataBase f(this);
            Modal::exec(f);
        });
    });
    return page;
}
