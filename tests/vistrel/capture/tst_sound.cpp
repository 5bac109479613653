// The channels' sound: recorded into the AVI files in step with the pictures (MP2 or PCM at
// 32000 a second), kept decodable when the device goes, heard on the station's output, and
// found for a video device in sysfs.
#include "avprobe.h"
#include "vistrel/capture/alsaaudio.h"
#include "vistrel/capture/capturecard.h"
#include "vistrel/capture/syntheticaudio.h"
#include "vistrel/capture/syntheticsource.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <cerrno>
#include <cmath>
#include <mutex>
#include <thread>

using namespace std::chrono_literals;

namespace {
// Four synthetic channels with their tones, pictures and tones marked together; what the sound
// says is collected.
struct SoundCard {
    // One synthetic sound is shared by the video backend and the audio backend, so a mark shows in
    // the pictures and sounds in the tone from the same source.
    std::shared_ptr<SyntheticSound> sound = std::make_shared<SyntheticSound>();
    // Both the events callback and eventsMatching take this lock before touching events.
    std::mutex lock;
    QStringList events;
    CaptureCard card;

    // The events callback is installed before initSdk and openDevice, so messages raised while the
    // channels open are collected too; channelWithoutSound relies on this. Every channel is set to
    // 25 pictures a second at 352 x 288, with sound at 32000 samples a second.
    explicit SoundCard(const QString& output = QString(), std::unique_ptr<AudioBackend> audio = nullptr)
        : card(std::make_unique<SyntheticBackend>(4, sound), audio ? std::move(audio) : std::make_unique<SyntheticAudioBackend>(sound))
    {
        card.setAudioEvents([this](int ch, const QString& text) {
            std::lock_guard<std::mutex> g(lock);
            events << QStringLiteral("%1: %2").arg(ch).arg(text);
        });
        if (!output.isEmpty())
            card.setAudioOutputDevice(output);
        card.initSdk(CaptureCard::Vga);
        for (int c = 0; c < 4; ++c)
            card.openDevice(c);
        card.initAudDev(32000);
        for (int c = 0; c < 4; ++c) {
            card.setVidCapFrameRate(c, 25, 0);
            card.setVidCapSize(c, 352, 288);
        }
    }
    // This counts the events that contain part anywhere. For example, "0: " matches every event of
    // channel 0.
    int eventsMatching(const QString& part)
    {
        std::lock_guard<std::mutex> g(lock);
        return int(events.filter(part).size());
    }
};

// Only channel 0 has sound.
class OneChannelSound : public AudioBackend {
public:
    // Only channel 0 is handed to the synthetic backend. Every other channel gets a reason naming
    // its video device, and no source.
    explicit OneChannelSound(std::shared_ptr<SyntheticSound> sound) : m_all(std::move(sound)) {}
    QString name() const override { return QStringLiteral("one"); }
    std::unique_ptr<AudioSource> open(int ch, QString* why) override
    {
        if (ch == 0)
            return m_all.open(ch, why);
        *why = QStringLiteral("no sound device found for /dev/video%1").arg(ch);
        return nullptr;
    }

private:
    SyntheticAudioBackend m_all;
};

// A sound device that runs on the clock as a real one does (a 500 Hz tone), read through ALSA's
// null device: held up past its buffer at the instants asked for, it runs over (-EPIPE) and what
// came meanwhile is lost; after the overrun it goes on from the present.
class OverrunningDevice {
public:
    using Clock = std::chrono::steady_clock;
    // 32000 is a whole number of 64-sample periods of this tone, so the sine carries on smoothly
    // where the sample index wraps at 32000.
    static constexpr int Hz = 500;
    // Held up `ms` once the sample `at` (counted from the first read) is due.
    explicit OverrunningDevice(std::vector<std::pair<qint64, int>> stalls) : m_stalls(std::move(stalls)) {}

