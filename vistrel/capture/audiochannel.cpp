#include "vistrel/capture/audiochannel.h"

#include <pthread.h>

namespace {
constexpr int WaitMs = 100;
// A block further than this from where the compressed stream is starts it afresh.
constexpr qint64 JumpUs = 20000;
// Compressed frames handed over together (about 0.1 s of sound).
constexpr size_t BundleFrames = 3;
}

AudioChannel::AudioChannel(int ch, std::unique_ptr<AudioSource> source, FileFn toFile, LeadFn pictureLead)
    : m_index(ch)
    , m_source(std::move(source))
    , m_toFile(std::move(toFile))
    , m_pictureLead(std::move(pictureLead))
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
    finishCompressed();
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
    if (audioMode != 1 && (mpegMode == 1 || mpegMode == 2) && fns->mpeg)
        compress(block, *fns);
    else if (m_encoder.isOpen()) {
        m_encoder.close();
        m_bundle.clear();
    }
    if (m_toFile)
        m_toFile(block);
}

void AudioChannel::finishCompressed()
{
    // What the compressor still holds goes out (completed with silence): the stream's sound
    // lasts up to the stop.
    std::shared_ptr<const AudioFunctions> fns;
    {
        std::lock_guard<std::mutex> g(m_lock);
        fns = m_functions;
    }
    std::vector<AudioPacket> packets;
    if (m_encoder.isOpen() && fns->mpeg && m_encoder.flush(packets))
        deliver(packets, *fns, true);
    m_encoder.close();
    m_bundle.clear();
}

void AudioChannel::deliver(const std::vector<AudioPacket>& packets, const AudioFunctions& fns, bool all)
{
    using namespace std::chrono;
    m_bundle.insert(m_bundle.end(), packets.begin(), packets.end());
    if (m_bundle.empty() || (!all && m_bundle.size() < BundleFrames))
        return;
    // Stamped as the pictures are (their lead), and as early as a decoder gives the sound late.
    const qint64 leadUs = m_pictureLead ? m_pictureLead() : 0;
    const qint64 delayUs = qint64(m_encoder.delay()) * 1000000 / Audio::SampleRate;
    const qint64 anchorTicks = (duration_cast<microseconds>(m_anchor.time_since_epoch()).count() - leadUs - delayUs) * 9 / 100;
    QByteArray data;
    for (const AudioPacket& p : m_bundle)
        data += p.data;
    fns.mpeg(m_index, CompressedAudio{data.constData(), int(data.size()),
                                      anchorTicks + m_bundle.front().pts * 90000 / Audio::SampleRate});
    m_bundle.clear();
}

void AudioChannel::compress(const AudioBlock& block, const AudioFunctions& fns)
{
    using namespace std::chrono;
    // Compressed only while somebody wants it; a pause starts the stream afresh.
    if ((fns.demand && fns.demand(m_index) <= 0) || (fns.allow && fns.allow(m_index) == 0)) {
        m_encoder.close();
        m_bundle.clear();
        return;
    }
    if (m_encoder.isOpen()) {
        const auto expected = m_anchor + microseconds(m_encoder.samplesIn() * 1000000 / Audio::SampleRate);
        if (qAbs(duration_cast<microseconds>(block.start - expected).count()) > JumpUs) {
            deliver({}, fns, true); // what came before the jump keeps its own time
            m_encoder.close();
        }
    }
    if (!m_encoder.isOpen()) {
        QString error;
        if (!m_encoder.open(AudioEncoder::Mp2, &error))
            return;
        m_anchor = block.start;
    }
    std::vector<AudioPacket> packets;
    if (!m_encoder.encode(block.samples.data(), int(block.samples.size()), packets)) {
        m_encoder.close();
        m_bundle.clear();
        return;
    }
    deliver(packets, fns);
}
