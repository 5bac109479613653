/*
 * Builds and runs the shared packaging-line data screen. The constructor turns a PackDescription
 * into a form of controls beside the list grid, wires the tool bar and opens the list. m_controls
 * maps field names to controls, and every read or write of typed values goes through it, edit(),
 * dateEdit() and m_choice. Clicking a row loads the record by the description's key into the
 * fields and m_loadedKey; save and remove then use that key. Enter in any field is caught by
 * eventFilter and routed to enterIn, which drives the scan flows chosen by the description's hook.
 * The base's shared list context is written back before each action that reads it.
 */
#include "weylan/packaging/screens/forms/packscreen.h"

#include "platform/base/clock.h"
#include "platform/base/msg.h"
#include "platform/db/dataset.h"
#include "platform/db/dberror.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/entertotab.h"
#include "platform/ui/modal.h"
#include "platform/ui/named.h"
#include "platform/ui/wnnumberedit.h"
#include "weylan/core/columnwidth.h"
#include "weylan/core/forms/unitfrmmain.h"
#include "weylan/core/mdpublic.h"
#include "weylan/core/unitdm.h"
#include "weylan/packaging/screens/packrecords.h"
#include "weylan/records/forms/listprint.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
using K = PackDescription::Kind;
using Hook = PackDescription::Hook;

// 导入 takes the screen's own caption once the bar stands
QList<TListScreen::Tool> toolsOf()
{
    return {{"ToolButton1", "退出"},  {"ToolButton3", "导入"},
            {"ToolButton9", "打印"},  {nullptr, nullptr},
            {"ToolButton13", "刷新"}, {"ToolButton14", "首项"}, {"ToolButton15", "前项"},
            {"ToolButton16", "后项"}, {"ToolButton17", "末项"}, {nullptr, nullptr},
            {"ToolButton11", "查找"}, {"ToolButton12", "刷选"}, {nullptr, nullptr},
            {"ToolButton4", "添加"},  {"ToolButton6", "删除"},  {"ToolButton8", "保存"}};
}

// The message shown when a hook the main program should set is still unset.
QString notProvided(const QString& what)
{
    return TFrmMain::NotProvidedText(what);
}
}

TPackScreen::TPackScreen(const PackDescription& description, QWidget* parent)
    : TListScreen(description.formName, description.caption, description.listSource, description.key.value(0),
                  toolsOf(), parent),
      m_d(description)
{
    // Screens marked startsEmpty open with an empty list until a refresh, save or delete lists all
    // rows.
    m_listAll = !m_d.startsEmpty;
    button("ToolButton3")->setText(m_d.importCaption);
    // A negative importMember means the screen has no importer, so the button is hidden.
    button("ToolButton3")->setVisible(m_d.importMember >= 0);
    button("ToolButton9")->hide();
    buildFields();
    buildSwitch();

    onTool("ToolButton3", [this] {
        // openImporter is set by the main program. While it is empty the user is only told the
        // feature is not provided.
        if (PackScreenHooks::openImporter)
            PackScreenHooks::openImporter(m_d.importMember, this);
        else
            Msg::box(QStringLiteral("提示"), notProvided(m_d.importCaption), Msg::Ok, Msg::Icon::Information);
    });
    onTool("ToolButton9", [this] {
        // The print dialog reads the base's current table and columns, so this screen's context is
        // written back first.
        restoreListContext();
        OpenListPrint(m_d.listSource, this);
    });
    onTool("ToolButton11", [this] { search(); });
    onTool("ToolButton4", [this] { add(); });
    onTool("ToolButton6", [this] { remove(); });
    onTool("ToolButton8", [this] { save(); });
    // 刷新 of the base is the screen's own refresh (reopenList is replaced below)
    if (QToolButton* b = button("ToolButton13")) {
        // disconnect(this) drops the button's existing connections to this screen, so only the
        // screen's own refresh runs instead of the base's handler as well.
        b->disconnect(this);
        onTool("ToolButton13", [this] { refresh(); });
    }
    // 刷选 chooses among the columns of the screen's own list, and the grid then shows those
    if (QToolButton* b = button("ToolButton12")) {
        b->disconnect(this);
        onTool("ToolButton12", [this] {
            restoreListContext();
            chooseColumns();
            // The chosen columns are copied back, so later context restores and clickRow's key
            // lookup use them.
            m_names = FieldNames;
            m_captions = FieldCaptions;
        });
    }
    openList(m_listAll);
}

