/*
 * Makes a temporary folder that AppPaths reports as the program folder from construction to
 * destruction, and reads and writes files under it by relative path. writeFile creates missing
 * parent folders and skips a file it cannot open; readFile returns empty bytes on failure.
 * copyFromRepo copies one file or a whole tree from the source tree's station/ folder and replaces
 * what is there.
 */
#include "tests/testkit/station.h"

#include "platform/base/apppaths.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

TestStation::TestStation()
{
    AppPaths::setProgramDir(m_dir.path());
}

TestStation::~TestStation()
{
    // Sets an empty program folder, whatever was set before construction.
    AppPaths::setProgramDir(QString());
}

QString TestStation::dir() const
{
    return m_dir.path() + '/';
}

QString TestStation::path(const QString& relative) const
{
    return dir() + relative;
}

void TestStation::writeFile(const QString& relative, const QByteArray& bytes) const
{
    const QString p = path(relative);
    QDir().mkpath(QFileInfo(p).absolutePath());
    QFile f(p);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

void TestStation::writeText(const QString& relative, const QString& text) const
{
    writeFile(relative, text.toUtf8());
}

QByteArray TestStation::readFile(const QString& relative) const
{
    QFile f(path(relative));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

bool TestStation::exists(const QString& relative) const
{
    return QFileInfo::exists(path(relative));
}

QString repoPath(const QString& relative)
{
    return QStringLiteral(WEYLAN_SOURCE_DIR) + '/' + relative;
}

void TestStation::copyFromRepo(const QString& relative) const
{
    const QString src = repoPath(QStringLiteral("station/") + relative);
    QFileInfo fi(src);
    if (fi.isFile()) {
        QDir().mkpath(QFileInfo(path(relative)).absolutePath());
        // QFile::copy does not overwrite an existing file, so the target is removed first.
        QFile::remove(path(relative));
        QFile::copy(src, path(relative));
        return;
    }
    // When src is not a file it is walked as a folder; a missing src yields no files and nothing
    // is copied.
    QDirIterator it(src, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        // Example: relative "config" and the repository file station/config/a/b.ini give the
        // target config/a/b.ini.
        const QString rel = relative + '/' + QDir(src).relativeFilePath(f);
        QDir().mkpath(QFileInfo(path(rel)).absolutePath());
        QFile::remove(path(rel));
        QFile::copy(f, path(rel));
    }
}
