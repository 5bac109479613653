/*
 * Builds the fixed list of packaging screen descriptions that PackRecords reads, plus lookups over
 * that list and the box-label shortening rules. Small helpers produce Field values for common
 * shapes: required text, row-identifying codes, numbers, display-only fields, dates and lookups.
 * build() assembles each screen with designated initializers and then patches single fields by
 * index where a helper's default does not fit. all() returns one function-local static list, so
 * pointers from byFormClass and field() stay valid for the program's life.
 */
#include "weylan/packaging/screens/packscreens.h"

#include "weylan/packaging/textimport.h"

namespace {
using D = PackDescription;
using K = PackDescription::Kind;
using F = PackDescription::Field;
// This one-element list is shared by the addClears and deleteClears of several screens.
const QStringList kEvery{QStringLiteral("*")};

QString s(const char* text)
{
    // Every literal in this file is decoded as UTF-8.
    return QString::fromUtf8(text);
}

// A required text field: its warning is "<name>不能为空，请输入!".
F text(const char* name, const char* column, int maxLength, bool required = true)
{
    // The aggregate order is name, column, kind, maxLength, with other members defaulted. The
    // required warning is built from the field name, not the column.
    F f{s(name), s(column), K::Text, maxLength};
    if (required)
        f.emptyMessage = s(name) + QStringLiteral("不能为空，请输入!");
    return f;
}

// A code that identifies the row: never rewritten by an update.
F code(const char* name, const char* column, int maxLength)
{
    F f = text(name, column, maxLength);
    // With inUpdate false, the column is written on insert but left out of an update's set list.
    f.inUpdate = false;
    return f;
}

F number(const char* name, const char* column, const char* emptyMessage)
{
    // maxLength is 0 and the given text becomes emptyMessage, so every number made here is
    // required.
    return F{s(name), s(column), K::Number, 0, s(emptyMessage)};
}

F shown(const char* name, int maxLength)
{
    // A Shown field writes nothing in checkTyped. It has no column, lists under its own name and
    // is disabled.
    F f{s(name), QString(), K::Shown, maxLength};
    f.listColumn = s(name);
    f.disabled = true;
    return f;
}

F date(K kind, const char* column, const char* listColumn = nullptr)
{
    // The name depends only on kind: From gives 起始时间 and any other kind gives 截止时间, whatever the
    // column. listColumn is set only when one is passed.
    F f{kind == K::From ? s("起始时间") : s("截止时间"), s(column), kind};
    if (listColumn)
        f.listColumn = s(listColumn);
    return f;
}

F lookingUp(F f, PackDescription::Lookup how, const char* target)
{
    // The field is taken by value and the changed copy returned, so this can wrap any other
    // helper.
    f.lookup = how;
    f.lookupTarget = s(target);
    return f;
}

int member(PackImport::Member m)
{
    // The import member is stored in the description as a plain int.
    return int(m);
}

QMap<QString, QString> order(std::initializer_list<std::pair<const char*, const char*>> steps)
{
    QMap<QString, QString> m;
    // This builds the enter-key order, mapping each field name to the name that is focused next. A
    // repeated from-name keeps its last target, since QMap::insert replaces.
    for (const auto& [from, to] : steps)
        m.insert(s(from), s(to));
    return m;
}

QList<D> build()
{
    using L = PackDescription::Lookup;
    QList<D> all;

    // This screen is built as a named value so that field index 2 can be patched before it is
    // appended.
    D tolerance{
        .formClass = s("Tfmtscpwcsz"),
        .formName = s("fmtscpwcsz"),
        .caption = s("特殊产品准许单位误差设置"),
        .table = s("t_dict_tscpwc_t"),
        .listSource = s("t_view_tscpwc_t"),
        .key = {s("特殊产品编号")},
        .fields = {lookingUp(code("特殊产品编号", "特殊产品编号", 10), L::Product, "特殊产品名称"), shown("特殊产品名称", 80),
                   number("准许误差", "准许误差", "准许误差不能为空，请输入!"), F{s("误差类型"), s("误差类型"), K::Choice}},
        .duplicateMessage = s("特殊产品编号不能重复录入，请查对!"),
        .keyField = s("特殊产品编号"),
        .switchCode = s("5001"),
        .switchEnabled = true,
        .noRowMessage = s("对不起，请您先选中要删除的特殊产品名称！"),
        .questionSuffix = s("”特殊产品名称吗？"),
        .deleteNameField = s("特殊产品编号"),
        .addClears = {s("特殊产品编号"), s("特殊产品名称"), s("准许误差")},
        .deleteClears = {s("特殊产品编号"), s("特殊产品名称")},
        .addFocus = s("特殊产品编号"),
        .enterNext = order({{"特殊产品编号", "准许误差"}}),
    };
    // Index 2 is 准许误差. Adding or reordering fields before it would move this patch onto the wrong
    // field.
    tolerance.fields[2].zeroMessage = s("准许误差不能为零，请输入!");
    all << tolerance;

    all << D{
        .formClass = s("Tfmbhrysz"),
        .formName = s("fmbhrysz"),
        .caption = s("库位与拣货人员设置"),
        .table = s("t_agein_emp_t"),
        .listSource = s("t_agein_emp_t"),
        .key = {s("序号")},
        .numberedKey = true,
        .fields = {text("库号", "库位", 8), lookingUp(text("拣货人编号", "摆货人编号", 10), L::Employee, "拣货人姓名"),
                   text("拣货人姓名", "摆货人姓名", 20), date(K::From, "起始时间"), date(K::To, "结束时间")},
        .dateWindow = true,
        .importMember = member(PackImport::Member::Pickers),
        .importCaption = s("导出"),
        .deleteNameField = s("库号"),
        .addClears = {s("库号"), s("拣货人编号"), s("拣货人姓名")},
        .deleteClears = {s("库号"), s("拣货人编号")},
        .addFocus = s("库号"),
        .showFocus = s("库号"),
        .enterNext = order({{"库号", "拣货人编号"}, {"拣货人姓名", "拣货人编号"}, {"拣货人编号", "起始时间"}, {"起始时间", "截止时间"}}),
    };
    // all.last() is the screen just appended. Its field 0 is 库号, whose warning names 库位 instead of
    // the field name.
    all.last().fields[0].emptyMessage = s("库位不能为空，请输入!");

    all << D{
        .formClass = s("Tfmbzszlsz"),
        .formName = s("fmbzszlsz"),
        .caption = s("出货标准箱重量设置"),
        .table = s("t_standard_set_t"),
        .listSource = s("t_standard_set_t"),
        .key = {s("空箱型号")},
        .fields = {code("空箱型号", "空箱型号", 10), number("重量", "重量", "重量不能为空，请输入!"),
                   number("整箱重量增加", "整箱重量增加", "整箱重量增加不能为空，请输入!")},
        .duplicateMessage = s("空箱型号不能重复录入，请查对!"),
        .keyField = s("空箱型号"),
        .switchCode = s("5002"),
        .deleteNameField = s("空箱型号"),
        .addClears = {s("空箱型号"), s("重量")},
        .deleteClears = {s("空箱型号"), s("重量")},
        .addFocus = s("空箱型号"),
        .showFocus = s("空箱型号"),
        .enterNext = order({{"空箱型号", "重量"}, {"重量", "整箱重量增加"}, {"整箱重量增加", "空箱型号"}}),
    };

    all << D{
        .formClass = s("Tfmblackname"),
        .formName = s("fmblackname"),
        .caption = s("黑名单设置"),
        .table = s("t_black_list_product_t"),
        .listSource = s("t_black_list_product_t"),
        .key = {s("序号")},
        .numberedKey = true,
        .fields = {text("帐号", "帐号", 20), date(K::From, "起始时间"), date(K::To, "结束时间")},
        .dateWindow = true,
        .importMember = member(PackImport::Member::Blacklist),
        .addClears = {s("帐号")},
        .deleteClears = {s("帐号")},
        .addFocus = s("帐号"),
        .showFocus = s("帐号"),
    };

    all << D{
        .formClass = s("Tfmunittscpsz"),
        .formName = s("fmunittscpsz"),
        .caption = s("特殊产品设置"),
        .table = s("t_product_list_t"),
        .listSource = s("t_view_tscp_t"),
        .key = {s("序号")},
        .numberedKey = true,
        .fields = {lookingUp(text("特殊产品编号", "产品编号", 10), L::Product, "特殊产品名称"), shown("特殊产品名称", 80),
                   date(K::From, "开始时间", "起始时间"), date(K::To, "结束时间")},
        .dateWindow = true,
        .importMember = member(PackImport::Member::SpecialProducts),
        .addClears = {s("特殊产品编号"), s("特殊产品名称")},
        .deleteClears = {s("特殊产品编号"), s("特殊产品名称")},
        .addFocus = s("特殊产品编号"),
        .showFocus = s("特殊产品编号"),
    };
    // Field 0 is written to 产品编号 but its list column becomes 特殊产品编号.
    all.last().fields[0].listColumn = s("特殊产品编号");

    all << D{
        .formClass = s("Tfmunittscphmdsz"),
        .formName = s("fmunittscphmdsz"),
        .caption = s("黑名单的特殊产品设置"),
        .table = s("t_agein_list_product_t"),
        .listSource = s("t_view_hmdtscp_t"),
        .key = {s("序号")},
        .numberedKey = true,
        .fields = {text("帐号", "帐号", 20), text("产品编号", "产品编号", 10), shown("产品名称", 80), date(K::From, "起始时间"),
                   date(K::To, "结束时间")},
        .dateWindow = true,
        .finder = D::Finder::CombinedQuery,
        .addClears = kEvery,
        .deleteClears = kEvery,
        .addFocus = s("帐号"),
        .showFocus = s("帐号"),
        .enterNext = order({{"帐号", "产品编号"}}),
    };

    // With the BoxNumber hook, save shortens a scanned 周转箱编号 before the duplicate check. Because
    // that is also the key column, stored keys and duplicate checks both use the short form.
    all << D{
        .formClass = s("Tfmunitboxreturn"),
        .formName = s("fmunitboxreturn"),
        .caption = s("加载周转箱文件"),
        .table = s("t_boxreturn_t"),
        .listSource = s("t_boxreturn_t"),
        .key = {s("周转箱编号")},
        // a scanned label is taken whole and kept as its short form
        .fields = {code("周转箱编号", "周转箱编号", 60), number("周转箱重量", "重量", "重量不能为空，请输入!")},
        .duplicateMessage = s("周转箱编号不能重复录入，请查对!"),
        .keyField = s("周转箱编号"),
        .switchCode = s("5004"),
        .importMember = member(PackImport::Member::ReturnableBoxes),
        .deleteNameField = s("周转箱编号"),
        .addClears = kEvery,
        .deleteClears = kEvery,
        .addFocus = s("周转箱编号"),
        .showFocus = s("周转箱编号"),
        .enterNext = order({{"周转箱编号", "周转箱重量"}}),
        .hook = D::Hook::BoxNumber,
    };

    // The key has two parts, note number then product, which is the order keyCondition binds and
    // the order addDeliveryNote reads loadedKey.value(0) in. Its hook adds order and box number,
    // piece weight and box weight to every save.
    D notes{
        .formClass = s("Tfmfhdxx"),
        .formName = s("fmfhdxx"),
        .caption = s("出货信息文件查询修改"),
        .table = s("t_pd_packing_check_t"),
        .listSource = s("t_pd_packing_check_t"),
        .key = {s("发货单号"), s("产品编号")},
        // the note number takes a scanned label whole
        .fields = {code("发货单号", "发货单号", 30), text("产品编号", "产品编号", 16),
                   F{s("产品数量"), s("产品数量"), K::Whole, 9, s("产品数量不能为空，请输入!")}, text("库位", "库位", 16),
                   number("合计重量", "合计重量", "合计重量不能为空，请输入!"), text("箱子型号", "箱子型号", 16),
                   text("帐号", "帐号", 16)},
        .duplicateMessage = s("这张发货单已有该产品编号，请查对!"),
        .keyField = s("产品编号"),
        .finder = D::Finder::CombinedQuery,
        .importMember = member(PackImport::Member::DeliveryNotes),
        .deleteNameField = s("产品编号"),
        .addClears = {s("产品编号"), s("产品数量"), s("库位"), s("合计重量"), s("箱子型号"), s("帐号")},
        .deleteClears = {s("发货单号"), s("产品编号"), s("产品数量"), s("库位"), s("合计重量"), s("箱子型号")},
        .addFocus = s("产品编号"),
        .showFocus = s("产品编号"),
        .enterNext = order({{"发货单号", "产品编号"}, {"产品编号", "产品数量"}, {"产品数量", "库位"}, {"库位", "合计重量"},
                            {"合计重量", "箱子型号"}, {"箱子型号", "帐号"}, {"帐号", "发货单号"}}),
        .lockedWhenLoaded = s("发货单号"),
        .hook = D::Hook::DeliveryNote,
    };
    all << notes;

    all << D{
        .formClass = s("Tfmunitcpxx"),
        .formName = s("fmunitcpxx"),
        .caption = s("产品信息文件查询修改"),
        .table = s("t_base_pd_t"),
        .listSource = s("t_base_pd_t"),
        .key = {s("产品编号")},
        .fields = {code("产品编号", "产品编号", 16), text("产品名称", "产品名称", 50), text("条形码", "条形码", 0, false),
                   text("属性", "属性", 16, false)},
        .duplicateMessage = s("产品编号不能重复录入，请查对!"),
        .keyField = s("产品编号"),
        .finder = D::Finder::CombinedQuery,
        .importMember = member(PackImport::Member::Products),
        .deleteNameField = s("产品编号"),
        .addClears = {s("产品名称"), s("条形码"), s("属性")},
        .deleteClears = kEvery,
        .addFocus = s("产品编号"),
        .showFocus = s("产品名称"),
        .enterNext = order({{"产品编号", "产品名称"}, {"产品名称", "条形码"}, {"条形码", "属性"}}),
        .lockedWhenLoaded = s("产品编号"),
    };

    // checkTyped has no branch for the Names kind, so 捡货人员 is written as its trimmed text and is
    // required through its empty message.
    all << D{
        .formClass = s("Tfmunitjhryyfhdgx"),
        .formName = s("fmunitjhryyfhdgx"),
        .caption = s("捡货人员与发货单的关系设置"),
        .table = s("t_jhry_chd_t"),
        .listSource = s("t_jhry_chd_t"),
        .key = {s("序号")},
        .numberedKey = true,
        .fields = {text("发货单号", "发货单号", 30), F{s("捡货人员"), s("捡货人员"), K::Names, 20, s("捡货人员不能为空，请输入!")}},
        .importMember = member(PackImport::Member::PickerNotes),
        .deleteNameField = s("发货单号"),
        .addClears = kEvery,
        .deleteClears = kEvery,
        .addFocus = s("发货单号"),
        .enterNext = order({{"发货单号", "捡货人员"}}),
    };

    // Two reason screens come from one loop. formName drops the leading T, e.g. Tfmhgyy gives
    // fmhgyy, and the reason text serves as field name, column and enter-next target. Only
    // Tfmbhgyy gets the 导出 caption.
    for (const auto& [form, caption, table, reason] :
         {std::tuple{"Tfmhgyy", "合格原因设置", "t_hgyy_t", "合格原因"}, std::tuple{"Tfmbhgyy", "不合格原因设置", "t_bhgyy_t", "不合格原因"}}) {
        all << D{
            .formClass = s(form),
            .formName = s(form).mid(1),
            .caption = s(caption),
            .table = s(table),
            .listSource = s(table),
            .key = {s("编码")},
            .fields = {code("编码", "编码", 10), text(reason, reason, 10)},
            .duplicateMessage = s("编码不能重复录入，请查对!"),
            .keyField = s("编码"),
            .importCaption = QLatin1String(form) == QLatin1String("Tfmbhgyy") ? s("导出") : s("导入"),
            .deleteNameField = s("编码"),
            .addClears = kEvery,
            .deleteClears = kEvery,
            .addFocus = s("编码"),
            .showFocus = s("编码"),
            .enterNext = order({{"编码", reason}}),
        };
    }

    // New scans go through PackRecords::sweep instead of write. The Sweep hook shortens only
    // 标准箱箱号, and the operator and date columns are filled by save on edits and by sweep on new
    // scans.
    all << D{
        .formClass = s("Tfmunitsweep"),
        .formName = s("fmunitsweep"),
        .caption = s("周转箱扫描"),
        .table = s("t_boxsweep_t"),
        .listSource = s("t_boxsweep_t"),
        .key = {s("序号")},
        .numberedKey = true,
        // both fields take a scanned label whole
        .fields = {text("周转箱箱号", "周转箱箱号", 60), text("标准箱箱号", "标准箱箱号", 60)},
        .startsEmpty = true,
        .newestFirst = true,
        .finder = D::Finder::CombinedQuery,
        .deleteNameField = s("周转箱箱号"),
        .addClears = kEvery,
        .deleteClears = kEvery,
        .addFocus = s("周转箱箱号"),
        .showFocus = s("周转箱箱号"),
        .enterNext = order({{"周转箱箱号", "标准箱箱号"}}),
        .opColumn = s("扫描人员"),
        .dateColumn = s("扫描时间"),
        .rowCountLabel = s("合计"),
        .hook = D::Hook::Sweep,
    };
    // The warning for field 0 says 周转箱编号 although the field is named 周转箱箱号.
    all.last().fields[0].emptyMessage = s("周转箱编号不能为空，请输入!");

    // The Recheck hook shortens a scanned 箱号 before the save, and 扫描人员 and 时间 are added to every
    // save.
    D recheck{
        .formClass = s("Tfmunitboxcheck"),
        .formName = s("fmunitboxcheck"),
        .caption = s("复检扫描"),
        .table = s("t_boxcheck_t"),
        .listSource = s("t_boxcheck_t"),
        .key = {s("序号")},
        .numberedKey = true,
        .fields = {text("箱号", "箱号", 60), text("产品编码", "产品编码", 55),
                   F{s("数量"), s("数量"), K::Whole, 20, s("数量不能为空，请输入!")}},
        .startsEmpty = true,
        .finder = D::Finder::CombinedQuery,
        .deleteNameField = s("箱号"),
        .addClears = {s("箱号"), s("产品编码")},
        .deleteClears = {s("箱号"), s("产品编码")},
        .addFocus = s("箱号"),
        .showFocus = s("箱号"),
        .enterNext = order({{"箱号", "产品编码"}}),
        .opColumn = s("扫描人员"),
        .dateColumn = s("时间"),
        .hook = D::Hook::Recheck,
    };
    recheck.fields[0].emptyMessage = s("编号不能为空，请输入!");
    // Because 数量 is disabled, hasNumbers does not count it; readWhole still checks any text that
    // reaches save.
    recheck.fields[2].disabled = true;
    recheck.fields[2].fixedText = s("1");
    all << recheck;
    return all;
}
}

