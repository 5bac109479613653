// The weighing screen's ticket workflow: identification by plate, taking readings, the save.
#include "weylan/weighing/forms/weight_check_bf.h"
#include "weylan/weighing/forms/lanepanel.h"

#include "platform/base/clock.h"
#include "platform/base/msg.h"
#include "platform/base/numtext.h"
#include "platform/db/dberror.h"
#include "weylan/core/mdpublic.h"
#include "weylan/core/menurights.h"
#include "weylan/core/unitdm.h"
#include "weylan/weighing/forms/photopanel.h"
#include "weylan/weighing/forms/scaledisplays.h"
#include "weylan/weighing/forms/ticketlistpanel.h"
#include "weylan/weighing/forms/ticketpanel.h"
#include "weylan/weighing/ticketnumber.h"
#include "weylan/weighing/ticketrow.h"
#include "weylan/weighing/ticketsave.h"
#include "weylan/weighing/vehicleidentification.h"
#include "weylan/weighing/voiceprompt.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <QPushButton>

DbConnection& Tfmweight_check_bf::mainConnection() const
{
    if (!DM)
        throw DatasetError(QStringLiteral("数据库连接未打开"));
    return DM->mainConnect;
}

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

void Tfmweight_check_bf::resetPlanPanel()
{
    m_ticket->clearPlanPanel();
    keepPlanPreview({});
}

// ---------------------------------------------------------------- wiring

void Tfmweight_check_bf::wireTicketCommands()
{
    const TicketPanel::Controls& c = m_ticket->ui();
    onClick("ToolButton8", [this] { m_lanePanel->command([this] { SaveTicket(); }); });
    onClick("ToolButton3", [this] { ToolButton3Click(); });
    onClick("rb_tq", [this] { rb_tqClick(); });
    onClick("bt_jhdh", [this] { bt_jhdhClick(); });
    onClick("rb_qx", [this] { rb_qxClick(); });
    onClick("ToolButton20", [this] { ToolButton20Click(); });
    onClick("ToolButton22", [this] { ToolButton22Click(); });
    connect(m_photos->pageButton(1), &QAbstractButton::clicked, this, [this] { showPhotoPage(1); });
    connect(m_photos->pageButton(2), &QAbstractButton::clicked, this, [this] { showPhotoPage(2); });
    // 取重量 and the weight labels: scale 1 at once with one scale, the scale menu with two
    connect(m_ui.rb_qzl, &QAbstractButton::clicked, this, [this] {
        Msg::guard([this] {
            QWidget* b = m_ui.rb_qzl;
            if (scaleSetupOf(ScaleMode) == ScaleSetup::TwoScales)
                m_pmQz->popup(b->mapToGlobal(QPoint(0, b->height())));
            else
                TakeWeight(ScaleNo::One);
        });
    });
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
    for (QWidget* f : m_ticket->numericFields())
        f->installEventFilter(this);
    // typed weights, deductions and the plan number recompute the ticket; a typed price is also
    // the price of what follows
    for (QLineEdit* f : {c.gross, c.tare, c.packaging, c.deduction, c.goodsQty, c.planNo})
        connect(f, &QLineEdit::textEdited, this, [this] { weightsTyped(); });
    connect(c.price, &QLineEdit::textEdited, this, [this, price = c.price] {
        const QString p = price->text().trimmed();
        m_state.PricePerUnit = p.isEmpty() ? QStringLiteral("0") : p;
        weightsTyped();
    });
    // pieces: the sample gives the piece weight, the piece weight and the goods weight the quantity
    const struct {
        QLineEdit* field;
        void (*rule)(TicketFields&, const WeighingCalc::Options&);
        bool recalc;
    } pieceFields[] = {{c.sampleWeight, WeighingCalc::PiecesFromSample, true},
                       {c.sampleCount, WeighingCalc::PiecesFromSample, false},
                       {c.pieceWeight, WeighingCalc::PiecesFromPieceWeight, false},
                       {c.goodsWeight, WeighingCalc::PiecesFromGoodsWeight, true}};
    for (const auto& p : pieceFields)
        connect(p.field, &QLineEdit::textEdited, this, [this, rule = p.rule, recalc = p.recalc] {
            TicketFields t = ticket();
            rule(t, calcOptions());
            showTicket(t);
            if (recalc)
                weightsTyped();
        });
    // the piece weight is written in the weight format once typed (not while it is being typed)
    connect(c.pieceWeight, &QLineEdit::editingFinished, this, [this, field = c.pieceWeight] {
        bool ok = false;
        const double v = NumText::toFloat(field->text().trimmed(), &ok);
        if (ok && v > 0)
            field->setText(WeighingCalc::weightText(v, calcOptions().weightDecimals));
    });
    onClick("ToolButton7", [this] { ToolButton7Click(); });
    // CheckBox1 and chk_print share the mode switch
    for (QCheckBox* box : {c.tareEveryVehicle, c.printAfterSave})
        connect(box, &QCheckBox::clicked, this, [this, every = c.tareEveryVehicle] {
            m_state.WeighingMode = every->isChecked() ? WeighMode::TwoWeighings : WeighMode::OneWeighing;
        });
    connect(m_list->grid(), &QAbstractItemView::clicked, this,
            [this](const QModelIndex& i) { Msg::guard([&] { gridCellClicked(i.row()); }); });
}

