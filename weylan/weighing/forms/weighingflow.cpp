#include "weylan/weighing/forms/weighingflow.h"

#include "platform/base/clock.h"
#include "platform/base/msg.h"
#include "platform/db/dberror.h"
#include "weylan/core/mdpublic.h"
#include "weylan/core/menurights.h"
#include "weylan/core/unitdm.h"
#include "weylan/lane/cardfill.h"
#include "weylan/weighing/forms/boundcontrol.h"
#include "weylan/weighing/forms/lanepanel.h"
#include "weylan/weighing/forms/scaledisplays.h"
#include "weylan/weighing/forms/ticketpanel.h"
#include "weylan/weighing/storedtares.h"
#include "weylan/weighing/ticketnumber.h"
#include "weylan/weighing/ticketrow.h"
#include "weylan/weighing/vehicleidentification.h"
#include "weylan/weighing/voiceprompt.h"
#include "weylan/weighing/weighingdevices.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

WeighingFlow::WeighingFlow(QWidget& form, WeighingDevices& devices, WeighingState& state, TicketPanel& ticket,
                           ScaleDisplays& scales, Screen screen)
    : QObject(&form), m_devices(devices), m_state(state), m_ticket(ticket), m_scales(scales), m_screen(std::move(screen))
{
    m_takeButton = boundControl<QPushButton>(form, "rb_qzl");
    m_pmMz = boundControl<QMenu>(form, "pm_mz");
    m_pmPz = boundControl<QMenu>(form, "pm_pz");
    m_pmQz = boundControl<QMenu>(form, "pm_qz");
}

DbConnection& WeighingFlow::mainConnection() const
{
    if (!DM)
        throw DatasetError(QStringLiteral("数据库连接未打开"));
    return DM->mainConnect;
}

// ---------------------------------------------------------------- wiring

void WeighingFlow::wire()
{
    const TicketPanel::Controls& c = m_ticket.ui();
    // 取重量 and the weight captions: scale 1 at once with one scale, the scale menu with two
    connect(m_takeButton, &QAbstractButton::clicked, this,
            [this] { Msg::guard([this] { popupOrTake(m_takeButton, m_pmQz, TakeKind::Weight); }); });
    for (QWidget* label : {static_cast<QWidget*>(c.grossCaption), static_cast<QWidget*>(c.tareCaption)})
        label->installEventFilter(this);
    const struct {
        QMenu* menu;
        TakeKind kind;
    } menus[] = {{m_pmMz, TakeKind::Gross}, {m_pmPz, TakeKind::Tare}, {m_pmQz, TakeKind::Weight}};
    for (const auto& m : menus) {
        const QList<QAction*> items = m.menu->actions();
        for (int i = 0; i < items.size(); ++i) {
            const ScaleNo scale = i == 0 ? ScaleNo::One : ScaleNo::Two;
            // choosing the scale says which lane the vehicle is on
            connect(items[i], &QAction::triggered, this, [this, kind = m.kind, scale] {
                m_state.CurrentScaleNo = scale;
                Msg::guard([&] { take(kind, scale); });
            });
        }
    }
    // the plate: Enter identifies and moves on to 毛重; leaving identifies a plate not yet identified
    // (the combo box has the focus and hands keys to its line edit directly; a test types into
    // the line edit itself)
    c.plate->installEventFilter(this);
    c.plate->lineEdit()->installEventFilter(this);
    c.planNo->installEventFilter(this);
    for (QWidget* f : m_ticket.numericFields())
        f->installEventFilter(this);
    m_ticket.wireEditing();
}

void WeighingFlow::popupOrTake(QWidget* under, QMenu* menu, TakeKind kind)
{
    if (scaleSetupOf(ScaleMode) == ScaleSetup::TwoScales)
        menu->popup(under->mapToGlobal(QPoint(0, under->height())));
    else
        take(kind, ScaleNo::One);
}

