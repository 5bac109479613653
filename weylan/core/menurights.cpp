/*
 * Holds the menu-rights helpers: fixed code lists, whole-code membership tests on comma lists, and
 * building such lists from row codes. It also numbers new operators and reads one function right
 * from t_meun_gn_t.
 */
#include "weylan/core/menurights.h"

#include "platform/db/dataset.h"

QString FullMenuRightsList()
{
    return QStringLiteral("A,A1,A2,A3,A5,B,B1,B2,B3,B4,B5,B7,C,C1,C2,C3,C4,C5,C6,C7,C8,C9,C10,C11,C12,C13,C14,"
                          "C15,C17,D,D1,D2,D3,D4,D5,D7,D8,D6,D9,D11,E,E1,E2,E3,E4");
}

bool HasMenuRight(const QString& rights, const QString& code)
{
    const QString c = code.trimmed();
    if (c.isEmpty())
        return false;
    // Splitting on commas gives an empty part for a leading comma. That part never matches,
    // because an empty code was rejected above.
    for (const QString& part : rights.split(QLatin1Char(','))) {
        if (part.trimmed() == c)
            return true;
    }
    return false;
}

QString RightsListFromCodes(const QStringList& codes)
{
    QString list;
    // Each code is prefixed with a comma, so {A, B1} gives ,A,B1 and no codes give an empty list.
    // HasMenuRight tolerates the leading comma.
    for (const QString& c : codes)
        list += QLatin1Char(',') + c.trimmed();
    return list;
}

QStringList RightsControlledCodes()
{
    return {QStringLiteral("A"),  QStringLiteral("A1"),  QStringLiteral("A2"),  QStringLiteral("A3"),
            QStringLiteral("B"),  QStringLiteral("B1"),  QStringLiteral("B3"),  QStringLiteral("B4"),
            QStringLiteral("B5"), QStringLiteral("B7"),  QStringLiteral("C"),   QStringLiteral("C1"),
            QStringLiteral("C2"), QStringLiteral("C3"),  QStringLiteral("C4"),  QStringLiteral("C6"),
            QStringLiteral("C7"), QStringLiteral("C9"),  QStringLiteral("C10"), QStringLiteral("C12"),
            QStringLiteral("C13"), QStringLiteral("C14"), QStringLiteral("C17"), QStringLiteral("D"),
            QStringLiteral("D1"), QStringLiteral("D2"),  QStringLiteral("D3"),  QStringLiteral("D4"),
            QStringLiteral("D5"), QStringLiteral("D6"),  QStringLiteral("D8"),  QStringLiteral("D9"),
            QStringLiteral("D11"), QStringLiteral("E2"), QStringLiteral("E4")};
}

QStringList CaptionCodes()
{
    return {QStringLiteral("B"),  QStringLiteral("C1"),  QStringLiteral("C2"),  QStringLiteral("C3"),
            QStringLiteral("C4"), QStringLiteral("C6"),  QStringLiteral("C7"),  QStringLiteral("C9"),
            QStringLiteral("C10"), QStringLiteral("C12"), QStringLiteral("C13"), QStringLiteral("C14"),
            QStringLiteral("D8"), QStringLiteral("B7")};
}

QString NextOperatorNumber(const QString& maxNo, bool maxIsNull)
{
    const QString t = maxNo.trimmed();
    if (maxIsNull || t.isEmpty())
        return QStringLiteral("0001");
    // QChar::isDigit also accepts non-ASCII digits, which the code point test turns away. A sign
    // also fails here, so "-1" gives empty.
    for (QChar ch : t)
        if (!ch.isDigit() || ch.unicode() > 127)
            return {};
    bool ok = false;
    const int n = t.toInt(&ok);
    // A digit string too long for an int makes toInt fail. 9999 has no successor: 0042 gives 0043,
    // but 9999 gives empty.
    if (!ok || n + 1 > 9999)
        return {};
    return QStringLiteral("%1").arg(n + 1, 4, 10, QLatin1Char('0'));
}

bool HasFunctionRight(Dataset& d, const QString& code, const QString& opNo)
{
    // Closing first lets a dataset still open from an earlier query be reused for this one.
    d.close();
    d.setSql(QStringLiteral("select 允许 from t_meun_gn_t where 代码=? and 操作员代码=?"));
    d.setParams({code, opNo});
    d.open();
    // No row, or any value other than √, denies the right.
    const bool granted = !d.isEmpty() && d.field(0).asString().trimmed() == QStringLiteral("√");
    d.close();
    return granted;
}
