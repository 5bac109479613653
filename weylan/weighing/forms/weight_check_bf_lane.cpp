// The weighing screen's wiring of its unattended lane (LanePanel): the commands the lane calls
// on the screen, the barrier buttons and the card fill.
#include "weylan/weighing/forms/weight_check_bf.h"

#include "platform/base/clock.h"
#include "weylan/core/mdpublic.h"
#include "weylan/lane/cardfill.h"
#include "weylan/lane/lane.h"
#include "weylan/weighing/forms/lanepanel.h"
#include "weylan/weighing/forms/ticketpanel.h"

#include <QCheckBox>
#include <QComboBox>

void Tfmweight_check_bf::setupLane()
{
    LanePanel::Screen screen;
    screen.takeWeight = [this](ScaleNo scale) { return TakeWeight(scale); };
    screen.save = [this] { SaveTicket(); };
    screen.saveAndPrint = [this] { PrintCommand(); };
    screen.fillFromCard = [this] { FillTicketFromCard(); };
    screen.plate = [this] { return m_ticket->ui().plate->currentText(); };
    screen.showCard = [this](const QString& card) {
        setFieldText(QStringLiteral("db_by9"), card);
        ticketLeftByProgram();
    };
    screen.showPlate = [this](const QString& plate) {
        m_ticket->ui().plate->setEditText(plate);
        ticketLeftByProgram();
    };
    m_lanePanel = new LanePanel(*this, m_devices, m_state, *m_scales, *m_timer4, *m_announceBar, std::move(screen));
    onClick("sb_tqg", [this] { sb_tqgClick(); });
    onClick("sb_thg", [this] { sb_thgClick(); });
    onClick("sb_lqg", [this] { sb_lqgClick(); });
    onClick("sb_lhg", [this] { sb_lhgClick(); });
}

Lane& Tfmweight_check_bf::lane() const
{
    return m_lanePanel->lane();
}

const AutoWeighing::Options& Tfmweight_check_bf::autoWeighing() const
{
    return m_lanePanel->autoWeighing();
}

QString Tfmweight_check_bf::laneStatus() const
{
    return m_lanePanel ? m_lanePanel->status() : QString();
}

void Tfmweight_check_bf::sb_tqgClick()
{
    m_lanePanel->raiseBarrier(1);
}

void Tfmweight_check_bf::sb_thgClick()
{
    m_lanePanel->raiseBarrier(2);
}

void Tfmweight_check_bf::sb_lqgClick()
{
    m_lanePanel->lowerBarrier(1);
}

void Tfmweight_check_bf::sb_lhgClick()
{
    m_lanePanel->lowerBarrier(2);
}

// ---------------------------------------------------------------- cards

void Tfmweight_check_bf::FillTicketFromCard()
{
    const TicketPanel::Controls& ui = m_ticket->ui();
    CardFill::Input in;
    in.mode = m_state.WeighingMode;
    in.plate = lane().state().CardPlate;
    in.card = lane().state().CurrentCardNo;
    in.tareEveryWeighing = ui.tareEveryVehicle->isChecked();
    if (!CurTable.trimmed().isEmpty())
        in.table = CurTable;
    in.ticketNoEdit = m_ticket->openNumber();
    in.plateEdit = ui.plate->currentText();
    in.ticketNo = m_state.TicketNo;
    const CardFill::Result r = CardFill::FillTicketFromCard(mainConnection(), in, Clock::today());
    // a key of an earlier open ticket must not make this vehicle's save finish that ticket
    if (!r.openTicket)
        m_ticket->setOpenTicket({}, m_ticket->openNumber());
    m_state.WeighingPhase = r.phase;
    m_ticket->setOpenTicket(r.openKey.value_or(m_ticket->openKey()), r.openNumber.value_or(m_ticket->openNumber()));
    for (const CardFill::FieldText& e : r.fields)
        m_ticket->setField(*e.field, e.text);
    resetPlanPanel();
    m_state.TicketNo = r.ticketNo;
    m_state.LastTicketNo = r.ticketNo;
    m_ticket->showTicketNo(r.ticketNo);
    m_identifiedPlate = ui.plate->currentText().trimmed();
    weightsTyped();
    ticketLeftByProgram();
}
