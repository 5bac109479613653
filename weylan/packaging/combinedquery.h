#pragma once
#include <QList>
#include <QString>
#include <QStringList>

class DbConnection;

// The combined query on the finished tickets (DICT_CZJL): condition rows (relation, field
// caption, comparison, value) become one statement that stays text (it is kept and run again),
// so every value goes through the one quoting helper and a numeric column takes only a number.
namespace CombinedQuery {
// One condition row as the operator set it.
struct Condition {
    QString relation;   // "并且" joins the row to the next with and, anything else with or
    QString caption;    // the field's caption
    QString comparison; // "=", "<>", ">", ">=", "<", "<=", "like", "包含"
    QString value;
};
// A column of the queried table from the field dictionary.
struct Column {
    QString name;
    QString caption;
    QString kind; // "n" numeric, empty text
};
struct Statement {
    QString sql;     // empty when refused
    QString warning; // the text shown when refused
};

// The table always queried.
QString table();
// The comparisons offered, in order.
const QStringList& comparisons();
// The queried table's columns from the field dictionary, in their order.
QList<Column> LoadColumns(DbConnection& c);
// The statement selecting `names` as `captions` where the complete rows (field, comparison and
// value filled) hold, each row joined to the next by its relation, ordered by 流水号. Refused
// when no row is complete, or a row names an unknown caption or comparison, compares a numeric
// column with a text that is not a number, or asks a numeric column to contain a text. A row
// on a column of any other kind is left out.
Statement Build(const QList<Condition>& rows, const QList<Column>& columns, const QStringList& names,
                const QStringList& captions);
// Replaces the stored condition rows of t_zhcx_t by `rows` (with their column names and kinds
// from `columns`) in one transaction.
void Store(DbConnection& c, const QList<Condition>& rows, const QList<Column>& columns);
}
