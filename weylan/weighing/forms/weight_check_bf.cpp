/*
 * Builds the weighing screen and runs its creation and first showing. The constructor builds the
 * form. In working mode it then wires the buttons, the list filters, the grid menu and the ticket,
 * photo, print, look-up, announcement and lane commands, and finally runs FormCreate, which loads
 * the workflow state, lists, options and rights, opens the scale ports and applies the layout. In
 * design mode only 退出 is wired and nothing else runs. FormShow runs once, on the first
 * non-spontaneous show, and resets the lane state, starts a new ticket and opens the device ports.
 * Most steps run under Msg::guard, so a failing step is reported and the sequence goes on.
 */
#include "weylan/weighing/forms/weight_check_bf.h"
#include "weylan/weighing/forms/lanepanel.h"
#include "weylan/weighing/forms/screenlayout.h"

#include "platform/base/apppaths.h"
#include "platform/base/clock.h"
#include "platform/db/dberror.h"
#include "platform/ini/inifile.h"
#include "platform/base/msg.h"
#include "weylan/core/dmpas.h"
#include "weylan/core/mdpublic.h"
#include "weylan/core/unitdm.h"
#include "weylan/weighing/forms/lookupfields.h"
#include "weylan/lane/laneclock.h"
#include "weylan/weighing/forms/photopanel.h"
#include "weylan/weighing/forms/scaledisplays.h"
#include "weylan/weighing/forms/ticketlistpanel.h"
#include "weylan/weighing/forms/ticketpanel.h"
#include "weylan/weighing/forms/weighingflow.h"
#include "weylan/weighing/weighingoptions.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>