bool WeighingFlow::eventFilter(QObject* watched, QEvent* event)
{
    const TicketPanel::Controls& c = m_ticket.ui();
    const bool plate = m_ticket.isPlate(watched);
    if (event->type() == QEvent::MouseButtonPress && (watched == c.grossCaption || watched == c.tareCaption)) {
        const bool gross = watched == c.grossCaption;
        Msg::guard([&] {
            popupOrTake(static_cast<QWidget*>(watched), gross ? m_pmMz : m_pmPz, gross ? TakeKind::Gross : TakeKind::Tare);
        });
        return true;
    }
    if (m_ticket.refusesKey(watched, event))
        return true;
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            return false;
        if (plate) {
            m_identifiedPlate.clear(); // Enter always identifies
            Msg::guard([this] { IdentifyVehicle(); });
            return true;
        }
        if (watched == c.planNo) {
            Msg::guard([this] { m_ticket.showPlanNotes(); });
            return true;
        }
    }
    if (event->type() == QEvent::FocusOut && plate) {
        const QString text = c.plate->currentText().trimmed();
        if (!text.isEmpty() && text != m_identifiedPlate)
            Msg::guard([this] { IdentifyVehicle(); });
    }
    return false;
}

// ---------------------------------------------------------------- identification

void WeighingFlow::IdentifyVehicle()
{
    const TicketPanel::Controls& ui = m_ticket.ui();
    const QString plate = ui.plate->currentText().trimmed();
    m_identifiedPlate = plate;
    DbConnection& c = mainConnection();
    const VehicleIdentification::Outcome o = VehicleIdentification::identify(
        c, m_state.WeighingMode, plate, ui.tareEveryVehicle->isChecked());
    m_state.WeighingPhase = o.phase;
    if (o.loadKey) {
        TicketFields t = m_ticket.ticket();
        QString number;
        if (TicketRow::load(c, *o.loadKey, t, &number)) {
            m_ticket.show(t);
            m_ticket.setOpenTicket(QString::number(*o.loadKey), number);
            m_state.TicketNo = number;
            m_state.LastTicketNo = number;
        }
    } else {
        m_ticket.setOpenTicket({}, {});
    }
    if (o.clearGross)
        ui.gross->clear();
    if (o.tare)
        ui.tare->setText(*o.tare);
    ui.planNo->clear();
    ui.taskNo->clear();
    m_ticket.resetPlan();
    // the number shown for the ticket
    const QString open = m_ticket.openNumber();
    if (!open.isEmpty()) {
        m_state.TicketNo = open;
    } else if (o.newNumber) {
        try {
            m_state.TicketNo = NextTicketNumber(c, Clock::today());
        } catch (const NumberingError& e) {
            m_state.TicketNo.clear();
            Msg::box(QStringLiteral("提示"), e.message(), Msg::Ok, Msg::Icon::Warning);
        }
    } else {
        m_state.TicketNo = open;
    }
    m_ticket.showTicketNo(m_state.TicketNo);
    m_state.LastTicketNo = m_state.TicketNo;
    // what the operator still has to do (a tare for a plate weighed once)
    if (!o.message.isEmpty())
        Msg::box(QStringLiteral("提示"), o.message, Msg::Ok, Msg::Icon::Information);
    if (ui.gross->isVisible())
        ui.gross->setFocus();
}

