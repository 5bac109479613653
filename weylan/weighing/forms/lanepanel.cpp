#include "weylan/weighing/forms/lanepanel.h"

#include "platform/base/apppaths.h"
#include "platform/base/clock.h"
#include "platform/base/msg.h"
#include "platform/speech/speaker.h"
#include "weylan/core/mdpublic.h"
#include "weylan/core/unitdm.h"
#include "weylan/lane/cardreader.h"
#include "weylan/lane/lane.h"
#include "weylan/lane/laneclock.h"
#include "weylan/weighing/forms/boundcontrol.h"
#include "weylan/weighing/forms/scaledisplays.h"
#include "weylan/weighing/scaleframe.h"
#include "weylan/weighing/weighingdevices.h"
#include "weylan/weighing/weighingoptions.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QStatusBar>
#include <QTextEdit>
#include <QTimer>

namespace {
QColor colourOf(std::uint32_t rgb)
{
    return QColor(int((rgb >> 16) & 0xFF), int((rgb >> 8) & 0xFF), int(rgb & 0xFF));
}

// The lamps of a scale: Image and Image1 for scale 1, Image2 and Image3 for scale 2.
const char* const kLamps[2][2] = {{"Image", "Image1"}, {"Image2", "Image3"}};
}

LanePanel::LanePanel(QWidget& form, WeighingDevices& devices, WeighingState& state, ScaleDisplays& scales,
                     QTimer& timer4, QStatusBar& statusBar, Screen screen)
    : QObject(&form), m_devices(devices), m_state(state), m_scales(scales), m_screen(std::move(screen))
{
    m_laneClock = m_devices.laneClock();
    if (!m_laneClock) {
        m_ownLaneClock = std::make_unique<LaneTimers>();
        m_laneClock = m_ownLaneClock.get();
    }
    m_laneEpoch = QDateTime::currentDateTimeUtc();
    m_deviceLog = boundControl<QTextEdit>(form, "me_mx");
    for (LaneSide side : kLaneSides) {
        const std::size_t n = sideIndex(side);
        QWidget* w = boundControl<QWidget>(form, side == LaneSide::Two ? "db_by3" : "db_by2");
        if (auto* combo = qobject_cast<QComboBox*>(w); combo && combo->lineEdit())
            w = combo->lineEdit();
        m_indicators[n] = w;
        for (std::size_t i = 0; i < 2; ++i)
            m_lamps[n][i] = boundControl<QLabel>(form, kLamps[n][i]);
    }
    m_lane = new Lane(m_state, *m_laneClock, this);
    m_lane->setLog([this](const QString& line) { log(line); });
    m_lane->setIndicator([this](LaneSide side, ControlBox::Colour c) { paintIndicator(side, c); });
    m_lane->setScaleView([this](ScaleNo scale) {
        ScaleView v;
        v.display = m_scales.display(scale)->text();
        v.stableCount = ScaleFrameOf(int(scale)).StableCount;
        return v;
    });
    // what escapes a queued command: a box for the operator, the status line on a lane that
    // runs by itself
    m_lane->sequencer().setErrorSink([this](const QString& message) {
        if (automaticMode())
            problem(message);
        else
            Msg::showError(message);
    });

    CardHooks cards;
    cards.db = DM ? &DM->mainConnect : nullptr;
    cards.showCard = [this](const QString& card) {
        m_screen.showCard(card);
    };
    cards.showPlate = [this](const QString& plate) {
        m_screen.showPlate(plate);
    };
    cards.speak = [this](int prompt) {
        const QString text = VoiceTexts[size_t(prompt)];
        if (Speaker* s = m_devices.speaker(); s && !text.trimmed().isEmpty())
            s->speak(text);
    };
    cards.fill = [this](LaneSide) { m_screen.fillFromCard(); };
    m_lane->setCardHooks(cards);

    // the scale ports number their scales 1 and 2
    m_devices.setAfterWindow([this](int scale) {
        if (scale == 1 || scale == 2)
            scaleWindow(scale == 2 ? ScaleNo::Two : ScaleNo::One);
    });
    // a device lost or back: the status line and the device log, in every mode
    m_devices.setDeviceNotice([this](const QString& text) { problem(text); });
    // the lamps wait while a sequence runs, then show the scales as they read now
    connect(&m_lane->sequencer(), &BoxSequencer::sequenceEnded, this, [this] { showLampsNow(); });

    // Timer4 on the event loop; a lane on an injected clock ticks on that clock (laneShown)
    connect(&timer4, &QTimer::timeout, this, [this] {
        if (!m_devices.laneClock())
            m_lane->timerTick();
    });

    m_status = new QLabel(&statusBar);
    m_status->setObjectName(QStringLiteral("lb_lanestatus"));
    statusBar.addPermanentWidget(m_status, 1);
}

