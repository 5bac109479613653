/*
 * Turns report text with [bracketed] expressions into compiled pieces and prints them per row.
 * compile splits text into literal and expression pieces. Names resolve to special values,
 * variables or field columns. Calls to SUM, COUNT, AVG, MIN and MAX become aggregate slots whose
 * argument goes into the compiler's argument list; other calls are left for Functions::call. At
 * print time evaluate reads row, variables and slots from the EvalContext, format applies the
 * object's decimals, and text joins the pieces, escaping values for HTML when asked.
 */
#include "platform/report/textexpression.h"

#include "platform/base/numtext.h"
#include "platform/report/reportfunctions.h"

namespace Report {

namespace {
// Numeric types convert directly; strings count only if NumText::toFloat accepts them. Null and
// all other types, such as dates, are not numbers.
bool numberOf(const QVariant& v, double* out)
{
    if (v.isNull())
        return false;
    switch (v.typeId()) {
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Int: case QMetaType::UInt:
    case QMetaType::LongLong: case QMetaType::ULongLong: case QMetaType::Short: case QMetaType::Long:
        *out = v.toDouble();
        return true;
    case QMetaType::QString: {
        bool ok = false;
        *out = NumText::toFloat(v.toString(), &ok);
        return ok;
    }
    default:
        return false;
    }
}

// Splits "a, [b, c], "x,y"" at the commas of the outer level.
QStringList splitArgs(const QString& s)
{
    // Quotes and brackets stay in the pieces for arg to recognise; commas inside quotes or any [ ]
    // ( ) nesting do not split. A doubled quote toggles twice and so stays inside the string.
    QStringList out;
    int depth = 0;
    bool quoted = false;
    QString cur;
    for (QChar c : s) {
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (!quoted && (c == QLatin1Char('[') || c == QLatin1Char('(')))
            ++depth;
        else if (!quoted && (c == QLatin1Char(']') || c == QLatin1Char(')')))
            --depth;
        if (c == QLatin1Char(',') && depth == 0 && !quoted) {
            out << cur.trimmed();
            cur.clear();
        } else {
            cur += c;
        }
    }
    // Empty input gives no arguments, but "a," gives two, the second empty.
    if (!cur.trimmed().isEmpty() || !out.isEmpty())
        out << cur.trimmed();
    return out;
}

bool isIdentChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

struct SpecialName {
    const char* name;
    Expr::SpecialKind kind;
};
const SpecialName kSpecials[] = {
    {"DATE", Expr::Date}, {"TIME", Expr::Time}, {"DATETIME", Expr::DateTime},
    {"PAGE#", Expr::Page}, {"TOTALPAGES", Expr::TotalPages}, {"LINE#", Expr::Line},
};
struct AggName {
    const char* name;
    Aggregate fn;
};
const AggName kAggs[] = {
    {"SUM", Aggregate::Sum}, {"COUNT", Aggregate::Count}, {"AVG", Aggregate::Avg},
    {"MIN", Aggregate::Min}, {"MAX", Aggregate::Max},
};
}

void AggregateSlot::reset()
{
    sum = 0;
    count = 0;
    min = max = QVariant();
}

void AggregateSlot::add(const QVariant& v)
{
    if (argExpr < 0) { // COUNT(): every row
        ++count;
        return;
    }
    // Null and blank strings are skipped by every aggregate with an argument, so COUNT(x) counts
    // rows where x has any other value, numeric or not.
    if (v.isNull() || (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty()))
        return;
    if (fn == Aggregate::Count) {
        ++count;
        return;
    }
    // Values 3, "", "abc", 5 give count 2, sum 8, min 3, max 5 and average 4.
    double d = 0;
    if (!numberOf(v, &d))
        return;
    ++count;
    sum += d;
    if (min.isNull() || d < min.toDouble())
        min = d;
    if (max.isNull() || d > max.toDouble())
        max = d;
}

QVariant AggregateSlot::result() const
{
    switch (fn) {
    case Aggregate::Sum: return sum;
    case Aggregate::Count: return count;
    // An average of no values is null, which format prints as nothing; a Sum of none stays 0.
    case Aggregate::Avg: return count ? QVariant(sum / double(count)) : QVariant();
    case Aggregate::Min: return min;
    case Aggregate::Max: return max;
    }
    return QVariant();
}

TextCompiler::TextCompiler(const QStringList& fields, const QHash<QString, QVariant>& variables,
                           const QStringList& declared)
    : m_fields(fields), m_vars(variables)
{
    // name() lower-cases what it looks up, so the variables hash only matches keys stored in lower
    // case.
    for (const QString& d : declared)
        m_declared << d.trimmed().toLower();
}

// Resolution order: special names, variables with a value, field columns by index (first
// case-insensitive match), then names only declared, which evaluate to null until a value exists.
Expr TextCompiler::name(const QString& content) const
{
    Expr e;
    const QString n = content.trimmed();
    for (const SpecialName& s : kSpecials)
        if (n.compare(QLatin1String(s.name), Qt::CaseInsensitive) == 0) {
            e.kind = Expr::Special;
            e.special = s.kind;
            return e;
        }
    if (m_vars.contains(n.toLower())) {
        e.kind = Expr::Variable;
        e.name = n.toLower();
        return e;
    }
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].compare(n, Qt::CaseInsensitive) == 0) {
            e.kind = Expr::Field;
            e.field = i;
            return e;
        }
    if (m_declared.contains(n.toLower())) {
        e.kind = Expr::Variable;
        e.name = n.toLower();
    }
    return e; // Empty: an unknown name prints nothing
}

