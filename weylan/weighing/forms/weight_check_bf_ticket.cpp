// The weighing screen's ticket workflow: identification by plate, taking readings, the save.
#include "weylan/weighing/forms/weight_check_bf.h"

#include "platform/base/clock.h"
#include "platform/base/msg.h"
#include "platform/base/numtext.h"
#include "platform/db/dberror.h"
#include "weylan/core/mdpublic.h"
#include "weylan/core/menurights.h"
#include "weylan/core/unitdm.h"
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
#include <QTextEdit>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

namespace {

// Which screen field shows which ticket text.
struct FieldOf {
    const char* control;
    QString TicketFields::*member;
};
const FieldOf kFields[] = {
    {"db_maozhong", &TicketFields::gross},        {"db_pizhong", &TicketFields::tare},
    {"db_jinzhong", &TicketFields::net},          {"db_baozhuang", &TicketFields::packaging},
    {"db_lingkou", &TicketFields::deduction},     {"db_jgzl", &TicketFields::settlement},
    {"db_jieshu", &TicketFields::pieces},         {"db_danjia", &TicketFields::unitPrice},
    {"db_jine", &TicketFields::amount},           {"db_yangben", &TicketFields::sampleWeight},
    {"db_ybsl", &TicketFields::sampleCount},      {"db_djzl", &TicketFields::pieceWeight},
    {"db_hwzl", &TicketFields::goodsWeight},      {"db_hwsl", &TicketFields::goodsQty},
    {"db_suifen", &TicketFields::moisture},       {"db_hanyu", &TicketFields::oil},
    {"db_zaze", &TicketFields::impurity},         {"db_ninzen", &TicketFields::addition},
    {"db_jhdh", &TicketFields::planNo},           {"db_ranwuhao", &TicketFields::taskNo},
    {"ed_jhsl", &TicketFields::planQty},          {"ed_ywc", &TicketFields::planDone},
    {"ed_jwc", &TicketFields::planWillDone},      {"ed_sy", &TicketFields::planRemain},
    {"db_biahao", &TicketFields::plate},          {"db_yiewulaibi", &TicketFields::businessType},
    {"db_pinming", &TicketFields::goodsName},     {"db_guige", &TicketFields::spec},
    {"db_ghdw", &TicketFields::supplier},         {"db_pihao", &TicketFields::batch},
    {"db_thdw", &TicketFields::receiver},         {"db_beizu", &TicketFields::remark},
    {"db_zxbz", &TicketFields::standard},         {"db_howei", &TicketFields::location},
    {"db_banchi", &TicketFields::shift},          {"db_ganghao", &TicketFields::steelNo},
    {"db_jiandu", &TicketFields::supervisor},     {"db_sohuyuan", &TicketFields::receivingClerk},
    {"db_jiashiyuan", &TicketFields::driver},     {"db_fahoyuan", &TicketFields::shippingClerk},
};

// Fields that take only a number: digits, ".", Backspace and Enter.
const char* const kNumericFields[] = {"db_maozhong", "db_pizhong", "db_lingkou", "db_jieshu", "db_danjia",
                                      "db_yangben", "db_ybsl",     "db_djzl",    "db_hwzl",   "db_hwsl"};

bool isNumericField(const QString& name)
{
    for (const char* f : kNumericFields)
        if (name == QLatin1String(f))
            return true;
    return false;
}

QString spareField(int i)
{
    return QStringLiteral("db_by%1").arg(i + 1);
}
}

DbConnection& Tfmweight_check_bf::mainConnection() const
{
    if (!DM)
        throw DatasetError(QStringLiteral("数据库连接未打开"));
    return DM->mainConnect;
}

namespace {
enum TakeKind { Gross, Tare, Weight };
}

// ---------------------------------------------------------------- the ticket texts

TicketFields Tfmweight_check_bf::ticket() const
{
    TicketFields t;
    for (const FieldOf& f : kFields)
        t.*f.member = fieldText(QString::fromLatin1(f.control));
    for (int i = 0; i < 10; ++i)
        t.spare[size_t(i)] = fieldText(spareField(i));
    // the ticket's own 任务号 only: the plan panel shows a plan, it does not choose one
    return t;
}

void Tfmweight_check_bf::showTicket(const TicketFields& t)
{
    for (const FieldOf& f : kFields)
        if (fieldText(QString::fromLatin1(f.control)) != t.*f.member)
            setFieldText(QString::fromLatin1(f.control), t.*f.member);
    for (int i = 0; i < 10; ++i)
        if (fieldText(spareField(i)) != t.spare[size_t(i)])
            setFieldText(spareField(i), t.spare[size_t(i)]);
}

