#pragma once
#include <QString>
#include <exception>
#include <functional>

// Every message box of the programs goes through here (no window code: the rules call it too): caption, text, buttons, icon; the
// button pressed comes back. Tests install a hook that answers instead of a person.
namespace Msg {
enum Button {
    Ok = 0x01,
    Cancel = 0x02,
    Yes = 0x04,
    No = 0x08,
    Abort = 0x10,
    Retry = 0x20,
    Ignore = 0x40,
};
enum class Icon { None, Information, Warning, Error, Question };

struct Request {
    QString caption;
    QString text;
    int buttons = Ok;
    Icon icon = Icon::None;
};

using Hook = std::function<int(const Request&)>;
// Installs a hook that answers every box (an empty hook restores the real boxes).
void setHook(Hook hook);
// The window layer that shows real boxes (installed by the programs at start). Without one and
// without a hook, a box is written to the log and answered with Cancel/No/OK.
void setPresenter(Hook presenter);

// While a Redirect lives, no box is shown and none waits for a person: each goes to `sink` and
// is answered as if it had been closed (closedAnswer). An unattended weighing lane shows its
// messages on its status line and device log this way. Redirects nest; the newest one takes the
// boxes.
class Redirect {
public:
    explicit Redirect(std::function<void(const Request&)> sink);
    ~Redirect();
    Redirect(const Redirect&) = delete;
    Redirect& operator=(const Redirect&) = delete;

private:
    std::function<void(const Request&)> m_previous;
};

// The answer of a box closed without a button: Cancel, else No, else OK, else its first button.
int closedAnswer(int buttons);

// Shows a box; returns the button pressed (Cancel/No when the box is closed otherwise).
int box(const QString& caption, const QString& text, int buttons = Ok, Icon icon = Icon::None);
// A plain message with OK, captioned with the application title.
void showMessage(const QString& text);
// The box a desktop toolkit shows for an error that escaped a handler.
void showError(const QString& text);
// Yes/No question; true for Yes.
bool askYesNo(const QString& caption, const QString& text);

// The application title (caption of plain messages and of the error box).
QString applicationTitle();
void setApplicationTitle(const QString& title);

// The handler guard: runs `handler`; an exception that escapes it is shown with showError and the
// rest of the handler is skipped. Returns false when something was caught.
bool guard(const std::function<void()>& handler);
// The message of an exception as a person should read it.
QString messageOf(const std::exception& e);
}
