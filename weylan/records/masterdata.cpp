/*
 * Describes each master-data screen as a MasterDescription and reads and writes its table through
 * MasterRecords. build() fills a Screen per screen, firm() and person() add family defaults, and
 * head() turns the Screen into the description. all() builds that list once and the lookups search
 * it. MasterRecords pairs a connection with one description. save() runs the description's checks
 * in order, validates decimal fields, then inserts or updates. Both save() and remove() address an
 * existing row only when its key is unique, and they explain a zero-row result through
 * notOneRow().
 */
#include "weylan/records/masterdata.h"

#include "platform/db/dataset.h"
#include "platform/db/dberror.h"
#include "platform/db/sqltext.h"
#include "weylan/core/mdpublic.h"

namespace {
using Check = MasterDescription::Check;
using Field = MasterDescription::Field;

// The nine columns that firm() puts after key and name, in panel and Enter order.
const QStringList kNine{QStringLiteral("助记符"), QStringLiteral("地址"), QStringLiteral("联系人"), QStringLiteral("电话"),
                        QStringLiteral("Email"), QStringLiteral("开户行"), QStringLiteral("帐号"), QStringLiteral("税号"),
                        QStringLiteral("备注")};
// The Screen default for deleteEmpties and addEmpties.
const QStringList kAll{QStringLiteral("*")};

// Makes one field per column, in the given order. The label is the column plus a full-width colon,
// e.g. 电话 gives 电话：. The limit is the column's entry in limits, or 0. Only 单件重量 and 金额 become
// decimal.
QList<Field> fieldsOf(const QStringList& columns, const QMap<QString, int>& limits = {})
{
    QList<Field> out;
    for (const QString& c : columns) {
        Field f{c, c + QStringLiteral("："), limits.value(c, 0), MasterDescription::Numeric::None, QString()};
        if (c == QStringLiteral("单件重量") || c == QStringLiteral("金额"))
            f.numeric = MasterDescription::Numeric::Decimal;
        out << f;
    }
    return out;
}

// What every screen of the family names: its form, table, key and name columns, rights and
// menu command, the columns after the name (with their length limits), its save checks and
// delete question, what 删除 and 添加 empty (every field unless said), the captions and edit
// names that differ from the family's, whether saves are audited and the province screen's
// tool bar.
struct Screen {
    QString formClass, formName, caption, table, keyColumn, nameColumn, rightCode, menuCode;
    QStringList further{};
    QMap<QString, int> limits{};
    QList<Check> checks{};
    QString confirmSuffix{};
    bool confirmShowsName = false;
    QStringList deleteEmpties = kAll;
    QStringList addEmpties = kAll;
    QMap<int, QString> labels{};    // field index -> label
    QMap<int, QString> editNames{}; // field index -> edit name
    QString codeMessage{}, nameMessage{}; // "<key column>不能为空，请输入!" unless given
    bool audited = false;
    bool quotedImport = false;
};

MasterDescription head(const Screen& s)
{
    // Key and name always come first, so fields[0] and fields[1] are the code and name edits, and
    // labels and editNames indexes count from them. On the goods screen (编码, 品名, 助记符, 单件重量, 备注)
    // index 3 is 单件重量 and index 4 is 备注.
    const QStringList columns = QStringList{s.keyColumn, s.nameColumn} + s.further;
    QList<Field> fields = fieldsOf(columns, s.limits);
    // fields[] is indexed without a check, so each label and edit-name index must be below the
    // field count.
    for (auto it = s.labels.begin(); it != s.labels.end(); ++it)
        fields[it.key()].label = it.value();
    for (auto it = s.editNames.begin(); it != s.editNames.end(); ++it)
        fields[it.key()].editName = it.value();
    // An empty given message falls back to the column plus 不能为空，请输入!, e.g. 编码 gives 编码不能为空，请输入!.
    auto emptyMessage = [](const QString& given, const QString& column) {
        return given.isEmpty() ? column + QStringLiteral("不能为空，请输入!") : given;
    };
    // enterOrder is the same column list the fields were made from, so Enter follows panel order.
    return MasterDescription{
        .formClass = s.formClass,
        .formName = s.formName,
        .caption = s.caption,
        .table = s.table,
        .keyColumn = s.keyColumn,
        .nameColumn = s.nameColumn,
        .rightCode = s.rightCode,
        .menuCode = s.menuCode,
        .fields = fields,
        .checks = s.checks,
        .codeMessage = emptyMessage(s.codeMessage, s.keyColumn),
        .nameMessage = emptyMessage(s.nameMessage, s.nameColumn),
        .confirmShowsName = s.confirmShowsName,
        .confirmSuffix = s.confirmSuffix,
        .deleteEmpties = s.deleteEmpties,
        .addEmpties = s.addEmpties,
        .enterOrder = columns,
        .audited = s.audited,
        .quotedImport = s.quotedImport,
    };
}

// The firm screens: key, name and the nine further columns.
MasterDescription firm(Screen s)
{
    // Replaces whatever further columns the caller set; limits, checks and the rest stay as given.
    s.further = kNine;
    return head(s);
}

// The people screens: key, name and their own further columns; the key, 电话 and 备注 hold ten.
MasterDescription person(Screen s)
{
    // Limits, checks and confirm suffix are set here and override the screen's. The key's limit
    // follows each screen's keyColumn, e.g. 车号 on the 驾驶员 screen.
    s.limits = {{s.keyColumn, 10}, {QStringLiteral("电话"), 10}, {QStringLiteral("备注"), 10}};
    s.checks = {Check::Code, Check::Duplicate, Check::Name, Check::Mnemonic};
    s.confirmSuffix = QStringLiteral("”记录吗？");
    return head(s);
}

QList<MasterDescription> build()
{
    // Length 10 for the six firm columns from 电话 to 备注; 助记符 and 地址 keep the column width.
    const QMap<QString, int> tenEach{{QStringLiteral("电话"), 10}, {QStringLiteral("Email"), 10}, {QStringLiteral("开户行"), 10},
                                    {QStringLiteral("帐号"), 10},  {QStringLiteral("税号"), 10},  {QStringLiteral("备注"), 10}};
    // Takes the map by value, so each screen gets its own copy with its key column added and
    // tenEach is left unchanged.
    auto withCode = [](QMap<QString, int> m, const QString& key) {
        m.insert(key, 10);
        return m;
    };
    const QStringList codeNameKey{QStringLiteral("#code"), QStringLiteral("#name"), QStringLiteral("#key")};
    const QMap<QString, int> codeAndRemark{{QStringLiteral("编码"), 10}, {QStringLiteral("备注"), 10}};
    // The two empty-field checks run before Duplicate, the one check that queries the table.
    const QList<Check> firmChecks{Check::Code, Check::Name, Check::Duplicate};

    // Twelve entries; this order is what all() returns, and byMenuCode and byFormClass return the
    // first match in it.
    return {
        head({
            .formClass = QStringLiteral("Tssjcsz"),
            .formName = QStringLiteral("ssjcsz"),
            .caption = QStringLiteral("省市简称设置"),
            .table = QStringLiteral("Dict_SSJC"),
            .keyColumn = QStringLiteral("省市名称"),
            .nameColumn = QStringLiteral("省市简称"),
            .rightCode = QStringLiteral("115"),
            .menuCode = QStringLiteral("C17"),
            .checks = firmChecks,
            .confirmSuffix = QStringLiteral("”省市名称吗？"),
            .quotedImport = true,
        }),
        firm({
            .formClass = QStringLiteral("Tfmghdw"),
            .formName = QStringLiteral("fmghdw"),
            .caption = QStringLiteral("供货单位设置"),
            .table = QStringLiteral("Dict_DWName"),
            .keyColumn = QStringLiteral("编码"),
            .nameColumn = QStringLiteral("供货单位"),
            .rightCode = QStringLiteral("117"),
            .menuCode = QStringLiteral("C1"),
            .checks = firmChecks,
            .confirmSuffix = QStringLiteral("”供货单位吗？"),
            .audited = true,
        }),
        firm({
            .formClass = QStringLiteral("Tfmhwdw"),
            .formName = QStringLiteral("fmhwdw"),
            .caption = QStringLiteral("货运单位设置"),
            .table = QStringLiteral("Dict_WHName"),
            .keyColumn = QStringLiteral("编码"),
            .nameColumn = QStringLiteral("运货单位"),
            .rightCode = QStringLiteral("119"),
            .menuCode = QStringLiteral("C2"),
            .checks = firmChecks,
            .confirmSuffix = QStringLiteral("”运货单位吗？"),
            .audited = true,
        }),
        firm({
            .formClass = QStringLiteral("Tfmunithydw"),
            .formName = QStringLiteral("fmunithydw"),
            .caption = QStringLiteral("代理单位设置"),
            .table = QStringLiteral("Dict_DLSName"),
            .keyColumn = QStringLiteral("单位编码"),
            .nameColumn = QStringLiteral("单位名称"),
            .rightCode = QStringLiteral("121"),
            .menuCode = QStringLiteral("C3"),
            .limits = withCode(tenEach, QStringLiteral("单位编码")),
            .checks = {Check::Code, Check::Name, Check::Duplicate, Check::Mnemonic},
            .confirmSuffix = QStringLiteral("”单位名称吗？"),
            .confirmShowsName = true,
            .deleteEmpties = codeNameKey,
        }),
        firm({
            .formClass = QStringLiteral("Tfmunitthdw"),
            .formName = QStringLiteral("fmunitthdw"),
            .caption = QStringLiteral("收货单位设置"),
            .table = QStringLiteral("Dict_THName"),
            .keyColumn = QStringLiteral("单位编码"),
            .nameColumn = QStringLiteral("提货单位"),
            .rightCode = QStringLiteral("123"),
            .menuCode = QStringLiteral("C4"),
            .limits = withCode(tenEach, QStringLiteral("单位编码")),
            .checks = {Check::Code, Check::Name, Check::Mnemonic, Check::Duplicate},
            .confirmSuffix = QStringLiteral("”单位名称吗？"),
            .confirmShowsName = true,
            .deleteEmpties = codeNameKey,
        }),
        head({
            .formClass = QStringLiteral("Tfmunitywlx"),
            .formName = QStringLiteral("fmunitywlx"),
            .caption = QStringLiteral("货物名称设置"),
            .table = QStringLiteral("Dict_HWName"),
            .keyColumn = QStringLiteral("编码"),
            .nameColumn = QStringLiteral("品名"),
            .rightCode = QStringLiteral("125"),
            .menuCode = QStringLiteral("C6"),
            .further = {QStringLiteral("助记符"), QStringLiteral("单件重量"), QStringLiteral("备注")},
            .limits = codeAndRemark,
            .checks = {Check::Code, Check::Name, Check::Mnemonic, Check::PieceWeight, Check::Duplicate},
            .confirmSuffix = QStringLiteral("”记录吗？"),
            .deleteEmpties = codeNameKey + QStringList{QStringLiteral("助记符"), QStringLiteral("备注")},
            .addEmpties = codeNameKey + QStringList{QStringLiteral("助记符")},
            .editNames = {{3, QStringLiteral("suiEdit6")}, {4, QStringLiteral("suiEdit5")}},
        }),
        head({
            .formClass = QStringLiteral("Tfmunithwmc"),
            .formName = QStringLiteral("fmunithwmc"),
            .caption = QStringLiteral("业务类别设置"),
            .table = QStringLiteral("DICT_YWLX"),
            .keyColumn = QStringLiteral("编码"),
            .nameColumn = QStringLiteral("业务类别"),
            .rightCode = QStringLiteral("129"),
            .menuCode = QStringLiteral("C7"),
            .further = {QStringLiteral("助记符")},
            .limits = {{QStringLiteral("编码"), 10}},
            .checks = firmChecks,
            .confirmSuffix = QStringLiteral("”记录吗？"),
        }),
        head({
            .formClass = QStringLiteral("Tfmunithwxx"),
            .formName = QStringLiteral("fmunithwxx"),
            .caption = QStringLiteral("信息设置"),
            .table = QStringLiteral("Dict_CWName"),
            .keyColumn = QStringLiteral("编码"),
            .nameColumn = QStringLiteral("货位"),
            .rightCode = QStringLiteral("131"),
            .menuCode = QStringLiteral("C9"),
            .further = {QStringLiteral("金额"), QStringLiteral("助记符"), QStringLiteral("备注")},
            .limits = codeAndRemark,
            .checks = {Check::Code, Check::Name, Check::Mnemonic, Check::Duplicate},
            .confirmSuffix = QStringLiteral("”记录吗？"),
            .labels = {{0, QStringLiteral("卡号：")}, {1, QStringLiteral("姓名：")}},
            .codeMessage = QStringLiteral("卡号不能为空，请输入!"),
            .nameMessage = QStringLiteral("姓名不能为空，请输入!"),
        }),
        firm({
            .formClass = QStringLiteral("Tfmunitcmxx"),
            .formName = QStringLiteral("fmunitcmxx"),
            .caption = QStringLiteral("船名信息设置"),
            .table = QStringLiteral("Dict_CMName"),
            .keyColumn = QStringLiteral("编码"),
            .nameColumn = QStringLiteral("原皮重"),
            .rightCode = QStringLiteral("127"),
            .menuCode = QStringLiteral("C10"),
            .limits = withCode(tenEach, QStringLiteral("编码")),
            .checks = {Check::Code, Check::Duplicate, Check::Name, Check::Mnemonic},
            .confirmSuffix = QStringLiteral("”记录？"),
            .deleteEmpties = codeNameKey,
            .addEmpties = codeNameKey + QStringList{QStringLiteral("助记符")},
        }),
        person({
            .formClass = QStringLiteral("Tfmunitjsy"),
            .formName = QStringLiteral("fmunitjsy"),
            .caption = QStringLiteral("驾驶员信息设置"),
            .table = QStringLiteral("Dict_Car"),
            .keyColumn = QStringLiteral("车号"),
            .nameColumn = QStringLiteral("执行标准"),
            .rightCode = QStringLiteral("135"),
            .menuCode = QStringLiteral("C12"),
            .further = {QStringLiteral("助记符"), QStringLiteral("身份证"), QStringLiteral("电话"), QStringLiteral("备注")},
        }),
        person({
            .formClass = QStringLiteral("Tfmunitfhry"),
            .formName = QStringLiteral("fmunitfhry"),
            .caption = QStringLiteral("发货人信息设置"),
            .table = QStringLiteral("Dict_FHRY"),
            .keyColumn = QStringLiteral("车号"),
            .nameColumn = QStringLiteral("发货人"),
            .rightCode = QStringLiteral("133"),
            .menuCode = QStringLiteral("C13"),
            .further = {QStringLiteral("助记符"), QStringLiteral("电话"), QStringLiteral("备注")},
        }),
        person({
            .formClass = QStringLiteral("Tfmunitshry"),
            .formName = QStringLiteral("fmunitshry"),
            .caption = QStringLiteral("收货人信息设置"),
            .table = QStringLiteral("Dict_shry"),
            .keyColumn = QStringLiteral("编码"),
            .nameColumn = QStringLiteral("执行标准"),
            .rightCode = QStringLiteral("137"),
            .menuCode = QStringLiteral("C14"),
            .further = {QStringLiteral("助记符"), QStringLiteral("电话"), QStringLiteral("备注")},
        }),
    };
}

// Takes the database's message from a DbError; any other exception gives its what() read as UTF-8.
QString dbText(const std::exception& e)
{
    if (const auto* db = dynamic_cast<const DbError*>(&e))
        return db->message();
    return QString::fromUtf8(e.what());
}
}

