// The weighing screen's part in announcing weighings to the video companion: the delivery timer
// and the status-bar notice while announcements wait.
#include "weylan/weighing/forms/weight_check_bf.h"

#include "platform/base/msg.h"
#include "weylan/core/stationdisks.h"
#include "weylan/core/unitdm.h"
#include "weylan/weighing/announcementoutbox.h"

#include <QLabel>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace {
// While deliveries keep failing (a file held by another program costs its busy wait each time)
// the screen tries less often, at most this far apart.
constexpr int kLongestAnnounceInterval = 60000;
}

void Tfmweight_check_bf::setupAnnouncements()
{
    m_announceBar = new QStatusBar(this);
    m_announceBar->setObjectName(QStringLiteral("AnnounceStatus"));
    m_announceBar->setSizeGripEnabled(false);
    if (auto* outer = qobject_cast<QVBoxLayout*>(layout()))
        outer->addWidget(m_announceBar);
    m_announceTimer = new QTimer(this);
    m_announceTimer->setObjectName(QStringLiteral("AnnounceTimer"));
    m_announceTimer->setInterval(AnnounceInterval);
    connect(m_announceTimer, &QTimer::timeout, this, [this] { Msg::guard([this] { DeliverAnnouncements(); }); });
    m_announceTimer->start();
    m_diskStatus = new QLabel(m_announceBar);
    m_diskStatus->setObjectName(QStringLiteral("lb_diskstatus"));
    m_diskStatus->setStyleSheet(QStringLiteral("QLabel { color: red; }"));
    m_diskStatus->setWordWrap(true);
    m_diskStatus->hide();
    m_announceBar->addPermanentWidget(m_diskStatus, 1);
    m_disks = std::make_shared<StationDisks>(StationDisks::stationFolders(DM ? &DM->mainConnect : nullptr));
    showDiskStatus();
}

void Tfmweight_check_bf::showDiskStatus()
{
    const QString text = m_disks->check(DM ? &DM->LocConnect : nullptr).text();
    if (m_diskStatus->text() == text)
        return;
    m_diskStatus->setText(text);
    m_diskStatus->setVisible(!text.isEmpty());
}

void Tfmweight_check_bf::DeliverAnnouncements()
{
    const AnnouncementOutbox::Delivery d = DeliverStationAnnouncements();
    showAnnouncements(d.waiting, d.problem);
    showDiskStatus();
    m_announceTimer->setInterval(d.problem.isEmpty() ? AnnounceInterval
                                                     : std::min(m_announceTimer->interval() * 2, kLongestAnnounceInterval));
}

void Tfmweight_check_bf::showAnnouncements(int waiting, const QString& problem)
{
    if (waiting < 0)
        return; // the main database could not be read: what is shown stays until it can
    if (waiting == 0) {
        m_announceBar->clearMessage();
        return;
    }
    m_announceBar->showMessage(QStringLiteral("有 %1 次称重尚未通知视频抓拍（还没有拍照），系统正在自动重试。原因：%2")
                                   .arg(waiting)
                                   .arg(problem.section(QLatin1Char('\n'), 0, 0)));
}
