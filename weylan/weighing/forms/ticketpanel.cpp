/*
 * Binds the form's ticket, plan panel, open-ticket and unit-label controls once, in the
 * constructor, from TicketFieldTable and the local name tables. It then moves a whole ticket
 * between those widgets and a TicketFields value through textOf and setTextOf. The handlers that
 * wireEditing installs read the ticket, run a WeighingCalc rule with options taken from the shared
 * WeighingState, and write the result back with show. The plan preview is kept in WeighingState
 * rather than in widgets, so planPreview and keepPlanPreview copy it out before each recalculation
 * and back afterwards. The plan commands query dict_jhgl through DM->adqRead and close it when
 * done.
 */
#include "weylan/weighing/forms/ticketpanel.h"

#include "platform/base/msg.h"
#include "platform/base/numtext.h"
#include "platform/db/dataset.h"
#include "weylan/core/mdpublic.h"
#include "weylan/core/unitdm.h"
#include "weylan/weighing/forms/boundcontrol.h"
#include "weylan/weighing/pieceweight.h"
#include "weylan/weighing/ticketreset.h"
#include "weylan/weighing/weighingstate.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTextEdit>

namespace {

// The plan panel's fields that show the plan of the ticket.
struct PlanFieldOf {
    const char* control;
    QString TicketFields::*member;
};
// These four plan-panel edits are carried through TicketFields by ticket() and show(). The same
// controls also appear in kPlanPanel, so clearPlanPanel empties them as well.
const PlanFieldOf kPlanFields[] = {
    {"ed_jhsl", &TicketFields::planQty}, {"ed_ywc", &TicketFields::planDone},
    {"ed_jwc", &TicketFields::planWillDone}, {"ed_sy", &TicketFields::planRemain},
};

// The order fixes the indexes: showPlanNo writes element 0 and showPlanTask element 1. The six
// names fill m_planPanel's six slots one to one.
const char* const kPlanPanel[] = {"ed_jhdh", "ed_rwh", "ed_jhsl", "ed_ywc", "ed_jwc", "ed_sy"};
// the unit labels of the scale displays (the ticket fields' own are in the field table)
const char* const kScaleUnitLabels[] = {"lb_dw1", "lb_dw2"};
}

TicketPanel::TicketPanel(QWidget& form, WeighingState& state)
    : m_form(form), m_state(state)
{
    using TicketFieldTable::byMember;
    Controls& c = m_ui;
    c.plate = boundControl<QComboBox>(form, byMember(&TicketFields::plate).control());
    c.shift = boundControl<QComboBox>(form, byMember(&TicketFields::shift).control());
    c.goodsName = boundControl<QComboBox>(form, byMember(&TicketFields::goodsName).control());
    c.gross = boundControl<QLineEdit>(form, byMember(&TicketFields::gross).control());
    c.tare = boundControl<QLineEdit>(form, byMember(&TicketFields::tare).control());
    c.price = boundControl<QLineEdit>(form, byMember(&TicketFields::unitPrice).control());
    c.planNo = boundControl<QLineEdit>(form, byMember(&TicketFields::planNo).control());
    c.taskNo = boundControl<QLineEdit>(form, byMember(&TicketFields::taskNo).control());
    c.pieceWeight = boundControl<QLineEdit>(form, byMember(&TicketFields::pieceWeight).control());
    c.packaging = boundControl<QLineEdit>(form, byMember(&TicketFields::packaging).control());
    c.deduction = boundControl<QLineEdit>(form, byMember(&TicketFields::deduction).control());
    c.sampleWeight = boundControl<QLineEdit>(form, byMember(&TicketFields::sampleWeight).control());
    c.sampleCount = boundControl<QLineEdit>(form, byMember(&TicketFields::sampleCount).control());
    c.goodsWeight = boundControl<QLineEdit>(form, byMember(&TicketFields::goodsWeight).control());
    c.goodsQty = boundControl<QLineEdit>(form, byMember(&TicketFields::goodsQty).control());
    c.operatorName = boundControl<QLineEdit>(form, "Edit39");
    c.grossCaption = boundControl<QLabel>(form, byMember(&TicketFields::gross).label());
    c.tareCaption = boundControl<QLabel>(form, byMember(&TicketFields::tare).label());
    c.tareEveryVehicle = boundControl<QCheckBox>(form, "CheckBox1");
    c.printAfterSave = boundControl<QCheckBox>(form, "chk_print");
    c.planNotes = boundControl<QTextEdit>(form, "re_edit");

    // Each table field is bound once as a plain widget for its text. Weight fields are bound again
    // as line edits so they can be made read-only, and numeric fields are listed for the key
    // filter.
    for (const TicketFieldTable::Field& f : TicketFieldTable::fields()) {
        QWidget* w = boundControl<QWidget>(form, f.control());
        m_fields.emplace_back(w, &f);
        if (f.weight)
            m_weights << boundControl<QLineEdit>(form, f.control());
        if (f.numeric)
            m_numeric << w;
    }
    for (const PlanFieldOf& f : kPlanFields)
        m_planFields.emplace_back(boundControl<QWidget>(form, f.control), f.member);
    for (size_t i = 0; i < m_planPanel.size(); ++i)
        m_planPanel[i] = boundControl<QLineEdit>(form, kPlanPanel[i]);
    m_openKey = boundControl<QLineEdit>(form, "Edit41");
    m_openNumber = boundControl<QLineEdit>(form, "Edit42");
    // a layout may leave some unit labels out
    QStringList units;
    for (const TicketFieldTable::Field& f : TicketFieldTable::fields())
        if (f.unit)
            units << f.unitLabel();
    for (const char* name : kScaleUnitLabels)
        units << QString::fromLatin1(name);
    // findChild returns null for a label the layout lacks, and that label is skipped, so showUnit
    // touches only labels that exist.
    for (const QString& name : units)
        if (auto* l = form.findChild<QLabel*>(name))
            m_unitLabels << l;
}