    // The first read fixes the start of the device's clock. A read that reaches the next stall's
    // sample sleeps for the stall, moves on to the sample that is now due, records the stretch
    // skipped, and fails with -EPIPE. Any other read sleeps until its last frame is due, so reads
    // keep real time.
    long read(int16_t* buffer, long frames, long* waiting)
    {
        std::lock_guard<std::mutex> g(m_lock);
        if (m_start == Clock::time_point{})
            m_start = Clock::now();
        if (!m_stalls.empty() && m_next >= m_stalls.front().first) {
            const auto from = timeOf(m_next);
            std::this_thread::sleep_for(std::chrono::milliseconds(m_stalls.front().second));
            m_stalls.erase(m_stalls.begin());
            // The skipped samples are never delivered. Example: a 600 ms stall at sample 32000
            // leaves m_next near 51200, so about 0.6 s is lost.
            m_next = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - m_start).count() * 32000 / 1000000;
            m_lost.push_back(std::chrono::duration<double>(timeOf(m_next) - from).count());
            m_lostAt.push_back(std::chrono::duration<double>(from - m_start).count());
            return -EPIPE;
        }
        // Pacing the read to the instant its block's last frame is due is what lets a stall
        // outlast the buffer and overrun, as a real device does.
        std::this_thread::sleep_until(timeOf(m_next + frames));
        for (long i = 0; i < frames; ++i)
            buffer[i] = int16_t(std::lround(6000 * std::sin(2 * M_PI * Hz * double((m_next + i) % 32000) / 32000)));
        m_next += frames;
        *waiting = 0;
        return frames;
    }
    // The stretches lost (seconds), and when each began (seconds from the first read).
    std::vector<double> lost()
    {
        std::lock_guard<std::mutex> g(m_lock);
        return m_lost;
    }
    std::vector<double> lostAt()
    {
        std::lock_guard<std::mutex> g(m_lock);
        return m_lostAt;
    }

private:
    // Sample n falls n * 1000000 / 32000 microseconds after the first read; sample 32000 falls 1 s
    // after it.
    Clock::time_point timeOf(qint64 n) const { return m_start + std::chrono::microseconds(n * 1000000 / 32000); }
    std::mutex m_lock;
    std::vector<std::pair<qint64, int>> m_stalls;
    // A default time point means no read has happened yet.
    Clock::time_point m_start{};
    qint64 m_next = 0;
    std::vector<double> m_lost, m_lostAt;
};

// Channel 0's sound is the overrunning device, read by the ALSA source.
class OverrunningBackend : public AudioBackend {
public:
    // The device is not owned by the backend. The test declares it before the card, so it outlives
    // every read.
    explicit OverrunningBackend(OverrunningDevice* device) : m_device(device) {}
    QString name() const override { return QStringLiteral("overrunning"); }
    std::unique_ptr<AudioSource> open(int ch, QString* why) override
    {
        if (ch != 0) {
            *why = QStringLiteral("no sound device");
            return nullptr;
        }
        // The null device is opened, but the reader given here ignores its handle and takes every
        // block from the overrunning device.
        auto source = std::make_unique<AlsaAudioSource>(QStringLiteral("null"));
        source->setReader([d = m_device](snd_pcm_t*, int16_t* buffer, long frames, long* waiting) {
            return d->read(buffer, frames, waiting);
        });
        return source;
    }

private:
    OverrunningDevice* m_device;
};

// The silent stretches of at least `minMs` in decoded sound: (first sample, length in samples).
QList<std::pair<int, int>> silences(const QVector<qint16>& samples, int minMs)
{
    // One 500 Hz period is 2 ms, so a 5 ms window of tone always holds a peak, and only true
    // silence keeps a whole window below the threshold.
    constexpr int Window = 160; // 5 ms: a 500 Hz tone peaks in each
    QList<std::pair<int, int>> found;
    int runStart = -1;
    const int windows = int(samples.size()) / Window;
    // The extra pass at w == windows is never quiet, so a silent run reaching the end of the sound
    // is still closed and counted. A partial window at the end is ignored.
    for (int w = 0; w <= windows; ++w) {
        int loudest = 0;
        for (int i = w * Window; w < windows && i < (w + 1) * Window; ++i)
            loudest = qMax(loudest, qAbs(int(samples[i])));
        // 300 is a small fraction of the 6000 amplitude of the overrunning device's tone.
        const bool quiet = w < windows && loudest < 300;
        if (quiet && runStart < 0)
            runStart = w * Window;
        if (!quiet && runStart >= 0) {
            // There are 32 samples in a millisecond, so 150 ms needs at least 4800 samples, which
            // is 30 windows.
            if (w * Window - runStart >= minMs * 32)
                found.append({runStart, w * Window - runStart});
            runStart = -1;
        }
    }
    return found;
}

