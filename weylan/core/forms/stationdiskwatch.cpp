/*
 * Runs one disk check at once and then repeats it on a timer owned by the main window. The
 * StationDisks object is shared by the check lambda, which the timer copies, so the station
 * folders are worked out only once. Every check writes its text into the main window's status
 * line. Only the first check can open a notice.
 */
#include "weylan/core/forms/stationdiskwatch.h"

#include "platform/base/msg.h"
#include "weylan/core/forms/unitfrmmain.h"
#include "weylan/core/unitdm.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QTimer>
#include <memory>

void WatchStationDisks(TFrmMain& main)
{
    // The folders come from the main connection, or from no connection without a data module. Each
    // check then looks up the hand-off connection again.
    auto disks = std::make_shared<StationDisks>(StationDisks::stationFolders(DM ? &DM->mainConnect : nullptr));
    auto check = [&main, disks] {
        const StationDisks::Result r = disks->check(DM ? &DM->LocConnect : nullptr);
        main.setDiskStatus(r.text());
        return r;
    };
    const StationDisks::Result first = check();
    if (!first.text().isEmpty()) {
        QStringList lines;
        // Only the non-empty parts are joined, so a run with only a low-disk line gives a one-line
        // message.
        for (const QString& line : {first.waiting, first.lowDisks})
            if (!line.isEmpty())
                lines << line;
        auto* notice = new QMessageBox(QMessageBox::Warning, Msg::applicationTitle(),
                                       lines.join(QLatin1Char('\n'))
                                           + QStringLiteral("\n请尽快腾出磁盘空间：磁盘满后照片无法保存，称重也可能无法保存。"),
                                       QMessageBox::Ok, &main);
        notice->setObjectName(QStringLiteral("diskNotice"));
        notice->button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
        notice->setWindowModality(Qt::NonModal);
        notice->setAttribute(Qt::WA_DeleteOnClose);
        notice->show();
    }
    // The timer belongs to main and is deleted with it. That keeps the reference to main inside
    // the check valid for every timeout.
    auto* timer = new QTimer(&main);
    timer->setObjectName(QStringLiteral("DiskCheckTimer"));
    timer->setInterval(StationDisks::CheckIntervalMs);
    QObject::connect(timer, &QTimer::timeout, &main, [check] { Msg::guard([check] { check(); }); });
    timer->start();
}
