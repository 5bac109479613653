#pragma once
#include <QString>
#include <atomic>
#include <cstdint>

#include "vistrel/capture/osdstyle.h"

class QWidget;

// Everything the companion keeps about one capture channel (four of them), from start-up to the
// close. The capture threads read the forwarding flag and count frames; they do so through
// atomic access (frameCount(), forwarding()), everything else belongs to the user-interface
// thread.
struct ChannelRecord {
    QWidget* previewWnd = nullptr;   // preview window
    int32_t openMarker = 0;          // nonzero once the device is open
    int32_t captureRunning = 0;
    int32_t deviceIndex = 0;
    int32_t recordedSeconds = 0;
    int32_t frameCounter = 0;
    QString captureFilePath;         // at most 259 characters
    int32_t captureHeight = 240;
    int32_t captureWidth = 320;
    int32_t frameRate = 15;
    int32_t fileSwitchInterval = 600;
    int32_t bitRate = 256;
    int32_t keyFrameInterval = 250;
    int32_t videoCaptureMode = 2;
    int32_t mpegVideoMode = 1;
    int32_t audioCaptureMode = 2;
    int32_t mpegAudioMode = 0;
    int32_t sharpness = 0;
    int32_t saturation = 64;
    int32_t hue = 0;
    int32_t contrast = 68;
    int32_t brightness = 128;
    int32_t forwardingAllowed = 1;
    int32_t frameRateArg = 0;
    int32_t motionDetect = 0;
    int32_t audioOut = 0;
    OsdStyle textOsd = OsdStyle::textDefault();
    OsdStyle dateTimeOsd = OsdStyle::dateTimeDefault();
    int32_t xvidQuality = 7;
    int32_t xvidMode = 1;
    int32_t previewOn = 1;
    int32_t videoStandard = 0;       // 0 PAL, 1 NTSC

    // The record of channel c as start-up fills it (picture values and standard still to be
    // read from the settings file): the capture file is "<program folder>/<c>/capfile.avi".
    static ChannelRecord defaults(int c);
    // The folder of the capture file path.
    QString captureFolder() const;
    // Picture values by the card's kinds: 0 brightness, 1 contrast, 2 saturation, 3 hue,
    // 4 sharpness (0 for any other kind).
    int32_t pictureValue(int kind) const;
    void setPictureValue(int kind, int32_t value);

    // Access from the capture threads.
    void countFrame() { std::atomic_ref<int32_t>(frameCounter).fetch_add(1, std::memory_order_relaxed); }
    int32_t frameCount() const
    {
        return std::atomic_ref<int32_t>(const_cast<int32_t&>(frameCounter)).load(std::memory_order_relaxed);
    }
    void resetFrameCount() { std::atomic_ref<int32_t>(frameCounter).store(0, std::memory_order_relaxed); }
    bool forwarding() const
    {
        return std::atomic_ref<int32_t>(const_cast<int32_t&>(forwardingAllowed)).load(std::memory_order_relaxed) != 0;
    }
};
