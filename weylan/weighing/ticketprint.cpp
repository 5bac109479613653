/*
 * Builds the printable report of one ticket. load() first loads a template (option 0401's file,
 * else the default). It then reads the ticket's newest row with caption aliases and formatted
 * weights, adds the customer variable and, when a ticket is needed, prepares the report from an
 * in-memory cursor over that row. prepare, prepareSaved and forDesign are front doors that differ
 * in what they check before calling load and in whether a missing row stops it. The constructor
 * registers the two capital-letter report functions.
 */
#include "weylan/weighing/ticketprint.h"

#include <QRegularExpression>

#include "platform/base/apppaths.h"
#include "platform/base/numtext.h"
#include "platform/db/dataset.h"
#include "platform/report/memorycursor.h"
#include "platform/report/reportengine.h"
#include "platform/report/reportfunctions.h"
#include "weylan/core/mdpublic.h"
#include "weylan/core/moneycapitals.h"
#include "weylan/weighing/weighingoptions.h"

#include <QHash>

namespace {
// Only the first argument counts, read as trimmed text: " 12.5 " gives 12.5 with ok true, while no
// argument, a null one or "abc" leaves ok false and the caller prints an empty text.
double numberOf(const QVariantList& args, bool* ok)
{
    *ok = false;
    if (args.isEmpty() || args[0].isNull())
        return 0;
    const QString text = args[0].toString().trimmed();
    return text.toDouble(ok);
}

// The ticket's row (the newest with that number, or none) with its column names and the
// dictionary captions that differ from them.
struct TicketRows {
    QStringList fields;
    QVector<QVariantList> rows;
};

// The weight columns: printed with the station's weight decimals, as the screen shows them.
bool isWeightColumn(const QString& lowerName)
{
    // Matched against the lower-cased column name; these names have no case, so only an exact
    // match of the column name counts.
    static const QStringList weights{QStringLiteral("毛重"),   QStringLiteral("皮重"),     QStringLiteral("净重"),
                                     QStringLiteral("包装物重量"), QStringLiteral("另扣量"), QStringLiteral("结算重量"),
                                     QStringLiteral("原皮重"), QStringLiteral("货物重量"), QStringLiteral("单件重量")};
    return weights.contains(lowerName);
}

QVariant weightValue(const QVariant& v, int decimals)
{
    if (v.isNull())
        return v;
    bool ok = false;
    const double d = v.typeId() == QMetaType::QString ? NumText::toFloat(v.toString(), &ok) : v.toDouble(&ok);
    return ok ? QVariant(NumText::fixed(d, decimals)) : v;
}

TicketRows readTicket(DbConnection& main, const QString& table, const QString& ticketNo, int weightDecimals)
{
    Dataset captions(&main, QStringLiteral("ticketCaptions"));
    // Each dict_sz row whose bm names this table (any case) maps a column (jdywmc) to its caption
    // (jdzwmc); rows lacking either are skipped, and a later row for the same column replaces an
    // earlier one.
    captions.setSql(QStringLiteral("select jdywmc, jdzwmc from dict_sz where lower(bm)=lower(?)"));
    captions.addParam(table);
    captions.open();
    QHash<QString, QString> captionOf; // lower-case column -> caption
    for (captions.first(); !captions.eof(); captions.next()) {
        const QString column = captions.field(0).asString().trimmed();
        const QString caption = captions.field(1).asString().trimmed();
        if (!column.isEmpty() && !caption.isEmpty())
            captionOf.insert(column.toLower(), caption);
    }

    Dataset ticket(&main, QStringLiteral("ticketReport"));
    // the table is one of the program's ticket tables, never typed text
    ticket.setSql(QStringLiteral("select * from %1 where 磅单号=? order by 流水号 desc").arg(table));
    ticket.addParam(ticketNo);
    ticket.open();

    TicketRows out;
    out.fields = ticket.fieldNames();
    QStringList lowerNames;
    for (const QString& f : out.fields)
        lowerNames << f.toLower();
    QList<int> aliasOf; // column index of each caption alias
    // A caption is added as an alias only when no column or earlier alias already has that name
    // (any case), so every field name stays unique. The loop stops at fieldCount, so the aliases
    // appended to lowerNames are not visited again.
    for (int i = 0; i < ticket.fieldCount(); ++i) {
        const QString caption = captionOf.value(lowerNames[i]);
        if (caption.isEmpty() || lowerNames.contains(caption.toLower()))
            continue;
        out.fields << caption;
        lowerNames << caption.toLower();
        aliasOf << i;
    }
    if (!ticket.isEmpty()) {
        ticket.first();
        QVariantList row;
        for (int i = 0; i < ticket.fieldCount(); ++i)
            row << (isWeightColumn(lowerNames[i]) ? weightValue(ticket.field(i).value(), weightDecimals) : ticket.field(i).value());
        for (int i : aliasOf)
            row << row[i];
        out.rows << row;
    }
    return out;
}
}

