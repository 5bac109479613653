#pragma once
#include <QList>
#include <QString>
#include <functional>

class DbConnection;

// The disks that keep a station's evidence: the main database and the photo folders. A check
// tells which of them is nearly full, and how many weighings wait for their photos because the
// photo folder's disk is full or the folder cannot be written (the video companion keeps such a
// weighing's hand-off row until it can write the pictures).
class StationDisks {
public:
    // A disk with less than this free is nearly full. An absolute amount, not a share of the
    // disk: 5 % of a 2 TB disk would warn with 100 GB free, and a station whose recordings are
    // kept at a free-space floor on the same disk would be warned for good. 1 GB is still two
    // days or more of photos at a busy station (500 weighings of four pictures of up to 300 KB
    // is 600 MB a day) and room for the database and its journal.
    static constexpr qint64 NearlyFullBytes = qint64(1) << 30;
    // Below this the companion's pictures (well under 1 MB each) no longer fit.
    static constexpr qint64 FullBytes = qint64(4) << 20;
    // How often the programs check: a few file-system queries and one count.
    static constexpr int CheckIntervalMs = 60000;

    // Bytes of the disk of `folder` this program may still write; -1 when unknown.
    using FreeSpaceFn = std::function<qint64(const QString& folder)>;
    static qint64 freeSpace(const QString& folder);
    // How the programs ask (freeSpace; tests put a disk of their own in its place).
    static FreeSpaceFn& FreeSpace();

    struct Folder {
        QString what; // "数据库", "照片文件夹"…
        QString path;
    };
    // The station's folders: the main database's (the folder of its file; of a PostgreSQL server
    // only when the server runs on this machine, tells its data folder and that folder can be
    // read, else none), the photo folder and the folder of the imported photos.
    static QList<Folder> stationFolders(DbConnection* main);

    explicit StationDisks(QList<Folder> folders, FreeSpaceFn free = FreeSpace());

    struct Result {
        int waitingPhotos = 0; // weighings waiting for their photos because of the disk
        QString waiting;       // "2 次称重等待拍照：照片文件夹所在的磁盘已满（/st/Photo）"
        QString lowDisks;      // "磁盘将满：数据库（/st/LocDB）、照片文件夹（/st/Photo）所在的磁盘只剩 512 MB"
        // Both, for one status line; empty when all is well.
        QString text() const;
    };
    // `handoff` may be null or unreadable: then no weighing is counted.
    Result check(DbConnection* handoff) const;

private:
    QList<Folder> m_folders;
    FreeSpaceFn m_free;
};
