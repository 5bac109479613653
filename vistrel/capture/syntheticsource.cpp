/*
 * Draws a test pattern (colour bars, grey steps and the channel number) once per standard and
 * colour setting and keeps it as packed YUYV bytes. For each picture, nextVideoFrame() starts from
 * that base in one of four reusable buffers and draws over it only a moving bar, a bouncing box,
 * the clock and, during a mark, all white. Pictures are paced to the standard's frame period by a
 * wait on a condition variable that interrupt() can end early. A buffer whose bytes nobody else
 * still references is reused: blankPicture() restores from the base only the rectangles drawn on
 * it. setStandard() and setColor() rebuild the base and drop every buffer.
 */
#include "vistrel/capture/syntheticsource.h"

#include "vistrel/capture/syntheticaudio.h"

#include <QDateTime>
#include <QFont>
#include <QPainter>
#include <cmath>

SyntheticSource::SyntheticSource(int channel, std::shared_ptr<const SyntheticSound> sound)
    : m_channel(channel)
    , m_sound(std::move(sound))
{
    for (int k = 0; k < 5; ++k)
        m_colors[k] = PictureControl::standardValue(k);
    rebuildBase();
    // The first picture is due at once.
    m_due = std::chrono::steady_clock::now();
}

QSize SyntheticSource::standardSize() const
{
    // Only 1 selects the NTSC size; every other value gives the PAL size.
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
    // `kind` must index one of the five entries of m_colors; an unchanged value skips the costly
    // rebuild.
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
    // `y` is the BT.601 luma and `u`, `v` are the colour differences, so saturation and hue can
    // act on the colour alone.
    const double y = 0.299 * r + 0.587 * g + 0.114 * b;
    double u = b - y, v = r - y;
    // A setting of 64 leaves the colour as it is, 0 makes it grey and 128 doubles it.
    const double sat = qMax(0.0, 1.0 + (m_colors[PictureControl::Saturation] - 64) / 64.0);
    // The hue setting turns the (u, v) vector by value / 128 half-turns: 64 is a quarter turn, 128
    // a half turn.
    const double angle = m_colors[PictureControl::Hue] / 128.0 * M_PI;
    const double u2 = (u * std::cos(angle) - v * std::sin(angle)) * sat;
    const double v2 = (u * std::sin(angle) + v * std::cos(angle)) * sat;
    // A setting of 68 keeps the contrast, 136 doubles distances from 128 and 0 flattens everything
    // to 128.
    const double contrast = qMax(0.0, 1.0 + (m_colors[PictureControl::Contrast] - 68) / 68.0);
    // A brightness of 128 adds nothing; 138 would add 10 to every level.
    const double y2 = (y - 128.0) * contrast + 128.0 + (m_colors[PictureControl::Brightness] - 128);
    r = y2 + v2;
    b = y2 + u2;
    // Green comes from solving y2 = 0.299 r + 0.587 g + 0.114 b, so the new luma is kept exactly
    // before clipping.
    g = (y2 - 0.299 * r - 0.114 * b) / 0.587;
    auto clip = [](double x) { return qBound(0, int(std::lround(x)), 255); };
    return qRgb(clip(r), clip(g), clip(b));
}

