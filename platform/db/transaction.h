#pragma once
#include "platform/db/dbconnection.h"

// A transaction on one connection; rolled back unless committed. On SQLite it takes the write
// lock at once, so two writers wait for each other instead of failing halfway; another program
// holding the lock past the busy time-out makes the constructor fail (DbFailure::Busy) before
// anything is written. Beginning opens a broken connection again and checks an embedded file
// is still the file that was opened; inside the transaction nothing is opened again. On a
// server each statement of the transaction waits for a lock another session holds at most the
// connection's lock wait (DbConnection::lockWaitMs), then fails "busy".
class Transaction {
public:
    explicit Transaction(DbConnection& c);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();
    void rollback();

private:
    void run(const QString& sql);
    DbConnection& m_conn;
    bool m_open = false;
};