// The tolerance is relative to the expected value: within(96.5, 100, 0.03) holds, but within(96.9,
// 97.0 * 1.04, 0.03) does not.
bool within(double value, double expected, double share)
{
    return std::abs(value - expected) <= share * expected;
}

// This text only appears in failure messages, so that a wrong length shows both tracks and the
// probe's error.
QString describe(const AvProbe::Media& m)
{
    return QStringLiteral("audio %1 s, video %2 s, %3 audio streams, %4")
        .arg(m.audioSeconds())
        .arg(m.videoSeconds())
        .arg(m.audio.size())
        .arg(m.error);
}

// The start offset is rounded down to an even byte so that samples stay aligned, and a trailing
// odd byte is dropped. A file that cannot be opened gives no samples.
QVector<qint16> readSamples(const QString& path, qint64 from = 0)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    f.seek(from & ~qint64(1));
    const QByteArray bytes = f.readAll();
    QVector<qint16> s(bytes.size() / 2);
    memcpy(s.data(), bytes.constData(), size_t(s.size()) * 2);
    return s;
}

// The samples are wrapped in a Media so that toneHz can measure the whole range.
double toneOf(const QVector<qint16>& samples)
{
    AvProbe::Media m;
    m.samples = samples;
    return m.toneHz(0, int(samples.size()));
}
}

// Every test runs on synthetic or null devices, so none needs sound hardware; the ALSA
// configuration from initTestCase supplies the 48000-only device.
class TstSound : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void recordingCarriesTheChannelsSound_data();
    void recordingCarriesTheChannelsSound();
    void fileSwitchKeepsTheSound();
    void deviceGoneLeavesASilentDecodableTrack();
    void channelWithoutSound();
    void listeningPlaysTheChosenChannel();
    void outputThatCannotBeUsedIsSaidOnce();
    void resampler_data();
    void resampler();
    void soundCardOfTheVideoDevice_data();
    void soundCardOfTheVideoDevice();
    void deviceAtAnotherRateIsConvertedAndSaidOnce();
    void deviceThatCannotBeOpenedIsSaidOnce();
    void overrunLeavesASilentGapOfItsLength_data();
    void overrunLeavesASilentGapOfItsLength();

private:
    // ALSA's configuration with a capture device that only takes 48000 samples a second.
    QTemporaryDir m_alsa;
};

// The configuration includes the system file and then adds fixed48, a plug device that feeds
// ALSA's null device at 48000 a second. ALSA_CONFIG_PATH must be set before any ALSA device in the
// process is opened. The temporary folder is a member so that the file lasts for every test.
void TstSound::initTestCase()
{
    const QString system = QStringLiteral("/usr/share/alsa/alsa.conf");
    QVERIFY2(QFile::exists(system), "ALSA's configuration is missing");
    QFile conf(m_alsa.filePath(QStringLiteral("asound.conf")));
    QVERIFY(conf.open(QIODevice::WriteOnly));
    conf.write("<" + system.toLocal8Bit() + ">\npcm.fixed48 {\n    type plug\n    slave { pcm \"null\" rate 48000 }\n}\n");
    conf.close();
    qputenv("ALSA_CONFIG_PATH", conf.fileName().toLocal8Bit());
}

// Audio mode 2 records MP2 and mode 1 records raw 16-bit PCM; the channel index chooses which
// synthetic tone is expected.
void TstSound::recordingCarriesTheChannelsSound_data()
{
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("audioMode");
    QTest::addColumn<QString>("codec");
    QTest::newRow("compressed, channel 2") << 1 << 2 << "mp2";
    QTest::newRow("raw, channel 3") << 2 << 1 << "pcm_s16le";
}