const PackDescription::Field* PackDescription::field(const QString& name) const
{
    // A linear search in which the first field with the name wins. The returned pointer points
    // into fields and lives as long as the description does.
    for (const Field& f : fields)
        if (f.name == name)
            return &f;
    return nullptr;
}

bool PackDescription::hasNumbers() const
{
    // Number fields always count, but Whole fields count only when enabled, so the recheck
    // screen's fixed 数量 is not counted.
    for (const Field& f : fields)
        if (f.kind == Kind::Number || (f.kind == Kind::Whole && !f.disabled))
            return true;
    return false;
}

const QList<PackDescription>& PackDescriptions::all()
{
    // Built on the first call only; initialisation of a function-local static runs once, even
    // across threads.
    static const QList<PackDescription> screens = build();
    return screens;
}

const PackDescription* PackDescriptions::byFormClass(const QString& formClass)
{
    // Returns nullptr for an unknown form class.
    for (const PackDescription& d : all())
        if (d.formClass == formClass)
            return &d;
    return nullptr;
}

QString BoxLabel::prefix()
{
    // This is compared against the eight characters starting at offset 3 of a scanned label.
    return QStringLiteral("69270431");
}

std::optional<QString> BoxLabel::shortForm(const QString& scanned)
{
    const QString t = scanned.trimmed();
    // Texts shorter than MinLength, or without the prefix at offset 3, give nothing.
    if (t.size() < MinLength || t.mid(3, 8) != prefix())
        return std::nullopt;
    // The result is eight characters from offset 16, a dash, then four from offset 24, so a full
    // 28-character label yields a 13-character short form.
    return t.mid(16, 8) + QLatin1Char('-') + t.mid(24, 4);
}

std::optional<QString> BoxLabel::stored(const QString& typed)
{
    const QString t = typed.trimmed();
    // Texts of up to 25 characters are kept as typed, so a 13-character short form passes through
    // unchanged. Longer texts must parse as a full label.
    if (t.size() <= 25)
        return t;
    return shortForm(t);
}
