#pragma once
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class LaneClock;
class SerialChannel;
class Speaker;
class WeighingPorts;

// What the weighing screen asks of the station's devices. The program hands the screen the
// station's own devices (StationWeighingDevices); tests hand in fakes. A call that cannot do its
// work may throw: the screen shows the message and goes on with its next step.
class WeighingDevices {
public:
    // Where a scale's reading is shown (scale 1 or 2, the reading as the indicator gave it).
    using Display = std::function<void(int scale, const QString& reading)>;

    virtual ~WeighingDevices() = default;

    // While the screen is created: opens scale 1's port, and scale 2's in two-scale mode; every
    // reading goes to `show`.
    virtual void openScalePorts(Display show) = 0;
    // While the screen is shown: opens the card-reader and control-box ports that are switched on.
    virtual void openDevicePorts() = 0;
    // When the screen closes: stops all the ports (harmless on stopped ports).
    virtual void stopPorts() = 0;
    // Why scale 1 or 2 gives no weight to take ("" while it is read): its port did not open,
    // was lost, or sends no readable weight.
    virtual QString scaleProblem(int scale) const = 0;
    // The current weight of scale 1 or 2 for a take, as its display shows it: nothing when the
    // indicator has given no readable weight for two windows (the display may still show an
    // older one).
    virtual std::optional<double> scaleReading(int scale) const = 0;
    // The load on scale 1 or 2 moves: its display shows no weight for now.
    virtual bool scaleMoving(int scale) const
    {
        (void)scale;
        return false;
    }
    // The program's speaker for the save prompts (nullptr: nothing is spoken).
    virtual Speaker* speaker() const = 0;

    // ---- the lane (card readers, control boxes, automatic weighing)
    // Called after every window of scale 1 or 2 was read (its reading already shown).
    virtual void setAfterWindow(std::function<void(int scale)> hook) { (void)hook; }
    // Told once when a device of the station is lost, when it is back and when it came back
    // but cannot be opened (the ports are watched while they are open or meant to be): the
    // text for the status line and the device log. An empty function: nobody is told.
    virtual void setDeviceNotice(std::function<void(const QString& text)> notice) { (void)notice; }
    // The channel of port 3 to 6 (card reader 1, card reader 2, control box 1, control box 2);
    // it exists while the devices do and is open once openDevicePorts() opened it. nullptr: none.
    virtual SerialChannel* devicePort(int port) const
    {
        (void)port;
        return nullptr;
    }
    // The clock of the lane's sequences and of the settle delay; nullptr: the event loop's
    // timers.
    virtual LaneClock* laneClock() const { return nullptr; }
};

// The station's own devices: the six serial ports of the station record with the two scale
// readers (made when the scale ports first open, closed by stopPorts and freed with this
// object), and the program's speaker. A port that is lost or did not open is opened again
// when its device is there (WeighingPorts).
class StationWeighingDevices final : public WeighingDevices {
public:
    explicit StationWeighingDevices(Speaker* speaker);
    ~StationWeighingDevices() override;

    void openScalePorts(Display show) override;
    void openDevicePorts() override;
    void stopPorts() override;
    QString scaleProblem(int scale) const override;
    std::optional<double> scaleReading(int scale) const override;
    bool scaleMoving(int scale) const override;
    Speaker* speaker() const override { return m_speaker; }
    void setAfterWindow(std::function<void(int scale)> hook) override;
    void setDeviceNotice(std::function<void(const QString& text)> notice) override;
    SerialChannel* devicePort(int port) const override;
    // The ports, once made (nullptr before).
    WeighingPorts* ports() const { return m_ports.get(); }

private:
    void makePorts();
    Speaker* m_speaker;
    std::function<void(int)> m_afterWindow;
    std::function<void(const QString&)> m_notice;
    std::unique_ptr<WeighingPorts> m_ports;
};
