/*
 * Connects the main window's report commands to the report manager: each command stores its mode
 * in the global ReportMode and then runs the manager form modally as a child of the main window.
 */
#include "weylan/records/forms/reportcommands.h"

#include "platform/ui/modal.h"
#include "weylan/core/forms/unitfrmmain.h"
#include "weylan/core/mdpublic.h"
#include "weylan/records/forms/reportmanager.h"

namespace {
void openManager(TFrmMain* main, const char* mode)
{
    // The mode is assigned before the form is constructed and is left as set after the form
    // closes.
    ReportMode = QString::fromLatin1(mode);
    TF_Main f(main);
    Modal::exec(f);
}
}

void ConnectReportCommands(TFrmMain& main)
{
    // D9 opens the manager in mode "1" and B5 in mode "2"; the lambdas capture the main window by
    // reference, so it must outlive its commands.
    main.setCommand(QStringLiteral("D9"), [&main] { openManager(&main, "1"); });
    main.setCommand(QStringLiteral("B5"), [&main] { openManager(&main, "2"); });
}
