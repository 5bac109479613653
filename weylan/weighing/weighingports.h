#pragma once
#include <QObject>
#include <QTimer>
#include <array>
#include <functional>

#include "weylan/weighing/scaleports.h"

class SerialChannel;
class ScaleReader;
struct TjlNodeStruct;

// The weighing screen's six serial ports (Comm1 to Comm6) and its two scale readers, wired:
// each chunk of port 1 or 2 goes through the indicator frame reading to the scale's display,
// the stability count and the after-window hook; chunks of ports 3 to 6 come out of
// deviceData() for the card readers and control boxes. The weighing screen reaches it through
// StationWeighingDevices (weighingdevices.h): the scale ports open while the screen is created,
// the device ports while it is shown, and all stop when it closes.
// The displayed reading is ScaleFrameOf(scale).Reading (also the display edit's text).
// A port that cannot be opened shows its message in the error box and stays closed; the
// other ports and the rest of the screen's set-up go on. Nothing here throws.
//
// Devices come and go (a USB adapter pulled and put back, a box switched off and on): every
// port that was opened, or was to be opened with usable settings, is watched until StopAll().
// A port that is lost or did not open is tried again every kRetryMs, and only while its device
// is there, so a missing device costs one look at its path a second. deviceNotice() says once
// when a device is lost, when it is back (open again; a scale's reader reads it again), and
// when a device that came back cannot be opened, never once per try.
class WeighingPorts : public QObject {
    Q_OBJECT
public:
    // Makes the channel of port n (1 to 6). The default makes a SerialPort.
    using PortFactory = std::function<SerialChannel*(int port, QObject* parent)>;

    // StationConfig, with channels from the default factory (real serial ports).
    explicit WeighingPorts(QObject* parent = nullptr);
    // Tests of the screen: channels that WeighingPorts(parent) makes from now on (an empty
    // factory restores real serial ports).
    static void setDefaultFactory(PortFactory factory);
    // For tests: another station record and channels.
    WeighingPorts(TjlNodeStruct& config, const PortFactory& factory, QObject* parent = nullptr);
    ~WeighingPorts() override;

    // How often a watched port that is not open is tried again.
    static constexpr int kRetryMs = 1000;

    // Port 1 to 6 (the channel exists for the screen's whole life; it may be closed).
    SerialChannel* Comm(int port) const;
    ScaleReader* reader(int scale) const;

    void setDisplay(int scale, std::function<void(const QString& reading)> show);
    void setAfterWindow(std::function<void(int scale)> hook);

    // Both scales start a new cycle of chunks (readings and counts stay).
    void ClearReceiveStates();
    // Opens the port of scale 1 or 2 from its port block ("suitempBitBtn1Click" for scale 1).
    // False when it stays closed (no name, baud out of range, or an error, which was shown); the
    // scale then shows no weight and its reader says why (ScaleReader::problem()).
    bool OpenScalePort(int scale);
    // Port 1, and port 2 when `scaleMode` is "2".
    void OpenScalePorts(const QString& scaleMode);
    void OpenScalePorts();   // with the running ScaleMode
    // Ports 3 to 6 by their switches (see ScalePorts::DevicePortOpenings).
    void OpenDevicePorts(const ScalePorts::DeviceSwitches& on);
    void OpenDevicePorts();  // with the running device switches
    // Closes all six ports; none is watched any more.
    void StopAll();

    // One round of the watch: each watched port that is not open and whose device is there is
    // opened again. The watch's timer runs it; tests call it.
    void RetryClosedPorts();
    // Whether port n is watched and waits for its device (not open).
    bool Waiting(int port) const;
    // The device of port n as the notices name it: "1号秤仪表", "2号秤仪表", "1号读卡器",
    // "2号读卡器", "1号控制盒", "2号控制盒".
    static QString DeviceName(int port);

signals:
    // A chunk of port 3, 4, 5 or 6.
    void deviceData(int port, const QByteArray& chunk);
    // A device was lost, is back, or is back but cannot be opened: the text for the status line
    // and the device log.
    void deviceNotice(int port, const QString& text);

private:
    // What the watch keeps of a port.
    struct Watch {
        bool on = false;            // watched (opened, or to be opened, with these settings)
        SerialSettings settings;
        bool lost = false;          // closed because its device went away
        bool failureSaid = false;   // its failure to open was shown (the box or a notice)
    };
    void build(const PortFactory& factory);
    bool open(const ScalePorts::Opening& o);
    void portLost(int port);
    void portBack(int port);
    QString deviceText(int port) const;

    TjlNodeStruct& m_config;
    std::array<SerialChannel*, 7> m_comm{};
    std::array<ScaleReader*, 3> m_readers{};
    std::array<Watch, 7> m_watch{};
    QTimer m_retry;
};
