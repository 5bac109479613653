#include "weylan/core/forms/corescreens.h"
#include "weylan/core/startup.h"
#include "weylan/core/forms/runweylan.h"
#include "weylan/core/forms/unitfrmmain.h"
#include "weylan/records/forms/masterdatascreen.h"
#include "weylan/records/forms/reportcommands.h"
#include "weylan/packaging/stats/forms/statscommands.h"
#include "weylan/records/masterdata.h"
#include "platform/base/msg.h"
#include "platform/speech/espeakspeaker.h"
#include "schema/schema.h"
#include "weylan/core/unitdm.h"
#include "platform/ui/modal.h"
#include "weylan/core/mdpublic.h"
#include "weylan/weighing/announcementoutbox.h"
#include "weylan/weighing/weighingdevices.h"
#include "weylan/records/forms/unitfhdxxbf.h"
#include "weylan/packaging/commands/forms/packagingcommands.h"
#include "weylan/packaging/commands/forms/outfile.h"
#include "weylan/packaging/commands/forms/zhcx.h"
#include "weylan/packaging/stats/forms/statsframe.h"
#include "weylan/records/forms/unitjhgl.h"
#include "weylan/packaging/screens/forms/packscreen.h"
#include "weylan/records/forms/settingscommands.h"
#include "weylan/weighing/forms/openweighing.h"
#include "weylan/weighing/forms/portsetupcommands.h"
#include "weylan/weighing/forms/layoutcommands.h"
#include "weylan/weighing/forms/unitpizong.h"

#include <QCoreApplication>
#include <memory>

namespace {
// A station database of an earlier release lacks what this release writes (saves would fail):
// the operator is told once at start what to run.
void WarnOfMissingTables()
{
    QStringList missing;
    try {
        missing = Schema::missingMainTables(DM->mainConnect);
    } catch (const std::exception&) {
        return; // the database's own failure shows where it is used
    }
    if (missing.isEmpty())
        return;
    Msg::box(QStringLiteral("信息提示"),
             QStringLiteral("数据库缺少本版本需要的数据表：%1。\n请退出程序后运行“weylan-dbinit upgrade”升级数据库"
                            "（只添加缺少的表和数据，不删除、不修改已有数据）；升级之前称重数据可能无法保存。")
                 .arg(missing.join(QStringLiteral("、"))),
             Msg::Ok, Msg::Icon::Warning);
}

// The commands of the main window whose screens live in the other layers. Each is set with
// TFrmMain::setCommand(name, handler), name being the menu code ("B1") or the name of a command
// without a menu item (TFrmMain::HiddenCommandNames()); a modal screen is opened as
//   main.setCommand("C16", [&main] { Tfmunitpizong f(&main); Modal::exec(f); });
void connectCommands(TFrmMain& main, Speaker& speaker)
{
    // the weighing screen on the station's own ports, one set per opening, and the one speaker
    main.setCommand(QStringLiteral("B1"), [&speaker] {
        StationWeighingDevices devices(&speaker);
        OpenWeighingScreen(devices);
    });
    main.setCommand(QStringLiteral("C16"), [&main] {
        Tfmunitpizong f(&main);
        Modal::exec(f);
    });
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
    PackScreenHooks::openImporter = [](int member, QWidget* parent) {
        OpenImporter(static_cast<PackImport::Member>(member), parent);
    };
    SetStatsQueryProvider(RunCombinedQuery);
}
}

int main(int argc, char** argv)
{
    std::unique_ptr<TFrmMain> main;
    // the one speaker of the program: the weighing screen's save prompts
    EspeakSpeaker speaker;
    UseCoreStartupScreens(main);
    const auto createMain = Screens().mainWindow;
    Screens().mainWindow = [createMain, &main, &speaker] {
        // weighings the last run could not announce to the video companion (a crash, a locked
        // or missing hand-off file) are announced before anything else
        if (DbConnected) {
            WarnOfMissingTables();
            DeliverStationAnnouncements();
        }
        // what was delivered last is settled and its records removed before the program ends,
        // so the next start does not announce it again
        static bool atEnd = false;
        if (!atEnd && qApp) {
            atEnd = true;
            QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] {
                if (DbConnected)
                    DeliverStationAnnouncements();
            });
        }
        if (!createMain())
            return false;
        connectCommands(*main, speaker);
        return true;
    };
    const int rc = RunWeylan(argc, argv);
    // a window still standing here outlived the application object: left to the process end
    (void)main.release();
    return rc;
}