// Tried in order: [expr], a quoted string with "" for a quote, a number, a call, a name; so an
// unquoted 12 is a number even if a field is named 12.
Expr TextCompiler::arg(const QString& text, int scope)
{
    const QString t = text.trimmed();
    Expr e;
    if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']')))
        return compileExpr(t.mid(1, t.size() - 2), scope);
    if (t.size() >= 2 && t.startsWith(QLatin1Char('"')) && t.endsWith(QLatin1Char('"'))) {
        e.kind = Expr::Literal;
        e.literal = t.mid(1, t.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
        return e;
    }
    bool ok = false;
    const double d = NumText::toFloat(t, &ok);
    if (ok) {
        e.kind = Expr::Literal;
        e.literal = d;
        return e;
    }
    if (parseCall(t, scope, &e))
        return e;
    return name(t);
}

// The name before '(' must be letters, digits or '_', and the text must end in ')'. Aggregates
// keep only their first argument, compiled with scope -1, and take the next slot index. Other
// names become a Call without checking that they exist.
bool TextCompiler::parseCall(const QString& content, int scope, Expr* out)
{
    const QString c = content.trimmed();
    const int open = c.indexOf(QLatin1Char('('));
    if (open <= 0 || !c.endsWith(QLatin1Char(')')))
        return false;
    const QString fname = c.left(open).trimmed();
    for (QChar ch : fname)
        if (!isIdentChar(ch))
            return false;
    const QStringList args = splitArgs(c.mid(open + 1, c.size() - open - 2));
    for (const AggName& a : kAggs)
        if (fname.compare(QLatin1String(a.name), Qt::CaseInsensitive) == 0) {
            AggregateSlot slot;
            slot.fn = a.fn;
            slot.scope = scope;
            if (!args.isEmpty()) {
                m_args << arg(args.first(), -1);
                slot.argExpr = int(m_args.size()) - 1;
            }
            out->kind = Expr::Agg;
            out->slot = int(m_aggregates.size());
            m_aggregates << slot;
            return true;
        }
    out->kind = Expr::Call;
    out->name = fname;
    for (const QString& a : args)
        out->args << arg(a, scope);
    return true;
}

// Bracket content is a name or a call only; a number or quoted string here is neither and prints
// nothing.
Expr TextCompiler::compileExpr(const QString& content, int scope)
{
    Expr e = name(content);
    if (e.kind == Expr::Empty)
        parseCall(content, scope, &e);
    return e;
}

