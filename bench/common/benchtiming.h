#pragma once
#include <QString>
#include <functional>

class DbConnection;

// The median time in milliseconds of `repeats` runs of `body`.
double medianMs(int repeats, const std::function<void()>& body);

// Runs a statement of a benchmark's set-up; a refusal throws with the database's text and the
// statement, so a benchmark never times work that did not happen.
void execOrThrow(DbConnection& c, const QString& sql);
