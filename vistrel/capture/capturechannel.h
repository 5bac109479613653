#pragma once
#include <QDateTime>
#include <QImage>
#include <QPoint>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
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

// Motion detection on a channel: on or off, the sensitivity of each block, and the picture
// size it watches (the capture size when it was set).
struct MotionSettings {
    bool on = false;
    QByteArray sensitivity;
    QSize size;
    unsigned restarts = 0; // each setting starts the detection afresh, also with equal values
    bool operator==(const MotionSettings&) const = default;
};

// The settings of a channel that the user-interface thread changes and the worker reads where
// it uses them. The worker hands the video standard, the picture controls and the alarm output
// to the source once they are set and whenever they change, and sets up the motion detector
// when its settings change; what was never set stays as the source has it.
struct ChannelSettings {
    CaptureParams capture;  // what a capture takes when it starts (size, rates, quality, mode)
    OsdOverlay text{false, {}, OsdStyle::textDefault()};
    OsdOverlay dateTime{false, {}, OsdStyle::dateTimeDefault()};
    int ioLevel = 0;        // the alarm-input level watched for (0 high, 1 low)
    std::optional<int> standard;                 // the video standard
    std::array<std::optional<int>, 5> colors;    // by PictureControl::Kind
    std::optional<int> alarmOutput;              // the level driven on the alarm output
    MotionSettings motion;

    // The video standard, 0 when never set.
    int videoStandard() const { return standard.value_or(0); }
    // The picture control `kind` (0 to 4), its standard value when never set.
    int color(int kind) const { return colors[size_t(kind)].value_or(PictureControl::standardValue(kind)); }
};

// What a channel's worker calls (each may be empty): raw pictures, compressed pictures, the
// question whether a stream wants compressed pictures and whether they may be made, the alarm
// input, and motion detection.
struct ChannelFunctions {
    VideoFrameFn video;
    MpegPacketFn mpegPacket;
    StreamDemandFn streamDemand;
    AllowFn allowMpeg;
    IoAlertFn ioAlert;
    MotionFn motion;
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
    // The channel's settings, and a change of them in one step (`edit` runs under the
    // channel's lock: it must only change the settings).
    ChannelSettings settings() const;
    void change(const std::function<void(ChannelSettings&)>& edit);
    // False, with the reason in captureError(), when the compressor or the file cannot be opened.
    // `audioTrack`: the recording file's sound track (CaptureParams::audioTrack).
    bool startCapture(int captureMode, int mpegMode, const QString& path, int audioTrack = 0);
    // The channel's sound for the recording file (from the channel's sound thread): the file's
    // track (0 none, 1 PCM, 2 MP2), a block for a PCM track, MP2 frames for an MP2 track.
    int audioTrack() const { return m_compressed.audioTrack(); }
    void offerAudio(const AudioBlock& block) { m_compressed.offerAudio(block); }
    void offerAudioFrames(const std::vector<AudioPacket>& frames, std::chrono::steady_clock::time_point zero)
    {
        m_compressed.offerAudioFrames(frames, zero);
    }
    qint64 pictureLeadUs() const { return m_compressed.pictureLeadUs(); }
    // False when the capture's file could not be finished (the capture has stopped anyway).
    bool stopCapture();
    bool capturing() const;
    CaptureParams activeCapture() const;
    RecordingStatus recordingStatus() const { return m_compressed.status(); }
    QString captureError() const { return m_compressed.errorString(); }

    // A change of the functions in one step (`edit` runs under the channel's lock: it must
    // only change the functions). A call already running finishes with the function it had.
    void changeFunctions(const std::function<void(ChannelFunctions&)>& edit);

    void startIoAlert(int level);
    void stopIoAlert();

    // The current picture with the enabled overlays burned in (a black picture of the
    // standard's size while there is no signal).
    QImage currentPicture() const;
    // The same as a JPEG; a camera's picture without overlays goes to the encoder in its own
    // YUV, without RGB between.
    QByteArray currentJpeg(int quality) const;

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
    ChannelSettings m_settings;
    CaptureParams m_active; // latched at capture start
    bool m_capturing = false;
    std::shared_ptr<const ChannelFunctions> m_functions = std::make_shared<const ChannelFunctions>();
    bool m_ioWatching = false;
    int m_ioLast = -1;
    // worker only
    ChannelSettings m_applied; // what was handed to the source and the detector
    int m_motionState = -1;
    MotionDetector m_motion;
    CompressedCapture m_compressed;
};
