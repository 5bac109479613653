#pragma once
#include <QString>
#include <QStringList>
#include <functional>

// The free-space floor of the recordings: the room kept free on the disk of Media, so that the
// photos and the databases beside it always find some. Below the floor the oldest recording files
// are removed (a rolling record), or, with removal off, recording stops until there is room.
namespace MediaFloor {
struct Settings {
    int percent = 10;          // of the disk's size; 0: no floor
    bool removeOldest = true;  // false: recording stops at the floor instead
};

struct DiskSpace {
    qint64 total = -1; // the disk's size in bytes (-1: unknown)
    qint64 free = -1;  // bytes the program may still write
    bool known() const { return total > 0 && free >= 0; }
};

// The space of the disk that holds `folder` (statvfs), or what setDiskSpaceFunction() gives.
DiskSpace diskSpace(const QString& folder);
// Tests put their own disk in place (an empty function restores the real one).
void setDiskSpaceFunction(std::function<DiskSpace(const QString& folder)> f);

// The floor in bytes of a disk of `total` bytes.
qint64 floorBytes(qint64 total, int percent);
// Room above the floor a stopped recording waits for, so that it does not stop again at once.
qint64 resumeMargin(qint64 total);

// Whether `fileName` is the name of a recording file ("<channel>_<yyyyMMddHHmmss>.avi").
bool isRecordingName(const QString& fileName);
// The recording files directly in `mediaFolder`, oldest first (by the time in their names, the
// lower channel first at the same time), without those in `keep`. Nothing else (other files,
// folders, links) is ever listed.
QStringList recordingsOldestFirst(const QString& mediaFolder, const QStringList& keep);

// Text for the trace log and notices: a byte count in MB.
QString megabytes(qint64 bytes);
}