void Tfmweight_check_bf::resetPlanPanel()
{
    for (const char* f : {"ed_jhdh", "ed_rwh", "ed_jhsl", "ed_ywc", "ed_jwc", "ed_sy"})
        setFieldText(QString::fromLatin1(f), QString());
    keepPlanPreview({});
}

void Tfmweight_check_bf::clearTicketFields()
{
    for (const FieldOf& f : kFields)
        setFieldText(QString::fromLatin1(f.control), QString());
    resetPlanPanel();
    for (int i = 0; i < 10; ++i)
        setFieldText(spareField(i), QString());
    setFieldText(QStringLiteral("db_hwzl"), QStringLiteral("0"));
    setFieldText(QStringLiteral("db_djzl"), QStringLiteral("0"));
    setFieldText(QStringLiteral("Edit41"), QString());
    setFieldText(QStringLiteral("Edit42"), QString());
}

// ---------------------------------------------------------------- wiring

void Tfmweight_check_bf::wireTicketCommands()
{
    onClick("ToolButton8", [this] { SaveTicket(); });
    onClick("ToolButton3", [this] { ToolButton3Click(); });
    onClick("rb_tq", [this] { rb_tqClick(); });
    onClick("bt_jhdh", [this] { bt_jhdhClick(); });
    onClick("rb_qx", [this] { rb_qxClick(); });
    onClick("ToolButton20", [this] { ToolButton20Click(); });
    onClick("ToolButton22", [this] { ToolButton22Click(); });
    onClick("Button111", [this] { showPhotoPage(1); });
    onClick("Button112", [this] { showPhotoPage(2); });
    // 取重量 and the weight labels: scale 1 at once with one scale, the scale menu with two
    onClick("rb_qzl", [this] {
        QWidget* b = m_ui.rb_qzl;
        if (ScaleMode == QLatin1String("2"))
            m_pmQz->popup(b->mapToGlobal(QPoint(0, b->height())));
        else
            TakeWeight(QStringLiteral("1"));
    });
    for (QWidget* label : {m_ui.lb_maozhong, m_ui.lb_pizhong})
        label->installEventFilter(this);
    const struct {
        QMenu* menu;
        int kind;
    } menus[] = {{m_pmMz, Gross}, {m_pmPz, Tare}, {m_pmQz, Weight}};
    for (const auto& m : menus) {
        const QList<QAction*> items = m.menu->actions();
        for (int i = 0; i < items.size(); ++i) {
            const QString scale = QString::number(i + 1);
            connect(items[i], &QAction::triggered, this, [this, kind = m.kind, scale] { Msg::guard([&] { take(kind, scale); }); });
        }
    }
    // the plate: Enter identifies and moves on to 毛重; leaving identifies a plate not yet identified
    // (the combo box has the focus and hands keys to its line edit directly; a test types into
    // the line edit itself)
    QComboBox* plate = m_ui.db_biahao;
    plate->installEventFilter(this);
    plate->lineEdit()->installEventFilter(this);
    m_ui.db_jhdh->installEventFilter(this);
    for (const char* f : kNumericFields)
        wired<QWidget>(f)->installEventFilter(this);
    // typed weights, deductions, the price and the plan number recompute the ticket
    for (const char* f : {"db_maozhong", "db_pizhong", "db_baozhuang", "db_lingkou", "db_danjia", "db_hwsl", "db_jhdh"})
        connect(wired<QLineEdit>(f), &QLineEdit::textEdited, this,
                [this, f] {
                    if (QLatin1String(f) == QLatin1String("db_danjia")) {
                        const QString p = fieldText(QStringLiteral("db_danjia")).trimmed();
                        m_state.PricePerUnit = p.isEmpty() ? QStringLiteral("0") : p;
                    }
                    weightsTyped();
                });
    // pieces: the sample gives the piece weight, the piece weight and the goods weight the quantity
    const struct {
        const char* field;
        void (*rule)(TicketFields&, const WeighingCalc::Options&);
        bool recalc;
    } pieceFields[] = {{"db_yangben", WeighingCalc::PiecesFromSample, true},
                       {"db_ybsl", WeighingCalc::PiecesFromSample, false},
                       {"db_djzl", WeighingCalc::PiecesFromPieceWeight, false},
                       {"db_hwzl", WeighingCalc::PiecesFromGoodsWeight, true}};
    for (const auto& p : pieceFields)
        connect(wired<QLineEdit>(p.field), &QLineEdit::textEdited, this, [this, p] {
            TicketFields t = ticket();
            p.rule(t, calcOptions());
            showTicket(t);
            if (p.recalc)
                weightsTyped();
        });
    // the piece weight is written in the weight format once typed (not while it is being typed)
    connect(m_ui.db_djzl, &QLineEdit::editingFinished, this, [this] {
        bool ok = false;
        const QString typed = fieldText(QStringLiteral("db_djzl")).trimmed();
        const double v = NumText::toFloat(typed, &ok);
        if (ok && v > 0)
            setFieldText(QStringLiteral("db_djzl"), WeighingCalc::weightText(v, calcOptions().weightDecimals));
    });
    onClick("ToolButton7", [this] { ToolButton7Click(); });
    // CheckBox1 and chk_print share the mode switch
    for (QCheckBox* box : {m_ui.CheckBox1, m_ui.chk_print})
        connect(box, &QCheckBox::clicked, this, [this] {
            m_state.WeighingMode = m_ui.CheckBox1->isChecked() ? QStringLiteral("2") : QStringLiteral("1");
        });
    connect(m_grid, &QAbstractItemView::clicked, this, [this](const QModelIndex& i) { Msg::guard([&] { gridCellClicked(i.row()); }); });
}

