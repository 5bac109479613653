#include "weylan/app/stationcommands.h"
#include "weylan/core/forms/corescreens.h"
#include "weylan/core/forms/stationdiskwatch.h"
#include "weylan/core/startup.h"
#include "weylan/core/forms/runweylan.h"
#include "weylan/core/forms/unitfrmmain.h"
#include "platform/base/msg.h"
#include "platform/report/reportengine.h"
#include "platform/speech/espeakspeaker.h"
#include "schema/schema.h"
#include "weylan/core/unitdm.h"
#include "weylan/core/mdpublic.h"
#include "weylan/weighing/announcementoutbox.h"

#include <QCoreApplication>
#include <QTimer>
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
}

int main(int argc, char** argv)
{
    // objects a report cannot print (a value its barcode cannot encode...) go to the error log
    ReportEngine::setLogHook([](const QString& routine, const QString& message) {
        WriteErrorLog(std::nullopt, routine, message);
    });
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
        ConnectStationCommands(*main, speaker);
        // disks nearly full, weighings waiting for their photos: said at start and on the status line
        WatchStationDisks(*main);
        // a station that opens a screen from its desktop names it: weylan --command 周转箱扫描
        const QString command = TFrmMain::StartCommandArgument(QCoreApplication::arguments());
        if (!command.isEmpty()) {
            TFrmMain* window = main.get();
            QTimer::singleShot(0, window, [window, command] { Msg::guard([&] { window->RunStartCommand(command); }); });
        }
        return true;
    };
    const int rc = RunWeylan(argc, argv);
    // a window still standing here outlived the application object: left to the process end
    (void)main.release();
    return rc;
}