void TPackScreen::buildFields()
{
    auto* panel = new QFormLayout;
    // Each control takes the field's name as its object name. m_controls keys it by the same name,
    // which eventFilter uses to find the field from the control.
    for (const PackDescription::Field& f : m_d.fields) {
        const QByteArray name = f.name.toUtf8();
        QWidget* control = nullptr;
        switch (f.kind) {
        case K::Number: {
            auto* n = Ui::named<TWNNumberEdit>(this, name.constData());
            // Four decimals and at most 99999999.9999.
            n->setDigits(4);
            n->setMaximum(99999999.9999);
            control = n;
            break;
        }
        case K::Whole: {
            auto* e = Ui::edit(this, name.constData());
            // The validator admits only digits or nothing. eventFilter additionally warns when any
            // other printable character is typed.
            e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
            control = e;
            break;
        }
        case K::From:
        case K::To: {
            auto* e = Ui::named<QDateEdit>(this, name.constData());
            e->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
            e->setCalendarPopup(true);
            // Date fields start at today; clear() resets them to today again.
            e->setDate(Clock::today());
            control = e;
            break;
        }
        case K::Choice: {
            auto* box = new QWidget(this);
            auto* row = new QHBoxLayout(box);
            row->setContentsMargins(0, 0, 0, 0);
            auto* group = new QButtonGroup(box);
            // The two radio buttons are kept under "W" and "P". "W" starts checked, and typed()
            // reports "P" whenever "W" is not checked.
            m_choice.insert(QStringLiteral("W"), Ui::named<QRadioButton>(box, "差异重量绝对值", QStringLiteral("差异重量绝对值")));
            m_choice.insert(QStringLiteral("P"), Ui::named<QRadioButton>(box, "百分比", QStringLiteral("百分比")));
            for (QRadioButton* r : {m_choice.value(QStringLiteral("W")), m_choice.value(QStringLiteral("P"))}) {
                group->addButton(r);
                row->addWidget(r);
            }
            m_choice.value(QStringLiteral("W"))->setChecked(true);
            box->setObjectName(f.name);
            control = box;
            break;
        }
        case K::Names: {
            QStringList names;
            try {
                // On DbError the list stays empty and the field still works as a free text box.
                names = PackRecords::employeeNames(DM->mainConnect);
            } catch (const DbError&) {
                // the list stays empty: a name can still be typed
            }
            auto* c = Ui::editableList(this, name.constData(), names);
            // Cleared so no employee is preselected from the list.
            c->setCurrentText(QString());
            if (f.maxLength > 0)
                c->lineEdit()->setMaxLength(f.maxLength);
            control = c;
            break;
        }
        case K::Text:
        case K::Shown: {
            auto* e = Ui::edit(this, name.constData());
            // Limit order: the field's own maxLength, else the table column's width, with -1 when
            // neither is known. No limit is set unless the result is positive.
            const int limit = f.maxLength > 0 ? f.maxLength : ColumnWidth(m_d.table, f.column, -1);
            if (limit > 0)
                e->setMaxLength(limit);
            control = e;
            break;
        }
        }
        // Only line edits get the fixed text. clear() skips fields that have one, so the text
        // stays in place.
        if (auto* e = qobject_cast<QLineEdit*>(control); e && !f.fixedText.isEmpty())
            e->setText(f.fixedText);
        control->setEnabled(!f.disabled);
        // The filter goes on every control and on a combo's inner line edit, because keys typed in
        // a combo arrive at that line edit.
        control->installEventFilter(this);
        if (auto* c = qobject_cast<QComboBox*>(control))
            c->lineEdit()->installEventFilter(this);
        // A lookup field rewrites its lookupTarget on each text change.
        if (f.lookup != PackDescription::Lookup::None)
            connect(qobject_cast<QLineEdit*>(control), &QLineEdit::textChanged, this,
                    [this, n = f.name] { Msg::guard([this, n] { lookUp(n); }); });
        m_controls.insert(f.name, control);
        panel->addRow(new QLabel(f.name + QStringLiteral("："), this), control);
    }
    // Holds the first key of the row last loaded; clear() empties it.
    keyEdit = Ui::edit(this, "keyEdit");
    keyEdit->hide();
    side()->addLayout(panel);
    if (!m_d.rowCountLabel.isEmpty()) {
        countLabel = Ui::named<QLabel>(this, "countLabel");
        side()->addWidget(countLabel);
        // the whole table's count, read again whenever the list's current row changes
        connect(suiDBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                [this] { Msg::guard([this] { showRowCount(); }); });
    }
    side()->addStretch(1);
}

