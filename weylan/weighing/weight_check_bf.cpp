/*
 * Builds and runs the weighing screen's dialog. Creation loads today's ticket list, the port
 * settings and the options, then opens the scale ports through a hook. The first real show resets
 * the lane state, starts a new ticket and opens the card readers and control boxes. Button
 * handlers run under Msg::guard, so a failure is shown and the screen stays usable. Closing asks
 * first when a ticket is being typed and then stops every port; m_closing makes sure that happens
 * only once.
 */
#include "weylan/weighing/weight_check_bf.h"

#include "platform/base/apppaths.h"
#include "platform/base/clock.h"
#include "platform/db/dberror.h"
#include "platform/ini/inifile.h"
#include "platform/ui/msg.h"
#include "weylan/core/dmpas.h"
#include "weylan/core/mdpublic.h"
#include "weylan/core/unitdm.h"
#include "weylan/weighing/datasetmodel.h"
#include "weylan/weighing/deviceseam.h"
#include "weylan/weighing/ticketreset.h"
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
#include <QRadioButton>
#include <QShortcut>
#include <QTableView>
#include <QTextEdit>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>

namespace {
Dataset& readQuery()
{
    // Without a data module there is no query to use, so callers get a DatasetError; the
    // Msg::guard around them shows it.
    if (!DM)
        throw DatasetError(QStringLiteral("数据库连接未打开"));
    return DM->adqRead;
}

// Runs a device hook under the handler guard: a port that cannot be opened is reported and the
// screen goes on with its next step.
void runHook(const std::function<void(Tfmweight_check_bf&)>& hook, Tfmweight_check_bf& screen)
{
    // An unset hook is skipped without a message, so a screen built without device wiring still
    // opens.
    if (hook)
        Msg::guard([&] { hook(screen); });
}

// The hourglass while the screen is being created.
class WaitCursor {
public:
    WaitCursor()
    {
        // Only a GUI application has a cursor; under a plain QCoreApplication, as in tests,
        // nothing is set.
        if (qobject_cast<QApplication*>(QCoreApplication::instance()))
            QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    // The destructor restores the cursor only if restore() was not already called, so creation
    // that throws still gets its cursor back.
    ~WaitCursor() { restore(); }
    void restore()
    {
        // m_on makes restore() safe to call more than once: each setOverrideCursor is undone
        // exactly once.
        if (m_on && qobject_cast<QApplication*>(QCoreApplication::instance()))
            QApplication::restoreOverrideCursor();
        m_on = false;
    }

private:
    bool m_on = true;
};

// The six weight fields whose write access is set together by the rights checks when a new ticket
// starts.
const char* const kSixWeightFields[] = {"db_maozhong", "db_pizhong", "db_baozhuang", "db_lingkou", "db_jinzhong", "db_jgzl"};
// Labels that show the weight unit; applyUnits skips any name the form does not have.
const char* const kUnitLabels[] = {"dw_maozhong", "dw_jinzhong", "dw_baozhuang", "dw_lingkou", "dw_jgzl", "dw_yangben",
                                   "dw_hwzl", "lb_dw1", "lb_dw2"};
}

// ADOQuery3 is bound to the main connection only when a data module exists; otherwise it gets a
// null connection.
Tfmweight_check_bf::Tfmweight_check_bf(QWidget* parent)
    : QDialog(parent),
      ADOQuery3(DM ? &DM->mainConnect : nullptr, QStringLiteral("ADOQuery3"))
{
    // The form's controls must exist before any control() lookup or connect below.
    buildForm();

    // Timer 2 keeps the hidden date and time pickers current.
    connect(m_timer2, &QTimer::timeout, this, [this] { Timer2Timer(); });
    // F5 moves the keyboard focus to the take-weight button.
    auto* f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
    connect(f5, &QShortcut::activated, this, [this] {
        if (auto* b = control<QPushButton>(QStringLiteral("rb_qzl")))
            b->setFocus();
    });
    // Wires a named button to a handler run under Msg::guard, so an exception becomes a message
    // box. A name the form lacks is skipped.
    auto onClick = [this](const QString& name, auto handler) {
        if (auto* b = control<QAbstractButton>(name))
            connect(b, &QAbstractButton::clicked, this, [handler] { Msg::guard(handler); });
    };
    onClick(QStringLiteral("ToolButton1"), [this] { close(); });
    onClick(QStringLiteral("ToolButton5"), [this] { ToolButton5Click(); });
    onClick(QStringLiteral("ToolButton11"), [] {
        if (WeighingHooks().queryDialog)
            WeighingHooks().queryDialog();
    });
    onClick(QStringLiteral("ToolButton12"), [this] { ToolButton12Click(); });
    onClick(QStringLiteral("ToolButton14"), [this] { ToolButton14Click(); });
    onClick(QStringLiteral("ToolButton21"), [] {
        if (WeighingHooks().storedTareScreen)
            WeighingHooks().storedTareScreen();
    });
    // This radio button reuses the column-list button's click instead of calling its handler
    // directly.
    onClick(QStringLiteral("rb_zklb"), [this] { control<QToolButton>(QStringLiteral("ToolButton12"))->click(); });
    onClick(QStringLiteral("rb_all"), [this] { applyFilter(TicketList::Filter::All); });
    onClick(QStringLiteral("rb_one"), [this] { applyFilter(TicketList::Filter::One); });
    onClick(QStringLiteral("rb_two2"), [this] { applyFilter(TicketList::Filter::Two); });
    onClick(QStringLiteral("rb_xh"), [this] { applyFilter(TicketList::Filter::BySerial); });
    onClick(QStringLiteral("rb_sj"), [this] { applyFilter(TicketList::Filter::ByTime); });
    onClick(QStringLiteral("rb_ch"), [this] { applyFilter(TicketList::Filter::ByPlate); });
    onClick(QStringLiteral("chk_px"), [this] { reapplySortOrder(); });
    // The grid gives the position in viewport coordinates, so it is mapped through the viewport
    // before the menu pops up.
    connect(m_grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { m_popupMenu1->popup(m_grid->viewport()->mapToGlobal(pos)); });

    // Creation runs last, after every signal is connected, so steps it triggers reach their
    // handlers.
    FormCreate();
}

Tfmweight_check_bf::~Tfmweight_check_bf()
{
    // The screen can be destroyed without done(), so ports are stopped here unless the close path
    // already stopped them.
    if (!m_closing)
        stopPorts();
}

// ---------------------------------------------------------------- creation

void Tfmweight_check_bf::FormCreate()
{
    // The wait cursor stays on through the slow database and port steps below.
    WaitCursor wait;
    // 1. the ticket workflow starts afresh (the scale side clears its receive states when it
    //    opens the ports)
    m_state.TakeState = QStringLiteral("3");
    m_state.WeighingPhase = QStringLiteral("1");
    // 2. scale-choice menus
    assignScaleMenus();
    // 3. today's tickets, newest first
    RefreshTodayList();
    // 4. hidden date and time
    Timer2Timer();
    // 5. port settings, look-up lists, scale ports
    Msg::guard([] {
        // A missing port-config module is skipped, and the scale ports are then opened with the
        // settings already loaded.
        if (dmFrm)
            dmFrm->LoadPortConfig();
    });
    Msg::guard([this] { FillLookupCombos(); });
    runHook(WeighingHooks().openScalePorts, *this);
    // 6. plate prefixes and shifts
    fillPrefixAndShiftLists();
    // 7. the operator
    control<QLineEdit>(QStringLiteral("Edit39"))->setText(CurOpName);
    // 8. options
    loadOptions();
    // 9. rights
    Msg::guard([this] { applyCreationRights(); });
    // 10. layout, units, displays
    Msg::guard([this] { ApplyLayout(); });
    // The cursor comes back before the display steps, which do no database work.
    wait.restore();
    applyUnits();
    // With one scale, panel 13 is hidden from the start.
    if (ScaleMode == QLatin1String("1"))
        m_panel13->hide();
    m_panel4->hide();

    m_timer2->start();
    m_timer3->start();
}

void Tfmweight_check_bf::assignScaleMenus()
{
    // The gross, tare and take controls get their right-click menus from this map.
    QWidget* gross = control(QStringLiteral("lb_maozhong"));
    QWidget* tare = control(QStringLiteral("lb_pizhong"));
    QWidget* take = control(QStringLiteral("rb_qzl"));
    // With two scales each control gets its own menu; with one scale all three share m_pmK. Any
    // other mode assigns no menus.
    if (ScaleMode == QLatin1String("2")) {
        m_popupMenus[gross] = m_pmMz;
        m_popupMenus[tare] = m_pmPz;
        m_popupMenus[take] = m_pmQz;
    } else if (ScaleMode == QLatin1String("1")) {
        m_popupMenus[gross] = m_pmK;
        m_popupMenus[tare] = m_pmK;
        m_popupMenus[take] = m_pmK;
    }
}

void Tfmweight_check_bf::RefreshTodayList()
{
    // Today's tickets come from the clock's date text, so the list follows the date the app uses.
    openList(TicketList::today(Clock::dateText()));
}

void Tfmweight_check_bf::openList(const TicketList::Query& q)
{
    // Without a data module the query is not reopened, but the grid model still reloads.
    if (DM)
        TicketList::open(DM->adqRead, DM->qryOpenDs, TicketList::kTable, q);
    m_gridModel->reload();
}

// Fills the plate-prefix and shift combos from their dictionary tables, keeping whatever the user
// had typed.
void Tfmweight_check_bf::fillPrefixAndShiftLists()
{
    const struct {
        const char* combo;
        const char* sql;
        const char* field;
    } lists[] = {
        {"db_biahao", "select 省市简称 from Dict_SSJC order by 省市名称", "省市简称"},
        {"db_banchi", "select cBanCi from Dict_BanCi order by cID", "cBanCi"},
    };
    for (const auto& l : lists) {
        auto* box = control<QComboBox>(QString::fromLatin1(l.combo));
        // The typed text is kept because clear() would drop it; it is written back after the
        // refill.
        const QString kept = box->currentText();
        box->clear();
        // If the dictionary query cannot be opened, the combo stays empty and only the kept text
        // comes back.
        if (Dataset* d = SelectInfo(QString::fromUtf8(l.sql))) {
            // A read error mid-list keeps the rows already added and ends the loop; the dataset is
            // still closed.
            try {
                for (d->first(); !d->eof(); d->next())
                    box->addItem(d->fieldByName(QString::fromUtf8(l.field)).asString());
            } catch (const DbError&) {
            }
            d->close();
        }
        box->setEditText(kept);
    }
}

void Tfmweight_check_bf::loadOptions()
{
    // Each option on its own: a failing read is shown and leaves that value as it was.
    auto option = [](const char* code, const std::function<void(const QString&, bool)>& use) {
        Msg::guard([&] {
            // The stored value may be absent; effective() then gives the option's default, and the
            // flag tells the setter whether a row existed.
            const std::optional<QString> stored = WeighingOptions::read(readQuery(), QString::fromLatin1(code));
            use(WeighingOptions::effective(QString::fromLatin1(code), stored), stored.has_value());
        });
    };
    WeighingState& s = m_state;
    // Only "1" gives kg; any other value, including the default, gives 吨.
    option("0403", [&](const QString& v, bool) { s.WeightUnitText = v == QLatin1String("1") ? QStringLiteral("kg") : QStringLiteral("吨"); });
    option("0404", [&](const QString& v, bool) { s.WeightDecimals = v; });
    option("0410", [&](const QString& v, bool) { s.SettlementMethod = v; });
    option("0413", [&](const QString& v, bool) { s.AmountDecimals = v; });
    Msg::guard([&] {
        // an empty price is a price of 0
        const std::optional<QString> stored = WeighingOptions::read(readQuery(), QStringLiteral("6001"));
        // A stored blank price becomes "0", while a missing row takes the option's default. For
        // example, stored "  " gives "0", and no row gives effective("6001").
        s.PricePerUnit = stored && stored->trimmed().isEmpty() ? QStringLiteral("0")
                                                                : WeighingOptions::effective(QStringLiteral("6001"), stored);
    });
    option("6002", [&](const QString& v, bool) { s.MinimumAmount = v; });
    option("0406", [&](const QString& v, bool) { s.WeighingMode = v; });
    // Any value other than "1" is stored as "2", so the clear rule sees only these two values.
    option("0409", [&](const QString& v, bool) { s.KeepFields = v == QLatin1String("1") ? QStringLiteral("1") : QStringLiteral("2"); });
    option("5101", [&](const QString& v, bool) { s.StartWeight = v; });
    option("5102", [&](const QString& v, bool) { s.SettleDelay = v; });
    option("5105", [&](const QString& v, bool) { s.ScaleWorkMode = v; });
    option("5106", [&](const QString& v, bool) { s.MnemonicInput = v; });
    option("0302", [&](const QString& v, bool) { s.CustomerName = v; });
    // The template is looked up as Report/<value>.rmf under the application's paths.
    option("0401", [&](const QString& v, bool) { s.TicketTemplate = AppPaths::file(QStringLiteral("Report/") + v + QStringLiteral(".rmf")); });
    option("5110", [&](const QString& v, bool) {
        // The print box follows option 5110: checked only for "1".
        control<QCheckBox>(QStringLiteral("chk_print"))->setChecked(v == QLatin1String("1"));
    });
}

void Tfmweight_check_bf::applyCreationRights()
{
    Dataset& d = readQuery();
    // Right 101 lets the operator type gross and tare; without it both fields are read-only. Right
    // 104 does the same for the price.
    const bool typeWeights = HasFunctionRight(d, QStringLiteral("101"), CurOpNo);
    control<QLineEdit>(QStringLiteral("db_maozhong"))->setReadOnly(!typeWeights);
    control<QLineEdit>(QStringLiteral("db_pizhong"))->setReadOnly(!typeWeights);
    const bool editPrice = HasFunctionRight(d, QStringLiteral("104"), CurOpNo);
    control<QLineEdit>(QStringLiteral("db_danjia"))->setReadOnly(!editPrice);
}

void Tfmweight_check_bf::applyUnits()
{
    // The weight unit from option 0403 is copied to every unit label.
    for (const char* name : kUnitLabels)
        if (auto* l = control<QLabel>(QString::fromLatin1(name)))
            l->setText(m_state.WeightUnitText);
}

void Tfmweight_check_bf::FillLookupCombos()
{
    // The look-up lists of the ticket fields are filled by the look-up work of the screen.
}

void Tfmweight_check_bf::ApplyLayout()
{
    // The stored layout is applied here once the layout store exists; until then the screen
    // keeps the default places of its controls.
}

void Tfmweight_check_bf::Timer2Timer()
{
    // Runs at creation and on each timer 2 tick.
    m_datePicker->setDate(Clock::today());
    m_timePicker->setTime(Clock::now().time());
}

// ---------------------------------------------------------------- showing

void Tfmweight_check_bf::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Show handling runs only on the first show the program asks for. Spontaneous shows, such as a
    // restore from minimized, and later shows do not reset the lane state or reopen ports.
    if (!m_shownOnce && !e->spontaneous()) {
        m_shownOnce = true;
        FormShow();
    }
}

