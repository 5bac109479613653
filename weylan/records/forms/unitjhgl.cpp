/*
 * Builds the plan screen on TListScreen: the dict_jhgl rows in the grid and one plan in a panel of
 * line edits keyed by column name, some with picker buttons that fill them from dictionary tables.
 * Clicking a row loads the plan through PlanStore and puts its 流水号 into the hidden suiEdit3; an
 * empty suiEdit3 makes 保存 a new plan. 添加 asks PlanStore for a proposed plan number, and 保存 passes
 * that proposal with the typed values so the store can return corrected numbers. Each action first
 * checks its function right (111 find, 112 add, 113 save, 114 delete), and an event filter on
 * every edit moves Enter from field to field.
 */
#include "weylan/records/forms/unitjhgl.h"

#include "platform/base/clock.h"
#include "platform/base/msg.h"
#include "platform/db/dberror.h"
#include "platform/ui/modal.h"
#include "platform/ui/named.h"
#include "weylan/core/forms/unitcx.h"
#include "weylan/core/mdpublic.h"
#include "weylan/core/menurights.h"
#include "weylan/core/unitdm.h"
#include "weylan/records/plans.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace {
// One panel input: its database column, the control's object name, a fallback label, and a maximum
// length applied only when limit is above 0.
struct PanelField {
    const char* column;
    const char* control;
    const char* label;
    int limit;
};
// top to bottom; 是否完成 is the combo box suiEdit4
const PanelField kFields[] = {
    {"卡号", "sd_kh", "卡号：", 30},           {"车号", "sd_ch", "车号：", 25},
    {"驾驶员", "sd_czmc", "车主名称：", 25},   {"计划单号", "suiEdit1", "计划单号：", 25},
    {"任务号", "suiEdit2", "任务号：", 0},     {"是否完成", "suiEdit4", "是否完成：", 0},
    {"业务类别", "suiEdit5", "业务类别：", 0}, {"计划数量", "suiEdit6", "计划数量：", 0},
    {"完成数量", "suiEdit7", "完成数量：", 10}, {"货物名称", "suiEdit8", "货物名称：", 0},
    {"货主名称", "suiEdit9", "货主名称：", 0}, {"规格", "suiEdit10", "规格：", 0},
    {"计划价格", "suiEdit11", "计划价格：", 10}, {"供货单位", "suiEdit12", "供货单位：", 0},
    {"收货单位", "suiEdit13", "收货单位：", 0}, {"备注", "suiEdit14", "备注：", 10},
};

// One dictionary lookup: the table and its code, name and mnemonic columns, handed to the picker
// dialog through the Pick* globals. 规格 has no mnemonic column.
struct Picker {
    const char* column;
    const char* table;
    const char* code;
    const char* name;
    const char* mnemonic;
};
const Picker kPickers[] = {
    {"业务类别", "DICT_YWLX", "编码", "业务类别", "助记符"},   {"货物名称", "Dict_HWName", "编码", "品名", "助记符"},
    {"货主名称", "Dict_WHName", "编码", "运货单位", "助记符"}, {"规格", "Dict_gg", "品名", "规格", ""},
    {"供货单位", "Dict_DWName", "编码", "供货单位", "助记符"}, {"收货单位", "Dict_THName", "单位编码", "提货单位", "助记符"},
};

// ToolButton3 and ToolButton9 are listed here but hidden by the constructor.
const QList<TListScreen::Tool> kTools{{"ToolButton1", "退出"},  {"ToolButton3", "导入"},  {"ToolButton9", "打印"},
                                      {nullptr, nullptr},        {"ToolButton13", "刷新"}, {"ToolButton14", "首项"},
                                      {"ToolButton15", "前项"},  {"ToolButton16", "后项"}, {"ToolButton17", "末项"},
                                      {nullptr, nullptr},        {"ToolButton11", "查找"}, {"ToolButton12", "刷选"},
                                      {nullptr, nullptr},        {"ToolButton4", "添加"},  {"ToolButton6", "删除"},
                                      {"ToolButton8", "保存"}};

// Enter moves on along this order; Enter in 备注 saves and starts the next plan.
const QStringList kEnterOrder{QStringLiteral("业务类别"), QStringLiteral("计划数量"), QStringLiteral("完成数量"),
                              QStringLiteral("货物名称"), QStringLiteral("货主名称"), QStringLiteral("规格"),
                              QStringLiteral("计划价格"), QStringLiteral("供货单位"), QStringLiteral("收货单位"),
                              QStringLiteral("备注")};
}