void TPackScreen::buildSwitch()
{
    // Screens without a switch code get no switch box.
    if (m_d.switchCode.isEmpty())
        return;
    switchBox = Ui::named<QCheckBox>(this, "switchBox", QStringLiteral("启用"));
    switchBox->setChecked(true);
    switchBox->setEnabled(m_d.switchEnabled);
    side()->insertWidget(1, switchBox);
    try {
        // With no stored value the box stays checked as 启用 and nothing is written. Any stored
        // value other than "1" unchecks the box and is rewritten as "2".
        if (const std::optional<QString> v = PackRecords::readSwitch(DM->mainConnect, m_d.switchCode)) {
            const bool on = *v == QLatin1String("1");
            switchBox->setChecked(on);
            switchBox->setText(on ? QStringLiteral("启用") : QStringLiteral("暂停"));
            if (!on)
                PackRecords::writeSwitch(DM->mainConnect, m_d.switchCode, QStringLiteral("2"));
        }
    } catch (const DbError& e) {
        Msg::box(QStringLiteral("提示"), e.userMessage(), Msg::Ok, Msg::Icon::Error);
    }
    connect(switchBox, &QCheckBox::clicked, this, [this](bool on) {
        Msg::guard([this, on] {
            // A click stores "1" for on and "2" for off.
            PackRecords::writeSwitch(DM->mainConnect, m_d.switchCode, on ? QStringLiteral("1") : QStringLiteral("2"));
            switchBox->setText(on ? QStringLiteral("启用") : QStringLiteral("暂停"));
        });
    });
}

QLineEdit* TPackScreen::edit(const QString& name) const
{
    // A combo yields its inner line edit, so name lists read and write like text fields. A date
    // edit or the choice box yields null.
    QWidget* w = m_controls.value(name);
    if (auto* c = qobject_cast<QComboBox*>(w))
        return c->lineEdit();
    return qobject_cast<QLineEdit*>(w);
}

QDateEdit* TPackScreen::dateEdit(const QString& name) const
{
    return qobject_cast<QDateEdit*>(m_controls.value(name));
}

QMap<QString, QString> TPackScreen::typed() const
{
    QMap<QString, QString> t;
    for (const PackDescription::Field& f : m_d.fields) {
        // The choice is tested first, then dates (as Clock::dateText), then line edits. A field
        // with no matching control gets no entry.
        if (f.kind == K::Choice)
            t.insert(f.name, m_choice.value(QStringLiteral("W"))->isChecked() ? QStringLiteral("W") : QStringLiteral("P"));
        else if (QDateEdit* d = dateEdit(f.name))
            t.insert(f.name, Clock::dateText(d->date()));
        else if (QLineEdit* e = edit(f.name))
            t.insert(f.name, e->text());
    }
    return t;
}

