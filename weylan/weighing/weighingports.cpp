#include "weylan/weighing/weighingports.h"

#include "platform/serial/serialport.h"
#include "platform/base/msg.h"
#include "weylan/core/dmpas.h"
#include "weylan/core/mdpublic.h"
#include "weylan/weighing/scalereader.h"

namespace {
WeighingPorts::PortFactory g_defaultFactory;
}

void WeighingPorts::setDefaultFactory(PortFactory factory)
{
    g_defaultFactory = std::move(factory);
}

WeighingPorts::WeighingPorts(QObject* parent)
    : QObject(parent),
      m_config(StationConfig)
{
    if (g_defaultFactory)
        build(g_defaultFactory);
    else
        build([](int, QObject* p) -> SerialChannel* { return new SerialPort(p); });
}

WeighingPorts::WeighingPorts(TjlNodeStruct& config, const PortFactory& factory, QObject* parent)
    : QObject(parent),
      m_config(config)
{
    build(factory);
}

WeighingPorts::~WeighingPorts()
{
    StopAll();
}

void WeighingPorts::build(const PortFactory& factory)
{
    ScalePorts::InstallSerialErrorLog();
    for (int n = 1; n <= 6; ++n) {
        m_comm[size_t(n)] = factory(n, this);
        if (n >= 3)
            connect(m_comm[size_t(n)], &SerialChannel::received, this,
                    [this, n](const QByteArray& chunk) { emit deviceData(n, chunk); });
    }
    for (int s = 1; s <= 2; ++s) {
        m_readers[size_t(s)] = new ScaleReader(s, ScaleFrameOf(s), m_config, this);
        m_readers[size_t(s)]->setPort(m_comm[size_t(s)]);
    }
}

SerialChannel* WeighingPorts::Comm(int port) const
{
    return port >= 1 && port <= 6 ? m_comm[size_t(port)] : nullptr;
}

ScaleReader* WeighingPorts::reader(int scale) const
{
    return scale == 1 || scale == 2 ? m_readers[size_t(scale)] : nullptr;
}

void WeighingPorts::setDisplay(int scale, std::function<void(const QString&)> show)
{
    if (ScaleReader* r = reader(scale))
        r->setDisplay(std::move(show));
}

void WeighingPorts::setAfterWindow(std::function<void(int)> hook)
{
    m_readers[1]->setAfterWindow(hook);
    m_readers[2]->setAfterWindow(hook);
}

void WeighingPorts::ClearReceiveStates()
{
    ScaleFrames::ClearReceiveState(m_readers[1]->state());
    ScaleFrames::ClearReceiveState(m_readers[2]->state());
}

bool WeighingPorts::open(const ScalePorts::Opening& o)
{
    if (!o.error.isEmpty()) {
        Msg::showError(o.error);
        return false;
    }
    SerialChannel* c = Comm(o.port);
    if (!c->open(o.settings)) {
        Msg::showError(c->errorText());
        return false;
    }
    return true;
}

bool WeighingPorts::OpenScalePort(int scale)
{
    if (scale != 1 && scale != 2)
        return false;
    const std::optional<ScalePorts::Opening> o = ScalePorts::ScalePortOpening(m_config.Ports[size_t(scale)], scale);
    const bool opened = o && open(*o);
    ScaleReader* r = reader(scale);
    if (opened) {
        r->portOpened();
    } else {
        const QString name = r->portName().isEmpty() ? QStringLiteral("（未设置）") : r->portName();
        r->notRead(QStringLiteral("串口") + name + QStringLiteral("没有打开"));
    }
    return opened;
}

void WeighingPorts::OpenScalePorts(const QString& scaleMode)
{
    for (int s = 1; s <= 2; ++s)
        if (ScalePorts::ScalePortUsed(s, scaleMode))
            OpenScalePort(s);
}

void WeighingPorts::OpenScalePorts()
{
    OpenScalePorts(ScaleMode);
}

void WeighingPorts::OpenDevicePorts(const ScalePorts::DeviceSwitches& on)
{
    for (const ScalePorts::Opening& o : ScalePorts::DevicePortOpenings(m_config, on))
        open(o);
}

void WeighingPorts::OpenDevicePorts()
{
    OpenDevicePorts(ScalePorts::DeviceSwitches::current());
}

void WeighingPorts::StopAll()
{
    for (int n = 1; n <= 6; ++n)
        if (m_comm[size_t(n)])
            m_comm[size_t(n)]->close();
}
