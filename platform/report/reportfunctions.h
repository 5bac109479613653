#pragma once
#include <QVariant>
#include <functional>

// Named functions that report texts may call: "[CapitalMoney([金额])]". The report engine
// lives below the programs, so a program registers the functions its templates use (for
// example the capital-money text of an amount) once at start-up. Names ignore case.
// A call of a name that is not registered prints as an empty text.
namespace Report::Functions {
using Function = std::function<QVariant(const QVariantList& args)>;
void add(const QString& name, Function fn);
void remove(const QString& name);
bool has(const QString& name);
// The function's result; a null value when the name is not registered.
QVariant call(const QString& name, const QVariantList& args);
}
