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
    Screen f(main);
    Modal::exec(f);
}
}

void ConnectPackagingStatsCommands(TFrmMain& main)
{
    main.setCommand(QStringLiteral("Tfmlhccmxcx"), [&main] { open<Tfmlhccmxcx>(&main); });
    main.setCommand(QStringLiteral("Tfmlhgzl"), [&main] { open<Tfmlhgzl>(&main); });
    main.setCommand(QStringLiteral("Tfmlhccl"), [&main] { open<Tfmlhccl>(&main); });
    main.setCommand(QStringLiteral("Tfmlhcpccl"), [&main] { open<Tfmlhcpccl>(&main); });
}
