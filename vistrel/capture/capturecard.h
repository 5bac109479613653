#pragma once
#include <QByteArray>
#include <QElapsedTimer>
#include <QPoint>
#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <mutex>

#include "vistrel/capture/audiosource.h"
#include "vistrel/capture/capturetypes.h"
#include "vistrel/capture/framemailbox.h"
#include "vistrel/capture/framesource.h"
#include "vistrel/capture/osdstyle.h"

class AudioChannel;
class AlsaOutput;
class CaptureChannel;
struct ChannelFunctions;
struct ChannelSettings;

// The four-channel capture card as the companion program drives it. Channels count from 0.
// Each open channel runs a worker thread; the functions registered for a channel run on it.
// Results follow the card's conventions: true/nonzero on success.
class CaptureCard {
public:
    static constexpr int MaxChannels = 16;
    enum DisplayType { Vga = 1, PciE = 2 };

    static constexpr int DeviceWithSound = 7134;
    static constexpr int DeviceWithoutSound = 7130;

    // `audio`: where the channels' sound comes from (null: no channel has sound).
    explicit CaptureCard(std::unique_ptr<CaptureBackend> backend, std::unique_ptr<AudioBackend> audio = nullptr);
    ~CaptureCard();
    CaptureCard(const CaptureCard&) = delete;
    CaptureCard& operator=(const CaptureCard&) = delete;

    QString backendName() const;

    // Start-up and shutdown.
    bool initSdk(int displayType);
    bool initialised() const { return m_initialised; }
    int getDevNum();
    bool openDevice(int ch);
    bool isOpen(int ch) const;
    // Stops every channel (a recording in progress gets its file finished). When it returns, no
    // registered function runs any more.
    void uninitSdk();

    // Preview: the newest picture of a channel waits in its mailbox while preview is on.
    std::shared_ptr<FrameMailbox> previewMailbox(int ch) const;
    bool startVideoPreview(int ch);
    bool stopVideoPreview(int ch);
    // 0 PAL, 1 NTSC, 2 no signal (also for a channel that is not open).
    int getVidFieldFrq(int ch) const;
    // Video standard: 0 PAL, 1 NTSC, 2 automatic.
    void setVidFieldFrq(int ch, int standard);
    // Picture controls: kind 0 brightness, 1 contrast, 2 saturation, 3 hue, 4 sharpness.
    void setVidDeviceColor(int ch, int kind, int value);
    int vidDeviceColor(int ch, int kind) const;

    // Capture settings; a capture takes them when it starts and keeps them until it stops.
    void setVidCapSize(int ch, int width, int height);
    void setVidCapFrameRate(int ch, int rate, int arg);
    void setBitRate(int ch, int rate);
    void setKeyFrmInterval(int ch, int interval);
    void setXvidQuality(int ch, int quality, int arg);
    void setXvidCompressMode(int ch, int mode);
    // Capture modes and MPEG modes as CaptureParams lists them. In MPEG modes 0 and 2 the
    // compressed frames go to the AVI file `path` (its missing folders are created; "NULL.avi"
    // names no file), in modes 1 and 2 to the channel's compressed-frame function. False, with
    // the reason (naming the file) in captureError(), when the capture cannot start; the
    // channel then does not capture.
    bool startVideoCapture(int ch, int captureMode, int mpegMode, const QString& path);
    // Ends the capture and finishes its file (trailer written) before it returns. Bit 0 set on
    // success; clear when the file could not be finished (captureError() says why).
    int stopVideoCapture(int ch);
    // The running (or last) capture's frame rate, frame counts, file and first error.
    RecordingStatus recordingStatus(int ch) const;
    QString captureError(int ch) const;
    bool capturing(int ch) const;
    // The settings the running (or last) capture took at its start.
    CaptureParams activeCapture(int ch) const;
    // DeviceWithSound (7134) for an open channel that has a sound source, else DeviceWithoutSound.
    int getDeviceId(int ch) const;

    // Sound. Each open channel with a sound source captures it between startAudioCapture() and
    // stopAudioCapture() (modes as AudioChannel describes); a recording file started meanwhile
    // gets a sound track in step with its pictures. The sound of one channel at a time plays on
    // the station's output.
    // The events of the sound (a channel without a sound device, an overrun, a device gone, an
    // output that cannot be used), once each; called from the sound threads (channel -1: the
    // output). Set it before initAudDev().
    void setAudioEvents(AudioEventFn fn) { m_audioEvents = std::move(fn); }
    // The ALSA device the station's sound plays on ("default" unless set before initAudDev()).
    void setAudioOutputDevice(const QString& device) { m_outputDevice = device; }
    QString audioOutputDevice() const { return m_outputDevice; }
    // Sets the sound up at `sampleRate` (only 32000 is offered). False when no channel can have
    // sound (no sound backend) or at another rate. Says which open channels have no sound.
    bool initAudDev(int sampleRate);
    bool startAudioCapture(int ch, int audioMode, int mpegAudioMode);
    bool stopAudioCapture(int ch);
    bool audioCapturing(int ch) const;
    // The channel whose sound goes to the output (-1 for none).
    void setAudioCardOutOn(int ch);
    int audioOutChannel() const { return m_audioOut; }
    // Why the station's output cannot be used; empty while it can (or was not tried yet).
    QString audioOutputError() const;

