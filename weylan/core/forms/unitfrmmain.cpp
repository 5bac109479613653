/*
 * Builds the main MDI window, runs the first login in its constructor, and handles re-login, lock,
 * log-off and closing. Commands are bound to codes through setCommand. ApplyRights enables them
 * from CurRights and renames them from caption rows of t_meun_t. Six status labels show customer,
 * operator, date, version and weekday texts, which resizeEvent refreshes. A permanent label shows
 * disk text. The workflow desktop is a frameless subwindow that keepDesktopMaximized keeps
 * maximized behind the others whenever no other child is maximized.
 */
#include "weylan/core/forms/unitfrmmain.h"

#include "platform/base/apppaths.h"
#include "platform/base/clock.h"
#include "platform/db/dataset.h"
#include "platform/ui/modal.h"
#include "platform/base/msg.h"
#include "weylan/core/forms/about.h"
#include "weylan/core/forms/desk.h"
#include "weylan/core/dmpas.h"
#include "weylan/core/forms/frmworkflow.h"
#include "weylan/core/mdpublic.h"
#include "weylan/core/menurights.h"
#include "weylan/core/forms/sysdatabase.h"
#include "weylan/core/forms/thisoperator.h"
#include "weylan/core/unitdm.h"
#include "weylan/core/forms/unitfrmlogin.h"
#include "weylan/core/forms/unitfrmoperator.h"

#include <QAction>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QStatusBar>
#include <QTimer>
#include <QUrl>

namespace {
void info(const QString& text)
{
    Msg::box(QStringLiteral("提示"), text, Msg::Yes, Msg::Icon::Information);
}

QString weekdayName(const QDate& d)
{
    static const char* names[] = {"星期一", "星期二", "星期三", "星期四", "星期五", "星期六", "星期天"};
    // dayOfWeek gives 1 for Monday to 7 for Sunday, so (d + 6) % 7 maps Monday 1 to 0 and Sunday 7
    // to 13 % 7 = 6, the last name.
    return QString::fromUtf8(names[(d.dayOfWeek() + 6) % 7]);
}

bool databaseOpen()
{
    return DM && DM->mainConnect.connected();
}
}

std::function<bool(const QString&)>& TFrmMain::ShellOpen()
{
    // It is returned by reference, so assigning to it replaces the opener for every later
    // OpenStationFile call.
    static std::function<bool(const QString&)> open = [](const QString& path) {
        return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    };
    return open;
}

void TFrmMain::OpenStationFile(const QString& name, const QString& what)
{
    const QString path = AppPaths::file(name);
    auto say = [](const QString& text) { Msg::box(QStringLiteral("提示"), text, Msg::Ok, Msg::Icon::Information); };
    // A missing file gets its own message before the shell is asked.
    if (!QFileInfo(path).isFile()) {
        say(QStringLiteral("找不到%1“%2”：%3").arg(what, name, path));
        return;
    }
    // A false result from the opener is reported as no program that can open this file type.
    if (!ShellOpen()(path))
        say(QStringLiteral("无法打开%1“%2”：本机没有能打开此类文件的程序。").arg(what, path));
}

