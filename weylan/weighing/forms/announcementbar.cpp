/*
 * Adds a status bar to a form that periodically delivers pending station announcements, shows how
 * many weighings still wait, and shows a red label with the station disks' status. A timer started
 * in the constructor calls deliver through Msg::guard. Each delivery updates the message and the
 * disk label, and backs off the interval while delivery reports a problem.
 */
#include "weylan/weighing/forms/announcementbar.h"

#include "platform/base/msg.h"
#include "weylan/core/stationdisks.h"
#include "weylan/core/unitdm.h"
#include "weylan/weighing/announcementoutbox.h"

#include <QLabel>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

AnnouncementBar::AnnouncementBar(QWidget& form, QVBoxLayout* outer)
    : QObject(&form)
{
    m_bar = new QStatusBar(&form);
    m_bar->setObjectName(QStringLiteral("AnnounceStatus"));
    m_bar->setSizeGripEnabled(false);
    if (outer)
        outer->addWidget(m_bar);
    m_timer = new QTimer(&form);
    m_timer->setObjectName(QStringLiteral("AnnounceTimer"));
    m_timer->setInterval(kInterval);
    connect(m_timer, &QTimer::timeout, this, [this] { Msg::guard([this] { deliver(); }); });
    m_timer->start();
    m_diskStatus = new QLabel(m_bar);
    m_diskStatus->setObjectName(QStringLiteral("lb_diskstatus"));
    m_diskStatus->setStyleSheet(QStringLiteral("QLabel { color: red; }"));
    m_diskStatus->setWordWrap(true);
    m_diskStatus->hide();
    m_bar->addPermanentWidget(m_diskStatus, 1);
    // The disk checker is built once from the station folders read through the main connection, or
    // with no connection when DM is absent; each check uses the local connection.
    m_disks = std::make_shared<StationDisks>(StationDisks::stationFolders(DM ? &DM->mainConnect : nullptr));
    showDiskStatus();
}

AnnouncementBar::~AnnouncementBar() = default;

void AnnouncementBar::showDiskStatus()
{
    const QString text = m_disks->check(DM ? &DM->LocConnect : nullptr).text();
    // The label is touched only when its text changes, and it is hidden while the text is empty.
    if (m_diskStatus->text() == text)
        return;
    m_diskStatus->setText(text);
    m_diskStatus->setVisible(!text.isEmpty());
}

void AnnouncementBar::deliver()
{
    const AnnouncementOutbox::Delivery d = DeliverStationAnnouncements();
    show(d.waiting, d.problem);
    showDiskStatus();
    // While a problem persists the interval doubles, up to kLongestInterval; a clean delivery goes
    // straight back to kInterval.
    m_timer->setInterval(d.problem.isEmpty() ? kInterval : std::min(m_timer->interval() * 2, kLongestInterval));
}

void AnnouncementBar::show(int waiting, const QString& problem)
{
    if (waiting < 0)
        return; // the main database could not be read: what is shown stays until it can
    if (waiting == 0) {
        m_bar->clearMessage();
        return;
    }
    // Only the first line of the problem text is shown.
    m_bar->showMessage(QStringLiteral("有 %1 次称重尚未通知视频抓拍（还没有拍照），系统正在自动重试。原因：%2")
                           .arg(waiting)
                           .arg(problem.section(QLatin1Char('\n'), 0, 0)));
}
