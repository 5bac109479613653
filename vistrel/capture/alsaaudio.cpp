/*
 * Captures and plays mono 16-bit sound through ALSA. AlsaAudioSource opens its device lazily
 * inside nextBlock(). It mixes channels to mono and resamples to Audio::SampleRate with Resampler.
 * Each block is stamped with the time of its first sample. A lost device is closed and tried again
 * every RetryMs, and the loss is reported once until the device comes back. AlsaAudioBackend picks
 * each channel's device from its setting, or from sysfs by matching the channel's video device.
 * AlsaOutput opens playback on first use, and after one failure it stays off.
 */
#include "vistrel/capture/alsaaudio.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <alsa/asoundlib.h>
#include <cmath>
#include <cstdarg>
#include <thread>

namespace {
// ALSA prints its own complaints to stderr; the reasons are taken from the results instead.
void quiet(const char*, int, const char*, int, const char*, ...) {}

void silenceAlsa()
{
    // The handler is installed once per process, whichever source or output is made first.
    static std::once_flag once;
    std::call_once(once, [] { snd_lib_error_set_handler(&quiet); });
}

QString alsaError(int code)
{
    return QString::fromLocal8Bit(snd_strerror(code));
}

constexpr int SliceMs = 50;          // longest wait before looking at an interrupt again
constexpr int RetryMs = 2000;        // a device that failed is tried again this often
constexpr unsigned BufferUs = 500000; // the device holds this much before it overruns
}

// ---------------------------------------------------------------------------------------------

void Resampler::reset(int fromRate)
{
    // A rate of zero or below is taken as the target rate, which makes process() a plain copy.
    m_from = fromRate > 0 ? fromRate : Audio::SampleRate;
    m_pos = 0;
    m_last = 0;
    m_primed = false;
}

// Linear interpolation with the fractional read position carried across blocks, so blocks join
// without a jump.
void Resampler::process(const int16_t* in, int count, std::vector<int16_t>& out)
{
    if (count <= 0)
        return;
    // Same rate: samples are copied, and the interpolation state is not used.
    if (m_from == Audio::SampleRate) {
        out.insert(out.end(), in, in + count);
        return;
    }
    // Input samples advanced per output sample: above 1 drops samples, below 1 adds them.
    const double step = double(m_from) / Audio::SampleRate;
    if (!m_primed) {
        m_last = in[0];
        m_primed = true;
        m_pos = 1; // the first output sample is the first input sample, taken below
        out.push_back(in[0]);
    }
    // Input index -1 is m_last, 0..count-1 the block; output at positions m_pos (from -1).
    double pos = m_pos - 1; // relative to in[0]
    // Example with step 0.5 and count 4: outputs are taken at 0, 0.5, … 3. pos ends at 3.5, so
    // m_pos becomes 0.5. The next block then starts at pos -0.5, halfway between the old last
    // sample and its in[0].
    while (pos <= count - 1) {
        const int i = int(std::floor(pos));
        const double f = pos - i;
        const double a = i < 0 ? m_last : in[i];
        // in[count - 1] is used only when pos lands exactly on the last sample, where f is 0.
        const double b = i + 1 < count ? in[i + 1] : in[count - 1];
        out.push_back(int16_t(std::lround(a + (b - a) * f)));
        pos += step;
    }
    // Example with step 1.5 and count 4: outputs at 0, 1.5 and 3 leave pos at 4.5. m_pos is then
    // 1.5, so the next block starts at 0.5, between its in[0] and in[1].
    m_pos = pos - (count - 1); // from the new m_last
    m_last = in[count - 1];
}

// ---------------------------------------------------------------------------------------------

AlsaAudioSource::AlsaAudioSource(const QString& device)
    : m_device(device)
{
    silenceAlsa();
}

AlsaAudioSource::~AlsaAudioSource()
{
    closeDevice();
}

void AlsaAudioSource::open()
{
    // Clears a pending interrupt, the loss report and the retry time, so the next nextBlock()
    // tries the device at once.
    m_interrupted = false;
    m_failSaid = false;
    m_retryAt = {};
}

void AlsaAudioSource::close()
{
    closeDevice();
}

void AlsaAudioSource::closeDevice()
{
    if (m_pcm)
        snd_pcm_close(m_pcm);
    m_pcm = nullptr;
}

