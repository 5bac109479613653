// The weighing screen's stored tares and look-ups: 存皮, 提取 (an earlier tare of the plate), the
// plan pick and plan text, 取消, the master-data look-ups of the ticket fields and the plate
// keypad.
#include "weylan/weighing/forms/weight_check_bf.h"

#include "platform/base/msg.h"
#include "platform/db/sqltext.h"
#include "platform/ui/modal.h"
#include "weylan/core/forms/unitcx.h"
#include "weylan/core/mdpublic.h"
#include "weylan/core/unitdm.h"
#include "weylan/weighing/forms/boundcontrol.h"
#include "weylan/weighing/forms/lookupfields.h"
#include "weylan/weighing/forms/platekeypad.h"
#include "weylan/weighing/forms/ticketpanel.h"
#include "weylan/weighing/forms/weighingflow.h"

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
    m_flow->storeTare(mainConnection());
}

// Callers set the Pick* values before this call and read PickResult after it returns.
void Tfmweight_check_bf::openPicker()
{
    TranslatePickerColumns();
    Tfmunitcx picker(this);
    Modal::exec(picker);
}

// Lists this plate's earlier records, newest first. PickResult is cleared first, so an empty
// result means nothing was picked.
void Tfmweight_check_bf::rb_tqClick()
{
    const QString plate = m_ticket->ui().plate->currentText().trimmed();
    PickCodeField = QStringLiteral("流水号");
    PickNameField = QStringLiteral("车号");
    PickMnemonicField = QStringLiteral("品名");
    PickTable = QStringLiteral("DICT_CZJL");
    // The plate is quoted through SqlText::quote before it enters the clause.
    PickExtraClause = QStringLiteral(" where  车号=") + SqlText::quote(plate) + QStringLiteral("  order by 流水号 DESC ");
    PickResult.clear();
    openPicker();
    // Cleared straight away so the next picker use does not inherit this plate filter.
    PickExtraClause.clear();
    const QString tare = PickResult;
    PickResult.clear();
    if (tare.isEmpty())
        return;
    // weightsTyped follows the new tare so the ticket reacts to it as it would to a typed weight.
    m_ticket->ui().tare->setText(tare.trimmed());
    m_ticket->weightsTyped();
}

void Tfmweight_check_bf::bt_jhdhClick()
{
    PickNameField = QStringLiteral("任务号");
    PickCodeField = QStringLiteral("货物名称");
    PickMnemonicField = QStringLiteral("货主名称");
    PickTable = QStringLiteral("Dict_jhgl");
    // No extra clause: every plan in Dict_jhgl is offered.
    PickExtraClause.clear();
    PickResult.clear();
    openPicker();
    const QString task = PickResult.trimmed();
    PickResult.clear();
    if (!task.isEmpty())
        m_ticket->fillFromPlan(task);
}

void Tfmweight_check_bf::db_jhdhEnter()
{
    m_ticket->showPlanNotes();
}

void Tfmweight_check_bf::ToolButton7Click()
{
    m_ticket->storePieceWeight(mainConnection());
}

void Tfmweight_check_bf::rb_qxClick()
{
    m_flow->cancel();
}

// ---------------------------------------------------------------- master-data look-ups, keypad

void Tfmweight_check_bf::wireLookups()
{
    m_lookups = new LookupFields(*this);
    // Needs the p_sscx frame from buildForm and the ticket panel's plate box, so it must run after
    // both exist.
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