Tfmunitjhgl::Tfmunitjhgl(QWidget* parent)
    : TListScreen(QStringLiteral("fmunitjhgl"), QStringLiteral("计划单设置"), QStringLiteral("dict_jhgl"),
                  QStringLiteral("流水号"), kTools, parent)
{
    button("ToolButton3")->hide();
    button("ToolButton9")->hide();
    auto* panel = new QFormLayout;
    for (const PanelField& f : kFields) {
        const QString column = QString::fromUtf8(f.column);
        QWidget* input = nullptr;
        QLineEdit* e = nullptr;
        // The combo box is editable, and its line edit is registered in m_edits under 是否完成.
        // typed(), fill() and the event filter therefore treat it like every other edit. Index -1
        // starts it blank.
        if (column == QStringLiteral("是否完成")) {
            suiEdit4 = Ui::named<QComboBox>(this, f.control);
            suiEdit4->setEditable(true);
            suiEdit4->addItems({QStringLiteral("是"), QStringLiteral("否")});
            suiEdit4->setCurrentIndex(-1);
            e = suiEdit4->lineEdit();
            input = suiEdit4;
        } else {
            e = Ui::edit(this, f.control);
            if (f.limit > 0)
                e->setMaxLength(f.limit);
            input = e;
        }
        // The filter sees key presses in every panel edit, including the combo's line edit.
        e->installEventFilter(this);
        m_edits.insert(column, e);
        // the labels from 计划单号 on take their captions from the field dictionary
        QString label = QString::fromUtf8(f.label);
        const bool ownLabel = column == QStringLiteral("卡号") || column == QStringLiteral("车号")
                              || column == QStringLiteral("驾驶员");
        // The dict_sz caption replaces the built-in label only when exactly one row matches table
        // and column. No match or several matches keep f.label.
        if (!ownLabel && QueryOpened(DM->adqRead, QStringLiteral("select jdzwmc from dict_sz where bm=? and jdywmc=?"),
                                    {QStringLiteral("dict_jhgl"), column})
            && DM->adqRead.recordCount() == 1)
            label = DM->adqRead.fieldByName(QStringLiteral("jdzwmc")).asString().trimmed() + QStringLiteral(":");
        QWidget* row = input;
        // A column listed in kPickers gets a --- button in a row widget beside its input.
        // autoDefault is off so Enter in the panel does not press it.
        for (const Picker& p : kPickers) {
            if (column != QString::fromUtf8(p.column))
                continue;
            auto* b = new QPushButton(QStringLiteral("---"), this);
            b->setObjectName(QString::fromLatin1(f.control) + QStringLiteral("_pick"));
            b->setAutoDefault(false);
            b->setFixedWidth(36);
            m_picks.insert(column, b);
            // The column is captured by value, and the pick runs inside Msg::guard.
            connect(b, &QPushButton::clicked, this, [this, column] { Msg::guard([this, column] { pick(column); }); });
            row = new QWidget(this);
            auto* h = new QHBoxLayout(row);
            h->setContentsMargins(0, 0, 0, 0);
            h->addWidget(input, 1);
            h->addWidget(b);
        }
        panel->addRow(new QLabel(label, this), row);
    }
    // suiEdit3 is not in m_edits, so typed() never includes it and fill() sets it separately.
    suiEdit3 = Ui::edit(this, "suiEdit3");
    suiEdit3->hide();
    side()->addLayout(panel);
    side()->addStretch(1);

    onTool("ToolButton11", [this] { findPlans(); });
    onTool("ToolButton4", [this] { add(); });
    onTool("ToolButton6", [this] { remove(); });
    onTool("ToolButton8", [this] { (void)save(); });
    reopenList();
}

// Returns null for a column that is not in kFields.
QLineEdit* Tfmunitjhgl::edit(const QString& column) const
{
    return m_edits.value(column);
}

QPushButton* Tfmunitjhgl::pickButton(const QString& column) const
{
    return m_picks.value(column);
}

// A failure to read the right is shown and counted as a refusal.
bool Tfmunitjhgl::allowed(const QString& right) const
{
    try {
        return HasFunctionRight(DM->adqRead, right, CurOpNo);
    } catch (const DbError& e) {
        Msg::box(QStringLiteral("提示"), QStringLiteral("读取权限失败：") + e.message(), Msg::Ok, Msg::Icon::Error);
        return false;
    }
}

// The map is ordered by column name, not by panel order.
QMap<QString, QString> Tfmunitjhgl::typed() const
{
    QMap<QString, QString> v;
    for (auto it = m_edits.begin(); it != m_edits.end(); ++it)
        v.insert(it.key(), it.value()->text());
    return v;
}

