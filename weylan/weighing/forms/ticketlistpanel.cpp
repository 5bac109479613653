/*
 * Binds the form's ticket grid to a DatasetModel over the shared list dataset and reopens that
 * dataset with queries built by TicketList, either for today or for a status or sort button in the
 * order of the 升序 box. Every reopening ends in showRows, which reloads the model and refits the
 * columns. Reads from the grid go through value, which finds a column by its header caption, so
 * the current ticket number and the selected keys need the 磅单号 and 流水号 captions.
 */
#include "weylan/weighing/forms/ticketlistpanel.h"

#include "platform/base/clock.h"
#include "platform/db/datasetmodel.h"
#include "weylan/weighing/forms/boundcontrol.h"

#include <QCheckBox>
#include <QItemSelectionModel>
#include <QRadioButton>
#include <QTableView>
#include <algorithm>

TicketListPanel::TicketListPanel(QWidget& form, Dataset* list)
    : m_list(list)
{
    m_grid = boundControl<QTableView>(form, "suiDBGrid2");
    // The model is parented to the grid, so the grid's lifetime bounds it.
    m_model = new DatasetModel(list, m_grid);
    m_grid->setModel(m_model);
    m_ascending = boundControl<QCheckBox>(form, "chk_px");
    m_bySerial = boundControl<QRadioButton>(form, "rb_xh");
    m_byTime = boundControl<QRadioButton>(form, "rb_sj");
    m_byPlate = boundControl<QRadioButton>(form, "rb_ch");
}

void TicketListPanel::open(const TicketList::Query& q)
{
    // With no dataset no query runs, but the model is still reloaded and the columns refitted.
    if (m_list)
        TicketList::open(*m_list, TicketList::kTable, q);
    showRows();
}

void TicketListPanel::openToday()
{
    open(TicketList::today(Clock::dateText()));
}

void TicketListPanel::openFiltered(TicketList::Filter f)
{
    open(TicketList::filtered(f, m_ascending->isChecked(), Clock::dateText()));
}

void TicketListPanel::reapplySortOrder()
{
    // The first checked button wins; when none of the three is checked, the list is left as it is.
    if (m_bySerial->isChecked())
        openFiltered(TicketList::Filter::BySerial);
    else if (m_byTime->isChecked())
        openFiltered(TicketList::Filter::ByTime);
    else if (m_byPlate->isChecked())
        openFiltered(TicketList::Filter::ByPlate);
}

void TicketListPanel::showRows()
{
    m_model->reload();
    m_grid->resizeColumnsToContents();
}

QString TicketListPanel::value(int row, const QString& caption) const
{
    // Linear scan comparing header text case-insensitively, first match wins; an unknown caption
    // gives "", and so does a row with no data.
    for (int c = 0; c < m_model->columnCount(); ++c)
        if (m_model->headerData(c, Qt::Horizontal).toString().compare(caption, Qt::CaseInsensitive) == 0)
            return m_model->data(m_model->index(row, c)).toString();
    return {};
}

QString TicketListPanel::currentTicketNo() const
{
    const QModelIndex i = m_grid->currentIndex();
    return i.isValid() ? value(i.row(), QStringLiteral("磅单号")) : QString();
}

QStringList TicketListPanel::selectedKeys() const
{
    QStringList keys;
    if (!m_grid->selectionModel())
        return keys;
    QList<int> rows;
    // Only fully selected rows count; with none, the current cell's row stands in for the
    // selection.
    for (const QModelIndex& i : m_grid->selectionModel()->selectedRows())
        rows << i.row();
    if (rows.isEmpty() && m_grid->currentIndex().isValid())
        rows << m_grid->currentIndex().row();
    // Sorted so the keys follow grid order, not click order: selecting row 5 and then row 2 yields
    // row 2's key first. Blank keys are dropped, so the list may be shorter than the selection.
    std::sort(rows.begin(), rows.end());
    for (int r : rows) {
        const QString key = value(r, QStringLiteral("流水号")).trimmed();
        if (!key.isEmpty())
            keys << key;
    }
    return keys;
}