void TPackScreen::setTyped(const QString& name, const QString& text)
{
    // Names that are not fields of the description are ignored.
    const PackDescription::Field* f = m_d.field(name);
    if (!f)
        return;
    if (f->kind == K::Choice) {
        // Any text other than "W" after trimming selects "P".
        m_choice.value(text.trimmed() == QLatin1String("W") ? QStringLiteral("W") : QStringLiteral("P"))->setChecked(true);
    } else if (QDateEdit* d = dateEdit(name)) {
        // Only yyyy-MM-dd is accepted; any other text leaves the shown date unchanged.
        const QDate date = QDate::fromString(text.trimmed(), QStringLiteral("yyyy-MM-dd"));
        if (date.isValid())
            d->setDate(date);
    } else if (auto* n = qobject_cast<TWNNumberEdit*>(m_controls.value(name))) {
        double v = 0;
        // A strictly parsed number is shown in the control's fixed form. Text that does not parse
        // is shown as given.
        n->setText(TWNNumberEdit::strictNumber(text, &v) ? n->fixedText(v) : text);
    } else if (QLineEdit* e = edit(name)) {
        e->setText(text);
    }
}

void TPackScreen::restoreListContext()
{
    // Writes the screen's own table, order field and columns back into the base's shared globals,
    // which other dialogs may have changed.
    CurTable = m_d.listSource;
    CurOrderField = m_d.key.value(0);
    FieldNames = m_names;
    FieldCaptions = m_captions;
}

void TPackScreen::openList(bool all)
{
    CurTable = m_d.listSource;
    CurOrderField = m_d.key.value(0);
    LoadFieldCaptions(m_d.listSource);
    m_names = FieldNames;
    m_captions = FieldCaptions;
    QString where;
    QVariantList params;
    // "where 1=2" returns no rows while the columns still load. Date-window screens list rows
    // whose 起始时间 is on or after the 起始时间 field and whose 结束时间 is on or before the 截止时间 field.
    if (m_d.startsEmpty && !all) {
        where = QStringLiteral(" where 1=2");
    } else if (m_d.dateWindow) {
        const QString from = Clock::dateText(dateEdit(QStringLiteral("起始时间"))->date());
        const QString to = Clock::dateText(dateEdit(QStringLiteral("截止时间"))->date());
        where = QStringLiteral(" where 起始时间>=? and 结束时间<=?");
        params = {from, to};
    }
    CurWhere = where;
    // Sorted by the first key, descending only once a refresh has set m_newestFirst. For example,
    // key 产品编号 gives " order by 产品编号 desc".
    const QString order = QStringLiteral(" order by ") + m_d.key.value(0) + (m_newestFirst ? QStringLiteral(" desc") : QString());
    // a failed opening has shown its message; the grid then shows the empty list
    static_cast<void>(QueryOpened(DM->qryOpenDs,
                                  QStringLiteral("select ") + CaptionedSelectList() + QStringLiteral(" from ") + m_d.listSource + where + order,
                                  params));
    // The grid holds this screen's rows again, so clickRow loads them.
    m_foreignList = false;
    reloadGrid();
    showRowCount();
}

void TPackScreen::showRowCount()
{
    if (countLabel)
        countLabel->setText(QStringLiteral("合计:") + QString::number(PackRecords::rowCount(DM->mainConnect, m_d.table))
                            + QStringLiteral("  条"));
}

void TPackScreen::reopenList()
{
    // Lists every row, even on startsEmpty screens.
    m_listAll = true;
    openList(true);
}

void TPackScreen::refresh()
{
    m_listAll = true;
    // Once set, m_newestFirst stays set for the rest of the screen's life; nothing here clears it.
    if (m_d.newestFirst)
        m_newestFirst = true;
    openList(true);
}

