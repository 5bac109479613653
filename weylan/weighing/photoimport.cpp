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

// Moves `path` into `folder` under its own name, or with a suffix when that name is taken.
// On failure nothing is left behind in `folder`.
bool moveInto(const QString& path, const QString& folder)
{
    if (!QDir().mkpath(folder))
        return false;
    const QFileInfo fi(path);
    QString target = folder + QLatin1Char('/') + fi.fileName();
    for (int i = 1; QFile::exists(target); ++i)
        target = folder + QLatin1Char('/') + fi.completeBaseName() + QStringLiteral("_%1.").arg(i) + fi.suffix();
    if (QFile::rename(path, target))
        return true;
    if (!QFile::copy(path, target))
        return false;
    if (QFile::remove(path))
        return true;
    QFile::remove(target); // the file stays in Photo only
    return false;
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
{
}

bool PhotoImport::moveOrWait(const QString& path, const QString& folder, Tick& t)
{
    if (moveInto(path, folder))
        return true;
    m_stuck = {path, folder};
    t.notice = QStringLiteral("抓拍图片无法从") + m_folders.photo + QStringLiteral("移至") + folder + QStringLiteral("：")
               + QFileInfo(path).fileName() + QStringLiteral("。图片导入暂停，请检查这两个文件夹能否写入。");
    WriteErrorLog(std::nullopt, kRoutine, t.notice);
    return false;
}

bool PhotoImport::setAside(const QString& path, const QString& reason, Tick& t)
{
    const QString name = QFileInfo(path).fileName();
    WriteErrorLog(reason, kRoutine, QStringLiteral("抓拍图片无法导入，移至") + m_folders.aside + QStringLiteral("：") + name);
    if (!moveOrWait(path, m_folders.aside, t))
        return false;
    t.setAside.append(name);
    return true;
}

PhotoImport::Tick PhotoImport::tick(const QDateTime& now)
{
    Tick t;
    if (!m_stuck.path.isEmpty()) {
        // waiting on a move: retried quietly, nothing else is done until it succeeds
        if (QFile::exists(m_stuck.path) && !moveInto(m_stuck.path, m_stuck.folder)) {
            t.blocked = true;
            return t;
        }
        WriteErrorLog(std::nullopt, kRoutine, QStringLiteral("抓拍图片导入恢复：") + QFileInfo(m_stuck.path).fileName());
        m_stuck = {};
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
            if (!setAside(path, QStringLiteral("文件名不是抓拍图片的格式"), t))
                return t;
            continue;
        }
        QByteArray bytes;
        const Picture p = examine(path, &bytes);
        if (p == Picture::Unreadable || p == Picture::NotAPicture) {
            if (!setAside(path, p == Picture::Unreadable ? QStringLiteral("文件无法读取") : QStringLiteral("文件不是JPEG图片"), t))
                return t;
            continue;
        }
        if (p == Picture::Incomplete) {
            if (fi.lastModified().secsTo(now) < kHalfWrittenSeconds)
                t.waiting.append(fi.fileName());
            else if (!setAside(path, QStringLiteral("图片不完整"), t))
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
                if (!setAside(path, QStringLiteral("没有磅单") + name->ticketNo, t))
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
            if (!moveOrWait(path, m_folders.later, t))
                return t;
            t.later.append(fi.fileName());
            continue;
        }
        t.imported.append(fi.fileName());
        t.lastTable = table;
        // stored: a file that cannot leave Photo is waited on, never stored again
        if (!moveOrWait(path, m_folders.done, t))
            return t;
    }
    return t;
}
