#pragma once
#include <QList>
#include <functional>

class QHBoxLayout;
class QToolButton;
class QWidget;

namespace Ui {
// One button of a screen's tool row: its object name (tests and stored layouts find it by it),
// its caption; a null name leaves a gap. A hidden button is made (its command can be reached)
// but not shown.
struct Tool {
    const char* name;
    const char* caption;
    bool hidden = false;
};

// The row of text-only tool buttons of `owner`, left-aligned, for the owner's layout.
QHBoxLayout* toolRow(QWidget* owner, const QList<Tool>& tools);

// Runs `f` (its faults shown to the operator) when the tool button `name` of `owner` is
// pressed; nothing when the owner has no such button.
void onTool(QWidget* owner, const char* name, std::function<void()> f);
// The tool button `name` of `owner`, or null.
QToolButton* toolButton(const QWidget* owner, const char* name);
}
