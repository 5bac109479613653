/*
 * Registers the D6 and D8 commands on the main window; each builds its dialog on the stack with
 * the main window as parent, runs it modally and frees it when the handler returns.
 */
#include "weylan/weighing/forms/layoutcommands.h"

#include "platform/ui/modal.h"
#include "weylan/core/forms/unitfrmmain.h"
#include "weylan/weighing/forms/page_setup.h"
#include "weylan/weighing/forms/weight_check_des.h"

void ConnectLayoutCommands(TFrmMain& main)
{
    main.setCommand(QStringLiteral("D6"), [&main] {
        Tfmpage_setup f(&main);
        Modal::exec(f);
    });
    main.setCommand(QStringLiteral("D8"), [&main] {
        Tfmweight_check_des f(&main);
        // The designer opens maximised, while the page setup keeps the size its own layout gives
        // it.
        f.setWindowState(f.windowState() | Qt::WindowMaximized);
        Modal::exec(f);
    });
}