TFrmMain::TFrmMain(QWidget* parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("FrmMain"));
    setWindowTitle(QStringLiteral("称重管理系统"));
    m_mdi = new QMdiArea(this);
    m_mdi->setObjectName(QStringLiteral("MdiClient"));
    m_mdi->setBackground(Qt::white);
    setCentralWidget(m_mdi);
    buildMenus();
    buildToolBar();
    buildStatusBar();
    resize(1024, 700);

    setCommand(QStringLiteral("A1"), [this] { ReLogin(); });
    setCommand(QStringLiteral("A2"), [this] { LockStation(); });
    setCommand(QStringLiteral("A3"), [this] { LogOff(); });
    setCommand(QStringLiteral("A5"), [this] { close(); });
    setCommand(QStringLiteral("D1"), [this] { OpenOperatorWindow(); });
    setCommand(QStringLiteral("D5"), [this] { OpenDesktopPicker(); });
    setCommand(QStringLiteral("E2"), [] { OpenStationFile(QStringLiteral("操作手册.chm"), QStringLiteral("帮助文件")); });
    // Both report entries open the same program.
    for (const char* program : {"ReportProgram1", "ReportProgram2"})
        setCommand(QString::fromLatin1(program),
                   [] { OpenStationFile(QStringLiteral("Torvane.exe"), QStringLiteral("报表程序")); });
    // seven entries that do nothing
    for (int i = 1; i <= 7; ++i)
        setCommand(QStringLiteral("Idle%1").arg(i), [] {});
    setCommand(QStringLiteral("E4"), [this] { OpenAbout(); });
    setCommand(QStringLiteral("OwnAccount"), [this] { OpenOwnAccount(); });
    setCommand(QStringLiteral("DatabaseMaintenance"), [this] { OpenDatabaseMaintenance(); });
    // what no menu item shows is listed in 其他功能
    const QString maintenance = QStringLiteral("系统维护");
    // action() must already find these codes, which holds because buildMenus ran above.
    for (const char* code : {"D2", "D6"})
        listCommand(QString::fromLatin1(code), action(QString::fromLatin1(code))->text(), maintenance);
    listCommand(QStringLiteral("OwnAccount"), QStringLiteral("当前用户管理"), maintenance);
    listCommand(QStringLiteral("DatabaseMaintenance"), QStringLiteral("数据库维护"), maintenance);
    listCommand(QStringLiteral("C16"), action(QStringLiteral("C16"))->text(), QStringLiteral("基本信息"));

    // 1. the first login; failing it ends the program
    {
        // The menus, toolbar and status bar must exist before this point, because finish() calls
        // ApplyRights on this window. The dialog is scoped so it is destroyed before construction
        // goes on.
        TFrmLogin login(this);
        Modal::exec(login);
        if (!login.Accepted) {
            // After TerminateApplication the constructor returns at once. m_loginAccepted stays
            // false, so resizeEvent updates no panels.
            TerminateApplication();
            return;
        }
    }
    m_loginAccepted = true;
    // 2. rights
    ApplyRights();
    // 3. the customer name, 4. the status bar and caption
    loadCustomerName();
    setStatusPanel(1, QStringLiteral("操作人员：") + CurOpName);
    setStatusPanel(2, QStringLiteral("日期：") + Clock::dateText());
    setStatusPanel(3, VersionCaption);
    setStatusPanel(0, QStringLiteral("用户:") + CustomerName);
    // the application title, so that the task bar shows it
    setWindowTitle(ApplicationTitleFor(CustomerName));
}

TFrmMain::~TFrmMain() = default;

void TFrmMain::loadCustomerName()
{
    // The default caption stays when no database is open or the query fails.
    CustomerName = DefaultCustomerCaption();
    if (!databaseOpen())
        return;
    Msg::guard([] {
        // When the row with this code is missing, an error box is shown, a fixed name is used and
        // the row is inserted, so the next start finds it.
        if (!QueryOpened(DM->adqRead, QStringLiteral("select * from InforCode where Code=?"), {QStringLiteral("0302")}))
            return;
        if (!DM->adqRead.isEmpty()) {
            CustomerName = DM->adqRead.fieldByName(QStringLiteral("Infor")).asString();
            return;
        }
        Msg::box(QString(), QStringLiteral("用户名称尚未录入！"), Msg::Ok, Msg::Icon::Error);
        CustomerName = QStringLiteral("称重管理系统");
        // a failed insert was shown by the routine; the program goes on with the default name
        static_cast<void>(QueryExecuted(DM->adqedit, QStringLiteral("insert into InforCode(Code,Name,Infor) values(?,?,?)"),
                                        {QStringLiteral("0302"), QStringLiteral("用户名称"), QStringLiteral("称重管理系统")}));
    });
}

void TFrmMain::buildStatusBar()
{
    // panels 0 to 4 share the width 30:20:10:18:20; panel 5 keeps its own width
    static const int stretch[6] = {30, 20, 10, 18, 20, 0};
    for (int i = 0; i < 6; ++i) {
        auto* l = new QLabel(this);
        l->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
        // Panels with stretch get the Ignored policy and can shrink freely; panel 5, with stretch
        // 0, gets a fixed minimum of 170. For example, panel 0 takes about 30/98 of the width
        // shared by panels 0 to 4.
        if (stretch[i])
            l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        else
            l->setMinimumWidth(170);
        statusBar()->addWidget(l, stretch[i]);
        m_panels[i] = l;
    }
    m_diskStatus = new QLabel(this);
    m_diskStatus->setObjectName(QStringLiteral("DiskStatus"));
    m_diskStatus->setStyleSheet(QStringLiteral("QLabel { color: red; }"));
    m_diskStatus->setWordWrap(true);
    m_diskStatus->hide();
    statusBar()->addPermanentWidget(m_diskStatus, 40);
}

