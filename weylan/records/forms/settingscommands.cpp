/*
 * Registers the D4 and D11 commands on the main window; each builds its dialog on the stack when
 * run, passing it the main window, and shows it modally.
 */
#include "weylan/records/forms/settingscommands.h"

#include "platform/ui/modal.h"
#include "weylan/core/forms/systemset.h"
#include "weylan/core/forms/unitfrmmain.h"
#include "weylan/records/forms/yyhc.h"

void ConnectSettingsCommands(TFrmMain& main, Speaker* speaker)
{
    main.setCommand(QStringLiteral("D4"), [&main] {
        TfmSystemSet f(&main, &main);
        Modal::exec(f);
    });
    main.setCommand(QStringLiteral("D11"), [&main, speaker] {
        Tfmyyhc f(speaker, &main);
        Modal::exec(f);
    });
}