// One recording of `channel` with a mark 2.5 s in: the file's sound as the mode asks, the
// channel's tone, and how far from the picture the mark sounds (`offsetMs`).
static void recordWithAMark(int channel, int audioMode, const QString& codec, double* offsetMs)
{
    // The Media folder does not exist yet, so the capture has to create it.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Media/rec.avi"));
    SoundCard sc;
    QVERIFY(sc.card.getDeviceId(channel) == CaptureCard::DeviceWithSound);
    // Sound capture starts before the video capture whose file carries it.
    QVERIFY(sc.card.startAudioCapture(channel, audioMode, 0));
    QElapsedTimer wall;
    wall.start();
    QVERIFY2(sc.card.startVideoCapture(channel, 2, 0, file), qPrintable(sc.card.captureError(channel)));
    QThread::msleep(2000);
    // The mark falls about 2.5 s into a recording of about 6 s.
    sc.sound->mark(SyntheticSound::Clock::now() + 500ms);
    QThread::msleep(4000);
    QVERIFY(sc.card.stopVideoCapture(channel) & 1);
    // The wall time spans from just before the video start to just after its stop. At 1 %, 6 s
    // allows about 60 ms.
    const double seconds = wall.elapsed() / 1000.0;
    QVERIFY(sc.card.stopAudioCapture(channel));

    QCOMPARE(AvProbe::decodeErrors(file), QString());
    const AvProbe::Media m = AvProbe::media(file, 25);
    QVERIFY2(m.error.isEmpty(), qPrintable(m.error));
    QCOMPARE(m.audio.size(), 1);
    QCOMPARE(m.audio[0].codec, codec);
    QCOMPARE(m.audio[0].sampleRate, 32000);
    QCOMPARE(m.audio[0].channels, 1);
    // As long as the pictures, and as long as the recording took.
    QVERIFY2(within(m.audioSeconds(), m.videoSeconds(), 0.01), qPrintable(describe(m)));
    QVERIFY2(within(m.videoSeconds(), seconds, 0.01), qPrintable(describe(m) + QStringLiteral(", wall %1 s").arg(seconds)));
    // The channel's own tone.
    const double hz = m.toneHz(3200, 3 * 32000);
    QVERIFY2(within(hz, SyntheticSound::toneHz(channel), 0.03), qPrintable(QString::number(hz)));
    // The first sample above 15000 and the first bright picture both mark the instant of the mark.
    // Example: sample 80000 is 2.5 s and frame 62 is 2.48 s, so the sound is 20 ms late.
    const int loud = m.firstLoudSample(15000);
    const int bright = m.firstBrightFrame(200);
    QVERIFY(loud > 0 && bright > 0);
    *offsetMs = (loud / 32000.0 - bright / 25.0) * 1000;
}

void TstSound::recordingCarriesTheChannelsSound()
{
    QFETCH(int, channel);
    QFETCH(int, audioMode);
    QFETCH(QString, codec);
    // The mark sounds where it shows. A machine loaded by other work can hold one picture back
    // by a frame slot: a second recording then decides (a true offset fails both).
    double offsetMs = 0;
    recordWithAMark(channel, audioMode, codec, &offsetMs);
    // A failed QVERIFY only returns from the helper, so the test checks for a failure before
    // measuring again.
    if (QTest::currentTestFailed())
        return;
    // 40 ms is one frame slot at 25 pictures a second.
    if (std::abs(offsetMs) > 40) {
        qWarning("sound %.1f ms from the picture; recording again", offsetMs);
        recordWithAMark(channel, audioMode, codec, &offsetMs);
        if (QTest::currentTestFailed())
            return;
    }
    QVERIFY2(std::abs(offsetMs) <= 40, qPrintable(QStringLiteral("sound %1 ms from the picture").arg(offsetMs)));
}

// Starting the video capture again under a new name moves the recording to that file, while the
// sound capture keeps running across the switch.
void TstSound::fileSwitchKeepsTheSound()
{
    QTemporaryDir dir;
    SoundCard sc;
    QVERIFY(sc.card.startAudioCapture(0, 2, 0));
    const QStringList files{dir.filePath(QStringLiteral("a.avi")), dir.filePath(QStringLiteral("b.avi"))};
    for (const QString& file : files) {
        QVERIFY(sc.card.startVideoCapture(0, 2, 0, file));
        QThread::msleep(2500);
    }
    QVERIFY(sc.card.stopVideoCapture(0) & 1);
    for (const QString& file : files) {
        QCOMPARE(AvProbe::decodeErrors(file), QString());
        const AvProbe::Media m = AvProbe::media(file, 25);
        QCOMPARE(m.audio.size(), 1);
        QVERIFY2(within(m.audioSeconds(), m.videoSeconds(), 0.015), qPrintable(describe(m)));
        // The tone is measured from 0.1 s on, past the start of each file.
        QVERIFY2(within(m.toneHz(3200, 32000), SyntheticSound::toneHz(0), 0.03), qPrintable(file));
    }
}

