/*
 * Wires the weighing screen's look-ups onto controls the screen already built: drop-down lists
 * filled from SQL, picker buttons that open the Tfmunitcx picker modally, and Enter that either
 * looks a typed value up by mnemonic or jumps to the next field. The constructor binds each
 * control named in the FieldLookups tables into m_controls once, connects the picker buttons and
 * installs itself as event filter on the Enter fields. Later calls resolve names only through that
 * map. The picker is driven through globals (PickTable, PickResult and the rest), which pick sets
 * before the dialog and clears after reading.
 */
#include "weylan/weighing/forms/lookupfields.h"

#include "platform/base/msg.h"
#include "platform/db/captionedtablemodel.h"
#include "platform/db/dberror.h"
#include "platform/ui/modal.h"
#include "weylan/core/forms/unitcx.h"
#include "weylan/core/mdpublic.h"
#include "weylan/core/unitdm.h"
#include "weylan/weighing/forms/boundcontrol.h"
#include "weylan/weighing/forms/weight_check_bf.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableView>

using namespace FieldLookups;

namespace {
// The picked row's piece weight, "" when the picker does not show that column.
QString pickedPieceWeight(const Tfmunitcx& picker)
{
    // Uses the grid's current row, or row 0 when nothing is current; the row < rowCount test makes
    // an empty result return "".
    const CaptionedTableModel* m = picker.model();
    const QModelIndex at = picker.suiDBGrid1->currentIndex();
    const int row = at.isValid() ? at.row() : 0;
    const QVector<CaptionedTableModel::Column> columns = m->columns();
    for (int c = 0; c < columns.size(); ++c)
        if (row < m->rowCount() && columns[c].name.compare(QStringLiteral("单件重量"), Qt::CaseInsensitive) == 0)
            return m->value(row, c).toString();
    return {};
}
}

LookupFields::LookupFields(Tfmweight_check_bf& screen)
    : QObject(&screen), m_screen(screen), m_query(DM ? &DM->mainConnect : nullptr, QStringLiteral("ADOQuery3"))
{
    // Empty names and names already bound are skipped, so a control named by several tables is
    // looked up only once.
    auto bind = [this](const QString& name) {
        if (!name.isEmpty() && !m_controls.contains(name))
            m_controls.insert(name, boundControl<QWidget>(m_screen, name));
    };
    for (const ComboList& l : comboLists())
        bind(l.field);
    for (const PickerButton& b : pickerButtons()) {
        bind(b.button);
        bind(b.field);
        bind(fieldOfColumn(b.next));
    }
    for (const EnterLookup& f : enterLookups()) {
        bind(f.field);
        bind(f.button);
    }
    for (const EnterMove& f : enterMoves())
        bind(f.field);
    for (const QString& column : targetColumns())
        bind(fieldOfColumn(column));
    for (const PickerButton& b : pickerButtons())
        if (auto* button = qobject_cast<QAbstractButton*>(control(b.button)))
            connect(button, &QAbstractButton::clicked, this, [this, &b] { Msg::guard([&] { pick(b); }); });
    auto watch = [this](QWidget* w) {
        if (!w)
            return;
        w->installEventFilter(this);
        // An editable combo box delivers key presses to its line edit, so the filter goes there as
        // well; eventFilter maps the edit back to its box.
        if (auto* box = qobject_cast<QComboBox*>(w); box && box->lineEdit())
            box->lineEdit()->installEventFilter(this);
    };
    for (const EnterLookup& f : enterLookups())
        watch(control(f.field));
    for (const EnterMove& f : enterMoves())
        watch(control(f.field));
}

QWidget* LookupFields::control(const QString& name) const
{
    return m_controls.value(name);
}

void LookupFields::fillList(QComboBox* box, const QString& sql, const QString& column, bool trimmed)
{
    if (!box)
        return;
    // The shown text is restored at the end, also when the statement fails or returns no rows.
    const QString kept = box->currentText();
    box->clear();
    if (Dataset* d = SelectInfo(sql)) {
        try {
            // An error while reading is logged; rows added before it stay in the list, and the
            // dataset is closed either way.
            for (d->first(); !d->eof(); d->next()) {
                const QString v = d->fieldByName(column).asString();
                box->addItem(trimmed ? v.trimmed() : v);
            }
        } catch (const DbError& e) {
            WriteErrorLog(e.message(), QStringLiteral("FillLookupCombos"), sql);
        }
        d->close();
    }
    box->setEditText(kept);
}

void LookupFields::fillLists()
{
    for (const ComboList& l : comboLists())
        fillList(qobject_cast<QComboBox*>(control(l.field)), QString::fromUtf8(l.sql), QString::fromUtf8(l.column), l.trimmed);
}

