#pragma once
#include <QString>

class DbConnection;

// One row of the hand-off table.
struct HandoffRow {
    qlonglong id = 0;
    QString sn;          // "" for a null SN
    bool snMissing = false; // null or empty
};

// The head of the hand-off table: its first two rows in the order they were inserted.
struct HandoffHead {
    int rows = 0;        // 0, 1, or 2 meaning "more than one"
    HandoffRow first;
    HandoffRow second;
};

// tab_curbangdan, the weighings the weighing program announces. Its first row always stays.
// Each call (re)connects when the connection is closed; errors are raised as DbError.
class HandoffTable {
public:
    explicit HandoffTable(DbConnection* connection) : m_connection(connection) {}
    HandoffHead head();
    // Deletes the row with this id unless it is the first row of the table; true when it went.
    bool remove(qlonglong id);

private:
    void connect();
    DbConnection* m_connection;
};