void TFrmMain::setDiskStatus(const QString& text)
{
    // Unchanged text returns early. An empty text hides the label, and any other text shows it.
    if (m_diskStatus->text() == text)
        return;
    m_diskStatus->setText(text);
    m_diskStatus->setToolTip(text);
    m_diskStatus->setVisible(!text.isEmpty());
}

QString TFrmMain::diskStatus() const
{
    return m_diskStatus->text();
}

void TFrmMain::setStatusPanel(int index, const QString& text)
{
    // Indexes outside 0 to 5, such as -1 or 6, are ignored.
    if (index < 0 || index >= 6)
        return;
    // a panel is never narrower than its text; beyond that the panels share the width
    QLabel* l = m_panels[index];
    l->setText(text);
    // Panel 5 never drops below 170 pixels. The other panels take their text's width as a minimum,
    // so a long customer name widens panel 0.
    l->setMinimumWidth(qMax(index == 5 ? 170 : 0, l->sizeHint().width()));
}

QString TFrmMain::statusPanel(int index) const
{
    return index >= 0 && index < 6 ? m_panels[index]->text() : QString();
}

void TFrmMain::resizeEvent(QResizeEvent* e)
{
    QMainWindow::resizeEvent(e);
    // Resize events arrive during construction; before the first login succeeds there is nothing
    // to show.
    if (!m_loginAccepted)
        return;
    // After LogOff the operator panel stays blank across resizes. Panel 0 here gets the bare name,
    // without the 用户: prefix set in the constructor.
    setStatusPanel(1, m_loggedOff ? QString() : QStringLiteral("工作人员：") + CurOpName);
    setStatusPanel(2, QStringLiteral("日期：") + Clock::dateText());
    setStatusPanel(3, VersionCaption);
    setStatusPanel(0, CustomerName);
    setWindowTitle(ApplicationTitleFor(CustomerName));
    // The panel shows the date followed by the weekday in brackets, for example "(星期三)".
    setStatusPanel(5, Clock::dateText() + QLatin1Char('(') + weekdayName(Clock::today()) + QLatin1Char(')'));
    keepDesktopMaximized();
}

void TFrmMain::ApplyRights()
{
    // These toolbar buttons follow the enabled state of the menu code paired with them.
    static const std::pair<const char*, const char*> twins[] = {
        {"A2", "tbLock"}, {"A3", "tbLogOff"}, {"B1", "tbWeighing"}, {"B4", "tbRecords"},
        {"B5", "tbReports"}, {"D5", "tbDesktop"}, {"D6", "tbPageSetup"}};
    // A code that names a top menu toggles the whole menu through its action; otherwise the single
    // action is toggled.
    for (const QString& code : RightsControlledCodes()) {
        const bool on = HasMenuRight(CurRights, code);
        if (QMenu* m = topMenu(code))
            m->menuAction()->setEnabled(on);
        else if (QAction* a = action(code))
            a->setEnabled(on);
        for (const auto& [item, button] : twins)
            if (code == QLatin1String(item))
                toolButton(QString::fromLatin1(button))->setEnabled(on);
    }
    // Exit, login and help are enabled whatever the rights, so an operator without rights can
    // still leave or log in again.
    for (const char* b : {"tbExit", "tbLogin", "tbHelp"})
        toolButton(QString::fromLatin1(b))->setEnabled(true);

    // the captions in use, from the catalogue rows
    if (!databaseOpen())
        return;
    Msg::guard([this] {
        for (const QString& code : CaptionCodes()) {
            if (!QueryOpened(DM->adqRead, QStringLiteral("select 现用名称 from t_meun_t where 操作员代码=? and 代码=?"),
                          {QStringLiteral("0000"), code}))
                continue;
            // Only a single matching row with a non-blank caption renames the item. A failed
            // query, zero or several rows, or a blank caption keeps the current text.
            if (DM->adqRead.recordCount() != 1)
                continue;
            const QString caption = DM->adqRead.fieldByName(QStringLiteral("现用名称")).asString().trimmed();
            if (caption.isEmpty())
                continue;
            if (QMenu* m = topMenu(code))
                m->setTitle(caption);
            else if (QAction* a = action(code))
                a->setText(caption);
        }
    });
}

int TFrmMain::childCount() const
{
    return int(m_mdi->subWindowList().size());
}

