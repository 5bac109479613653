#include "weylan/weighing/forms/ticketpanel.h"

#include "platform/base/msg.h"
#include "weylan/weighing/forms/boundcontrol.h"
#include "weylan/weighing/ticketreset.h"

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
const PlanFieldOf kPlanFields[] = {
    {"ed_jhsl", &TicketFields::planQty}, {"ed_ywc", &TicketFields::planDone},
    {"ed_jwc", &TicketFields::planWillDone}, {"ed_sy", &TicketFields::planRemain},
};

const char* const kPlanPanel[] = {"ed_jhdh", "ed_rwh", "ed_jhsl", "ed_ywc", "ed_jwc", "ed_sy"};
// the unit labels of the scale displays (the ticket fields' own are in the field table)
const char* const kScaleUnitLabels[] = {"lb_dw1", "lb_dw2"};
}

TicketPanel::TicketPanel(QWidget& form)
    : m_form(form)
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
    for (const QString& name : units)
        if (auto* l = form.findChild<QLabel*>(name))
            m_unitLabels << l;
}

QString TicketPanel::textOf(const QWidget* w)
{
    if (auto* e = qobject_cast<const QLineEdit*>(w))
        return e->text();
    if (auto* c = qobject_cast<const QComboBox*>(w))
        return c->currentText();
    if (auto* t = qobject_cast<const QTextEdit*>(w))
        return t->toPlainText();
    return {};
}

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
    setField(TicketFieldTable::spare(9), number);
}

void TicketPanel::setField(const TicketFieldTable::Field& f, const QString& text)
{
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
    m_ui.goodsWeight->setText(QStringLiteral("0"));
    m_ui.pieceWeight->setText(QStringLiteral("0"));
    setOpenTicket({}, {});
}

void TicketPanel::resetForNewTicket(const QString& keepOption)
{
    for (const QString& f : TicketReset::clearedFields(keepOption))
        setFieldText(f, QString());
    for (const QString& f : TicketReset::zeroedFields(keepOption))
        setFieldText(f, QStringLiteral("0"));
    setOpenTicket({}, {});
    m_ui.planNo->clear();
    clearPlanPanel();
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
    if (event->type() != QEvent::KeyPress || !isNumericField(watched))
        return false;
    const auto* k = static_cast<const QKeyEvent*>(event);
    const QString text = k->text();
    const bool shortcut = k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (text.isEmpty() || shortcut || text.at(0).isDigit() || text == QLatin1String(".") || k->key() == Qt::Key_Backspace
        || k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)
        return false;
    Msg::box(QStringLiteral("提示"), QStringLiteral("此处只能输入数字"), Msg::Ok, Msg::Icon::Warning);
    return true;
}

bool TicketPanel::isPlate(const QObject* w) const
{
    return w == m_ui.plate || w == m_ui.plate->lineEdit();
}

QWidget* TicketPanel::field(const QString& name) const
{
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
