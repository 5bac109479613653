/*
 * Edits and runs the combined query. The condition grid is filled with today's finished tickets,
 * or from t_zhcx_t on 刷新/调入条件, and it is edited through ConditionDelegate. A date-time picker is
 * laid over the value cell of date fields. On 开始查询 the rows are built into a statement with the
 * dictionary columns and stored, and the statement is kept for statement() and set in LastQuerySql
 * with QueryActive. The dialog then accepts. placePicker and pickerChanged share m_placing, so the
 * picker's own repositioning never writes back into the grid.
 */
#include "weylan/packaging/commands/forms/zhcx.h"

#include "platform/base/clock.h"
#include "platform/base/msg.h"
#include "platform/db/dataset.h"
#include "platform/db/dbconnection.h"
#include "platform/ui/entertotab.h"
#include "platform/ui/modal.h"
#include "platform/ui/named.h"
#include "platform/ui/toolrow.h"
#include "weylan/core/mdpublic.h"
#include "weylan/core/unitdm.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const QString kAnd = QStringLiteral("并且");
const QString kOr = QStringLiteral("或者");
const QString kDateTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// A field counts as a date or time only by its caption containing 时间 or 日期; this is what decides
// whether the picker appears.
bool isDateCaption(const QString& caption)
{
    return caption.contains(QStringLiteral("时间")) || caption.contains(QStringLiteral("日期"));
}

bool isDoneCaption(const QString& caption)
{
    return caption.contains(QStringLiteral("完成"));
}

// The cells' editors: lists for relation, field and comparison; "是"/"否" offered for the value of
// a field whose caption speaks of 完成, free text otherwise.
class ConditionDelegate : public QStyledItemDelegate {
public:
    ConditionDelegate(const QStringList& captions, QObject* parent)
        : QStyledItemDelegate(parent), m_captions(captions) {}

    // The editor is chosen by column. Relation, field and comparison get fixed, non-editable
    // lists. The value column gets an editable 是/否 list only when the row's field caption contains
    // 完成, and otherwise it gets the default text editor.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStringList items;
        bool editable = false;
        switch (index.column()) {
        case Tfmzhcx::Relation:
            items = {kAnd, kOr};
            break;
        case Tfmzhcx::Field:
            items = m_captions;
            break;
        case Tfmzhcx::Comparison:
            items = CombinedQuery::comparisons();
            break;
        default: {
            const QString caption = index.siblingAtColumn(Tfmzhcx::Field).data().toString();
            if (!isDoneCaption(caption))
                return QStyledItemDelegate::createEditor(parent, option, index);
            items = {QStringLiteral("是"), QStringLiteral("否")};
            editable = true;
        }
        }
        auto* c = new QComboBox(parent);
        c->setEditable(editable);
        c->addItems(items);
        return c;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        if (auto* c = qobject_cast<QComboBox*>(editor)) {
            const QString v = index.data().toString();
            // If a fixed list lacks the cell's text, the combo stays on the item it starts on (its
            // first), and that item is what gets written back on commit.
            const int i = c->findText(v);
            if (i >= 0)
                c->setCurrentIndex(i);
            else if (c->isEditable())
                c->setEditText(v);
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        if (auto* c = qobject_cast<QComboBox*>(editor)) {
            // currentText also covers text typed into the editable 是/否 combo, so a value other
            // than 是 or 否 can be stored there.
            model->setData(index, c->currentText());
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }

private:
    QStringList m_captions;
};

// A pair of null pointers marks a gap between groups of tool buttons.
const QList<Ui::Tool> kTools = {
    {"tbRefresh", "刷新"}, {nullptr, nullptr}, {"tbFirst", "首项"}, {"tbPrior", "前项"},
    {"tbNext", "后项"}, {"tbLast", "末项"}, {nullptr, nullptr}, {"tbAdd", "添加条件"},
    {"tbDelete", "删除条件"}, {"tbSave", "保存条件", true}, {"tbLoad", "调入条件", true},
    {nullptr, nullptr}, {"tbRun", "开始查询"}, {"tbExit", "退出"},
};
}

