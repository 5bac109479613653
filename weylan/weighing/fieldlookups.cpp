#include "weylan/weighing/fieldlookups.h"

#include "platform/db/dataset.h"
#include "platform/db/sqltext.h"
#include "platform/base/numtext.h"
#include "weylan/core/mdpublic.h"

namespace FieldLookups {

const std::vector<ComboList>& comboLists()
{
    static const std::vector<ComboList> lists = {
        {"db_fahoyuan", "select 车号,发货人 from Dict_FHRY where  车号 <>'' and 发货人<>'' order by 车号,发货人 ", "发货人", true},
        {"db_jiashiyuan", "select 车号,执行标准 from Dict_Car where  车号 <>'' and 执行标准<>'' order by 车号,执行标准 ", "执行标准", true},
        {"db_guige", "select 品名,规格 from Dict_gg where  品名 <>'' and 规格<>'' order by 品名,规格 ", "规格", true},
        {"db_ganghao", "select 单位编码,单位名称 from Dict_DLSName where  单位编码 <>'' and 单位名称<>'' order by 单位编码 ", "单位名称", true},
        {"db_pihao", "select 编码,运货单位 from Dict_WHName where  编码 <>'' and 运货单位<>'' order by 编码 ", "运货单位", true},
        {"db_thdw", "select 单位编码,提货单位 from Dict_THName where  单位编码 <>'' and 提货单位<>'' order by 单位编码 ", "提货单位", false},
        {"db_yiewulaibi", "select 编码,业务类别 from DICT_YWLX where 编码<>'' and  业务类别<>''  order by 编码", "业务类别", false},
        {"db_ghdw", "select 编码,供货单位 from Dict_DWName where 编码<>'' and 供货单位 <>''  order by 编码", "供货单位", false},
        {"db_pinming", "select 编码,品名 from Dict_HWName where 编码<>'' and 品名<>''  order by 编码", "品名", false},
        {"db_banchi", "select cBanCi from Dict_BanCi order by cID", "cBanCi", false},
        {"db_howei", "select 编码,货位 from Dict_CWName order by 编码", "货位", false},
        {"db_zxbz", "select 车号,执行标准 from Dict_Car order by 车号", "执行标准", false},
    };
    return lists;
}

const std::vector<PickerButton>& pickerButtons()
{
    static const std::vector<PickerButton> buttons = {
        {"bt_yiewulaibi", "编码", "业务类别", "助记符", "DICT_YWLX", "db_yiewulaibi", "业务类别", PickFill::Whole},
        {"bt_howei", "编码", "货位", "助记符", "Dict_CWName", "db_howei", "货位", PickFill::Whole},
        {"bt_zxbz", "车号", "执行标准", "助记符", "Dict_Car", "db_zxbz", "执行标准", PickFill::Whole},
        {"bt_pinming", "编码", "品名", "助记符", "Dict_HWName", "db_pinming", "品名", PickFill::BeforeSlash},
        {"bt_djzl", "编码", "品名", "助记符", "Dict_HWName", "db_djzl", "单件重量", PickFill::PieceWeight},
        {"bt_guige", "品名", "规格", "", "Dict_gg", "db_guige", "规格", PickFill::Whole},
        {"bt_ghdw", "编码", "供货单位", "助记符", "Dict_DWName", "db_ghdw", "供货单位", PickFill::Whole},
        {"bt_ganghao", "单位编码", "单位名称", "助记符", "Dict_DLSName", "db_ganghao", "钢号", PickFill::Whole},
        {"bt_thdw", "单位编码", "提货单位", "助记符", "Dict_THName", "db_thdw", "提货单位", PickFill::Whole},
        {"bt_pihao", "编码", "运货单位", "助记符", "Dict_WHName", "db_pihao", "批号", PickFill::Whole},
        {"bt_pizhong", "编号", "皮重", "记录时间", "Dict_pz", "db_pizhong", "皮重", PickFill::Trimmed},
        {"bt_fahoyuan", "车号", "发货人", "助记符", "Dict_FHRY", "db_fahoyuan", "发货员", PickFill::Whole},
        {"bt_jiashiyuan", "车号", "执行标准", "助记符", "Dict_Car", "db_jiashiyuan", "驾驶员", PickFill::Whole},
        {"bt_sohuyuan", "编码", "执行标准", "助记符", "Dict_shry", "db_sohuyuan", "收货员", PickFill::Whole},
    };
    return buttons;
}

const std::vector<EnterLookup>& enterLookups()
{
    static const std::vector<EnterLookup> fields = [] {
        std::vector<EnterLookup> f = {
            {"db_yiewulaibi", "DICT_YWLX", "编码", "业务类别", "助记符", "业务类别", "bt_yiewulaibi"},
            {"db_guige", "Dict_gg", "品名", "品名", "规格", "规格", "bt_guige"},
            {"db_pinming", "Dict_HWName", "编码", "品名", "助记符", "品名", "bt_pinming"},
            {"db_pihao", "Dict_WHName", "编码", "运货单位", "助记符", "批号", "bt_pihao"},
            {"db_ghdw", "Dict_DWName", "编码", "供货单位", "助记符", "供货单位", "bt_ghdw"},
            {"db_ganghao", "Dict_DLSName", "单位编码", "单位名称", "助记符", "钢号", "bt_ganghao"},
            {"db_howei", "Dict_CWName", "编码", "货位", "助记符", "货位", "bt_howei"},
            {"db_thdw", "Dict_THName", "单位编码", "提货单位", "助记符", "提货单位", "bt_thdw"},
            {"db_zxbz", "Dict_Car", "车号", "执行标准", "助记符", "执行标准", "bt_zxbz"},
            {"db_sohuyuan", "Dict_shry", "编码", "执行标准", "助记符", "收货员", "bt_sohuyuan"},
            {"db_fahoyuan", "Dict_FHRY", "车号", "发货人", "助记符", "发货员", "bt_fahoyuan"},
            {"db_jiashiyuan", "Dict_Car", "车号", "执行标准", "助记符", "驾驶员", "bt_jiashiyuan"},
            {"db_pizhong", "Dict_pz", "编号", "皮重", "编号", "皮重", "bt_pizhong"},
            {"db_djzl", "Dict_HWName", "编码", "品名", "助记符", "单件重量", "bt_djzl"},
        };
        // the spare fields look up the receivers like 收货员, without a button of their own
        static const char* const spare[] = {"db_by1", "db_by2", "db_by3", "db_by4", "db_by5",
                                            "db_by6", "db_by7", "db_by8", "db_by9", "db_by10"};
        for (const char* by : spare)
            f.push_back({by, "Dict_shry", "编码", "执行标准", "助记符", "收货员", ""});
        return f;
    }();
    return fields;
}

const std::vector<EnterMove>& enterMoves()
{
    static const std::vector<EnterMove> fields = {
        {"db_maozhong", "毛重"},  {"db_baozhuang", "包装物重量"}, {"db_lingkou", "另扣量"}, {"db_jieshu", "件数"},
        {"db_danjia", "单价"},    {"db_jine", "金额"},            {"db_yangben", "样本重量"}, {"db_ybsl", "样本数量"},
        {"db_hwzl", "货物重量"},  {"db_hwsl", "货物数量"},
    };
    return fields;
}

namespace {
const struct {
    const char* column;
    const char* field;
} kTargets[] = {
    {"品名", "db_pinming"},   {"车号", "db_biahao"},     {"规格", "db_guige"},       {"毛重", "db_maozhong"},
    {"皮重", "db_pizhong"},   {"包装物重量", "db_baozhuang"}, {"另扣量", "db_lingkou"}, {"件数", "db_jieshu"},
    {"单价", "db_danjia"},    {"金额", "db_jine"},       {"样本重量", "db_yangben"}, {"样本数量", "db_ybsl"},
    {"单件重量", "db_djzl"},  {"货物重量", "db_hwzl"},   {"货物数量", "db_hwsl"},    {"批号", "db_pihao"},
    {"供货单位", "db_ghdw"},  {"钢号", "db_ganghao"},    {"货位", "db_howei"},       {"提货单位", "db_thdw"},
    {"执行标准", "db_zxbz"},  {"备注", "db_beizu"},
};
}

QString fieldOfColumn(const QString& column)
{
    const QString c = column.trimmed();
    for (const auto& t : kTargets)
        if (c == QString::fromUtf8(t.column))
            return QString::fromLatin1(t.field);
    return {};
}

QStringList targetColumns()
{
    QStringList out;
    for (const auto& t : kTargets)
        out << QString::fromUtf8(t.column);
    return out;
}

Match LookupByMnemonic(Dataset& q, const QString& table, const QString& codeColumn, const QString& nameColumn,
                       const QString& codeText, const QString& mnemonicColumn, const QString& mnemonicText)
{
    const DbKind kind = q.connection()->kind();
    auto holds = [kind](const QString& column) {
        return QStringLiteral("lower(") + SqlText::castText(column, kind) + QStringLiteral(") like lower(?)")
               + SqlText::likeEscapeClause();
    };
    const QString sql = QStringLiteral("select * from ") + table + QStringLiteral(" where ") + holds(codeColumn)
                        + QStringLiteral(" or ") + holds(mnemonicColumn);
    if (!QueryOpened(q, sql, {SqlText::likeContains(codeText.trimmed()), SqlText::likeContains(mnemonicText.trimmed())}))
        return {Match::Failed, {}};
    Match m;
    int rows = 0;
    for (q.first(); !q.eof() && rows < 2; q.next())
        if (++rows == 1)
            m.name = q.fieldByName(nameColumn).asString();
    q.close();
    m.kind = rows == 0 ? Match::None : rows == 1 ? Match::One : Match::Several;
    if (m.kind != Match::One)
        m.name.clear();
    return m;
}

QString nextColumn(Dataset& q, const QString& column)
{
    if (!QueryOpened(q, QStringLiteral("select jdywmc ,jdzwmc ,tzm from dict_sz where  bm = 'DICT_CZJL' and jdywmc=?"), {column}))
        return {};
    QString next;
    int rows = 0;
    for (q.first(); !q.eof() && rows < 2; q.next())
        if (++rows == 1)
            next = q.fieldByName(QStringLiteral("tzm")).asString().trimmed();
    q.close();
    return rows == 1 ? next : QString();
}

QString goodsNameOfPick(const QString& picked)
{
    const qsizetype slash = picked.indexOf(QLatin1Char('/'));
    return (slash < 0 ? picked : picked.left(slash)).trimmed();
}

QString pieceWeightOfPick(const QString& picked, const QString& rowPieceWeight)
{
    const qsizetype slash = picked.indexOf(QLatin1Char('/'));
    if (slash >= 0) {
        const QString after = picked.mid(slash + 1).trimmed();
        if (SqlText::isNumber(after))
            return after;
    }
    const QString own = rowPieceWeight.trimmed();
    if (own.isEmpty())
        return {};
    bool ok = false;
    const double v = own.toDouble(&ok);
    return ok ? NumText::shortest(v) : QString();
}
}
