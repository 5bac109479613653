/*
 * Builds the common list window: a tool row on top, then the grid over a DatasetModel of the
 * shared browse dataset DM->qryOpenDs with a side column of layouts to its right, which subclasses
 * fill. The constructor wires the commands every screen shares (退出, 刷新, the four moves, 筛选) and
 * sends grid clicks to the subclass's rowClicked. Since the grid shows the shared dataset, any
 * command that reopens or filters it is followed by a model reload. The constructor does not open
 * the list; the subclass calls reopenList once its own parts exist.
 */
#include "weylan/records/forms/listscreen.h"

#include "platform/base/msg.h"
#include "platform/db/datasetmodel.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/modal.h"
#include "platform/ui/named.h"
#include "platform/ui/toolrow.h"
#include "weylan/core/forms/unitbrush.h"
#include "weylan/core/forms/unitfind.h"
#include "weylan/core/mdpublic.h"
#include "weylan/core/unitdm.h"

#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

TListScreen::TListScreen(const QString& formName, const QString& caption, const QString& table,
                         const QString& keyColumn, const QList<Tool>& tools, QWidget* parent)
    : QDialog(parent), m_table(table), m_keyColumn(keyColumn), m_model(new DatasetModel(&DM->qryOpenDs, this))
{
    setObjectName(formName);
    setWindowTitle(caption);
    resize(1000, 600);
    auto* lay = new QVBoxLayout(this);
    auto* bar = Ui::toolRow(this, tools);
    lay->addLayout(bar);
    suiDBGrid1 = Ui::named<DataGrid>(this, "suiDBGrid1");
    suiDBGrid1->setModel(m_model);
    m_body = new QHBoxLayout;
    // Stretch 1 gives the grid all extra width; the side panel keeps its natural size.
    m_body->addWidget(suiDBGrid1, 1);
    m_side = new QVBoxLayout;
    m_body->addLayout(m_side);
    lay->addLayout(m_body, 1);
    connect(suiDBGrid1, &QAbstractItemView::clicked, this,
            [this](const QModelIndex& i) { Msg::guard([this, i] { rowClicked(i.row()); }); });
    onTool("ToolButton1", [this] { close(); });
    onTool("ToolButton13", [this] { reopenList(); });
    onTool("ToolButton14", [this] { moveTo(0); });
    onTool("ToolButton15", [this] { moveTo(1); });
    onTool("ToolButton16", [this] { moveTo(2); });
    onTool("ToolButton17", [this] { moveTo(3); });
    onTool("ToolButton12", [this] { chooseColumns(); });
}

QToolButton* TListScreen::button(const char* name) const
{
    return Ui::toolButton(this, name);
}

void TListScreen::onTool(const char* name, std::function<void()> f)
{
    Ui::onTool(this, name, std::move(f));
}

// Setting the global current table and order before LoadFieldCaptions and OpenCaptionedTable makes
// the dataset reopen on this screen's table, sorted by its key column.
void TListScreen::reopenList()
{
    // the condition and order suffix stay as the last screen left them
    CurOrderField = m_keyColumn;
    CurTable = m_table;
    LoadFieldCaptions(m_table);
    OpenCaptionedTable(DM->qryOpenDs);
    // The model is reloaded after the reopen so the grid picks up the new rows and columns.
    m_model->reload();
}

QString TListScreen::keyOfRow(int row)
{
    // The loop does not stop at the first hit, so if the key name appeared twice the last index
    // would be used; FieldCaptions is expected to run parallel to FieldNames.
    int k = -1;
    for (int i = 0; i < FieldNames.size(); ++i)
        if (FieldNames[i].compare(m_keyColumn, Qt::CaseInsensitive) == 0)
            k = i;
    if (k < 0 || k >= FieldCaptions.size()) {
        Msg::showMessage(QStringLiteral("列表中没有显示") + m_keyColumn + QStringLiteral("列，请在筛选中选中它。"));
        return QString();
    }
    // The dataset's columns carry the captions, not the field names, so the key is looked up by
    // caption.
    const int col = DM->qryOpenDs.fieldIndex(FieldCaptions[k]);
    // A row outside the dataset or a caption the dataset lacks yields an empty key without a
    // message.
    if (col < 0 || row < 0 || row >= DM->qryOpenDs.recordCount())
        return QString();
    return DM->qryOpenDs.value(row, col).toString().trimmed();
}

void TListScreen::reloadGrid()
{
    m_model->reload();
}

void TListScreen::find()
{
    Tunit_find f(this);
    Modal::exec(f);
    // The find and filter dialogs work on the shared dataset, so the grid is reloaded once the
    // dialog closes.
    m_model->reload();
}

void TListScreen::chooseColumns()
{
    Tfmbrush f(this);
    Modal::exec(f);
    m_model->reload();
}

void TListScreen::exportGrid()
{
    suiDBGrid1->exportWithDialog();
}

void TListScreen::moveTo(int how)
{
    const int rows = m_model->rowCount();
    if (rows == 0)
        return;
    // Without a current row the move counts from row 0, so 后项 on a fresh grid selects row 1.
    const int cur = suiDBGrid1->currentIndex().isValid() ? suiDBGrid1->currentIndex().row() : 0;
    // Example with 10 rows and row 0 current: previous clamps to 0, next gives 1, last gives 9;
    // with row 9 current, next stays at 9.
    const int to = how == 0 ? 0 : how == 1 ? qMax(0, cur - 1) : how == 2 ? qMin(rows - 1, cur + 1) : rows - 1;
    suiDBGrid1->selectRow(to);
}
