// The weighing screen's part in announcing weighings to the video companion (AnnouncementBar).
#include "weylan/weighing/forms/weight_check_bf.h"
#include "weylan/weighing/forms/announcementbar.h"

#include <QVBoxLayout>

void Tfmweight_check_bf::setupAnnouncements()
{
    m_announce = new AnnouncementBar(*this, qobject_cast<QVBoxLayout*>(layout()));
    m_announceBar = m_announce->bar();
}

void Tfmweight_check_bf::DeliverAnnouncements()
{
    m_announce->deliver();
}

void Tfmweight_check_bf::showAnnouncements(int waiting, const QString& problem)
{
    m_announce->show(waiting, problem);
}
