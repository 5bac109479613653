#pragma once
#include <QObject>
#include <QString>

// A control of a built screen by its name, found once when the screen's parts bind their
// controls. A missing one stops the program at creation: the screen's code never looks a
// control up by name where it uses it, so a wrong name cannot surface later as a crash.
template <class T>
T* boundControl(const QObject& form, const QString& name)
{
    T* w = form.findChild<T*>(name);
    if (!w)
        qFatal("weighing screen: no control %s", qPrintable(name));
    return w;
}

template <class T>
T* boundControl(const QObject& form, const char* name)
{
    return boundControl<T>(form, QString::fromLatin1(name));
}