void TstSound::deviceGoneLeavesASilentDecodableTrack()
{
    QTemporaryDir dir;

    const QString file = dir.filePath(QStringLiteral("gone.avi"));
    SoundCard sc;
    QVERIFY(sc.card.startAudioCapture(0, 2, 0));
    QVERIFY(sc.card.startVideoCapture(0, 2, 0, file));
    QThread::msleep(1000);
    // The device goes about 1 s into the recording. The window checked below, 1.5 s to 2.8 s,
    // leaves half a second for that to be noticed.
    sc.sound->setPresent(0, false); // the grabber is pulled out
    QThread::msleep(2000);
    QVERIFY(sc.card.stopVideoCapture(0) & 1);
    QVERIFY(sc.card.stopAudioCapture(0));

    QCOMPARE(AvProbe::decodeErrors(file), QString());
    const AvProbe::Media m = AvProbe::media(file, 25);
    QCOMPARE(m.audio.size(), 1);
    QVERIFY2(within(m.audioSeconds(), m.videoSeconds(), 0.015), qPrintable(describe(m)));
    QVERIFY2(within(m.toneHz(3200, 28800), SyntheticSound::toneHz(0), 0.03), "the tone before");
    int loudest = 0;
    for (int i = int(1.5 * 32000); i < int(2.8 * 32000) && i < m.samples.size(); ++i)
        loudest = qMax(loudest, qAbs(int(m.samples[i])));
    // A silent track is required here, not a missing one: the audio stream still has to last as
    // long as the pictures.
    QVERIFY2(loudest < 200, qPrintable(QString::number(loudest)));
    // Said once, not once per block.
    QCOMPARE(sc.eventsMatching(QStringLiteral("0: sound device gone")), 1);
}

// Channel 1's lack of sound is expected to be reported once, while the card opens, with no message
// for channel 0. The channel must still record pictures into a file with no audio stream.
void TstSound::channelWithoutSound()
{
    QTemporaryDir dir;
    auto sound = std::make_shared<SyntheticSound>();
    SoundCard sc(QString(), std::make_unique<OneChannelSound>(sound));
    QCOMPARE(sc.card.getDeviceId(0), CaptureCard::DeviceWithSound);
    QCOMPARE(sc.card.getDeviceId(1), CaptureCard::DeviceWithoutSound);
    QCOMPARE(sc.eventsMatching(QStringLiteral("1: no sound device found for /dev/video1")), 1);
    QCOMPARE(sc.eventsMatching(QStringLiteral("0: ")), 0);
    QVERIFY(!sc.card.startAudioCapture(1, 2, 0));
    const QString file = dir.filePath(QStringLiteral("mute.avi"));
    QVERIFY(sc.card.startVideoCapture(1, 2, 0, file));
    QThread::msleep(800);
    QVERIFY(sc.card.stopVideoCapture(1) & 1);
    const AvProbe::Media m = AvProbe::media(file, 25);
    QVERIFY(m.error.isEmpty());
    QCOMPARE(m.audio.size(), 0);
    QVERIFY(m.videoSeconds() > 0.5);
}

