#include "weylan/weighing/photoimport.h"

#include "platform/base/handoff.h"
#include "platform/base/apppaths.h"
#include "platform/db/dataset.h"
#include "platform/db/dberror.h"
#include "platform/db/sqltext.h"
#include "weylan/core/mdpublic.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {
const QString kRoutine = QStringLiteral("PhotoImport=>tick");

enum class Picture { Complete, Incomplete, NotAPicture, Unreadable };

// A JPEG file is complete once it ends with the end-of-image marker.
Picture examine(const QString& path, QByteArray* bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return Picture::Unreadable;
    *bytes = f.readAll();
    if (bytes->size() >= 3 && !bytes->startsWith(QByteArray("\xFF\xD8\xFF", 3)))
        return Picture::NotAPicture;
    if (bytes->size() < 4 || !bytes->endsWith(QByteArray("\xFF\xD9", 2)))
        return Picture::Incomplete;
    return Picture::Complete;
}

// Copies `path` to `target` by way of a new file beside the target: every byte is written and
// flushed to the disk before the file takes the target's name, and a name taken meanwhile is
// never overwritten. On any failure the new file is removed. 0 or the error number.
int copyBeside(const QString& path, const QString& target, const PhotoImport::Disk& disk)
{
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return EACCES;
    const QByteArray bytes = in.readAll();
    if (in.error() != QFileDevice::NoError)
        return EIO;
    const QFileInfo t(target);
    const QByteArray part = QFile::encodeName(t.absolutePath() + QStringLiteral("/.") + t.fileName() + QStringLiteral(".part"));
    ::unlink(part.constData()); // left by a run that ended mid-copy
    const int fd = ::open(part.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return errno;
    int error = 0;
    for (qsizetype done = 0; done < bytes.size() && error == 0;) {
        const ssize_t n = disk.write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n > 0)
            done += n;
        else if (n < 0 && errno != EINTR)
            error = errno;
        else if (n == 0)
            error = EIO;
    }
    if (error == 0 && ::fsync(fd) != 0 && errno != EINVAL)
        error = errno;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0 && ::renameat2(AT_FDCWD, part.constData(), AT_FDCWD, QFile::encodeName(target).constData(), RENAME_NOREPLACE) != 0)
        error = errno;
    if (error != 0)
        ::unlink(part.constData());
    return error;
}

// Renames without replacing a file of the target's name. 0 or the error number.
int renameFile(const QString& from, const QString& to)
{
    if (::renameat2(AT_FDCWD, QFile::encodeName(from).constData(), AT_FDCWD, QFile::encodeName(to).constData(),
                    RENAME_NOREPLACE)
        == 0)
        return 0;
    return errno;
}

// The disk being full, as the file system says it.
bool diskFull(int error)
{
    return error == ENOSPC || error == EDQUOT || error == EFBIG;
}

// The ticket tables a snapshot's ticket may be in: the open and today's tickets, then the
// finished ones moved out of them.
const QString kTicketTables[] = {QStringLiteral("DICT_CZJL_first"), QStringLiteral("DICT_CZJL")};
}

QString PhotoImport::SnapshotName::column() const
{
    return QStringLiteral("图片%1").arg((phase == 2 ? 5 : 1) + camera);
}

std::optional<PhotoImport::SnapshotName> PhotoImport::parse(const QString& fileName)
{
    const std::optional<Handoff::Snapshot> s = Handoff::parseSnapshotFileName(fileName);
    if (!s)
        return std::nullopt;
    return SnapshotName{s->ticketNo, s->phase, s->channel};
}

PhotoImport::Folders PhotoImport::stationFolders()
{
    return {AppPaths::file(Handoff::kPhotoFolder), AppPaths::file(QStringLiteral("photobf")),
            AppPaths::file(QStringLiteral("photobf/bad")), AppPaths::file(QStringLiteral("photobf/later"))};
}

