/*
 * Registers the four statistics screens as main-window commands under 包装线统计. Each command builds
 * its screen on the stack, runs it modally and destroys it on return.
 */
#include "weylan/packaging/stats/forms/statscommands.h"

#include "platform/ui/modal.h"
#include "weylan/core/forms/unitfrmmain.h"
#include "weylan/packaging/stats/forms/lhccl.h"
#include "weylan/packaging/stats/forms/lhccmxcx.h"
#include "weylan/packaging/stats/forms/lhcpccl.h"
#include "weylan/packaging/stats/forms/lhgzl.h"

namespace {
template <class Screen>
void open(TFrmMain* main)
{
    // Lives only for the modal run; it is destroyed when open returns.
    Screen f(main);
    Modal::exec(f);
}
}

void ConnectPackagingStatsCommands(TFrmMain& main)
{
    struct Command {
        const char* name;
        const char* caption; // the screen's caption
        void (*open)(TFrmMain*);
    };
    static const Command commands[] = {
        {"Tfmlhccmxcx", "称重情况分析", open<Tfmlhccmxcx>},
        {"Tfmlhgzl", "拣货工作量分析报表", open<Tfmlhgzl>},
        {"Tfmlhccl", "拣货出错率分析报表", open<Tfmlhccl>},
        {"Tfmlhcpccl", "产品出错机率分析", open<Tfmlhcpccl>},
    };
    for (const Command& c : commands) {
        const QString name = QString::fromLatin1(c.name);
        // Captures main by reference, so the window must outlive its commands; the open function
        // is captured by value.
        main.setCommand(name, [&main, open = c.open] { open(&main); });
        main.listCommand(name, QString::fromUtf8(c.caption), QStringLiteral("包装线统计"));
    }
}
