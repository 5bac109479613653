#pragma once
#include <QString>
#include <QStringList>

class TestDatabase;

// A small packaging line for the statistics: five check days (2026-03-01 to 2026-03-05), eight
// locations with daily and longer assignments of five pickers, delivery notes whose lines are
// checked directly or as returnable boxes through the box scan (some twice), and errors found
// on some checks. The same seed gives the same rows on every backend.
namespace StatsData {
// Inserts the rows; `notes` delivery notes (a few lines each). False with *error on a failure.
bool fill(TestDatabase& db, int notes, QString* error);
// The statements that fill, for a bench that inserts through its own connection.
QStringList statements(int notes);
}
