/*
 * Watches the free space of the disks that hold a station's database and photo folders, and counts
 * weighings held back because the photo folder cannot take pictures. stationFolders builds the
 * folder list from the main connection. The constructor keeps that list with a free-space
 * function, by default whatever FreeSpace() holds at construction. check then queries each folder
 * and groups the nearly full ones by device. Only when the photo folder is unwritable or full does
 * it count the rows of the hand-off table, and Result::text joins the two messages for one status
 * line.
 */
#include "weylan/core/stationdisks.h"

#include "platform/base/apppaths.h"
#include "platform/base/handoff.h"
#include "platform/db/dataset.h"
#include "platform/db/dbconnection.h"

#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QSqlDatabase>
#include <QSysInfo>

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {
QString megabytes(qint64 bytes)
{
    // Negative sizes show as 0, and whole megabytes come from integer division: 536870912 bytes
    // shows "512 MB" and 1048575 bytes shows "0 MB".
    return QStringLiteral("%1 MB").arg(qMax<qint64>(0, bytes) / (1024 * 1024));
}

// The disk a folder is on (-1 when it cannot be told): folders of one disk are named together.
qint64 deviceOf(const QString& folder)
{
    // st_dev identifies the file system, so two folders with equal st_dev are reported as one
    // disk.
    struct stat st {};
    if (::stat(QFile::encodeName(folder).constData(), &st) != 0)
        return -1;
    return qint64(st.st_dev);
}

bool localHost(const QString& host)
{
    // An empty host or one starting with '/' (a socket directory) means no TCP host, so the server
    // is on this machine. So does "localhost" or this machine's own name, compared ignoring case.
    if (host.isEmpty() || host.startsWith(QLatin1Char('/')) || host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0
        || host.compare(QSysInfo::machineHostName(), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress a(host);
    return !a.isNull() && a.isLoopback();
}
}

qint64 StationDisks::freeSpace(const QString& folder)
{
    // f_bavail counts the blocks left to unprivileged processes, not the reserved ones; times the
    // fragment size this gives bytes. The result is -1 when statvfs fails, for instance on a
    // missing folder.
    struct statvfs s {};
    if (::statvfs(QFile::encodeName(folder).constData(), &s) != 0)
        return -1;
    return qint64(s.f_bavail) * qint64(s.f_frsize);
}

StationDisks::FreeSpaceFn& StationDisks::FreeSpace()
{
    // One function object serves the whole run. A test assigns through the returned reference;
    // StationDisks made afterwards take the replacement as their default argument, while earlier
    // ones keep the one they were given.
    static FreeSpaceFn fn = freeSpace;
    return fn;
}

QList<StationDisks::Folder> StationDisks::stationFolders(DbConnection* main)
{
    QList<Folder> folders;
    // Without a live main connection no database folder is watched, only the two photo folders.
    if (main && main->connected()) {
        if (main->kind() == DbKind::Sqlite) {
            // For SQLite the target is the database file, so its folder is watched.
            folders << Folder{QStringLiteral("数据库"), QFileInfo(main->target()).absolutePath()};
        } else if (main->kind() == DbKind::Postgres && localHost(main->db().hostName())) {
            try {
                // The server is asked for its own data folder. This is only done for a server on
                // this machine, since a remote path would describe another machine's disk.
                Dataset q(main, QStringLiteral("qryDataDirectory"));
                q.setSql(QStringLiteral("show data_directory"));
                q.open();
                const QString dir = q.eof() ? QString() : q.field(0).asString();
                // An empty answer, or a folder this user cannot see or read, is dropped.
                if (!dir.isEmpty() && QFileInfo(dir).isDir() && QFileInfo(dir).isReadable())
                    folders << Folder{QStringLiteral("数据库"), dir};
            } catch (const DbError&) {
                // the server does not tell this user: its disk is not watched
            }
        }
    }
    // The photo folders are added whatever the database kind is.
    folders << Folder{QStringLiteral("照片文件夹"), AppPaths::file(Handoff::kPhotoFolder)}
            << Folder{QStringLiteral("照片备份文件夹"), AppPaths::file(QStringLiteral("photobf"))};
    return folders;
}

StationDisks::StationDisks(QList<Folder> folders, FreeSpaceFn free) : m_folders(std::move(folders)), m_free(std::move(free)) {}

QString StationDisks::Result::text() const
{
    QStringList parts;
    if (!waiting.isEmpty())
        parts << waiting;
    if (!lowDisks.isEmpty())
        parts << lowDisks;
    // The parts are joined by a full-width semicolon; with only one part there is no separator.
    return parts.join(QStringLiteral("；"));
}

StationDisks::Result StationDisks::check(DbConnection* handoff) const
{
    Result r;
    // Nearly full disks, the folders of one disk together, in the order of the folders.
    struct Disk {
        qint64 device;
        qint64 free;
        QStringList names;
    };
    QList<Disk> disks;
    for (const Folder& f : m_folders) {
        const qint64 free = m_free(f.path);
        // A folder whose free space is unknown (-1), or at least 1 GB, is not reported.
        if (free < 0 || free >= NearlyFullBytes)
            continue;
        const qint64 device = deviceOf(f.path);
        // A folder whose device cannot be told never joins another entry: -1 matches nothing, so
        // each such folder gets its own line.
        auto it = std::find_if(disks.begin(), disks.end(), [&](const Disk& d) { return device >= 0 && d.device == device; });
        if (it == disks.end())
            it = disks.insert(disks.end(), Disk{device, free, {}});
        // The smallest amount among the folders of one disk is shown. For example, 600 MB and 500
        // MB reported for one device give 500 MB.
        it->free = qMin(it->free, free);
        it->names << QStringLiteral("%1（%2）").arg(f.what, f.path);
    }
    QStringList low;
    for (const Disk& d : std::as_const(disks))
        low << QStringLiteral("%1所在的磁盘只剩 %2").arg(d.names.join(QStringLiteral("、")), megabytes(d.free));
    if (!low.isEmpty())
        r.lowDisks = QStringLiteral("磁盘将满：") + low.join(QStringLiteral("，"));

    // Weighings waiting for their photos: the companion keeps their rows while the photo folder
    // cannot take them.
    const QString photo = AppPaths::file(Handoff::kPhotoFolder);
    const QFileInfo photoInfo(photo);
    QString reason;
    // access() with W_OK tests the write permission of this process itself.
    if (!photoInfo.isDir() || ::access(QFile::encodeName(photo).constData(), W_OK) != 0)
        reason = QStringLiteral("照片文件夹无法写入（%1）").arg(photo);
    else if (const qint64 free = m_free(photo); free >= 0 && free < FullBytes)
        reason = QStringLiteral("照片文件夹所在的磁盘已满（%1）").arg(photo);
    // With the photo folder usable, or no hand-off connection, the result carries only the
    // low-disk text.
    if (reason.isEmpty() || !handoff)
        return r;
    try {
        // The hand-off connection is opened on demand; a DbError from opening or counting is
        // caught below.
        if (!handoff->connected())
            handoff->open();
        Dataset q(handoff, QStringLiteral("qryHandoffCount"));
        q.setSql(QStringLiteral("select count(*) from ") + Handoff::kTable);
        q.open();
        // the first row always stays: it is no weighing
        r.waitingPhotos = q.eof() ? 0 : int(qMax<qlonglong>(0, q.field(0).asInteger() - 1));
    } catch (const DbError&) {
        return r; // what cannot be read is not counted
    }
    // A count of 3 rows gives 2 waiting. A count of 1 or 0 gives 0 through qMax, and then no
    // waiting text is made.
    if (r.waitingPhotos > 0)
        r.waiting = QStringLiteral("%1 次称重等待拍照：%2").arg(r.waitingPhotos).arg(reason);
    return r;
}
