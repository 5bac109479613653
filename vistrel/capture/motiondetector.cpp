#include "vistrel/capture/motiondetector.h"

void MotionDetector::configure(QSize captureSize, const QByteArray& sensitivity)
{
    m_cols = qMax(1, captureSize.width() / 16);
    m_rows = qMax(1, captureSize.height() / 16);
    m_sensitivity = sensitivity;
    m_previous.clear();
}

int MotionDetector::feed(const QImage& frame)
{
    if (frame.isNull() || m_cols <= 0)
        return 0;
    // One averaged pixel per block.
    const QImage grid = frame.scaled(m_cols, m_rows, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                            .convertToFormat(QImage::Format_RGB32);
    QVector<int> now(m_cols * m_rows);
    for (int y = 0; y < m_rows; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(grid.constScanLine(y));
        for (int x = 0; x < m_cols; ++x)
            now[y * m_cols + x] = qGray(line[x]);
    }
    int moving = 0;
    if (m_previous.size() == now.size()) {
        for (int i = 0; i < now.size(); ++i) {
            const int sens = i < m_sensitivity.size() ? quint8(m_sensitivity[i]) : 0;
            if (sens == 0)
                continue;
            const int threshold = qMax(2, 64 - 4 * sens);
            if (qAbs(now[i] - m_previous[i]) > threshold)
                ++moving;
        }
    }
    m_previous = now;
    return moving;
}