void LookupFields::pick(const PickerButton& b)
{
    // The picker reads its table and columns from these globals; PickResult is cleared first, so a
    // picker closed without a choice leaves it empty.
    PickCodeField = QString::fromUtf8(b.code);
    PickNameField = QString::fromUtf8(b.name);
    PickMnemonicField = QString::fromUtf8(b.mnemonic);
    PickTable = QString::fromUtf8(b.table);
    PickExtraClause.clear();
    PickResult.clear();
    TranslatePickerColumns();
    Tfmunitcx picker(&m_screen);
    Modal::exec(picker);
    // Read and cleared at once, so a later picker never sees this value.
    const QString picked = PickResult;
    PickResult.clear();
    if (!picked.isEmpty()) {
        QString value;
        switch (b.fill) {
        case PickFill::Whole: value = picked; break;
        case PickFill::Trimmed: value = picked.trimmed(); break;
        case PickFill::BeforeSlash: value = goodsNameOfPick(picked); break;
        case PickFill::PieceWeight: value = pieceWeightOfPick(picked, pickedPieceWeight(picker)); break;
        }
        const QString& field = b.field;
        // An empty piece weight writes nothing and keeps the field; the other fill modes write
        // their value even when trimming or cutting at the slash leaves it empty.
        if (!value.isEmpty() || b.fill != PickFill::PieceWeight) {
            m_screen.setFieldText(field, value);
            // a picked value counts as typed: the weights and pieces follow it
            if (auto* edit = qobject_cast<QLineEdit*>(control(b.field)))
                emit edit->textEdited(value);
        }
    }
    // The jump happens whether or not a value was picked.
    FocusNextField(b.next);
}

bool LookupFields::enterInLookup(const EnterLookup& f)
{
    // Without mnemonic input set to "1" this returns false, and eventFilter lets the Enter pass on
    // to the field.
    if (m_screen.state().MnemonicInput.trimmed() != QLatin1String("1"))
        return false;
    const QString& field = f.field;
    const QString typed = m_screen.fieldText(field);
    // The typed text is offered twice: once beside the code column and once beside the mnemonic
    // column.
    const Match m = LookupByMnemonic(m_query, QString::fromUtf8(f.table), QString::fromUtf8(f.code),
                                     QString::fromUtf8(f.name), typed, QString::fromUtf8(f.mnemonic), typed);
    // A failed look-up consumes the Enter without moving the focus.
    if (m.kind == Match::Failed)
        return true;
    if (m.kind == Match::Several) {
        // the picker chooses among them; a field without a visible picker keeps what was typed
        auto* button = control(f.button);
        const PickerButton* picker = nullptr;
        // When several picker entries share the button, the last one wins.
        for (const PickerButton& b : pickerButtons())
            if (b.button == f.button)
                picker = &b;
        if (picker && button && button->isVisibleTo(&m_screen)) {
            // The field is emptied before the picker opens, so closing the picker without a choice
            // leaves it empty.
            m_screen.setFieldText(field, QString());
            Msg::guard([&] { pick(*picker); });
            return true;
        }
    }
    // A single match, or several with no visible picker, moves on to the next field.
    FocusNextField(f.next);
    return true;
}

void LookupFields::FocusNextField(const QString& column)
{
    // The next column comes from m_query; when no field maps to it, nothing happens.
    const QString target = fieldOfColumn(nextColumn(m_query, column));
    if (target.isEmpty())
        return;
    QWidget* w = m_controls.value(target);
    // A target hidden on the screen is not focused.
    if (w && w->isVisibleTo(&m_screen))
        w->setFocus(Qt::OtherFocusReason);
}

bool LookupFields::eventFilter(QObject* watched, QEvent* event)
{
    // Only Return and Enter key presses are handled; every other event passes on untouched.
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    // the line edit of a combo box stands for its box
    QObject* field = watched;
    if (auto* edit = qobject_cast<QLineEdit*>(watched); edit && qobject_cast<QComboBox*>(edit->parent()))
        field = edit->parent();
    const QString name = field->objectName();
    for (const EnterLookup& f : enterLookups())
        if (name == f.field) {
            bool acted = false;
            // acted stays false unless enterInLookup returns true, in which case the key is
            // consumed; otherwise it reaches the field.
            Msg::guard([&] { acted = enterInLookup(f); });
            return acted;
        }
    for (const EnterMove& f : enterMoves())
        if (name == f.field) {
            // A move field consumes its Enter every time.
            Msg::guard([&] { FocusNextField(f.column); });
            return true;
        }
    return false;
}
