// The weighing screen's stored tares and look-ups: 存皮, 提取 (an earlier tare of the plate), the
// plan pick and plan text, 取消, the master-data look-ups of the ticket fields and the plate
// keypad.
#include "weylan/weighing/forms/weight_check_bf.h"

#include "platform/base/clock.h"
#include "platform/base/msg.h"
#include "platform/base/numtext.h"
#include "platform/db/sqltext.h"
#include "platform/ui/modal.h"
#include "weylan/core/forms/unitcx.h"
#include "weylan/core/mdpublic.h"
#include "weylan/core/menurights.h"
#include "weylan/core/unitdm.h"
#include "weylan/weighing/forms/boundcontrol.h"
#include "weylan/weighing/forms/lookupfields.h"
#include "weylan/weighing/forms/platekeypad.h"
#include "weylan/weighing/forms/ticketpanel.h"
#include "weylan/weighing/pieceweight.h"
#include "weylan/weighing/storedtares.h"

#include <QTextEdit>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

// ---------------------------------------------------------------- stored tares, look-ups

void Tfmweight_check_bf::ToolButton3Click()
{
    // 102 adds the tare of a new plate, 103 changes a stored one
    const bool mayAdd = HasFunctionRight(DM->adqRead, QStringLiteral("102"), CurOpNo);
    const bool mayChange = HasFunctionRight(DM->adqRead, QStringLiteral("103"), CurOpNo);
    const TicketPanel::Controls& c = m_ticket->ui();
    const StoredTares::Result res =
        StoredTares(mainConnection()).store(c.plate->currentText(), c.tare->text(), Clock::dateTimeText(), mayAdd, mayChange);
    if (!res.message.isEmpty()) {
        Msg::box(QStringLiteral("提示"), res.message, Msg::Ok, Msg::Icon::Warning);
        if (res.focus == QStringLiteral("车号"))
            c.plate->setFocus();
        else if (res.focus == QStringLiteral("皮重"))
            c.tare->setFocus();
        return;
    }
    ToolButton5Click();
    m_identifiedPlate.clear();
}

void Tfmweight_check_bf::openPicker()
{
    TranslatePickerColumns();
    Tfmunitcx picker(this);
    Modal::exec(picker);
}

void Tfmweight_check_bf::rb_tqClick()
{
    const QString plate = m_ticket->ui().plate->currentText().trimmed();
    PickCodeField = QStringLiteral("流水号");
    PickNameField = QStringLiteral("车号");
    PickMnemonicField = QStringLiteral("品名");
    PickTable = QStringLiteral("DICT_CZJL");
    PickExtraClause = QStringLiteral(" where  车号=") + SqlText::quote(plate) + QStringLiteral("  order by 流水号 DESC ");
    PickResult.clear();
    openPicker();
    PickExtraClause.clear();
    const QString tare = PickResult;
    PickResult.clear();
    if (tare.isEmpty())
        return;
    m_ticket->ui().tare->setText(tare.trimmed());
    weightsTyped();
}

void Tfmweight_check_bf::bt_jhdhClick()
{
    PickNameField = QStringLiteral("任务号");
    PickCodeField = QStringLiteral("货物名称");
    PickMnemonicField = QStringLiteral("货主名称");
    PickTable = QStringLiteral("Dict_jhgl");
    PickExtraClause.clear();
    PickResult.clear();
    openPicker();
    const QString task = PickResult.trimmed();
    PickResult.clear();
    if (task.isEmpty())
        return;
    m_ticket->showPlanTask(task);
    Dataset& d = DM->adqRead;
    if (!QueryOpened(d, QStringLiteral("select * from dict_jhgl where 任务号=?"), {task}))
        return;
    TicketFields t = ticket();
    if (!d.isEmpty()) {
        auto v = [&](const char* column) { return d.fieldByName(QString::fromUtf8(column)).asString().trimmed(); };
        t.planNo = v("计划单号");
        t.supplier = v("供货单位");
        t.receiver = v("收货单位");
        t.goodsName = v("货物名称");
        t.spec = v("规格");
        t.businessType = v("业务类别");
        m_state.PlanQty = v("计划数量").isEmpty() ? QStringLiteral("0") : NumText::shortest(d.fieldByName(QStringLiteral("计划数量")).asFloat());
        m_state.PlanDone = v("完成数量").isEmpty() ? QStringLiteral("0") : NumText::shortest(d.fieldByName(QStringLiteral("完成数量")).asFloat());
        t.planQty = m_state.PlanQty;
        t.planDone = m_state.PlanDone;
        m_ticket->showPlanNo(t.planNo);
    }
    d.close();
    // the preview of what this ticket adds to the plan
    if (t.net.trimmed().isEmpty())
        t.net = QStringLiteral("0");
    showTicket(t);
    RecalcAmounts();
}

void Tfmweight_check_bf::db_jhdhEnter()
{
    const QString planNo = m_ticket->ui().planNo->text().trimmed();
    Dataset& d = DM->adqRead;
    if (!QueryOpened(d, QStringLiteral("select * from dict_jhgl where 计划单号=?"), {planNo}))
        return;
    if (!d.isEmpty()) {
        const double qty = d.fieldByName(QStringLiteral("计划数量")).asFloat();
        const double done = d.fieldByName(QStringLiteral("完成数量")).asFloat();
        QTextEdit* text = m_ticket->ui().planNotes;
        text->append(QStringLiteral("计划单信息:"));
        text->append(QStringLiteral("计划单号:") + planNo);
        text->append(QStringLiteral("计划数量:") + NumText::shortest(qty));
        text->append(QStringLiteral("完成数量:") + NumText::shortest(done));
        text->append(QStringLiteral("剩余：:") + NumText::shortest(qty - done));
        m_state.PlanQty = NumText::shortest(qty);
    }
    d.close();
}

void Tfmweight_check_bf::ToolButton7Click()
{
    const TicketPanel::Controls& c = m_ticket->ui();
    const PieceWeight::Result r = PieceWeight::store(mainConnection(), c.goodsName->currentText(), c.pieceWeight->text());
    if (r.stored) {
        if (c.pieceWeight->text().trimmed().isEmpty())
            c.pieceWeight->setText(QStringLiteral("0")); // what was stored
        return;
    }
    Msg::box(QStringLiteral("提示"), r.message, Msg::Ok, Msg::Icon::Warning);
    if (r.focus == QLatin1String("单件重量"))
        c.pieceWeight->setFocus();
    else
        c.goodsName->setFocus();
}

void Tfmweight_check_bf::rb_qxClick()
{
    m_ticket->clear();
    keepPlanPreview({});
    m_identifiedPlate.clear();
}

// ---------------------------------------------------------------- master-data look-ups, keypad

void Tfmweight_check_bf::wireLookups()
{
    m_lookups = new LookupFields(*this);
    m_keypad = new PlateKeypad(*boundControl<QWidget>(*this, "p_sscx"), *m_ticket->ui().plate);
    onClick("bt_ch", [this] { bt_chClick(); });
}

void Tfmweight_check_bf::FillLookupCombos()
{
    m_lookups->fillLists();
}

void Tfmweight_check_bf::bt_chClick()
{
    m_keypad->toggle();
}
