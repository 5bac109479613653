#pragma once
#include <QStyledItemDelegate>

// How a list shows and edits its cells. A number shows as it is stored, whatever the machine's
// language: a whole number with all its digits, any other as the shortest text of up to 15
// significant digits ("12390.23", "1234567.89"; never "12390.2", "1.23457e+06" or "12,390.23").
// A date shows as "yyyy-MM-dd", a date and time as "yyyy-MM-dd HH:mm:ss"; a text as it is; an
// empty value of any column as nothing.
// A number cell is edited as that text in a line edit, never in a spin box that would round it:
// an editor left untouched changes nothing, a typed number is handed to the model as a number,
// an empty one as empty, and a text that is no number is refused with a word.
class CellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The text of a cell's value as a list shows it.
    static QString text(const QVariant& value);
    // Whether a value is a number (of any width).
    static bool isNumber(const QVariant& value);

    QString displayText(const QVariant& value, const QLocale& locale) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

protected:
    // A plain line edit for the cell (subclasses that edit every cell as text use it).
    static QWidget* lineEditor(QWidget* parent);
};