QString TicketPanel::textOf(const QWidget* w)
{
    // Only edits, combo boxes and memos have text here; any other widget, or a null one from
    // field(), yields "".
    if (auto* e = qobject_cast<const QLineEdit*>(w))
        return e->text();
    if (auto* c = qobject_cast<const QComboBox*>(w))
        return c->currentText();
    if (auto* t = qobject_cast<const QTextEdit*>(w))
        return t->toPlainText();
    return {};
}

// A combo box gets its edit text set rather than an item chosen; other widget types and null are
// ignored, so setFieldText on an unknown name does nothing.
void TicketPanel::setTextOf(QWidget* w, const QString& text)
{
    if (auto* e = qobject_cast<QLineEdit*>(w))
        e->setText(text);
    else if (auto* c = qobject_cast<QComboBox*>(w))
        c->setEditText(text);
    else if (auto* t = qobject_cast<QTextEdit*>(w))
        t->setPlainText(text);
}

TicketFields TicketPanel::ticket() const
{
    TicketFields t;
    for (const auto& [w, field] : m_fields)
        field->text(t) = textOf(w);
    for (const auto& [w, member] : m_planFields)
        t.*member = textOf(w);
    // the ticket's own 任务号 only: the plan panel shows a plan, it does not choose one
    return t;
}

void TicketPanel::show(const TicketFields& t)
{
    // Plan members are compared and written the same way after the table fields.
    for (const auto& [w, field] : m_fields)
        if (textOf(w) != field->text(t))
            setTextOf(w, field->text(t));
    for (const auto& [w, member] : m_planFields)
        if (textOf(w) != t.*member)
            setTextOf(w, t.*member);
}

QString TicketPanel::openKey() const
{
    return m_openKey->text();
}

QString TicketPanel::openNumber() const
{
    return m_openNumber->text();
}

void TicketPanel::setOpenTicket(const QString& key, const QString& number)
{
    m_openKey->setText(key);
    m_openNumber->setText(number);
}

void TicketPanel::showTicketNo(const QString& number)
{
    // Goes through setField, so the number appears only if that spare field is bound in m_fields.
    setField(TicketFieldTable::spare(9), number);
}