void TFrmMain::addChildWindow(QWidget* w)
{
    QMdiSubWindow* sub = m_mdi->addSubWindow(w);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    // Both a state change and destruction trigger the check. The zero-delay timer runs it after Qt
    // has finished updating the subwindow list and states.
    connect(sub, &QMdiSubWindow::windowStateChanged, this, [this] {
        QTimer::singleShot(0, this, [this] { keepDesktopMaximized(); });
    });
    connect(sub, &QObject::destroyed, this, [this] {
        QTimer::singleShot(0, this, [this] { keepDesktopMaximized(); });
    });
    sub->show();
}

void TFrmMain::CreateDesktop()
{
    m_desktop = new TFrmWorkFlow();
    QMdiSubWindow* sub = m_mdi->addSubWindow(m_desktop, Qt::FramelessWindowHint);
    sub->setObjectName(QStringLiteral("FrmWorkFlowFrame"));
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->showMaximized();
    // The picture is loaded after the subwindow is shown maximized.
    m_desktop->LoadChosenPicture();
}

void TFrmMain::keepDesktopMaximized()
{
    if (!m_desktop)
        return;
    auto* own = qobject_cast<QMdiSubWindow*>(m_desktop->parentWidget());
    if (!own)
        return;
    // Any maximized child takes precedence. Only when none is maximized is the desktop maximized
    // and lowered behind the others.
    for (QMdiSubWindow* s : m_mdi->subWindowList())
        if (s->isMaximized())
            return;
    // Updates are turned off so the maximize and lower appear as one step.
    setUpdatesEnabled(false);
    own->showMaximized();
    own->lower();
    setUpdatesEnabled(true);
}

void TFrmMain::reloginLoop()
{
    // LoginMode "2" skips the closing notice on a third failure. LoginOk is cleared so the loop
    // keeps showing the dialog, including after 结束, until a login succeeds.
    LoginMode = QStringLiteral("2");
    LoginOk = false;
    while (!LoginOk) {
        TFrmLogin login(this);
        Modal::exec(login);
    }
    m_loggedOff = false;
    ApplyRights();
}

void TFrmMain::ReLogin()
{
    // Two or more subwindows means a window besides the desktop is open.
    if (childCount() >= 2) {
        info(QStringLiteral("对不起，请您先关闭所有子窗口！"));
        return;
    }
    reloginLoop();
}

void TFrmMain::LockStation()
{
    // Lock skips the open-window check, so it works while child windows stay open.
    reloginLoop();
}

void TFrmMain::LogOff()
{
    if (childCount() >= 2) {
        info(QStringLiteral("对不起，请您先关闭所有子窗口！"));
        return;
    }
    // Menus B, C and D and these toolbar buttons stay disabled until a login calls ApplyRights.
    for (const char* m : {"B", "C", "D"})
        topMenu(QString::fromLatin1(m))->menuAction()->setEnabled(false);
    for (const char* b : {"tbWeighing", "tbRecords", "tbReports", "tbPageSetup"})
        toolButton(QString::fromLatin1(b))->setEnabled(false);
    // nobody works at the station until the next login
    m_loggedOff = true;
    setStatusPanel(1, QString());
}

void TFrmMain::closeEvent(QCloseEvent* e)
{
    // ok starts false, so any path that does not end in a Yes answer keeps the window open.
    bool ok = false;
    Msg::guard([&] {
        if (childCount() >= 2) {
            Msg::box(QStringLiteral("提示"), QStringLiteral("还有子窗口没有关闭，请关闭所有子窗口!"), Msg::Ok,
                     Msg::Icon::Information);
            return;
        }
        ok = Msg::box(QStringLiteral("提示"), QStringLiteral("您确定退出系统吗？"), Msg::Yes | Msg::No,
                      Msg::Icon::Question) == Msg::Yes;
    });
    if (ok)
        e->accept();
    else
        e->ignore();
}

void TFrmMain::OpenOperatorWindow()
{
    // The subwindow is created with WA_DeleteOnClose, so closing it deletes the operator window.
    addChildWindow(new TFrmOperator());
}

void TFrmMain::OpenDesktopPicker()
{
    Tfmdesk f(this, m_desktop);
    Modal::exec(f);
}

void TFrmMain::OpenAbout()
{
    TFm_about f(this);
    Modal::exec(f);
}

void TFrmMain::OpenOwnAccount()
{
    TfrmThisOperator f(this);
    Modal::exec(f);
    // CurOpName is read again after the dialog closes and written to panel 1.
    setStatusPanel(1, QStringLiteral("工作人员：") + CurOpName);
}

void TFrmMain::OpenDatabaseMaintenance()
{
    TfmSysDataBase f(this);
    Modal::exec(f);
}