Tfmzhcx::Tfmzhcx(DbConnection& c, QWidget* parent)
    : QDialog(parent), m_conn(c)
{
    setObjectName(QStringLiteral("fmzhcx"));
    setWindowTitle(QStringLiteral("组合查询"));
    resize(760, 420);

    // the shown columns of the finished tickets, read without disturbing the caller's list context
    {
        // LoadFieldCaptions fills the global FieldNames and FieldCaptions. They are saved before
        // the call and put back after it, so the screen that opened this dialog keeps its own
        // lists while this dialog keeps copies for the dictionary table.
        const QStringList names = FieldNames, captions = FieldCaptions;
        LoadFieldCaptions(CombinedQuery::table());
        m_names = FieldNames;
        m_captions = FieldCaptions;
        FieldNames = names;
        FieldCaptions = captions;
    }
    m_columns = CombinedQuery::LoadColumns(m_conn);

    auto* lay = new QVBoxLayout(this);
    auto* bar = Ui::toolRow(this, kTools);
    lay->addLayout(bar);

    auto* panel = Ui::named<QGroupBox>(this, "Panel1", QStringLiteral("查询条件设置"));
    auto* panelLay = new QVBoxLayout(panel);
    DBGrid1 = Ui::named<QTableWidget>(panel, "DBGrid1", 0, 4);
    DBGrid1->setHorizontalHeaderLabels({QStringLiteral("关系"), QStringLiteral("检索项目"), QStringLiteral("条件"),
                                        QStringLiteral("取值")});
    DBGrid1->horizontalHeader()->setSectionResizeMode(Value, QHeaderView::Stretch);
    DBGrid1->setColumnWidth(Field, 180);
    DBGrid1->setItemDelegate(new ConditionDelegate(m_captions, DBGrid1));
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectItems);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    panelLay->addWidget(DBGrid1);
    lay->addWidget(panel, 1);

    // The picker is a child of the grid's viewport, so the visualRect of a cell can be used as its
    // geometry directly.
    DateTimePicker1 = Ui::named<QDateTimeEdit>(DBGrid1->viewport(), "DateTimePicker1");
    DateTimePicker1->setCalendarPopup(true);
    DateTimePicker1->setDisplayFormat(kDateTimeFormat);
    DateTimePicker1->setDateTime(Clock::now());
    DateTimePicker1->hide();

    auto on = [this](const char* name, std::function<void()> f) { Ui::onTool(this, name, std::move(f)); };
    on("tbRefresh", [this] { refresh(); });
    on("tbFirst", [this] { moveTo(0); });
    on("tbPrior", [this] { moveTo(1); });
    on("tbNext", [this] { moveTo(2); });
    on("tbLast", [this] { moveTo(3); });
    on("tbAdd", [this] { addCondition(); });
    on("tbDelete", [this] { deleteCondition(); });
    on("tbSave", [this] { saveConditions(); });
    on("tbLoad", [this] { refresh(); });
    on("tbRun", [this] { runQuery(); });
    on("tbExit", [this] { reject(); });
    // Moving to another cell, editing a cell (for example, choosing a date field) or resizing a
    // column all re-run placePicker, so the picker appears, hides or follows the value cell.
    connect(DBGrid1, &QTableWidget::currentCellChanged, this, [this] { Msg::guard([this] { placePicker(); }); });
    connect(DBGrid1, &QTableWidget::cellChanged, this, [this](int, int) { Msg::guard([this] { placePicker(); }); });
    connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionResized, this, [this] { placePicker(); });
    connect(DateTimePicker1, &QDateTimeEdit::dateTimeChanged, this,
            [this](const QDateTime& t) { Msg::guard([this, t] { pickerChanged(t); }); });

    // today's finished tickets
    const QString today = Clock::dateText();
    // The captions come from the dictionary columns. If a column name is not found, the name
    // itself is used as the caption.
    const QString time1 = captionOfColumn(QStringLiteral("称重时间1"), QStringLiteral("称重时间1"));
    // Default rows: the first weighing time within today, from 00:00:00 to 23:59:59, and finished
    // equal to 是.
    setConditions({{kAnd, time1, QStringLiteral(">="), today + QStringLiteral(" 00:00:00")},
                   {kAnd, time1, QStringLiteral("<="), today + QStringLiteral(" 23:59:59")},
                   {kAnd, captionOfColumn(QStringLiteral("是否完成"), QStringLiteral("是否完成")), QStringLiteral("="),
                    QStringLiteral("是")}});
}

