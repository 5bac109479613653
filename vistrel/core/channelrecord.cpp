#include "vistrel/core/channelrecord.h"

#include "platform/base/apppaths.h"

#include <QFileInfo>

ChannelRecord ChannelRecord::defaults(int c)
{
    ChannelRecord r;
    r.deviceIndex = c;
    r.captureFilePath = AppPaths::file(QStringLiteral("%1/capfile.avi").arg(c)).left(259);
    return r;
}

QString ChannelRecord::captureFolder() const
{
    return QFileInfo(captureFilePath).absolutePath();
}
