/*
 * Builds the operator's window from a report dialog page and reads back what was entered. The
 * constructor places one widget per control at the control's rectangle inside a fixed-size area,
 * and keeps each value-carrying widget in a hash under its lower-cased name. values() walks the
 * page's controls again and reads each widget according to its type. ask() and askFromFile() wrap
 * this: they warn about damage, show the form modally and merge the results into the caller's
 * variable map.
 */
#include "platform/report/forms/dialogform.h"

#include "platform/base/clock.h"
#include "platform/base/msg.h"
#include "platform/report/reportengine.h"
#include "platform/ui/modal.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Report;

DialogForm::DialogForm(const DialogPage& page, QWidget* parent) : QDialog(parent), m_page(page)
{
    setObjectName(QStringLiteral("DialogForm"));
    setWindowTitle(page.caption.isEmpty() ? QStringLiteral("报表条件") : page.caption);
    auto* layout = new QVBoxLayout(this);
    auto* area = new QWidget(this);
    area->setObjectName(QStringLiteral("dialogPage"));
    area->setFixedSize(page.width, page.height);
    layout->addWidget(area);
    // This flag is set once any Button control accepts the form, and then the standard 确定/取消 box
    // is left out. A page whose buttons all cancel still gets the box.
    bool ownOk = false;
    for (const DialogControl& c : page.controls) {
        QWidget* w = nullptr;
        switch (c.kind) {
        case DialogControlKind::Label:
            w = new QLabel(c.caption, area);
            break;
        case DialogControlKind::Edit: {
            auto* e = new QLineEdit(c.value, area);
            e->setCursorPosition(0);
            w = e;
            break;
        }
        case DialogControlKind::ComboBox: {
            auto* b = new QComboBox(area);
            b->addItems(c.items);
            // A value missing from the items gives indexOf -1, which is clamped to 0; with items
            // {A, B} and value "C" the box shows A.
            b->setCurrentIndex(qMax(0, int(c.items.indexOf(c.value))));
            w = b;
            break;
        }
        case DialogControlKind::DateEdit: {
            auto* d = new QDateEdit(area);
            d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
            d->setCalendarPopup(true);
            const QDate given = QDate::fromString(c.value, QStringLiteral("yyyy-MM-dd"));
            // Anything that does not parse as yyyy-MM-dd falls back to the current date, including
            // the editor's default "today".
            d->setDate(given.isValid() ? given : Clock::today());
            w = d;
            break;
        }
        case DialogControlKind::CheckBox: {
            auto* b = new QCheckBox(c.caption, area);
            // Only a value that trims to exactly "1" checks the box: " 1 " does, while "true" and
            // "0" do not.
            b->setChecked(c.value.trimmed() == QLatin1String("1"));
            w = b;
            break;
        }
        case DialogControlKind::Button: {
            auto* b = new QPushButton(c.caption, area);
            // Only the value "ok" runs the report; every other value makes the button cancel.
            const bool ok = c.value == QLatin1String("ok");
            ownOk = ownOk || ok;
            connect(b, &QPushButton::clicked, this, ok ? &QDialog::accept : &QDialog::reject);
            w = b;
            break;
        }
        }
        w->setGeometry(c.rect);
        if (c.hasValue()) {
            w->setObjectName(c.name);
            // The lower-case key lets control() find the widget whatever the case of the name it
            // is asked for.
            m_controls.insert(c.name.toLower(), w);
        }
    }
    if (!ownOk) {
        auto* buttons = new QDialogButtonBox(this);
        QPushButton* ok = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
        QPushButton* cancel = buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
        ok->setObjectName(QStringLiteral("btnOk"));
        cancel->setObjectName(QStringLiteral("btnCancel"));
        ok->setDefault(true);
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        layout->addWidget(buttons);
    }
    // The window is fixed to its layout's size, so the page area keeps the page's width and height
    // and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QVariantMap DialogForm::values() const
{
    QVariantMap out;
    for (const DialogControl& c : m_page.controls) {
        QWidget* w = m_controls.value(c.name.toLower());
        // Labels and buttons carry no value and are skipped, and the output keys keep each name's
        // original case.
        if (!c.hasValue() || !w)
            continue;
        if (auto* e = qobject_cast<QLineEdit*>(w))
            out.insert(c.name, e->text());
        else if (auto* b = qobject_cast<QComboBox*>(w))
            out.insert(c.name, b->currentText());
        else if (auto* d = qobject_cast<QDateEdit*>(w))
            out.insert(c.name, d->date().toString(QStringLiteral("yyyy-MM-dd")));
        else if (auto* k = qobject_cast<QCheckBox*>(w))
            out.insert(c.name, k->isChecked() ? 1 : 0);
    }
    return out;
}

bool DialogForm::ask(const Template& t, QVariantMap* variables, QWidget* parent)
{
    // The damage warning comes before the empty test, so a page left empty by damage is still
    // announced.
    if (!t.dialog.damage.isEmpty())
        Msg::box(QStringLiteral("信息提示"),
                 QStringLiteral("报表格式文件 %1 的对话框页已损坏，以下部分未显示：\n%2")
                     .arg(t.fileName, t.dialog.damage.join(QLatin1Char('\n'))),
                 Msg::Ok, Msg::Icon::Warning);
    if (t.dialog.isEmpty())
        return true;
    DialogForm form(t.dialog, parent);
    if (Modal::exec(form) != QDialog::Accepted)
        return false;
    const QVariantMap values = form.values();
    // Entered values replace any variable of the same name already in the map.
    for (auto it = values.begin(); it != values.end(); ++it)
        variables->insert(it.key(), it.value());
    return true;
}

bool DialogForm::askFromFile(const QString& path, QVariantMap* variables, QWidget* parent)
{
    Template t;
    QString error;
    // The load error is dropped and true returned, so the report proceeds as if it had no dialog
    // page.
    if (!ReportEngine::loadTemplate(path, &t, &error))
        return true;
    return ask(t, variables, parent);
}
