#pragma once
#include <QByteArray>
#include <QObject>
#include <QTimer>

// Cuts a byte stream into receive chunks, as a serial driver with an 8-byte receive trigger
// and a read-interval time-out does: every 8 bytes make a chunk at once; fewer bytes make a
// chunk when no byte has come for the idle gap. Bytes keep their stream order and none is
// lost except by clear().
class ChunkSplitter : public QObject {
    Q_OBJECT
public:
    static constexpr int kChunkSize = 8;

    explicit ChunkSplitter(QObject* parent = nullptr);
    void setIdleGap(int ms);
    int idleGap() const { return m_gapMs; }
    // Bytes as they arrive from the line.
    void push(const QByteArray& bytes);
    // Drops what has not been delivered yet.
    void clear();
    int pending() const { return int(m_pending.size()); }

signals:
    void chunk(const QByteArray& bytes);

private:
    void flushIdle();
    QByteArray m_pending;
    QTimer m_idle;
    int m_gapMs = 100;
};