PhotoImport::PhotoImport(DbConnection& c, Folders folders)
    : m_c(c)
    , m_folders(std::move(folders))
    , m_disk(realDisk())
{
}

PhotoImport::Disk PhotoImport::realDisk()
{
    return {renameFile, [](int fd, const void* data, size_t size) { return ::write(fd, data, size); }};
}

// Moves `path` into `folder` under its own name, or with a suffix when that name is taken: a
// rename on one file system, else a copy written beside and renamed, then the original removed.
// On failure nothing is left behind in `folder`. 0 or the error number.
int PhotoImport::moveInto(const QString& path, const QString& folder)
{
    if (!QDir().mkpath(folder))
        return QFileInfo(folder).exists() && !QFileInfo(folder).isDir() ? ENOTDIR : EACCES;
    const QFileInfo fi(path);
    for (int i = 0;; ++i) {
        const QString target = folder + QLatin1Char('/')
            + (i == 0 ? fi.fileName() : fi.completeBaseName() + QStringLiteral("_%1.").arg(i) + fi.suffix());
        if (QFileInfo::exists(target))
            continue;
        int error = m_disk.rename(path, target);
        if (error == EXDEV)
            error = copyBeside(path, target, m_disk);
        if (error == EEXIST)
            continue; // the name was taken meanwhile
        if (error != 0)
            return error;
        if (!QFileInfo::exists(path) || QFile::remove(path))
            return 0;
        QFile::remove(target); // the file stays in Photo only
        return EACCES;
    }
}

bool PhotoImport::moveOrWait(const QString& path, const QString& folder, const QDateTime& now, Tick& t)
{
    const int error = moveInto(path, folder);
    if (error == 0)
        return true;
    m_stuck = {path, folder};
    m_retryDelay = kFirstRetrySeconds;
    m_nextTry = now.addSecs(m_retryDelay);
    const QString system = QString::fromLocal8Bit(std::strerror(error));
    const QString why = diskFull(error)
        ? QStringLiteral("文件夹") + folder + QStringLiteral("所在的磁盘已满（") + system
              + QStringLiteral("）。图片导入暂停，请清理该磁盘；有空间后自动继续导入。")
        : QStringLiteral("（") + system + QStringLiteral("）。图片导入暂停，请检查这两个文件夹能否写入。");
    m_notice = QStringLiteral("抓拍图片无法从") + m_folders.photo + QStringLiteral("移至") + folder + QStringLiteral("：")
               + QFileInfo(path).fileName() + why;
    t.notice = m_notice;
    WriteErrorLog(std::nullopt, kRoutine, t.notice);
    return false;
}

bool PhotoImport::setAside(const QString& path, const QString& reason, const QDateTime& now, Tick& t)
{
    const QString name = QFileInfo(path).fileName();
    WriteErrorLog(reason, kRoutine, QStringLiteral("抓拍图片无法导入，移至") + m_folders.aside + QStringLiteral("：") + name);
    if (!moveOrWait(path, m_folders.aside, now, t))
        return false;
    t.setAside.append(name);
    return true;
}