void WeighingFlow::FillTicketFromCard(const QString& plate, const QString& card)
{
    const TicketPanel::Controls& ui = m_ticket.ui();
    CardFill::Input in;
    in.mode = m_state.WeighingMode;
    in.plate = plate;
    in.card = card;
    in.tareEveryWeighing = ui.tareEveryVehicle->isChecked();
    if (!CurTable.trimmed().isEmpty())
        in.table = CurTable;
    in.ticketNoEdit = m_ticket.openNumber();
    in.plateEdit = ui.plate->currentText();
    in.ticketNo = m_state.TicketNo;
    const CardFill::Result r = CardFill::FillTicketFromCard(mainConnection(), in, Clock::today());
    // a key of an earlier open ticket must not make this vehicle's save finish that ticket
    if (!r.openTicket)
        m_ticket.setOpenTicket({}, m_ticket.openNumber());
    m_state.WeighingPhase = r.phase;
    m_ticket.setOpenTicket(r.openKey.value_or(m_ticket.openKey()), r.openNumber.value_or(m_ticket.openNumber()));
    for (const CardFill::FieldText& e : r.fields)
        m_ticket.setField(*e.field, e.text);
    m_ticket.resetPlan();
    m_state.TicketNo = r.ticketNo;
    m_state.LastTicketNo = r.ticketNo;
    m_ticket.showTicketNo(r.ticketNo);
    m_identifiedPlate = ui.plate->currentText().trimmed();
    m_ticket.weightsTyped();
    ticketLeftByProgram();
}

// ---------------------------------------------------------------- the take

bool WeighingFlow::take(TakeKind kind, ScaleNo scale)
{
    const ScaleDisplays::Reading fresh = m_scales.forTake(scale);
    if (!fresh.weight) {
        Msg::box(QStringLiteral("提示"), fresh.refusal, Msg::Ok, Msg::Icon::Warning);
        return false;
    }
    TicketFields t = m_ticket.ticket();
    WeighingCalc::PlanPreview plan = m_ticket.planPreview();
    const WeighingCalc::Options o = m_ticket.calcOptions();
    const WeighingCalc::Result r = kind == TakeKind::Gross ? WeighingCalc::TakeGross(t, plan, scale, fresh.weight, o)
                                   : kind == TakeKind::Tare ? WeighingCalc::TakeTare(t, plan, scale, fresh.weight, o)
                                                            : WeighingCalc::TakeWeight(t, plan, scale, fresh.weight, o);
    m_state.TakeState = TakeStep::Taken;
    // The side the vehicle came in (its card reader, a barrier button, the scale menu) stays:
    // a vehicle that drove in at side 2 is let out and checked by box 2. Only a vehicle whose
    // side nobody said is on the side of the scale taken.
    if (m_state.CurrentScaleNo == ScaleNo::None)
        m_state.CurrentScaleNo = scale;
    m_scales.markTaken(scale);
    m_ticket.show(t);
    m_ticket.keepPlanPreview(plan);
    TicketPanel::showCalcResult(r);
    return r.ok;
}

// ---------------------------------------------------------------- the save

