#pragma once
#include <QList>
#include <QString>

class DbConnection;

// One row of the hand-off table.
struct HandoffRow {
    qlonglong id = 0;
    QString sn;          // "" for a null SN
    bool snMissing = false; // null or empty
};

// tab_curbangdan, the weighings the weighing program announces. Its first row always stays.
// Each call (re)connects when the connection is closed, and opens the file at its path anew when
// the one open was deleted or replaced meanwhile (the weighing program writes to the file at the
// path); errors are raised as DbError.
class HandoffTable {
public:
    explicit HandoffTable(DbConnection* connection) : m_connection(connection) {}
    // The first `limit` rows in the order they were inserted.
    QList<HandoffRow> firstRows(int limit);
    // Deletes the row with the id and SN of `row` unless it is the first row of the table; true
    // when it went (a row of that id in a file put in the old one's place is another weighing).
    bool remove(const HandoffRow& row);

private:
    void connect();
    DbConnection* m_connection;
};
