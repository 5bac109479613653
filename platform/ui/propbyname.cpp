/*
 * Writes a property of a QObject found by name through Qt's meta-object system. findProperty does
 * the lookup for all four setters. Each setter writes only when the property is valid, writable
 * and of the kind it handles; otherwise it does nothing.
 */
#include "platform/ui/propbyname.h"

#include <QFont>
#include <QMetaProperty>
#include <QObject>

namespace {
QMetaProperty findProperty(QObject* o, const QString& name)
{
    if (!o)
        return {};
    const QMetaObject* mo = o->metaObject();
    // propertyCount includes inherited properties. The first name equal to `name`, ignoring case,
    // is taken. A null object gives an invalid property.
    for (int i = 0; i < mo->propertyCount(); ++i) {
        QMetaProperty p = mo->property(i);
        if (QString::fromLatin1(p.name()).compare(name, Qt::CaseInsensitive) == 0)
            return p;
    }
    return {};
}

bool isInteger(const QMetaProperty& p)
{
    switch (p.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return !p.isEnumType();
    default:
        return false;
    }
}
}

void SetOrdPropByName(QObject* component, const QString& property, int value)
{
    QMetaProperty p = findProperty(component, property);
    if (p.isValid() && p.isWritable() && isInteger(p))
        p.write(component, value);
}

void SetFontPropByName(QObject* component, const QString& property, const QFont& font)
{
    QMetaProperty p = findProperty(component, property);
    if (p.isValid() && p.isWritable() && p.metaType().id() == QMetaType::QFont)
        p.write(component, font);
}

void SetEnumPropByName(QObject* component, const QString& property, int ordinal)
{
    QMetaProperty p = findProperty(component, property);
    if (!p.isValid() || !p.isWritable())
        return;
    // A bool takes any non-zero ordinal as true. For an enumeration, `ordinal` is an index into
    // its keys, and value() turns it into the enum value: with keys A=1 and B=4, ordinal 1 writes
    // 4. An index out of range gives -1 there, and then the ordinal itself is written. Any other
    // type is left alone.
    if (p.metaType().id() == QMetaType::Bool)
        p.write(component, ordinal != 0);
    else if (p.isEnumType())
        p.write(component, p.enumerator().value(ordinal) != -1 ? p.enumerator().value(ordinal) : ordinal);
}

void SetStrPropByName(QObject* component, const QString& property, const QString& value)
{
    QMetaProperty p = findProperty(component, property);
    if (p.isValid() && p.isWritable() && p.metaType().id() == QMetaType::QString)
        p.write(component, value);
}
