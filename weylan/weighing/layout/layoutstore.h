#pragma once
// Reading and writing the two layout stores: kjsz.ini in the program's folder and the table
// dict_sx of the main database. Every value reaches SQL as a bound parameter; every write says
// whether it happened.
#include "weylan/weighing/layout/layoutvocab.h"

#include <QHash>
#include <QStringList>
#include <optional>

class DbConnection;

namespace Layout {

// The entries of every control, by control name (ini sections by their lower-case name, since
// the file's names are compared without regard to case; dict_sx names exactly).
using Entries = QHash<QString, QList<Entry>>;

// kjsz.ini of the program's folder.
QString iniPath();
// Every section of an ini file; nothing when the file does not exist.
std::optional<Entries> readIni(const QString& path);
QList<Entry> iniSection(const Entries& all, const QString& control);

// Every dict_sx row in 流水号 order, by control name. Throws DbError when the read fails.
Entries readTable(DbConnection& c);
// The rows of one control in 流水号 order (属性, 取值).
QList<Entry> readTableRows(DbConnection& c, const QString& control);
// The first 取值 of a control's property, nothing without a row.
std::optional<QString> tableValue(DbConnection& c, const QString& control, Key key);

// Both stores at once, as the page setup and the designer write them.
class Writer {
public:
    Writer(DbConnection& c, const QString& iniFile);
    // Sets the value of a control's property: the dict_sx rows of that property are updated (a
    // missing row is inserted when `insertMissing`, else left missing) and the ini key written.
    // False when either store failed; failures() then names them.
    bool set(const QString& control, Key key, const QString& value, bool insertMissing);
    // Inserts the row only when the control has none for the property (ini untouched). False on a
    // failed statement. `inserted` (when given) is set when a row was added.
    bool seed(const QString& control, Key key, const QString& value, bool* inserted = nullptr);
    // Copies every dict_sx row of a control into its ini section.
    bool mirror(const QString& control);
    // What failed since the last clearFailures(), one line each naming the store.
    QStringList failures() const { return m_failures; }
    void clearFailures() { m_failures.clear(); }

private:
    bool fail(const QString& text);
    DbConnection& m_c;
    QString m_ini;
    QStringList m_failures;
};
}
