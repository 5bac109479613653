#include "platform/ui/msg.h"
#include "weylan/core/startup.h"

#include <QMainWindow>

int main(int argc, char** argv)
{
    QMainWindow* main = nullptr;
    Screens().mainWindow = [&main] {
        main = new QMainWindow();
        main->setObjectName(QStringLiteral("FrmMain"));
        main->setWindowTitle(Msg::applicationTitle());
        main->resize(1024, 700);
        main->show();
        return true;
    };
    const int rc = RunWeylan(argc, argv);
    delete main;
    return rc;
}
