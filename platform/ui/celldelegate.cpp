/*
 * Formats cell values as text that does not depend on the locale, and edits number cells as plain
 * text. displayText and setEditorData both go through text, so an editor starts with exactly what
 * the list shows. setEditorData stores that text on the editor, and setModelData compares against
 * it: an unchanged cell is left alone, and otherwise the typed text becomes a number or an empty
 * value before it goes to the model. Other cells keep the standard delegate's behaviour.
 */
#include "platform/ui/celldelegate.h"

#include "platform/base/msg.h"
#include "platform/base/numtext.h"

#include <QDate>
#include <QDateTime>
#include <QLineEdit>

namespace {
// The text an editor was given: the value stays as stored unless the operator changes it.
constexpr char kShownText[] = "cellShownText";
}

bool CellDelegate::isNumber(const QVariant& value)
{
    // A null number, such as an empty stored value, does not count as a number, so its cell gets
    // the base class's editor instead of the line edit.
    if (value.isNull())
        return false;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

QString CellDelegate::text(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return QString();
    switch (value.typeId()) {
    case QMetaType::Double:
        return NumText::shortest(value.toDouble());
    case QMetaType::Float:
        return NumText::shortest(NumText::decimalValue(value.toFloat()));
    case QMetaType::QDateTime:
        // Fixed formats keep dates the same whatever the machine's language.
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    default:
        // whole numbers in plain digits (no group separators), texts as they are
        return value.toString();
    }
}

QString CellDelegate::displayText(const QVariant& value, const QLocale& locale) const
{
    if (value.isNull())
        return QString(); // an empty value of a number column is empty, not "0"
    // Numbers and dates go through text and ignore the locale; everything else keeps the base
    // class's formatting.
    if (isNumber(value) || value.typeId() == QMetaType::QDateTime || value.typeId() == QMetaType::QDate)
        return text(value);
    return QStyledItemDelegate::displayText(value, locale);
}

QWidget* CellDelegate::lineEditor(QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setFrame(false);
    return e;
}

QWidget* CellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The cell's stored type, read through EditRole, picks the editor, so number cells get a line
    // edit instead of the spin box the standard editor factory gives numbers.
    if (isNumber(index.data(Qt::EditRole)))
        return lineEditor(parent);
    return QStyledItemDelegate::createEditor(parent, option, index);
}

void CellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    // Any line edit, the base class's editor for text cells included, is filled through text;
    // other editors are left to the base class.
    auto* e = qobject_cast<QLineEdit*>(editor);
    if (!e) {
        QStyledItemDelegate::setEditorData(editor, index);
        return;
    }
    const QString shown = text(index.data(Qt::EditRole));
    e->setText(shown);
    // The text is kept on the editor itself because setModelData receives only the widget and must
    // tell whether the operator changed it.
    e->setProperty(kShownText, shown);
}

void CellDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    auto* e = qobject_cast<QLineEdit*>(editor);
    if (!e) {
        QStyledItemDelegate::setModelData(editor, model, index);
        return;
    }
    const QString typed = e->text();
    // setData is not called at all, so a number whose shown text is shorter than its stored value
    // keeps its exact value, and the model sees no change.
    if (typed == e->property(kShownText).toString())
        return; // untouched: the value stays exactly as stored
    QVariant value = typed;
    bool refused = false;
    // Only number cells are converted; text cells get the typed string. Blank input gives a null
    // value, so "  " empties the cell, while "12a" is refused.
    if (isNumber(index.data(Qt::EditRole))) {
        if (typed.trimmed().isEmpty()) {
            value = QVariant();
        } else {
            bool ok = false;
            const double d = NumText::toFloat(typed, &ok);
            refused = !ok;
            value = d;
        }
    }
    // A text that is no number and a value the model rejects get the same warning, naming the
    // column header and the typed text. When the text is refused, setData is never called.
    if (refused || !model->setData(index, value))
        Msg::box(QStringLiteral("提示"),
                 model->headerData(index.column(), Qt::Horizontal).toString() + QStringLiteral("必须是数字：") + typed, Msg::Ok,
                 Msg::Icon::Warning);
}
