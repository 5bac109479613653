#include "weylan/lane/cardfill.h"

#include "platform/base/numtext.h"
#include "platform/db/dataset.h"
#include "weylan/weighing/storedtares.h"
#include "weylan/weighing/ticketnumber.h"
#include "weylan/weighing/vehicleidentification.h"
#include "weylan/weighing/weighingoptions.h"

namespace CardFill {

QString Result::text(const QString& edit) const
{
    QString t;
    for (const auto& e : edits)
        if (e.first == edit)
            t = e.second;
    return t;
}

bool Result::touches(const QString& edit) const
{
    for (const auto& e : edits)
        if (e.first == edit)
            return true;
    return false;
}

const QList<QPair<QString, QString>>& copiedColumns()
{
    static const QList<QPair<QString, QString>> columns = [] {
        QList<QPair<QString, QString>> c{
            {"毛重", "db_maozhong"},     {"皮重", "db_pizhong"},      {"磅单号", "Edit42"},       {"流水号", "Edit41"},
            {"品名", "db_pinming"},      {"车号", "db_biahao"},       {"班次", "db_banchi"},      {"业务类别", "db_yiewulaibi"},
            {"规格", "db_guige"},        {"净重", "db_jinzhong"},     {"包装物重量", "db_baozhuang"}, {"另扣量", "db_lingkou"},
            {"结算重量", "db_jgzl"},     {"件数", "db_jieshu"},       {"单价", "db_danjia"},      {"金额", "db_jine"},
            {"样本重量", "db_yangben"},  {"样本数量", "db_ybsl"},     {"单件重量", "db_djzl"},    {"货物重量", "db_hwzl"},
            {"货物数量", "db_hwsl"},     {"批号", "db_pihao"},        {"供货单位", "db_ghdw"},    {"钢号", "db_ganghao"},
            {"货位", "db_howei"},        {"提货单位", "db_thdw"},     {"执行标准", "db_zxbz"},    {"备注", "db_beizu"},
            {"监督人", "db_jiandu"},     {"收货员", "db_sohuyuan"},   {"驾驶员", "db_jiashiyuan"}, {"发货员", "db_fahoyuan"},
            {"水份", "db_suifen"},       {"含油", "db_hanyu"},        {"杂质", "db_zaze"},        {"另增", "db_ninzen"},
        };
        for (int i = 1; i <= 10; ++i)
            c.append({QStringLiteral("备用字段%1").arg(i), QStringLiteral("db_by%1").arg(i)});
        return c;
    }();
    return columns;
}

const QList<QPair<QString, QString>>& planColumns()
{
    static const QList<QPair<QString, QString>> columns{
        {"驾驶员", "db_jiashiyuan"}, {"业务类别", "db_yiewulaibi"}, {"货物名称", "db_pinming"}, {"规格", "db_guige"},
        {"计划价格", "db_danjia"},   {"供货单位", "db_ghdw"},       {"收货单位", "db_thdw"},    {"货主名称", "db_pihao"},
    };
    return columns;
}

namespace {

void planFill(DbConnection& c, const QString& card, Result& r)
{
    if (card.trimmed().isEmpty())
        return;  // an empty card would match every plan without a card
    Dataset q(&c, QStringLiteral("adqedit"));
    QStringList cols;
    for (const auto& p : planColumns())
        cols << p.first;
    q.setSql(QStringLiteral("select ") + cols.join(QStringLiteral(", "))
             + QStringLiteral(" from dict_jhgl where 卡号=? order by 流水号"));
    q.setParams({card.trimmed()});
    q.open();
    if (q.isEmpty())
        return;
    for (int i = 0; i < planColumns().size(); ++i)
        r.edits.append({planColumns()[i].second, q.field(i).asString()});
}

void copyTicket(DbConnection& c, const QString& table, qlonglong key, Result& r)
{
    Dataset q(&c, QStringLiteral("adqbrush"));
    QStringList cols;
    for (const auto& p : copiedColumns())
        cols << p.first;
    q.setSql(QStringLiteral("select ") + cols.join(QStringLiteral(", ")) + QStringLiteral(" from ") + table
             + QStringLiteral(" where 流水号=?"));
    q.setParams({key});
    q.open();
    if (q.isEmpty())
        return;
    for (int i = 0; i < copiedColumns().size(); ++i)
        r.edits.append({copiedColumns()[i].second, q.field(i).asString()});
}

bool isNumber(const QString& text)
{
    bool ok = false;
    NumText::toFloat(text.trimmed(), &ok);
    return ok && !text.trimmed().isEmpty();
}

}  // namespace

Result FillTicketFromCard(DbConnection& c, const Input& in, const QDate& today)
{
    Result r;
    const QString plate = in.plate.trimmed();
    const QString empty;
    QString ticketNoEdit = in.ticketNoEdit;
    QString plateEdit = in.plateEdit;
    auto set = [&](const char* edit, const QString& text) {
        r.edits.append({QString::fromUtf8(edit), text});
        if (r.edits.last().first == QLatin1String("Edit42"))
            ticketNoEdit = text;
        if (r.edits.last().first == QLatin1String("db_biahao"))
            plateEdit = text;
    };
    auto storedTare = [&]() -> std::optional<QString> {
        return plate.isEmpty() ? std::nullopt : StoredTares(c).lookup(plate);
    };

    if (in.mode != QLatin1String("2")) {
        if (const auto tare = storedTare())
            set("db_pizhong", *tare);
        set("db_maozhong", empty);
        planFill(c, in.card, r);
    } else {
        const std::optional<VehicleIdentification::NewestTicket> newest =
            plate.isEmpty() ? std::nullopt : VehicleIdentification::newestTicket(c, plate, in.table);
        if (!newest) {
            if (in.tareEveryWeighing) {
                set("db_maozhong", empty);
                set("db_pizhong", empty);
                set("Edit42", empty);
                set("db_jhdh", empty);
            } else {
                set("db_pizhong", storedTare().value_or(QString()));
            }
            planFill(c, in.card, r);
        } else if (VehicleIdentification::isFinished(newest->gross, newest->tare)) {
            set("db_maozhong", empty);
            set("db_pizhong", empty);
            set("Edit42", empty);
            planFill(c, in.card, r);
        } else {
            r.phase = QStringLiteral("2");
            r.openTicket = true;
            copyTicket(c, in.table, newest->key, r);
            ticketNoEdit = r.text(QStringLiteral("Edit42"));
            if (r.touches(QStringLiteral("db_biahao")))
                plateEdit = r.text(QStringLiteral("db_biahao"));
        }
    }
    set("db_jhdh", empty);
    set("db_ranwuhao", empty);

    r.ticketNo = in.ticketNo;
    if (ticketNoEdit.trimmed().isEmpty() && !plateEdit.trimmed().isEmpty()) {
        Dataset q(&c, QStringLiteral("adqRead"));
        r.ticketNo = WeighingOptions::read(q, QStringLiteral("0415")) ? NextTicketNumber(c, today) : QStringLiteral("1001");
    } else if (isNumber(ticketNoEdit)) {
        r.ticketNo = ticketNoEdit.trimmed();
    }
    r.edits.append({QStringLiteral("db_by10"), r.ticketNo});
    return r;
}

}  // namespace CardFill
