#pragma once
#include "weylan/core/menurights.h"
#include <QString>
#include <optional>

class Dataset;

// The system options (InforCode) as the weighing side uses them. A missing option, and a
// numeric option holding no number, take the value the system-parameter screen shows for a
// missing row, so a damaged option never turns into an empty number format or a fixed ticket
// number.
namespace WeighingOptions {
// The value shown when the option row is missing ("" for codes without one).
QString defaultOf(const QString& code);
// True for the options whose stored value is a number (all choice and count options).
bool isNumeric(const QString& code);
// The value to use for `code` given what the table holds (nullopt: no row). Texts are trimmed
// for numeric options; a free text is used as stored.
QString effective(const QString& code, const std::optional<QString>& stored);

// Reads "select Infor from InforCode where code=?" on `d`; nullopt when there is no row.
// Database errors pass up as ProviderError.
std::optional<QString> read(Dataset& d, const QString& code);
// read() then effective().
QString value(Dataset& d, const QString& code);
}