void AlsaAudioSource::lost(const QString& why)
{
    // A loss is reported once. m_failSaid is cleared only by a successful openDevice(), which then
    // reports the device as back.
    if (!m_failSaid)
        event(QStringLiteral("sound device %1: %2; tried again every %3 s").arg(m_device, why).arg(RetryMs / 1000));
    m_failSaid = true;
    closeDevice();
    m_retryAt = Clock::now() + std::chrono::milliseconds(RetryMs);
}

bool AlsaAudioSource::openDevice()
{
    const QByteArray name = m_device.toLocal8Bit();
    // Non-blocking, so a read with nothing ready returns -EAGAIN instead of hanging. Without
    // automatic resampling the device keeps its own rate, and Resampler converts it.
    int r = snd_pcm_open(&m_pcm, name.constData(), SND_PCM_STREAM_CAPTURE, SND_PCM_NONBLOCK | SND_PCM_NO_AUTO_RESAMPLE);
    if (r < 0) {
        m_pcm = nullptr;
        lost(QStringLiteral("cannot be opened (%1)").arg(alsaError(r)));
        return false;
    }
    snd_pcm_hw_params_t* hw = nullptr;
    snd_pcm_hw_params_alloca(&hw);
    unsigned rate = Audio::SampleRate, channels = 1, buffer = BufferUs;
    r = snd_pcm_hw_params_any(m_pcm, hw);
    if (r >= 0)
        r = snd_pcm_hw_params_set_access(m_pcm, hw, SND_PCM_ACCESS_RW_INTERLEAVED);
    if (r >= 0)
        r = snd_pcm_hw_params_set_format(m_pcm, hw, SND_PCM_FORMAT_S16_LE);
    // The device may settle on more than one channel; read() mixes them to mono.
    if (r >= 0)
        r = snd_pcm_hw_params_set_channels_near(m_pcm, hw, &channels);
    if (r >= 0)
        r = snd_pcm_hw_params_set_rate_near(m_pcm, hw, &rate, nullptr);
    if (r >= 0)
        snd_pcm_hw_params_set_buffer_time_near(m_pcm, hw, &buffer, nullptr);
    if (r >= 0)
        r = snd_pcm_hw_params(m_pcm, hw);
    if (r >= 0)
        r = snd_pcm_prepare(m_pcm);
    if (r >= 0)
        r = snd_pcm_start(m_pcm);
    if (r < 0) {
        lost(QStringLiteral("cannot capture mono 16-bit sound (%1)").arg(alsaError(r)));
        return false;
    }
    m_rate = rate;
    m_channels = qMax(1u, channels);
    m_resampler.reset(int(rate));
    // m_rateSaid keeps the conversion note from repeating on every reopen.
    if (rate != unsigned(Audio::SampleRate) && !m_rateSaid) {
        event(QStringLiteral("sound device %1 gives %2 samples a second, not %3: converted")
                  .arg(m_device)
                  .arg(rate)
                  .arg(Audio::SampleRate));
        m_rateSaid = true;
    }
    if (m_failSaid)
        event(QStringLiteral("sound device %1 is back").arg(m_device));
    m_failSaid = false;
    return true;
}

// Waits in slices of at most SliceMs so an interrupt is seen within 50 ms. Returns false on
// timeout or interrupt, and true only with a non-empty block.
bool AlsaAudioSource::nextBlock(AudioBlock& block, int timeoutMs)
{
    using namespace std::chrono;
    const auto until = Clock::now() + milliseconds(timeoutMs);
    while (!m_interrupted) {
        const auto now = Clock::now();
        if (now >= until)
            return false;
        // The +1 rounds up, so a remaining fraction of a millisecond is not waited as 0.
        const int left = int(duration_cast<milliseconds>(until - now).count()) + 1;
        if (!m_pcm) {
            if (now < m_retryAt) {
                // While the device is down, the wait ends at the earliest of the timeout, the
                // slice and the retry time.
                std::this_thread::sleep_for(milliseconds(qMin(qMin(left, SliceMs),
                                                             int(duration_cast<milliseconds>(m_retryAt - now).count()) + 1)));
                continue;
            }
            if (!openDevice())
                continue;
        }
        const int ready = snd_pcm_wait(m_pcm, qMin(left, SliceMs));
        if (ready == 0)
            continue;
        // A negative result from snd_pcm_wait goes through the same error handling as a read.
        const long got = ready < 0 ? long(ready) : read(block);
        if (got == -EAGAIN)
            continue;
        if (got == -EPIPE) {
            // Overrun: the sound of the time lost is missing; the track fills it with silence.
            event(QStringLiteral("sound device %1: overrun, some sound was lost").arg(m_device));
            if (snd_pcm_prepare(m_pcm) < 0 || snd_pcm_start(m_pcm) < 0)
                lost(QStringLiteral("stopped after an overrun"));
            continue;
        }
        if (got == -ESTRPIPE) {
            // Suspended: resume first, and if that fails, prepare and start again. The device is
            // lost only if both ways fail.
            if (snd_pcm_resume(m_pcm) < 0 && (snd_pcm_prepare(m_pcm) < 0 || snd_pcm_start(m_pcm) < 0))
                lost(QStringLiteral("cannot resume"));
            continue;
        }
        if (got < 0) {
            lost(QStringLiteral("gone (%1)").arg(alsaError(int(got))));
            continue;
        }
        // Downsampling can turn a short read into no output samples; that block is skipped, not
        // returned.
        if (got == 0 || block.samples.empty())
            continue;
        return true;
    }
    // The interrupt is used up, so the next call waits again.
    m_interrupted = false;
    return false;
}