bool Tfmweight_check_bf::ticketEvent(QObject* watched, QEvent* event)
{
    const bool plateEdit = watched == m_ui.db_biahao->lineEdit() || watched == m_ui.db_biahao;
    const QString name = plateEdit ? QStringLiteral("db_biahao") : watched->objectName();
    if (event->type() == QEvent::MouseButtonPress && (name == QLatin1String("lb_maozhong") || name == QLatin1String("lb_pizhong"))) {
        auto* w = static_cast<QWidget*>(watched);
        const bool gross = name == QLatin1String("lb_maozhong");
        if (ScaleMode == QLatin1String("2"))
            (gross ? m_pmMz : m_pmPz)->popup(w->mapToGlobal(QPoint(0, w->height())));
        else
            Msg::guard([&] { take(gross ? Gross : Tare, QStringLiteral("1")); });
        return true;
    }
    if (event->type() == QEvent::KeyPress && isNumericField(name)) {
        const auto* k = static_cast<QKeyEvent*>(event);
        const QString text = k->text();
        const bool shortcut = k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
        if (!text.isEmpty() && !shortcut && !text.at(0).isDigit() && text != QLatin1String(".") && k->key() != Qt::Key_Backspace
            && k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter) {
            Msg::box(QStringLiteral("提示"), QStringLiteral("此处只能输入数字"), Msg::Ok, Msg::Icon::Warning);
            return true;
        }
        return false;
    }
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            return false;
        if (name == QLatin1String("db_biahao")) {
            m_identifiedPlate.clear(); // Enter always identifies
            Msg::guard([this] { IdentifyVehicle(); });
            return true;
        }
        if (name == QLatin1String("db_jhdh")) {
            Msg::guard([this] { db_jhdhEnter(); });
            return true;
        }
    }
    if (event->type() == QEvent::FocusOut && name == QLatin1String("db_biahao")) {
        const QString plate = fieldText(QStringLiteral("db_biahao")).trimmed();
        if (!plate.isEmpty() && plate != m_identifiedPlate)
            Msg::guard([this] { IdentifyVehicle(); });
    }
    return false;
}

// ---------------------------------------------------------------- identification

