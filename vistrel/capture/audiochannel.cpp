#include "vistrel/capture/audiochannel.h"

namespace {
constexpr int WaitMs = 100;
// A block further than this from where the compressed stream is starts it afresh.
constexpr qint64 JumpUs = 20000;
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
    while (!m_stop) {
        AudioBlock block;
        if (!m_source->nextBlock(block, WaitMs) || m_stop || block.samples.empty())
            continue;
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
        else if (m_encoder.isOpen())
            m_encoder.close();
        if (m_toFile)
            m_toFile(block);
    }
    finishCompressed();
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
        deliver(packets, *fns);
    m_encoder.close();
}

void AudioChannel::deliver(const std::vector<AudioPacket>& packets, const AudioFunctions& fns)
{
    using namespace std::chrono;
    const qint64 leadUs = m_pictureLead ? m_pictureLead() : 0;
    const qint64 anchorTicks = (duration_cast<microseconds>(m_anchor.time_since_epoch()).count() - leadUs) * 9 / 100;
    for (const AudioPacket& p : packets)
        fns.mpeg(m_index, CompressedAudio{p.data.constData(), int(p.data.size()),
                                          anchorTicks + p.pts * 90000 / Audio::SampleRate});
}

void AudioChannel::compress(const AudioBlock& block, const AudioFunctions& fns)
{
    using namespace std::chrono;
    // Compressed only while somebody wants it; a pause starts the stream afresh.
    if ((fns.demand && fns.demand(m_index) <= 0) || (fns.allow && fns.allow(m_index) == 0)) {
        m_encoder.close();
        return;
    }
    if (m_encoder.isOpen()) {
        const auto expected = m_anchor + microseconds(m_encoder.samplesIn() * 1000000 / Audio::SampleRate);
        if (qAbs(duration_cast<microseconds>(block.start - expected).count()) > JumpUs)
            m_encoder.close();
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
        return;
    }
    deliver(packets, fns);
}
