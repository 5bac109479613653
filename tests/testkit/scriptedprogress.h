#pragma once
#include <QStringList>

// Stands in for the progress box of long steps while it lives: records each step's title and
// the texts it was shown, and presses 取消 once the step has asked `cancelAfter` times whether
// to stop (0: never). The step asks about ten times a second.
class ScriptedProgress {
public:
    explicit ScriptedProgress(int cancelAfter = 0);
    ~ScriptedProgress();
    ScriptedProgress(const ScriptedProgress&) = delete;
    ScriptedProgress& operator=(const ScriptedProgress&) = delete;

    QStringList titles;
    QStringList texts;
    int asked = 0;
    int cancelAfter = 0;
};