void SyntheticSource::rebuildBase()
{
    const QSize size = standardSize();
    m_base = QImage(size, QImage::Format_RGB32);
    QPainter p(&m_base);
    // The colours stay within the studio range of 16 to 235.
    static const QRgb bars[] = {qRgb(235, 235, 235), qRgb(235, 235, 16), qRgb(16, 235, 235), qRgb(16, 235, 16),
                                qRgb(235, 16, 235),  qRgb(235, 16, 16),  qRgb(16, 16, 235),  qRgb(16, 16, 16)};
    const int w = size.width(), h = size.height();
    // The bars fill the top two thirds and the grey steps the rest.
    const int barsH = h * 2 / 3;
    for (int i = 0; i < 8; ++i)
        p.fillRect(w * i / 8, 0, w * (i + 1) / 8 - w * i / 8, barsH, QColor(adjust(bars[i])));
    for (int i = 0; i < 16; ++i) {
        // The grey steps go from 16 (i = 0) to 235 (i = 15).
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
    p.end();
    // Kept as the pictures go out, so each picture is the base and a few fills.
    const VideoFrame yuyv = VideoFrame(m_base).converted(VideoFrame::Yuyv);
    const uint8_t* data[4];
    int stride[4];
    yuyv.planes(data, stride);
    // Only plane 0 is kept, stride[0] x h bytes, as packed YUYV has one plane.
    m_baseYuyv = QByteArray(reinterpret_cast<const char*>(data[0]), qsizetype(stride[0]) * h);
    // Forces the clock to be redrawn in the new colours on the next picture.
    m_clockSecond = -1;
    // Old buffers hold the old size or colours; a fresh Buffer is empty, so blankPicture() will
    // copy it from the new base.
    for (Buffer& b : m_buffers)
        b = Buffer();
}

SyntheticSource::Buffer& SyntheticSource::blankPicture()
{
    // A buffer nobody else holds (the channel keeps the last picture, a preview may hold one).
    Buffer* free = nullptr;
    for (Buffer& b : m_buffers)
        if (!b.bytes.isEmpty() && b.bytes.isDetached()) {
            free = &b;
            break;
        }
    if (!free) {
        // No buffer is free: a slot is taken in turn, and its old bytes stay with whoever still
        // holds them.
        free = &m_buffers[m_nextBuffer++ % std::size(m_buffers)];
        free->bytes = m_baseYuyv;
        // Detaching gives the buffer its own bytes, so drawing on it leaves m_baseYuyv untouched.
        free->bytes.detach();
    } else if (free->whole) {
        // A marked picture was overwritten entirely, so the whole base goes back.
        memcpy(free->bytes.data(), m_baseYuyv.constData(), size_t(m_baseYuyv.size()));
    } else {
        const int stride = m_base.width() * 2;
        for (const QRect& r : free->drawn) {
            const QRect in = r.intersected(m_base.rect());
            for (int row = in.top(); row <= in.bottom(); ++row) {
                // Pixels come in pairs that share U and V, so the left edge is rounded down to
                // even and the right up to odd. With left 5 and right 16, the copy runs from pixel
                // 4 to 17: 28 bytes from byte 8 of the row.
                const qsizetype at = qsizetype(row) * stride + (in.left() & ~1) * 2;
                memcpy(free->bytes.data() + at, m_baseYuyv.constData() + at, size_t(((in.right() | 1) - (in.left() & ~1) + 1) * 2));
            }
        }
    }
    // `whole` stays false unless a mark sets it again, so the next reuse restores only the
    // rectangles.
    free->whole = false;
    return *free;
}

bool SyntheticSource::nextFrame(QImage& frame, int timeoutMs)
{
    VideoFrame f;
    if (!nextVideoFrame(f, timeoutMs))
        return false;
    frame = f.toImage();
    return true;
}

void SyntheticSource::fill(QByteArray& yuyv, int x, int y, int w, int h, QRgb colour) const
{
    const int r = qRed(colour), g = qGreen(colour), b = qBlue(colour);
    // BT.601 integer formulas to studio range: the white 235, 235, 235 gives luma 218 and U, V
    // 128.
    const auto luma = uchar(((66 * r + 129 * g + 25 * b + 128) >> 8) + 16);
    const auto u = uchar(((-38 * r - 74 * g + 112 * b + 128) >> 8) + 128);
    const auto v = uchar(((112 * r - 94 * g - 18 * b + 128) >> 8) + 128);
    const int width = m_base.width(), stride = width * 2;
    // The start is rounded down to an even pixel so every write covers a whole pair, and the end
    // is clipped to the picture.
    const int x0 = qMax(0, x) & ~1, x1 = qMin(width, x + w);
    char* data = yuyv.data();
    for (int row = qMax(0, y); row < qMin(m_base.height(), y + h); ++row) {
        auto* p = reinterpret_cast<uchar*>(data + qsizetype(row) * stride);
        // `px + 1 < width` keeps the second pixel of the pair inside the row; both pixels of a
        // pair get the same luma.
        for (int px = x0; px < x1 && px + 1 < width; px += 2) {
            p[px * 2] = luma;
            p[px * 2 + 1] = u;
            p[px * 2 + 2] = luma;
            p[px * 2 + 3] = v;
        }
    }
}

bool SyntheticSource::nextVideoFrame(VideoFrame& frame, int timeoutMs)
{
    using namespace std::chrono;
    // Periods of 33333 µs and 40000 µs give 30 and 25 pictures a second.
    const auto period = microseconds(m_standard == 1 ? 33333 : 40000);
    {
        std::unique_lock<std::mutex> g(m_lock);
        const auto limit = steady_clock::now() + milliseconds(timeoutMs);
        // The picture is not due before the timeout: the wait ends only at the limit or on an
        // interrupt, and nothing is given either way.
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
    // The next time counts from the last due time, not from now, so the pace does not drift with
    // late calls.
    m_due += period;
    const auto now = steady_clock::now();
    // When more than a period behind, pacing restarts from now rather than giving several pictures
    // at once.
    if (m_due < now - period)
        m_due = now; // fell behind: do not race to catch up

    const int w = m_base.width(), h = m_base.height();
    const QDateTime t = QDateTime::currentDateTime();
    const qint64 second = t.toSecsSinceEpoch();
    // The clock is drawn and converted only when the second changes; the pictures in between copy
    // the stored bytes.
    if (second != m_clockSecond) {
        m_clockSecond = second;
        QImage clock(300, 40, QImage::Format_RGB32);
        clock.fill(adjust(qRgb(16, 16, 16)));
        QPainter p(&clock);
        QFont f;
        f.setPixelSize(28);
        p.setFont(f);
        p.setPen(QColor(adjust(qRgb(235, 235, 235))));
        p.drawText(clock.rect(), Qt::AlignCenter, t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        p.end();
        m_clock = VideoFrame(clock).converted(VideoFrame::Yuyv);
    }
    Buffer& picture = blankPicture();
    QByteArray& bytes = picture.bytes;
    // A bar that sweeps across and a box that bounces up and down, so a still picture shows.
    const int x = int((m_frameNo * 6) % w);
    fill(bytes, x, 0, 12, h * 2 / 3, adjust(qRgb(16, 16, 16)));
    fill(bytes, x + 4, 0, 4, h * 2 / 3, adjust(qRgb(235, 235, 235)));
    const int span = h / 3;
    // `y` goes up and down as a triangle wave: with h = 576, span is 192, and picture 60 has phase
    // 240, so y = 144.
    const int phase = int((m_frameNo * 4) % (2 * span));
    const int y = phase < span ? phase : 2 * span - phase;
    fill(bytes, 24, h / 8 + y, 40, 40, adjust(qRgb(235, 16, 16)));
    // The drawn rectangles are recorded so the next reuse of this buffer restores them. The bar's
    // rectangle can pass the right edge; blankPicture() clips it.
    picture.drawn[0] = QRect(x, 0, 12, h * 2 / 3);
    picture.drawn[1] = QRect(24, h / 8 + y, 40, 40);
    // The clock, row by row.
    const uint8_t* clockRows[4];
    int clockStride[4];
    m_clock.planes(clockRows, clockStride);
    // The clock starts on an even pixel so its pairs line up, and is centred 20 rows above the
    // bottom: at 704 x 576, at 202, 516.
    const int cx = ((w - m_clock.size().width()) / 2) & ~1, cy = h - m_clock.size().height() - 20;
    for (int row = 0; row < m_clock.size().height(); ++row)
        memcpy(bytes.data() + qsizetype(cy + row) * w * 2 + cx * 2, clockRows[0] + qsizetype(row) * clockStride[0],
               size_t(m_clock.size().width()) * 2);
    // A mark: the picture nearest to the marked instant and those after it are white.
    if (m_sound && m_sound->marked(now, period / 2)) {
        fill(bytes, 0, 0, w, h, qRgb(235, 235, 235));
        // The white covered everything drawn, so the next reuse must copy the whole base.
        picture.whole = true;
    }
    ++m_frameNo;
    // The buffer's bytes go out with the frame; blankPicture() reuses the buffer only once its
    // array is detached again.
    frame = VideoFrame::packed(VideoFrame::Yuyv, w, h, w * 2, bytes);
    return true;
}

void SyntheticSource::interrupt()
{
    std::lock_guard<std::mutex> g(m_lock);
    // The flag is consumed by the next nextVideoFrame(), so an interrupt before the wait also ends
    // that call.
    m_interrupted = true;
    m_wake.notify_all();
}

std::unique_ptr<FrameSource> SyntheticBackend::open(int ch)
{
    // Every channel of the backend reads the same marks, so their pictures turn white together.
    return std::make_unique<SyntheticSource>(ch, m_sound);
}