QToolButton* Tfmzhcx::button(const char* name) const
{
    return Ui::toolButton(this, name);
}

QString Tfmzhcx::captionOfColumn(const QString& name, const QString& fallback) const
{
    // Column names match case-insensitively.
    for (const CombinedQuery::Column& c : m_columns)
        if (c.name.compare(name, Qt::CaseInsensitive) == 0)
            return c.caption;
    return fallback;
}

QList<CombinedQuery::Condition> Tfmzhcx::conditions() const
{
    QList<CombinedQuery::Condition> rows;
    auto text = [this](int r, int c) {
        const QTableWidgetItem* i = DBGrid1->item(r, c);
        // A cell with no item reads as empty text.
        return i ? i->text() : QString();
    };
    for (int r = 0; r < DBGrid1->rowCount(); ++r)
        rows.append({text(r, Relation), text(r, Field), text(r, Comparison), text(r, Value)});
    return rows;
}

void Tfmzhcx::setConditions(const QList<CombinedQuery::Condition>& rows)
{
    // Rows are cleared first, so loading always replaces the grid rather than adding to it.
    DBGrid1->setRowCount(0);
    for (const CombinedQuery::Condition& c : rows)
        appendRow(c);
    if (!rows.isEmpty())
        DBGrid1->setCurrentCell(0, Relation);
    placePicker();
}

void Tfmzhcx::appendRow(const CombinedQuery::Condition& c)
{
    const int r = DBGrid1->rowCount();
    DBGrid1->insertRow(r);
    const QString values[] = {c.relation, c.caption, c.comparison, c.value};
    // Signals are blocked while the items go in, so cellChanged does not call placePicker once per
    // cell.
    const QSignalBlocker block(DBGrid1);
    for (int i = 0; i < 4; ++i)
        DBGrid1->setItem(r, i, new QTableWidgetItem(values[i]));
}

void Tfmzhcx::refresh()
{
    Dataset q(&m_conn, QStringLiteral("zhcxRows"));
    // Rows come back in 序号 order, which is the order they are shown and built in.
    q.setSql(QStringLiteral("select 关系,检索项目,条件,取值 from t_zhcx_t order by 序号"));
    q.open();
    QList<CombinedQuery::Condition> rows;
    for (; !q.eof(); q.next())
        rows.append({q.field(0).asString(), q.field(1).asString(), q.field(2).asString(), q.field(3).asString()});
    setConditions(rows);
}

void Tfmzhcx::moveTo(int how)
{
    const int n = DBGrid1->rowCount();
    if (n == 0)
        return;
    // With no current row r is -1, and "previous" and "next" both land on row 0: qMax(0, -2) = 0
    // and qMin(n - 1, 0) = 0.
    int r = DBGrid1->currentRow();
    switch (how) {
    case 0: r = 0; break;
    case 1: r = qMax(0, r - 1); break;
    case 2: r = qMin(n - 1, r + 1); break;
    default: r = n - 1;
    }
    // The current column is kept, or the first column is used when none is current.
    DBGrid1->setCurrentCell(r, qMax(0, DBGrid1->currentColumn()));
}

void Tfmzhcx::addCondition()
{
    // The new row defaults to 并且, the first field caption (empty when there are none), 包含 and an
    // empty value, and the cursor goes to its field cell.
    appendRow({kAnd, m_captions.value(0), QStringLiteral("包含"), QString()});
    DBGrid1->setCurrentCell(DBGrid1->rowCount() - 1, Field);
}

void Tfmzhcx::deleteCondition()
{
    const int r = DBGrid1->currentRow();
    if (r < 0)
        return;
    DBGrid1->removeRow(r);
    // The picker is placed again, because removing the row moves the current cell.
    placePicker();
}

