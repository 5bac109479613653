/*
 * Sets up a read-only table view that selects whole rows, keeps its columns at least as wide as
 * their captions as the model changes, and exports the model's rows to a file. setModel moves the
 * view's connections from the old model to the new one, so that resets, inserted columns and
 * changed horizontal captions all rerun widenToCaptions. exportWithDialog asks for a file and a
 * filter, turns the chosen filter into a 1-based index and hands it to exportTo. exportTo writes
 * through GridExport and reports failures in a message box.
 */
#include "platform/ui/datagrid.h"

#include "platform/base/msg.h"
#include "platform/ui/celldelegate.h"
#include "platform/ui/gridexport.h"
#include "platform/ui/modal.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>

DataGrid::DataGrid(QWidget* parent)
    : QTableView(parent)
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAlternatingRowColors(true);
    verticalHeader()->setDefaultSectionSize(22);
    horizontalHeader()->setHighlightSections(false);
    setItemDelegate(new CellDelegate(this));
}

void DataGrid::setModel(QAbstractItemModel* m)
{
    // Connections to the previous model are dropped first, so a model that has been replaced no
    // longer resizes this grid.
    for (const QMetaObject::Connection& c : std::as_const(m_modelConnections))
        disconnect(c);
    m_modelConnections.clear();
    QTableView::setModel(m);
    if (m) {
        // after the view's own handlers, which give new sections the default width
        m_modelConnections << connect(m, &QAbstractItemModel::modelReset, this, &DataGrid::widenToCaptions)
                           << connect(m, &QAbstractItemModel::columnsInserted, this, &DataGrid::widenToCaptions)
                           << connect(m, &QAbstractItemModel::headerDataChanged, this,
                                      [this](Qt::Orientation o) {
                                          if (o == Qt::Horizontal)
                                              widenToCaptions();
                                      });
    }
    // Runs once for the model just set, since the connected signals fire only on later changes; a
    // null model returns at once.
    widenToCaptions();
}

void DataGrid::widenToCaptions()
{
    if (!model())
        return;
    QHeaderView* h = horizontalHeader();
    for (int c = 0; c < model()->columnCount(); ++c) {
        if (isColumnHidden(c) || columnWidth(c) == 0) // hidden, or set to nothing by the screen
            continue;
        // Only widens, never narrows. A caption hint of 120 pixels lifts a 100-pixel column to
        // 120, a hint of 500 is capped so the column becomes 360, and a column already 400 wide is
        // left alone.
        const int need = qMin(h->sectionSizeHint(c), 360);
        if (columnWidth(c) < need)
            setColumnWidth(c, need);
    }
}

void DataGrid::commitOpenEditor()
{
    // Outside EditingState nothing happens. The editor is found as the index widget of the current
    // cell, and commitData runs before closeEditor so the value reaches the model before the
    // editor is closed.
    if (state() != QAbstractItemView::EditingState)
        return;
    if (QWidget* editor = indexWidget(currentIndex())) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

QList<int> DataGrid::selectedRowNumbers() const
{
    QList<int> rows;
    if (selectionModel())
        for (const QModelIndex& i : selectionModel()->selectedRows())
            rows << i.row();
    // If no whole row is selected, the current row stands in; with no valid current index the list
    // is empty.
    if (rows.isEmpty() && currentIndex().isValid())
        rows << currentIndex().row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

void DataGrid::fitColumnsToContents(int maxWidth)
{
    if (!model())
        return;
    // resizeColumnsToContents measures only the rows the model has already loaded. Wider columns
    // are then cut back, so with the default 360 a 900-pixel column becomes 360.
    resizeColumnsToContents();
    for (int c = 0; c < model()->columnCount(); ++c)
        if (columnWidth(c) > maxWidth)
            setColumnWidth(c, maxWidth);
}

QString DataGrid::exportTo(const QString& fileName, int filterIndex, const QAbstractItemModel* source)
{
    if (!model())
        return QString();
    // a model that reads its rows as the grid scrolls reads the rest first: every row is written
    if (!source)
        while (model()->canFetchMore(QModelIndex()))
            model()->fetchMore(QModelIndex());
    // The index is passed as decimal text, which formatOfFilter reads as a Format value: 3 gives
    // Csv, and withExtension turns "list" into "list.csv". An index outside 1 to 5 gives Xlsx.
    const GridExport::Format f = GridExport::formatOfFilter(QString::number(filterIndex));
    const QString name = GridExport::withExtension(fileName, f);
    const QString error = GridExport::write(source ? *source : *model(), name, f);
    if (error == GridExport::cancelledText()) {
        Msg::box(QStringLiteral("提示"), error, Msg::Ok, Msg::Icon::Information);
        return QString();
    }
    if (!error.isEmpty()) {
        Msg::box(QStringLiteral("提示"), QStringLiteral("导出失败：") + error, Msg::Ok, Msg::Icon::Error);
        return QString();
    }
    return name;
}

bool DataGrid::exportWithDialog(const QAbstractItemModel* source)
{
    QFileDialog d(this, QStringLiteral("导出"));
    d.setObjectName(QStringLiteral("SaveDialog1"));
    d.setAcceptMode(QFileDialog::AcceptSave);
    d.setOption(QFileDialog::DontUseNativeDialog);
    d.setOption(QFileDialog::DontConfirmOverwrite, false);
    d.setNameFilter(GridExport::dialogFilter());
    // the dialog says what the csv export does to texts a spreadsheet program would change
    auto* note = new QLabel(GridExport::csvNote(), &d);
    note->setObjectName(QStringLiteral("csvNote"));
    note->setWordWrap(true);
    if (auto* grid = qobject_cast<QGridLayout*>(d.layout()))
        grid->addWidget(note, grid->rowCount(), 0, 1, grid->columnCount());
    if (Modal::exec(d) != QDialog::Accepted || d.selectedFiles().isEmpty())
        return false;
    const QStringList filters = GridExport::dialogFilter().split(QStringLiteral(";;"));
    // indexOf gives -1 for a filter not in the list, so index becomes 0 and the export falls back
    // to 1, xlsx. A filter found at position 2 gives 3, csv.
    const int index = int(filters.indexOf(d.selectedNameFilter())) + 1;
    return !exportTo(d.selectedFiles().constFirst(), index > 0 ? index : 1, source).isEmpty();
}
