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
}

void ScaleReader::setPort(SerialChannel* port)
{
    disconnect(m_portConnection);
    m_port = port;
    if (port)
        m_portConnection = connect(port, &SerialChannel::received, this, &ScaleReader::receiveData);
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
    const std::optional<QString> reading = ScaleFrames::ParseWindow(m_state.FrameWindow, f);
    if (!reading)
        return;
    const int count = ScaleFrames::CountStability(m_state, *reading);
    if (m_show)
        m_show(*reading);
    emit readingShown(m_scale, *reading, count);
    if (m_afterWindow)
        m_afterWindow(m_scale);
}
