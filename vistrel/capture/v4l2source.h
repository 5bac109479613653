#pragma once
#include <QStringList>
#include <atomic>
#include <chrono>
#include <vector>

#include "vistrel/capture/framesource.h"

// A Video4Linux2 capture device (streaming through mapped buffers; YUYV, UYVY or MJPEG
// pictures). A missing or failing device is no error: the source reports no signal and tries
// to open the device again every two seconds.
class V4l2Source : public FrameSource {
public:
    explicit V4l2Source(const QString& devicePath);
    ~V4l2Source() override;
    bool nextFrame(QImage& frame, int timeoutMs) override;
    // YUYV and UYVY pictures as they come (one copy out of the driver's buffer); MJPEG decoded.
    bool nextVideoFrame(VideoFrame& frame, int timeoutMs) override;
    void interrupt() override;
    void setStandard(int standard) override;
    void setColor(int kind, int value) override;
    QSize standardSize() const override;
    int frameRate() const override { return m_fps; }
    bool deviceOpen() const { return m_fd >= 0; }

private:
    struct Buffer {
        void* start = nullptr;
        size_t length = 0;
    };
    bool openDevice();
    void closeDevice();
    void applyStandard();
    void applyColor(int kind);
    bool inputHasSignal();
    VideoFrame convert(const unsigned char* data, size_t length) const;
    bool waitReadable(int timeoutMs, bool* woken);

    QString m_path;
    int m_fd = -1;
    int m_wakeFd = -1;
    std::vector<Buffer> m_buffers;
    unsigned m_pixelFormat = 0;
    int m_width = 0, m_height = 0, m_bytesPerLine = 0;
    int m_standard = 0;
    std::atomic<int> m_fps{25};
    int m_colors[5];
    bool m_colorSet[5] = {};
    std::chrono::steady_clock::time_point m_retryAt{};
    std::chrono::steady_clock::time_point m_signalCheckAt{};
    bool m_signalSeen = true;
};

// Channel c is the device path at index c (or /dev/video<c> when none is given).
class V4l2Backend : public CaptureBackend {
public:
    explicit V4l2Backend(const QStringList& devicePaths);
    QString name() const override { return QStringLiteral("v4l2"); }
    bool initialise() override { return true; }
    // The channels whose device exists.
    int deviceCount() override;
    std::unique_ptr<FrameSource> open(int ch) override;
    QString devicePath(int ch) const;

private:
    QStringList m_paths;
};
