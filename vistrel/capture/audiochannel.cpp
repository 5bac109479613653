#include "vistrel/capture/audiochannel.h"

#include <pthread.h>

namespace {
constexpr int WaitMs = 100;
// A block further than this from where the compressed stream is starts it afresh.
constexpr qint64 JumpUs = 20000;
// Compressed frames handed over together (about 0.1 s of sound).
constexpr size_t BundleFrames = 3;
}

AudioChannel::AudioChannel(int ch, std::unique_ptr<AudioSource> source, AudioFileFunctions file)
    : m_index(ch)
    , m_source(std::move(source))
    , m_file(std::move(file))
{
}

AudioChannel::~AudioChannel()
{
    stop();
}

bool AudioChannel::start(int audioMode, int mpegAudioMode)
{
    stop();
    m_audioMode = audioMode;
    m_mpegMode = mpegAudioMode;
    m_stop = false;
    m_source->open();
    m_running = true;
    m_thread = std::thread([this] { run(); });
    return true;
}

bool AudioChannel::stop()
{
    m_stop = true;
    m_source->interrupt();
    if (m_thread.joinable())
        m_thread.join();
    if (m_running)
        m_source->close();
    m_running = false;
    return true;
}

int AudioChannel::fileTrack() const
{
    if (!m_running)
        return 0;
    const int mpeg = m_mpegMode;
    switch (m_audioMode) {
    case 1: return 1;
    case 2: return mpeg == 0 || mpeg == 2 ? 2 : 0;
    default: return 0;
    }
}

void AudioChannel::changeFunctions(const std::function<void(AudioFunctions&)>& edit)
{
    std::lock_guard<std::mutex> g(m_lock);
    auto changed = std::make_shared<AudioFunctions>(*m_functions);
    edit(*changed);
    m_functions = std::move(changed);
}

void AudioChannel::run()
{
    pthread_setname_np(pthread_self(), QStringLiteral("sound%1").arg(m_index).toLatin1().constData());
    while (!m_stop) {
        AudioBlock block;
        if (!m_source->nextBlock(block, WaitMs) || m_stop || block.samples.empty())
            continue;
        handle(block);
    }
    // What was taken since the last block still goes into the file and the stream: they end
    // at the stop.
    AudioBlock last;
    if (m_source->lastBlock(last) && !last.samples.empty())
        handle(last);
    std::shared_ptr<const AudioFunctions> fns;
    {
        std::lock_guard<std::mutex> g(m_lock);
        fns = m_functions;
    }
    const bool toFile = m_file.track && m_file.frames && m_file.track() == 2;
    const bool network = m_audioMode != 1 && (m_mpegMode == 1 || m_mpegMode == 2) && fns->mpeg;
    finishCompressed(toFile, network ? fns.get() : nullptr);
}

void AudioChannel::handle(const AudioBlock& block)
{
    std::shared_ptr<const AudioFunctions> fns;
    {
        std::lock_guard<std::mutex> g(m_lock);
        fns = m_functions;
    }
    if (AudioSink* out = m_output.load())
        out->play(block.samples.data(), int(block.samples.size()));
    const int audioMode = m_audioMode, mpegMode = m_mpegMode;
    if (audioMode == 1 && fns->raw)
        fns->raw(m_index, reinterpret_cast<const char*>(block.samples.data()), int(block.samples.size() * 2));
    // The file's track is what the file took when it started, whatever the modes are now.
    const int track = m_file.track ? m_file.track() : 0;
    if (track == 1 && m_file.block)
        m_file.block(block);
    const bool toFile = track == 2 && m_file.frames;
    // The network's frames only while somebody wants them and they may be made; a pause
    // starts them afresh.
    const bool network = audioMode != 1 && (mpegMode == 1 || mpegMode == 2) && fns->mpeg &&
                         !(fns->demand && fns->demand(m_index) <= 0) && !(fns->allow && fns->allow(m_index) == 0);
    if (toFile || network) {
        compress(block, toFile, network ? fns.get() : nullptr);
    } else if (m_encoder.isOpen()) {
        m_encoder.close();
        m_bundle.clear();
    }
}

AudioSource::Clock::time_point AudioChannel::decodedZero() const
{
    // A decoder gives the sound `delay` samples late.
    return m_anchor - std::chrono::microseconds(qint64(m_encoder.delay()) * 1000000 / Audio::SampleRate);
}

void AudioChannel::finishCompressed(bool toFile, const AudioFunctions* fns)
{
    std::vector<AudioPacket> packets;
    if (m_encoder.isOpen() && (toFile || fns) && m_encoder.flush(packets))
        send(packets, toFile, fns, true);
    m_encoder.close();
    m_bundle.clear();
}

void AudioChannel::send(const std::vector<AudioPacket>& packets, bool toFile, const AudioFunctions* fns, bool all)
{
    if (toFile && !packets.empty())
        m_file.frames(packets, decodedZero());
    if (fns)
        deliver(packets, *fns, all);
    else
        m_bundle.clear();
}

void AudioChannel::deliver(const std::vector<AudioPacket>& packets, const AudioFunctions& fns, bool all)
{
    using namespace std::chrono;
    m_bundle.insert(m_bundle.end(), packets.begin(), packets.end());
    if (m_bundle.empty() || (!all && m_bundle.size() < BundleFrames))
        return;
    // Stamped as the pictures are (their lead), and as early as a decoder gives the sound late.
    const qint64 leadUs = m_file.pictureLead ? m_file.pictureLead() : 0;
    const qint64 zeroTicks = (duration_cast<microseconds>(decodedZero().time_since_epoch()).count() - leadUs) * 9 / 100;
    QByteArray data;
    for (const AudioPacket& p : m_bundle)
        data += p.data;
    fns.mpeg(m_index, CompressedAudio{data.constData(), int(data.size()),
                                      zeroTicks + m_bundle.front().pts * 90000 / Audio::SampleRate});
    m_bundle.clear();
}

void AudioChannel::compress(const AudioBlock& block, bool toFile, const AudioFunctions* fns)
{
    using namespace std::chrono;
    if (m_encoder.isOpen()) {
        const auto expected = m_anchor + microseconds(m_encoder.samplesIn() * 1000000 / Audio::SampleRate);
        // A jump (sound lost): what came before it goes out with its own time, the rest
        // starts afresh.
        if (qAbs(duration_cast<microseconds>(block.start - expected).count()) > JumpUs)
            finishCompressed(toFile, fns);
    }
    if (!m_encoder.isOpen()) {
        QString error;
        if (!m_encoder.open(AudioEncoder::Mp2, &error))
            return;
        m_anchor = block.start;
        m_bundle.clear();
    }
    std::vector<AudioPacket> packets;
    if (!m_encoder.encode(block.samples.data(), int(block.samples.size()), packets)) {
        m_encoder.close();
        m_bundle.clear();
        return;
    }
    send(packets, toFile, fns);
}
