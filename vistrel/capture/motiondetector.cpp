/*
 * Counts blocks whose mean brightness changed between consecutive pictures. configure() fixes a
 * grid of one block per 16 capture pixels and forgets the previous picture. Each feed() averages
 * the picture into that grid, compares each block against the stored means and keeps the new means
 * for the next call.
 */
#include "vistrel/capture/motiondetector.h"

void MotionDetector::configure(QSize captureSize, const QByteArray& sensitivity)
{
    // A 704 x 576 capture gives 44 x 36 blocks; anything narrower than 16 still gets one column or
    // row.
    m_cols = qMax(1, captureSize.width() / 16);
    m_rows = qMax(1, captureSize.height() / 16);
    m_sensitivity = sensitivity;
    m_previous.clear();
}

int MotionDetector::feed(const QImage& frame)
{
    if (frame.isNull() || m_cols <= 0)
        return 0;
    // The mean brightness of each block, from every other pixel of every other line.
    const QImage img = frame.format() == QImage::Format_RGB32 ? frame : frame.convertToFormat(QImage::Format_RGB32);
    const int w = img.width(), h = img.height();
    QVector<int> now(m_cols * m_rows);
    QVector<int> samples(m_cols * m_rows);
    for (int y = 0; y < h; y += 2) {
        // Blocks are mapped in proportion to the picture, so a half-size picture still fills the
        // same grid.
        const int row = qMin(m_rows - 1, y * m_rows / h);
        const QRgb* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < w; x += 2) {
            const int i = row * m_cols + qMin(m_cols - 1, x * m_cols / w);
            now[i] += qGray(line[x]);
            ++samples[i];
        }
    }
    for (int i = 0; i < now.size(); ++i)
        now[i] = samples[i] ? now[i] / samples[i] : 0;
    int moving = 0;
    if (m_previous.size() == now.size()) {
        for (int i = 0; i < now.size(); ++i) {
            const int sens = i < m_sensitivity.size() ? quint8(m_sensitivity[i]) : 0;
            if (sens == 0)
                continue;
            // Sensitivity 1 needs a change above 60, 15 above 4, and 16 or more bottoms out at 2.
            const int threshold = qMax(2, 64 - 4 * sens);
            if (qAbs(now[i] - m_previous[i]) > threshold)
                ++moving;
        }
    }
    m_previous = now;
    return moving;
}