void TPackScreen::search()
{
    // FindDialog screens use the base's find on the screen's own list context.
    if (m_d.finder == PackDescription::Finder::FindDialog) {
        restoreListContext();
        find();
        return;
    }
    if (!PackScreenHooks::combinedQuery) {
        Msg::box(QStringLiteral("提示"), notProvided(QStringLiteral("组合查询")), Msg::Ok, Msg::Icon::Information);
        return;
    }
    // The context is restored even when the dialog returns nothing.
    const std::optional<QString> sql = PackScreenHooks::combinedQuery(this);
    // the query dialog leaves its own list context: the screen's commands keep to the screen's
    restoreListContext();
    if (!sql)
        return;
    // When the query fails to open, the grid and m_foreignList stay as they were.
    if (!QueryOpened(DM->qryOpenDs, *sql))
        return;
    m_foreignList = true;
    reloadGrid();
}

void TPackScreen::clickRow(int row)
{
    // Runs before any row check, so clicking any row, the query's rows included, disables the
    // lockedWhenLoaded field.
    if (!m_d.lockedWhenLoaded.isEmpty())
        lock(true);
    if (m_foreignList || row < 0 || row >= DM->qryOpenDs.recordCount())
        return; // the combined query's rows are not rows of this screen
    QStringList key;
    for (const QString& k : m_d.key) {
        // Key column path: name index in m_names, then its caption, then the dataset column. A key
        // hidden through 刷选 gives -1 and the user is asked to show it.
        const int i = int(m_names.indexOf(k));
        const int col = i < 0 ? -1 : DM->qryOpenDs.fieldIndex(m_captions.value(i));
        if (col < 0) {
            Msg::showMessage(QStringLiteral("列表中没有显示") + k + QStringLiteral("列，请在刷选中选中它。"));
            return;
        }
        key << DM->qryOpenDs.value(row, col).toString().trimmed();
    }
    // A row whose first key is blank loads nothing.
    if (key.value(0).isEmpty())
        return;
    // Nothing comes back when the row is gone from the table.
    const std::optional<PackRecords::Row> r = PackRecords(DM->mainConnect, m_d).load(key);
    if (!r) {
        Msg::box(QStringLiteral("提示"), QStringLiteral("该记录已被删除，请刷新后再试"), Msg::Ok, Msg::Icon::Information);
        return;
    }
    // in the fields' order: a looked-up name is loaded after its code
    for (const PackDescription::Field& f : m_d.fields)
        if (r->values.contains(f.name))
            setTyped(f.name, r->values.value(f.name));
    // The key comes from the loaded record, not from the grid text, and save and remove use it.
    m_loadedKey = r->key;
    keyEdit->setText(r->key.value(0));
}

void TPackScreen::clear(const QStringList& which)
{
    // "*" clears every field. Fields with fixed text and the choice are always kept.
    const bool every = which.contains(QStringLiteral("*"));
    for (const PackDescription::Field& f : m_d.fields) {
        if (!(every || which.contains(f.name)) || !f.fixedText.isEmpty() || f.kind == K::Choice)
            continue;
        if (auto* c = qobject_cast<QComboBox*>(m_controls.value(f.name)))
            c->setCurrentText(QString());
        else if (QLineEdit* e = edit(f.name))
            e->clear();
    }
    // Date fields go back to today whatever `which` holds.
    for (const PackDescription::Field& f : m_d.fields)
        if (QDateEdit* d = dateEdit(f.name))
            d->setDate(Clock::today());
    // With no loaded key, the next save stores a new row.
    m_loadedKey.clear();
    keyEdit->clear();
}

void TPackScreen::lock(bool on)
{
    // An empty or unknown field name finds no control, so nothing changes.
    if (QWidget* w = m_controls.value(m_d.lockedWhenLoaded))
        w->setEnabled(!on);
}

void TPackScreen::add()
{
    clear(m_d.addClears);
    lock(false);
    focus(m_d.addFocus);
}

void TPackScreen::focus(const QString& name)
{
    if (QWidget* w = m_controls.value(name))
        w->setFocus();
}

