/*
 * Registers two menu commands on the main window, each opening a port-setup dialog modally as a
 * child of the main window. The lambdas capture the main window by reference.
 */
#include "weylan/weighing/forms/portsetupcommands.h"

#include "platform/ui/modal.h"
#include "weylan/core/forms/unitfrmmain.h"
#include "weylan/weighing/forms/comsetupfrm.h"
#include "weylan/weighing/forms/comsetupfrm_easy.h"

void ConnectPortSetupCommands(TFrmMain& main)
{
    main.setCommand(QStringLiteral("D2"), [&main] {
        Tcomsetupfrm_easy f(&main);
        Modal::exec(f);
    });
    // the hidden second entry PortSetupDetail2 repeats D3
    main.setCommand(QStringLiteral("D3"), [&main] {
        Tcomsetupfrm f(&main);
        Modal::exec(f);
    });
}