// Brackets nest, so [SUM([a])] is one piece. "No. [PAGE#]/[TOTALPAGES]" gives "No. ", Page, "/",
// TotalPages. An unclosed '[' and all after it stay literal.
TextCompiler::Compiled TextCompiler::compile(const QString& text, int scope)
{
    Compiled out;
    QString literal;
    int i = 0;
    while (i < text.size()) {
        if (text[i] != QLatin1Char('[')) {
            literal += text[i++];
            continue;
        }
        int depth = 0, j = i;
        for (; j < text.size(); ++j) {
            if (text[j] == QLatin1Char('['))
                ++depth;
            else if (text[j] == QLatin1Char(']') && --depth == 0)
                break;
        }
        if (j >= text.size()) { // an unclosed bracket is literal text
            literal += text.mid(i);
            break;
        }
        if (!literal.isEmpty()) {
            out.pieces << Piece{literal, false, {}};
            literal.clear();
        }
        out.pieces << Piece{QString(), true, compileExpr(text.mid(i + 1, j - i - 1), scope)};
        out.constant = false;
        i = j + 1;
    }
    if (!literal.isEmpty())
        out.pieces << Piece{literal, false, {}};
    return out;
}

QVariant TextCompiler::evaluate(const Expr& e, const EvalContext& ctx)
{
    switch (e.kind) {
    case Expr::Literal: return e.literal;
    case Expr::Field:
        // A missing context part or a field beyond the row gives null.
        return ctx.row && e.field < ctx.row->size() ? ctx.row->at(e.field) : QVariant();
    case Expr::Variable: return ctx.variables ? ctx.variables->value(e.name) : QVariant();
    case Expr::Agg: return ctx.aggregates ? (*ctx.aggregates)[e.slot].result() : QVariant();
    case Expr::Call: {
        QVariantList args;
        for (const Expr& a : e.args)
            args << evaluate(a, ctx);
        return Functions::call(e.name, args);
    }
    case Expr::Special:
        switch (e.special) {
        case Expr::Date: return ctx.now.date().toString(QStringLiteral("yyyy-MM-dd"));
        case Expr::Time: return ctx.now.time().toString(QStringLiteral("HH:mm:ss"));
        case Expr::DateTime: return ctx.now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        case Expr::Page: return ctx.page;
        case Expr::TotalPages: return QString(totalPagesMarker());
        case Expr::Line: return ctx.line;
        }
        break;
    case Expr::Empty: break;
    }
    return QVariant();
}

// Doubles take fixed decimals when decimals >= 0 and the shortest form otherwise. Integers are
// fixed only when decimals > 0, so 0 and -1 print them plain. Numeric strings are reformatted when
// decimals >= 0. Byte arrays print nothing.
QString TextCompiler::format(const QVariant& v, int decimals)
{
    if (v.isNull())
        return QString();
    switch (v.typeId()) {
    case QMetaType::Double: case QMetaType::Float:
        return decimals >= 0 ? NumText::fixed(v.toDouble(), decimals) : NumText::shortest(v.toDouble());
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Short: case QMetaType::Long:
        return decimals > 0 ? NumText::fixed(v.toDouble(), decimals) : v.toString();
    case QMetaType::QDate: return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime: return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case QMetaType::QByteArray: return QString();
    case QMetaType::QString: {
        double d = 0;
        if (decimals >= 0 && numberOf(v, &d))
            return NumText::fixed(d, decimals);
        return v.toString();
    }
    default: return v.toString();
    }
}

QString TextCompiler::text(const Compiled& c, const EvalContext& ctx, int decimals, bool html)
{
    QString out;
    for (const Piece& p : c.pieces) {
        if (!p.isExpr) {
            out += p.literal;
            continue;
        }
        // Counts and line and page numbers are whole numbers whatever the object's decimals.
        const Expr& e = p.expr;
        const bool count = (e.kind == Expr::Special && e.special != Expr::Date && e.special != Expr::Time
                            && e.special != Expr::DateTime)
            || (e.kind == Expr::Agg && ctx.aggregates && (*ctx.aggregates)[e.slot].fn == Aggregate::Count);
        const QString value = format(evaluate(e, ctx), count ? -1 : decimals);
        // Only values are escaped; literal pieces pass through, so in rich text they stay markup.
        out += html ? value.toHtmlEscaped() : value;
    }
    return out;
}

}