LanePanel::~LanePanel() = default;

void LanePanel::loadAutoWeighing()
{
    std::optional<QString> o5101, o5102;
    Msg::guard([&] {
        if (!DM)
            return;
        o5101 = WeighingOptions::read(DM->adqRead, QStringLiteral("5101"));
        o5102 = WeighingOptions::read(DM->adqRead, QStringLiteral("5102"));
    });
    m_autoOptions = AutoWeighing::Options::read(o5101, o5102, m_state.ScaleWorkMode);
    m_lane->setStartWeight(m_autoOptions.startWeightKnown ? std::optional<double>(m_autoOptions.startWeight) : std::nullopt);
    if (!m_autoOptions.message.isEmpty() && m_autoOptions.mode == WorkMode::Automatic)
        Msg::box(QStringLiteral("提示"), m_autoOptions.message, Msg::Ok, Msg::Icon::Warning);
}

void LanePanel::shown()
{
    m_deviceLog->clear();
    m_status->clear();
    m_lane->setSwitches(LaneSwitches::current());
    m_lane->setCardEncoding(CardReading::cardEncoding(AppPaths::file(QStringLiteral("LocPara.ini"))));
    // the channels exist for the devices' life; a closed one takes no bytes
    m_lane->setBoxPort(LaneSide::One, m_devices.devicePort(5));
    m_lane->setBoxPort(LaneSide::Two, m_devices.devicePort(6));
    m_lane->setCardPort(LaneSide::One, m_devices.devicePort(3));
    m_lane->setCardPort(LaneSide::Two, m_devices.devicePort(4));
    m_lane->screenShown();
    m_lampNow = {};
    AutoWeighing::Weigher::rearm(ScaleFrame1, ScaleFrame2);
    if (m_devices.laneClock())
        m_lane->startTimer4();
}

void LanePanel::closed()
{
    m_lane->stopTimer4();
    // the devices outlive the screen
    m_devices.setAfterWindow({});
    m_devices.setDeviceNotice({});
    for (LaneSide side : kLaneSides) {
        m_lane->setBoxPort(side, nullptr);
        m_lane->setCardPort(side, nullptr);
    }
}

bool LanePanel::automaticMode() const
{
    return m_autoOptions.mode == WorkMode::Automatic;
}

bool LanePanel::busy() const
{
    return m_lane->sequencer().busy();
}

void LanePanel::command(std::function<void()> command)
{
    m_lane->sequencer().submit(std::move(command));
}

// ---------------------------------------------------------------- barriers

void LanePanel::raiseBarrier(LaneSide side)
{
    m_lane->raiseBarrier(side);
}

void LanePanel::lowerBarrier(LaneSide side)
{
    m_lane->lowerBarrier(side);
}

QString LanePanel::refusal() const
{
    return m_lane->infraredRefusal(m_state.CurrentScaleNo);
}

void LanePanel::saved()
{
    m_lane->ReopenBarriers();
}

// ---------------------------------------------------------------- the device log, indicators, lamps

void LanePanel::log(const QString& line)
{
    m_deviceLog->append(line);
}

void LanePanel::problem(const QString& text)
{
    const QString line = text.simplified();
    m_status->setText(line);
    log(Clock::now().toString(QStringLiteral("HH:mm:ss ")) + line);
}

QString LanePanel::status() const
{
    return m_status->text();
}

void LanePanel::paintIndicator(LaneSide side, ControlBox::Colour colour)
{
    QWidget* w = m_indicators[sideIndex(side)];
    QPalette p = w->palette();
    p.setColor(QPalette::Base, colourOf(ControlBox::rgbOf(colour)));
    w->setPalette(p);
}

void LanePanel::paintLamp(ScaleNo scale, AutoWeighing::Lamp lamp)
{
    QPixmap pm(31, 31);
    pm.fill(Qt::transparent);
    {
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(colourOf(AutoWeighing::rgbOf(lamp)));
        p.drawEllipse(QRect(1, 1, 29, 29));
    }
    for (QLabel* l : m_lamps[sideIndex(sideOf(scale))])
        l->setPixmap(pm);
}

