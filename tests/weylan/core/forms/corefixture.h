#pragma once
#include "tests/testkit/boxes.h"
#include "tests/testkit/station.h"
#include "tests/testkit/testdb.h"

#include <QDialog>
#include <functional>

// A station folder with a fresh main database opened as the data module's main connection, and
// the shared values of a station that has just started (station 1, nobody logged in).
class CoreFixture {
public:
    CoreFixture();
    ~CoreFixture();
    bool ok() const { return db.ok() && m_open; }
    QString error() const { return db.ok() ? m_error : db.error(); }

    TestStation station;
    TestDatabase db;

private:
    bool m_open = false;
    QString m_error;
};

// While it lives, the programs find `photoFree` bytes (the test's variable, read at each check)
// on the disk of the station's photo folder, and 100 GB on every other disk.
class PhotoDiskFree {
public:
    explicit PhotoDiskFree(const qint64& photoFree);
    ~PhotoDiskFree();
    PhotoDiskFree(const PhotoDiskFree&) = delete;
    PhotoDiskFree& operator=(const PhotoDiskFree&) = delete;

private:
    std::function<qint64(const QString&)> m_previous;
};

// Resets the logged-in operator and the login counters.
void ResetLoginState();

// Drives the modal screens of a test: each screen shown goes to the next handler in turn
// (a screen shown with no handler left is closed unanswered and recorded).
class ScriptedScreens {
public:
    ScriptedScreens();
    ~ScriptedScreens();
    ScriptedScreens& then(std::function<void(QDialog&)> handler);
    int shown() const { return m_shown; }
    QStringList unexpected() const { return m_unexpected; }
    bool allUsed() const { return m_handlers.isEmpty(); }

private:
    QList<std::function<void(QDialog&)>> m_handlers;
    QStringList m_unexpected;
    int m_shown = 0;
};

class QLineEdit;
class TFrmLogin;
// One login attempt in a shown login dialog: types the code and the password and presses 确认.
void TypeLogin(TFrmLogin& dlg, const QString& code, const QString& password);
// Types `text` into a control key by key (also characters that have no key of their own).
void TypeText(QWidget* w, const QString& text);
// Empties an edit, then types `text` into it.
void Retype(QLineEdit* e, const QString& text);
// The font with Chinese glyphs for pictures of the screens.
void UseChineseFont();
// Saves a picture of a window as <name>.png when WEYLAN_GRAB_DIR names a folder (to look at it).
void GrabIfAsked(QWidget& w, const QString& name);
