#pragma once
#include <QString>
#include <functional>
#include <memory>

#include "platform/db/dbconnection.h"

class AudioBackend;
class CaptureBackend;
class CaptureCard;
class CCaptureMainDlg;

// The companion program: it opens the hand-off database and runs the main dialog for the whole
// run; the program ends when the dialog closes.
class CCaptureApp {
public:
    struct Options {
        // The capture hardware (default: as Vistrel.ini says).
        std::function<std::unique_ptr<CaptureBackend>()> backend;
        // The channels' sound (default: as Vistrel.ini says when the capture hardware is too,
        // none when `backend` is given) and the output the listened channel plays on.
        std::function<std::unique_ptr<AudioBackend>()> audioBackend;
        QString audioOutput;
        // The forwarding layer's port (0: any free port, for tests). The program's own options
        // (default constructor) take it from Vistrel.ini, [Settings] TransmitPort.
        quint16 transmitPort = 7000;
    };

    // As Vistrel.ini says.
    CCaptureApp();
    explicit CCaptureApp(Options options);
    ~CCaptureApp();
    CCaptureApp(const CCaptureApp&) = delete;
    CCaptureApp& operator=(const CCaptureApp&) = delete;

    // "<program folder>/DBAccessStandradWeight/bangdan.db"
    static QString databasePath();

    // Application start: opens the hand-off database (a failure is shown with the database's
    // message and start-up goes on), creates the main dialog and runs its start-up.
    void InitInstance();
    // Shows the main dialog until it closes (not when a stop was asked for meanwhile).
    int Run();
    // A stop from outside (SIGTERM, SIGINT): closes open message boxes and the main dialog, which
    // shuts down in its usual order. Safe at any time.
    void RequestQuit();

    DbConnection& connection() { return m_connection; }
    CaptureCard* card() const { return m_card.get(); }
    CCaptureMainDlg* mainDlg() const { return m_dlg.get(); }

private:
    Options m_options;
    DbConnection m_connection;
    std::unique_ptr<CaptureCard> m_card;
    std::unique_ptr<CCaptureMainDlg> m_dlg;
    bool m_quit = false;
};