namespace {
// Every option, rights and voice read goes through this. With no DM each guarded step throws and
// fails on its own, and the steps after it still run.
Dataset& readQuery()
{
    if (!DM)
        throw DatasetError(QStringLiteral("数据库连接未打开"));
    return DM->adqRead;
}

// The hourglass while the screen is being created.
class WaitCursor {
public:
    // The override cursor is set only under a QApplication; under a bare QCoreApplication nothing
    // is pushed.
    WaitCursor()
    {
        if (qobject_cast<QApplication*>(QCoreApplication::instance()))
            QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~WaitCursor() { restore(); }
    // Pops the override at most once: FormCreate calls it early, and the destructor's second call
    // finds m_on false and does nothing.
    void restore()
    {
        if (m_on && qobject_cast<QApplication*>(QCoreApplication::instance()))
            QApplication::restoreOverrideCursor();
        m_on = false;
    }

private:
    bool m_on = true;
};

}

// Throws like readQuery when DM is null, so callers need no null check of their own.
DbConnection& Tfmweight_check_bf::mainConnection() const
{
    if (!DM)
        throw DatasetError(QStringLiteral("数据库连接未打开"));
    return DM->mainConnect;
}

Tfmweight_check_bf::Tfmweight_check_bf(WeighingDevices& devices, QWidget* parent)
    : Tfmweight_check_bf(devices, parent, Mode::Working)
{
}

Tfmweight_check_bf::Tfmweight_check_bf(WeighingDevices& devices, QWidget* parent, Mode mode)
    : QDialog(parent),
      m_devices(devices),
      m_design(mode == Mode::Design)
{
    buildForm();
    // Design mode stops here: 退出 only asks the designer to close, and no timer, shortcut, query or
    // port is set up.
    if (m_design) {
        connect(m_ui.ToolButton1, &QAbstractButton::clicked, this, &Tfmweight_check_bf::exitRequested);
        return;
    }

    connect(m_timer2, &QTimer::timeout, this, [this] { Timer2Timer(); });
    // F5 puts the focus on 取重量.
    auto* f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
    connect(f5, &QShortcut::activated, this, [this] {
        m_ui.rb_qzl->setFocus();
    });
    onClick("ToolButton1", [this] { close(); });
    onClick("ToolButton5", [this] { ToolButton5Click(); });
    onClick("ToolButton11", [this] { ToolButton11Click(); });
    onClick("ToolButton12", [this] { ToolButton12Click(); });
    onClick("ToolButton14", [this] { ToolButton14Click(); });
    onClick("ToolButton21", [this] { ToolButton21Click(); });
    // rb_zklb runs the same sequence as 筛选.
    onClick("rb_zklb", [this] { ToolButton12Click(); });
    const struct {
        const char* button;
        TicketList::Filter filter;
    } filters[] = {{"rb_all", TicketList::Filter::All},       {"rb_one", TicketList::Filter::One},
                   {"rb_two2", TicketList::Filter::Two},      {"rb_xh", TicketList::Filter::BySerial},
                   {"rb_sj", TicketList::Filter::ByTime},     {"rb_ch", TicketList::Filter::ByPlate}};
    // Each filter is captured by value, so every button opens the list with its own filter.
    for (const auto& f : filters)
        onClick(f.button, [this, filter = f.filter] { m_list->openFiltered(filter); });
    onClick("chk_px", [this] { m_list->reapplySortOrder(); });
    QTableView* grid = m_list->grid();
    // The grid's request position is relative to its viewport, hence the mapping through
    // viewport() before the pop-up.
    connect(grid, &QWidget::customContextMenuRequested, this,
            [this, grid](const QPoint& pos) { m_popupMenu1->popup(grid->viewport()->mapToGlobal(pos)); });
    wireTicketCommands();
    wirePhotoCommands();
    wirePrintCommands();
    wireLookups();
    setupAnnouncements();
    setupLane();

    // Runs last, after every command is wired. FormCreate dereferences m_lanePanel and m_list
    // without checks.
    FormCreate();
}

Tfmweight_check_bf::~Tfmweight_check_bf()
{
    // When m_closing is set, FormClose has already stopped the ports during done().
    if (!m_closing)
        stopPorts();
    if (m_lanePanel)
        m_lanePanel->closed();
    // the flow watches the ticket's controls through the ticket panel, which goes before them
    delete m_flow;
}

// ---------------------------------------------------------------- creation

void Tfmweight_check_bf::FormCreate()
{
    // The hourglass stays up until wait.restore() below, or until an exception leaves FormCreate.
    WaitCursor wait;
    // 1. the ticket workflow starts afresh (the scale side clears its receive states when it
    //    opens the ports)
    m_state.TakeState = TakeStep::Created;
    m_state.WeighingPhase = WeighPhase::First;
    // 2. scale-choice menus
    assignScaleMenus();
    // 3. today's tickets, newest first
    RefreshTodayList();
    // 4. hidden date and time
    Timer2Timer();
    // 5. port settings, look-up lists, scale ports
    Msg::guard([] {
        if (dmFrm)
            dmFrm->LoadPortConfig();
    });
    Msg::guard([this] { FillLookupCombos(); });
    // a port that cannot be opened is reported and the creation goes on
    Msg::guard([this] { m_scales->open(); });
    // 6. plate prefixes and shifts
    fillPrefixAndShiftLists();
    // 7. the operator
    m_ticket->ui().operatorName->setText(CurOpName);
    // 8. options
    loadOptions();
    // The automatic weighing options are read after loadOptions, so they are loaded with the
    // station's options already in place.
    m_lanePanel->loadAutoWeighing();
    // 9. rights
    Msg::guard([this] { applyCreationRights(); });
    // 10. layout, units, displays
    Msg::guard([this] { ApplyLayout(); });
    // The cursor is restored before the unit and display changes, which do no database work.
    wait.restore();
    m_ticket->showUnit(m_state.WeightUnitText);
    // A one-scale station hides the second scale display; any other setup keeps both.
    if (scaleSetupOf(ScaleMode) == ScaleSetup::OneScale)
        m_scales->hideSecond();
    m_panel4->hide();

    m_timer2->start();
    m_timer3->start();
}

// Two scales give the gross, tare and 取重量 controls their own menus; one scale gives all three the
// shared pm_k. Any other setup leaves the map untouched, so popupMenuOf then returns nullptr.
void Tfmweight_check_bf::assignScaleMenus()
{
    QWidget* gross = m_ticket->ui().grossCaption;
    QWidget* tare = m_ticket->ui().tareCaption;
    QWidget* take = m_ui.rb_qzl;
    const ScaleSetup setup = scaleSetupOf(ScaleMode);
    if (setup == ScaleSetup::TwoScales) {
        m_popupMenus[gross] = m_pmMz;
        m_popupMenus[tare] = m_pmPz;
        m_popupMenus[take] = m_pmQz;
    } else if (setup == ScaleSetup::OneScale) {
        m_popupMenus[gross] = m_pmK;
        m_popupMenus[tare] = m_pmK;
        m_popupMenus[take] = m_pmK;
    }
}

void Tfmweight_check_bf::RefreshTodayList()
{
    m_list->openToday();
}

QLineEdit* Tfmweight_check_bf::Edit14() const
{
    return m_scales->display(ScaleNo::One);
}

QLineEdit* Tfmweight_check_bf::Edit17() const
{
    return m_scales->display(ScaleNo::Two);
}

DatasetModel* Tfmweight_check_bf::gridModel() const
{
    return m_list->model();
}

void Tfmweight_check_bf::fillPrefixAndShiftLists()
{
    const struct {
        QComboBox* box;
        const char* sql;
        const char* field;
    } lists[] = {
        {m_ticket->ui().plate, "select 省市简称 from Dict_SSJC order by 省市名称", "省市简称"},
        {m_ticket->ui().shift, "select cBanCi from Dict_BanCi order by cID", "cBanCi"},
    };
    // The province prefixes fill the plate box and the shifts fill the shift box, each from its
    // own dictionary query.
    for (const auto& l : lists)
        LookupFields::fillList(l.box, QString::fromUtf8(l.sql), QString::fromUtf8(l.field), false);
}

void Tfmweight_check_bf::loadOptions()
{
    // Each option on its own: a failing read is shown and leaves that value as it was.
    auto option = [](const char* code, const std::function<void(const QString&, bool)>& use) {
        Msg::guard([&] {
            const std::optional<QString> stored = WeighingOptions::read(readQuery(), QString::fromLatin1(code));
            use(WeighingOptions::effective(QString::fromLatin1(code), stored), stored.has_value());
        });
    };
    WeighingState& s = m_state;
    // Only "1" selects kg; any other value, including the default, gives 吨.
    option("0403", [&](const QString& v, bool) { s.WeightUnitText = v == QLatin1String("1") ? QStringLiteral("kg") : QStringLiteral("吨"); });
    option("0404", [&](const QString& v, bool) { s.WeightDecimals = v; });
    option("0410", [&](const QString& v, bool) { s.SettlementMethod = v; });
    option("0413", [&](const QString& v, bool) { s.AmountDecimals = v; });
    Msg::guard([&] {
        // an empty price is a price of 0
        const std::optional<QString> stored = WeighingOptions::read(readQuery(), QStringLiteral("6001"));
        // A stored but blank price becomes "0". An absent one takes the effective default instead,
        // e.g. "  " gives "0" while no row gives effective("6001", nullopt).
        s.PricePerUnit = stored && stored->trimmed().isEmpty() ? QStringLiteral("0")
                                                                : WeighingOptions::effective(QStringLiteral("6001"), stored);
    });
    option("6002", [&](const QString& v, bool) { s.MinimumAmount = v; });
    option("0406", [&](const QString& v, bool) { s.WeighingMode = weighModeOf(v); });
    // The keep option is normalised to two values: "1" stays "1" and anything else becomes "2".
    option("0409", [&](const QString& v, bool) { s.KeepFields = v == QLatin1String("1") ? QStringLiteral("1") : QStringLiteral("2"); });
    option("5101", [&](const QString& v, bool) { s.StartWeight = v; });
    option("5102", [&](const QString& v, bool) { s.SettleDelay = v; });
    option("5105", [&](const QString& v, bool) { s.ScaleWorkMode = workModeOf(v); });
    option("5106", [&](const QString& v, bool) { s.MnemonicInput = v; });
    option("0302", [&](const QString& v, bool) { s.CustomerName = v; });
    // The template name is a file under Report/ with the .rmf extension, e.g. "bd" gives
    // Report/bd.rmf.
    option("0401", [&](const QString& v, bool) { s.TicketTemplate = AppPaths::file(QStringLiteral("Report/") + v + QStringLiteral(".rmf")); });
    option("5110", [&](const QString& v, bool) {
        m_ticket->ui().printAfterSave->setChecked(v == QLatin1String("1"));
    });
}

// Right 101 lets the operator type gross and tare, and right 104 the price. Without a right the
// field is read-only.
void Tfmweight_check_bf::applyCreationRights()
{
    Dataset& d = readQuery();
    const bool typeWeights = HasFunctionRight(d, QStringLiteral("101"), CurOpNo);
    const TicketPanel::Controls& c = m_ticket->ui();
    c.gross->setReadOnly(!typeWeights);
    c.tare->setReadOnly(!typeWeights);
    const bool editPrice = HasFunctionRight(d, QStringLiteral("104"), CurOpNo);
    c.price->setReadOnly(!editPrice);
}

void Tfmweight_check_bf::ApplyLayout()
{
    Layout::ApplyScreenLayout(this, ScaleMode);
}

// Run at creation and on every timer2 tick, so the hidden pickers follow the clock.
void Tfmweight_check_bf::Timer2Timer()
{
    m_datePicker->setDate(Clock::today());
    m_timePicker->setTime(Clock::now().time());
}

// ---------------------------------------------------------------- showing

void Tfmweight_check_bf::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Spontaneous shows (a window restored by the system) and design mode never trigger FormShow,
    // and m_shownOnce limits it to the first show.
    if (!m_shownOnce && !e->spontaneous() && !m_design) {
        m_shownOnce = true;
        FormShow();
    }
}