void TPackScreen::warn(const QString& text, const QString& focusField)
{
    Msg::box(QStringLiteral("提示"), text, Msg::Yes, Msg::Icon::Warning);
    focus(focusField);
}

bool TPackScreen::save()
{
    // Refused only when 截止时间 is earlier than 起始时间; equal dates pass.
    if (m_d.dateWindow && dateEdit(QStringLiteral("截止时间"))->date() < dateEdit(QStringLiteral("起始时间"))->date()) {
        Msg::box(QString(), QStringLiteral("请注意起始时间不能大于截止时间！"), Msg::Ok, Msg::Icon::Error);
        focus(QStringLiteral("起始时间"));
        return false;
    }
    const PackRecords::Outcome o =
        PackRecords(DM->mainConnect, m_d).save(typed(), m_loadedKey, CurOpNo, Clock::today());
    if (!o.ok) {
        // the typed values stay on the screen
        if (!o.focus.isEmpty())
            warn(o.message, o.focus);
        else
            Msg::box(QStringLiteral("提示"), o.message, Msg::Ok, Msg::Icon::Error);
        return false;
    }
    // On success the typed values stay; the scan flows call add() afterwards to reset the form.
    reopenList();
    return true;
}

void TPackScreen::remove()
{
    // With nothing loaded, the description's noRowMessage is shown instead of deleting.
    if (m_loadedKey.value(0).trimmed().isEmpty()) {
        Msg::box(QStringLiteral("提示"), m_d.noRowMessage, Msg::Yes, Msg::Icon::Information);
        return;
    }
    // The question names the deleteNameField's typed text, or the first key when no such field is
    // set.
    const QString name = m_d.deleteNameField.isEmpty() ? m_loadedKey.value(0) : typed().value(m_d.deleteNameField);
    if (Msg::box(QStringLiteral("提示"), QStringLiteral("您确定要删除“") + name + m_d.questionSuffix, Msg::Yes | Msg::No,
                 Msg::Icon::Question)
        == Msg::No)
        return;
    // An empty string means the row was removed; any other text is the message shown.
    const QString error = PackRecords(DM->mainConnect, m_d).remove(m_loadedKey);
    if (!error.isEmpty()) {
        Msg::box(QStringLiteral("提示"), error, Msg::Ok, Msg::Icon::Error);
        return;
    }
    // The list is reopened before the fields are cleared, and the lock is released.
    reopenList();
    clear(m_d.deleteClears);
    lock(false);
}

void TPackScreen::lookUp(const QString& name)
{
    // Expects `name` to be a lookup field. A missing lookupTarget control leaves it without
    // effect.
    const PackDescription::Field* f = m_d.field(name);
    QLineEdit* target = edit(f->lookupTarget);
    if (!target)
        return;
    const QString code = edit(name)->text().trimmed();
    // Product lookups fill a product name; every other lookup fills an employee name.
    target->setText(f->lookup == PackDescription::Lookup::Product ? GetProductName(code) : GetEmployeeName(code));
}

bool TPackScreen::takeLabel(const QString& name, bool always)
{
    QLineEdit* e = edit(name);
    // `always` accepts any label in short form, otherwise only a stored one. When neither gives a
    // result, the text stays and focus returns to the field.
    const std::optional<QString> kept = always ? BoxLabel::shortForm(e->text()) : BoxLabel::stored(e->text());
    if (!kept) {
        warn(name + QStringLiteral("扫描输入错，请重新输入!"), name);
        return false;
    }
    e->setText(*kept);
    return true;
}

