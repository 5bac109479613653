/*
 * Builds the column/value lists that saving a ticket writes, and the statements for them.
 * columns() merges the ticket-field table's saved fields with kOwnColumns, sorted by position.
 * common() converts each text by its save kind and appends the weights, plan, operator and time
 * columns; updateValues and insertValues then add the columns of the second or of the first
 * weighing. insertSql, updateSql and params turn one Values list into statement text and bound
 * values in the same order, so they must be given the same list. load reads a stored row back into
 * TicketFields.
 */
#include "weylan/weighing/ticketrow.h"

#include "platform/base/numtext.h"
#include "platform/db/dataset.h"
#include "weylan/weighing/ticketfieldtable.h"

#include <algorithm>
#include <optional>

using namespace TicketRow;

namespace {
using Member = QString TicketFields::*;
using TicketFieldTable::Save;

// Columns the save writes that are no field of the ticket-field table, at their place among the
// fields' columns: the batch once more as typed, and the plan's numbers.
struct OwnColumn {
    // Compared with the fields' saveAt when columns() sorts, placing the column among the table's
    // own columns.
    int at;
    const char* column;
    Member field;
    Save save;
};
const OwnColumn kOwnColumns[] = {
    {6, "运货单位", &TicketFields::batch, Save::Text},        {39, "计划数量", &TicketFields::planQty, Save::Number},
    {40, "已完成", &TicketFields::planDone, Save::Number},    {41, "将完成", &TicketFields::planWillDone, Save::Number},
    {42, "剩余", &TicketFields::planRemain, Save::Number},
};

// A column written from a ticket text: a field of the table or one of the columns above.
struct Column {
    int at;
    QString name;
    Save save;
    const TicketFieldTable::Field* field; // nullptr: `own`
    Member own;
    // Reads the text through the table field's accessor, or directly through the member pointer
    // `own` when there is no field.
    QString text(const TicketFields& t) const { return field ? field->text(t) : t.*own; }
};

// The texts' columns in the order the save writes them.
const QVector<Column>& columns()
{
    // Built once on first use. Fields saved Apart are left out, and each entry keeps a pointer to
    // its element of TicketFieldTable::fields().
    static const QVector<Column> list = [] {
        QVector<Column> l;
        for (const TicketFieldTable::Field& f : TicketFieldTable::fields())
            if (f.save != Save::Apart)
                l.append({f.saveAt, QString::fromUtf8(f.column), f.save, &f, nullptr});
        for (const OwnColumn& c : kOwnColumns)
            l.append({c.at, QString::fromUtf8(c.column), c.save, nullptr, c.field});
        std::sort(l.begin(), l.end(), [](const Column& a, const Column& b) { return a.at < b.at; });
        return l;
    }();
    return list;
}

QString columnOf(Member m)
{
    return QString::fromUtf8(TicketFieldTable::byMember(m).column);
}

// A text never binds as NULL.
QVariant text(const QString& s)
{
    // A null QString is bound as an empty string, so the column receives '' rather than NULL.
    return s.isNull() ? QVariant(QStringLiteral("")) : QVariant(s);
}

std::optional<double> number(const QString& s)
{
    // A blank text counts as 0.0; a text that NumText::toFloat rejects gives nullopt, which makes
    // the save stop with notANumber.
    const QString t = s.trimmed();
    if (t.isEmpty())
        return 0.0;
    bool ok = false;
    const double v = NumText::toFloat(t, &ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

double weight(double v, int decimals)
{
    return NumText::fixedValue(v, decimals);
}

// The columns both writes carry.
Values common(const TicketFields& t, const Context& c, const Weights& w, QString* error)
{
    Values v;
    // Text and Trimmed columns bind as text. Every other kind must parse, or the first bad column
    // sets `error` and an empty list is returned; callers treat that empty list as the failure
    // signal.
    for (const Column& col : columns()) {
        const QString s = col.text(t);
        if (col.save == Save::Text || col.save == Save::Trimmed) {
            v.append({col.name, text(col.save == Save::Trimmed ? s.trimmed() : s)});
            continue;
        }
        const std::optional<double> n = number(s);
        if (!n) {
            *error = TicketRow::notANumber(col.name, s);
            return {};
        }
        QVariant value;
        if (col.save == Save::Weight)
            value = weight(*n, c.weightDecimals);
        else if (col.save == Save::Number)
            value = *n;
        else // money: the decimal text itself, so that no decimal is lost on the way
            value = s.trimmed().isEmpty() ? QStringLiteral("0") : s.trimmed();
        v.append({col.name, value});
    }
    // The gross, tare and net columns come from `w`, the weights computed by weights(), after the
    // per-column texts.
    v.append({columnOf(&TicketFields::gross), w.gross});
    v.append({columnOf(&TicketFields::tare), w.tare});
    v.append({columnOf(&TicketFields::net), w.net});
    v.append({QStringLiteral("是否完成"), w.finished ? QStringLiteral("是") : QStringLiteral("否")});
    v.append({QStringLiteral("计划单号"), text(c.planNo)});
    v.append({QStringLiteral("任务号"), text(c.taskNo)});
    v.append({QStringLiteral("称重时间2"), c.now});
    v.append({QStringLiteral("司磅员2"), text(c.operatorName)});
    return v;
}
}

std::optional<double> TicketRow::weightOf(const QString& text, bool* ok)
{
    *ok = true;
    // A blank text means no weight was typed: nullopt with ok true. Otherwise ok is false only
    // when the text does not parse.
    if (text.trimmed().isEmpty())
        return std::nullopt;
    const std::optional<double> n = number(text);
    *ok = n.has_value();
    return n;
}

QString TicketRow::notANumber(const QString& column, const QString& text)
{
    return column + QStringLiteral("“") + text.trimmed() + QStringLiteral("”不是有效的数字，磅单未保存!");
}

Weights TicketRow::weights(std::optional<double> gross, std::optional<double> tare, int decimals)
{
    // A missing weight counts as 0, and net is derived from the already-adjusted gross and tare.
    // For example, tare missing gives tare 0 and net equal to gross, with finished false, because
    // finished needs both weights above zero.
    const double g = gross.value_or(0.0), t = tare.value_or(0.0);
    Weights w;
    w.gross = weight(g, decimals);
    w.tare = weight(t, decimals);
    w.net = weight(w.gross - w.tare, decimals);
    w.finished = g > 0 && t > 0;
    return w;
}

Values TicketRow::updateValues(const TicketFields& t, const Weights& w, const Context& c, QString* error)
{
    Values v = common(t, c, w, error);
    // When common failed, 秤号2 is not appended, so the list stays empty and the failure still
    // shows.
    if (!v.isEmpty())
        v.append({QStringLiteral("秤号2"), QStringLiteral("2#")});
    return v;
}

Values TicketRow::insertValues(const TicketFields& t, const Weights& w, const Context& c, const QString& ticketNo, QString* error)
{
    Values v = common(t, c, w, error);
    if (v.isEmpty())
        return v;
    v.append({QStringLiteral("称重时间1"), c.now});
    v.append({QStringLiteral("称重日期"), c.today});
    v.append({QStringLiteral("磅单号"), ticketNo});
    v.append({QStringLiteral("重量单位"), text(c.weightUnitText)});
    v.append({QStringLiteral("司磅员1"), text(c.operatorName)});
    v.append({QStringLiteral("秤号1"), QStringLiteral("1#")});
    v.append({QStringLiteral("原皮重"), 0.0});
    v.append({QStringLiteral("发货人"), QStringLiteral("001")});
    return v;
}

QString TicketRow::insertSql(const QString& table, const Values& v)
{
    // a station writes the same columns save after save: their text is made once
    thread_local QString lastTable, lastSql;
    thread_local QStringList lastColumns;
    bool same = !lastSql.isEmpty() && table == lastTable && lastColumns.size() == v.size();
    for (qsizetype i = 0; same && i < v.size(); ++i)
        same = v[i].first == lastColumns[i];
    if (same)
        return lastSql;
    QStringList cols, marks;
    for (const auto& [column, value] : v) {
        cols.append(column);
        marks.append(QStringLiteral("?"));
    }
    lastSql = QStringLiteral("insert into ") + table + QLatin1Char('(') + cols.join(QLatin1Char(',')) + QStringLiteral(") values(")
        + marks.join(QLatin1Char(',')) + QLatin1Char(')');
    lastTable = table;
    lastColumns = cols;
    return lastSql;
}

QString TicketRow::updateSql(const QString& table, const Values& v, const QString& where)
{
    QStringList sets;
    for (const auto& [column, value] : v)
        sets.append(column + QStringLiteral("=?"));
    // `where` is appended as given; any placeholders it has must be bound after the values from
    // params(v).
    return QStringLiteral("update ") + table + QStringLiteral(" set ") + sets.join(QLatin1Char(',')) + QStringLiteral(" where ")
        + where;
}

QVariantList TicketRow::params(const Values& v)
{
    QVariantList p;
    for (const auto& [column, value] : v)
        p.append(value);
    return p;
}

// Returns false when no row has that 流水号. Otherwise each table field that has a column is
// overwritten from the row, and fields without a column are left as they were.
bool TicketRow::load(DbConnection& c, qlonglong key, TicketFields& t, QString* ticketNo, const QString& table)
{
    Dataset q(&c, QStringLiteral("TicketRow"));
    q.setSql(QStringLiteral("select * from ") + table + QStringLiteral(" where 流水号=?"));
    q.setParams({key});
    q.open();
    if (q.isEmpty())
        return false;
    auto read = [&](const char* column) {
        const Field f = q.fieldByName(QString::fromUtf8(column));
        // A NULL column gives a null QString. Float and double values are written by
        // NumText::shortest instead of asString; everything else goes through asString.
        if (f.isNull())
            return QString();
        const QVariant v = f.value();
        if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
            return NumText::shortest(v.toDouble());
        return f.asString();
    };
    for (const TicketFieldTable::Field& f : TicketFieldTable::fields())
        if (f.column)
            f.text(t) = read(f.column);
    if (ticketNo)
        *ticketNo = read("磅单号");
    return true;
}