void Tfmweight_check_bf::FormShow()
{
    // 1. lane devices
    m_state.BarrierState1 = BarrierState::Unmoved;
    m_state.BarrierState2 = BarrierState::Unmoved;
    m_state.CurrentScaleNo = ScaleNo::None;
    m_state.InfraredState1 = InfraredState::Valid;
    m_state.InfraredState2 = InfraredState::Valid;
    // 2. a new ticket
    Msg::guard([this] { ToolButton5Click(); });
    // 3. device switches of this station
    loadDeviceSwitches();
    // 4. card readers and control boxes
    Msg::guard([this] { m_devices.openDevicePorts(); });
    // 5. voice prompts
    loadVoiceTexts();
    // the lane: device log, switches, ports, infrared, barriers, automatic weighing re-armed
    m_lanePanel->shown();
    // 6. photo pages, device timer
    m_photos->hidePageButtons();
    // The device timer starts only after the ports and the lane are up.
    m_timer4->start();
}

void Tfmweight_check_bf::loadDeviceSwitches()
{
    // Each switch is read from the [DB] section of LocPara.ini. A missing key gives "0", the off
    // value.
    const TIniFile ini(AppPaths::file(QStringLiteral("LocPara.ini")));
    const QString db = QStringLiteral("DB");
    const QString off = QStringLiteral("0");
    CardReader1On = ini.ReadString(db, QStringLiteral("kh"), off);
    ControlBox1On = ini.ReadString(db, QStringLiteral("kzx1"), off);
    ControlBox2On = ini.ReadString(db, QStringLiteral("kzx2"), off);
    InfraredOn = ini.ReadString(db, QStringLiteral("hw"), off);
    CardReader2On = ini.ReadString(db, QStringLiteral("sx"), off);
    PrintPromptOn = ini.ReadString(db, QStringLiteral("showprint"), off);
}

void Tfmweight_check_bf::loadVoiceTexts()
{
    // Prompts 1 to 5 go into VoiceTexts[1..5]; slot 0 is never written. A prompt with no row keeps
    // its previous text, and a failing query affects only its own prompt.
    for (int n = 1; n <= 5; ++n) {
        Msg::guard([n] {
            Dataset& d = readQuery();
            if (!QueryOpened(d, QStringLiteral("select * from dict_yysz where 语音使用顺序号=?"), {QString::number(n)}))
                return;
            if (!d.isEmpty())
                VoiceTexts[size_t(n)] = d.fieldByName(QStringLiteral("语音文本")).asString();
            d.close();
        });
    }
}

void Tfmweight_check_bf::stopPorts()
{
    // A failure to stop the ports is shown, and the caller goes on.
    Msg::guard([this] { m_devices.stopPorts(); });
}
