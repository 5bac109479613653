#pragma once
#include <functional>

class QDialog;

// Every modal screen is shown through here, so a test can drive the screen instead of a person.
namespace Modal {
// Receives the dialog that is about to run modally and returns its result (the dialog's own
// handlers close it). An empty hook restores exec().
using Hook = std::function<int(QDialog&)>;
void setHook(Hook hook);
bool hooked();
// Shows `d` modally and returns its result.
int exec(QDialog& d);
}