// A column missing from row is set to empty text.
void Tfmunitjhgl::fill(const QMap<QString, QString>& row)
{
    for (auto it = m_edits.begin(); it != m_edits.end(); ++it)
        it.value()->setText(row.value(it.key()));
    suiEdit3->setText(row.value(QStringLiteral("流水号")));
}

void Tfmunitjhgl::add()
{
    if (!allowed(QStringLiteral("112")))
        return;
    try {
        m_proposed = PlanStore(DM->mainConnect).propose(Clock::today());
    } catch (const DbError& e) {
        Msg::box(QStringLiteral("提示"), QStringLiteral("读取计划单号失败：") + e.message(), Msg::Ok, Msg::Icon::Error);
        return;
    }
    // 卡号, 车号 and 车主名称 stay, so several plans can be typed for one vehicle
    bool clear = false;
    // clear switches on at 是否完成 and stays on, so 是否完成 through 备注 are emptied. 计划单号 and 任务号 are
    // then overwritten with the proposal: proposal P gives 任务号 P-01.
    for (const PanelField& f : kFields) {
        const QString column = QString::fromUtf8(f.column);
        if (column == QStringLiteral("是否完成"))
            clear = true;
        if (clear)
            m_edits[column]->clear();
    }
    // An empty suiEdit3 marks the panel as a new plan for 保存.
    suiEdit3->clear();
    edit(QStringLiteral("计划单号"))->setText(m_proposed);
    edit(QStringLiteral("任务号"))->setText(m_proposed + QStringLiteral("-01"));
    suiEdit4->setFocus();
}

bool Tfmunitjhgl::save()
{
    // Read before the store call, because a successful save fills suiEdit3.
    const bool isNew = suiEdit3->text().trimmed().isEmpty();
    QMap<QString, QString> values = typed();
    if (values.value(QStringLiteral("计划单号")).trimmed().isEmpty()
        || values.value(QStringLiteral("任务号")).trimmed().isEmpty()) {
        // When both numbers are empty, 计划单号 is named and focused first.
        const QString column = values.value(QStringLiteral("计划单号")).trimmed().isEmpty() ? QStringLiteral("计划单号")
                                                                                          : QStringLiteral("任务号");
        Msg::box(QStringLiteral("提示"), column + QStringLiteral("不能为空，请输入!"), Msg::Yes, Msg::Icon::Warning);
        edit(column)->setFocus();
        return false;
    }
    if (!allowed(QStringLiteral("113")))
        return false;
    // The store gets the typed values, the key (empty for a new plan), the proposal from 添加 and
    // today's date.
    const PlanStore::Outcome o = PlanStore(DM->mainConnect).save(values, suiEdit3->text(), m_proposed, Clock::today());
    // Corrected values are written back into their edits even when the save fails.
    for (auto it = o.corrected.begin(); it != o.corrected.end(); ++it)
        edit(it.key())->setText(it.value());
    if (!o.ok) {
        // An outcome that names a focus column is a warning and moves the cursor there. Without
        // one it is shown as an error.
        const bool warning = !o.focus.isEmpty();
        Msg::box(QStringLiteral("提示"), o.message, warning ? Msg::Yes : Msg::Ok,
                 warning ? Msg::Icon::Warning : Msg::Icon::Error); // the typed plan stays
        if (warning)
            edit(o.focus)->setFocus();
        return false;
    }
    // the panel now holds the stored plan: a second 保存 changes it instead of adding a copy
    suiEdit3->setText(o.key);
    edit(QStringLiteral("计划单号"))->setText(o.planNo);
    edit(QStringLiteral("任务号"))->setText(o.taskNo);
    // The notice appears only for a new plan whose typed number was still the untouched proposal
    // and which the store saved under another number: P typed unchanged but stored as Q.
    if (isNew && o.planNo != m_proposed.trimmed() && !m_proposed.isEmpty() && values.value(QStringLiteral("计划单号")).trimmed() == m_proposed)
        Msg::showMessage(QStringLiteral("计划单号 ") + m_proposed + QStringLiteral(" 已被其他站点使用，本计划保存为 ") + o.planNo + QStringLiteral("。"));
    // Clearing the proposal keeps a later update of this plan from being compared with it.
    m_proposed.clear();
    reopenList();
    return true;
}

