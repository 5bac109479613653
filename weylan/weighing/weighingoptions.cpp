/*
 * Turns InforCode option rows into the values the weighing side uses. A fixed table gives each
 * known code its default and tells whether it holds a number. effective() chooses between the
 * stored text and that default, and read() fetches the stored text with one bound query.
 */
#include "weylan/weighing/weighingoptions.h"

#include "platform/db/dataset.h"
#include "platform/db/sqltext.h"

#include <QHash>

namespace {
struct OptionDefault {
    const char* code;
    const char* value;
    bool numeric;
};

// What the system-parameter screen shows for a missing row.
const OptionDefault kDefaults[] = {
    {"0302", "", false},     {"0401", "过称单", false}, {"0402", "01", false},
    {"0403", "1", true},     {"0404", "2", true},       {"0405", "1#", false},
    {"0406", "2", true},     {"0407", "5", true},       {"0408", "1", true},
    {"0409", "1", true},     {"0410", "1", true},       {"0411", "2", true},
    {"0412", "1", true},     {"0413", "1", true},       {"0414", "3", true},
    {"0415", "1", true},     {"0416", "1001", true},    {"0417", "0", true},
    {"0418", "0", true},     {"0810", "1", true},       {"5002", "1", true},
    {"5005", "1", true},     {"5009", "1", true},       {"5010", "1", true},
    {"5100", "1", true},     {"5101", "2", true},       {"5102", "5", true},
    {"5103", "10", true},    {"5104", "2", true},       {"5105", "1", true},
    {"5106", "1", true},     {"5107", "1", true},       {"5108", "1", true},
    {"5110", "1", true},     {"6001", "2", true},       {"6002", "8", true},
};

// Linear search over the table. An unknown code gives nullptr, so it gets an empty default and
// counts as non-numeric.
const OptionDefault* find(const QString& code)
{
    for (const auto& d : kDefaults)
        if (code == QLatin1String(d.code))
            return &d;
    return nullptr;
}
}

QString WeighingOptions::defaultOf(const QString& code)
{
    const OptionDefault* d = find(code);
    return d ? QString::fromUtf8(d->value) : QString();
}

bool WeighingOptions::isNumeric(const QString& code)
{
    const OptionDefault* d = find(code);
    return d && d->numeric;
}

QString WeighingOptions::effective(const QString& code, const std::optional<QString>& stored)
{
    if (!stored)
        return defaultOf(code);
    if (isNumeric(code)) {
        const QString t = stored->trimmed();
        // Example: a stored " 3 " for 0404 gives "3", while a stored "abc" gives the default "2".
        return SqlText::isNumber(t) ? t : defaultOf(code);
    }
    // The ticket template name: an empty text names the default template too.
    if (code == QLatin1String("0401") && stored->trimmed().isEmpty())
        return defaultOf(code);
    // A free text, including an empty one for any code other than 0401, is returned exactly as
    // stored, untrimmed.
    return *stored;
}

std::optional<QString> WeighingOptions::read(Dataset& d, const QString& code)
{
    // The dataset is closed before its SQL is replaced, so a dataset left open by an earlier query
    // can be reused.
    d.close();
    d.setSql(QStringLiteral("select Infor from InforCode where code=?"));
    d.addParam(code);
    d.open();
    std::optional<QString> result;
    // A row that exists gives a value even when its text is empty. Only a missing row makes
    // effective() fall back to the default.
    if (!d.isEmpty())
        result = d.field(0).asString();
    d.close();
    return result;
}

QString WeighingOptions::value(Dataset& d, const QString& code)
{
    return effective(code, read(d, code));
}
