#pragma once
#include <QString>

// What a rule routine did: `ok`, or the reason it did not in `message` (the text the screen
// shows). A routine that tells more returns a struct derived from it, marked [[nodiscard]] too.
struct [[nodiscard]] RuleOutcome {
    bool ok = false;
    QString message;
};
