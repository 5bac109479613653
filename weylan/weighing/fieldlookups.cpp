/*
 * Builds the static tables that bind the weighing screen's ticket fields to master-data look-ups,
 * and runs those look-ups. Every control and column name is taken from TicketFieldTable through
 * byMember, so the tables follow the ticket-field table. Each table is built on the first call and
 * returned by reference afterwards. LookupByMnemonic and nextColumn run queries with bound texts
 * on a caller's Dataset and close it after reading at most two rows. goodsNameOfPick and
 * pieceWeightOfPick turn a picked text into the values a field receives.
 */
#include "weylan/weighing/fieldlookups.h"

#include "platform/db/dataset.h"
#include "platform/db/sqltext.h"
#include "platform/base/numtext.h"
#include "weylan/core/mdpublic.h"
#include "weylan/weighing/ticketfieldtable.h"

namespace FieldLookups {

namespace {
using T = TicketFields;
using TicketFieldTable::byMember;

QString control(QString T::*member)
{
    // The screen control name of a ticket member, read from its entry in the ticket-field table.
    return byMember(member).control();
}

QString column(const TicketFieldTable::Field& f)
{
    return QString::fromUtf8(f.column);
}

// The picker of the field's "---" button; the jump follows the field's own column.
PickerButton picker(QString T::*member, const char* code, const char* name, const char* mnemonic, const char* table,
                    PickFill fill)
{
    const TicketFieldTable::Field& f = byMember(member);
    // The button name comes from the field's table entry, and the jump column is the field's own
    // column, so after a pick the focus moves to whatever follows that column.
    return {QString::fromLatin1(f.button), code, name, mnemonic, table, f.control(), column(f), fill};
}

// Enter in the field looks up `table`; the jump follows `next` (by default the field's own column).
EnterLookup lookup(const TicketFieldTable::Field& f, const char* table, const char* code, const char* name,
                   const char* mnemonic, const QString& next = {})
{
    // An empty `next` means the field's own column; a field whose entry has no button gets an
    // empty button name.
    return {f.control(), table, code, name, mnemonic, next.isEmpty() ? column(f) : next,
            f.button ? QString::fromLatin1(f.button) : QString()};
}
EnterLookup lookup(QString T::*member, const char* table, const char* code, const char* name, const char* mnemonic)
{
    return lookup(byMember(member), table, code, name, mnemonic);
}

// The fields a jump may name, by their columns.
QString T::* const kTargets[] = {
    &T::goodsName,   &T::plate,       &T::spec,     &T::gross,     &T::tare,         &T::packaging,
    &T::deduction,   &T::pieces,      &T::unitPrice, &T::amount,   &T::sampleWeight, &T::sampleCount,
    &T::pieceWeight, &T::goodsWeight, &T::goodsQty, &T::batch,     &T::supplier,     &T::steelNo,
    &T::location,    &T::receiver,    &T::standard, &T::remark,
};
}

const std::vector<ComboList>& comboLists()
{
    // Each statement selects its value column last; the fourth member is ComboList::trimmed, which
    // only the first five lists set.
    static const std::vector<ComboList> lists = {
        {control(&T::shippingClerk), "select 车号,发货人 from Dict_FHRY where  车号 <>'' and 发货人<>'' order by 车号,发货人 ", "发货人", true},
        {control(&T::driver), "select 车号,执行标准 from Dict_Car where  车号 <>'' and 执行标准<>'' order by 车号,执行标准 ", "执行标准", true},
        {control(&T::spec), "select 品名,规格 from Dict_gg where  品名 <>'' and 规格<>'' order by 品名,规格 ", "规格", true},
        {control(&T::steelNo), "select 单位编码,单位名称 from Dict_DLSName where  单位编码 <>'' and 单位名称<>'' order by 单位编码 ", "单位名称", true},
        {control(&T::batch), "select 编码,运货单位 from Dict_WHName where  编码 <>'' and 运货单位<>'' order by 编码 ", "运货单位", true},
        {control(&T::receiver), "select 单位编码,提货单位 from Dict_THName where  单位编码 <>'' and 提货单位<>'' order by 单位编码 ", "提货单位", false},
        {control(&T::businessType), "select 编码,业务类别 from DICT_YWLX where 编码<>'' and  业务类别<>''  order by 编码", "业务类别", false},
        {control(&T::supplier), "select 编码,供货单位 from Dict_DWName where 编码<>'' and 供货单位 <>''  order by 编码", "供货单位", false},
        {control(&T::goodsName), "select 编码,品名 from Dict_HWName where 编码<>'' and 品名<>''  order by 编码", "品名", false},
        {control(&T::shift), "select cBanCi from Dict_BanCi order by cID", "cBanCi", false},
        {control(&T::location), "select 编码,货位 from Dict_CWName order by 编码", "货位", false},
        {control(&T::standard), "select 车号,执行标准 from Dict_Car order by 车号", "执行标准", false},
    };
    return lists;
}

const std::vector<PickerButton>& pickerButtons()
{
    // goodsName and pieceWeight both pick from Dict_HWName but fill differently: the goods name
    // takes the text before "/", and the piece weight goes through pieceWeightOfPick.
    static const std::vector<PickerButton> buttons = {
        picker(&T::businessType, "编码", "业务类别", "助记符", "DICT_YWLX", PickFill::Whole),
        picker(&T::location, "编码", "货位", "助记符", "Dict_CWName", PickFill::Whole),
        picker(&T::standard, "车号", "执行标准", "助记符", "Dict_Car", PickFill::Whole),
        picker(&T::goodsName, "编码", "品名", "助记符", "Dict_HWName", PickFill::BeforeSlash),
        picker(&T::pieceWeight, "编码", "品名", "助记符", "Dict_HWName", PickFill::PieceWeight),
        picker(&T::spec, "品名", "规格", "", "Dict_gg", PickFill::Whole),
        picker(&T::supplier, "编码", "供货单位", "助记符", "Dict_DWName", PickFill::Whole),
        picker(&T::steelNo, "单位编码", "单位名称", "助记符", "Dict_DLSName", PickFill::Whole),
        picker(&T::receiver, "单位编码", "提货单位", "助记符", "Dict_THName", PickFill::Whole),
        picker(&T::batch, "编码", "运货单位", "助记符", "Dict_WHName", PickFill::Whole),
        picker(&T::tare, "编号", "皮重", "记录时间", "Dict_pz", PickFill::Trimmed),
        picker(&T::shippingClerk, "车号", "发货人", "助记符", "Dict_FHRY", PickFill::Whole),
        picker(&T::driver, "车号", "执行标准", "助记符", "Dict_Car", PickFill::Whole),
        picker(&T::receivingClerk, "编码", "执行标准", "助记符", "Dict_shry", PickFill::Whole),
    };
    return buttons;
}

const std::vector<EnterLookup>& enterLookups()
{
    // Built once by an immediately called lambda, so the spare fields can be appended after the
    // fourteen fixed entries.
    static const std::vector<EnterLookup> fields = [] {
        std::vector<EnterLookup> f = {
            lookup(&T::businessType, "DICT_YWLX", "编码", "业务类别", "助记符"),
            lookup(&T::spec, "Dict_gg", "品名", "品名", "规格"),
            lookup(&T::goodsName, "Dict_HWName", "编码", "品名", "助记符"),
            lookup(&T::batch, "Dict_WHName", "编码", "运货单位", "助记符"),
            lookup(&T::supplier, "Dict_DWName", "编码", "供货单位", "助记符"),
            lookup(&T::steelNo, "Dict_DLSName", "单位编码", "单位名称", "助记符"),
            lookup(&T::location, "Dict_CWName", "编码", "货位", "助记符"),
            lookup(&T::receiver, "Dict_THName", "单位编码", "提货单位", "助记符"),
            lookup(&T::standard, "Dict_Car", "车号", "执行标准", "助记符"),
            lookup(&T::receivingClerk, "Dict_shry", "编码", "执行标准", "助记符"),
            lookup(&T::shippingClerk, "Dict_FHRY", "车号", "发货人", "助记符"),
            lookup(&T::driver, "Dict_Car", "车号", "执行标准", "助记符"),
            lookup(&T::tare, "Dict_pz", "编号", "皮重", "编号"),
            lookup(&T::pieceWeight, "Dict_HWName", "编码", "品名", "助记符"),
        };
        // the spare fields look up the receivers like 收货员 and jump as it does, without a
        // button of their own
        const QString afterReceivingClerk = column(byMember(&T::receivingClerk));
        // TicketFieldTable::spare is asked for indices 0 to 9, giving ten more entries.
        for (int i = 0; i < 10; ++i)
            f.push_back(lookup(TicketFieldTable::spare(i), "Dict_shry", "编码", "执行标准", "助记符", afterReceivingClerk));
        return f;
    }();
    return fields;
}

const std::vector<EnterMove>& enterMoves()
{
    static const std::vector<EnterMove> fields = [] {
        std::vector<EnterMove> f;
        // Number fields do no look-up; Enter only moves on, with the jump taken from each field's
        // own column.
        for (QString T::*m : {&T::gross, &T::packaging, &T::deduction, &T::pieces, &T::unitPrice, &T::amount,
                              &T::sampleWeight, &T::sampleCount, &T::goodsWeight, &T::goodsQty}) {
            const TicketFieldTable::Field& field = byMember(m);
            f.push_back({field.control(), column(field)});
        }
        return f;
    }();
    return fields;
}

QString fieldOfColumn(const QString& column)
{
    // The column is trimmed, then compared exactly and with case, and the first target in kTargets
    // order that matches wins.
    const QString c = column.trimmed();
    for (QString T::*m : kTargets) {
        const TicketFieldTable::Field& f = byMember(m);
        if (c == QString::fromUtf8(f.column))
            return f.control();
    }
    return {};
}

QStringList targetColumns()
{
    QStringList out;
    // The columns come out in kTargets order.
    for (QString T::*m : kTargets)
        out << column(byMember(m));
    return out;
}

Match LookupByMnemonic(Dataset& q, const QString& table, const QString& codeColumn, const QString& nameColumn,
                       const QString& codeText, const QString& mnemonicColumn, const QString& mnemonicText)
{
    // The connection's kind is passed to SqlText::castText, so each column is rendered as text for
    // that database before lower() is applied.
    const DbKind kind = q.connection()->kind();
    auto holds = [kind](const QString& column) {
        return QStringLiteral("lower(") + SqlText::castText(column, kind) + QStringLiteral(") like lower(?)")
               + SqlText::likeEscapeClause();
    };
    // The code and mnemonic conditions are joined with or, so a row matching either one is found.
    const QString sql = QStringLiteral("select * from ") + table + QStringLiteral(" where ") + holds(codeColumn)
                        + QStringLiteral(" or ") + holds(mnemonicColumn);
    // Both trimmed texts become contains patterns through SqlText::likeContains and are bound in
    // the order of the two conditions.
    if (!QueryOpened(q, sql, {SqlText::likeContains(codeText.trimmed()), SqlText::likeContains(mnemonicText.trimmed())}))
        return {Match::Failed, {}};
    Match m;
    int rows = 0;
    // Reading stops at the second row, since only none, one or several matter; the name comes from
    // the first row.
    for (q.first(); !q.eof() && rows < 2; q.next())
        if (++rows == 1)
            m.name = q.fieldByName(nameColumn).asString();
    q.close();
    // For example, two rows give Several, and the name read from the first row is then cleared.
    m.kind = rows == 0 ? Match::None : rows == 1 ? Match::One : Match::Several;
    if (m.kind != Match::One)
        m.name.clear();
    return m;
}

QString nextColumn(Dataset& q, const QString& column)
{
    // A failed query gives "", the same as no row.
    if (!QueryOpened(q, QStringLiteral("select jdywmc ,jdzwmc ,tzm from dict_sz where  bm = 'DICT_CZJL' and jdywmc=?"), {column}))
        return {};
    QString next;
    int rows = 0;
    // Two or more rows are ambiguous and give "", just as no row does.
    for (q.first(); !q.eof() && rows < 2; q.next())
        if (++rows == 1)
            next = q.fieldByName(QStringLiteral("tzm")).asString().trimmed();
    q.close();
    return rows == 1 ? next : QString();
}

QString goodsNameOfPick(const QString& picked)
{
    // For example, " Coal / 25" gives "Coal", and a text without "/" is trimmed as a whole.
    const qsizetype slash = picked.indexOf(QLatin1Char('/'));
    return (slash < 0 ? picked : picked.left(slash)).trimmed();
}

QString pieceWeightOfPick(const QString& picked, const QString& rowPieceWeight)
{
    const qsizetype slash = picked.indexOf(QLatin1Char('/'));
    // The text after the first "/" is used as typed when SqlText::isNumber accepts it, e.g.
    // "Steel/2.5" gives "2.5".
    if (slash >= 0) {
        const QString after = picked.mid(slash + 1).trimmed();
        if (SqlText::isNumber(after))
            return after;
    }
    // Otherwise the row's own value is used: an empty or unparsable one gives "", and a parsed
    // number is rewritten through NumText::shortest rather than returned as typed.
    const QString own = rowPieceWeight.trimmed();
    if (own.isEmpty())
        return {};
    bool ok = false;
    const double v = own.toDouble(&ok);
    return ok ? NumText::shortest(v) : QString();
}
}
