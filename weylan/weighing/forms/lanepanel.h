#pragma once
#include <QDateTime>
#include <QObject>
#include <array>
#include <functional>
#include <memory>
#include <optional>

#include "weylan/lane/autoweigh.h"
#include "weylan/lane/controlbox.h"
#include "weylan/weighing/weighingstate.h"

class Lane;
class LaneClock;
class QLabel;
class QStatusBar;
class QTextEdit;
class QTimer;
class QWidget;
class ScaleDisplays;
class WeighingDevices;

// The weighing screen's unattended lane: the card readers (ports 3 and 4), the control boxes
// (ports 5 and 6) with their barriers, lights and infrared check, the lane indicators db_by2 and
// db_by3, the device log me_mx, the lane's status line, and the automatic weighing with the lane
// lamps of both scales. It binds the controls the screen built, once, and reaches the ticket
// only through the screen's commands it is given (the take, the save, the print, the card fill).
//
// Everything the lane does is handled in turn by the lane's sequencer: a box sequence waits on
// the lane clock, never in a blocking pause, and what comes while one runs (a button, Timer4, a
// box reply, a card, a scale window) waits and is handled after it in its order. The screen
// paints all the while.
//
// In automatic mode nobody stands at the screen: what the automatically pressed save and print
// have to say goes to the status line and the device log, never into a box that would wait for
// a person; a saved ticket stays saved (it can be printed again from the list) and the lane
// goes on with the next vehicle.
class LanePanel : public QObject {
    Q_OBJECT
public:
    // The screen's commands and texts the lane uses.
    struct Screen {
        std::function<bool(ScaleNo)> takeWeight;   // false: refused (the reason was shown)
        std::function<void()> save;
        std::function<void()> saveAndPrint;
        std::function<void()> fillFromCard;        // the ticket for the card's plan
        std::function<QString()> plate;            // the plate the ticket shows
        std::function<void(const QString&)> showCard;   // 备用字段9
        std::function<void(const QString&)> showPlate;
    };
    LanePanel(QWidget& form, WeighingDevices& devices, WeighingState& state, ScaleDisplays& scales,
              QTimer& timer4, QStatusBar& statusBar, Screen screen);
    ~LanePanel() override;

    Lane& lane() const { return *m_lane; }
    // Options 5101, 5102 (and the work mode read before), when the screen is created: a bad
    // option in automatic mode is said in a box.
    void loadAutoWeighing();
    const AutoWeighing::Options& autoWeighing() const { return m_autoOptions; }
    bool automaticMode() const;
    // The screen is shown: the device log and status emptied, switches, ports and infrared
    // reset, the automatic weighing re-armed.
    void shown();
    // The screen closes: the ports and hooks let go (the devices outlive the screen).
    void closed();

    // Whether a box sequence runs; a command of the screen then runs after it, in its turn.
    bool busy() const;
    void command(std::function<void()> command);
    // Why the save of the vehicle on CurrentScaleNo is refused by the infrared check ("": not).
    QString refusal() const;
    // A save that wrote the ticket: the barriers of the vehicle's side open.
    void saved();
    // The manual barrier buttons.
    void raiseBarrier(LaneSide side);
    void lowerBarrier(LaneSide side);
    // After every window of scale 1 or 2: the lamps, the take marks and the automatic weighing.
    void scaleWindow(ScaleNo scale);
    // The lane's status line: the last problem of the unattended lane ("" when none).
    QString status() const;

private:
    void autoWeighWindow(ScaleNo scale, const QString& reading, int count, const QDateTime& at);
    void log(const QString& line);
    void problem(const QString& text);
    void paintLamp(ScaleNo scale, AutoWeighing::Lamp lamp);
    void paintIndicator(LaneSide side, ControlBox::Colour colour);
    void showLampsNow();

    WeighingDevices& m_devices;
    WeighingState& m_state;
    ScaleDisplays& m_scales;
    Screen m_screen;
    std::unique_ptr<LaneClock> m_ownLaneClock;
    LaneClock* m_laneClock = nullptr;
    Lane* m_lane = nullptr;
    AutoWeighing::Options m_autoOptions;
    AutoWeighing::Weigher m_weigher;
    QLabel* m_status = nullptr;
    // the device log me_mx, the indicators db_by2/db_by3 (what shows their colour), the lamps of
    // scale 1 (Image, Image1) and scale 2 (Image2, Image3)
    QTextEdit* m_deviceLog = nullptr;
    std::array<QWidget*, 2> m_indicators{};
    std::array<std::array<QLabel*, 2>, 2> m_lamps{};
    // the lamps' colour after each scale's newest window (held while a box sequence runs)
    std::array<std::optional<AutoWeighing::Lamp>, 2> m_lampNow{};
    QDateTime m_laneEpoch;  // the settle delay's time: this plus the lane clock
};