// The output is ALSA's file plugin writing raw samples to out, so whatever is heard can be read
// back. Mode 0 captures sound for listening without any file. The card lives in its own block so
// that it is destroyed before the file is read.
void TstSound::listeningPlaysTheChosenChannel()
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("out.raw"));
    qint64 switchedAt = 0;
    {
        SoundCard sc(QStringLiteral("file:FILE=%1,FORMAT=raw").arg(out));
        QVERIFY(sc.card.startAudioCapture(0, 0, 0));
        QVERIFY(sc.card.startAudioCapture(3, 0, 0));
        sc.card.setAudioCardOutOn(3);
        QThread::msleep(1000);
        // The file's size when the output is switched divides the samples of channel 3 from those
        // of channel 0.
        switchedAt = QFileInfo(out).size();
        sc.card.setAudioCardOutOn(0);
        QThread::msleep(1000);
        QVERIFY2(sc.card.audioOutputError().isEmpty(), qPrintable(sc.card.audioOutputError()));
    }
    const QVector<qint16> first = readSamples(out).mid(0, int(switchedAt / 2));
    // What was played shortly before the switch reaches the file only after it.
    const QVector<qint16> second = readSamples(out, switchedAt + 32000 * 2 * 3 / 10);
    // Each part must hold at least half a second of sound.
    QVERIFY2(first.size() > 16000 && second.size() > 16000, qPrintable(QStringLiteral("%1 %2").arg(first.size()).arg(second.size())));
    QVERIFY2(within(toneOf(first), SyntheticSound::toneHz(3), 0.03), qPrintable(QString::number(toneOf(first))));
    QVERIFY2(within(toneOf(second), SyntheticSound::toneHz(0), 0.03), qPrintable(QString::number(toneOf(second))));
}

void TstSound::outputThatCannotBeUsedIsSaidOnce()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("rec.avi"));
    SoundCard sc(QStringLiteral("no_such_sound_output"));
    QVERIFY(sc.card.startAudioCapture(0, 2, 0));
    sc.card.setAudioCardOutOn(0);
    QVERIFY(sc.card.startVideoCapture(0, 2, 0, file));
    QThread::msleep(1000);
    QVERIFY(sc.card.stopVideoCapture(0) & 1);
    // The message carries channel -1 because the output belongs to the card, not to a channel, and
    // it must appear only once however often playing is tried.
    QCOMPARE(sc.eventsMatching(QStringLiteral("-1: sound output no_such_sound_output cannot be used")), 1);
    QVERIFY(!sc.card.audioOutputError().isEmpty());
    // Recording went on with its sound.
    const AvProbe::Media m = AvProbe::media(file, 25);
    QCOMPARE(m.audio.size(), 1);
    // The tolerance is 5 % here, against 1 % to 1.5 % in the other recordings.
    QVERIFY2(within(m.audioSeconds(), m.videoSeconds(), 0.05), qPrintable(describe(m)));
}

void TstSound::resampler_data()
{
    QTest::addColumn<int>("rate");
    QTest::newRow("48000") << 48000;
    QTest::newRow("44100") << 44100;
    QTest::newRow("16000") << 16000;
    QTest::newRow("32000") << 32000;
}

// Blocks are 20 ms at the input rate; at 44100 that is 882 samples, and 50 blocks make one second.
// The sine's index runs across blocks, so the input is one continuous tone, and the output has to
// be 32000 samples give or take 2, at 1000 Hz.
void TstSound::resampler()
{
    QFETCH(int, rate);
    Resampler r(rate);
    std::vector<int16_t> out;
    const int block = rate / 50, blocks = 50; // one second in 20 ms blocks
    std::vector<int16_t> in(static_cast<size_t>(block));
    for (int b = 0; b < blocks; ++b) {
        for (int i = 0; i < block; ++i)
            in[size_t(i)] = int16_t(std::lround(10000 * std::sin(2 * M_PI * 1000.0 * (b * block + i) / rate)));
        r.process(in.data(), block, out);
    }
    QVERIFY2(qAbs(int(out.size()) - 32000) <= 2, qPrintable(QString::number(out.size())));
    const QVector<qint16> samples(out.begin(), out.end());
    QVERIFY(within(toneOf(samples), 1000, 0.01));
}

