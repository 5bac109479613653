#pragma once
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

#include "weylan/weighing/weighingstate.h"

struct ScaleFrameState;

// Automatic weighing and the lane lamps, per scale after every parsed window. In automatic
// mode a vehicle standing still above the start weight for the settle delay is weighed: the
// weight is taken with the take command of the scale that triggered and the save (or save and
// print) is pressed, once per vehicle.
namespace AutoWeighing {

// A reading or a scale display as a number; nothing when it is empty or no number (an empty
// or damaged display is no reading).
std::optional<double> readingValue(const QString& text);

// Options 5101 (start weight), 5102 (settle delay, seconds 0-60) and 5105 (weighing mode), read
// when the screen is created. A missing 5101 or 5102 keeps the parameter screen's default (2,
// 5 s); a value that is no number, or a settle delay outside 0-60, switches the automatic
// weighing off and `message` names the option (shown once). A settle delay of 0 switches it
// off without a message; the lamps work all the same.
struct Options {
    double startWeight = 2;
    int settleSeconds = 5;
    WorkMode mode = WorkMode::Normal;
    bool startWeightKnown = true;        // false: 5101 is no number
    QString message;                     // why automatic weighing is off ("" when it is not)
    // Automatic mode with a settle delay and a start weight that are usable.
    bool weighs() const;
    static Options read(const std::optional<QString>& option5101, const std::optional<QString>& option5102,
                        WorkMode option5105);
};

enum class Lamp { Yellow, Red, Green };
// 0xRRGGBB: yellow FFFF00, red FF0000, green 008000.
std::uint32_t rgbOf(Lamp l);

// The colour of a scale's lamps after a window with `reading` and stability count `count`:
// yellow below the start weight and red above it while the count is below 3, green above it
// once the count is above 3; nothing (they keep their colour) otherwise, outside automatic
// mode, and for an empty or damaged reading.
std::optional<Lamp> lampAfter(const QString& reading, int count, const Options& o);

// The button pressed after the take: ToolButton8 "保存" or ToolButton9 "打印" (save and print).
enum class Button { None, Save, SaveAndPrint };

// The lane devices as the trigger reads them.
struct Devices {
    bool controlBox1 = false;
    bool controlBox2 = false;
    bool infrared = false;
    bool infraredValid1 = true;   // InfraredState1 valid
    bool infraredValid2 = true;   // InfraredState2 valid
    // Why a weighing of scale 1 / 2 is refused by the infrared check ("": not refused).
    QString infraredRefusal1, infraredRefusal2;
    // Why the vehicle on the scale is not weighed automatically whatever the devices say ("":
    // it is): a ticket without a plate waits for the vehicle's card or the operator.
    QString vehicleRefusal;
};

// Why a vehicle due for weighing is not weighed automatically, said once per vehicle (Step::refusal):
// scale 1 with control box 2 on and the infrared check off;
QString noInfraredCheck();
// scale 2 with neither control box on;
QString noBoxForScale2();
// the infrared check of the scale's box is not valid: the lane's reason (the box does not
// answer, or reports the check invalid), or the infrared check's own message when it gives none.
QString infraredInvalid(ScaleNo scale, const QString& lanesReason);
// What the automatic weighing says while the ticket has no plate.
QString noPlateRefusal();

// What the screen does after one window of a scale.
struct Step {
    std::optional<Lamp> lamp;   // paint both lamps of the scale (nothing: they keep their colour)
    bool clearTakeMarks = false;
    Button press = Button::None;  // take the weight of `scale`, then press this button
    ScaleNo scale = ScaleNo::None;
    QString refusal;            // the weighing was due and is not made: why (once per vehicle)
};

// One scale's automatic weighing. The options, devices and `takeState` are as they stand at
// this window; `now` is the window's time.
class Weigher {
public:
    // The lamps, the take marks, the settle delay, the trigger and the re-arm for `scale` after
    // a window (its reading and count in `s`). When the weighing fires, s.AutoFlag is Weighed
    // before this returns, so no later window fires again for the vehicle. While a pressed save
    // is still running (a dialog of it open) nothing fires.
    Step afterWindow(ScaleNo scale, ScaleFrameState& s, const Options& o, const Devices& d, TakeStep takeState,
                     const QDateTime& now) const;
    // Runs a step that fires: take(scale), then press(button). Re-entrant calls while one runs
    // do nothing and return false.
    bool run(const Step& step, const std::function<void(ScaleNo scale)>& take, const std::function<void(Button)>& press);
    bool running() const { return m_running; }
    // The screen is shown: both scales armed.
    static void rearm(ScaleFrameState& s1, ScaleFrameState& s2);

private:
    bool m_running = false;
};

}  // namespace AutoWeighing
