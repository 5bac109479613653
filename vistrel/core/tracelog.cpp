/*
 * Appends timestamped lines to one log file per executable, one write at a time under a mutex. The
 * first write of a run reads DebugTrace once and caches it, and deletes a log that has grown too
 * large. reset clears both cached facts, so the next write reads the setting and checks the size
 * again.
 */
#include "vistrel/core/tracelog.h"

#include "platform/base/apppaths.h"
#include "vistrel/core/vistrelsettings.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <mutex>

namespace {
std::mutex g_lock;
int g_enabled = -1; // -1: not read yet
bool g_firstWriteDone = false;
}

QString TraceLog::fileName()
{
    // Without a QCoreApplication instance the executable's path cannot be asked for, so the fixed
    // name Vistrel is used instead.
    const QString exe = QCoreApplication::instance()
        ? QFileInfo(QCoreApplication::applicationFilePath()).fileName()
        : QStringLiteral("Vistrel");
    return AppPaths::file(exe + QStringLiteral(".log"));
}

void TraceLog::write(const QString& text)
{
    std::lock_guard<std::mutex> g(g_lock);
    if (g_enabled < 0)
        g_enabled = VistrelSettings::debugTrace() ? 1 : 0;
    if (!g_enabled)
        return;
    const QString name = fileName();
    if (!g_firstWriteDone) {
        g_firstWriteDone = true;
        // The size is checked once per run, so a log can grow past the limit until the next run's
        // first write.
        if (QFileInfo(name).size() > 102400)
            QFile::remove(name);
    }
    QFile f(name);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    const QString line = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss ")) + text
        + QStringLiteral("\r\n");
    f.write(line.toUtf8());
}

void TraceLog::reset()
{
    std::lock_guard<std::mutex> g(g_lock);
    g_enabled = -1;
    g_firstWriteDone = false;
}
