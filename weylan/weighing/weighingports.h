#pragma once
#include <QObject>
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
    // Closes all six ports.
    void StopAll();

signals:
    // A chunk of port 3, 4, 5 or 6.
    void deviceData(int port, const QByteArray& chunk);

private:
    void build(const PortFactory& factory);
    bool open(const ScalePorts::Opening& o);

    TjlNodeStruct& m_config;
    std::array<SerialChannel*, 7> m_comm{};
    std::array<ScaleReader*, 3> m_readers{};
};
