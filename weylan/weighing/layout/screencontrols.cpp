/*
 * Lists every control of the weighing screen that a layout may touch, with its kind and display
 * name, and answers per-kind questions about which properties and stores apply. build() assembles
 * the list in screen component order: the tool bar, both scales' weight controls, command buttons,
 * each ticket field's controls, then the operator, plan, image, list and hint controls.
 * weighingScreenControls() caches the list and screenControl() builds a name index over it, each
 * on its first call.
 */
#include "weylan/weighing/layout/screencontrols.h"

#include "weylan/weighing/ticketfieldtable.h"

#include <QHash>

namespace Layout {
std::span<const ToolButton> toolBar()
{
    // A function-local static array, so the returned span stays valid for the whole program.
    static const ToolButton buttons[] = {
        {"ToolButton1", "退出"},        {"ToolButton9", "打印"},       {"ToolButton19", "磅单设置"},
        {"ToolButton15", "预览"},       {"ToolButton3", "存皮"},       {"ToolButton21", "皮重查询设置"},
        {"ToolButton7", "保存单件重量"}, {"ToolButton11", "查找"},      {"ToolButton12", "筛选"},
        {"ToolButton5", "新增(取消)"},  {"ToolButton6", "删除"},       {"ToolButton8", "保存"},
        {"ToolButton14", "大屏"},       {"ToolButton20", "打开视频"},  {"ToolButton22", "图像浏览"},
    };
    return buttons;
}

namespace {
QList<ScreenControl> build()
{
    QList<ScreenControl> l;
    auto add = [&l](const QString& name, Kind kind, const QString& mc) { l.append({name, kind, mc}); };
    // The literals are UTF-8 text, so every name and caption goes through fromUtf8.
    auto u = [](const char* s) { return QString::fromUtf8(s); };
    for (const ToolButton& t : toolBar())
        add(u(t.name), Kind::ToolButton, u(t.caption));
    // Both scales share captions prefixed "1#" or "2#"; only the component names differ, e.g.
    // Edit14 for scale 1 and Edit17 for scale 2.
    for (int scale = 1; scale <= 2; ++scale) {
        const bool one = scale == 1;
        const QString n = QString::number(scale) + QStringLiteral("#");
        add(one ? u("suiPanel7") : u("suiPanel13"), Kind::Panel, n + u("重量信息"));
        add(one ? u("lb_scale1") : u("lb_scale2"), Kind::Label, n + u("秤号"));
        add(one ? u("Image4") : u("Image5"), Kind::Image, n + u("取重标记"));
        add(one ? u("Edit14") : u("Edit17"), Kind::Edit, n + u("重量显示"));
        add(one ? u("lb_dw1") : u("lb_dw2"), Kind::Label, n + u("重量单位"));
        add(one ? u("Image") : u("Image2"), Kind::Image, n + u("信号灯1"));
        add(one ? u("Image1") : u("Image3"), Kind::Image, n + u("信号灯2"));
    }
    const struct {
        const char* name;
        const char* caption;
    } buttons[] = {
        {"rb_tq", "提取"},    {"rb_qzl", "取重量"}, {"rb_qr", "确认"},   {"rb_qx", "取消"},
        {"rb_zklb", "展开列表"}, {"sb_tqg", "抬1#杆"}, {"sb_thg", "抬2#杆"}, {"sb_lqg", "落1#杆"},
        {"sb_lhg", "落2#杆"},
    };
    for (const auto& b : buttons)
        add(u(b.name), Kind::Button, u(b.caption));
    add(u("me_mx"), Kind::RichEdit, u("设备记录"));
    add(u("suiPanel2"), Kind::Panel, u("信息处理"));
    // Each ticket field adds its label and its edit or combo box, and a button and a unit label
    // only when the field has them. The caption suffixes 标签, 按钮 and 单位 tell these apart from the
    // field's own caption.
    for (const TicketFieldTable::Field& f : TicketFieldTable::fields()) {
        const QString caption = u(f.caption);
        add(f.label(), Kind::Label, caption + u("标签"));
        add(f.control(), f.combo ? Kind::ComboBox : Kind::Edit, caption);
        if (f.button)
            add(u(f.button), Kind::Button, caption + u("按钮"));
        if (f.unit)
            add(f.unitLabel(), Kind::Label, caption + u("单位"));
    }
    add(u("lb_czy"), Kind::Label, u("操作员标签"));
    add(u("Edit39"), Kind::Edit, u("操作员"));
    add(u("CheckBox1"), Kind::CheckBox, u("每车称重都去皮"));
    add(u("chk_print"), Kind::CheckBox, u("是否打印"));
    add(u("Edit41"), Kind::Edit, u("流水号"));
    add(u("lb_xh"), Kind::Label, u("序号标签"));
    add(u("Edit42"), Kind::Edit, u("序号"));
    add(u("suiPanel3"), Kind::Panel, u("计划单信息"));
    const struct {
        const char* name;
        const char* caption;
    } plan[] = {
        {"ed_jhdh", "计划单号"}, {"ed_rwh", "任务号"}, {"ed_jhsl", "计划数量"},
        {"ed_ywc", "已完成"},    {"ed_jwc", "将完成"}, {"ed_sy", "剩余"},
    };
    for (const auto& f : plan) {
        // The label's name is the edit's name prefixed with lb_, e.g. lb_ed_jhdh for ed_jhdh.
        add(u("lb_") + u(f.name), Kind::Label, u("计划") + u(f.caption) + u("标签"));
        add(u(f.name), Kind::Edit, u("计划") + u(f.caption));
    }
    add(u("re_edit"), Kind::RichEdit, u("计划内容"));
    for (int n = 0; n < 2; ++n) {
        const QString which = n == 0 ? u("第1次") : u("第2次");
        add(n == 0 ? u("suiPanel5") : u("suiPanel6"), Kind::Panel, u("图像浏览") + which);
        for (int i = 0; i < 4; ++i)
            add(QStringLiteral("Image%1").arg(6 + n * 4 + i), Kind::Image, which + u("图像") + QString::number(i + 1));
    }
    add(u("Button111"), Kind::Button, u("上一页图像"));
    add(u("Button112"), Kind::Button, u("下一页图像"));
    const struct {
        const char* name;
        const char* caption;
        Kind kind;
    } list[] = {
        {"rb_all", "全部", Kind::RadioButton}, {"rb_one", "一次", Kind::RadioButton},
        {"rb_two2", "二次", Kind::RadioButton}, {"rb_xh", "按序号排序", Kind::RadioButton},
        {"rb_sj", "按时间排序", Kind::RadioButton}, {"rb_ch", "按车号排序", Kind::RadioButton},
        {"chk_px", "升序", Kind::CheckBox},       {"suiDBGrid2", "称重记录列表", Kind::Grid},
    };
    for (const auto& c : list)
        add(u(c.name), c.kind, u(c.caption));
    add(u("suiPanel4"), Kind::Panel, u("提示信息"));
    add(u("lb_ts"), Kind::Label, u("提示文字"));
    add(u("p_sscx"), Kind::Panel, u("车号键盘"));
    return l;
}
}

Publishes publishes(Kind k)
{
    // Every property starts false and each kind turns on only what it has: an Image publishes only
    // transparent, and a ComboBox has neither caption nor readOnly.
    Publishes p;
    switch (k) {
    case Kind::Label:
        p.caption = p.font = p.color = p.transparent = true;
        break;
    case Kind::Edit:
    case Kind::Memo:
    case Kind::RichEdit:
        p.font = p.color = p.readOnly = true;
        break;
    case Kind::ComboBox:
        p.font = p.color = true;
        break;
    case Kind::Button:
    case Kind::ToolButton:
        p.caption = p.font = true;
        break;
    case Kind::CheckBox:
    case Kind::RadioButton:
    case Kind::GroupBox:
    case Kind::Panel:
        p.caption = p.font = p.color = true;
        break;
    case Kind::Image:
        p.transparent = true;
        break;
    case Kind::Grid:
        p.font = p.color = p.readOnly = true;
        break;
    }
    return p;
}

QString kindCategory(Kind k)
{
    switch (k) {
    case Kind::Label: return QStringLiteral("标签");
    case Kind::Edit: return QStringLiteral("编辑框");
    case Kind::ComboBox: return QStringLiteral("下拉框");
    case Kind::Memo: return QStringLiteral("备注框");
    case Kind::RichEdit: return QStringLiteral("文本框");
    case Kind::Button: return QStringLiteral("按钮");
    case Kind::ToolButton: return QStringLiteral("工具按钮");
    case Kind::CheckBox: return QStringLiteral("复选框");
    case Kind::RadioButton: return QStringLiteral("单选框");
    case Kind::GroupBox: return QStringLiteral("分组框");
    case Kind::Panel: return QStringLiteral("面板");
    case Kind::Image: return QStringLiteral("图像");
    case Kind::Grid: return QStringLiteral("表格");
    }
    // Reached only for a value outside the enumerators, which gives an empty category.
    return {};
}

bool tableHandles(Kind k)
{
    return k != Kind::Image && k != Kind::Memo;
}

bool iniHandles(Kind k)
{
    return k != Kind::ToolButton;
}

bool designerDrags(Kind k)
{
    return k != Kind::ToolButton;
}

bool waitsForLayout(const QString& name)
{
    // Exact, case-sensitive names.
    return name == QLatin1String("ToolButton7") || name == QLatin1String("lb_xh") || name == QLatin1String("Edit42");
}

bool seedsCaption(Kind k)
{
    return k == Kind::Label || k == Kind::Button;
}

const QList<ScreenControl>& weighingScreenControls()
{
    // Initialised once on the first call; C++ makes that initialisation thread-safe.
    static const QList<ScreenControl> l = build();
    return l;
}

std::optional<ScreenControl> screenControl(const QString& name)
{
    static const QHash<QString, ScreenControl> byName = [] {
        QHash<QString, ScreenControl> h;
        for (const ScreenControl& c : weighingScreenControls())
            h.insert(c.name, c);
        return h;
    }();
    const auto it = byName.constFind(name);
    if (it == byName.constEnd())
        return std::nullopt;
    // The control is returned by value.
    return *it;
}
}
