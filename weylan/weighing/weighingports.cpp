/*
 * Owns the station's six serial channels, in the order the DeviceName switch shows, together with
 * the two scale readers. It opens them from the station configuration. Each port has a Watch that
 * records whether it should be open, whether it was lost, and whether a failed reopen was already
 * reported. While any watched port is closed, the retry timer reopens it once its device is
 * present, and deviceNotice reports each loss, return and persistent failure once. Lane ports
 * re-emit their raw bytes as deviceData; scale ports feed their readers. StopAll turns every watch
 * off.
 */
#include "weylan/weighing/weighingports.h"

#include "platform/serial/serialport.h"
#include "platform/base/msg.h"
#include "weylan/core/dmpas.h"
#include "weylan/core/mdpublic.h"
#include "weylan/weighing/scalereader.h"

namespace {
// When set, every object made by the one-argument constructor builds its channels with this
// factory. Otherwise it uses SerialPort.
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
    m_retry.setInterval(kRetryMs);
    connect(&m_retry, &QTimer::timeout, this, &WeighingPorts::RetryClosedPorts);
    for (int n = 1; n <= 6; ++n) {
        // Slot 0 of the arrays is not filled; ports and scales are indexed from 1.
        m_comm[size_t(n)] = factory(n, this);
        // Only the lane ports forward raw chunks. Ports 1 and 2 are read by the scale readers that
        // are attached below.
        if (n >= 3)
            connect(m_comm[size_t(n)], &SerialChannel::received, this,
                    [this, n](const QByteArray& chunk) { emit deviceData(n, chunk); });
        connect(m_comm[size_t(n)], &SerialChannel::lost, this, [this, n] { portLost(n); });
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
    // A configuration error is shown and the port is not watched, so it is never retried.
    if (!o.error.isEmpty()) {
        Msg::showError(o.error);
        return false;
    }
    SerialChannel* c = Comm(o.port);
    // A port that is already open keeps its current watch.
    if (c->isOpen()) {
        Msg::showError(SerialMessages::alreadyOpen());
        return false;
    }
    Watch& w = m_watch[size_t(o.port)];
    // The watch is switched on before the open, so a failed open is retried by the timer.
    // failureSaid is true because the error has just been shown, so the first failing retry stays
    // silent.
    w = Watch{true, o.settings, false, false};
    if (!c->open(o.settings)) {
        w.failureSaid = true;
        Msg::showError(c->errorText());
        m_retry.start();
        return false;
    }
    return true;
}

QString WeighingPorts::DeviceName(int port)
{
    switch (port) {
    case 1: return QStringLiteral("1号秤仪表");
    case 2: return QStringLiteral("2号秤仪表");
    case 3: return QStringLiteral("1号读卡器");
    case 4: return QStringLiteral("2号读卡器");
    case 5: return QStringLiteral("1号控制盒");
    case 6: return QStringLiteral("2号控制盒");
    default: return QString();
    }
}

// "1号控制盒（串口/dev/ttyUSB0）"
QString WeighingPorts::deviceText(int port) const
{
    return DeviceName(port) + QStringLiteral("（串口") + m_watch[size_t(port)].settings.name + QStringLiteral("）");
}

void WeighingPorts::portLost(int port)
{
    Watch& w = m_watch[size_t(port)];
    // A loss on a port that was stopped, or never meant to be open, is ignored.
    if (!w.on)
        return;
    w.lost = true;
    // Cleared so that, once the device returns but cannot be opened, that failure is reported.
    w.failureSaid = false;
    emit deviceNotice(port, deviceText(port) + QStringLiteral("已断开，正在等待它重新连接"));
    m_retry.start();
}

void WeighingPorts::portBack(int port)
{
    Watch& w = m_watch[size_t(port)];
    // wasLost tells "已重新连接" after a loss apart from "已连接" after an open that first failed.
    const bool wasLost = w.lost;
    w.lost = false;
    w.failureSaid = false;
    // Only ports 1 and 2 have readers. Their receive state restarts so no half frame from before
    // the loss is joined to new data.
    if (ScaleReader* r = reader(port)) {
        // the first window after the return starts with the first chunk
        ScaleFrames::ClearReceiveState(r->state());
        r->portOpened();
    }
    emit deviceNotice(port, deviceText(port) + (wasLost ? QStringLiteral("已重新连接") : QStringLiteral("已连接")));
}

bool WeighingPorts::Waiting(int port) const
{
    return port >= 1 && port <= 6 && m_watch[size_t(port)].on && !m_comm[size_t(port)]->isOpen();
}

void WeighingPorts::RetryClosedPorts()
{
    bool waiting = false;
    for (int n = 1; n <= 6; ++n) {
        if (!Waiting(n))
            continue;
        waiting = true;
        Watch& w = m_watch[size_t(n)];
        SerialChannel* c = m_comm[size_t(n)];
        if (!c->devicePresent(w.settings.name)) {
            w.failureSaid = false;  // when it comes and cannot be opened, that is news
            continue;
        }
        if (c->open(w.settings)) {
            portBack(n);
        } else if (!w.failureSaid) {
            w.failureSaid = true;
            emit deviceNotice(n, deviceText(n) + QStringLiteral("已接上，但打不开：") + c->errorText().simplified());
        }
    }
    // The timer runs only while some watched port is closed. A failed open or a loss starts it
    // again.
    if (!waiting)
        m_retry.stop();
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
        // The reader keeps this text as its problem, so scaleProblem names the unopened port, or
        // "（未设置）" when none is configured.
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
    m_retry.stop();
    for (int n = 1; n <= 6; ++n) {
        // Switching the watch off first means that a later lost signal is ignored and Waiting() is
        // false for every port.
        m_watch[size_t(n)].on = false;
        if (m_comm[size_t(n)])
            m_comm[size_t(n)]->close();
    }
}
