/*
 * Fills a channel's start-up record and reads or writes its picture values by the card's numeric
 * kinds.
 */
#include "vistrel/core/channelrecord.h"

#include "platform/base/apppaths.h"

#include <QFileInfo>

ChannelRecord ChannelRecord::defaults(int c)
{
    ChannelRecord r;
    r.deviceIndex = c;
    // The path is cut to 259 characters, the most the record's path field holds.
    r.captureFilePath = AppPaths::file(QStringLiteral("%1/capfile.avi").arg(c)).left(259);
    return r;
}

QString ChannelRecord::captureFolder() const
{
    // Relative paths are resolved against the current directory.
    return QFileInfo(captureFilePath).absolutePath();
}

int32_t ChannelRecord::pictureValue(int kind) const
{
    switch (kind) {
    case 0: return brightness;
    case 1: return contrast;
    case 2: return saturation;
    case 3: return hue;
    case 4: return sharpness;
    // Unknown kinds read as 0 here and are ignored by setPictureValue(), so both functions accept
    // any int.
    default: return 0;
    }
}

void ChannelRecord::setPictureValue(int kind, int32_t value)
{
    switch (kind) {
    case 0: brightness = value; break;
    case 1: contrast = value; break;
    case 2: saturation = value; break;
    case 3: hue = value; break;
    case 4: sharpness = value; break;
    default: break;
    }
}