bool WeighingFlow::SaveTicket(TicketSave::Outcome* outcome)
{
    TicketSave::Request req;
    req.ticket = m_ticket.ticket();
    if (WeighingCalc::isEmptyTicket(req.ticket)) {
        // nothing to weigh: no number is used, nothing is written or photographed
        Msg::box(QStringLiteral("提示"), WeighingCalc::kEmptyTicket, Msg::Ok, Msg::Icon::Warning);
        m_ticket.ui().plate->setFocus();
        return false;
    }
    // the save writes the amounts as recomputed from the weights; the screen keeps what it shows
    // until the save succeeded
    WeighingCalc::PlanPreview plan = m_ticket.planPreview();
    const WeighingCalc::Options options = m_ticket.calcOptions();
    const WeighingCalc::Result recalc = WeighingCalc::RecalcAmounts(req.ticket, plan, options);
    if (!recalc.ok) {
        TicketPanel::showCalcResult(recalc);
        return false;
    }
    if (const QString bad = req.setWeights(req.ticket.gross, req.ticket.tare); !bad.isEmpty()) {
        Msg::box(QStringLiteral("提示"), bad, Msg::Ok, Msg::Icon::Warning);
        return false;
    }
    // the infrared check fails closed: a box that does not answer refuses the save
    if (const QString refusal = m_lane ? m_lane->refusal() : QString(); !refusal.isEmpty()) {
        Msg::box(QStringLiteral("提示"), refusal, Msg::Ok, Msg::Icon::Warning);
        return false;
    }
    req.phase = m_state.WeighingPhase;
    req.openTicketKey = m_ticket.openKey();
    req.scaleNo = m_state.CurrentScaleNo;
    req.infraredOn = InfraredOn == QLatin1String("1");
    // the beams' answers as the lane keeps them: "0" broken
    req.beamValid1 = m_state.InfraredState1 != InfraredState::Invalid;
    req.beamValid2 = m_state.InfraredState2 != InfraredState::Invalid;
    const QString row = VoicePrompt::rowForPhase(m_state.WeighingPhase);
    if (!row.isEmpty())
        req.voicePrompt = VoiceTexts[size_t(row.toInt())];
    req.operatorName = m_ticket.ui().operatorName->text();
    req.operatorNo = CurOpNo;
    req.stationNo = ThisSoftNo;
    req.weightDecimals = options.weightDecimals;
    req.weightUnitText = m_state.WeightUnitText;

    DbConnection& c = mainConnection();
    const TicketSave::Outcome o = TicketSave(c, &DM->LocConnect, m_devices.speaker()).save(req);
    if (outcome)
        *outcome = o;
    if (!o.ok) {
        // the ticket stays as typed: the operator corrects it or saves again
        Msg::box(QStringLiteral("提示"), o.message, Msg::Ok, Msg::Icon::Warning);
        return false;
    }
    m_state.TicketNo = o.ticketNo;
    m_state.LastTicketNo = o.ticketNo;
    m_screen.saved(o);
    // the next vehicle starts without this ticket's plan
    m_screen.newTicket();
    m_identifiedPlate.clear();
    m_ticket.showTicketNo(m_state.LastTicketNo);
    m_state.TakeState = TakeStep::Saved;
    m_scales.markTaken(ScaleNo::None);
    m_ticket.ui().planNo->clear();
    m_ticket.ui().taskNo->clear();
    Msg::guard([this] { m_screen.refillLists(); });
    ticketLeftByProgram();
    // only a written ticket lets the vehicle go
    if (m_lane)
        m_lane->saved();
    return true;
}

// ---------------------------------------------------------------- stored tare, cancel

void WeighingFlow::storeTare(DbConnection& c)
{
    // 102 adds the tare of a new plate, 103 changes a stored one
    const bool mayAdd = HasFunctionRight(DM->adqRead, QStringLiteral("102"), CurOpNo);
    const bool mayChange = HasFunctionRight(DM->adqRead, QStringLiteral("103"), CurOpNo);
    const TicketPanel::Controls& ui = m_ticket.ui();
    const StoredTares::Result res =
        StoredTares(c).store(ui.plate->currentText(), ui.tare->text(), Clock::dateTimeText(), mayAdd, mayChange);
    if (!res.message.isEmpty()) {
        Msg::box(QStringLiteral("提示"), res.message, Msg::Ok, Msg::Icon::Warning);
        if (res.focus == QStringLiteral("车号"))
            ui.plate->setFocus();
        else if (res.focus == QStringLiteral("皮重"))
            ui.tare->setFocus();
        return;
    }
    m_screen.newTicket();
    m_identifiedPlate.clear();
}

void WeighingFlow::cancel()
{
    m_ticket.clear();
    m_identifiedPlate.clear();
}

// ---------------------------------------------------------------- unsaved work

void WeighingFlow::ticketLeftByProgram()
{
    m_leftByProgram = m_ticket.ticket();
}

bool WeighingFlow::unsavedWork() const
{
    // A ticket with a plate is unsaved when a weight was taken for it and not saved, or when
    // something was typed or picked since the program last filled it: what a card filled comes
    // back with the card, what a save left was saved.
    if (m_ticket.ui().plate->currentText().isEmpty())
        return false;
    return m_state.TakeState == TakeStep::Taken || m_ticket.ticket() != m_leftByProgram;
}
