/*
 * Resolves the program folder (the setProgramDir override, else the executable's folder, else the
 * working folder when no application object exists) in "/" form with a trailing slash, and joins
 * relative names onto it.
 */
#include "platform/base/apppaths.h"

#include <QCoreApplication>
#include <QDir>

namespace {
QString g_override;
}

QString AppPaths::programDir()
{
    QString dir = g_override;
    if (dir.isEmpty())
        dir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    dir = QDir::fromNativeSeparators(dir);
    if (!dir.endsWith('/'))
        dir += '/';
    return dir;
}

void AppPaths::setProgramDir(const QString& dir)
{
    g_override = dir;
}

QString AppPaths::file(const QString& relative)
{
    QString r = relative;
    r.replace('\\', '/');
    // Leading slashes are dropped, so "/cfg.ini" and "\cfg.ini" still land inside the program
    // folder.
    while (r.startsWith('/'))
        r.remove(0, 1);
    return programDir() + r;
}
