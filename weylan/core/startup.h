#pragma once
#include <QString>
#include <functional>

// What the start-up routine shows on the splash: the version text and the progress.
struct SplashHooks {
    std::function<void(const QString&)> version;
    std::function<void(int)> progress;
};

// Reads [DB] and [ThisSoft] of LocPara.ini into the shared values.
void ReadLocPara();

// The start-up routine run while the splash shows (splash may be null in tests).
void PubInit(const SplashHooks* splash);

// Connection strings of the main and the hand-off database from the shared values.
QString MainConnectionString(const QString& mainDbFile);
QString HandoffConnectionString(const QString& handoffDbFile);
// The main and hand-off database files PubInit chooses (absolute paths).
QString MainDbFile();
QString HandoffDbFile();

// The screens start-up opens. Each runs modally and returns when closed; the main window hook
// creates and shows the main window (running the first login) and returns false when the
// program must end. Tests replace them.
struct StartupScreens {
    std::function<void()> connectDialog;   // TFrmConnect
    std::function<void()> thisParaDialog;  // TFrmThisPara
    std::function<bool()> mainWindow;      // TFrmMain with the first login
    std::function<void()> desktop;         // TFrmWorkFlow
};
StartupScreens& Screens();
