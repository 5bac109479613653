/*
 * Keeps a process-wide registry of report functions, keyed by the trimmed lower-case name and
 * guarded by one mutex. Registering a name again replaces its function.
 */
#include "platform/report/reportfunctions.h"

#include <QHash>
#include <QMutex>

namespace Report::Functions {

namespace {
QMutex& lock()
{
    static QMutex m;
    return m;
}
QHash<QString, Function>& table()
{
    static QHash<QString, Function> t;
    return t;
}
}

void add(const QString& name, Function fn)
{
    QMutexLocker l(&lock());
    table().insert(name.trimmed().toLower(), std::move(fn));
}

void remove(const QString& name)
{
    QMutexLocker l(&lock());
    table().remove(name.trimmed().toLower());
}

bool has(const QString& name)
{
    QMutexLocker l(&lock());
    return table().contains(name.trimmed().toLower());
}

QVariant call(const QString& name, const QVariantList& args)
{
    Function fn;
    {
        QMutexLocker l(&lock());
        fn = table().value(name.trimmed().toLower());
    }
    // The function is copied out under the lock and run after the lock is released, so a function
    // may itself call add, has or call.
    return fn ? fn(args) : QVariant();
}

}
