/*
 * Test helpers for the core screens. A fixture opens a fresh main database as the data module's
 * main connection and resets the station's shared login values. A scope guard fakes the free space
 * on disks, and a hook passes each modal dialog to the next scripted handler. Other functions type
 * into controls key by key and save pictures of screens. The fixture and the guard put back what
 * they changed in their destructors, so each must outlive the code under test that reads those
 * values.
 */
#include "tests/weylan/core/forms/corefixture.h"

#include "platform/base/apppaths.h"
#include "platform/db/dberror.h"
#include "weylan/core/stationdisks.h"
#include "platform/ui/modal.h"
#include "weylan/core/mdpublic.h"
#include "weylan/core/unitdm.h"
#include "weylan/core/forms/unitfrmlogin.h"

#include <QApplication>
#include <QComboBox>
#include <QFontDatabase>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <utility>

// std::exchange installs the fake function and keeps the one it replaces. The lambda holds
// photoFree by reference, so a later change to the test's variable is seen at the next check. Any
// folder other than the photo folder gets 100 << 30 bytes, that is 100 GiB.
PhotoDiskFree::PhotoDiskFree(const qint64& photoFree)
    : m_previous(std::exchange(StationDisks::FreeSpace(), [&photoFree](const QString& folder) {
        return folder == AppPaths::file(QStringLiteral("Photo")) ? photoFree : qint64(100) << 30;
    }))
{
}

PhotoDiskFree::~PhotoDiskFree()
{
    // Puts back the function saved by the constructor. Nested guards therefore restore correctly
    // only when destroyed in reverse order of creation.
    StationDisks::FreeSpace() = m_previous;
}

void ResetLoginState()
{
    CurOpNo.clear();
    CurOpName.clear();
    CurOpPwd.clear();
    CurRights.clear();
    LoginOk = false;
    LoginMode.clear();
    FailedLoginCount = 0;
    ResetTermination();
}

// The login values and station number are set before the database check, so they hold even when
// the test database is unavailable. In that case ok() is false and DM is left as it was.
CoreFixture::CoreFixture()
{
    ResetLoginState();
    ThisSoftNo = QStringLiteral("1");
    DbConnected = false;
    if (!db.ok())
        return;
    DM = new TDM();
    DM->mainConnect.setConnectionString(db.connectionString());
    // A failed open is kept as the message error() reports, and m_open stays false. DM is still
    // created here and is freed by the destructor.
    try {
        DM->mainConnect.open();
        m_open = true;
        DbConnected = true;
    } catch (const DbError& e) {
        m_error = e.message();
    }
}

CoreFixture::~CoreFixture()
{
    delete DM;
    // DM is set to null so later checks of DM see no data module.
    DM = nullptr;
    ThisSoftNo.clear();
    DbConnected = false;
    ResetLoginState();
}

ScriptedScreens::ScriptedScreens()
{
    // With no handler left, the dialog is recorded by object name and answered Rejected without
    // being shown. Otherwise the dialog is shown, made active and given one round of pending
    // events before the handler runs, so its widgets are laid out and receive keys.
    Modal::setHook([this](QDialog& d) {
        ++m_shown;
        if (m_handlers.isEmpty()) {
            m_unexpected << d.objectName();
            return int(QDialog::Rejected);
        }
        auto h = m_handlers.takeFirst();
        d.show();
        QApplication::setActiveWindow(&d);
        QCoreApplication::processEvents();
        h(d);
        // A handler that left the dialog open gets it closed as Rejected, so the caller always
        // receives a result.
        if (d.isVisible())
            d.done(QDialog::Rejected);
        return d.result();
    });
}

ScriptedScreens::~ScriptedScreens()
{
    // Removes the hook, whose lambda captures this, so no dialog can reach a destroyed object.
    Modal::setHook({});
}

// Handlers are queued in call order and consumed first to last; returning *this lets calls chain.
ScriptedScreens& ScriptedScreens::then(std::function<void(QDialog&)> handler)
{
    m_handlers << std::move(handler);
    return *this;
}

// Both fields are emptied before typing, so a repeated attempt on the same dialog starts fresh.
// The click on BitBtn1 submits the attempt.
void TypeLogin(TFrmLogin& dlg, const QString& code, const QString& password)
{
    dlg.edtCode->setFocus();
    dlg.edtCode->lineEdit()->clear();
    TypeText(dlg.edtCode->lineEdit(), code);
    dlg.edtPass->clear();
    TypeText(dlg.edtPass, password);
    QTest::mouseClick(dlg.BitBtn1, Qt::LeftButton);
}

void TypeText(QWidget* w, const QString& text)
{
    // ASCII characters go through QTest::keyClick. Others, such as Chinese characters, are sent as
    // press and release events with key code 0 and the character as event text.
    for (QChar ch : text) {
        if (ch.unicode() < 128) {
            QTest::keyClick(w, ch.toLatin1());
            continue;
        }
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &release);
    }
}

void Retype(QLineEdit* e, const QString& text)
{
    e->clear();
    TypeText(e, text);
}

// Tries the three families in order and applies the first installed one at 10 points. With none
// installed, the application font is unchanged.
void UseChineseFont()
{
    const QStringList families = QFontDatabase::families();
    for (const char* f : {"WenQuanYi Micro Hei", "WenQuanYi Zen Hei", "Noto Sans CJK SC"}) {
        if (families.contains(QString::fromLatin1(f))) {
            QFont font(QString::fromLatin1(f));
            font.setPointSize(10);
            QApplication::setFont(font);
            return;
        }
    }
}

void GrabIfAsked(QWidget& w, const QString& name)
{
    // Does nothing unless the variable is set and non-empty. The window is shown and events
    // processed before grab() so it is painted. The name is used unchanged between '/' and '.png'.
    const QString dir = qEnvironmentVariable("WEYLAN_GRAB_DIR");
    if (dir.isEmpty())
        return;
    UseChineseFont();
    w.show();
    QCoreApplication::processEvents();
    w.grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}
