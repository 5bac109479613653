/*
 * Derives the computed values of a delivery-note line. load reads the switches from InforCode, the
 * per-product tolerances, the empty-box weights and the extra weights per box number into Tables
 * once. derive then uses those tables for each line: it splits the note number into order and box
 * number, computes the tolerance bounds from the file's weight, and adds box and extra weights to
 * give the total and unit weight. The box looked up last is kept in the tables, so consecutive
 * lines of the same box type look it up only once.
 */
#include "weylan/packaging/deliverynote.h"

#include "platform/base/numtext.h"
#include "platform/db/dataset.h"

namespace {
std::optional<double> number(const QVariant& v)
{
    // Null or blank values count as absent, as does text NumText cannot read, so they never turn
    // into zero.
    if (v.isNull() || v.toString().trimmed().isEmpty())
        return std::nullopt;
    bool ok = false;
    const double d = NumText::toFloat(v.toString(), &ok);
    return ok ? std::optional<double>(d) : std::nullopt;
}

// Weights go through their 15-digit text, as they are shown and stored.
double rounded(double v)
{
    return NumText::shortestValue(v);
}

QString negated(double v)
{
    // A zero bound gives "0" for the lower bound too, never a negated zero.
    return v == 0 ? QStringLiteral("0") : NumText::shortest(-v);
}
}

DeliveryNote::Tables DeliveryNote::load(DbConnection& c)
{
    Tables t;
    Dataset q(&c, QStringLiteral("deliverynote"));
    auto on = [&](const char* code) {
        q.setSql(QStringLiteral("select Infor from InforCode where Code=?"));
        q.addParam(QString::fromLatin1(code));
        q.open();
        // A switch is on only when its code has a row whose Infor text trims to "1", so a missing
        // code leaves it off.
        return !q.isEmpty() && q.field(0).asString().trimmed() == QLatin1String("1");
    };
    t.boxWeights = on("5002");
    t.additions = on("5009");
    t.tolerances = on("5001");
    q.setSql(QStringLiteral("select 特殊产品编号, 准许误差, 误差类型 from t_view_tscpwc_t"));
    q.open();
    for (; !q.eof(); q.next())
        t.tolerance.insert(q.field(0).asString().trimmed(), {number(q.field(1).value()), q.field(2).asString().trimmed()});
    q.setSql(QStringLiteral("select 空箱型号, 重量, 整箱重量增加 from t_standard_set_t"));
    q.open();
    for (; !q.eof(); q.next())
        t.boxes.insert(q.field(0).asString().trimmed(), {number(q.field(1).value()).value_or(0), number(q.field(2).value())});
    q.setSql(QStringLiteral("select 是非, 箱号, 附加重量 from t_other_product_set_t"));
    q.open();
    for (; !q.eof(); q.next()) {
        const QString kind = q.field(0).asString().trimmed();
        const QString box = q.field(1).asString().trimmed();
        // For 是 rows, the first row of a box number wins and later duplicates are ignored.
        if (kind == QStringLiteral("是") && !t.listed.contains(box))
            t.listed.insert(box, number(q.field(2).value()));
        if (kind == QStringLiteral("非")) {
            t.unlisted.insert(box);
            // The unlisted extra is the first 非 row whose weight reads as a number; rows with no
            // readable weight are passed over.
            if (!t.firstUnlisted)
                t.firstUnlisted = number(q.field(2).value());
        }
    }
    return t;
}

std::pair<QString, QString> DeliveryNote::splitNoteNumber(const QString& noteNo)
{
    const qsizetype dash = noteNo.indexOf(QLatin1Char('-'));
    // With no dash the whole text is the box number, so "12-34" gives order "12" and box "34",
    // "A-B-C" gives "A" and "B-C", and "34" gives "" and "34".
    if (dash < 0)
        return {QString(), noteNo.trimmed()};
    return {noteNo.left(dash).trimmed(), noteNo.mid(dash + 1).trimmed()};
}

std::optional<DeliveryNote::Values> DeliveryNote::derive(const Tables& t, const QString& noteNo, const QString& productNo,
                                                         qlonglong quantity, double total, const QString& boxType)
{
    Values v;
    std::tie(v.orderNo, v.boxNo) = splitNoteNumber(noteNo);
    v.upper = v.lower = QStringLiteral("0");
    // the bounds use the weight of the file
    if (t.tolerances) {
        const auto it = t.tolerance.constFind(productNo);
        if (it != t.tolerance.constEnd() && it->value) {
            // Type W takes the tolerance as an absolute weight; any other type is a percentage of
            // the file's total. For example, a total of 20 with a 5 tolerance gives 1, so the
            // bounds are "1" and "-1".
            const double bound = it->type.compare(QLatin1String("W"), Qt::CaseInsensitive) == 0 ? *it->value
                                                                                                 : rounded(total * *it->value / 100);
            v.upper = NumText::shortest(bound);
            v.lower = negated(bound);
        }
    }
    double w = total;
    if (t.boxWeights && !boxType.isEmpty()) {
        // The box is looked up again only when the type differs from the last one. An unknown box
        // type rejects the whole line with nullopt.
        if (!t.lastBox || boxType != t.lastBoxType) {
            const auto found = t.boxes.constFind(boxType);
            if (found == t.boxes.constEnd())
                return std::nullopt;
            t.lastBoxType = boxType;
            t.lastBox = *found;
        }
        const std::optional<Tables::Box>& box = t.lastBox;
        w = rounded(w + box->weight);
        if (t.additions && box->fullAddition)
            w = rounded(w + *box->fullAddition);
    }
    if (t.additions && !v.boxNo.isEmpty()) {
        if (const auto listed = t.listed.constFind(v.boxNo); listed != t.listed.constEnd() && *listed)
            w = rounded(w + **listed);
        // The first unlisted extra is added to every box number that is not in the 非 set, and only
        // when that extra is non-zero.
        if (t.firstUnlisted && *t.firstUnlisted && !t.unlisted.contains(v.boxNo))
            w = rounded(w + **t.firstUnlisted);
    }
    v.total = w;
    // For example, a total of 20 with a 0.5 box, a 0.2 full-box addition and a quantity of 4 gives
    // a total of 20.7 and a unit weight of 5.175.
    v.unitWeight = rounded(w / double(quantity));
    return v;
}