    // Functions of a channel (a second registration replaces the first; an empty one removes).
    void regVidCapCallBack(int ch, VideoFrameFn fn);
    void regVidMpegCallBack(int ch, MpegFrameFn fn);
    // The same with each frame's time on the capture clock (replaces a regVidMpegCallBack one).
    void regVidMpegPacketCallBack(int ch, MpegPacketFn fn);
    // Whether the compressed-frame function wants frames; without one it always does. A capture
    // without a file compresses nothing while the answer is 0.
    void regVidStreamDemand(int ch, StreamDemandFn fn);
    void regAudCapCallBack(int ch, AudioFrameFn fn);
    void regAudMpegCallBack(int ch, AudioFrameFn fn);
    void enableVidMpegProcess(int ch, AllowFn fn);
    void enableAudMpegProcess(int ch, AllowFn fn);
    // Compressed sound frames with when they were taken (replaces a regAudMpegCallBack one).
    void regAudMpegPacketCallBack(int ch, AudioPacketFn fn);
    // Whether the compressed-sound function wants frames now (a StreamDemandFn answer, asked per
    // block, never consuming); without one it always does.
    void regAudStreamDemand(int ch, StreamDemandFn fn);

    // Saves the channel's current picture, overlays burned in, as a JPEG. The file appears under
    // its name only once complete. False (with the reason in *error and, when the file could not
    // be written, the system's error number in *errnum) when it could not be saved.
    bool saveAsJpegFile(int ch, const QString& path, int quality = 100, QString* error = nullptr, int* errnum = nullptr);
    // Encodes the current pictures of the channels in `mask` (bit ch for channel ch) at once, a
    // thread each, for the saveAsJpegFile of each that follows at once (within 200 ms, with the
    // same quality; a later one takes a new picture).
    void prepareJpegs(int mask, int quality = 100);

    // Overlays burned into the captured pictures and snapshots; styles as OsdStyle describes.
    void setVidCapTextOsd(int ch, bool enabled, const QString& text, QPoint pos, const OsdStyle& style);
    void setVidCapDateTimeOsdParam(const OsdStyle& style);
    void setVidCapDateTimeOsd(int ch, bool enabled, QPoint pos);

    // Alarm input and output (level 0 high, 1 low) and motion detection.
    void regIoAlertCallBack(int ch, IoAlertFn fn);
    void startIoAlertIn(int ch, int level);
    void stopIoAlertIn(int ch);
    void setIoAlertLevelIn(int ch, int level);
    void ioAlertOut(int ch, int level);
    // sensitivity: one byte per 16 x 16 block of the capture size.
    void enableMotionDetect(int ch, bool enabled, const QByteArray& sensitivity, int blocks, MotionFn fn);

private:
    CaptureChannel* channel(int ch) const;
    // Changes the settings of channel `ch` in one step (nothing when it is not open).
    void changeSettings(int ch, const std::function<void(ChannelSettings&)>& edit);
    // Changes the functions channel `ch` calls in one step (nothing when it is not open).
    void changeFunctions(int ch, const std::function<void(ChannelFunctions&)>& edit);
    AudioChannel* audio(int ch) const;
    void changeAudioFunctions(int ch, const std::function<void(struct AudioFunctions&)>& edit);

    std::unique_ptr<CaptureBackend> m_backend;
    bool m_initialised = false;
    int m_displayType = Vga;
    std::array<std::unique_ptr<CaptureChannel>, MaxChannels> m_channels;
    OsdStyle m_dateTimeStyle = OsdStyle::dateTimeDefault();
    std::unique_ptr<AudioBackend> m_audioBackend;
    std::array<std::unique_ptr<AudioChannel>, MaxChannels> m_audio;
    std::array<QString, MaxChannels> m_noAudio; // why an open channel has no sound
    AudioEventFn m_audioEvents;
    QString m_outputDevice = QStringLiteral("default");
    std::unique_ptr<AlsaOutput> m_output;
    bool m_audioReady = false;
    int m_audioOut = -1;
    struct PreparedJpeg {
        QByteArray bytes;
        int quality = 0;
        QElapsedTimer made;
    };
    std::array<PreparedJpeg, MaxChannels> m_prepared;
};
