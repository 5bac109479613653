// The weighing screen's wiring of its unattended lane (LanePanel): the commands the lane calls
// on the screen, the barrier buttons and the card fill.
#include "weylan/weighing/forms/weight_check_bf.h"

#include "weylan/lane/lane.h"
#include "weylan/weighing/forms/lanepanel.h"
#include "weylan/weighing/forms/ticketpanel.h"
#include "weylan/weighing/forms/weighingflow.h"

#include <QCheckBox>
#include <QComboBox>

// m_flow, m_scales, m_timer4 and m_announceBar are dereferenced here, so they must exist first,
// which means wireTicketCommands must already have run. Until this runs, m_lanePanel is null.
void Tfmweight_check_bf::setupLane()
{
    LanePanel::Screen screen;
    screen.takeWeight = [this](ScaleNo scale) { return TakeWeight(scale); };
    screen.save = [this] { SaveTicket(); };
    screen.saveAndPrint = [this] { PrintCommand(); };
    screen.fillFromCard = [this] { FillTicketFromCard(); };
    screen.plate = [this] { return m_ticket->ui().plate->currentText(); };
    // Each write from the lane into the ticket is followed by ticketLeftByProgram on the flow, for
    // both the card field db_by9 and the plate.
    screen.showCard = [this](const QString& card) {
        setFieldText(QStringLiteral("db_by9"), card);
        m_flow->ticketLeftByProgram();
    };
    screen.showPlate = [this](const QString& plate) {
        m_ticket->ui().plate->setEditText(plate);
        m_flow->ticketLeftByProgram();
    };
    m_lanePanel = new LanePanel(*this, m_devices, m_state, *m_scales, *m_timer4, *m_announceBar, std::move(screen));
    m_flow->setLane(m_lanePanel);
    onClick("sb_tqg", [this] { sb_tqgClick(); });
    onClick("sb_thg", [this] { sb_thgClick(); });
    onClick("sb_lqg", [this] { sb_lqgClick(); });
    onClick("sb_lhg", [this] { sb_lhgClick(); });
}

// m_lanePanel is used without a check here and in autoWeighing, so both require setupLane to have
// run. laneStatus returns an empty string before then.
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
    m_lanePanel->raiseBarrier(LaneSide::One);
}

void Tfmweight_check_bf::sb_thgClick()
{
    m_lanePanel->raiseBarrier(LaneSide::Two);
}

void Tfmweight_check_bf::sb_lqgClick()
{
    m_lanePanel->lowerBarrier(LaneSide::One);
}

void Tfmweight_check_bf::sb_lhgClick()
{
    m_lanePanel->lowerBarrier(LaneSide::Two);
}

// The plate and card number come from the lane's current state at the moment of the call.
void Tfmweight_check_bf::FillTicketFromCard()
{
    m_flow->FillTicketFromCard(lane().state().CardPlate, lane().state().CurrentCardNo);
}