void TPackScreen::enterIn(const QString& name)
{
    const PackDescription::Field* f = m_d.field(name);
    if (!f)
        return;
    QLineEdit* e = edit(name);
    // Trimmed before lookUp or takeLabel rewrite the field.
    const QString text = e ? e->text().trimmed() : QString();
    if (f->lookup != PackDescription::Lookup::None)
        lookUp(name);
    // This branch always returns, so enterNext is skipped. Any failed step leaves the form as it
    // is.
    if (m_d.hook == Hook::Sweep && name == QStringLiteral("标准箱箱号")) {
        // a scan pair is complete: stored, then the screen is ready for the next box
        if (!text.isEmpty() && takeLabel(name, true) && save())
            add();
        return;
    }
    if (m_d.hook == Hook::Recheck && name == QStringLiteral("箱号")) {
        // A bad label stops here; a good one continues to the Enter order.
        if (!takeLabel(name, false))
            return;
    }
    // Stores the pair and resets the form without moving focus through enterNext.
    if (m_d.hook == Hook::Recheck && name == QStringLiteral("产品编码")) {
        if (!text.isEmpty() && save())
            add();
        return;
    }
    if (m_d.hook == Hook::BoxNumber && name == QStringLiteral("周转箱编号")) {
        // Empty text or "0" passes without a label check; anything else must be a stored label.
        if (!text.isEmpty() && text != QLatin1String("0") && !takeLabel(name, false))
            return;
    }
    // Fields not named in enterNext keep the focus.
    if (m_d.enterNext.contains(name))
        focus(m_d.enterNext.value(name));
}

bool TPackScreen::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        // a whole-number field takes digits, backspace and Enter; any other character is said so
        const QString typedText = static_cast<QKeyEvent*>(e)->text();
        // A combo's inner line edit is not in m_controls, so no field is found for it;
        // whole-number fields are plain line edits.
        const PackDescription::Field* f = m_d.field(m_controls.key(qobject_cast<QWidget*>(o)));
        // Typing "a" in a whole-number field warns and swallows the key. Digits pass, and
        // backspace has non-printable text, so it passes too.
        if (f && f->kind == K::Whole && !typedText.isEmpty() && typedText.at(0).isPrint() && !typedText.at(0).isDigit()) {
            Msg::guard([] { Msg::box(QStringLiteral("提示"), QStringLiteral("此处只能输入数字"), Msg::Ok, Msg::Icon::Warning); });
            return true;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            QObject* owner = o;
            // Enter in a combo's line edit is credited to the combo, since m_controls holds the
            // combo.
            if (auto* le = qobject_cast<QLineEdit*>(o); le && qobject_cast<QComboBox*>(le->parent()))
                owner = le->parent();
            if (const QString name = m_controls.key(qobject_cast<QWidget*>(owner)); !name.isEmpty()) {
                Msg::guard([this, name] { enterIn(name); });
                // Enter is consumed so the base does not act on it as well.
                return true;
            }
        }
    }
    return TListScreen::eventFilter(o, e);
}

void TPackScreen::keyPressEvent(QKeyEvent* e)
{
    // When EnterKeepsFormOpen takes the key, the base never sees it.
    if (EnterKeepsFormOpen(this, e))
        return;
    TListScreen::keyPressEvent(e);
}

void TPackScreen::showEvent(QShowEvent* e)
{
    TListScreen::showEvent(e);
    // Initial focus is set on the first show only.
    if (!m_shownOnce) {
        m_shownOnce = true;
        focus(m_d.showFocus);
    }
}

bool OpenPackScreen(const QString& formClass, QWidget* parent)
{
    const PackDescription* d = PackDescriptions::byFormClass(formClass);
    if (!d)
        return false;
    // The screen is a local object, so it is destroyed when this function returns.
    TPackScreen screen(*d, parent);
    Modal::exec(screen);
    return true;
}

void ConnectPackScreenCommands(TFrmMain& main)
{
    for (const PackDescription& d : PackDescriptions::all()) {
        // Each command captures the form class by value and looks the description up again when
        // run.
        main.setCommand(d.formClass, [&main, form = d.formClass] { OpenPackScreen(form, &main); });
        // Every screen is listed under the 包装线 group.
        main.listCommand(d.formClass, d.caption, QStringLiteral("包装线"));
    }
}
