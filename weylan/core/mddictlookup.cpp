/*
 * Looks up type and unit names through SelectInfo, reading the named field from the shared qryOpen
 * dataset as it stands after opening.
 */
#include "weylan/core/mddictlookup.h"

#include "platform/db/dataset.h"
#include "weylan/core/mdpublic.h"

namespace {
QString firstField(Dataset* d, const QString& field)
{
    // SelectInfo returns nullptr on failure; both that and an empty result give an empty name.
    if (!d || d->isEmpty())
        return {};
    return d->fieldByName(field).asString();
}
}

QString GetTypeName(const QString& typeNo)
{
    return firstField(SelectInfo(QStringLiteral("select TypeName from Dictionary where TypeNo=?"), {typeNo}),
                      QStringLiteral("TypeName"));
}

QString GetUnitName(const QString& unitNo)
{
    bool ok = false;
    // The number is bound, not the text: " 12 " looks up 12, while "12a" returns empty without any
    // query.
    const qlonglong n = unitNo.trimmed().toLongLong(&ok);
    if (!ok)
        return {};
    return firstField(SelectInfo(QStringLiteral("select UnitName from Units where UnitNo=?"), {n}),
                      QStringLiteral("UnitName"));
}