void TicketPanel::setField(const TicketFieldTable::Field& f, const QString& text)
{
    // Matches by address: `f` must be the very Field object from TicketFieldTable::fields(); a
    // copy matches nothing and nothing is written.
    for (const auto& [w, field] : m_fields)
        if (field == &f)
            setTextOf(w, text);
}

void TicketPanel::clearPlanPanel()
{
    for (QLineEdit* e : m_planPanel)
        e->clear();
}

void TicketPanel::showPlanTask(const QString& task)
{
    // Slot 1 is ed_rwh. The ticket's own 任务号 edit gets the task as well, so ticket() carries it.
    m_planPanel[1]->setText(task);
    m_ui.taskNo->setText(task);
}

void TicketPanel::showPlanNo(const QString& planNo)
{
    m_planPanel[0]->setText(planNo);
}

void TicketPanel::clear()
{
    for (const auto& f : m_fields)
        setTextOf(f.first, QString());
    for (const auto& f : m_planFields)
        setTextOf(f.first, QString());
    clearPlanPanel();
    // Set after the loops have emptied every field, so these two end as "0" rather than blank.
    m_ui.goodsWeight->setText(QStringLiteral("0"));
    m_ui.pieceWeight->setText(QStringLiteral("0"));
    setOpenTicket({}, {});
    // Empties the plan preview held in WeighingState too, not just the widgets.
    keepPlanPreview({});
}

void TicketPanel::resetForNewTicket(const QString& keepOption)
{
    // Names are resolved through field(), so a name with no edit, combo box or memo on the form is
    // skipped silently.
    for (const QString& f : TicketReset::clearedFields(keepOption))
        setFieldText(f, QString());
    for (const QString& f : TicketReset::zeroedFields(keepOption))
        setFieldText(f, QStringLiteral("0"));
    setOpenTicket({}, {});
    m_ui.planNo->clear();
    // 计划单号 is emptied separately from the keep option's lists, then the plan panel and the
    // preview.
    resetPlan();
}

void TicketPanel::setWeightsWritable(bool writable)
{
    for (QLineEdit* e : m_weights)
        e->setReadOnly(!writable);
}

void TicketPanel::showUnit(const QString& unit)
{
    for (QLabel* l : m_unitLabels)
        l->setText(unit);
}

bool TicketPanel::isNumericField(const QObject* w) const
{
    for (const QWidget* f : m_numeric)
        if (f == w)
            return true;
    return false;
}

bool TicketPanel::refusesKey(const QObject* watched, const QEvent* event) const
{
    // Events other than key presses, and keys typed into non-numeric fields, always pass.
    if (event->type() != QEvent::KeyPress || !isNumericField(watched))
        return false;
    const auto* k = static_cast<const QKeyEvent*>(event);
    const QString text = k->text();
    const bool shortcut = k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    // Keys that produce no text, modified shortcuts, a first character that is a digit, ".",
    // Backspace and Enter pass. Typing "a" is refused, while "5" or Ctrl+V goes through.
    if (text.isEmpty() || shortcut || text.at(0).isDigit() || text == QLatin1String(".") || k->key() == Qt::Key_Backspace
        || k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)
        return false;
    // The box appears on every refused key, before the event is eaten.
    Msg::box(QStringLiteral("提示"), QStringLiteral("此处只能输入数字"), Msg::Ok, Msg::Icon::Warning);
    return true;
}

bool TicketPanel::isPlate(const QObject* w) const
{
    // Events may come from the combo box itself or from its inner line edit; either one counts as
    // the plate.
    return w == m_ui.plate || w == m_ui.plate->lineEdit();
}

QWidget* TicketPanel::field(const QString& name) const
{
    // The first matching child of the three text kinds wins, so a label that shares the name is
    // passed over.
    for (QWidget* w : m_form.findChildren<QWidget*>(name))
        if (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QTextEdit*>(w))
            return w;
    return nullptr;
}

QString TicketPanel::fieldText(const QString& name) const
{
    return textOf(field(name));
}

void TicketPanel::setFieldText(const QString& name, const QString& text)
{
    setTextOf(field(name), text);
}

// ---------------------------------------------------------------- weights, amounts, plan preview

