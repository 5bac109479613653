#pragma once
#include <memory>

class TFrmMain;

// Installs the start-up screens of this layer: the connection dialog, the station dialog, the
// main window (kept in `main`; it runs the first login) and its desktop. The main window is
// freed when the application is about to quit, or at once when the first login fails.
void UseCoreStartupScreens(std::unique_ptr<TFrmMain>& main);
