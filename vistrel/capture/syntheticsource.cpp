#include "vistrel/capture/syntheticsource.h"

#include <QDateTime>
#include <QFont>
#include <QPainter>
#include <cmath>

SyntheticSource::SyntheticSource(int channel)
    : m_channel(channel)
{
    for (int k = 0; k < 5; ++k)
        m_colors[k] = PictureControl::standardValue(k);
    rebuildBase();
    m_due = std::chrono::steady_clock::now();
}

QSize SyntheticSource::standardSize() const
{
    return m_standard == 1 ? QSize(704, 480) : QSize(704, 576);
}

void SyntheticSource::setStandard(int standard)
{
    if (standard == m_standard)
        return;
    m_standard = standard;
    rebuildBase();
}

void SyntheticSource::setColor(int kind, int value)
{
    if (kind < 0 || kind > 4 || m_colors[kind] == value)
        return;
    m_colors[kind] = value;
    rebuildBase();
}

QRgb SyntheticSource::adjust(QRgb c) const
{
    // Brightness moves the level, contrast scales around mid grey, saturation scales the colour
    // away from grey, hue turns it; each relative to the values a channel starts with.
    double r = qRed(c), g = qGreen(c), b = qBlue(c);
    const double y = 0.299 * r + 0.587 * g + 0.114 * b;
    double u = b - y, v = r - y;
    const double sat = qMax(0.0, 1.0 + (m_colors[PictureControl::Saturation] - 64) / 64.0);
    const double angle = m_colors[PictureControl::Hue] / 128.0 * M_PI;
    const double u2 = (u * std::cos(angle) - v * std::sin(angle)) * sat;
    const double v2 = (u * std::sin(angle) + v * std::cos(angle)) * sat;
    const double contrast = qMax(0.0, 1.0 + (m_colors[PictureControl::Contrast] - 68) / 68.0);
    const double y2 = (y - 128.0) * contrast + 128.0 + (m_colors[PictureControl::Brightness] - 128);
    r = y2 + v2;
    b = y2 + u2;
    g = (y2 - 0.299 * r - 0.114 * b) / 0.587;
    auto clip = [](double x) { return qBound(0, int(std::lround(x)), 255); };
    return qRgb(clip(r), clip(g), clip(b));
}

void SyntheticSource::rebuildBase()
{
    const QSize size = standardSize();
    m_base = QImage(size, QImage::Format_RGB32);
    QPainter p(&m_base);
    static const QRgb bars[] = {qRgb(235, 235, 235), qRgb(235, 235, 16), qRgb(16, 235, 235), qRgb(16, 235, 16),
                                qRgb(235, 16, 235),  qRgb(235, 16, 16),  qRgb(16, 16, 235),  qRgb(16, 16, 16)};
    const int w = size.width(), h = size.height();
    const int barsH = h * 2 / 3;
    for (int i = 0; i < 8; ++i)
        p.fillRect(w * i / 8, 0, w * (i + 1) / 8 - w * i / 8, barsH, QColor(adjust(bars[i])));
    for (int i = 0; i < 16; ++i) {
        const int v = 16 + i * 219 / 15;
        p.fillRect(w * i / 16, barsH, w * (i + 1) / 16 - w * i / 16, h - barsH, QColor(adjust(qRgb(v, v, v))));
    }
    // The channel number in a box in the middle.
    const QRect box(w / 2 - 110, barsH / 2 - 50, 220, 100);
    p.fillRect(box, QColor(adjust(qRgb(16, 16, 16))));
    QFont f;
    f.setPixelSize(56);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(adjust(qRgb(235, 235, 235))));
    p.drawText(box, Qt::AlignCenter, QStringLiteral("CH %1").arg(m_channel + 1));
    m_clockSecond = -1;
}

bool SyntheticSource::nextFrame(QImage& frame, int timeoutMs)
{
    using namespace std::chrono;
    const auto period = microseconds(m_standard == 1 ? 33333 : 40000);
    {
        std::unique_lock<std::mutex> g(m_lock);
        const auto limit = steady_clock::now() + milliseconds(timeoutMs);
        if (m_due > limit) {
            m_wake.wait_until(g, limit, [this] { return m_interrupted; });
            m_interrupted = false;
            return false;
        }
        m_wake.wait_until(g, m_due, [this] { return m_interrupted; });
        if (m_interrupted) {
            m_interrupted = false;
            return false;
        }
    }
    m_due += period;
    const auto now = steady_clock::now();
    if (m_due < now - period)
        m_due = now; // fell behind: do not race to catch up

    const QDateTime t = QDateTime::currentDateTime();
    const qint64 second = t.toSecsSinceEpoch();
    if (second != m_clockSecond) {
        m_clockSecond = second;
        m_clock = QImage(300, 40, QImage::Format_RGB32);
        m_clock.fill(adjust(qRgb(16, 16, 16)));
        QPainter p(&m_clock);
        QFont f;
        f.setPixelSize(28);
        p.setFont(f);
        p.setPen(QColor(adjust(qRgb(235, 235, 235))));
        p.drawText(m_clock.rect(), Qt::AlignCenter, t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    }
    frame = m_base.copy();
    const int w = frame.width(), h = frame.height();
    QPainter p(&frame);
    // A bar that sweeps across and a box that bounces up and down, so a still picture shows.
    const int x = int((m_frameNo * 6) % w);
    p.fillRect(x, 0, 12, h * 2 / 3, QColor(adjust(qRgb(16, 16, 16))));
    p.fillRect(x + 4, 0, 4, h * 2 / 3, QColor(adjust(qRgb(235, 235, 235))));
    const int span = h / 3;
    const int phase = int((m_frameNo * 4) % (2 * span));
    const int y = phase < span ? phase : 2 * span - phase;
    p.fillRect(24, h / 8 + y, 40, 40, QColor(adjust(qRgb(235, 16, 16))));
    p.drawImage((w - m_clock.width()) / 2, h - m_clock.height() - 20, m_clock);
    p.end();
    ++m_frameNo;
    return true;
}

void SyntheticSource::interrupt()
{
    std::lock_guard<std::mutex> g(m_lock);
    m_interrupted = true;
    m_wake.notify_all();
}

std::unique_ptr<FrameSource> SyntheticBackend::open(int ch)
{
    return std::make_unique<SyntheticSource>(ch);
}
