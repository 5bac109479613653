/*
 * Opens progress views from whichever factory is installed, a test hook before the window
 * presenter. Both are held in function-local statics.
 */
#include "platform/base/progress.h"

namespace {
Progress::Factory& presenter()
{
    static Progress::Factory f;
    return f;
}

Progress::Factory& hook()
{
    static Progress::Factory f;
    return f;
}

class Unseen : public Progress::View {
public:
    void setText(const QString&) override {}
    bool cancelRequested() override { return false; }
};
}

void Progress::setPresenter(Factory p)
{
    presenter() = std::move(p);
}

void Progress::setHook(Factory h)
{
    hook() = std::move(h);
}

std::unique_ptr<Progress::View> Progress::open(const QString& title)
{
    std::unique_ptr<View> v;
    if (hook())
        v = hook()(title);
    else if (presenter())
        v = presenter()(title);
    // A missing factory, or one that returns null, still yields a view that never cancels, so
    // callers never receive null.
    return v ? std::move(v) : std::make_unique<Unseen>();
}

QString Progress::elapsedText(qint64 seconds)
{
    return QStringLiteral("已用时 %1 秒").arg(seconds);
}