long AlsaAudioSource::read(AudioBlock& block)
{
    // Example: 48000 × 2 / 25 = 3840 frames, which is 80 ms at that rate.
    const int frames = int(m_rate) * 2 / 25; // 80 ms, as Audio::BlockSamples
    m_buffer.resize(size_t(frames) * m_channels);
    long waiting = 0;
    snd_pcm_sframes_t got = 0;
    // When m_reader is set it replaces snd_pcm_readi and also reports the frames still waiting.
    if (m_reader) {
        got = m_reader(m_pcm, m_buffer.data(), frames, &waiting);
    } else {
        got = snd_pcm_readi(m_pcm, m_buffer.data(), snd_pcm_uframes_t(frames));
        if (got > 0)
            waiting = long(snd_pcm_avail(m_pcm));
    }
    const auto at = Clock::now();
    // Cleared before the result is checked, so a failed read leaves an empty block.
    block.samples.clear();
    if (got <= 0)
        return long(got);
    // Mono: the channels of a stereo device are mixed.
    std::vector<int16_t> mono(static_cast<size_t>(got));
    for (snd_pcm_sframes_t i = 0; i < got; ++i) {
        int sum = 0;
        for (unsigned c = 0; c < m_channels; ++c)
            sum += m_buffer[size_t(i) * m_channels + c];
        // Channels are averaged: 1000 and -200 give 400.
        mono[size_t(i)] = int16_t(sum / int(m_channels));
    }
    // The first sample was taken as long ago as what was read and what still waits last.
    if (waiting < 0)
        waiting = 0;
    // Example at 48000: 3840 frames read plus 960 still waiting put the first sample 100 ms before
    // `at`.
    block.start = at - std::chrono::microseconds((qint64(got) + waiting) * 1000000 / m_rate);
    m_resampler.process(mono.data(), int(got), block.samples);
    return long(got);
}

// Reads what is buffered once more; returns false when the device is closed.
bool AlsaAudioSource::lastBlock(AudioBlock& block)
{
    return m_pcm && read(block) > 0 && !block.samples.empty();
}

// ---------------------------------------------------------------------------------------------

AlsaAudioBackend::AlsaAudioBackend(const QStringList& devices, const QStringList& videoPaths)
    : m_devices(devices)
    , m_videoPaths(videoPaths)
{
}

QString AlsaAudioBackend::soundDeviceFor(const QString& videoPath, const QString& sysRoot)
{
    // Symbolic links such as a by-id path are resolved to the real node, whose file name (e.g.
    // "video0") names its sysfs entry.
    QString node = QFileInfo(videoPath).canonicalFilePath();
    if (node.isEmpty())
        node = videoPath;
    const QString name = QFileInfo(node).fileName();
    const QString videoDevice = QFileInfo(sysRoot + QStringLiteral("/class/video4linux/") + name + QStringLiteral("/device")).canonicalFilePath();
    if (name.isEmpty() || videoDevice.isEmpty())
        return {};
    // A USB grabber brings its sound as another interface of the same USB device.
    static const QRegularExpression usbInterface(QStringLiteral("^\\d+-[\\d.]+:\\d+\\.\\d+$"));
    const auto usbDevice = [](const QString& path) {
        const QFileInfo fi(path);
        return usbInterface.match(fi.fileName()).hasMatch() ? fi.absolutePath() : QString();
    };
    const QDir sound(sysRoot + QStringLiteral("/class/sound"));
    // Sorted by name, so "card10" comes before "card2"; the first card that matches wins.
    QStringList cards = sound.entryList({QStringLiteral("card*")}, QDir::Dirs | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& card : cards) {
        bool ok = false;
        const int number = card.mid(4).toInt(&ok);
        if (!ok)
            continue;
        const QString cardDevice = QFileInfo(sound.filePath(card) + QStringLiteral("/device")).canonicalFilePath();
        if (cardDevice.isEmpty())
            continue;
        // A card matches when it is the video device itself, or another interface of the same USB
        // device. For example ".../1-1/1-1:1.0" and ".../1-1/1-1:1.2" share ".../1-1".
        if (cardDevice == videoDevice || (!usbDevice(videoDevice).isEmpty() && usbDevice(videoDevice) == usbDevice(cardDevice)))
            return QStringLiteral("plughw:%1").arg(number);
    }
    return {};
}

