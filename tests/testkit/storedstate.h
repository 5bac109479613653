#pragma once
#include <QMap>
#include <QString>
#include <QStringList>

class TestDatabase;
class TestStation;

// Everything a station keeps: every row of every table of the main database and the bytes of
// every file in the station folder (database files aside: their rows are compared). Taken
// before and after a screen is saved without a change, the two must be equal.
struct StoredState {
    QMap<QString, QString> tables;    // lower-case table name -> its rows, one line each, sorted
    QMap<QString, QByteArray> files;  // path under the station folder -> contents

    static StoredState of(const TestDatabase& db, const TestStation& folder);
    // What differs from `before`, one line per table or file (the first differing row or line);
    // empty when nothing does.
    QString differencesFrom(const StoredState& before) const;
};

// Every row of `table` as one text each ("column=value" with lower-case column names joined by
// tabs, a NULL shown as <null>, a double with all its digits, bytes in hex), sorted, so that two
// calls compare whole tables; a table that cannot be read gives one line saying so.
QStringList TableRows(const TestDatabase& db, const QString& table);
