#pragma once
#include <QString>
#include <QStringList>

#include "weylan/weighing/ticketlist.h"

class Dataset;
class DatasetModel;
class QCheckBox;
class QRadioButton;
class QTableView;
class QWidget;

// The weighing screen's ticket list: the record grid suiDBGrid2 over the shared list dataset,
// with its status and sort buttons (rb_xh, rb_sj, rb_ch and 升序 chk_px).
class TicketListPanel {
public:
    // `list` is the shared list dataset (nullptr without a data module: the grid stays empty).
    TicketListPanel(QWidget& form, Dataset* list);

    QTableView* grid() const { return m_grid; }
    DatasetModel* model() const { return m_model; }

    // Re-opens the list with `q` and shows its rows.
    void open(const TicketList::Query& q);
    // Today's tickets, newest first.
    void openToday();
    // The list of a status or sort button (the sort order by 升序).
    void openFiltered(TicketList::Filter f);
    // 升序 changed: the sort button that is checked opens its list again.
    void reapplySortOrder();
    // The grid shows what the list dataset holds now (after a dialog reopened it).
    void showRows();

    // The value under `caption` in `row` ("" when there is no such column).
    QString value(int row, const QString& caption) const;
    // The 磅单号 of the grid's current row ("" none).
    QString currentTicketNo() const;
    // The 流水号 keys of the selected rows (or of the current row), in row order.
    QStringList selectedKeys() const;

private:
    Dataset* m_list;
    QTableView* m_grid = nullptr;
    DatasetModel* m_model = nullptr;
    QCheckBox* m_ascending = nullptr;
    QRadioButton *m_bySerial = nullptr, *m_byTime = nullptr, *m_byPlate = nullptr;
};
