#include "weylan/weighing/forms/layoutcommands.h"

#include "platform/ui/modal.h"
#include "weylan/core/forms/unitfrmmain.h"
#include "weylan/weighing/forms/page_setup.h"

void ConnectLayoutCommands(TFrmMain& main)
{
    main.setCommand(QStringLiteral("D6"), [&main] {
        Tfmpage_setup f(&main);
        Modal::exec(f);
    });
}
