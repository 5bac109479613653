#include "platform/ui/modal.h"

#include <QDialog>

namespace {
Modal::Hook g_hook;
}

void Modal::setHook(Hook hook)
{
    g_hook = std::move(hook);
}

bool Modal::hooked()
{
    return bool(g_hook);
}

int Modal::exec(QDialog& d)
{
    if (g_hook) {
        // the hook may install another hook for nested screens: keep this one alive meanwhile
        const Hook h = g_hook;
        return h(d);
    }
    return d.exec();
}