WeighingCalc::Options TicketPanel::calcOptions() const
{
    WeighingCalc::Options o;
    bool ok = false;
    // Blank or non-numeric decimals fall back to 2: "3" gives 3, while "" and "abc" give 2.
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

WeighingCalc::PlanPreview TicketPanel::planPreview() const
{
    // Copies the five WeighingState strings into the preview in member order; keepPlanPreview
    // writes them back.
    return {m_state.PlanQty, m_state.PlanDone, m_state.PlanWillDone, m_state.PlanRemain, m_state.PlanState};
}

void TicketPanel::keepPlanPreview(const WeighingCalc::PlanPreview& p)
{
    m_state.PlanQty = p.PlanQty;
    m_state.PlanDone = p.PlanDone;
    m_state.PlanWillDone = p.PlanWillDone;
    m_state.PlanRemain = p.PlanRemain;
    m_state.PlanState = p.PlanState;
}

void TicketPanel::resetPlan()
{
    clearPlanPanel();
    keepPlanPreview({});
}

void TicketPanel::showCalcResult(const WeighingCalc::Result& r)
{
    if (!r.message.isEmpty())
        Msg::box(QStringLiteral("提示"), r.message, Msg::Ok, r.ok ? Msg::Icon::Information : Msg::Icon::Warning);
}

void TicketPanel::RecalcAmounts()
{
    // The rule works on copies of the ticket and the plan. They are written back only when it
    // succeeds, and its message is shown either way.
    TicketFields t = ticket();
    WeighingCalc::PlanPreview plan = planPreview();
    const WeighingCalc::Result r = WeighingCalc::RecalcAmounts(t, plan, calcOptions());
    if (r.ok) {
        show(t);
        keepPlanPreview(plan);
    }
    showCalcResult(r);
}

void TicketPanel::weightsTyped()
{
    TicketFields t = ticket();
    WeighingCalc::PlanPreview plan = planPreview();
    // Same as RecalcAmounts but silent: on failure, such as a half-typed number, the fields stay
    // as typed.
    if (WeighingCalc::RecalcAmounts(t, plan, calcOptions()).ok) {
        show(t);
        keepPlanPreview(plan);
    }
}

void TicketPanel::wireEditing()
{
    const Controls& c = m_ui;
    // textEdited fires only on user typing, not on setText, so show() inside weightsTyped does not
    // retrigger these handlers. The form as context ends the connections with it.
    for (QLineEdit* f : {c.gross, c.tare, c.packaging, c.deduction, c.goodsQty, c.planNo})
        QObject::connect(f, &QLineEdit::textEdited, &m_form, [this] { weightsTyped(); });
    // a typed price is also the price of what follows
    QObject::connect(c.price, &QLineEdit::textEdited, &m_form, [this, price = c.price] {
        const QString p = price->text().trimmed();
        // A blank price is kept as "0" in the shared state, so later calculations always get a
        // number.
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
    // Sample weight and goods weight also rerun the amounts after their pieces rule; sample count
    // and piece weight update only the pieces.
    for (const auto& p : pieceFields)
        QObject::connect(p.field, &QLineEdit::textEdited, &m_form, [this, rule = p.rule, recalc = p.recalc] {
            // The rule runs on a fresh copy and is shown first, so weightsTyped then reads the
            // pieces result back from the widgets.
            TicketFields t = ticket();
            rule(t, calcOptions());
            show(t);
            if (recalc)
                weightsTyped();
        });
    // the piece weight is written in the weight format once typed (not while it is being typed)
    QObject::connect(c.pieceWeight, &QLineEdit::editingFinished, &m_form, [this, field = c.pieceWeight] {
        // Zero, negative or unparsable text is left exactly as typed.
        bool ok = false;
        const double v = NumText::toFloat(field->text().trimmed(), &ok);
        if (ok && v > 0)
            field->setText(WeighingCalc::weightText(v, calcOptions().weightDecimals));
    });
    // CheckBox1 and chk_print share the mode switch
    for (QCheckBox* box : {c.tareEveryVehicle, c.printAfterSave})
        QObject::connect(box, &QCheckBox::clicked, &m_form, [this, every = c.tareEveryVehicle] {
            // Both boxes run this one handler, which reads only CheckBox1, so clicking chk_print
            // reapplies the mode CheckBox1 already implies.
            m_state.WeighingMode = every->isChecked() ? WeighMode::TwoWeighings : WeighMode::OneWeighing;
        });
}

// ---------------------------------------------------------------- plan and goods commands

void TicketPanel::fillFromPlan(const QString& task)
{
    // Shown before the query, so the task is on screen even when no plan is found.
    showPlanTask(task);
    Dataset& d = DM->adqRead;
    if (!QueryOpened(d, QStringLiteral("select * from dict_jhgl where 任务号=?"), {task}))
        return;
    TicketFields t = ticket();
    // An empty result leaves the ticket's plan fields as they were; only the net default and the
    // recalculation below still happen.
    if (!d.isEmpty()) {
        auto v = [&](const char* column) { return d.fieldByName(QString::fromUtf8(column)).asString().trimmed(); };
        t.planNo = v("计划单号");
        t.supplier = v("供货单位");
        t.receiver = v("收货单位");
        t.goodsName = v("货物名称");
        t.spec = v("规格");
        t.businessType = v("业务类别");
        // A blank 计划数量 or 完成数量 becomes "0"; otherwise the column is read as a number and written
        // in its shortest form.
        m_state.PlanQty = v("计划数量").isEmpty() ? QStringLiteral("0") : NumText::shortest(d.fieldByName(QStringLiteral("计划数量")).asFloat());
        m_state.PlanDone = v("完成数量").isEmpty() ? QStringLiteral("0") : NumText::shortest(d.fieldByName(QStringLiteral("完成数量")).asFloat());
        t.planQty = m_state.PlanQty;
        t.planDone = m_state.PlanDone;
        showPlanNo(t.planNo);
    }
    // Closed whether or not a row was found.
    d.close();
    // the preview of what this ticket adds to the plan
    if (t.net.trimmed().isEmpty())
        t.net = QStringLiteral("0");
    show(t);
    // RecalcAmounts reads the ticket back from the widgets, so show must come first; it also shows
    // any message from the rule.
    RecalcAmounts();
}

void TicketPanel::showPlanNotes()
{
    // Each Enter appends another block of notes; nothing clears re_edit here.
    const QString planNo = m_ui.planNo->text().trimmed();
    Dataset& d = DM->adqRead;
    if (!QueryOpened(d, QStringLiteral("select * from dict_jhgl where 计划单号=?"), {planNo}))
        return;
    if (!d.isEmpty()) {
        const double qty = d.fieldByName(QStringLiteral("计划数量")).asFloat();
        const double done = d.fieldByName(QStringLiteral("完成数量")).asFloat();
        QTextEdit* text = m_ui.planNotes;
        text->append(QStringLiteral("计划单信息:"));
        text->append(QStringLiteral("计划单号:") + planNo);
        text->append(QStringLiteral("计划数量:") + NumText::shortest(qty));
        text->append(QStringLiteral("完成数量:") + NumText::shortest(done));
        // Remaining is quantity minus done: 100 and 40 give 60. Only PlanQty is kept in the state,
        // not PlanDone.
        text->append(QStringLiteral("剩余：:") + NumText::shortest(qty - done));
        m_state.PlanQty = NumText::shortest(qty);
    }
    d.close();
}

void TicketPanel::storePieceWeight(DbConnection& c)
{
    const PieceWeight::Result r = PieceWeight::store(c, m_ui.goodsName->currentText(), m_ui.pieceWeight->text());
    if (r.ok) {
        // The entered piece weight is passed to PieceWeight::store, and on success a blank edit is
        // shown as "0" to match what was stored.
        if (m_ui.pieceWeight->text().trimmed().isEmpty())
            m_ui.pieceWeight->setText(QStringLiteral("0")); // what was stored
        return;
    }
    Msg::box(QStringLiteral("提示"), r.message, Msg::Ok, Msg::Icon::Warning);
    // Focus goes to the piece weight only when the result names 单件重量; any other failure focuses
    // the goods name.
    if (r.focus == QLatin1String("单件重量"))
        m_ui.pieceWeight->setFocus();
    else
        m_ui.goodsName->setFocus();
}
