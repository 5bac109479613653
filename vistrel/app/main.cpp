// Vistrel, the video companion: one per station folder, started by the weighing program
// without arguments; it ends when its main dialog closes, or on SIGTERM/SIGINT, which close the
// dialog in its usual order.
#include "platform/base/apppaths.h"
#include "platform/ui/msgboxes.h"
#include "vistrel/app/singleinstance.h"
#include "vistrel/app/stopsignals.h"
#include "vistrel/ui/captureapp.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vistrel"));
    MsgBoxes::install();
    // A second start in the same station folder leaves the running one in charge.
    SingleInstance instance(AppPaths::file(QStringLiteral("Vistrel.lock")));
    if (!instance.acquire())
        return 0;
    CCaptureApp app;
    StopSignals stop([&app](int) { app.RequestQuit(); });
    app.InitInstance();
    return app.Run();
}
