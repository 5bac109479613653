#include "weylan/weighing/scalereader.h"

#include "platform/serial/serialchannel.h"
#include "platform/base/msg.h"
#include "weylan/core/dmpas.h"


ScaleReader::ScaleReader(int scale, ScaleFrameState& state, const TjlNodeStruct& config, QObject* parent)
    : QObject(parent),
      m_scale(scale),
      m_state(state),
      m_config(config)
{
    m_watch.setSingleShot(true);
    m_watch.setInterval(3000);
    connect(&m_watch, &QTimer::timeout, this,
            [this] { notRead(QStringLiteral("串口") + portName() + QStringLiteral("收不到有效的重量数据")); });
    m_problem = QStringLiteral("串口") + portName() + QStringLiteral("没有打开");
}

QString ScaleReader::portName() const
{
    return m_config.Ports[size_t(m_scale == 2 ? 2 : 1)].Port;
}

void ScaleReader::portOpened()
{
    m_problem.clear();
    m_watch.start();
}

void ScaleReader::notRead(const QString& why)
{
    m_watch.stop();
    m_problem = why;
    Msg::guard([this] { clearReading(); });
}

void ScaleReader::clearReading()
{
    m_state.Reading.clear();
    m_state.StableCount = 0;
    if (m_show)
        m_show(QString());
}

void ScaleReader::setPort(SerialChannel* port)
{
    disconnect(m_portConnection);
    disconnect(m_lostConnection);
    m_port = port;
    if (port) {
        m_portConnection = connect(port, &SerialChannel::received, this, &ScaleReader::receiveData);
        m_lostConnection = connect(port, &SerialChannel::lost, this, [this](const QString& reason) {
            notRead(QStringLiteral("串口") + portName() + QStringLiteral("已断开") + (reason.isEmpty() ? QString() : QStringLiteral("：") + reason));
        });
    }
}

void ScaleReader::setDisplay(std::function<void(const QString&)> show)
{
    m_show = std::move(show);
}

void ScaleReader::setAfterWindow(std::function<void(int)> hook)
{
    m_afterWindow = std::move(hook);
}

void ScaleReader::receiveData(const QByteArray& chunk)
{
    Msg::guard([&] { handle(chunk); });
}

void ScaleReader::handle(const QByteArray& chunk)
{
    if (!ScaleFrames::AssembleChunk(m_state, chunk))
        return;
    // the window is complete: what the line still holds is older than the next window
    if (m_port)
        m_port->purge();
    const int block = m_scale == 2 ? 2 : 1;
    const FrameFormat f = FrameFormat::of(m_config.Ports[size_t(block)], m_config.Ports[1].Decimal);
    const std::optional<QString> reading = ScaleFrames::ParseWindow(m_state.FrameWindow, m_state.FrameFilled, f);
    if (!reading)
        return;
    m_problem.clear();
    m_watch.start();
    const int count = ScaleFrames::CountStability(m_state, *reading);
    if (m_show)
        m_show(*reading);
    emit readingShown(m_scale, *reading, count);
    if (m_afterWindow)
        m_afterWindow(m_scale);
}
