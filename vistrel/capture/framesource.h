#pragma once
#include <QImage>
#include <QSize>
#include <QString>
#include <chrono>
#include <memory>

#include "vistrel/capture/videoframe.h"

// Where the pictures of one channel come from: a video device, the synthetic test pattern or a
// script of a test. A source is used by its channel's worker thread only, except interrupt().
class FrameSource {
public:
    using Clock = std::chrono::steady_clock;
    virtual ~FrameSource() = default;
    // Waits up to timeoutMs for the next picture. False when none came in time (no signal, no
    // device, or interrupted).
    virtual bool nextFrame(QImage& frame, int timeoutMs) = 0;
    // The same in the form the source has it (a camera's YUV bytes); the channel takes its
    // pictures through this one.
    virtual bool nextVideoFrame(VideoFrame& frame, int timeoutMs)
    {
        QImage picture;
        if (!nextFrame(picture, timeoutMs) || picture.isNull())
            return false;
        frame = VideoFrame(picture);
        return true;
    }
    // Wakes a waiting nextFrame() at once; called from another thread when the card stops.
    virtual void interrupt() = 0;
    // The video standard asked for: 0 PAL, 1 NTSC, 2 automatic.
    virtual void setStandard(int standard) { (void)standard; }
    // A picture control (kinds: 0 brightness 0..255; 1 contrast, 2 saturation, 3 hue -128..127;
    // 4 sharpness -8..7).
    virtual void setColor(int kind, int value) { (void)kind, (void)value; }
    // The source's own picture rate (pictures a second), used where a capture asks for rate 0.
    // May be called from any thread.
    virtual int frameRate() const { return 25; }
    // The capture clock: when a picture returned by nextFrame() was taken is now() right after
    // the call. A steady clock for devices; a script's own clock in tests. Any thread.
    virtual Clock::time_point now() const { return Clock::now(); }
    // The picture size of the current standard (used for the picture of a channel without signal).
    virtual QSize standardSize() const = 0;
    // The alarm input's level (0 high, 1 low), or -1 when the source has no alarm input.
    virtual int alarmInput() { return -1; }
    // Drives the alarm output (0 high, 1 low); ignored by sources without one.
    virtual void setAlarmOutput(int level) { (void)level; }
};

// The kind of capture hardware behind the card: it says whether it is usable, how many devices
// it found and opens the source of a channel.
class CaptureBackend {
public:
    virtual ~CaptureBackend() = default;
    virtual QString name() const = 0;
    // False when the capture system itself cannot be used.
    virtual bool initialise() = 0;
    // Devices found (0 when none).
    virtual int deviceCount() = 0;
    // The source of channel `ch`; nullptr when the channel cannot be opened at all. A channel
    // whose device is missing still gets a source, which reports no signal.
    virtual std::unique_ptr<FrameSource> open(int ch) = 0;
};

// Picture-control kinds and their ranges.
namespace PictureControl {
enum Kind { Brightness = 0, Contrast = 1, Saturation = 2, Hue = 3, Sharpness = 4 };
int minimum(int kind);
int maximum(int kind);
// The value a channel starts with when nothing is stored (brightness 128, contrast 68,
// saturation 64, hue 0, sharpness 0).
int standardValue(int kind);
}
