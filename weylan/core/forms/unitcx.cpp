/*
 * Lookup picker over the table named by PickTable, shown through a CaptionedTableModel on
 * DM->mainConnect. open, run from the constructor, takes the shown columns from ColumnOrder, loads
 * them with PickExtraClause and makes the code column the key for writing rows back. The three
 * edits jump to the first row matching code, name or mnemonic as the operator types. choose hands
 * the current row to ChoosePickRow, and on close stores PickResult and PickAmount and accepts.
 * Insert switches the grid into cell-editing mode; a successful save switches it back. In
 * read-only mode Enter in the grid chooses.
 */
#include "weylan/core/forms/unitcx.h"

#include "platform/base/msg.h"
#include "platform/db/captionedtablemodel.h"
#include "platform/db/dberror.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/entertotab.h"
#include "platform/ui/named.h"
#include "weylan/core/listfind.h"
#include "weylan/core/mdpublic.h"
#include "weylan/core/pickchoice.h"
#include "weylan/core/unitdm.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QAbstractItemDelegate>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {
void showDbError(const DbError& e)
{
    // a refusal says itself; a lost or silent server is said in the data layer's words
    Msg::box(QStringLiteral("提示"), e.failure() == DbFailure::Refused ? e.message() : e.userMessage(), Msg::Ok,
             Msg::Icon::Error);
}
}

Tfmunitcx::Tfmunitcx(QWidget* parent)
    : QDialog(parent), m_model(new CaptionedTableModel(&DM->mainConnect, this))
{
    setObjectName(QStringLiteral("fmunitcx"));
    setWindowTitle(QStringLiteral("查询"));
    resize(720, 480);

    suiDBGrid1 = Ui::named<DataGrid>(this, "suiDBGrid1");
    suiDBGrid1->setAlternatingRowColors(false);
    suiDBGrid1->setModel(m_model);
    suiDBGrid1->verticalHeader()->setDefaultSectionSize(22);
    suiDBGrid1->setStyleSheet(QStringLiteral("QTableView::item:selected { background: yellow; color: black; }"));
    // The picker starts read-only with whole-row selection.
    setRowSelection(false);

    suiEdit1 = Ui::edit(this, "suiEdit1");
    // The code search edit takes at most 10 characters.
    suiEdit1->setMaxLength(10);
    suiEdit4 = Ui::edit(this, "suiEdit4");
    suiEdit2 = Ui::edit(this, "suiEdit2");
    m_codeLabel = new QLabel(this);
    m_nameLabel = new QLabel(this);
    m_mnemonicLabel = new QLabel(this);

    suiButton1 = Ui::button(this, "suiButton1", QStringLiteral("确定"));
    suiButton2 = Ui::button(this, "suiButton2", QStringLiteral("关闭"));
    suiButton3 = Ui::button(this, "suiButton3", QStringLiteral("查找"));
    // The search button is hidden because searching already runs on each edit and on Enter.
    suiButton3->hide();
    suiButton4 = Ui::button(this, "suiButton4", QStringLiteral("清除"));
    suiButton5 = Ui::button(this, "suiButton5", QStringLiteral("插入"));
    suiButton6 = Ui::button(this, "suiButton6", QStringLiteral("保存"));
    suiButton7 = Ui::button(this, "suiButton7", QStringLiteral("删除"));
    for (QPushButton* b : {suiButton1, suiButton2, suiButton3, suiButton4, suiButton5, suiButton6, suiButton7})
        b->setAutoDefault(false); // Enter in a search edit searches, it does not choose

    auto* searchGrid = new QGridLayout;
    searchGrid->addWidget(new QLabel(QStringLiteral("请输入查询条件："), this), 0, 0, 1, 2);
    searchGrid->addWidget(m_codeLabel, 1, 0);
    searchGrid->addWidget(suiEdit1, 1, 1);
    searchGrid->addWidget(m_nameLabel, 2, 0);
    searchGrid->addWidget(suiEdit4, 2, 1);
    searchGrid->addWidget(m_mnemonicLabel, 3, 0);
    searchGrid->addWidget(suiEdit2, 3, 1);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {suiButton1, suiButton4, suiButton5, suiButton6, suiButton7, suiButton3, suiButton2})
        buttons->addWidget(b);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(suiDBGrid1, 1);
    lay->addLayout(searchGrid);
    lay->addLayout(buttons);

    for (QLineEdit* e : {suiEdit1, suiEdit4, suiEdit2}) {
        // textEdited fires only on typing, so the clear button's clear() calls start no search.
        connect(e, &QLineEdit::textEdited, this, [this, e] { search(e); });
        connect(e, &QLineEdit::returnPressed, this, [this, e] { search(e); });
    }
    connect(suiButton1, &QPushButton::clicked, this, [this] { Msg::guard([this] { choose(); }); });
    connect(suiButton2, &QPushButton::clicked, this, &QDialog::reject);
    // Clearing only empties the three edits; the selected row stays.
    connect(suiButton4, &QPushButton::clicked, this, [this] {
        suiEdit1->clear();
        suiEdit4->clear();
        suiEdit2->clear();
    });
    connect(suiButton5, &QPushButton::clicked, this, [this] { Msg::guard([this] { insertRow(); }); });
    connect(suiButton6, &QPushButton::clicked, this, [this] { Msg::guard([this] { saveRow(); }); });
    connect(suiButton7, &QPushButton::clicked, this, [this] { Msg::guard([this] { deleteRow(); }); });
    connect(suiDBGrid1, &QTableView::doubleClicked, this, [this] { Msg::guard([this] { choose(); }); });
    // The filter catches Enter in the grid; see eventFilter.
    suiDBGrid1->installEventFilter(this);

    // Runs in the constructor, so PickTable and the other Pick… globals must be set before the
    // picker is created.
    open();
}