PhotoImport::Tick PhotoImport::tick(const QDateTime& now)
{
    Tick t;
    if (!m_stuck.path.isEmpty()) {
        // waiting on a move: retried quietly and ever less often while it fails
        t.blocked = true;
        if (now < m_nextTry)
            return t;
        if (QFile::exists(m_stuck.path) && moveInto(m_stuck.path, m_stuck.folder) != 0) {
            m_retryDelay = std::min(m_retryDelay * 2, kLongestRetrySeconds);
            m_nextTry = now.addSecs(m_retryDelay);
            return t;
        }
        t.blocked = false;
        WriteErrorLog(std::nullopt, kRoutine, QStringLiteral("抓拍图片导入恢复：") + QFileInfo(m_stuck.path).fileName());
        m_stuck = {};
        m_notice.clear();
    }
    const QDir dir(m_folders.photo);
    const QFileInfoList files =
        dir.entryInfoList({QStringLiteral("*.jpg"), QStringLiteral("*.JPG")}, QDir::Files, QDir::Name);
    for (const QFileInfo& fi : files) {
        if (t.imported.size() >= kPerTick)
            break;
        const QString path = fi.absoluteFilePath();
        const std::optional<SnapshotName> name = parse(fi.fileName());
        if (!name) {
            if (!setAside(path, QStringLiteral("文件名不是抓拍图片的格式"), now, t))
                return t;
            continue;
        }
        QByteArray bytes;
        const Picture p = examine(path, &bytes);
        if (p == Picture::Unreadable || p == Picture::NotAPicture) {
            if (!setAside(path, p == Picture::Unreadable ? QStringLiteral("文件无法读取") : QStringLiteral("文件不是JPEG图片"), now, t))
                return t;
            continue;
        }
        if (p == Picture::Incomplete) {
            if (fi.lastModified().secsTo(now) < kHalfWrittenSeconds)
                t.waiting.append(fi.fileName());
            else if (!setAside(path, QStringLiteral("图片不完整"), now, t))
                return t;
            continue;
        }
        QString table;
        // what the column held before: nothing (stored now), this very picture (stored by a
        // run that ended before the file left Photo), another picture
        enum class Held { Nothing, ThisPicture, Other } held = Held::Nothing;
        try {
            Dataset q(&m_c, QStringLiteral("PhotoImport"));
            qlonglong key = 0;
            for (const QString& candidate : kTicketTables) {
                q.close();
                q.setSql(QStringLiteral("select 流水号 from ") + candidate + QStringLiteral(" where 磅单号=? order by 流水号 desc ")
                         + SqlText::limit(1));
                q.setParams({name->ticketNo});
                q.open();
                if (!q.isEmpty()) {
                    table = candidate;
                    key = q.field(0).asInteger();
                    break;
                }
            }
            q.close();
            if (table.isEmpty()) {
                if (!setAside(path, QStringLiteral("没有磅单") + name->ticketNo, now, t))
                    return t;
                continue;
            }
            // only into an empty column: a picture stored there stays
            const QString column = name->column();
            q.setSql(QStringLiteral("update ") + table + QStringLiteral(" set ") + column + QStringLiteral("=? where 流水号=? and (")
                     + column + QStringLiteral(" is null or length(") + column + QStringLiteral(")=0)"));
            q.setParams({bytes, key});
            if (q.execSql() == 0) {
                q.close();
                q.setSql(QStringLiteral("select ") + column + QStringLiteral(" from ") + table + QStringLiteral(" where 流水号=?"));
                q.setParams({key});
                q.open();
                if (q.isEmpty())
                    continue; // the ticket moved meanwhile: found in its new place next tick
                held = q.field(0).asBytes() == bytes ? Held::ThisPicture : Held::Other;
            }
        } catch (const DbError& e) {
            // The database is away: the files stay for a later tick; the failure is logged
            // once, not every second while it lasts.
            if (!m_dbFailing)
                WriteErrorLog(e.message(), kRoutine, QStringLiteral("抓拍图片导入失败：") + fi.fileName());
            m_dbFailing = true;
            t.error = e.message();
            return t;
        }
        m_dbFailing = false;
        if (held == Held::Other) {
            WriteErrorLog(std::nullopt, kRoutine,
                          QStringLiteral("磅单") + name->ticketNo + QStringLiteral("的") + name->column()
                              + QStringLiteral("已有照片，同一称重后拍的照片不替换它，保存在") + m_folders.later
                              + QStringLiteral("：") + fi.fileName());
            if (!moveOrWait(path, m_folders.later, now, t))
                return t;
            t.later.append(fi.fileName());
            continue;
        }
        t.imported.append(fi.fileName());
        t.lastTable = table;
        // stored: a file that cannot leave Photo is waited on, never stored again
        if (!moveOrWait(path, m_folders.done, now, t))
            return t;
    }
    return t;
}
