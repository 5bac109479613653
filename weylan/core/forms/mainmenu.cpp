// The main window's menus, tool bar and command table.
#include "weylan/core/forms/unitfrmmain.h"

#include "platform/base/msg.h"
#include "platform/ui/modal.h"
#include "weylan/core/mdpublic.h"
#include "weylan/core/menurights.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

namespace {
// The code becomes the action's objectName and its key in m_actions and in the command handlers. A
// hidden entry is still built, only invisible.
struct Item {
    const char* code;     // menu code; "-" a separator
    const char* caption;
    Qt::Key shortcut;
    bool hidden;
};
// Key_unknown marks an item without a shortcut, and buildMenus sets a shortcut only when an item's
// key differs from it.
constexpr Qt::Key None = Qt::Key_unknown;

// The code is the key in m_menus, and the name becomes the objectName of both the menu and its
// menu action.
struct TopMenu {
    const char* code;     // "" for the help menu, which has no code
    const char* name;
    const char* caption;
    std::initializer_list<Item> items;
};

// The order here is the order of the menu bar and of each menu, and MenuCodes lists the codes in
// the same order.
const TopMenu kMenus[] = {
    {"A", "A", "[登录]",
     {{"A1", "[登录]", Qt::Key_F7, false}, {"A2", "[锁定]", Qt::Key_F5, false}, {"A3", "[注消]", None, false},
      {"A5", "[退出]", Qt::Key_F8, false}}},
    {"B", "B", "[称重业务]",
     {{"B1", "称重业务", Qt::Key_F2, false}, {"-", "", None, false},
      {"B3", "未完成称重数据查询", Qt::Key_F3, false}, {"B4", "已经完成称重数据查询", None, false},
      {"-", "", None, false}, {"B5", "统计报表查询 ", Qt::Key_F4, false}, {"-", "", None, false},
      {"B7", "计划管理设置", None, false}}},
    {"C", "C", "基本信息",
     {{"C17", "省市简称", None, false}, {"C1", "供货单位信息", None, false}, {"C2", "货运单位信息", None, false},
      {"C3", "代理单位信息", None, false}, {"C4", "收货单位信息", None, false}, {"-", "", None, false},
      {"C6", "货物名称设置", None, false}, {"C7", "业务类别设置", None, false}, {"-", "", None, false},
      {"C9", "货位信息", None, false}, {"C10", "船名信息", None, false}, {"-", "", None, false},
      {"C12", "驾驶员信息", None, false}, {"C13", "发货员信息", None, false}, {"C14", "收货员信息", None, false},
      {"-", "", None, true}, {"C16", "皮重信息设置", None, true}}},
    {"D", "D", "[系统维护(&SY)]",
     {{"D1", "用户及其权限管理", None, false}, {"-", "", None, false},
      {"D2", "串口通迅设置（简单）", None, true}, {"D3", "串口通迅设置（详细）", None, false},
      {"-", "", None, false}, {"D4", "系统参数设置", None, false}, {"-", "", None, false},
      {"D6", "页面设置", None, true}, {"D8", "称重记录界面设置", None, false}, {"-", "", None, false},
      {"D9", "统计报表设置", None, false}, {"-", "", None, false}, {"D5", "桌面背景设置", Qt::Key_F6, false},
      {"-", "", None, false}, {"D11", "语音提示设置", None, false}}},
    {"", "mnuHelp", "[帮助]", {{"E2", "软件帮助", Qt::Key_F1, false}, {"-", "", None, false}, {"E4", "关于", None, false}}},
};

// The command is a menu code. Each button except tbPageSetup goes through clickItem, so it follows
// that item's enabled state and rights.
struct Button {
    const char* name;
    const char* caption;
    const char* hint;
    const char* command; // the menu item it clicks
    bool hidden;
};

const Button kButtons[] = {
    {"tbLogin", "登录", "", "A1", false},
    {"tbExit", "退出(F8)", "退出", "A5", false},
    {"tbLock", "[锁定](F5)", "[锁定/换班]", "A2", false},
    {"tbLogOff", "[注消]", "", "A3", false},
    {"tbWeighing", "称重业务(F2)", "称重记录", "B1", false},
    {"tbRecords", "称重记录查询(F3)", "称重记录查询", "B4", false},
    {"tbReports", "统计报表查询(F4)", "统计报表查询", "B5", false},
    {"tbPageSetup", "页面设置", "", "D6", true},
    {"tbDesktop", "桌面背景设置(F6)", "桌面背景设置", "D5", false},
    {"tbHelp", "软件帮助(F1)", "帮助主题", "E2", false},
};

// The tables hold UTF-8 literals, so fromUtf8 is needed for the Chinese captions to come out
// intact.
QString u(const char* s)
{
    return QString::fromUtf8(s);
}

// The second entries of menu commands, and the command each repeats.
const std::pair<const char*, const char*> kSecondEntries[] = {
    {"PortSetupDetail2", "D3"}, {"Help2", "E2"}, {"OperatorWindow2", "D1"}, {"Weighing2", "B1"},
    {"Weighing3", "B1"}, {"Weighing4", "B1"}, {"FreightFirms2", "C2"}, {"Agents2", "C3"},
    {"Drivers2", "C12"}, {"Shippers2", "C13"}, {"Goods2", "C6"}, {"Plans2", "B7"},
};

}

