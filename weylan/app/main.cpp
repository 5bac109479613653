#include "platform/ui/modal.h"
#include "weylan/core/startup.h"
#include "weylan/core/unitfrmconnect.h"
#include "weylan/core/unitfrmmain.h"
#include "weylan/core/unitfrmthispara.h"

#include <QApplication>

#include <memory>

int main(int argc, char** argv)
{
    std::unique_ptr<TFrmMain> main;
    Screens().connectDialog = [] {
        TFrmConnect f;
        Modal::exec(f);
    };
    Screens().thisParaDialog = [] {
        TFrmThisPara f;
        Modal::exec(f);
    };
    Screens().mainWindow = [&main] {
        main = std::make_unique<TFrmMain>();
        if (!main->loginAccepted()) {
            main.reset();
            return false;
        }
        // the window goes before the application object does
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, [&main] { main.reset(); });
        main->showMaximized();
        return true;
    };
    Screens().desktop = [&main] {
        if (main)
            main->CreateDesktop();
    };
    const int rc = RunWeylan(argc, argv);
    // a window still standing here outlived the application object: left to the process end
    (void)main.release();
    return rc;
}
