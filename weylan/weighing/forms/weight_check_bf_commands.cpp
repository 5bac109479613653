// The weighing screen's commands and its closing.
#include "weylan/weighing/forms/weight_check_bf.h"
#include "weylan/weighing/forms/lanepanel.h"

#include "platform/base/clock.h"
#include "platform/db/dberror.h"
#include "platform/base/msg.h"
#include "weylan/core/mdpublic.h"
#include "weylan/core/unitdm.h"
#include "weylan/weighing/forms/photopanel.h"
#include "weylan/weighing/forms/scaledisplays.h"
#include "weylan/weighing/forms/ticketlistpanel.h"
#include "weylan/weighing/forms/ticketpanel.h"
#include "weylan/weighing/forms/weighingflow.h"
#include "platform/ui/modal.h"
#include "weylan/core/forms/unitbrush.h"
#include "weylan/core/forms/zhacx.h"
#include "weylan/weighing/forms/unitpizong.h"
#include "weylan/weighing/ticketreset.h"
#include "weylan/weighing/weighingoptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTextEdit>
#include <QTimer>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace {
Dataset& readQuery()
{
    if (!DM)
        throw DatasetError(QStringLiteral("数据库连接未打开"));
    return DM->adqRead;
}

}

// ---------------------------------------------------------------- commands

void Tfmweight_check_bf::ToolButton5Click()
{
    // 1. clear by the keep option; 2. no open ticket, and no plan: the plan panel belongs to the
    //    ticket
    m_ticket->resetForNewTicket(m_state.KeepFields);
    // 3. rights: 101 first, the delete button by 107, then 105 decides the weight fields
    Dataset& d = readQuery();
    m_ticket->setWeightsWritable(HasFunctionRight(d, QStringLiteral("101"), CurOpNo));
    // 删除 serves right 107 (any selected ticket) and right 108 (unfinished ones only)
    m_ui.ToolButton6->setVisible(HasFunctionRight(d, QStringLiteral("107"), CurOpNo) || HasFunctionRight(d, QStringLiteral("108"), CurOpNo));
    m_ticket->setWeightsWritable(HasFunctionRight(d, QStringLiteral("105"), CurOpNo));
    // 4. the plate first
    m_ticket->ui().plate->setFocus();
    m_flow->ticketLeftByProgram();
}

void Tfmweight_check_bf::ToolButton11Click()
{
    // the dialog reads the list context the screen's list set and reopens the list's rows
    {
        Tfmzhacx dialog(this);
        Modal::exec(dialog);
    }
    m_list->showRows();
}

void Tfmweight_check_bf::ToolButton12Click()
{
    RefreshTodayList();
    {
        Tfmbrush chooser(this);
        Modal::exec(chooser);
    }
    m_list->showRows();
}

void Tfmweight_check_bf::ToolButton21Click()
{
    Tfmunitpizong f(this);
    Modal::exec(f);
}

void Tfmweight_check_bf::ToolButton14Click()
{
    m_scales->toggle(scaleSetupOf(ScaleMode) == ScaleSetup::TwoScales);
}

// ---------------------------------------------------------------- closing

bool Tfmweight_check_bf::FormCloseQuery()
{
    // Asked before the ports stop, so that answering No leaves the scales reading.
    if (m_flow->unsavedWork()
        && Msg::box(QStringLiteral("提示"), QStringLiteral("当前有未保存记录，你确定退出吗？"), Msg::Yes | Msg::No, Msg::Icon::Question) != Msg::Yes)
        return false;
    stopPorts();
    return true;
}

void Tfmweight_check_bf::FormClose()
{
    stopPorts();
    m_timer2->stop();
    m_timer3->stop();
    m_timer4->stop();
    if (m_lanePanel)
        m_lanePanel->closed();
}

void Tfmweight_check_bf::done(int r)
{
    // The screen in the designer is a part of the designer and never closes by itself: what
    // would close it (Escape) does what its 退出 does there.
    if (m_design) {
        emit exitRequested();
        return;
    }
    if (!m_closing) {
        bool mayClose = false;
        Msg::guard([&] { mayClose = FormCloseQuery(); });
        if (!mayClose)
            return;
        m_closing = true;
        FormClose();
    }
    QDialog::done(r);
}