void LanePanel::showLampsNow()
{
    for (LaneSide side : kLaneSides)
        if (const auto& lamp = m_lampNow[sideIndex(side)])
            paintLamp(scaleOf(side), *lamp);
}

// ---------------------------------------------------------------- automatic weighing

void LanePanel::scaleWindow(ScaleNo scale)
{
    if (scale == ScaleNo::None)
        return;
    // Each window is handled in its turn with what it read and when: a window that comes while
    // a sequence or a save runs waits, and none is lost (a truck that drove off during a
    // 16-second sequence re-arms the scale for the next one). It is handled after the scale's
    // receive event has returned: a save pressed from here may open a dialog whose event loop
    // delivers the scale's next bytes, which must not meet the reader still inside its window.
    const ScaleFrameState& s = ScaleFrameOf(int(scale));
    const QString reading = s.Reading;
    const int count = s.StableCount;
    // The lamps follow the newest window, not the windows waiting in turn: a truck that left
    // during a sequence is not shown green while the windows it left behind are handled.
    if (const std::optional<AutoWeighing::Lamp> lamp = AutoWeighing::lampAfter(reading, count, m_autoOptions)) {
        m_lampNow[sideIndex(sideOf(scale))] = lamp;
        if (!m_lane->sequencer().sequenceRunning())
            paintLamp(scale, *lamp);
    }
    const QDateTime at = m_laneEpoch.addMSecs(m_laneClock->now());
    QMetaObject::invokeMethod(this, [this, scale, reading, count, at] {
        m_lane->sequencer().submit([this, scale, reading, count, at] { autoWeighWindow(scale, reading, count, at); });
    }, Qt::QueuedConnection);
}

void LanePanel::autoWeighWindow(ScaleNo scale, const QString& reading, int count, const QDateTime& at)
{
    ScaleFrameState& live = ScaleFrameOf(int(scale));
    // the window as it was read; the settle start and the flag are the scale's own
    ScaleFrameState window = live;
    const AutoFlagState flagBefore = live.AutoFlag;
    window.Reading = reading;
    window.StableCount = count;
    AutoWeighing::Devices d;
    const LaneSwitches& on = m_lane->switches();
    d.controlBox1 = on.controlBox1;
    d.controlBox2 = on.controlBox2;
    d.infrared = on.infrared;
    d.infraredValid1 = m_lane->infraredValid(LaneSide::One);
    d.infraredValid2 = m_lane->infraredValid(LaneSide::Two);
    d.infraredRefusal1 = m_lane->infraredRefusal(ScaleNo::One);
    d.infraredRefusal2 = m_lane->infraredRefusal(ScaleNo::Two);
    // an unknown vehicle is not weighed by itself: it waits for its card or the operator
    if (m_screen.plate().trimmed().isEmpty())
        d.vehicleRefusal = AutoWeighing::noPlateRefusal();
    const AutoWeighing::Step step = m_weigher.afterWindow(scale, window, m_autoOptions, d, m_state.TakeState, at);
    live.StableSince = window.StableSince;
    live.AutoFlag = window.AutoFlag;
    if (step.clearTakeMarks)
        m_scales.markTaken(ScaleNo::None);
    if (!step.refusal.isEmpty())
        problem(step.refusal);
    if (step.press == AutoWeighing::Button::None)
        return;
    // A window that waited behind a sequence: the vehicle may have moved on or left the scale
    // since. The take reads the scale as it is now, so a weight other than the one that settled
    // is not taken: the vehicle stays due and the windows after this one weigh it where it
    // stands again (or re-arm the scale when it has left).
    if (live.Reading != reading) {
        live.AutoFlag = flagBefore;
        return;
    }
    // nobody at the screen: no box waits for a person
    Msg::Redirect unattended([this](const Msg::Request& r) { problem(r.text); });
    bool taken = false;
    m_weigher.run(
        step,
        [this, &taken](ScaleNo scale) {
            // the take command of the scale that triggered, in both weighing modes; with two
            // scales the vehicle is on the lane of the scale that triggered, with one it keeps
            // the side it came in
            if (scaleSetupOf(ScaleMode) == ScaleSetup::TwoScales)
                m_state.CurrentScaleNo = scale;
            taken = m_screen.takeWeight(scale);
        },
        [this, &taken](AutoWeighing::Button b) {
            if (!taken)
                return;  // why was said on the status line
            if (b == AutoWeighing::Button::SaveAndPrint)
                m_screen.saveAndPrint();
            else
                m_screen.save();
        });
}
