/*
 * While alive, it hooks Progress so that each new progress view writes into this object; the
 * destructor removes the hook.
 */
#include "tests/testkit/scriptedprogress.h"

#include "platform/base/progress.h"

namespace {
class View : public Progress::View {
public:
    explicit View(ScriptedProgress& s) : m_s(s) {}
    void setText(const QString& text) override { m_s.texts << text; }
    // Counts asks only when cancelAfter is positive. Example: with cancelAfter 3, asks 1 and 2
    // answer false, and ask 3 and every later one answer true.
    bool cancelRequested() override { return m_s.cancelAfter > 0 && ++m_s.asked >= m_s.cancelAfter; }

private:
    ScriptedProgress& m_s;
};
}

ScriptedProgress::ScriptedProgress(int cancel)
    : cancelAfter(cancel)
{
    Progress::setHook([this](const QString& title) {
        titles << title;
        return std::make_unique<View>(*this);
    });
}

ScriptedProgress::~ScriptedProgress()
{
    Progress::setHook({});
}