const MasterDescription::Field* MasterDescription::field(const QString& column) const
{
    const int i = indexOf(column);
    // A pointer into fields, or nullptr when no field has the column.
    return i < 0 ? nullptr : &fields[i];
}

int MasterDescription::indexOf(const QString& column) const
{
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].column == column)
            return i;
    return -1;
}

const QList<MasterDescription>& MasterDescriptions::all()
{
    // Built on the first call and kept for the program's run, so pointers returned by the lookups
    // stay valid.
    static const QList<MasterDescription> list = build();
    return list;
}

const MasterDescription* MasterDescriptions::byMenuCode(const QString& code)
{
    for (const MasterDescription& d : all())
        if (d.menuCode == code)
            return &d;
    return nullptr;
}

const MasterDescription* MasterDescriptions::byFormClass(const QString& formClass)
{
    for (const MasterDescription& d : all())
        if (d.formClass == formClass)
            return &d;
    return nullptr;
}

QMap<QString, QString> MasterRecords::load(const QString& key) const
{
    Dataset q(&m_conn, QStringLiteral("masterload"));
    // Table and key column come from the description; only the trimmed key value is bound.
    q.setSql(QStringLiteral("select * from ") + m_d.table + QStringLiteral(" where ") + m_d.keyColumn + QStringLiteral("=?"));
    q.addParam(key.trimmed());
    q.open();
    QMap<QString, QString> row;
    if (q.isEmpty())
        return row;
    // Only description fields that the result has are read. A NULL becomes empty text, so NULL and
    // empty read the same.
    for (const MasterDescription::Field& f : m_d.fields)
        if (q.fieldIndex(f.column) >= 0)
            row.insert(f.column, q.fieldByName(f.column).isNull() ? QString() : q.fieldByName(f.column).asString());
    return row;
}

