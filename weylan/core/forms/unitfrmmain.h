#pragma once
#include "weylan/core/forms/commandlist.h"
#include "weylan/core/forms/frmworkflow.h"

#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <map>

class QAction;
class QLabel;
class QMdiArea;
class QMenu;

// The customer name shown in the title and the status bar (option "0302").
inline QString CustomerName;

// Weylan's main window: menus and tool bar gated by the operator's rights, the status bar,
// and the desktop child. Creating it runs the first login; when that fails the program ends.
//
// Every command has a name: the menu code for menu items ("B1", "C17", "D4"...) and a fixed
// name for the commands without a menu item (see HiddenCommandNames). setCommand() tells a
// command what to do. A second entry without a handler of its own runs the command it repeats
// (Weighing2 runs B1); any other command without a handler says in a box that this version does
// not provide it. The menu items are the QActions named by their codes (action("B1")); the tool
// buttons trigger the same commands.
class TFrmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TFrmMain(QWidget* parent = nullptr);
    ~TFrmMain() override;

    // The first login succeeded (false: TerminateApplication has been called).
    bool loginAccepted() const { return m_loginAccepted; }

    // Enables the menu items and tool buttons by CurRights and takes the captions in use.
    void ApplyRights();

    // Commands.
    void setCommand(const QString& name, std::function<void()> handler);
    bool hasCommand(const QString& name) const;
    // Runs a command as its menu item or shortcut would: nothing when its item (or its top
    // menu) is disabled. False when it was refused so.
    bool runCommand(const QString& name);
    // Runs a command as a tool button does, clicking the menu item: only the item's own state counts.
    bool clickItem(const QString& name);
    // Every menu code with an item, and the commands that no menu item or button invokes.
    static QStringList MenuCodes();
    static QStringList HiddenCommandNames();
    // Whether the operator may run a command now, as the menus allow it: a menu item (shown or
    // hidden) by its right and its top menu, a second entry as the item it repeats, and any other
    // command as the 系统维护 menu (so also not after 注消).
    bool commandAllowed(const QString& name) const;
    // The commands reachable through 其他功能 (Ctrl+F12) and the start option --command: the
    // hidden menu items, own account, database maintenance and what the other layers add.
    void listCommand(const QString& name, const QString& caption, const QString& group);
    const QList<TfmCommandList::Entry>& listedCommands() const { return m_listed; }
    // 其他功能: lists them and runs the one chosen.
    void OpenCommandList();
    // Runs a listed command named at start by its name or its caption (weylan --command
    // 周转箱扫描); a name not listed, or a command the operator has no right to, is said in a box.
    // False when it did not run.
    bool RunStartCommand(const QString& nameOrCaption);
    // The value of --command NAME (or --command=NAME) among the program's arguments; "" without.
    static QString StartCommandArgument(const QStringList& arguments);
    // The command a second entry repeats ("Weighing2" repeats "B1"); "" for any other name.
    static QString RepeatedCommand(const QString& name);
    QAction* action(const QString& code) const;
    QAction* toolButton(const QString& name) const;
    QMenu* topMenu(const QString& code) const;

    // The MDI client: the desktop and the operator window live here.
    QMdiArea* mdiArea() const { return m_mdi; }
    // Windows open in the MDI client (the desktop counts).
    int childCount() const;
    // Shows a widget as a child window (freed when it closes).
    void addChildWindow(QWidget* w);
    // Start-up step: the desktop child showing the chosen picture.
    void CreateDesktop();
    TFrmWorkFlow* desktop() const { return m_desktop; }

    void setStatusPanel(int index, const QString& text);
    QString statusPanel(int index) const;
    // What keeps the station's evidence from its disks (weighings waiting for their photos, disks
    // nearly full), at the right of the status bar (DiskStatus); hidden while empty.
    void setDiskStatus(const QString& text);
    QString diskStatus() const;

    // The built-in commands (menu items A1, A2, A3, A5, D1, D5, E2, E4 and the hidden ones).
    void ReLogin();     // A1
    void LockStation(); // A2
    void LogOff();      // A3
    void OpenOperatorWindow();
    void OpenDesktopPicker();
    void OpenAbout();
    void OpenOwnAccount();
    void OpenDatabaseMaintenance();
    // Opens a file of the program's folder through the desktop (help file, outside program).
    // A file that is not there, or that no program opens, is said in a box naming it.
    static void OpenStationFile(const QString& name, const QString& what);
    // How the desktop opens a file (full path); false when no program opened it.
    static std::function<bool(const QString&)>& ShellOpen();
    // The box of a command whose screen this version does not provide.
    static QString NotProvidedText(const QString& commandName);

protected:
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void buildMenus();
    void buildToolBar();
    void buildStatusBar();
    void setPanelWidths();
    void loadCustomerName();
    void reloginLoop();
    void keepDesktopMaximized();
    bool itemAvailable(const QString& code, bool throughMenu) const;
    bool run(const QString& name);
    // What the operator calls a command: its menu caption, else a name for the hidden ones.
    QString commandTitle(const QString& name) const;

    bool m_loginAccepted = false;
    bool m_loggedOff = false;   // after 注消, until the next login
    QMdiArea* m_mdi = nullptr;
    QPointer<TFrmWorkFlow> m_desktop;
    std::map<QString, QAction*> m_actions;   // menu items by code
    std::map<QString, QAction*> m_buttons;   // tool buttons by name
    std::map<QString, QMenu*> m_menus;       // top menus by code
    std::map<QString, std::function<void()>> m_commands;
    QList<TfmCommandList::Entry> m_listed;
    QLabel* m_panels[6] = {};
    QLabel* m_diskStatus = nullptr;
};
