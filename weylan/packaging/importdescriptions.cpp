// The seven kinds of file the packaging line loads.
#include "weylan/packaging/textimport.h"

namespace {
using PackImport::Description;
using PackImport::Field;
using PackImport::FieldKind;
using PackImport::Member;

// Filter texts are label|pattern pairs; the text-file kinds offer .txt first, then .csv, then all
// files, while kCsvFiles leaves out .txt.
const QString kTextFiles = QStringLiteral("出货文件(*.txt)|*.txt|出货文件(*.csv)|*.csv|全部文件(*.*)|*.*");
const QString kCsvFiles = QStringLiteral("出货文件(*.csv)|*.csv|全部文件(*.*)|*.*");
// Shared problem-count line for five of the seven kinds; %1 takes the number of bad lines.
// Products and ReturnableBoxes set their own lines.
const QString kLines = QStringLiteral("共有%1行有问题，没有导入任何数据，请查对!");

// Builds a Text field with its width and required flag. The last argument is passed as the field's
// blank text: Products, Pickers and PickerNotes pass space strings, and every other call leaves it
// empty.
Field text(const char* name, int width, bool required, const char* blank = "")
{
    return {QString::fromUtf8(name), FieldKind::Text, width, required, QString::fromUtf8(blank)};
}
// Builds a field of a non-text kind: width 0, always required, and empty blank text.
Field of(const char* name, FieldKind kind)
{
    return {QString::fromUtf8(name), kind, 0, true, QString()};
}

// Fills only the members every kind has. Fields, key, flags and count line are set per kind
// afterwards, and anything left unset keeps Description's defaults.
Description make(Member member, const QString& formClass, const QString& caption, const QString& filter, const QString& table)
{
    Description d;
    d.member = member;
    d.formClass = formClass;
    d.caption = caption;
    d.fileFilter = filter;
    d.table = table;
    return d;
}

// Each kind is built in its own block, so every `m` starts as a fresh Description. The list order
// here is the order description() searches.
QList<Description> all()
{
    QList<Description> d;
    {
        Description m = make(Member::DeliveryNotes, QStringLiteral("TFmoutfile"), QStringLiteral("加载出货信息文件"), kTextFiles,
                      QStringLiteral("t_pd_packing_check_t"));
        m.fields = {text("发货单号", 30, true), text("产品编号", 20, true), of("产品数量", FieldKind::Whole),
                    text("库位", 16, false), of("合计重量", FieldKind::Number), text("箱子型号", 16, false),
                    text("帐号", 20, false)};
        // Delivery notes are keyed by note number and product number together, so one note can
        // carry several products.
        m.key = {QStringLiteral("发货单号"), QStringLiteral("产品编号")};
        m.recordsFile = true;
        m.countLine = kLines;
        d << m;
    }
    {
        Description m = make(Member::Products, QStringLiteral("TFmoutfile_product"), QStringLiteral("加载产品信息文件"), kCsvFiles,
                      QStringLiteral("t_base_pd_t"));
        m.fields = {text("产品编号", 20, true), text("产品名称", 80, true), text("条形码", 50, false, "  "),
                    text("属性", 20, false, "  ")};
        m.key = {QStringLiteral("产品编号")};
        // Products is the only kind that sets updateExisting and dropsQuotes.
        m.updateExisting = true;
        m.dropsQuotes = true;
        m.recordsFile = true;
        m.countLine = QStringLiteral("共有%1条产品信息有问题，请查对!");
        d << m;
    }
    {
        Description m = make(Member::SpecialProducts, QStringLiteral("TFmunitinputfilecscp"), QStringLiteral("加载特殊产品文件"),
                      kTextFiles, QStringLiteral("t_product_list_t"));
        m.fields = {text("产品编号", 20, true), of("开始时间", FieldKind::Date), of("结束时间", FieldKind::Date)};
        m.countLine = kLines;
        d << m;
    }
    {
        Description m = make(Member::Pickers, QStringLiteral("TFmunitinputfile"), QStringLiteral("加载拣货人员文件"), kTextFiles,
                      QStringLiteral("t_agein_emp_t"));
        m.fields = {text("库位", 16, true), text("摆货人编号", 10, false, "   "), text("摆货人姓名", 20, false, "  "),
                    of("起始时间", FieldKind::Date), of("结束时间", FieldKind::Date)};
        m.countLine = kLines;
        d << m;
    }
    {
        Description m = make(Member::Blacklist, QStringLiteral("TFmunitinputfile_hmd"), QStringLiteral("加载黑名单信息文件"), kTextFiles,
                      QStringLiteral("t_black_list_product_t"));
        m.fields = {text("帐号", 20, true), of("起始时间", FieldKind::Date), of("结束时间", FieldKind::Date)};
        m.countLine = kLines;
        d << m;
    }
    {
        Description m = make(Member::ReturnableBoxes, QStringLiteral("TFmunitboxreturnfile"), QStringLiteral("加载周转箱文件"), kCsvFiles,
                      QStringLiteral("t_boxreturn_t"));
        m.fields = {text("周转箱编号", 30, true), of("重量", FieldKind::Number)};
        m.key = {QStringLiteral("周转箱编号")};
        // ReturnableBoxes is the only kind that sets an audit type and remark.
        m.auditType = QStringLiteral("0409");
        m.auditRemark = QStringLiteral("8 ");
        m.recordsFile = true;
        m.countLine = QStringLiteral("共有%1条周转箱信息有问题，请查对!");
        d << m;
    }
    {
        Description m = make(Member::PickerNotes, QStringLiteral("TFmunitinputfile_jhry_fhd"),
                      QStringLiteral("加载捡货人员与发货单的关系信息文件"), kTextFiles, QStringLiteral("t_jhry_chd_t"));
        m.fields = {text("发货单号", 30, true), text("捡货人员", 20, false, "  ")};
        m.countLine = kLines;
        d << m;
    }
    return d;
}
}

const PackImport::Description& PackImport::description(Member m)
{
    // Built once on first call as a function-local static. The references returned therefore stay
    // valid for the rest of the program.
    static const QList<Description> descriptions = all();
    for (const Description& d : descriptions)
        if (d.member == m)
            return d;
    // Each of the seven members has a block in all(), so for them the loop returns before this
    // point.
    Q_UNREACHABLE();
}

QList<PackImport::Member> PackImport::members()
{
    // Lists the same seven members in the same order as all().
    return {Member::DeliveryNotes, Member::Products,        Member::SpecialProducts, Member::Pickers,
            Member::Blacklist,     Member::ReturnableBoxes, Member::PickerNotes};
}
