/*
 * Finds and starts the outside report program. Two names are tried, the program's file name and
 * that name without its last four characters. Both are tried in the program's folder first, which
 * needs an executable file there, and then on the search path. Start runs the program detached
 * from the program's folder and explains in a box when nothing was found or the start failed.
 */
#include "weylan/packaging/commands/reportprogram.h"

#include "platform/base/apppaths.h"
#include "platform/base/msg.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace {
QStringList candidates()
{
    const QString name = ReportProgram::fileName();
    // Cutting the last four characters turns the ".exe" name into the bare name used on systems
    // without that extension.
    return {name, name.left(name.size() - 4)};
}

bool runnable(const QString& path)
{
    const QFileInfo f(path);
    return f.isFile() && f.isExecutable();
}
}

QString ReportProgram::fileName()
{
    return QStringLiteral("Torvane.exe");
}

QString ReportProgram::Find()
{
    // Both names are tried beside the program before either is tried on the search path, so a copy
    // in the program folder always wins.
    for (const QString& name : candidates()) {
        const QString beside = AppPaths::file(name);
        if (runnable(beside))
            return QFileInfo(beside).absoluteFilePath();
    }
    for (const QString& name : candidates()) {
        const QString onPath = QStandardPaths::findExecutable(name);
        if (!onPath.isEmpty())
            return onPath;
    }
    return QString();
}

bool ReportProgram::Start()
{
    const QString path = Find();
    if (path.isEmpty()) {
        Msg::box(QStringLiteral("提示"),
                 QStringLiteral("找不到报表程序“%1”：程序目录 %2 和搜索路径（PATH）中都没有名为“%1”或“%3”的可执行程序。")
                     .arg(fileName(), AppPaths::programDir(), candidates().last()),
                 Msg::Ok, Msg::Icon::Information);
        return false;
    }
    QProcess p;
    p.setProgram(path);
    p.setWorkingDirectory(AppPaths::programDir());
    // startDetached leaves the report program running on its own after this process's QProcess
    // object goes away.
    if (!p.startDetached()) {
        Msg::box(QStringLiteral("提示"), QStringLiteral("无法启动报表程序“%1”：%2").arg(path, p.errorString()), Msg::Ok,
                 Msg::Icon::Warning);
        return false;
    }
    return true;
}
