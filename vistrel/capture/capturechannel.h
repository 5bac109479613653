#pragma once
#include <QDateTime>
#include <QImage>
#include <QPoint>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "vistrel/capture/capturetypes.h"
#include "vistrel/capture/compressedcapture.h"
#include "vistrel/capture/framemailbox.h"
#include "vistrel/capture/framesource.h"
#include "vistrel/capture/motiondetector.h"
#include "vistrel/capture/osdstyle.h"

// A text drawn into a channel's pictures: on or off, the text (the date-and-time overlay draws
// the clock instead) and where and how.
struct OsdOverlay {
    bool on = false;
    QString text;
    OsdStyle style;
};

// The settings of a channel that the user-interface thread changes and the worker reads where
// it uses them.
struct ChannelSettings {
    CaptureParams capture;  // what a capture takes when it starts (size, rates, quality, mode)
    OsdOverlay text{false, {}, OsdStyle::textDefault()};
    OsdOverlay dateTime{false, {}, OsdStyle::dateTimeDefault()};
    int ioLevel = 0;        // the alarm-input level watched for (0 high, 1 low)
};

// One open channel of the card: a worker thread that takes the pictures of its source, keeps
// the newest one for snapshots, hands it to the preview mailbox and runs the channel's
// functions. Settings come from the user-interface thread; the worker applies them.
class CaptureChannel {
public:
    CaptureChannel(int index, std::unique_ptr<FrameSource> source);
    ~CaptureChannel();
    CaptureChannel(const CaptureChannel&) = delete;
    CaptureChannel& operator=(const CaptureChannel&) = delete;

    void start();
    // Stops the worker; when it returns, none of the channel's functions runs any more.
    void stop();

    int index() const { return m_index; }
    std::shared_ptr<FrameMailbox> mailbox() const { return m_mailbox; }
    void setPreview(bool on);
    bool previewOn() const { return m_previewOn; }
    bool signalPresent() const { return m_signal; }
    int standard() const;
    void setStandard(int standard);
    void setColor(int kind, int value);
    int color(int kind) const;

    // The channel's settings, and a change of them in one step (`edit` runs under the
    // channel's lock: it must only change the settings).
    ChannelSettings settings() const;
    void change(const std::function<void(ChannelSettings&)>& edit);
    // False, with the reason in captureError(), when the compressor or the file cannot be opened.
    bool startCapture(int captureMode, int mpegMode, const QString& path);
    // False when the capture's file could not be finished (the capture has stopped anyway).
    bool stopCapture();
    bool capturing() const;
    CaptureParams activeCapture() const;
    RecordingStatus recordingStatus() const { return m_compressed.status(); }
    QString captureError() const { return m_compressed.errorString(); }

    void setVideoFrameFn(VideoFrameFn fn);
    void setMpegFrameFn(MpegFrameFn fn);
    void setMpegPacketFn(MpegPacketFn fn);
    void setStreamDemandFn(StreamDemandFn fn);
    void setAllowMpegFn(AllowFn fn);

    void setIoAlertFn(IoAlertFn fn);
    void startIoAlert(int level);
    void stopIoAlert();
    void setAlarmOutput(int level);
    void setMotion(bool enabled, const QByteArray& sensitivity, int blocks, MotionFn fn);

    // The current picture with the enabled overlays burned in (a black picture of the
    // standard's size while there is no signal).
    QImage currentPicture() const;

private:
    using Clock = FrameSource::Clock;
    void run();
    void applyPending();
    void handleFrame(const VideoFrame& frame, Clock::time_point now);
    void watchAlarmInput();
    QImage withOverlays(QImage picture, QSize captureSize) const; // needs m_lock held

    const int m_index;
    std::unique_ptr<FrameSource> m_source;
    std::shared_ptr<FrameMailbox> m_mailbox;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_signal{false};
    std::atomic<bool> m_previewOn{false};

    mutable std::mutex m_lock; // guards everything below
    VideoFrame m_latest; // as captured; RGB is made only for snapshots
    QSize m_standardSize;
    int m_standard = 0;
    int m_colors[5];
    bool m_colorDirty[5] = {};
    bool m_standardDirty = false;
    ChannelSettings m_settings;
    CaptureParams m_active; // latched at capture start
    bool m_capturing = false;
    std::shared_ptr<const VideoFrameFn> m_videoFn;
    std::shared_ptr<const MpegPacketFn> m_mpegFn;
    std::shared_ptr<const StreamDemandFn> m_demandFn;
    std::shared_ptr<const AllowFn> m_allowFn;
    std::shared_ptr<const IoAlertFn> m_ioFn;
    bool m_ioWatching = false;
    int m_ioLast = -1;
    int m_alarmOut = -1;
    bool m_alarmOutDirty = false;
    bool m_motionOn = false;
    bool m_motionDirty = false;
    QByteArray m_motionSensitivity;
    QSize m_motionSize;
    std::shared_ptr<const MotionFn> m_motionFn;
    int m_motionState = -1;
    MotionDetector m_motion; // worker only
    CompressedCapture m_compressed;
};