void Tfmweight_check_bf::FormShow()
{
    // 1. lane devices
    m_state.BarrierState1 = QStringLiteral("0");
    m_state.BarrierState2 = QStringLiteral("0");
    m_state.CurrentScaleNo = QStringLiteral("0");
    m_state.InfraredState1 = QStringLiteral("1");
    m_state.InfraredState2 = QStringLiteral("1");
    // 2. a new ticket
    Msg::guard([this] { ToolButton5Click(); });
    // 3. automatic weighing armed
    runHook(WeighingHooks().armAutoWeighing, *this);
    // 4. device switches of this station
    loadDeviceSwitches();
    // 5. card readers and control boxes
    runHook(WeighingHooks().openDevicePorts, *this);
    // 6. voice prompts
    loadVoiceTexts();
    // 7. photo pages, device timer
    control(QStringLiteral("Button111"))->hide();
    // The photo-page buttons are hidden, and then timer 4 starts.
    control(QStringLiteral("Button112"))->hide();
    m_timer4->start();
}

void Tfmweight_check_bf::loadDeviceSwitches()
{
    // Each switch comes from the [DB] section of LocPara.ini; a missing key reads as "0", which
    // means off.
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
    // Each prompt is loaded under its own guard, so one failing query does not stop prompts 1 to 5
    // from loading.
    for (int n = 1; n <= 5; ++n) {
        Msg::guard([n] {
            Dataset& d = readQuery();
            // A non-zero result from OpenQuery means the query did not open; the prompt keeps its
            // old text and close is skipped.
            if (OpenQuery(d, QStringLiteral("select * from dict_yysz where 语音使用顺序号=?"), {QString::number(n)}))
                return;
            if (!d.isEmpty())
                VoiceTexts[size_t(n)] = d.fieldByName(QStringLiteral("语音文本")).asString();
            d.close();
        });
    }
}

