#pragma once
#include "weylan/records/lazyticketlistmodel.h"

#include <QAbstractTableModel>

// A ticket list as an export reads it: every row of the list, in the list's order, from the
// first to the last, while only one page is held at a time (a list of a million tickets is
// written without being held whole). The rows are counted when it is made; rows written after
// that are not part of the export, rows deleted meanwhile leave empty rows at its end.
// Read-only; rows are read in ascending order (reading an earlier row again gives nothing). A
// page the database refuses raises DbError from data(): the export stops and writes nothing.
class ListExportModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // DbError when the list's statement is refused.
    ListExportModel(DbConnection* connection, const LazyTicketListModel& list, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The most rows held at once so far.
    int mostRowsHeld() const { return m_mostHeld; }

private:
    mutable LazyTicketListModel m_page;
    mutable int m_first = 0; // list row of the page's first row
    mutable int m_mostHeld = 0;
    int m_rows = 0;
};