// Each card row is "cardN=device". The sound card expected is the one whose device is the video
// device itself, or a sibling interface of the same USB device (1-2:1.1 next to 1-2:1.0). A
// different USB device (1-3) or an unrelated card gives no match.
void TstSound::soundCardOfTheVideoDevice_data()
{
    QTest::addColumn<QString>("videoDevice");  // under sys/devices
    QTest::addColumn<QStringList>("cards");     // card<N>=<device under sys/devices>
    QTest::addColumn<QString>("expected");
    const QString pci = QStringLiteral("pci0000:00/0000:00:1e.0/0000:05:00.0");
    const QString hda = QStringLiteral("pci0000:00/0000:00:1b.0");
    QTest::newRow("capture card on PCI") << pci << QStringList{QStringLiteral("card0=") + hda, QStringLiteral("card1=") + pci}
                                         << "plughw:1";
    QTest::newRow("USB grabber") << QStringLiteral("pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.0")
                                 << QStringList{QStringLiteral("card0=") + hda,
                                                QStringLiteral("card2=pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.1")}
                                 << "plughw:2";
    QTest::newRow("another USB device's sound") << QStringLiteral("pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.0")
                                                << QStringList{QStringLiteral("card3=pci0000:00/0000:00:14.0/usb1/1-3/1-3:1.1")}
                                                << "";
    QTest::newRow("no sound on the card") << pci << QStringList{QStringLiteral("card0=") + hda} << "";
}

// A small sysfs is built in the temporary folder, with video0's and each card's device links
// pointing into its devices tree, and soundDeviceFor is handed that root instead of /sys.
void TstSound::soundCardOfTheVideoDevice()
{
    QFETCH(QString, videoDevice);
    QFETCH(QStringList, cards);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    const QString sys = dir.filePath(QStringLiteral("sys"));
    // The lambda creates the device folder and returns its path, ready to be the target of a link.
    const auto device = [&](const QString& path) {
        QDir().mkpath(sys + QStringLiteral("/devices/") + path);
        return sys + QStringLiteral("/devices/") + path;
    };
    QDir().mkpath(sys + QStringLiteral("/class/video4linux/video0"));
    QVERIFY(QFile::link(device(videoDevice), sys + QStringLiteral("/class/video4linux/video0/device")));
    for (const QString& card : cards) {
        const QString name = card.section(QLatin1Char('='), 0, 0);
        QDir().mkpath(sys + QStringLiteral("/class/sound/") + name);
        QVERIFY(QFile::link(device(card.section(QLatin1Char('='), 1)), sys + QStringLiteral("/class/sound/") + name + QStringLiteral("/device")));
    }
    QCOMPARE(AlsaAudioBackend::soundDeviceFor(QStringLiteral("/dev/video0"), sys), expected);
}

// The second argument to setEvents is the channel the events are reported under. The source is
// opened and closed twice, but exactly one conversion message is expected.
void TstSound::deviceAtAnotherRateIsConvertedAndSaidOnce()
{
    QStringList events;
    AlsaAudioSource source(QStringLiteral("fixed48"));
    source.setEvents([&events](int ch, const QString& text) { events << QStringLiteral("%1: %2").arg(ch).arg(text); }, 2);
    for (int run = 0; run < 2; ++run) { // a restart of the capture says nothing new
        source.open();
        for (int i = 0; i < 5; ++i) {
            AudioBlock block;
            QVERIFY(source.nextBlock(block, 1000));
            // A block's time at 48000 a second comes out as the same time at 32000.
            QVERIFY2(qAbs(int(block.samples.size()) - Audio::BlockSamples) <= 1, qPrintable(QString::number(block.samples.size())));
        }
        source.close();
    }
    QCOMPARE(events, QStringList{QStringLiteral("2: sound device fixed48 gives 48000 samples a second, not 32000: converted")});
}

void TstSound::deviceThatCannotBeOpenedIsSaidOnce()
{
    QStringList events;
    AlsaAudioSource source(QStringLiteral("no_such_capture_device"));
    source.setEvents([&events](int, const QString& text) { events << text; }, 0);
    source.open();
    QElapsedTimer t;
    t.start();
    int blocks = 0;
    // The wait goes past the 2 s retry, yet no block may arrive and only one failure message may
    // be given.
    while (t.elapsed() < 2500) { // tried again after 2 s
        AudioBlock block;
        blocks += source.nextBlock(block, 100) ? 1 : 0;
    }
    QCOMPARE(blocks, 0);
    QCOMPARE(events.size(), 1);
    QVERIFY2(events[0].startsWith(QStringLiteral("sound device no_such_capture_device: cannot be opened")), qPrintable(events[0]));
}

