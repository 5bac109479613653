#pragma once
#include <QString>
#include <QStringList>

class Dataset;

// Menu rights of the logged-in operator: a comma list of menu codes ("A,A1,...").

// The list given to operator "0000" and to the built-in administrator.
QString FullMenuRightsList();

// True when `code` is one of the codes of `rights`. Codes are compared whole ("C1" is not
// granted by "C10"); blanks around a code are ignored.
bool HasMenuRight(const QString& rights, const QString& code);

// The list built from the allowed rows of an operator, in row order: "," before each code.
QString RightsListFromCodes(const QStringList& codes);

// The menu codes whose items follow the rights, in the order they are applied.
QStringList RightsControlledCodes();

// The menu codes whose captions come from the catalogue rows of operator "0000".
QStringList CaptionCodes();

// The next operator number after the largest one `maxNo` ("%.4d" of maxNo + 1); "0001" when the
// table is empty (maxNo null/empty). Empty when the largest number is not a number or no
// four-digit number is left.
QString NextOperatorNumber(const QString& maxNo, bool maxIsNull);

// Function rights: true when operator `opNo` has the row of function `code` in t_meun_gn_t with
// 允许 "√" (no row denies). Runs on `d`, which is closed again. Database errors pass up.
bool HasFunctionRight(Dataset& d, const QString& code, const QString& opNo);
