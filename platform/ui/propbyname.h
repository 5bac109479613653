#pragma once
#include <QString>

class QObject;
class QFont;

// Set a property of a control by its name (stored screen layouts). The name is matched without
// regard to case; a control without such a property, or with a property of another kind, is
// left alone without an error.
void SetOrdPropByName(QObject* component, const QString& property, int value);    // integer
void SetFontPropByName(QObject* component, const QString& property, const QFont& font);
void SetEnumPropByName(QObject* component, const QString& property, int ordinal); // enumeration or bool
void SetStrPropByName(QObject* component, const QString& property, const QString& value);