// ---------------------------------------------------------------- commands

QString Tfmweight_check_bf::fieldText(const QString& name) const
{
    // Reads line edits, combos and text edits. Any other widget, or a name the form does not have,
    // gives an empty string.
    QWidget* w = control(name);
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e->text();
    if (auto* c = qobject_cast<QComboBox*>(w))
        return c->currentText();
    if (auto* t = qobject_cast<QTextEdit*>(w))
        return t->toPlainText();
    return {};
}

void Tfmweight_check_bf::setFieldText(const QString& name, const QString& text)
{
    // Writes mirror fieldText; a widget of any other kind is left unchanged.
    QWidget* w = control(name);
    if (auto* e = qobject_cast<QLineEdit*>(w))
        e->setText(text);
    else if (auto* c = qobject_cast<QComboBox*>(w))
        c->setEditText(text);
    else if (auto* t = qobject_cast<QTextEdit*>(w))
        t->setPlainText(text);
}

void Tfmweight_check_bf::ToolButton5Click()
{
    // 1. clear by the keep option
    for (const QString& f : TicketReset::clearedFields(m_state.KeepFields))
        setFieldText(f, QString());
    for (const QString& f : TicketReset::zeroedFields(m_state.KeepFields))
        setFieldText(f, QStringLiteral("0"));
    // 2. no open ticket
    setFieldText(QStringLiteral("Edit41"), QString());
    setFieldText(QStringLiteral("Edit42"), QString());
    setFieldText(QStringLiteral("db_jhdh"), QString());
    // 3. rights: 101 first, the delete button by 107, then 105 decides the weight fields
    Dataset& d = readQuery();
    auto setWeightsWritable = [this](bool writable) {
        for (const char* f : kSixWeightFields)
            control<QLineEdit>(QString::fromLatin1(f))->setReadOnly(!writable);
    };
    setWeightsWritable(HasFunctionRight(d, QStringLiteral("101"), CurOpNo));
    control(QStringLiteral("ToolButton6"))->setVisible(HasFunctionRight(d, QStringLiteral("107"), CurOpNo));
    // This second call overwrites the result of the 101 check for all six weight fields.
    setWeightsWritable(HasFunctionRight(d, QStringLiteral("105"), CurOpNo));
    // 4. the plate first
    control(QStringLiteral("db_biahao"))->setFocus();
}