void Tfmunitcx::open()
{
    m_codeLabel->setText(PickCodeField);
    m_nameLabel->setText(PickNameField);
    m_mnemonicLabel->setText(PickMnemonicField);
    QVector<CaptionedTableModel::Column> columns;
    try {
        // Only the columns marked shown are kept, in ColumnOrder's order; a failed read returns
        // before load, so the model stays unloaded.
        for (const ColumnOrder::Row& r : ColumnOrder(DM->mainConnect, PickTable).rows())
            if (r.shown)
                columns.append({r.column, r.caption});
    } catch (const DbError& e) {
        showDbError(e);
        return;
    }
    try {
        m_model->load(PickTable, columns, PickExtraClause);
    } catch (const DbError& e) {
        showDbError(e);
        return;
    }
    // Dictionary columns that the table lacks are left out of the grid and only logged, not shown
    // to the operator.
    if (!m_model->droppedColumns().isEmpty())
        WriteErrorLog(QStringLiteral("字段字典中的列不是数据表 ") + PickTable + QStringLiteral(" 的列：")
                          + m_model->droppedColumns().join(QStringLiteral(", ")),
                      QStringLiteral("Tfmunitcx->FormCreate"), QStringLiteral("这些列没有显示"));
    // rows are written back by their code column
    const int code = m_model->columnOf(PickCodeField);
    // When the code field is not among the loaded columns, no key column is set.
    if (code >= 0)
        m_model->setKeyColumns({m_model->columns()[code].name});
    if (m_model->rowCount() > 0)
        suiDBGrid1->selectRow(0);
}

int Tfmunitcx::currentRow() const
{
    const QModelIndex i = suiDBGrid1->currentIndex();
    // With no valid current index it falls back to row 0 when rows exist and to -1 when the model
    // is empty; for example, three rows and no current cell give 0.
    return i.isValid() ? i.row() : (m_model->rowCount() > 0 ? 0 : -1);
}

void Tfmunitcx::setRowSelection(bool editing)
{
    // Editing true makes cells editable, selects single cells and lets any trigger start an edit;
    // false gives read-only whole-row selection, which eventFilter also reads through editable().
    m_model->setEditable(editing);
    suiDBGrid1->setSelectionBehavior(editing ? QAbstractItemView::SelectItems : QAbstractItemView::SelectRows);
    suiDBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    suiDBGrid1->setEditTriggers(editing ? QAbstractItemView::AllEditTriggers : QAbstractItemView::NoEditTriggers);
}