void Tfmweight_check_bf::IdentifyVehicle()
{
    const QString plate = fieldText(QStringLiteral("db_biahao")).trimmed();
    m_identifiedPlate = plate;
    DbConnection& c = mainConnection();
    const VehicleIdentification::Outcome o = VehicleIdentification::identify(
        c, m_state.WeighingMode, plate, m_ui.CheckBox1->isChecked());
    m_state.WeighingPhase = phaseOf(o.phase);
    if (o.loadKey) {
        TicketFields t = ticket();
        QString number;
        if (TicketRow::load(c, *o.loadKey, t, &number)) {
            showTicket(t);
            setFieldText(QStringLiteral("Edit41"), QString::number(*o.loadKey));
            setFieldText(QStringLiteral("Edit42"), number);
            m_state.TicketNo = number;
            m_state.LastTicketNo = number;
        }
    } else {
        setFieldText(QStringLiteral("Edit41"), QString());
        setFieldText(QStringLiteral("Edit42"), QString());
    }
    if (o.clearGross)
        setFieldText(QStringLiteral("db_maozhong"), QString());
    if (o.tare)
        setFieldText(QStringLiteral("db_pizhong"), *o.tare);
    setFieldText(QStringLiteral("db_jhdh"), QString());
    setFieldText(QStringLiteral("db_ranwuhao"), QString());
    resetPlanPanel();
    // the number shown for the ticket
    const QString open = fieldText(QStringLiteral("Edit42"));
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
    setFieldText(QStringLiteral("db_by10"), m_state.TicketNo);
    m_state.LastTicketNo = m_state.TicketNo;
    if (!o.message.isEmpty())
        Msg::box(QStringLiteral("提示"), o.message, Msg::Ok, Msg::Icon::Information);
    if (QWidget* gross = m_ui.db_maozhong; gross->isVisible())
        gross->setFocus();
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

bool Tfmweight_check_bf::take(int kind, const QString& scale)
{
    // a scale whose port is not read has no weight to give
    const QString problem = m_devices.scaleProblem(scale.toInt());
    if (!problem.isEmpty()) {
        Msg::box(QStringLiteral("提示"), scale + QStringLiteral("#秤没有读数：") + problem + QStringLiteral("，不能取重量!"), Msg::Ok,
                 Msg::Icon::Warning);
        return false;
    }
    // only a reading the indicator gave in its last windows, never an older one still on display
    const std::optional<QString> fresh = m_devices.scaleReading(scale.toInt());
    if (!fresh) {
        Msg::box(QStringLiteral("提示"), scale + QStringLiteral("#秤没有当前读数：仪表数据中断或有误，不能取重量!"), Msg::Ok,
                 Msg::Icon::Warning);
        return false;
    }
    const QString reading = *fresh;
    TicketFields t = ticket();
    WeighingCalc::PlanPreview plan = planPreview();
    const WeighingCalc::Options o = calcOptions();
    const WeighingCalc::Result r = kind == Gross ? WeighingCalc::TakeGross(t, plan, scale, reading, o)
                                   : kind == Tare ? WeighingCalc::TakeTare(t, plan, scale, reading, o)
                                                  : WeighingCalc::TakeWeight(t, plan, scale, reading, o);
    const bool refused = !r.ok && reading.trimmed().isEmpty();
    if (!refused) {
        m_state.TakeState = TakeStep::Taken;
        m_state.CurrentScaleNo = scaleOf(scale);
        paintTakeMarks(scale);
        showTicket(t);
        keepPlanPreview(plan);
    }
    showCalcResult(r);
    return r.ok;
}

bool Tfmweight_check_bf::TakeGross(const QString& scale)
{
    return take(Gross, scale);
}

bool Tfmweight_check_bf::TakeTare(const QString& scale)
{
    return take(Tare, scale);
}

bool Tfmweight_check_bf::TakeWeight(const QString& scale)
{
    return take(Weight, scale);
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

void Tfmweight_check_bf::paintTakeMarks(const QString& scale)
{
    auto paint = [](QLabel* l, const QString& colour) {
        if (l)
            l->setStyleSheet(QStringLiteral("background-color: %1;").arg(colour));
    };
    const QString neutral = palette().color(QPalette::HighlightedText).name();
    paint(m_ui.Image4, scale == QLatin1String("1") ? QStringLiteral("red") : neutral);
    paint(m_ui.Image5, scale == QLatin1String("2") ? QStringLiteral("red") : neutral);
}

// ---------------------------------------------------------------- the save

bool Tfmweight_check_bf::SaveTicket(TicketSave::Outcome* outcome)
{
    TicketSave::Request req;
    req.ticket = ticket();
    if (WeighingCalc::isEmptyTicket(req.ticket)) {
        // nothing to weigh: no number is used, nothing is written or photographed
        Msg::box(QStringLiteral("提示"), WeighingCalc::kEmptyTicket, Msg::Ok, Msg::Icon::Warning);
        m_ui.db_biahao->setFocus();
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
    req.phase = stateText(m_state.WeighingPhase);
    req.openTicketKey = fieldText(QStringLiteral("Edit41"));
    req.scaleNo = stateText(m_state.CurrentScaleNo);
    req.infraredOn = InfraredOn == QLatin1String("1");
    req.infraredState1 = m_state.InfraredState1;
    req.infraredState2 = m_state.InfraredState2;
    const QString row = VoicePrompt::rowForPhase(stateText(m_state.WeighingPhase));
    if (!row.isEmpty())
        req.voicePrompt = VoiceTexts[size_t(row.toInt())];
    req.operatorName = fieldText(QStringLiteral("Edit39"));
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
    setFieldText(QStringLiteral("db_by10"), m_state.LastTicketNo);
    m_state.TakeState = TakeStep::Saved;
    paintTakeMarks(QString());
    setFieldText(QStringLiteral("db_jhdh"), QString());
    setFieldText(QStringLiteral("db_ranwuhao"), QString());
    Msg::guard([this] { FillLookupCombos(); });
    return true;
}
