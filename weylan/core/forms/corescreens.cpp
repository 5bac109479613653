/*
 * Fills the Screens() start-up hooks with functions that run the connection and station dialogs
 * modally, create and show the main window, and build its desktop. The main-window, quit and
 * desktop hooks capture `main` by reference, so the caller's pointer must outlive them.
 */
#include "weylan/core/forms/corescreens.h"

#include "platform/ui/modal.h"
#include "weylan/core/startup.h"
#include "weylan/core/forms/unitfrmconnect.h"
#include "weylan/core/forms/unitfrmmain.h"
#include "weylan/core/forms/unitfrmthispara.h"

#include <QCoreApplication>

void UseCoreStartupScreens(std::unique_ptr<TFrmMain>& main)
{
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
        // The false return tells the caller that start-up stopped at the login.
        if (!main->loginAccepted()) {
            main.reset();
            return false;
        }
        // the window goes before the application object does
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, qApp, [&main] { main.reset(); });
        main->showMaximized();
        return true;
    };
    Screens().desktop = [&main] {
        // Does nothing when no main window exists, for example after a refused login.
        if (main)
            main->CreateDesktop();
    };
}
