#include "weylan/weighing/forms/openweighing.h"

#include "weylan/weighing/forms/weight_check_bf.h"

#include "platform/ui/modal.h"

#include <QApplication>

void OpenWeighingScreen()
{
    Tfmweight_check_bf screen(QApplication::activeWindow());
    screen.setWindowState(screen.windowState() | Qt::WindowMaximized);
    Modal::exec(screen);
}
