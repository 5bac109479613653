/*
 * Disk helpers for the recording floor: the total and free bytes of a folder's file system
 * (replaceable through setDiskSpaceFunction), the floor as a percentage of the total, a resume
 * margin of one percent, recording file names and their listing oldest first.
 */
#include "vistrel/core/mediafloor.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>

#include <sys/statvfs.h>

namespace {
// When set, diskSpace returns this function's result instead of asking statvfs.
std::function<MediaFloor::DiskSpace(const QString&)> g_diskSpace;
}

MediaFloor::DiskSpace MediaFloor::diskSpace(const QString& folder)
{
    if (g_diskSpace)
        return g_diskSpace(folder);
    DiskSpace d;
    struct statvfs s {};
    if (::statvfs(QFile::encodeName(folder).constData(), &s) != 0)
        return d;
    d.total = qint64(s.f_blocks) * qint64(s.f_frsize);
    // f_bavail counts only the blocks available to unprivileged processes, not every free block.
    d.free = qint64(s.f_bavail) * qint64(s.f_frsize);
    return d;
}

void MediaFloor::setDiskSpaceFunction(std::function<DiskSpace(const QString&)> f)
{
    g_diskSpace = std::move(f);
}

qint64 MediaFloor::floorBytes(qint64 total, int percent)
{
    if (total <= 0 || percent <= 0)
        return 0;
    // The split avoids overflowing total*percent: total 1050 at 10% gives 1050/100*10 = 100 plus
    // 50*10/100 = 5, so 105.
    return total / 100 * percent + total % 100 * percent / 100;
}

qint64 MediaFloor::resumeMargin(qint64 total)
{
    return qMax<qint64>(total / 100, 0);
}

bool MediaFloor::isRecordingName(const QString& fileName)
{
    // One or two digits of channel, an underscore, fourteen digits of time stamp, then .avi.
    static const QRegularExpression name(QStringLiteral("^\\d{1,2}_\\d{14}\\.avi$"));
    return name.match(fileName).hasMatch();
}

QStringList MediaFloor::recordingsOldestFirst(const QString& mediaFolder, const QStringList& keep)
{
    // Kept paths are made absolute so they compare with absoluteFilePath; empty entries are
    // dropped.
    QStringList keepClean;
    for (const QString& k : keep)
        if (!k.isEmpty())
            keepClean << QFileInfo(k).absoluteFilePath();
    struct Entry {
        QString time;
        int channel;
        QString path;
    };
    std::vector<Entry> found;
    const QFileInfoList files = QDir(mediaFolder).entryInfoList(QDir::Files | QDir::NoSymLinks | QDir::Hidden);
    for (const QFileInfo& f : files) {
        if (!f.isFile() || f.isSymLink() || !isRecordingName(f.fileName()) || keepClean.contains(f.absoluteFilePath()))
            continue;
        const QString name = f.fileName();
        const int cut = name.indexOf(QLatin1Char('_'));
        found.push_back({name.mid(cut + 1, 14), name.left(cut).toInt(), f.absoluteFilePath()});
    }
    std::sort(found.begin(), found.end(), [](const Entry& a, const Entry& b) {
        // Stamps of equal length sort as text in time order; ties go by numeric channel, so
        // channel 2 precedes channel 10.
        return a.time != b.time ? a.time < b.time : a.channel < b.channel;
    });
    QStringList out;
    for (const Entry& e : found)
        out << e.path;
    return out;
}

QString MediaFloor::megabytes(qint64 bytes)
{
    // Mebibytes to one decimal: 1572864 bytes gives "1.5 MB".
    return QString::number(double(bytes) / (1024.0 * 1024.0), 'f', 1) + QStringLiteral(" MB");
}
