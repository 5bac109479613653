#include "weylan/weighing/scalereader.h"

#include "platform/base/clock.h"
#include "platform/base/msg.h"
#include "platform/serial/serialchannel.h"
#include "platform/serial/serialport.h"
#include "weylan/core/dmpas.h"

#include <QElapsedTimer>
#include <algorithm>

namespace {
// Milliseconds on a clock that only goes forward. While the program's clock is pinned (tests),
// the pinned time: the test decides how much time passes between two chunks.
qint64 nowMs()
{
    if (Clock::pinned())
        return Clock::now().toMSecsSinceEpoch();
    static const QElapsedTimer started = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return started.elapsed();
}
}

void ScaleReader::Intervals::add(qint64 ms)
{
    values[size_t(next)] = std::max<qint64>(ms, 0);
    next = (next + 1) % int(values.size());
    count = std::min(count + 1, int(values.size()));
}

qint64 ScaleReader::Intervals::usual() const
{
    if (count == 0)
        return 0;
    std::array<qint64, 16> v = values;
    const int k = std::min(count - 1, (3 * count) / 4);
    std::nth_element(v.begin(), v.begin() + k, v.begin() + count);
    return v[size_t(k)];
}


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
    m_lastChunkAt = -1;
    m_run = 0;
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
    m_shown.clear();
    m_run = 0;
    m_learning.clear();
    if (m_show)
        m_show(QString());
}

qint64 ScaleReader::pauseLimit() const
{
    const SerialSettings line = m_port ? m_port->settings() : SerialSettings{};
    return 3 * std::max<qint64>(SerialPort::idleGapFor(line), m_chunkGaps.usual());
}

bool ScaleReader::isFresh() const
{
    if (m_shown.isEmpty() || !m_problem.isEmpty())
        return false;
    if (m_windows - m_shownWindow > 1)
        return false;
    return nowMs() - m_shownAt <= 2 * m_windowGaps.usual() + pauseLimit();
}

std::optional<QString> ScaleReader::freshReading() const
{
    return isFresh() ? std::optional<QString>(m_shown) : std::nullopt;
}

std::optional<double> ScaleReader::freshWeight() const
{
    return isFresh() ? std::optional<double>(m_shownValue) : std::nullopt;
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
    const qint64 now = nowMs();
    if (m_lastChunkAt >= 0) {
        const qint64 gap = now - m_lastChunkAt;
        // the chunks of a window begun before a pause are older than the rest would be
        if (gap > pauseLimit()) {
            if (m_state.ChunkCount > 0)
                ScaleFrames::ClearReceiveState(m_state);
            m_lastWindowAt = -1; // a pause is no window's time
        }
        m_chunkGaps.add(gap);
    }
    m_lastChunkAt = now;
    if (!ScaleFrames::AssembleChunk(m_state, chunk))
        return;
    // the window is complete: what the line still holds is older than the next window
    if (m_port)
        m_port->purge();
    ++m_windows;
    if (m_lastWindowAt >= 0)
        m_windowGaps.add(now - m_lastWindowAt);
    m_lastWindowAt = now;

    const int block = m_scale == 2 ? 2 : 1;
    const FrameFormat f = FrameFormat::of(m_config.Ports[size_t(block)], m_config.Ports[1].Decimal);
    const ScaleFrames::WindowReading w = ScaleFrames::ReadWindow(m_state.FrameWindow, m_state.FrameFilled, f, m_state.Shape);
    if (w.kind == ScaleFrames::WindowReading::Kind::None) {
        m_run = 0;
        return;
    }
    // the indicator sends frames: the line is read
    m_watch.start();
    if (w.kind == ScaleFrames::WindowReading::Kind::Overload) {
        m_problem = QStringLiteral("串口") + portName() + QStringLiteral("的仪表显示超载");
        clearReading();
        return;
    }
    if (m_run > 0 && w.reading == m_runReading && w.shape == m_runShape) {
        ++m_run;
    } else {
        m_run = 1;
        m_runReading = w.reading;
        m_runShape = w.shape;
    }
    // Two windows in a row; three in a row when the field has a shape the indicator has not
    // sent before, or when each frame read has a start byte inside that begins another (a
    // stray start byte before every frame reads the same wrong weight again and again); while
    // the indicator's field is not known yet (the first readings teach it), three of the last
    // four windows that gave a reading.
    const bool shapeKnown = m_state.Shape.has_value();
    bool agreed = m_run >= (w.usualShape && !w.contested ? 2 : 3);
    if (!shapeKnown) {
        m_learning.append({w.reading, w.shape});
        if (m_learning.size() > 4)
            m_learning.removeFirst();
        agreed = m_learning.count({w.reading, w.shape}) >= 3;
    }
    if (!agreed && (m_shown.isEmpty() || w.reading != m_shown))
        return;
    if (agreed && (!shapeKnown || !w.usualShape)) {
        m_state.Shape = w.shape;
        m_learning.clear();
    }
    m_problem.clear();
    m_shown = w.reading;
    m_shownValue = w.value;
    m_shownWindow = m_windows;
    m_shownAt = now;
    const int count = ScaleFrames::CountStability(m_state, w.reading);
    if (m_show)
        m_show(w.reading);
    emit readingShown(m_scale, w.reading, count);
    if (m_afterWindow)
        m_afterWindow(m_scale);
}
