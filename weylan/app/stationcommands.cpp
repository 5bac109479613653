/*
 * Registers the main window's command handlers. Some are registered here as lambdas keyed by a
 * menu code, and the rest by the other layers' Connect functions. It also points the packaging
 * screens' query and import hooks, and the statistics query provider, at RunCombinedQuery and the
 * importer.
 */
#include "weylan/app/stationcommands.h"

#include "platform/ui/modal.h"
#include "weylan/core/forms/unitfrmmain.h"
#include "weylan/packaging/commands/forms/outfile.h"
#include "weylan/packaging/commands/forms/packagingcommands.h"
#include "weylan/packaging/commands/forms/zhcx.h"
#include "weylan/packaging/screens/forms/packscreen.h"
#include "weylan/packaging/stats/forms/statscommands.h"
#include "weylan/packaging/stats/forms/statsframe.h"
#include "weylan/records/forms/masterdatascreen.h"
#include "weylan/records/forms/reportcommands.h"
#include "weylan/records/forms/settingscommands.h"
#include "weylan/records/forms/unitfhdxxbf.h"
#include "weylan/records/forms/unitjhgl.h"
#include "weylan/records/masterdata.h"
#include "weylan/weighing/forms/layoutcommands.h"
#include "weylan/weighing/forms/openweighing.h"
#include "weylan/weighing/forms/portsetupcommands.h"
#include "weylan/weighing/forms/unitpizong.h"
#include "weylan/weighing/weighingdevices.h"

// The lambdas keep `main` and `speaker` by reference, so both must outlive every command that is
// run.
void ConnectStationCommands(TFrmMain& main, Speaker& speaker)
{
    // the weighing screen on the station's own ports, one set per opening, and the one speaker
    main.setCommand(QStringLiteral("B1"), [&speaker] {
        // A fresh device set is made for each run of the command and lives only until the handler
        // returns.
        StationWeighingDevices devices(&speaker);
        OpenWeighingScreen(devices);
    });
    main.setCommand(QStringLiteral("C16"), [&main] {
        // The dialog lives on the stack with the main window as its parent and is shown modally.
        Tfmunitpizong f(&main);
        Modal::exec(f);
    });
    // Registers one command per master-data description under its menu code; the code is copied
    // into the lambda because `d` does not outlive the loop.
    for (const MasterDescription& d : MasterDescriptions::all())
        main.setCommand(d.menuCode, [&main, code = d.menuCode] { OpenMasterDataScreen(code, &main); });
    main.setCommand(QStringLiteral("B3"), [] { OpenOpenRecords(); });
    main.setCommand(QStringLiteral("B4"), [] { OpenFinishedRecords(); });
    main.setCommand(QStringLiteral("B7"), [&main] { OpenPlanScreen(&main); });
    ConnectSettingsCommands(main, &speaker);
    ConnectPortSetupCommands(main);
    ConnectLayoutCommands(main);
    ConnectReportCommands(main);
    ConnectPackagingCommands(main);
    ConnectPackScreenCommands(main);
    ConnectPackagingStatsCommands(main);
    // the packaging screens' 查找 runs the combined query; their 导入 opens the file importer
    PackScreenHooks::combinedQuery = RunCombinedQuery;
    // The hook takes the member as an int, and it is cast to PackImport::Member for the importer.
    PackScreenHooks::openImporter = [](int member, QWidget* parent) {
        OpenImporter(static_cast<PackImport::Member>(member), parent);
    };
    // Statistics queries use the same combined query as the packaging screens' search.
    SetStatsQueryProvider(RunCombinedQuery);
}
