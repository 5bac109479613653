// Vistrel, the video companion: one per station folder, started by the weighing program
// without arguments; it ends when its main dialog closes, or on SIGTERM/SIGINT, which close the
// dialog in its usual order.
#include "platform/base/apppaths.h"
#include "platform/base/msg.h"
#include "platform/ui/msgboxes.h"
#include "platform/ui/qttranslations.h"
#include "vistrel/app/singleinstance.h"
#include "vistrel/app/stopsignals.h"
#include "vistrel/core/ticketsnapshots.h"
#include "vistrel/core/tracelog.h"
#include "vistrel/ui/captureapp.h"

#include <QApplication>
#include <QDebug>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vistrel"));
    QString noTranslation;
    if (!QtTranslations::install(&noTranslation))
        qWarning().noquote() << noTranslation;
    MsgBoxes::install();
    Msg::setApplicationTitle(QStringLiteral("Vistrel"));
    // A stop from outside: the running program closes in its order; before it runs, an open
    // box gives way.
    CCaptureApp* running = nullptr;
    bool stopAsked = false;
    StopSignals stop([&](int) {
        stopAsked = true;
        if (running)
            running->RequestQuit();
        else if (QWidget* box = QApplication::activeModalWidget())
            box->close();
    });
    // A second start in the same station folder leaves the running one in charge.
    const QString lockFile = AppPaths::file(QStringLiteral("Vistrel.lock"));
    SingleInstance instance(lockFile);
    if (!instance.acquire()) {
        if (instance.heldElsewhere())
            return 0;
        WriteDebugTrace(QStringLiteral("lock file %1: %2").arg(lockFile, instance.error()));
        Msg::showError(QStringLiteral("无法建立锁文件 %1：%2\nVistrel 不能启动。").arg(lockFile, instance.error()));
        return 1;
    }
    // Pictures a run ended mid-write left under their temporary names.
    TicketSnapshots::removeStrayTemporaries();
    CCaptureApp app;
    running = &app;
    if (stopAsked)
        app.RequestQuit();
    app.InitInstance();
    const int rc = app.Run();
    running = nullptr;
    return rc;
}
