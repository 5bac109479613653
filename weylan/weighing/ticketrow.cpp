#include "weylan/weighing/ticketrow.h"

#include "platform/base/numtext.h"
#include "platform/db/dataset.h"

#include <optional>

using namespace TicketRow;

namespace {
using Member = QString TicketFields::*;

// Columns written from a text field.
struct TextColumn {
    const char* column;
    Member field;
    bool trimmed;
};
const TextColumn kTexts[] = {
    {"业务类别", &TicketFields::businessType, false}, {"品名", &TicketFields::goodsName, false},
    {"规格", &TicketFields::spec, false},            {"供货单位", &TicketFields::supplier, false},
    {"运货单位", &TicketFields::batch, false},        {"提货单位", &TicketFields::receiver, false},
    {"备注", &TicketFields::remark, false},           {"执行标准", &TicketFields::standard, false},
    {"批号", &TicketFields::batch, true},             {"货位", &TicketFields::location, true},
    {"班次", &TicketFields::shift, true},             {"钢号", &TicketFields::steelNo, true},
    {"监督人", &TicketFields::supervisor, true},      {"收货员", &TicketFields::receivingClerk, true},
    {"驾驶员", &TicketFields::driver, true},          {"发货员", &TicketFields::shippingClerk, true},
};

enum class NumberKind { Weight, AsRead, Money };
struct NumberColumn {
    const char* column;
    Member field;
    NumberKind kind;
};
const NumberColumn kNumbers[] = {
    {"包装物重量", &TicketFields::packaging, NumberKind::Weight}, {"另扣量", &TicketFields::deduction, NumberKind::Weight},
    {"结算重量", &TicketFields::settlement, NumberKind::Weight},  {"单件重量", &TicketFields::pieceWeight, NumberKind::Weight},
    {"货物重量", &TicketFields::goodsWeight, NumberKind::Weight}, {"货物数量", &TicketFields::goodsQty, NumberKind::Weight},
    {"水份", &TicketFields::moisture, NumberKind::Weight},        {"含油", &TicketFields::oil, NumberKind::Weight},
    {"杂质", &TicketFields::impurity, NumberKind::Weight},        {"另增", &TicketFields::addition, NumberKind::Weight},
    {"件数", &TicketFields::pieces, NumberKind::AsRead},          {"计划数量", &TicketFields::planQty, NumberKind::AsRead},
    {"已完成", &TicketFields::planDone, NumberKind::AsRead},      {"将完成", &TicketFields::planWillDone, NumberKind::AsRead},
    {"剩余", &TicketFields::planRemain, NumberKind::AsRead},      {"单价", &TicketFields::unitPrice, NumberKind::Money},
    {"金额", &TicketFields::amount, NumberKind::Money},
};

// A text never binds as NULL.
QVariant text(const QString& s)
{
    return s.isNull() ? QVariant(QStringLiteral("")) : QVariant(s);
}

std::optional<double> number(const QString& s)
{
    const QString t = s.trimmed();
    if (t.isEmpty())
        return 0.0;
    bool ok = false;
    const double v = NumText::toFloat(t, &ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

double weight(double v, int decimals)
{
    return NumText::fixed(v, decimals).toDouble();
}

// The columns both writes carry.
Values common(const TicketFields& t, const Context& c, const Weights& w, QString* error)
{
    Values v;
    v.append({QStringLiteral("车号"), text(t.plate.trimmed())});
    for (const TextColumn& col : kTexts) {
        const QString& s = t.*col.field;
        v.append({QString::fromUtf8(col.column), text(col.trimmed ? s.trimmed() : s)});
    }
    for (int i = 0; i < 10; ++i)
        v.append({QStringLiteral("备用字段%1").arg(i + 1), text(t.spare[size_t(i)].trimmed())});
    for (const NumberColumn& col : kNumbers) {
        const QString& s = t.*col.field;
        const std::optional<double> n = number(s);
        if (!n) {
            *error = TicketRow::notANumber(QString::fromUtf8(col.column), s);
            return {};
        }
        QVariant value;
        if (col.kind == NumberKind::Weight)
            value = weight(*n, c.weightDecimals);
        else if (col.kind == NumberKind::AsRead)
            value = *n;
        else // money: the decimal text itself, so that no decimal is lost on the way
            value = s.trimmed().isEmpty() ? QStringLiteral("0") : s.trimmed();
        v.append({QString::fromUtf8(col.column), value});
    }
    v.append({QStringLiteral("毛重"), w.gross});
    v.append({QStringLiteral("皮重"), w.tare});
    v.append({QStringLiteral("净重"), w.net});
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
    QStringList cols, marks;
    for (const auto& [column, value] : v) {
        cols.append(column);
        marks.append(QStringLiteral("?"));
    }
    return QStringLiteral("insert into ") + table + QLatin1Char('(') + cols.join(QLatin1Char(',')) + QStringLiteral(") values(")
        + marks.join(QLatin1Char(',')) + QLatin1Char(')');
}

QString TicketRow::updateSql(const QString& table, const Values& v, const QString& where)
{
    QStringList sets;
    for (const auto& [column, value] : v)
        sets.append(column + QStringLiteral("=?"));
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
        if (f.isNull())
            return QString();
        const QVariant v = f.value();
        if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
            return NumText::shortest(v.toDouble());
        return f.asString();
    };
    t.plate = read("车号");
    t.gross = read("毛重");
    t.tare = read("皮重");
    t.net = read("净重");
    for (const TextColumn& col : kTexts)
        if (col.field != &TicketFields::batch)
            t.*col.field = read(col.column);
    t.batch = read("批号");
    for (const NumberColumn& col : kNumbers)
        if (!(col.field == &TicketFields::planQty || col.field == &TicketFields::planDone
              || col.field == &TicketFields::planWillDone || col.field == &TicketFields::planRemain))
            t.*col.field = read(col.column);
    t.sampleWeight = read("样本重量");
    t.sampleCount = read("样本数量");
    for (int i = 0; i < 10; ++i)
        t.spare[size_t(i)] = read(QStringLiteral("备用字段%1").arg(i + 1).toUtf8().constData());
    if (ticketNo)
        *ticketNo = read("磅单号");
    return true;
}
