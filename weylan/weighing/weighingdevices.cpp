/*
 * Gives the weighing screen the station's real devices through one WeighingPorts object, made on
 * first need. The after-window hook and the device-notice function are stored here, so whatever
 * was set before the ports existed reaches them when they are made. Before that, scale queries
 * answer "串口没有打开", no reading and not moving.
 */
#include "weylan/weighing/weighingdevices.h"

#include "weylan/weighing/scalereader.h"
#include "weylan/weighing/weighingports.h"

StationWeighingDevices::StationWeighingDevices(Speaker* speaker)
    : m_speaker(speaker)
{
}

StationWeighingDevices::~StationWeighingDevices()
{
    if (m_ports)
        m_ports->StopAll();
}

void StationWeighingDevices::makePorts()
{
    if (m_ports)
        return;
    m_ports = std::make_unique<WeighingPorts>();
    m_ports->setAfterWindow(m_afterWindow);
    // The lambda reads m_notice only when it is called, so a setDeviceNotice after the ports exist
    // still takes effect. Its context object is the ports, so the connection ends with them.
    QObject::connect(m_ports.get(), &WeighingPorts::deviceNotice, m_ports.get(), [this](int, const QString& text) {
        if (m_notice)
            m_notice(text);
    });
}

void StationWeighingDevices::setDeviceNotice(std::function<void(const QString&)> notice)
{
    m_notice = std::move(notice);
}

void StationWeighingDevices::setAfterWindow(std::function<void(int)> hook)
{
    m_afterWindow = std::move(hook);
    if (m_ports)
        m_ports->setAfterWindow(m_afterWindow);
}

SerialChannel* StationWeighingDevices::devicePort(int port) const
{
    // Only the lane ports 3 to 6 are handed out; the scale ports stay with their readers.
    if (port < 3 || port > 6)
        return nullptr;
    // A const query may still have to create the ports, hence the cast.
    const_cast<StationWeighingDevices*>(this)->makePorts();
    return m_ports->Comm(port);
}

void StationWeighingDevices::openScalePorts(Display show)
{
    makePorts();
    for (int scale = 1; scale <= 2; ++scale)
        m_ports->setDisplay(scale, [show, scale](const QString& reading) {
            if (show)
                show(scale, reading);
        });
    m_ports->ClearReceiveStates();
    m_ports->OpenScalePorts();
}

void StationWeighingDevices::openDevicePorts()
{
    makePorts();
    m_ports->OpenDevicePorts();
}

void StationWeighingDevices::stopPorts()
{
    if (m_ports)
        m_ports->StopAll();
}

QString StationWeighingDevices::scaleProblem(int scale) const
{
    const ScaleReader* r = m_ports ? m_ports->reader(scale) : nullptr;
    return r ? r->problem() : QStringLiteral("串口没有打开");
}

std::optional<double> StationWeighingDevices::scaleReading(int scale) const
{
    const ScaleReader* r = m_ports ? m_ports->reader(scale) : nullptr;
    return r ? r->freshWeight() : std::nullopt;
}

bool StationWeighingDevices::scaleMoving(int scale) const
{
    const ScaleReader* r = m_ports ? m_ports->reader(scale) : nullptr;
    return r && r->moving();
}
