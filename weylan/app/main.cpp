#include "weylan/core/forms/corescreens.h"
#include "weylan/core/startup.h"
#include "weylan/core/forms/runweylan.h"
#include "weylan/core/forms/unitfrmmain.h"
#include "weylan/records/forms/masterdatascreen.h"
#include "weylan/records/forms/reportcommands.h"
#include "weylan/records/masterdata.h"
#include "platform/speech/espeakspeaker.h"
#include "platform/ui/modal.h"
#include "weylan/core/mdpublic.h"
#include "weylan/weighing/announcementoutbox.h"
#include "weylan/weighing/forms/deviceseam.h"
#include "weylan/records/forms/unitfhdxxbf.h"
#include "weylan/records/forms/unitjhgl.h"
#include "weylan/records/forms/settingscommands.h"
#include "weylan/weighing/forms/openweighing.h"
#include "weylan/weighing/forms/portsetupcommands.h"
#include "weylan/weighing/forms/unitpizong.h"

#include <memory>

namespace {
// The commands of the main window whose screens live in the other layers. Each is set with
// TFrmMain::setCommand(name, handler), name being the menu code ("B1") or the name of a command
// without a menu item (TFrmMain::HiddenCommandNames()); a modal screen is opened as
//   main.setCommand("B1", [&main] { Tfmweight_check_bf f(&main); Modal::exec(f); });
void connectCommands(TFrmMain& main)
{
    main.setCommand(QStringLiteral("B1"), [] { OpenWeighingScreen(); });
    main.setCommand(QStringLiteral("C16"), [&main] {
        Tfmunitpizong f(&main);
        Modal::exec(f);
    });
    for (const MasterDescription& d : MasterDescriptions::all())
        main.setCommand(d.menuCode, [&main, code = d.menuCode] { OpenMasterDataScreen(code, &main); });
    main.setCommand(QStringLiteral("B3"), [] { OpenOpenRecords(); });
    main.setCommand(QStringLiteral("B4"), [] { OpenFinishedRecords(); });
    main.setCommand(QStringLiteral("B7"), [&main] { OpenPlanScreen(&main); });
    ConnectSettingsCommands(main, WeighingHooks().speaker);
    ConnectPortSetupCommands(main);
    ConnectReportCommands(main);
}
}

int main(int argc, char** argv)
{
    std::unique_ptr<TFrmMain> main;
    // the one speaker of the program: the weighing screen's save prompts
    EspeakSpeaker speaker;
    WeighingHooks().speaker = &speaker;
    UseCoreStartupScreens(main);
    const auto createMain = Screens().mainWindow;
    Screens().mainWindow = [createMain, &main] {
        // weighings the last run could not announce to the video companion (a crash, a locked
        // or missing hand-off file) are announced before anything else
        if (DbConnected)
            DeliverStationAnnouncements();
        if (!createMain())
            return false;
        connectCommands(*main);
        return true;
    };
    const int rc = RunWeylan(argc, argv);
    WeighingHooks().speaker = nullptr;
    // a window still standing here outlived the application object: left to the process end
    (void)main.release();
    return rc;
}
