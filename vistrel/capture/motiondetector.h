#pragma once
#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QVector>

// Motion in a picture, block by block: the picture is cut into 16 x 16 blocks of the capture
// size, and a block moves when its mean brightness changed since the previous picture by more
// than its sensitivity allows (sensitivity 0 ignores the block; higher values react to smaller
// changes).
class MotionDetector {
public:
    void configure(QSize captureSize, const QByteArray& sensitivity);
    // Number of moving blocks in `frame` (0 for the first picture after configure()).
    int feed(const QImage& frame);
    int blockCount() const { return m_cols * m_rows; }

private:
    int m_cols = 0, m_rows = 0;
    QByteArray m_sensitivity;
    QVector<int> m_previous;
};
