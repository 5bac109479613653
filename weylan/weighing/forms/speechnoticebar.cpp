/*
 * A status bar that checks the station speaker once a second and, on the first problem it reports,
 * shows a notice that weighing goes on without speech. After that notice is shown, the timer stops
 * and the text stays as it is.
 */
#include "weylan/weighing/forms/speechnoticebar.h"

#include "platform/speech/speaker.h"
#include "weylan/weighing/weighingdevices.h"

#include <QLabel>
#include <QTimer>

SpeechNoticeBar::SpeechNoticeBar(const WeighingDevices& devices, QWidget* parent)
    : QStatusBar(parent), m_devices(devices), m_label(new QLabel(this)), m_timer(new QTimer(this))
{
    setObjectName(QStringLiteral("StatusBar1"));
    setSizeGripEnabled(false);
    m_label->setObjectName(QStringLiteral("lb_speech"));
    // a permanent part of the bar: passing status tips do not wipe it
    addWidget(m_label, 1);
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, [this] { check(); });
    m_timer->start();
    // An immediate check shows a problem already present at creation without waiting a second.
    check();
}

QString SpeechNoticeBar::noticeText(const QString& problem)
{
    return QStringLiteral("语音提示不可用（%1），称重照常进行。").arg(problem);
}

void SpeechNoticeBar::check()
{
    // Once a notice is shown, later checks change nothing, so the first problem is the one that
    // stays.
    if (!m_label->text().isEmpty())
        return;
    const Speaker* speaker = m_devices.speaker();
    // Having no speaker at all counts as having no problem.
    const QString problem = speaker ? speaker->problem() : QString();
    if (problem.isEmpty())
        return;
    m_label->setText(noticeText(problem));
    m_timer->stop();
}

QString SpeechNoticeBar::notice() const
{
    return m_label->text();
}
