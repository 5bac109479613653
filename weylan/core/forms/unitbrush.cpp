/*
 * Column chooser over the ColumnOrder of the table named by the global CurTable. The grid lists
 * each column's place, caption and a √ or × for shown, and keeps the real column name in the
 * caption cell's UserRole. Toggling and moving each build a ColumnOrder on DM->mainConnect, apply
 * one change, and then reload with that column name so the selection follows it. Database errors
 * are shown in a box and the grid is reloaded anyway. confirm reloads the captions and reopens
 * DM->qryOpenDs for the caller.
 */
#include "weylan/core/forms/unitbrush.h"

#include "platform/base/msg.h"
#include "platform/db/dberror.h"
#include "platform/ui/named.h"
#include "weylan/core/listfind.h"
#include "weylan/core/mdpublic.h"
#include "weylan/core/unitdm.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// Shows the database's own message text with an error icon.
void showDbError(const DbError& e)
{
    Msg::box(QStringLiteral("提示"), e.message(), Msg::Ok, Msg::Icon::Error);
}
}

Tfmbrush::Tfmbrush(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowMinimizeButtonHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("fmbrush"));
    setWindowTitle(QStringLiteral("项目刷选"));
    grid = Ui::named<QTableWidget>(this, "DBGrid1");
    grid->setColumnCount(3);
    grid->setHorizontalHeaderLabels({QStringLiteral("序号"), QStringLiteral("项目名称"), QStringLiteral("显示")});
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Cells never edit in place; every change goes through double-click or the buttons, which
    // write to the database.
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->hide();
    // A yellow selection keeps the current row easy to see after each reload.
    grid->setStyleSheet(QStringLiteral("QTableWidget::item:selected { background: yellow; color: black; }"));
    panelCount = Ui::named<QLabel>(this, "Panel1");
    btnUp = Ui::button(this, "btnUp", QStringLiteral("上移"));
    btnDown = Ui::button(this, "btnDown", QStringLiteral("下移"));
    btnOk = Ui::button(this, "btnOk", QStringLiteral("确定"));
    btnCancel = Ui::button(this, "btnCancel", QStringLiteral("取消"));
    // With auto-default off, no button becomes the default, so Enter does not press one.
    for (QPushButton* b : {btnUp, btnDown, btnOk, btnCancel})
        b->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {btnUp, btnDown, btnOk, btnCancel})
        buttons->addWidget(b);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(panelCount);
    lay->addWidget(grid, 1);
    lay->addWidget(new QLabel(QStringLiteral("注：流水号是必选项"), this));
    lay->addLayout(buttons);
    resize(360, 480);

    // Double-clicking any cell of a row toggles that row's shown flag.
    connect(grid, &QTableWidget::cellDoubleClicked, this, [this] { Msg::guard([this] { toggleCurrent(); }); });
    connect(btnUp, &QPushButton::clicked, this, [this] { Msg::guard([this] { move(true); }); });
    connect(btnDown, &QPushButton::clicked, this, [this] { Msg::guard([this] { move(false); }); });
    connect(btnOk, &QPushButton::clicked, this, [this] { Msg::guard([this] { confirm(); }); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Reloads with no current column, so the first row is selected when there are rows.
    reload();
}

// Returns the column name from the caption cell's UserRole, not the visible caption, or empty when
// there is no current row; callers treat empty as nothing to do.
QString Tfmbrush::currentColumn() const
{
    const int r = grid->currentRow();
    if (r < 0 || !grid->item(r, 1))
        return QString();
    return grid->item(r, 1)->data(Qt::UserRole).toString();
}

void Tfmbrush::reload(const QString& current)
{
    QList<ColumnOrder::Row> rows;
    try {
        // If the read fails, rows stays empty, so the grid is cleared and the count reads zero.
        rows = ColumnOrder(DM->mainConnect, CurTable).rows();
    } catch (const DbError& e) {
        showDbError(e);
    }
    grid->setRowCount(int(rows.size()));
    // Selects the first row unless a row's column name equals current ignoring case; for example,
    // reload("Name") selects the row whose column is NAME.
    int at = rows.isEmpty() ? -1 : 0;
    for (int i = 0; i < rows.size(); ++i) {
        const ColumnOrder::Row& r = rows[i];
        grid->setItem(i, 0, new QTableWidgetItem(r.place));
        auto* name = new QTableWidgetItem(r.caption);
        name->setData(Qt::UserRole, r.column);
        grid->setItem(i, 1, name);
        grid->setItem(i, 2, new QTableWidgetItem(r.shown ? QStringLiteral("√") : QStringLiteral("×")));
        if (r.column.compare(current, Qt::CaseInsensitive) == 0)
            at = i;
    }
    panelCount->setText(QStringLiteral("共") + QString::number(rows.size()) + QStringLiteral("条"));
    if (at >= 0)
        grid->selectRow(at);
}

void Tfmbrush::toggleCurrent()
{
    const QString column = currentColumn();
    if (column.isEmpty())
        return;
    try {
        // CurOrderField is passed along with the column whose flag is toggled.
        ColumnOrder(DM->mainConnect, CurTable).toggleShown(column, CurOrderField);
    } catch (const DbError& e) {
        showDbError(e);
    }
    // The grid is reloaded even after an error, so it shows what the database now holds, with the
    // same column selected.
    reload(column);
}

void Tfmbrush::move(bool up)
{
    const QString column = currentColumn();
    if (column.isEmpty())
        return;
    try {
        // up true moves the column up, false moves it down.
        ColumnOrder(DM->mainConnect, CurTable).move(column, up);
    } catch (const DbError& e) {
        showDbError(e);
    }
    reload(column);
}

void Tfmbrush::confirm()
{
    // Reloads the captions of CurTable, then reopens the dataset with the always-false condition
    // 1=2, which gives the new column set with no rows; the dialog itself stays open.
    LoadFieldCaptions(CurTable);
    CurWhere = QStringLiteral("  where 1=2");
    OpenCaptionedTableWhere(DM->qryOpenDs);
}
