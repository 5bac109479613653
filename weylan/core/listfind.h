#pragma once
#include <QString>
#include <QStringList>
#include <QVariantList>

class DbConnection;
enum class DbKind;

// The find dialog's condition: the rows of the list whose column matches a text.
namespace ListFind {
// The four match modes, as the dialog lists them.
QStringList modes();

struct Condition {
    QString clause;       // " where …", empty for "all rows"
    QVariantList params;  // bound in order
};
// `column` is a real column of the list; the match ignores letter case on both databases and
// takes % and _ in the text literally. A mode not of the list matches every row.
Condition build(const QString& column, const QString& mode, const QString& text, DbKind kind);
}

// The column chooser's changes to the field dictionary of one table: a column shown or hidden,
// and two neighbouring columns exchanging their places. Places (xh) are ordered as numbers.
class ColumnOrder {
public:
    ColumnOrder(DbConnection& connection, const QString& table)
        : m_conn(connection), m_table(table) {}

    struct Row {
        QString column;  // jdywmc
        QString caption; // jdzwmc
        QString place;   // xh as stored
        bool shown = false;
    };
    // Places are texts holding whole numbers ("9" before "10"); any other text comes last.
    static bool placeBefore(const QString& a, const QString& b);
    // The dictionary rows of the table in the order of their places. Raises DbError.
    QList<Row> rows() const;
    // Shows a hidden column or hides a shown one; the key column (by real name or caption) stays
    // as it is: false then. Raises DbError.
    bool toggleShown(const QString& column, const QString& keyColumn);
    // Exchanges the place of `column` with the column before (up) or after it, in one
    // transaction. False when there is no such neighbour. Raises DbError, also for a place that
    // is not a whole number (nothing is changed then).
    bool move(const QString& column, bool up);

private:
    DbConnection& m_conn;
    QString m_table;
};
