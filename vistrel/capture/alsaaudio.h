#pragma once
#include <QString>
#include <QStringList>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <vector>

#include "vistrel/capture/audiosource.h"

typedef struct _snd_pcm snd_pcm_t;

// Turns sound taken at one rate into Audio::SampleRate (linear interpolation, carried across
// blocks).
class Resampler {
public:
    explicit Resampler(int fromRate = Audio::SampleRate) { reset(fromRate); }
    void reset(int fromRate);
    int fromRate() const { return m_from; }
    // The samples of `in` at the new rate, appended to `out`.
    void process(const int16_t* in, int count, std::vector<int16_t>& out);

private:
    int m_from = Audio::SampleRate;
    double m_pos = 0;       // where the next output sample lies, in input samples from m_last
    int16_t m_last = 0;     // the last input sample of the previous block
    bool m_primed = false;
};

// An ALSA capture device ("plughw:1", "hw:CARD=SAA7134,DEV=0", or any name ALSA knows). It is
// asked for mono 16-bit sound at 32000 a second without ALSA's own rate conversion; a device
// that gives another rate is converted here (said once). An overrun is said once and reading
// goes on; a device that fails or is gone (a USB grabber pulled) is said once, closed and
// opened again every two seconds.
class AlsaAudioSource : public AudioSource {
public:
    explicit AlsaAudioSource(const QString& device);
    ~AlsaAudioSource() override;
    void open() override;
    void close() override;
    bool nextBlock(AudioBlock& block, int timeoutMs) override;
    void interrupt() override { m_interrupted = true; }
    bool lastBlock(AudioBlock& block) override;
    QString describe() const override { return m_device; }

    // How the device is read: up to `frames` frames into `buffer`; what was read or a negative
    // ALSA error (-EPIPE: an overrun), and in *waiting what the device still holds. By default
    // snd_pcm_readi() and snd_pcm_avail(); a test puts its own in place to make the device
    // behave as a real one can (run over while the reader was held up).
    using ReadFn = std::function<long(snd_pcm_t* pcm, int16_t* buffer, long frames, long* waiting)>;
    void setReader(ReadFn fn) { m_reader = std::move(fn); }

private:
    bool openDevice();
    void closeDevice();
    void lost(const QString& why);
    // Reads up to 80 ms of what the device holds into `block`; the result of the read.
    long read(AudioBlock& block);

    QString m_device;
    snd_pcm_t* m_pcm = nullptr;
    unsigned m_rate = Audio::SampleRate;
    unsigned m_channels = 1;
    Resampler m_resampler;
    std::vector<int16_t> m_buffer;
    ReadFn m_reader;
    std::atomic<bool> m_interrupted{false};
    Clock::time_point m_retryAt{};
    bool m_failSaid = false;
    bool m_rateSaid = false;
};

// The sound device of each channel: the one Vistrel.ini names, or the ALSA card that belongs to
// the channel's video device (the same PCI or USB device in sysfs).
class AlsaAudioBackend : public AudioBackend {
public:
    // `devices`: per channel the ALSA name set in the settings ("none": no sound, empty: look
    // for the card of the video device `videoPaths`[c]).
    AlsaAudioBackend(const QStringList& devices, const QStringList& videoPaths);
    QString name() const override { return QStringLiteral("alsa"); }
    std::unique_ptr<AudioSource> open(int ch, QString* why) override;

    // The ALSA name ("plughw:<card>") of the sound card on the same device as the video device
    // `videoPath` (a /dev/video node), looked up under `sysRoot` ("/sys"); empty when none.
    static QString soundDeviceFor(const QString& videoPath, const QString& sysRoot = QStringLiteral("/sys"));

private:
    QStringList m_devices;
    QStringList m_videoPaths;
};

// The station's sound output: an ALSA playback device ("default"), opened when the first block
// is played. A device that cannot be opened is said once (through `events`, channel -1) and
// listening stays off; capture and recording go on.
class AlsaOutput : public AudioSink {
public:
    AlsaOutput(const QString& device, AudioEventFn events);
    ~AlsaOutput() override;
    bool play(const int16_t* samples, int count) override;
    void reset() override;
    QString device() const { return m_device; }
    // The reason the output cannot be used; empty while it can (or was not tried).
    QString error() const;

private:
    QString m_device;
    AudioEventFn m_events;
    mutable std::mutex m_lock;
    snd_pcm_t* m_pcm = nullptr;
    bool m_failed = false;
    QString m_error;
};
