// The weighing screen's ticket: the ticket panel's texts, and the take, the identification and
// the save, which the weighing flow (WeighingFlow) does.
#include "weylan/weighing/forms/weight_check_bf.h"

#include "weylan/weighing/forms/lanepanel.h"
#include "weylan/weighing/forms/ticketpanel.h"
#include "weylan/weighing/forms/weighingflow.h"

// ---------------------------------------------------------------- the ticket texts

TicketFields Tfmweight_check_bf::ticket() const
{
    return m_ticket->ticket();
}

void Tfmweight_check_bf::showTicket(const TicketFields& t)
{
    m_ticket->show(t);
}

QString Tfmweight_check_bf::fieldText(const QString& name) const
{
    return m_ticket->fieldText(name);
}

void Tfmweight_check_bf::setFieldText(const QString& name, const QString& text)
{
    m_ticket->setFieldText(name, text);
}

// ---------------------------------------------------------------- wiring

void Tfmweight_check_bf::wireTicketCommands()
{
    // After each save the flow calls saved, which shows waiting announcements and reloads today's
    // list.
    WeighingFlow::Screen screen;
    screen.saved = [this](const TicketSave::Outcome& o) {
        showAnnouncements(o.announcementsWaiting, o.handoffError);
        RefreshTodayList();
    };
    screen.newTicket = [this] { ToolButton5Click(); };
    screen.refillLists = [this] { FillLookupCombos(); };
    // Needs m_ticket and m_scales from bindControls, and setupLane later uses m_flow, so this must
    // run between the two.
    m_flow = new WeighingFlow(*this, m_devices, m_state, *m_ticket, *m_scales, std::move(screen));
    m_flow->wire();
    // Saving is always queued through m_lanePanel->command, even when the lane is idle.
    onClick("ToolButton8", [this] { m_lanePanel->command([this] { SaveTicket(); }); });
    onClick("ToolButton3", [this] { ToolButton3Click(); });
    onClick("ToolButton7", [this] { ToolButton7Click(); });
    onClick("rb_tq", [this] { rb_tqClick(); });
    onClick("bt_jhdh", [this] { bt_jhdhClick(); });
    onClick("rb_qx", [this] { rb_qxClick(); });
}

// ---------------------------------------------------------------- commands

void Tfmweight_check_bf::IdentifyVehicle()
{
    m_flow->IdentifyVehicle();
}

bool Tfmweight_check_bf::TakeGross(ScaleNo scale)
{
    return m_flow->take(WeighingFlow::TakeKind::Gross, scale);
}

bool Tfmweight_check_bf::TakeTare(ScaleNo scale)
{
    return m_flow->take(WeighingFlow::TakeKind::Tare, scale);
}

bool Tfmweight_check_bf::TakeWeight(ScaleNo scale)
{
    return m_flow->take(WeighingFlow::TakeKind::Weight, scale);
}

void Tfmweight_check_bf::RecalcAmounts()
{
    m_ticket->RecalcAmounts();
}

// Called with no argument from the lane's save callback, and with an Outcome from the print and
// confirm commands, which pass it on.
bool Tfmweight_check_bf::SaveTicket(TicketSave::Outcome* outcome)
{
    return m_flow->SaveTicket(outcome);
}
