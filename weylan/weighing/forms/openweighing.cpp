#include "weylan/weighing/forms/openweighing.h"

#include "weylan/weighing/forms/weight_check_bf.h"

#include "platform/ui/modal.h"

#include <QApplication>
#include <QScreen>

void OpenWeighingScreen(WeighingDevices& devices)
{
    Tfmweight_check_bf screen(devices, QApplication::activeWindow());
    // the whole work area, also where no window manager maximises it; a small screen scrolls
    if (const QScreen* s = QGuiApplication::primaryScreen())
        screen.setGeometry(s->availableGeometry());
    screen.setWindowState(screen.windowState() | Qt::WindowMaximized);
    Modal::exec(screen);
}
