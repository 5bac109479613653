#pragma once
#include <QString>
#include <functional>
#include <memory>

// A long step the operator watches and may stop: a title, a line saying how far it is, and a
// cancel button. No window code: the programs install the real progress box at start, tests
// install their own view, and without either the step runs unseen and is never cancelled.
namespace Progress {
class View {
public:
    virtual ~View() = default;
    // What the step is doing now (shown under the title).
    virtual void setText(const QString& text) = 0;
    // True once the operator pressed the cancel button.
    virtual bool cancelRequested() = 0;
};
using Factory = std::function<std::unique_ptr<View>(const QString& title)>;

// The window layer's progress box (installed by the programs).
void setPresenter(Factory presenter);
// A view of a test's own in place of the presenter (an empty hook restores the presenter).
void setHook(Factory hook);
// Opens the view of one step; closed when the returned object goes.
std::unique_ptr<View> open(const QString& title);
// "已用时 N 秒" for a step running `seconds`.
QString elapsedText(qint64 seconds);
}