void Tfmweight_check_bf::ToolButton12Click()
{
    RefreshTodayList();
    if (WeighingHooks().columnChooser) {
        // The grid reloads only after the column chooser has run, so changed columns appear right
        // away.
        WeighingHooks().columnChooser();
        m_gridModel->reload();
    }
}

void Tfmweight_check_bf::ToolButton14Click()
{
    // Panel 7 toggles, and panel 13 follows it only with two scales; otherwise panel 13 stays
    // hidden.
    const bool show = !m_panel7->isVisible();
    m_panel7->setVisible(show);
    if (ScaleMode == QLatin1String("2"))
        m_panel13->setVisible(show);
    else
        m_panel13->hide();
}

void Tfmweight_check_bf::applyFilter(TicketList::Filter f)
{
    // The sort box is passed with each filter, and the list stays on today's date.
    openList(TicketList::filtered(f, control<QCheckBox>(QStringLiteral("chk_px"))->isChecked(), Clock::dateText()));
}

void Tfmweight_check_bf::reapplySortOrder()
{
    // Only the sort-by buttons re-query when the sort box changes; the All, One and Two filters
    // keep their current list.
    if (control<QRadioButton>(QStringLiteral("rb_xh"))->isChecked())
        applyFilter(TicketList::Filter::BySerial);
    else if (control<QRadioButton>(QStringLiteral("rb_sj"))->isChecked())
        applyFilter(TicketList::Filter::ByTime);
    else if (control<QRadioButton>(QStringLiteral("rb_ch"))->isChecked())
        applyFilter(TicketList::Filter::ByPlate);
}