// On a table Dict_DWName keyed by 编码 this gives " where 编码=? and (select count(*) from Dict_DWName
// where 编码=?)=1", and the caller binds the key to both marks.
QString MasterRecords::onlyRowOfKey() const
{
    // the key need not be unique in an older table: the row of the key is written only when it
    // is the one row of that key, in the same statement, so two rows are never both changed
    return QStringLiteral(" where ") + m_d.keyColumn + QStringLiteral("=? and (select count(*) from ") + m_d.table
           + QStringLiteral(" where ") + m_d.keyColumn + QStringLiteral("=?)=1");
}

QString MasterRecords::notOneRow(const QString& key, const QString& verb) const
{
    Dataset q(&m_conn, QStringLiteral("masterkey"));
    q.setSql(QStringLiteral("select count(*) from ") + m_d.table + QStringLiteral(" where ") + m_d.keyColumn
             + QStringLiteral("=?"));
    q.addParam(key);
    q.open();
    // An empty result counts as 0 rows, which is reported as deleted.
    const qlonglong rows = q.isEmpty() ? 0 : q.field(0).asInteger();
    if (rows == 0)
        return QStringLiteral("该记录已被删除，请刷新后再试");
    // With two rows of key A001 on a screen keyed by 编码 and verb 修改, this reads
    // 编码为“A001”的记录有2条，无法确定修改哪一条，没有修改任何记录。
    return m_d.keyColumn + QStringLiteral("为“") + key + QStringLiteral("”的记录有") + QString::number(rows)
           + QStringLiteral("条，无法确定") + verb + QStringLiteral("哪一条，没有") + verb + QStringLiteral("任何记录。");
}

