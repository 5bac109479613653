#include "weylan/weighing/photoimport.h"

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
bool moveInto(const QString& path, const QString& folder)
{
    QDir().mkpath(folder);
    const QFileInfo fi(path);
    QString target = folder + QLatin1Char('/') + fi.fileName();
    for (int i = 1; QFile::exists(target); ++i)
        target = folder + QLatin1Char('/') + fi.completeBaseName() + QStringLiteral("_%1.").arg(i) + fi.suffix();
    if (QFile::rename(path, target))
        return true;
    return QFile::copy(path, target) && QFile::remove(path);
}
}

QString PhotoImport::SnapshotName::column() const
{
    return QStringLiteral("图片%1").arg((phase == 2 ? 5 : 1) + camera);
}

std::optional<PhotoImport::SnapshotName> PhotoImport::parse(const QString& fileName)
{
    static const QRegularExpression re(QStringLiteral("^(\\d{14})([12])_\\d{14}_([0-3])\\.jpg$"),
                                       QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = re.match(fileName);
    if (!m.hasMatch())
        return std::nullopt;
    return SnapshotName{m.captured(1), m.captured(2).toInt(), m.captured(3).toInt()};
}

PhotoImport::Folders PhotoImport::stationFolders()
{
    return {AppPaths::file(QStringLiteral("Photo")), AppPaths::file(QStringLiteral("photobf")),
            AppPaths::file(QStringLiteral("photobf/bad"))};
}

PhotoImport::PhotoImport(DbConnection& c, Folders folders)
    : m_c(c)
    , m_folders(std::move(folders))
{
}

void PhotoImport::setAside(const QString& path, const QString& reason, Tick& t)
{
    const QString name = QFileInfo(path).fileName();
    const bool moved = moveInto(path, m_folders.aside);
    WriteErrorLog(reason, kRoutine,
                  QStringLiteral("抓拍图片无法导入") + (moved ? QStringLiteral("，已移至") + m_folders.aside : QStringLiteral("，移动失败"))
                      + QStringLiteral("：") + name);
    if (moved)
        t.setAside.append(name);
}

PhotoImport::Tick PhotoImport::tick(const QDateTime& now)
{
    Tick t;
    const QDir dir(m_folders.photo);
    const QFileInfoList files =
        dir.entryInfoList({QStringLiteral("*.jpg"), QStringLiteral("*.JPG")}, QDir::Files, QDir::Name);
    for (const QFileInfo& fi : files) {
        if (t.imported.size() >= kPerTick)
            break;
        const QString path = fi.absoluteFilePath();
        const std::optional<SnapshotName> name = parse(fi.fileName());
        if (!name) {
            setAside(path, QStringLiteral("文件名不是抓拍图片的格式"), t);
            continue;
        }
        QByteArray bytes;
        const Picture p = examine(path, &bytes);
        if (p == Picture::Unreadable || p == Picture::NotAPicture) {
            setAside(path, p == Picture::Unreadable ? QStringLiteral("文件无法读取") : QStringLiteral("文件不是JPEG图片"), t);
            continue;
        }
        if (p == Picture::Incomplete) {
            if (fi.lastModified().secsTo(now) < kHalfWrittenSeconds)
                t.waiting.append(fi.fileName());
            else
                setAside(path, QStringLiteral("图片不完整"), t);
            continue;
        }
        try {
            Dataset q(&m_c, QStringLiteral("PhotoImport"));
            q.setSql(QStringLiteral("select 流水号 from DICT_CZJL_first where 磅单号=? order by 流水号 desc ") + SqlText::limit(1));
            q.setParams({name->ticketNo});
            q.open();
            if (q.isEmpty()) {
                setAside(path, QStringLiteral("没有磅单") + name->ticketNo, t);
                continue;
            }
            const qlonglong key = q.field(0).asInteger();
            q.close();
            q.setSql(QStringLiteral("update DICT_CZJL_first set ") + name->column() + QStringLiteral("=? where 流水号=?"));
            q.setParams({bytes, key});
            q.execSql();
        } catch (const DbError& e) {
            // The database is away: the files stay for a later tick.
            WriteErrorLog(e.message(), kRoutine, QStringLiteral("抓拍图片导入失败：") + fi.fileName());
            t.error = e.message();
            return t;
        }
        if (!moveInto(path, m_folders.done))
            WriteErrorLog(std::nullopt, kRoutine, QStringLiteral("抓拍图片已导入，但无法移至") + m_folders.done + QStringLiteral("：") + fi.fileName());
        t.imported.append(fi.fileName());
    }
    return t;
}