// ---------------------------------------------------------------- dragging

bool Tfmweight_check_bf::eventFilter(QObject* watched, QEvent* event)
{
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w)
        return QDialog::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* me = static_cast<QMouseEvent*>(event);
        // Only a left press starts a drag, and it is tied to the pressed widget.
        if (me->button() == Qt::LeftButton) {
            m_dragged = w;
            m_dragStart = me->globalPosition().toPoint();
        }
        break;
    }
    case QEvent::MouseMove:
        if (m_dragged == w) {
            const QPoint now = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
            // Each move shifts the widget by the pointer's motion since the last event. For
            // example, a press at (100,100) and a move to (105,98) move the widget by (5,-2), and
            // the new start is (105,98).
            w->move(w->pos() + (now - m_dragStart));
            m_dragStart = now;
            // The move is consumed so the widget under the pointer does not also handle it during
            // a drag.
            return true;
        }
        break;
    case QEvent::MouseButtonRelease:
        // Releasing any button ends the drag of this widget.
        if (m_dragged == w)
            m_dragged = nullptr;
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------- closing

bool Tfmweight_check_bf::FormCloseQuery()
{
    // Asked before the ports stop, so that answering No leaves the scales reading.
    if (!fieldText(QStringLiteral("db_biahao")).isEmpty()
        && Msg::box(QStringLiteral("提示"), QStringLiteral("当前有未保存记录，你确定退出吗？"), Msg::Yes | Msg::No, Msg::Icon::Question) != Msg::Yes)
        return false;
    // Ports stop only after the user agrees, or when there is no plate to lose.
    stopPorts();
    return true;
}

void Tfmweight_check_bf::FormClose()
{
    // The close path stops the ports first, then the timers, so no tick runs against closed ports.
    stopPorts();
    m_timer2->stop();
    m_timer3->stop();
    m_timer4->stop();
}

void Tfmweight_check_bf::stopPorts()
{
    runHook(WeighingHooks().stopPorts, *this);
}

void Tfmweight_check_bf::done(int r)
{
    // Only the first done() asks and closes; later calls go straight to the dialog's done.
    if (!m_closing) {
        bool mayClose = false;
        // An exception from the close question is shown and leaves mayClose false, so the screen
        // stays open.
        Msg::guard([&] { mayClose = FormCloseQuery(); });
        if (!mayClose)
            return;
        // Set before FormClose, so the destructor and later done() calls do not stop the ports
        // again.
        m_closing = true;
        FormClose();
    }
    QDialog::done(r);
}