bool Tfmweight_check_bf::ticketEvent(QObject* watched, QEvent* event)
{
    const TicketPanel::Controls& c = m_ticket->ui();
    const bool plate = m_ticket->isPlate(watched);
    if (event->type() == QEvent::MouseButtonPress && (watched == c.grossCaption || watched == c.tareCaption)) {
        auto* w = static_cast<QWidget*>(watched);
        const bool gross = watched == c.grossCaption;
        if (scaleSetupOf(ScaleMode) == ScaleSetup::TwoScales)
            (gross ? m_pmMz : m_pmPz)->popup(w->mapToGlobal(QPoint(0, w->height())));
        else
            Msg::guard([&] { take(gross ? TakeKind::Gross : TakeKind::Tare, ScaleNo::One); });
        return true;
    }
    if (m_ticket->refusesKey(watched, event))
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
            Msg::guard([this] { db_jhdhEnter(); });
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

void Tfmweight_check_bf::IdentifyVehicle()
{
    const TicketPanel::Controls& ui = m_ticket->ui();
    const QString plate = ui.plate->currentText().trimmed();
    m_identifiedPlate = plate;
    DbConnection& c = mainConnection();
    const VehicleIdentification::Outcome o = VehicleIdentification::identify(
        c, m_state.WeighingMode, plate, ui.tareEveryVehicle->isChecked());
    m_state.WeighingPhase = o.phase;
    if (o.loadKey) {
        TicketFields t = ticket();
        QString number;
        if (TicketRow::load(c, *o.loadKey, t, &number)) {
            showTicket(t);
            m_ticket->setOpenTicket(QString::number(*o.loadKey), number);
            m_state.TicketNo = number;
            m_state.LastTicketNo = number;
        }
    } else {
        m_ticket->setOpenTicket({}, {});
    }
    if (o.clearGross)
        ui.gross->clear();
    if (o.tare)
        ui.tare->setText(*o.tare);
    ui.planNo->clear();
    ui.taskNo->clear();
    resetPlanPanel();
    // the number shown for the ticket
    const QString open = m_ticket->openNumber();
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
    m_ticket->showTicketNo(m_state.TicketNo);
    m_state.LastTicketNo = m_state.TicketNo;
    if (!o.message.isEmpty())
        Msg::box(QStringLiteral("提示"), o.message, Msg::Ok, Msg::Icon::Information);
    if (ui.gross->isVisible())
        ui.gross->setFocus();
}

// ---------------------------------------------------------------- weights

WeighingCalc::Options Tfmweight_check_bf::calcOptions() const
{
    WeighingCalc::Options o;
    bool ok = false;
    const int wd = m_state.WeightDecimals.trimmed().toInt(&ok);
    o.weightDecimals = ok ? wd : 2;
    const int ad = m_state.AmountDecimals.trimmed().toInt(&ok);
    o.amountDecimals = ok ? ad : 2;
    o.settlementMethod = m_state.SettlementMethod;
    o.pricePerUnit = m_state.PricePerUnit;
    o.minimumAmount = m_state.MinimumAmount;
    o.weightUnitText = m_state.WeightUnitText;
    return o;
}

WeighingCalc::PlanPreview Tfmweight_check_bf::planPreview() const
{
    return {m_state.PlanQty, m_state.PlanDone, m_state.PlanWillDone, m_state.PlanRemain, m_state.PlanState};
}

void Tfmweight_check_bf::keepPlanPreview(const WeighingCalc::PlanPreview& p)
{
    m_state.PlanQty = p.PlanQty;
    m_state.PlanDone = p.PlanDone;
    m_state.PlanWillDone = p.PlanWillDone;
    m_state.PlanRemain = p.PlanRemain;
    m_state.PlanState = p.PlanState;
}

void Tfmweight_check_bf::showCalcResult(const WeighingCalc::Result& r)
{
    if (!r.message.isEmpty())
        Msg::box(QStringLiteral("提示"), r.message, Msg::Ok, r.ok ? Msg::Icon::Information : Msg::Icon::Warning);
}

bool Tfmweight_check_bf::take(TakeKind kind, ScaleNo scale)
{
    const ScaleDisplays::Reading fresh = m_scales->forTake(scale);
    if (!fresh.weight) {
        Msg::box(QStringLiteral("提示"), fresh.refusal, Msg::Ok, Msg::Icon::Warning);
        return false;
    }
    TicketFields t = ticket();
    WeighingCalc::PlanPreview plan = planPreview();
    const WeighingCalc::Options o = calcOptions();
    const WeighingCalc::Result r = kind == TakeKind::Gross ? WeighingCalc::TakeGross(t, plan, scale, fresh.weight, o)
                                   : kind == TakeKind::Tare ? WeighingCalc::TakeTare(t, plan, scale, fresh.weight, o)
                                                  : WeighingCalc::TakeWeight(t, plan, scale, fresh.weight, o);
    m_state.TakeState = TakeStep::Taken;
    // The side the vehicle came in (its card reader, a barrier button, the scale menu) stays:
    // a vehicle that drove in at side 2 is let out and checked by box 2. Only a vehicle whose
    // side nobody said is on the side of the scale taken.
    if (m_state.CurrentScaleNo == ScaleNo::None)
        m_state.CurrentScaleNo = scale;
    m_scales->markTaken(scale);
    showTicket(t);
    keepPlanPreview(plan);
    showCalcResult(r);
    return r.ok;
}

bool Tfmweight_check_bf::TakeGross(ScaleNo scale)
{
    return take(TakeKind::Gross, scale);
}

bool Tfmweight_check_bf::TakeTare(ScaleNo scale)
{
    return take(TakeKind::Tare, scale);
}

bool Tfmweight_check_bf::TakeWeight(ScaleNo scale)
{
    return take(TakeKind::Weight, scale);
}

void Tfmweight_check_bf::RecalcAmounts()
{
    TicketFields t = ticket();
    WeighingCalc::PlanPreview plan = planPreview();
    const WeighingCalc::Result r = WeighingCalc::RecalcAmounts(t, plan, calcOptions());
    if (r.ok) {
        showTicket(t);
        keepPlanPreview(plan);
    }
    showCalcResult(r);
}

void Tfmweight_check_bf::weightsTyped()
{
    // a partly typed number recomputes nothing until it is one
    TicketFields t = ticket();
    WeighingCalc::PlanPreview plan = planPreview();
    if (WeighingCalc::RecalcAmounts(t, plan, calcOptions()).ok) {
        showTicket(t);
        keepPlanPreview(plan);
    }
}

// ---------------------------------------------------------------- the save

bool Tfmweight_check_bf::SaveTicket(TicketSave::Outcome* outcome)
{
    TicketSave::Request req;
    req.ticket = ticket();
    if (WeighingCalc::isEmptyTicket(req.ticket)) {
        // nothing to weigh: no number is used, nothing is written or photographed
        Msg::box(QStringLiteral("提示"), WeighingCalc::kEmptyTicket, Msg::Ok, Msg::Icon::Warning);
        m_ticket->ui().plate->setFocus();
        return false;
    }
    // the save writes the amounts as recomputed from the weights; the screen keeps what it shows
    // until the save succeeded
    WeighingCalc::PlanPreview plan = planPreview();
    const WeighingCalc::Result recalc = WeighingCalc::RecalcAmounts(req.ticket, plan, calcOptions());
    if (!recalc.ok) {
        showCalcResult(recalc);
        return false;
    }
    if (const QString bad = req.setWeights(req.ticket.gross, req.ticket.tare); !bad.isEmpty()) {
        Msg::box(QStringLiteral("提示"), bad, Msg::Ok, Msg::Icon::Warning);
        return false;
    }
    // the infrared check fails closed: a box that does not answer refuses the save
    if (const QString refusal = m_lanePanel ? m_lanePanel->refusal() : QString(); !refusal.isEmpty()) {
        Msg::box(QStringLiteral("提示"), refusal, Msg::Ok, Msg::Icon::Warning);
        return false;
    }
    req.phase = m_state.WeighingPhase;
    req.openTicketKey = m_ticket->openKey();
    req.scaleNo = m_state.CurrentScaleNo;
    req.infraredOn = InfraredOn == QLatin1String("1");
    // the beams' answers as the lane keeps them: "0" broken
    req.beamValid1 = m_state.InfraredState1 != InfraredState::Invalid;
    req.beamValid2 = m_state.InfraredState2 != InfraredState::Invalid;
    const QString row = VoicePrompt::rowForPhase(m_state.WeighingPhase);
    if (!row.isEmpty())
        req.voicePrompt = VoiceTexts[size_t(row.toInt())];
    req.operatorName = m_ticket->ui().operatorName->text();
    req.operatorNo = CurOpNo;
    req.stationNo = ThisSoftNo;
    req.weightDecimals = calcOptions().weightDecimals;
    req.weightUnitText = m_state.WeightUnitText;

    DbConnection& c = mainConnection();
    const TicketSave::Outcome o = TicketSave(c, &DM->LocConnect, m_devices.speaker()).save(req);
    if (outcome)
        *outcome = o;
    if (!o.saved) {
        // the ticket stays as typed: the operator corrects it or saves again
        Msg::box(QStringLiteral("提示"), o.message, Msg::Ok, Msg::Icon::Warning);
        return false;
    }
    showAnnouncements(o.announcementsWaiting, o.handoffError);
    m_state.TicketNo = o.ticketNo;
    m_state.LastTicketNo = o.ticketNo;
    RefreshTodayList();
    // the next vehicle starts without this ticket's plan
    ToolButton5Click();
    m_identifiedPlate.clear();
    m_ticket->showTicketNo(m_state.LastTicketNo);
    m_state.TakeState = TakeStep::Saved;
    m_scales->markTaken(ScaleNo::None);
    m_ticket->ui().planNo->clear();
    m_ticket->ui().taskNo->clear();
    Msg::guard([this] { FillLookupCombos(); });
    ticketLeftByProgram();
    // only a written ticket lets the vehicle go
    if (m_lanePanel)
        m_lanePanel->saved();
    return true;
}
