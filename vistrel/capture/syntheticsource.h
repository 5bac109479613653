#pragma once
#include <QImage>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "vistrel/capture/framesource.h"

class SyntheticSound;

// A moving test pattern showing the channel number and the time, at the pace of the video
// standard (PAL 704 x 576 at 25 pictures a second, NTSC 704 x 480 at 30), given out as a camera
// gives its pictures: packed YUYV. The picture controls change its colours. It draws text, so
// the program must have a QGuiApplication.
class SyntheticSource : public FrameSource {
public:
    // `sound`: the marks shared with the synthetic sound (a marked picture is all white).
    explicit SyntheticSource(int channel, std::shared_ptr<const SyntheticSound> sound = nullptr);
    bool nextFrame(QImage& frame, int timeoutMs) override;
    bool nextVideoFrame(VideoFrame& frame, int timeoutMs) override;
    void interrupt() override;
    void setStandard(int standard) override;
    void setColor(int kind, int value) override;
    QSize standardSize() const override;
    int frameRate() const override { return m_standard == 1 ? 30 : 25; }

private:
    void rebuildBase();
    QRgb adjust(QRgb c) const;
    // Fills pixels [x, x + w) of rows [y, y + h) of a YUYV picture (x and w even).
    void fill(QByteArray& yuyv, int x, int y, int w, int h, QRgb colour) const;
    // A picture's bytes to draw into: the base picture, in a buffer given out before when nobody
    // holds it any more (only what was drawn on it is put back), else in a fresh copy.
    struct Buffer;
    Buffer& blankPicture();

    const int m_channel;
    std::shared_ptr<const SyntheticSound> m_sound;
    std::atomic<int> m_standard{0};
    int m_colors[5];
    QImage m_base;
    QByteArray m_baseYuyv;
    // The buffers given out, with what was drawn on the base in each (the whole picture: `whole`;
    // the clock is drawn over at the same place in every picture).
    struct Buffer {
        QByteArray bytes;
        QRect drawn[2];
        bool whole = true;
    };
    Buffer m_buffers[4];
    size_t m_nextBuffer = 0;
    VideoFrame m_clock;
    qint64 m_clockSecond = -1;
    qint64 m_frameNo = 0;
    std::chrono::steady_clock::time_point m_due;
    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_interrupted = false;
};

// Four synthetic channels.
class SyntheticBackend : public CaptureBackend {
public:
    explicit SyntheticBackend(int devices = 4, std::shared_ptr<const SyntheticSound> sound = nullptr)
        : m_devices(devices)
        , m_sound(std::move(sound))
    {
    }
    QString name() const override { return QStringLiteral("synthetic"); }
    bool initialise() override { return true; }
    int deviceCount() override { return m_devices; }
    std::unique_ptr<FrameSource> open(int ch) override;

private:
    int m_devices;
    std::shared_ptr<const SyntheticSound> m_sound;
};