// This is a linear search over the twelve pairs. For example, "Weighing3" gives "B1". Any name
// that is not a second entry gives an empty string, which callers take to mean "repeats nothing".
QString TFrmMain::RepeatedCommand(const QString& name)
{
    for (const auto& [second, first] : kSecondEntries)
        if (name == QLatin1String(second))
            return QString::fromLatin1(first);
    return QString();
}

// A menu's own code comes first, then its items, with separators skipped. The help menu has an
// empty code, so it adds only E2 and E4. The first menu adds A, A1, A2, A3 and A5.
QStringList TFrmMain::MenuCodes()
{
    QStringList codes;
    for (const TopMenu& m : kMenus) {
        if (*m.code)
            codes << u(m.code);
        for (const Item& i : m.items)
            if (QLatin1String(i.code) != QLatin1String("-"))
                codes << u(i.code);
    }
    return codes;
}

// A fixed list of command names that have no menu item. Every name in kSecondEntries appears in
// it.
QStringList TFrmMain::HiddenCommandNames()
{
    return {
        // own account, second entries of menu commands, database maintenance
        QStringLiteral("OwnAccount"), QStringLiteral("PortSetupDetail2"), QStringLiteral("Help2"),
        QStringLiteral("DatabaseMaintenance"), QStringLiteral("OperatorWindow2"), QStringLiteral("Weighing2"),
        QStringLiteral("Weighing3"), QStringLiteral("Weighing4"), QStringLiteral("FreightFirms2"),
        QStringLiteral("Agents2"), QStringLiteral("Drivers2"), QStringLiteral("Shippers2"), QStringLiteral("Goods2"),
        QStringLiteral("Plans2"),
        // packaging-line screens, named by their forms
        QStringLiteral("Tfmtscpwcsz"), QStringLiteral("Tfmbhrysz"), QStringLiteral("Tfmblackname"),
        QStringLiteral("Tfmunittscpsz"), QStringLiteral("Tfmunittscphmdsz"), QStringLiteral("Tfmunitboxreturn"),
        QStringLiteral("Tfmfhdxx"), QStringLiteral("Tfmunitcpxx"), QStringLiteral("Tfmunitjhryyfhdgx"),
        QStringLiteral("Tfmbzszlsz"), QStringLiteral("Tfmunitsweep"), QStringLiteral("Tfmunitboxcheck"),
        QStringLiteral("TFmoutfile_product"), QStringLiteral("Tfmhgyy"), QStringLiteral("Tfmbhgyy"),
        QStringLiteral("Tfmlhccmxcx"), QStringLiteral("Tfmlhgzl"), QStringLiteral("Tfmlhccl"),
        QStringLiteral("Tfmlhcpccl"),
        // packaging-line tables
        QStringLiteral("ArchiveDeliveryNotes"), QStringLiteral("DeleteMarkedDeliveryNotes"),
        QStringLiteral("ClearDeliveryNotes"), QStringLiteral("ArchiveProducts"), QStringLiteral("ArchiveBoxes"),
        QStringLiteral("ArchiveBoxScans"),
        // the outside report program
        QStringLiteral("ReportProgram1"), QStringLiteral("ReportProgram2"),
        // seven entries that do nothing
        QStringLiteral("Idle1"), QStringLiteral("Idle2"), QStringLiteral("Idle3"), QStringLiteral("Idle4"),
        QStringLiteral("Idle5"), QStringLiteral("Idle6"), QStringLiteral("Idle7"),
    };
}