void Tfmunitcx::search(QLineEdit* edit)
{
    // Maps the edit to its field: suiEdit1 to code, suiEdit4 to name and any other to mnemonic; an
    // empty field name means there is nothing to search.
    QString field = edit == suiEdit1 ? PickCodeField : edit == suiEdit4 ? PickNameField : PickMnemonicField;
    if (field.isEmpty())
        return;
    const int row = m_model->findRow(m_model->columnOf(field), edit->text());
    // No match leaves the selection where it was.
    if (row >= 0)
        suiDBGrid1->selectRow(row);
}

void Tfmunitcx::choose()
{
    const int row = currentRow();
    if (row < 0 || m_model->rowCount() == 0)
        return;
    // The callback reads a value of the chosen row by caption and throws DatasetError for a
    // caption the model does not have.
    const PickChoice c = ChoosePickRow(PickTable, PickNameField, [this, row](const QString& caption) {
        const int col = m_model->columnOf(caption);
        if (col < 0)
            throw DatasetError(QStringLiteral("没有列 ") + caption);
        return m_model->value(row, col);
    });
    // Any message clears PickResult and is shown, whether or not the picker then closes.
    if (!c.message.isEmpty()) {
        PickResult.clear();
        Msg::showMessage(c.message);
    }
    // When ChoosePickRow does not ask to close, the picker stays open for another choice.
    if (!c.close)
        return;
    PickResult = c.result;
    // PickAmount is overwritten only when an amount came back; otherwise it keeps its earlier
    // value.
    if (c.amount)
        PickAmount = *c.amount;
    accept();
}

void Tfmunitcx::insertRow()
{
    setRowSelection(true);
    const int row = m_model->appendRow();
    suiDBGrid1->setCurrentIndex(m_model->index(row, 0));
    // The new row becomes current and editing opens in its first column.
    suiDBGrid1->edit(m_model->index(row, 0));
}

void Tfmunitcx::saveRow()
{
    // the cell being typed in is taken over first
    if (QWidget* editor = suiDBGrid1->indexWidget(suiDBGrid1->currentIndex())) {
        emit suiDBGrid1->itemDelegate()->commitData(editor);
        emit suiDBGrid1->itemDelegate()->closeEditor(editor);
    }
    suiDBGrid1->setFocus();
    // The row is remembered before saving so it can be selected again afterwards.
    const int row = currentRow();
    try {
        // Dirty rows are saved in row order; an error stops the loop, and later dirty rows are not
        // saved.
        for (int r = 0; r < m_model->rowCount(); ++r)
            if (m_model->isDirty(r))
                m_model->saveRow(r);
    } catch (const DbError& e) {
        showDbError(e); // the typed values stay in the grid
        return;
    }
    // The grid returns to read-only mode only after every dirty row was saved.
    setRowSelection(false);
    if (row >= 0)
        suiDBGrid1->selectRow(row);
}

void Tfmunitcx::deleteRow()
{
    // Because currentRow falls back to row 0, deleting with no current cell removes the first row.
    const int row = currentRow();
    if (row < 0)
        return;
    try {
        m_model->deleteRow(row);
    } catch (const DbError& e) {
        showDbError(e);
    }
}

void Tfmunitcx::keyPressEvent(QKeyEvent* e)
{
    // EnterToTab is tried only when no widget in the dialog has focus; otherwise the key gets
    // normal dialog handling.
    if (!focusWidget() && EnterToTab(this, e))
        return;
    QDialog::keyPressEvent(e);
}

bool Tfmunitcx::eventFilter(QObject* o, QEvent* e)
{
    // Return or Enter on the grid chooses and is consumed only while the model is read-only; in
    // editing mode the key passes on to the cell editor.
    if (o == suiDBGrid1 && e->type() == QEvent::KeyPress && !m_model->editable()) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Msg::guard([this] { choose(); });
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}
