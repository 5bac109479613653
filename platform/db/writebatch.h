#pragma once
#include <QList>
#include <QString>
#include <QVariant>

class Dataset;

// Writes of one transaction that need nothing of each other's effects (each may rely only on the
// database as it was before the first): run one after the other on an embedded database, and on
// a server as one statement, each write a data-modifying part of a WITH, so the batch costs one
// round trip instead of one per write. Every value is bound. A write may end in a RETURNING of
// one column: its first value comes back; for the others, the number of rows it changed.
// No two writes of a batch may change the same row.
class WriteBatch {
public:
    void add(const QString& sql, const QVariantList& params, bool returnsValue = false);
    // An insert of one row into a table whose key `keyColumn` the database numbers (an integer
    // key): its result is the new row's key (null when no row was inserted). On an embedded
    // database the key is the row's own number, asked of the connection, so that no result set
    // is made for it.
    void addInsert(const QString& sql, const QVariantList& params, const QString& keyColumn);
    bool isEmpty() const { return m_writes.isEmpty(); }
    qsizetype size() const { return m_writes.size(); }

    // Runs the batch on `q`'s connection, inside the caller's transaction; one result per write,
    // in order (the RETURNING value, null when no row came back; or the rows changed). Texts
    // longer than their columns are refused first, naming the column. Raises like
    // Dataset::execSql (the caller's transaction then writes nothing).
    QVariantList run(Dataset& q) const;

private:
    struct Write {
        QString sql;
        QVariantList params;
        bool returnsValue = false;
        QString keyColumn; // addInsert: the key the insert gives back
    };
    QList<Write> m_writes;
};