// Actions are built once from kMenus. Each trigger goes through runCommand, so rights and the
// parent menu's enabled state are checked at click time, not at build time.
void TFrmMain::buildMenus()
{
    // 其他功能: reached by its key, not by a menu item
    auto* more = new QAction(QStringLiteral("其他功能"), this);
    more->setObjectName(QStringLiteral("actCommandList"));
    more->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F12));
    connect(more, &QAction::triggered, this, [this] { Msg::guard([this] { OpenCommandList(); }); });
    // The action is added to the window itself, so its shortcut works even though the action sits
    // in no menu.
    addAction(more);

    for (const TopMenu& m : kMenus) {
        QMenu* menu = menuBar()->addMenu(u(m.caption));
        menu->setObjectName(u(m.name));
        menu->menuAction()->setObjectName(u(m.name));
        // The help menu's empty code keeps it out of m_menus. topMenu never returns it, and
        // itemAvailable skips the parent-menu check for its items.
        if (*m.code)
            m_menus[u(m.code)] = menu;
        for (const Item& i : m.items) {
            if (QLatin1String(i.code) == QLatin1String("-")) {
                QAction* sep = menu->addSeparator();
                // A hidden separator is still added, so the menu's entries keep the table's order.
                sep->setVisible(!i.hidden);
                continue;
            }
            const QString code = u(i.code);
            QAction* a = menu->addAction(u(i.caption));
            a->setObjectName(code);
            if (i.shortcut != None)
                a->setShortcut(QKeySequence(i.shortcut));
            a->setVisible(!i.hidden);
            // The code is captured by value because the lambda outlives this loop iteration.
            connect(a, &QAction::triggered, this, [this, code] { runCommand(code); });
            // Codes are expected to be unique in the table; a duplicate code would overwrite the
            // earlier action in this map.
            m_actions[code] = a;
        }
    }
}

void TFrmMain::buildToolBar()
{
    QToolBar* bar = addToolBar(QStringLiteral("ToolBar1"));
    bar->setObjectName(QStringLiteral("ToolBar1"));
    bar->setMovable(false);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    for (const Button& b : kButtons) {
        QAction* a = bar->addAction(u(b.caption));
        a->setObjectName(u(b.name));
        // An empty hint falls back to the caption, so tbLogin's tooltip is "登录".
        a->setToolTip(*b.hint ? u(b.hint) : u(b.caption));
        a->setVisible(!b.hidden);
        const QString cmd = u(b.command);
        if (QLatin1String(b.name) == QLatin1String("tbPageSetup")) {
            // opens the page setup directly, whatever its menu item says
            connect(a, &QAction::triggered, this, [this, cmd] { run(cmd); });
        } else {
            // clickItem passes throughMenu as false, so these buttons check only their item's own
            // state and still work while the item's top-level menu is disabled.
            connect(a, &QAction::triggered, this, [this, cmd] { clickItem(cmd); });
        }
        m_buttons[u(b.name)] = a;
    }
}

void TFrmMain::setCommand(const QString& name, std::function<void()> handler)
{
    // A later call for the same name replaces the handler. An empty function counts as no handler
    // in hasCommand and in run.
    m_commands[name] = std::move(handler);
}

bool TFrmMain::hasCommand(const QString& name) const
{
    auto it = m_commands.find(name);
    return it != m_commands.end() && bool(it->second);
}

QAction* TFrmMain::action(const QString& code) const
{
    auto it = m_actions.find(code);
    return it == m_actions.end() ? nullptr : it->second;
}

QAction* TFrmMain::toolButton(const QString& name) const
{
    auto it = m_buttons.find(name);
    return it == m_buttons.end() ? nullptr : it->second;
}

QMenu* TFrmMain::topMenu(const QString& code) const
{
    auto it = m_menus.find(code);
    return it == m_menus.end() ? nullptr : it->second;
}

bool TFrmMain::itemAvailable(const QString& code, bool throughMenu) const
{
    QAction* a = action(code);
    if (!a)
        return true; // a command without a menu item
    // Qt disables an action while it is hidden: a hidden item is available as its rights say
    const bool enabled = a->isVisible() ? a->isEnabled()
                                        : !RightsControlledCodes().contains(code) || HasMenuRight(CurRights, code);
    if (!enabled)
        return false;
    if (!throughMenu)
        return true;
    for (const auto& [top, menu] : m_menus) {
        if (menu->actions().contains(a))
            return menu->menuAction()->isEnabled();
    }
    return true;
}

bool TFrmMain::commandAllowed(const QString& name) const
{
    // A second entry takes the rights of the command it repeats, reached through that command's
    // menu; "Drivers2" checks C12 and menu C. A menu code is checked for itself. Any other name,
    // such as OwnAccount or a packaging-line screen, is allowed only while menu D is enabled, and
    // never if menu D was not built.
    const QString first = RepeatedCommand(name);
    if (!first.isEmpty())
        return itemAvailable(first, true);
    if (action(name))
        return itemAvailable(name, true);
    QMenu* maintenance = topMenu(QStringLiteral("D"));
    return maintenance && maintenance->menuAction()->isEnabled();
}

