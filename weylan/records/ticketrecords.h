#pragma once
#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QVector>

#include "weylan/records/ticketweights.h"

class DbConnection;

// The writes and reads of the record screens on one ticket table (DICT_CZJL or
// DICT_CZJL_first). Tickets are addressed by their 流水号; values are bound. Every method
// raises DbError when the database refuses; a multi-row write then leaves the table as it was.
class TicketRecords {
public:
    TicketRecords(DbConnection& connection, const QString& table)
        : m_conn(connection), m_table(table) {}

    QString table() const { return m_table; }

    // Deletes the tickets in one transaction; the number of rows the database deleted.
    int remove(const QList<qlonglong>& keys);

    // Writes `values` (real column name -> value) to the ticket; an empty text in a number
    // column is written as 0. Raises DbError when the ticket is gone.
    void update(qlonglong key, const QVariantMap& values);
    // Recomputes the stored ticket's net and settlement from its stored gross, tare,
    // packaging and deduction (`shown`: the columns the lists show, see ShownColumns) and
    // writes them, unless the net comes out below zero. What was computed comes back.
    TicketWeightResult recompute(qlonglong key, const QSet<QString>& shown);
    // The ticket's values of `columns` by real name; empty when the ticket is gone.
    QVariantMap read(qlonglong key, const QStringList& columns);

    // 图片1 to 图片8 of the ticket (empty entries for empty columns; all empty when it is gone).
    QVector<QByteArray> photos(qlonglong key);

    // Moves every finished ticket (是否完成 '是') of DICT_CZJL_first into this table, in one
    // transaction: each ticket is copied (it gets a new 流水号 here) and only the copied
    // tickets are deleted. The number of tickets moved.
    int moveFinished();
    // The columns copied, in their order (every ticket column but the key).
    static const QStringList& MovedColumns();

    // The ticket columns the lists show (dict_sz rows of DICT_CZJL marked "√").
    static QSet<QString> ShownColumns(DbConnection& connection);

private:
    DbConnection& m_conn;
    QString m_table;
};
