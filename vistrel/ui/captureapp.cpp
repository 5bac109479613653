#include "vistrel/ui/captureapp.h"

#include "platform/base/apppaths.h"
#include "platform/base/handoff.h"
#include "platform/db/connectionstring.h"
#include "platform/db/dberror.h"
#include "platform/base/msg.h"
#include "vistrel/capture/capturecard.h"
#include "vistrel/ui/capturemaindlg.h"
#include "vistrel/core/vistrelsettings.h"

#include <QApplication>
#include <QMetaObject>
#include <QPointer>

namespace {
CCaptureApp::Options settingsOptions()
{
    CCaptureApp::Options o;
    o.transmitPort = VistrelSettings::transmitPort();
    return o;
}
}

CCaptureApp::CCaptureApp()
    : CCaptureApp(settingsOptions())
{
}

CCaptureApp::CCaptureApp(Options options)
    : m_options(std::move(options))
    , m_connection(QStringLiteral("vistrel_handoff"))
{
}

CCaptureApp::~CCaptureApp()
{
    m_dlg.reset();  // shuts the card down if the dialog did not close
    m_card.reset();
    m_connection.close();
}

QString CCaptureApp::databasePath()
{
    return AppPaths::file(QStringLiteral("DBAccessStandradWeight/bangdan.db"));
}

void CCaptureApp::InitInstance()
{
    Msg::setApplicationTitle(QStringLiteral("Vistrel"));
    // The snapshot passes run on the window's thread: a hand-off file held by another program
    // is not waited for (the pass tries again at its next turn), so the window keeps turning.
    m_connection.setConnectionString(ConnectionString::sqlite(databasePath(), true, Handoff::kCompanionBusyTimeoutMs));
    try {
        m_connection.open();
    } catch (const DbError& e) {
        Msg::showMessage(e.message());
    }
    if (m_quit)
        return;
    std::unique_ptr<AudioBackend> sound;
    if (m_options.audioBackend)
        sound = m_options.audioBackend();
    else if (!m_options.backend)
        sound = VistrelSettings::makeAudioBackend();
    m_card = std::make_unique<CaptureCard>(m_options.backend ? m_options.backend() : VistrelSettings::makeBackend(),
                                           std::move(sound));
    m_card->setAudioOutputDevice(m_options.audioOutput.isEmpty() ? VistrelSettings::soundOutput() : m_options.audioOutput);
    m_dlg = std::make_unique<CCaptureMainDlg>(&m_connection, m_card.get(), m_options.transmitPort);
    m_dlg->OnInitDialog();
    if (m_quit)
        m_dlg->OnCancel();
}

int CCaptureApp::Run()
{
    if (!m_dlg || m_quit || m_dlg->shutDown())
        return 0;
    m_dlg->exec();
    return 0;
}

void CCaptureApp::RequestQuit()
{
    m_quit = true;
    // Boxes and dialogs above the main dialog give way first.
    const auto tops = QApplication::topLevelWidgets();
    for (QWidget* w : tops)
        if (w != m_dlg.get() && w->isVisible() && w->isModal())
            w->close();
    if (m_dlg)
        QMetaObject::invokeMethod(m_dlg.get(), "OnCancel", Qt::QueuedConnection);
}