// `why` is written only when nullptr is returned, and must then be valid.
std::unique_ptr<AudioSource> AlsaAudioBackend::open(int ch, QString* why)
{
    const QString set = ch < m_devices.size() ? m_devices[ch].trimmed() : QString();
    if (set.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0) {
        *why = QStringLiteral("no sound device (set to none)");
        return nullptr;
    }
    // A device that is set is used as it stands; whether it opens shows only once capture runs.
    if (!set.isEmpty())
        return std::make_unique<AlsaAudioSource>(set);
    QString video = ch < m_videoPaths.size() ? m_videoPaths[ch].trimmed() : QString();
    // With no video path set, channel n is taken as /dev/video<n>.
    if (video.isEmpty())
        video = QStringLiteral("/dev/video%1").arg(ch);
    const QString found = soundDeviceFor(video);
    if (found.isEmpty()) {
        *why = QStringLiteral("no sound device found for %1").arg(video);
        return nullptr;
    }
    return std::make_unique<AlsaAudioSource>(found);
}

// ---------------------------------------------------------------------------------------------

AlsaOutput::AlsaOutput(const QString& device, AudioEventFn events)
    : m_device(device)
    , m_events(std::move(events))
{
    silenceAlsa();
}

AlsaOutput::~AlsaOutput()
{
    // Locked so the device is not closed while play() is writing to it.
    std::lock_guard<std::mutex> g(m_lock);
    if (m_pcm)
        snd_pcm_close(m_pcm);
}

QString AlsaOutput::error() const
{
    std::lock_guard<std::mutex> g(m_lock);
    return m_error;
}

void AlsaOutput::reset()
{
    std::lock_guard<std::mutex> g(m_lock);
    if (m_pcm) {
        snd_pcm_drop(m_pcm);
        snd_pcm_prepare(m_pcm);
    }
}

bool AlsaOutput::play(const int16_t* samples, int count)
{
    QString failure;
    {
        std::lock_guard<std::mutex> g(m_lock);
        // After one failure the output stays off; every later call returns false at once.
        if (m_failed)
            return false;
        if (!m_pcm) {
            const QByteArray name = m_device.toLocal8Bit();
            int r = snd_pcm_open(&m_pcm, name.constData(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
            if (r >= 0)
                r = snd_pcm_set_params(m_pcm, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, 1,
                                       Audio::SampleRate, 1, 200000);
            if (r < 0) {
                if (m_pcm)
                    snd_pcm_close(m_pcm);
                m_pcm = nullptr;
                m_failed = true;
                m_error = QStringLiteral("sound output %1 cannot be used (%2): listening is off").arg(m_device, alsaError(r));
                failure = m_error;
            }
        }
        if (m_pcm) {
            snd_pcm_sframes_t r = snd_pcm_writei(m_pcm, samples, snd_pcm_uframes_t(count));
            // -EPIPE is an underrun and -ESTRPIPE a suspend; both are prepared and written once
            // more.
            if (r == -EPIPE || r == -ESTRPIPE) {
                // Underrun (nothing was played for a while): start again.
                snd_pcm_prepare(m_pcm);
                r = snd_pcm_writei(m_pcm, samples, snd_pcm_uframes_t(count));
            }
            // -EAGAIN: the output is full; the block is left out rather than waited for.
            return r >= 0 || r == -EAGAIN;
        }
    }
    // The failure is reported outside the lock, so the callback can call error(), which takes the
    // same non-recursive mutex, without deadlocking. It is reported only on the call where the
    // open failed.
    if (m_events && !failure.isEmpty())
        m_events(-1, failure);
    return false;
}
