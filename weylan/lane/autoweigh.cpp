/*
 * Decides the lamp colours, the take-mark clearing and the automatic weighing trigger for one
 * scale after each parsed window. Options::read turns the raw option texts into Options, and any
 * problem found there becomes a message that switches the trigger off. Weigher::afterWindow
 * compares the reading with the start weight and keeps the per-vehicle AutoFlag in the scale's
 * state: Armed, then Refused or Weighed, and back to Armed once the reading falls below the start
 * weight. Weigher::run carries out a step that fires and holds m_running for the whole call, and
 * afterWindow checks that flag so that nothing fires again meanwhile.
 */
#include "weylan/lane/autoweigh.h"

#include "platform/base/numtext.h"
#include "weylan/weighing/scaleframe.h"

#include <cmath>

namespace AutoWeighing {

std::optional<double> readingValue(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double v = NumText::toFloat(t, &ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

bool Options::weighs() const
{
    // All four must hold, so an otherwise valid setup with a settle delay of 0 never fires.
    return mode == WorkMode::Automatic && startWeightKnown && settleSeconds > 0 && message.isEmpty();
}

Options Options::read(const std::optional<QString>& o5101, const std::optional<QString>& o5102, WorkMode o5105)
{
    Options o;
    o.mode = o5105;
    // A missing option leaves the defaults in place (start weight 2, settle delay 5).
    if (o5101) {
        if (const auto w = readingValue(*o5101)) {
            o.startWeight = *w;
        } else {
            o.startWeightKnown = false;
            o.message = QStringLiteral("系统参数“起磅点”(5101)的值“%1”不是数字，自动称重已关闭，请在系统参数中改正!")
                            .arg(o5101->trimmed());
        }
    }
    // Once 5101 has failed, 5102 is not examined, so the message names only the first bad option.
    if (o5102 && o.message.isEmpty()) {
        const auto d = readingValue(*o5102);
        // Only whole seconds from 0 to 60 pass: "7.5" fails the floor check, "-1" fails the range
        // check, "0" passes.
        if (!d || *d < 0 || *d > 60 || *d != std::floor(*d)) {
            o.settleSeconds = 0;
            o.message = QStringLiteral("系统参数“自动稳定时间”(5102)的值“%1”不是0到60之间的秒数，自动称重已关闭，请在系统参数中改正!")
                            .arg(o5102->trimmed());
        } else {
            o.settleSeconds = int(*d);
        }
    }
    return o;
}

QString noPlateRefusal()
{
    return QStringLiteral("车号为空，自动称重等待刷卡或司磅员输入车号");
}

std::uint32_t rgbOf(Lamp l)
{
    switch (l) {
    case Lamp::Yellow:
        return 0xFFFF00;
    case Lamp::Red:
        return 0xFF0000;
    case Lamp::Green:
        return 0x008000;
    }
    // Reached only for a Lamp value outside the three enumerators.
    return 0;
}

QString noInfraredCheck()
{
    return QStringLiteral("1号秤不自动称重：2号控制盒已开启，而红外检测没有开启，请手动称重!");
}

QString noBoxForScale2()
{
    return QStringLiteral("2号秤不自动称重：两个控制盒都没有开启，请手动称重!");
}

QString infraredInvalid(ScaleNo scale, const QString& lanesReason)
{
    // A reason supplied by the lane wins; otherwise the message uses the ScaleNo enumerator's
    // integer value.
    return !lanesReason.isEmpty() ? lanesReason : QStringLiteral("%1号秤回送红外信号无效,请重新称重!").arg(int(scale));
}

std::optional<Lamp> lampAfter(const QString& reading, int count, const Options& o)
{
    const std::optional<double> r = readingValue(reading);
    if (o.mode != WorkMode::Automatic || !r || !o.startWeightKnown)
        return std::nullopt;
    // Example with a start weight of 2: reading "1.5" at count 1 gives Yellow, "2.5" gives Red,
    // "2" gives nothing, and at count 3 every reading gives nothing.
    if (count < 3)
        return *r < o.startWeight ? std::optional<Lamp>(Lamp::Yellow)
               : *r > o.startWeight ? std::optional<Lamp>(Lamp::Red)
                                    : std::nullopt;
    if (count > 3 && *r > o.startWeight)
        return Lamp::Green;
    return std::nullopt;
}

Step Weigher::afterWindow(ScaleNo scale, ScaleFrameState& s, const Options& o, const Devices& d, TakeStep takeState,
                          const QDateTime& now) const
{
    Step step;
    step.scale = scale;
    const bool normal = o.mode == WorkMode::Normal;
    const bool automatic = o.mode == WorkMode::Automatic;
    if (normal)
        step.clearTakeMarks = scale == ScaleNo::Two || takeState == TakeStep::Saved;

    const std::optional<double> r = readingValue(s.Reading);
    if (!r || !o.startWeightKnown)
        return step;  // an empty or damaged reading, or no start weight: nothing to compare
    const double w = o.startWeight;
    const int c = s.StableCount;

    step.lamp = lampAfter(s.Reading, c, o);
    // Set at count 3 and again at count 4, so the settle delay is measured from the window at
    // count 4.
    if (automatic && (c == 3 || c == 4))
        s.StableSince = now;

    // Refused still counts as armed, so a refused vehicle fires as soon as its obstacle clears.
    const bool armed = s.AutoFlag != AutoFlagState::Weighed;
    // The elapsed time must exceed the delay strictly: with 5 s and StableSince at 10:00:00.000, a
    // window at 10:00:05.000 does not fire and one at 10:00:05.001 does.
    if (automatic && o.weighs() && c > 6 && *r > w && armed && !m_running && s.StableSince.isValid()
        && s.StableSince.msecsTo(now) > qint64(o.settleSeconds) * 1000) {
        Button b = Button::None;
        QString why;  // why a due weighing is not made
        const QString& infraredRefusal = scale == ScaleNo::Two ? d.infraredRefusal2 : d.infraredRefusal1;
        if (scale == ScaleNo::One) {
            // Scale 1 with control box 2 off saves and prints; with box 2 on it needs the infrared
            // check to be on and valid before it saves.
            if (!d.controlBox2)
                b = Button::SaveAndPrint;
            else if (!d.infrared)
                why = noInfraredCheck();
            else if (d.infraredValid1)
                b = Button::Save;
            else
                why = infraredInvalid(ScaleNo::One, infraredRefusal);
        } else if (scale == ScaleNo::Two) {
            // Scale 2 saves when box 1 is on, or when box 2 is on and its infrared check is valid.
            if (d.controlBox1 || (d.controlBox2 && d.infraredValid2))
                b = Button::Save;
            else if (d.controlBox2)
                why = infraredInvalid(ScaleNo::Two, infraredRefusal);
            else
                why = noBoxForScale2();
        }
        // A chosen button is still overridden by the infrared refusal text whenever the infrared
        // check is on.
        if (b != Button::None && d.infrared && !infraredRefusal.isEmpty())
            why = infraredRefusal;
        // a ticket without a plate waits for its card or the operator; a device that keeps the
        // weighing from being made is said first: it needs someone, a card comes by itself
        if (b != Button::None && why.isEmpty())
            why = d.vehicleRefusal;
        if (!why.isEmpty()) {
            // said once per vehicle; the vehicle stays due until it may be weighed
            if (s.AutoFlag == AutoFlagState::Armed)
                step.refusal = why;
            // Refused stops the message from repeating on later windows, because only an Armed
            // flag reports.
            s.AutoFlag = AutoFlagState::Refused;
        } else if (b != Button::None) {
            s.AutoFlag = AutoFlagState::Weighed;
            step.press = b;
        }
    }
    // Runs after the trigger check, so a window whose reading is below the start weight re-arms
    // the scale for the next vehicle.
    if (*r < w)
        s.AutoFlag = AutoFlagState::Armed;
    return step;
}

bool Weigher::run(const Step& step, const std::function<void(ScaleNo)>& take, const std::function<void(Button)>& press)
{
    if (m_running || step.press == Button::None)
        return false;
    // The destructor clears m_running even when `take` or `press` throws, so a failed weighing
    // does not block every later one.
    struct Running {
        bool& flag;
        ~Running() { flag = false; }
    } running{m_running};
    // Set before the callbacks, so nested windows handled during a save dialog see running() and
    // fire nothing, and a nested run returns false.
    m_running = true;
    // A missing callback is skipped, and the step still counts as run.
    if (take)
        take(step.scale);
    if (press)
        press(step.press);
    return true;
}

void Weigher::rearm(ScaleFrameState& s1, ScaleFrameState& s2)
{
    s1.AutoFlag = s2.AutoFlag = AutoFlagState::Armed;
}

}  // namespace AutoWeighing
