#pragma once
#include <QStringList>

class TestDatabase;

// Every row of `table` as one text each ("column=value" joined by tabs, a NULL shown as
// <null>, a value's bytes kept exactly), sorted, so that two calls compare whole tables; a
// table that cannot be read gives one line saying so.
QStringList TableRows(const TestDatabase& db, const QString& table);