void Tfmzhcx::saveConditions()
{
    CombinedQuery::Store(m_conn, conditions(), m_columns);
}

void Tfmzhcx::runQuery()
{
    // an open cell editor hands its value over first: leaving the cell does that
    const int row = DBGrid1->currentRow(), column = DBGrid1->currentColumn();
    // Clearing the current cell and then restoring it makes an open editor commit before
    // conditions() reads the grid.
    DBGrid1->setCurrentCell(-1, -1);
    DBGrid1->setCurrentCell(row, column);
    const QList<CombinedQuery::Condition> rows = conditions();
    const CombinedQuery::Statement s = CombinedQuery::Build(rows, m_columns, m_names, m_captions);
    // An empty statement means the rows could not be built. The warning is shown, nothing is
    // stored, and the dialog stays open.
    if (s.sql.isEmpty()) {
        Msg::box(QStringLiteral("提示"), s.warning, Msg::Ok, Msg::Icon::Warning);
        return;
    }
    // Only a buildable set of rows is stored. The statement is then kept both for the caller and
    // in the global LastQuerySql, with QueryActive set to "1".
    CombinedQuery::Store(m_conn, rows, m_columns);
    m_statement = s.sql;
    LastQuerySql = s.sql;
    QueryActive = QStringLiteral("1");
    accept();
}

// The picker stands over the value cell of the current row while that row's field is a date or
// a time and the value cell is the current one.
void Tfmzhcx::placePicker()
{
    const int r = DBGrid1->currentRow();
    const bool show = r >= 0 && DBGrid1->currentColumn() == Value && DBGrid1->item(r, Field)
        && isDateCaption(DBGrid1->item(r, Field)->text());
    if (!show) {
        DateTimePicker1->hide();
        return;
    }
    // m_placing keeps pickerChanged from writing the picker's moved value back into the cell while
    // the picker is being set up.
    m_placing = true;
    // Value text that does not parse in the yyyy-MM-dd HH:mm:ss format leaves the picker on the
    // date-time it already had.
    const QDateTime current = QDateTime::fromString(DBGrid1->item(r, Value) ? DBGrid1->item(r, Value)->text().trimmed() : QString(),
                                                    kDateTimeFormat);
    if (current.isValid())
        DateTimePicker1->setDateTime(current);
    DateTimePicker1->setGeometry(DBGrid1->visualRect(DBGrid1->model()->index(r, Value)));
    DateTimePicker1->show();
    m_placing = false;
}

// A date picked: ">=" takes the start of that day, every other comparison the date and time shown.
void Tfmzhcx::pickerChanged(const QDateTime& t)
{
    const int r = DBGrid1->currentRow();
    // The change is ignored during placement, with no current row, or while the picker is hidden.
    if (m_placing || r < 0 || !DateTimePicker1->isVisible())
        return;
    const QString cmp = DBGrid1->item(r, Comparison) ? DBGrid1->item(r, Comparison)->text().trimmed() : QString();
    // With ">=" only the date counts, and it becomes the start of that day. Any other comparison
    // takes the full date and time shown.
    const QString v = cmp == QLatin1String(">=") ? t.date().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00")
                                                 : t.toString(kDateTimeFormat);
    // Blocking signals keeps this write from firing cellChanged and re-placing the picker.
    const QSignalBlocker block(DBGrid1);
    if (!DBGrid1->item(r, Value))
        DBGrid1->setItem(r, Value, new QTableWidgetItem);
    DBGrid1->item(r, Value)->setText(v);
}

void Tfmzhcx::keyPressEvent(QKeyEvent* e)
{
    // When EnterKeepsFormOpen returns true, the key goes no further, so QDialog's default handling
    // of it is skipped.
    if (EnterKeepsFormOpen(this, e))
        return;
    QDialog::keyPressEvent(e);
}

std::optional<QString> RunCombinedQuery(QWidget* parent)
{
    Tfmzhcx d(DM->mainConnect, parent);
    Modal::exec(d);
    // The statement stays empty unless runQuery succeeded before the dialog closed.
    return d.statement();
}
