#pragma once
#include <QString>

class TestDatabase;

// Makes every insert into `table` fail with the text "copy refused" (a trigger), on either
// database: what a full disk or a broken twin table would do in the middle of a command.
bool AddFailingInsert(const TestDatabase& db, const QString& table);