bool MasterRecords::keyTaken(const QString& key, const QString& exceptKey) const
{
    Dataset q(&m_conn, QStringLiteral("masterkey"));
    QString sql = QStringLiteral("select count(*) from ") + m_d.table + QStringLiteral(" where ") + m_d.keyColumn
                  + QStringLiteral("=?");
    // A blank exceptKey compares the key against every row. Otherwise rows holding exceptKey are
    // left out, so the loaded row never counts against itself.
    if (!exceptKey.trimmed().isEmpty())
        sql += QStringLiteral(" and ") + m_d.keyColumn + QStringLiteral("<>?");
    q.setSql(sql);
    // The key binds the first mark and the except key, when present, the second, matching the
    // order in sql.
    q.setParams({key.trimmed()});
    if (!exceptKey.trimmed().isEmpty())
        q.addParam(exceptKey.trimmed());
    q.open();
    // A result with no column or no row counts as not taken.
    return q.fieldCount() > 0 && !q.isEmpty() && q.field(0).asInteger() > 0;
}

MasterRecords::Outcome MasterRecords::save(const QMap<QString, QString>& typed, const QString& loadedKey) const
{
    Outcome out;
    // A copy, so the piece-weight default below leaves the caller's map unchanged.
    QMap<QString, QString> values = typed;
    const QString code = values.value(m_d.keyColumn).trimmed();
    const QString loaded = loadedKey.trimmed();
    // A blank loaded key means no row is loaded, so the save is an insert.
    const bool isNew = loaded.isEmpty();
    // Sets the message and the focus column and returns the outcome without setting ok.
    auto fail = [&out](const QString& message, const QString& focus) {
        out.message = message;
        out.focus = focus;
        return out;
    };
    try {
        // Checks run in the description's order and the first failure returns. On a people screen
        // (Code, Duplicate, Name, Mnemonic) a taken code is reported before an empty name.
        for (const Check c : m_d.checks) {
            switch (c) {
            case Check::Code:
                if (code.isEmpty())
                    return fail(m_d.codeMessage, m_d.keyColumn);
                break;
            case Check::Name:
                if (values.value(m_d.nameColumn).trimmed().isEmpty())
                    return fail(m_d.nameMessage, m_d.nameColumn);
                break;
            case Check::Mnemonic:
                // The 助记符 column is checked by name, so the check only fits screens that have that
                // column.
                if (values.value(QStringLiteral("助记符")).trimmed().isEmpty())
                    return fail(QStringLiteral("助记符不能为空，请输入!"), QStringLiteral("助记符"));
                break;
            case Check::PieceWeight:
                // an empty piece weight is stored as 0; the edit stays as typed
                if (values.value(QStringLiteral("单件重量")).trimmed().isEmpty())
                    values[QStringLiteral("单件重量")] = QStringLiteral("0");
                break;
            case Check::Duplicate:
                // a new row, or a loaded row whose code was changed to another row's code
                if ((isNew || code != loaded) && keyTaken(code, loaded)) {
                    out.message = QStringLiteral("对不起，您新增的记录:") + code + QStringLiteral("数据库中已经存在，请重新输入！");
                    out.focus = m_d.keyColumn;
                    return out;
                }
                break;
            }
        }
        // numbers are checked as numbers before anything is written; an empty one is 0
        QVariantList params;
        QStringList columns;
        for (const MasterDescription::Field& f : m_d.fields) {
            // The key is bound trimmed; every other value as typed, and a column missing from the
            // map as empty text.
            QString v = f.column == m_d.keyColumn ? code : values.value(f.column);
            QVariant bound = v;
            if (f.numeric == MasterDescription::Numeric::Decimal) {
                // An empty decimal becomes 0 and is reported in corrected unless the column is
                // 单件重量, which its own check has usually set to "0" already.
                if (v.trimmed().isEmpty()) {
                    v = QStringLiteral("0");
                    if (f.column != QStringLiteral("单件重量"))
                        out.corrected.insert(f.column, v);
                }
                if (!SqlText::isNumber(v))
                    return fail(f.label.chopped(1) + QStringLiteral("必须是数字，请重新输入!"), f.column);
                // Bound as a double rather than the typed text, e.g. " 12.5" binds 12.5.
                bound = v.trimmed().toDouble();
            }
            // Every field is written, in field order; columns and params stay index-aligned for
            // the marks built below.
            columns << f.column;
            params << bound;
        }
        Dataset q(&m_conn, QStringLiteral("mastersave"));
        if (isNew) {
            QStringList marks;
            for (int i = 0; i < columns.size(); ++i)
                marks << QStringLiteral("?");
            // For three columns a, b, c in a table T this gives "insert into T(a,b,c) values
            // (?,?,?)".
            q.setSql(QStringLiteral("insert into ") + m_d.table + QStringLiteral("(") + columns.join(',')
                     + QStringLiteral(") values (") + marks.join(',') + QStringLiteral(")"));
        } else {
            QStringList sets;
            for (const QString& c : columns)
                sets << c + QStringLiteral("=?");
            q.setSql(QStringLiteral("update ") + m_d.table + QStringLiteral(" set ") + sets.join(',') + onlyRowOfKey());
            // The loaded key fills the two marks of onlyRowOfKey after the set values. Since the
            // row is addressed by its loaded key, the key column itself can take the new code.
            params << loaded << loaded;
        }
        q.setParams(params);
        // No row written: notOneRow explains whether the loaded row is gone or shared by several
        // rows.
        if (q.execSql() == 0)
            return fail(QStringLiteral("保存失败：") + notOneRow(loaded, QStringLiteral("修改")), QString());
    } catch (const std::exception& e) {
        return fail(QStringLiteral("保存失败：") + dbText(e), QString());
    }
    out.ok = true;
    out.inserted = isNew;
    // The audit row is written only after a successful write: 0409 for an insert, 0410 for an
    // update.
    if (m_d.audited)
        WriteOperateLog(isNew ? QStringLiteral("0409") : QStringLiteral("0410"), QString(), QString());
    return out;
}

QString MasterRecords::remove(const QString& loadedKey) const
{
    try {
        Dataset q(&m_conn, QStringLiteral("masterdelete"));
        // The same guard as in save(): a key held by several rows deletes nothing, and execSql
        // reports 0.
        q.setSql(QStringLiteral("delete from ") + m_d.table + onlyRowOfKey());
        q.setParams({loadedKey.trimmed(), loadedKey.trimmed()});
        if (q.execSql() == 0)
            return QStringLiteral("删除失败：") + notOneRow(loadedKey.trimmed(), QStringLiteral("删除"));
    } catch (const std::exception& e) {
        return QStringLiteral("删除失败：") + dbText(e);
    }
    // Empty text means the row was deleted.
    return QString();
}
