#pragma once
#include <QString>

class TestDatabase;

// Makes the database refuse every update of option `code` of InforCode with the message
// "option locked" (a trigger), so a save that writes it fails there. False when the trigger
// could not be made.
bool RefuseOptionUpdate(const TestDatabase& db, const QString& code);