bool TFrmMain::runCommand(const QString& name)
{
    // run is not called when the command is not allowed, and the refusal gives false without any
    // message.
    return commandAllowed(name) && run(name);
}

void TFrmMain::listCommand(const QString& name, const QString& caption, const QString& group)
{
    // An existing name is overwritten in place and keeps its position in the list; a new name goes
    // to the end.
    for (TfmCommandList::Entry& e : m_listed) {
        if (e.name == name) {
            e = {name, caption, group};
            return;
        }
    }
    m_listed.append({name, caption, group});
}

void TFrmMain::OpenCommandList()
{
    QString chosen;
    {
        // The list is given commandAllowed so it can test each entry. The inner scope destroys the
        // dialog before the chosen command runs. An empty choice runs nothing.
        TfmCommandList list(m_listed, [this](const QString& name) { return commandAllowed(name); }, this);
        Modal::exec(list);
        chosen = list.chosen();
    }
    if (!chosen.isEmpty())
        runCommand(chosen);
}

QString TFrmMain::StartCommandArgument(const QStringList& arguments)
{
    // Starts at 1 to skip the program name and returns the first match. It accepts both "--command
    // X" and "--command=X". For "--command= Goods2 ", mid(10) gives " Goods2 ", which trims to
    // "Goods2". A "--command" with nothing after it gives an empty string.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments.at(i);
        if (a == QLatin1String("--command"))
            return i + 1 < arguments.size() ? arguments.at(i + 1).trimmed() : QString();
        if (a.startsWith(QLatin1String("--command=")))
            return a.mid(10).trimmed();
    }
    return {};
}

bool TFrmMain::RunStartCommand(const QString& nameOrCaption)
{
    const QString wanted = nameOrCaption.trimmed();
    const TfmCommandList::Entry* found = nullptr;
    // A name matches regardless of case, while a caption must match exactly. The loop does not
    // stop at the first hit, so the last matching entry wins. found points into m_listed, which
    // nothing changes before it is used.
    for (const TfmCommandList::Entry& e : m_listed)
        if (e.name.compare(wanted, Qt::CaseInsensitive) == 0 || e.caption == wanted)
            found = &e;
    if (!found) {
        Msg::box(QStringLiteral("提示"),
                 QStringLiteral("启动参数 --command 指定的功能“%1”不存在；可用的功能见“其他功能”（Ctrl+F12）。")
                     .arg(wanted),
                 Msg::Ok, Msg::Icon::Information);
        return false;
    }
    // Unlike runCommand, this path explains a refusal in a box, because the operator asked for the
    // command by name at start-up.
    if (!commandAllowed(found->name)) {
        Msg::box(QStringLiteral("提示"), QStringLiteral("当前用户没有使用“%1”的权限。").arg(found->caption), Msg::Ok,
                 Msg::Icon::Information);
        return false;
    }
    return run(found->name);
}

bool TFrmMain::clickItem(const QString& name)
{
    return itemAvailable(name, false) && run(name);
}

QString TFrmMain::NotProvidedText(const QString& commandName)
{
    return QStringLiteral("“%1”的画面在本版本中尚未提供。").arg(commandName);
}

QString TFrmMain::commandTitle(const QString& name) const
{
    if (QAction* a = action(name))
        return a->text().remove(QLatin1Char('&')).trimmed();
    if (name == QLatin1String("OwnAccount"))
        return QStringLiteral("当前用户管理");
    if (name == QLatin1String("DatabaseMaintenance"))
        return QStringLiteral("数据库维护");
    // the rest of the commands without a menu item belong to the packaging line
    return QStringLiteral("包装线");
}

bool TFrmMain::run(const QString& name)
{
    // The command's own handler is tried first. A second entry without a handler falls back to the
    // command it repeats, if that one has a handler. Otherwise a box names the missing screen,
    // titled after the repeated command where there is one: "Weighing2" with no handlers shows
    // "称重业务". The method returns true in every case.
    auto it = m_commands.find(name);
    if (it == m_commands.end() || !it->second) {
        const QString first = RepeatedCommand(name);
        if (!first.isEmpty() && hasCommand(first))
            return run(first);
        const QString title = commandTitle(first.isEmpty() ? name : first);
        Msg::guard([&title] {
            Msg::box(QStringLiteral("提示"), NotProvidedText(title), Msg::Ok, Msg::Icon::Information);
        });
        return true;
    }
    // Copying matters because a handler that calls setCommand for its own name would otherwise
    // destroy the function object it is running from.
    const std::function<void()> handler = it->second; // the handler may replace itself
    Msg::guard(handler);
    return true;
}