void Tfmunitjhgl::remove()
{
    if (suiEdit3->text().trimmed().isEmpty()) {
        Msg::box(QStringLiteral("提示"), QStringLiteral("对不起，请您先选中要删除的数据！"), Msg::Yes, Msg::Icon::Information);
        return;
    }
    if (Msg::box(QStringLiteral("提示"),
                 QStringLiteral("您确定要删除“") + edit(QStringLiteral("计划单号"))->text() + QStringLiteral("”的数据吗？"),
                 Msg::Yes | Msg::No, Msg::Icon::Question)
        != Msg::Yes)
        return;
    if (!allowed(QStringLiteral("114")))
        return;
    // The store returns error text; empty text means the plan was deleted.
    const QString error = PlanStore(DM->mainConnect).remove(suiEdit3->text());
    if (!error.isEmpty()) {
        Msg::box(QStringLiteral("提示"), error, Msg::Ok, Msg::Icon::Error);
        return;
    }
    reopenList();
    // add() starts the next plan and keeps the vehicle fields, and it checks right 112 itself.
    add();
}

void Tfmunitjhgl::clickRow(int row)
{
    // An empty key (no row behind the click) is ignored, and an empty loaded map leaves the panel
    // as it was.
    const QString key = keyOfRow(row);
    if (key.isEmpty())
        return;
    try {
        const QMap<QString, QString> plan = PlanStore(DM->mainConnect).load(key);
        if (!plan.isEmpty())
            fill(plan);
    } catch (const DbError& e) {
        Msg::box(QStringLiteral("提示"), QStringLiteral("读取失败：") + e.message(), Msg::Ok, Msg::Icon::Error);
    }
}

void Tfmunitjhgl::pick(const QString& column)
{
    for (const Picker& p : kPickers) {
        if (column != QString::fromUtf8(p.column))
            continue;
        // The Pick* globals are set and translated before the picker opens, and PickResult is read
        // after it closes.
        PickCodeField = QString::fromUtf8(p.code);
        PickNameField = QString::fromUtf8(p.name);
        PickMnemonicField = QString::fromUtf8(p.mnemonic);
        PickTable = QString::fromUtf8(p.table);
        TranslatePickerColumns();
        {
            Tfmunitcx picker(this);
            Modal::exec(picker);
        }
        QString result = PickResult;
        if (column == QStringLiteral("货物名称"))
            result = result.trimmed();
        // Whatever PickResult holds, even empty text, replaces the edit's text. It is cleared
        // afterwards so the next pick starts empty.
        edit(column)->setText(result);
        PickResult.clear();
        if (column == QStringLiteral("业务类别"))
            edit(column)->setFocus();
    }
}

void Tfmunitjhgl::findPlans()
{
    if (allowed(QStringLiteral("111")))
        find();
}

bool Tfmunitjhgl::eventFilter(QObject* o, QEvent* e)
{
    // Events other than key presses, and keys other than Return or Enter, go to the base screen.
    if (e->type() != QEvent::KeyPress)
        return TListScreen::eventFilter(o, e);
    const int key = static_cast<QKeyEvent*>(e)->key();
    auto* edit = qobject_cast<QLineEdit*>(o);
    if (!edit || (key != Qt::Key_Return && key != Qt::Key_Enter))
        return TListScreen::eventFilter(o, e);
    // Reverse lookup from the edit to its column. Enter in 是否完成 is swallowed.
    const QString column = m_edits.key(edit);
    if (column == QStringLiteral("是否完成"))
        return true; // no action of its own
    if (QStringList{QStringLiteral("卡号"), QStringLiteral("车号"), QStringLiteral("驾驶员"), QStringLiteral("计划单号")}
            .contains(column)) {
        this->edit(QStringLiteral("任务号"))->setFocus();
    } else if (column == QStringLiteral("任务号")) {
        suiEdit4->setFocus();
    } else if (column == QStringLiteral("备注")) {
        // a plan that was saved: the next number is proposed at once (a refused one stays)
        Msg::guard([this] {
            if (save())
                add();
        });
    } else {
        // Moves along kEnterOrder: Enter in 规格 (index 5) focuses 计划价格 (index 6). A column missing
        // from the list moves nothing, but Enter is still consumed.
        const int at = int(kEnterOrder.indexOf(column));
        if (at >= 0 && at + 1 < kEnterOrder.size())
            this->edit(kEnterOrder[at + 1])->setFocus();
    }
    // Returning true keeps Enter from reaching the dialog.
    return true;
}

void OpenPlanScreen(QWidget* parent)
{
    // The screen lives on the stack and is destroyed when Modal::exec returns.
    Tfmunitjhgl screen(parent);
    Modal::exec(screen);
}