void TstSound::overrunLeavesASilentGapOfItsLength_data()
{
    QTest::addColumn<int>("audioMode");
    QTest::addColumn<QString>("codec");
    QTest::newRow("compressed") << 2 << "mp2";
    QTest::newRow("raw") << 1 << "pcm_s16le";
}

// The two stalls are 600 ms once 1 s of sound (sample 32000) is due and 300 ms at 2.5 s (sample
// 80000). The device is declared before the card, so it is still there while the card stops.
void TstSound::overrunLeavesASilentGapOfItsLength()
{
    QFETCH(int, audioMode);
    QFETCH(QString, codec);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("overrun.avi"));
    // Held up 0.6 s after 1 s of sound, and 0.3 s once 2.5 s of it are due.
    OverrunningDevice device({{32000, 600}, {80000, 300}});
    SoundCard sc(QString(), std::make_unique<OverrunningBackend>(&device));
    QVERIFY(sc.card.startAudioCapture(0, audioMode, 0));
    QElapsedTimer wall;
    wall.start();
    QVERIFY(sc.card.startVideoCapture(0, 2, 0, file));
    QThread::msleep(4000);
    QVERIFY(sc.card.stopVideoCapture(0) & 1);
    const double seconds = wall.elapsed() / 1000.0;
    QVERIFY(sc.card.stopAudioCapture(0));

    // One line for each overrun, and the capture went on after each.
    QCOMPARE(sc.eventsMatching(QStringLiteral("0: sound device null: overrun")), 2);
    QCOMPARE(sc.eventsMatching(QStringLiteral("0: ")), 2);
    // The device records what it actually skipped, so the gaps are compared with real lengths
    // rather than the requested stall times.
    const std::vector<double> lost = device.lost(), lostAt = device.lostAt();
    QCOMPARE(int(lost.size()), 2);

    QCOMPARE(AvProbe::decodeErrors(file), QString());
    const AvProbe::Media m = AvProbe::media(file, 25);
    QVERIFY2(m.error.isEmpty(), qPrintable(m.error));
    QCOMPARE(m.audio.size(), 1);
    QCOMPARE(m.audio[0].codec, codec);
    QVERIFY2(within(m.audioSeconds(), m.videoSeconds(), 0.01), qPrintable(describe(m)));
    QVERIFY2(within(m.videoSeconds(), seconds, 0.01), qPrintable(describe(m) + QStringLiteral(", wall %1 s").arg(seconds)));
    // Each overrun is a silent stretch as long as the sound lost, as far apart as they were;
    // the tone plays on either side.
    const QList<std::pair<int, int>> gaps = silences(m.samples, 150);
    QString found;
    for (const auto& g : gaps)
        found += QStringLiteral(" %1 s for %2 s;").arg(g.first / 32000.0).arg(g.second / 32000.0);
    // This text is used only in failure messages.
    const QString expected = QStringLiteral("lost %1 s and %2 s, %3 s apart; found%4")
                                 .arg(lost[0]).arg(lost[1]).arg(lostAt[1] - lostAt[0]).arg(found);
    QCOMPARE(gaps.size(), 2);
    for (int i = 0; i < 2; ++i)
        QVERIFY2(std::abs(gaps[i].second / 32000.0 - lost[size_t(i)]) <= 0.06, qPrintable(expected));
    QVERIFY2(std::abs((gaps[1].first - gaps[0].first) / 32000.0 - (lostAt[1] - lostAt[0])) <= 0.06, qPrintable(expected));
    // 1600 samples are 50 ms, so the tone is measured clear of each gap's edges, and clear of the
    // first and last 0.1 s.
    QVERIFY2(within(m.toneHz(3200, gaps[0].first - 1600), OverrunningDevice::Hz, 0.03), "the tone before");
    QVERIFY2(within(m.toneHz(gaps[1].first + gaps[1].second + 1600, int(m.samples.size()) - 3200), OverrunningDevice::Hz, 0.03),
             "the tone after");
}

// QTEST_MAIN builds an application object for these tests, where the processor load test uses
// QTEST_GUILESS_MAIN.
QTEST_MAIN(TstSound)
#include "tst_sound.moc"
