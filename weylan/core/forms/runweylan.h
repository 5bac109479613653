#pragma once

// Program start: the data module, the splash with PubInit, the configuration data module,
// the main window with the first login, the desktop, then the message loop.
int RunWeylan(int argc, char** argv);

class QApplication;
// The program's own font (a Chinese face at 10 points, the first one installed), for every window.
void UseProgramFont(QApplication& app);
