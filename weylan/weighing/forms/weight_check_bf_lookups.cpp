// The weighing screen's stored tares and look-ups: 存皮, 提取 (an earlier tare of the plate), the
// plan pick and plan text, and 取消.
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
    const StoredTares::Result res = StoredTares(mainConnection()).store(fieldText(QStringLiteral("db_biahao")),
                                                                fieldText(QStringLiteral("db_pizhong")),
                                                                Clock::dateTimeText(), mayAdd, mayChange);
    if (!res.message.isEmpty()) {
        Msg::box(QStringLiteral("提示"), res.message, Msg::Ok, Msg::Icon::Warning);
        if (res.focus == QStringLiteral("车号"))
            m_ui.db_biahao->setFocus();
        else if (res.focus == QStringLiteral("皮重"))
            m_ui.db_pizhong->setFocus();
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
    const QString plate = fieldText(QStringLiteral("db_biahao")).trimmed();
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
    setFieldText(QStringLiteral("db_pizhong"), tare.trimmed());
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
    setFieldText(QStringLiteral("ed_rwh"), task);
    setFieldText(QStringLiteral("db_ranwuhao"), task);
    Dataset& d = DM->adqRead;
    if (!QueryOpened(d, QStringLiteral("select * from dict_jhgl where 任务号=?"), {task}))
        return;
    if (!d.isEmpty()) {
        auto v = [&](const char* column) { return d.fieldByName(QString::fromUtf8(column)).asString().trimmed(); };
        setFieldText(QStringLiteral("db_jhdh"), v("计划单号"));
        setFieldText(QStringLiteral("ed_jhdh"), v("计划单号"));
        setFieldText(QStringLiteral("db_ghdw"), v("供货单位"));
        setFieldText(QStringLiteral("db_thdw"), v("收货单位"));
        setFieldText(QStringLiteral("db_pinming"), v("货物名称"));
        setFieldText(QStringLiteral("db_guige"), v("规格"));
        setFieldText(QStringLiteral("db_yiewulaibi"), v("业务类别"));
        m_state.PlanQty = v("计划数量").isEmpty() ? QStringLiteral("0") : NumText::shortest(d.fieldByName(QStringLiteral("计划数量")).asFloat());
        m_state.PlanDone = v("完成数量").isEmpty() ? QStringLiteral("0") : NumText::shortest(d.fieldByName(QStringLiteral("完成数量")).asFloat());
        setFieldText(QStringLiteral("ed_jhsl"), m_state.PlanQty);
        setFieldText(QStringLiteral("ed_ywc"), m_state.PlanDone);
    }
    d.close();
    // the preview of what this ticket adds to the plan
    if (fieldText(QStringLiteral("db_jinzhong")).trimmed().isEmpty())
        setFieldText(QStringLiteral("db_jinzhong"), QStringLiteral("0"));
    RecalcAmounts();
}

void Tfmweight_check_bf::db_jhdhEnter()
{
    const QString planNo = fieldText(QStringLiteral("db_jhdh")).trimmed();
    Dataset& d = DM->adqRead;
    if (!QueryOpened(d, QStringLiteral("select * from dict_jhgl where 计划单号=?"), {planNo}))
        return;
    if (!d.isEmpty()) {
        const double qty = d.fieldByName(QStringLiteral("计划数量")).asFloat();
        const double done = d.fieldByName(QStringLiteral("完成数量")).asFloat();
        QTextEdit* text = m_ui.re_edit;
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
    const PieceWeight::Result r =
        PieceWeight::store(mainConnection(), fieldText(QStringLiteral("db_pinming")), fieldText(QStringLiteral("db_djzl")));
    if (r.stored) {
        if (fieldText(QStringLiteral("db_djzl")).trimmed().isEmpty())
            setFieldText(QStringLiteral("db_djzl"), QStringLiteral("0")); // what was stored
        return;
    }
    Msg::box(QStringLiteral("提示"), r.message, Msg::Ok, Msg::Icon::Warning);
    if (r.focus == QLatin1String("单件重量"))
        m_ui.db_djzl->setFocus();
    else
        m_ui.db_pinming->setFocus();
}

void Tfmweight_check_bf::rb_qxClick()
{
    clearTicketFields();
    m_identifiedPlate.clear();
}