TicketPrint::TicketPrint(DbConnection& main, const QString& table)
    : m_main(main), m_table(table)
{
    registerFunctions();
}

void TicketPrint::registerFunctions()
{
    Report::Functions::add(QStringLiteral("CapitalMoney"), [](const QVariantList& args) -> QVariant {
        bool ok = false;
        const double v = numberOf(args, &ok);
        return ok ? MoneyToChineseCapitals(v) : QString();
    });
    Report::Functions::add(QStringLiteral("CapitalWeight"), [](const QVariantList& args) -> QVariant {
        bool ok = false;
        const double v = numberOf(args, &ok);
        return ok ? WeightToChineseCapitals(v) : QString();
    });
}

QString TicketPrint::optionTemplatePath() const
{
    Dataset d(&m_main, QStringLiteral("ticketTemplateOption"));
    const QString name = WeighingOptions::value(d, QStringLiteral("0401"));
    // The option names a file of the Report folder; a name that would lead out of it (a
    // folder part, a drive) is not followed and the default template serves.
    static const QRegularExpression leaves(QStringLiteral("[/\\\\:]|[\\x00-\\x1f]"));
    // Any slash, backslash, colon or control character sends the default template instead. In that
    // case `first` equals the default path, and loadTemplate then makes no second attempt.
    if (name.contains(leaves))
        return defaultTemplatePath();
    return AppPaths::file(QStringLiteral("Report/") + name + QStringLiteral(".rmf"));
}

QString TicketPrint::defaultTemplatePath()
{
    return AppPaths::file(QStringLiteral("Report/过称单.rmf"));
}

bool TicketPrint::loadTemplate(Report::Template* t, QString* path, QString* error) const
{
    const QString first = optionTemplatePath();
    QString firstError;
    if (ReportEngine::loadTemplate(first, t, &firstError)) {
        *path = first;
        return true;
    }
    const QString fallback = defaultTemplatePath();
    QString fallbackError;
    // The fallback is tried only when it is a different file from the first one. The error carries
    // both reasons only when the fallback was tried and reported one.
    if (fallback != first && ReportEngine::loadTemplate(fallback, t, &fallbackError)) {
        *path = fallback;
        return true;
    }
    *path = first;
    *error = fallback == first || fallbackError.isEmpty() ? firstError : firstError + QLatin1Char('\n') + fallbackError;
    return false;
}

int TicketPrint::weightDecimals() const
{
    Dataset d(&m_main, QStringLiteral("ticketWeightDecimals"));
    bool ok = false;
    const int decimals = WeighingOptions::value(d, QStringLiteral("0404")).toInt(&ok);
    // A missing, non-numeric or negative option 0404 gives two decimals.
    return ok && decimals >= 0 ? decimals : 2;
}

QVariantMap TicketPrint::variables() const
{
    Dataset d(&m_main, QStringLiteral("ticketCustomer"));
    return {{kCustomerVariable, WeighingOptions::value(d, QStringLiteral("0302"))}};
}

TicketPrint::Result TicketPrint::load(const QString& ticketNo, bool needTicket) const
{
    Result r;
    r.ticketNo = ticketNo;
    if (!loadTemplate(&r.layout, &r.templatePath, &r.error)) {
        r.status = Status::NoTemplate;
        return r;
    }
    const TicketRows rows = readTicket(m_main, m_table, ticketNo, weightDecimals());
    r.fields = rows.fields;
    r.rows = rows.rows;
    r.variables = variables();
    // NoTicket still returns the loaded layout, the field names and the variables, so the caller
    // keeps the template.
    if (needTicket && rows.rows.isEmpty()) {
        r.status = Status::NoTicket;
        return r;
    }
    // forDesign passes needTicket false: nothing is prepared even when the row exists, and the
    // status is Ready either way.
    if (needTicket) {
        Report::MemoryCursor cursor(rows.fields, rows.rows);
        r.report = ReportEngine::prepare(r.layout, cursor, r.variables);
        r.report.title = r.ticketNo;
    }
    r.status = Status::Ready;
    return r;
}

TicketPrint::Result TicketPrint::prepare(const QString& ticketNo) const
{
    // A blank number returns NoTicket before any template or database access.
    if (ticketNo.trimmed().isEmpty()) {
        Result r;
        r.status = Status::NoTicket;
        return r;
    }
    return load(ticketNo, true);
}

TicketPrint::Result TicketPrint::prepareSaved(const TicketSave::Outcome& saved) const
{
    // A refused save or one without a number gives NotSaved without reading the template or the
    // table.
    if (!saved.ok || saved.ticketNo.trimmed().isEmpty()) {
        Result r;
        r.status = Status::NotSaved;
        return r;
    }
    return prepare(saved.ticketNo);
}

TicketPrint::Result TicketPrint::forDesign(const QString& ticketNo) const
{
    return load(ticketNo, false);
}
