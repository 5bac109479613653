/*
 * Holds up to MaxChannels video channels opened from a capture backend and, where the audio
 * backend gives one, a sound channel for each video channel. Nearly every call takes a channel
 * number and does nothing, or returns a default, when that channel is not open. Settings and
 * callbacks are changed through edit functions handed to the channel's change() or
 * changeFunctions(). A sound channel reaches its video channel's recording file only through the
 * AudioFileFunctions set up in openDevice(). initSdk() must succeed before channels open, and
 * initAudDev() before sound capture or output. uninitSdk() stops the sound channels before the
 * video channels.
 */
#include "vistrel/capture/capturecard.h"

#include "vistrel/capture/alsaaudio.h"
#include "vistrel/capture/audiochannel.h"
#include "vistrel/capture/capturechannel.h"
#include "vistrel/capture/jpegcodec.h"

#include <future>
#include <utility>

// The lowest value of each picture control kind. Kinds without a case of their own share the range
// -128 to 127.
int PictureControl::minimum(int kind)
{
    switch (kind) {
    case Brightness: return 0;
    case Sharpness: return -8;
    default: return -128;
    }
}

int PictureControl::maximum(int kind)
{
    switch (kind) {
    case Brightness: return 255;
    case Sharpness: return 7;
    default: return 127;
    }
}

// The value a kind starts from. Any kind without a case, Sharpness among them, starts at 0.
int PictureControl::standardValue(int kind)
{
    switch (kind) {
    case Brightness: return 128;
    case Contrast: return 68;
    case Saturation: return 64;
    default: return 0;
    }
}

namespace {
// The clock overlay drawn in `style`, at the place it has.
void restyleClock(ChannelSettings& s, const OsdStyle& style)
{
    // Only the clock's place is kept; the rest of its style is replaced.
    const int x = s.dateTime.style.x, y = s.dateTime.style.y;
    s.dateTime.style = style;
    s.dateTime.style.x = x;
    s.dateTime.style.y = y;
}
}

CaptureCard::CaptureCard(std::unique_ptr<CaptureBackend> backend, std::unique_ptr<AudioBackend> audio)
    : m_backend(std::move(backend))
    , m_audioBackend(std::move(audio))
{
}

CaptureCard::~CaptureCard()
{
    uninitSdk();
}

QString CaptureCard::backendName() const
{
    return m_backend ? m_backend->name() : QString();
}

bool CaptureCard::initSdk(int displayType)
{
    // A second call succeeds without changing the display type given first.
    if (m_initialised)
        return true;
    if (!m_backend || !m_backend->initialise())
        return false;
    m_displayType = displayType;
    m_initialised = true;
    return true;
}

int CaptureCard::getDevNum()
{
    return m_initialised ? m_backend->deviceCount() : 0;
}

bool CaptureCard::openDevice(int ch)
{
    // Also false before initSdk(), since the backend is not ready then.
    if (!m_initialised || ch < 0 || ch >= MaxChannels)
        return false;
    // A channel that is already open stays as it is and counts as success.
    if (m_channels[ch])
        return true;
    std::unique_ptr<FrameSource> source = m_backend->open(ch);
    if (!source)
        return false;
    // The channel takes the clock style last given to setVidCapDateTimeOsdParam() before it
    // starts, so its first pictures already use it.
    m_channels[ch] = std::make_unique<CaptureChannel>(ch, std::move(source));
    // a channel opened later takes the clock's style set before
    m_channels[ch]->change([this](ChannelSettings& s) { restyleClock(s, m_dateTimeStyle); });
    m_channels[ch]->start();
    if (m_audioBackend) {
        // The channel's sound, if it has any, goes into its recording files.
        QString why;
        // On failure, `why` gets the reason. It is kept in m_noAudio and reported by initAudDev().
        std::unique_ptr<AudioSource> sound = m_audioBackend->open(ch, &why);
        if (sound) {
            // m_audioEvents is read when an event comes, not when the channel opens, so an event
            // function set later still gets the events.
            sound->setEvents([this](int c, const QString& text) {
                if (m_audioEvents)
                    m_audioEvents(c, text);
            }, ch);
            // A raw pointer is captured. uninitSdk() destroys the sound channels before the video
            // channels, so the pointer does not outlive its channel.
            CaptureChannel* video = m_channels[ch].get();
            AudioFileFunctions file;
            file.track = [video] { return video->audioTrack(); };
            file.block = [video](const AudioBlock& b) { video->offerAudio(b); };
            file.frames = [video](const std::vector<AudioPacket>& frames, AudioSource::Clock::time_point zero) {
                video->offerAudioFrames(frames, zero);
            };
            file.pictureLead = [video] { return video->pictureLeadUs(); };
            m_audio[ch] = std::make_unique<AudioChannel>(ch, std::move(sound), std::move(file));
        } else {
            m_noAudio[ch] = why;
        }
    }
    return true;
}

bool CaptureCard::isOpen(int ch) const
{
    return channel(ch) != nullptr;
}

void CaptureCard::uninitSdk()
{
    // The sound threads first: they hand blocks to the channels' recording files.
    for (auto& a : m_audio)
        if (a)
            a->stop();
    for (auto& a : m_audio)
        a.reset();
    // The output goes after the sound channels, which may still hold a pointer to it.
    m_output.reset();
    m_audioReady = false;
    m_audioOut = -1;
    // Stop every worker first, then drop the channels.
    for (auto& c : m_channels)
        if (c)
            c->stop();
    for (auto& c : m_channels)
        c.reset();
    m_initialised = false;
}

CaptureChannel* CaptureCard::channel(int ch) const
{
    return ch >= 0 && ch < MaxChannels ? m_channels[ch].get() : nullptr;
}

std::shared_ptr<FrameMailbox> CaptureCard::previewMailbox(int ch) const
{
    CaptureChannel* c = channel(ch);
    return c ? c->mailbox() : nullptr;
}

bool CaptureCard::startVideoPreview(int ch)
{
    CaptureChannel* c = channel(ch);
    if (!c)
        return false;
    c->setPreview(true);
    return true;
}

bool CaptureCard::stopVideoPreview(int ch)
{
    CaptureChannel* c = channel(ch);
    if (!c)
        return false;
    c->setPreview(false);
    return true;
}

// 2 when the channel is missing or has no signal; otherwise 1 for video standard 1 and 0 for any
// other.
int CaptureCard::getVidFieldFrq(int ch) const
{
    CaptureChannel* c = channel(ch);
    if (!c || !c->signalPresent())
        return 2;
    return c->settings().videoStandard() == 1 ? 1 : 0;
}

void CaptureCard::setVidFieldFrq(int ch, int standard)
{
    changeSettings(ch, [&](ChannelSettings& s) { s.standard = standard; });
}

void CaptureCard::setVidDeviceColor(int ch, int kind, int value)
{
    // Only kinds 0 to 4 are accepted; any other kind is ignored.
    if (kind >= 0 && kind < 5)
        changeSettings(ch, [&](ChannelSettings& s) { s.colors[size_t(kind)] = value; });
}

int CaptureCard::vidDeviceColor(int ch, int kind) const
{
    CaptureChannel* c = channel(ch);
    // 0 for a missing channel or a kind outside 0 to 4.
    return c && kind >= 0 && kind < 5 ? c->settings().color(kind) : 0;
}

void CaptureCard::changeSettings(int ch, const std::function<void(ChannelSettings&)>& edit)
{
    if (CaptureChannel* c = channel(ch))
        c->change(edit);
}

void CaptureCard::changeFunctions(int ch, const std::function<void(ChannelFunctions&)>& edit)
{
    if (CaptureChannel* c = channel(ch))
        c->changeFunctions(edit);
}

void CaptureCard::setVidCapSize(int ch, int width, int height)
{
    changeSettings(ch, [&](ChannelSettings& s) { s.capture.size = QSize(width, height); });
}

void CaptureCard::setVidCapFrameRate(int ch, int rate, int arg)
{
    changeSettings(ch, [&](ChannelSettings& s) {
        s.capture.frameRate = rate;
        s.capture.frameRateArg = arg;
    });
}

void CaptureCard::setBitRate(int ch, int rate)
{
    changeSettings(ch, [&](ChannelSettings& s) { s.capture.bitRate = rate; });
}

void CaptureCard::setKeyFrmInterval(int ch, int interval)
{
    changeSettings(ch, [&](ChannelSettings& s) { s.capture.keyFrameInterval = interval; });
}

void CaptureCard::setXvidQuality(int ch, int quality, int arg)
{
    changeSettings(ch, [&](ChannelSettings& s) {
        s.capture.xvidQuality = quality;
        s.capture.xvidQualityArg = arg;
    });
}

void CaptureCard::setXvidCompressMode(int ch, int mode)
{
    changeSettings(ch, [&](ChannelSettings& s) { s.capture.xvidMode = mode; });
}

bool CaptureCard::startVideoCapture(int ch, int captureMode, int mpegMode, const QString& path)
{
    CaptureChannel* c = channel(ch);
    AudioChannel* a = audio(ch);
    // A channel without sound passes 0 as the track kind.
    return c && c->startCapture(captureMode, mpegMode, path, a ? a->fileTrack() : 0);
}

int CaptureCard::stopVideoCapture(int ch)
{
    CaptureChannel* c = channel(ch);
    if (!c)
        return 0;
    return c->stopCapture() ? 1 : 0;
}

RecordingStatus CaptureCard::recordingStatus(int ch) const
{
    CaptureChannel* c = channel(ch);
    return c ? c->recordingStatus() : RecordingStatus();
}

QString CaptureCard::captureError(int ch) const
{
    CaptureChannel* c = channel(ch);
    return c ? c->captureError() : QStringLiteral("channel %1 is not open").arg(ch);
}

bool CaptureCard::capturing(int ch) const
{
    CaptureChannel* c = channel(ch);
    return c && c->capturing();
}

CaptureParams CaptureCard::activeCapture(int ch) const
{
    CaptureChannel* c = channel(ch);
    return c ? c->activeCapture() : CaptureParams();
}

int CaptureCard::getDeviceId(int ch) const
{
    if (!channel(ch))
        return 0;
    // The answer depends on whether openDevice() managed to open a sound channel.
    return audio(ch) ? DeviceWithSound : DeviceWithoutSound;
}

AudioChannel* CaptureCard::audio(int ch) const
{
    // A sound channel counts only while its video channel is open.
    return ch >= 0 && ch < MaxChannels && m_channels[ch] ? m_audio[ch].get() : nullptr;
}

void CaptureCard::changeAudioFunctions(int ch, const std::function<void(AudioFunctions&)>& edit)
{
    if (AudioChannel* a = audio(ch))
        a->changeFunctions(edit);
}

bool CaptureCard::initAudDev(int sampleRate)
{
    // Only Audio::SampleRate is accepted.
    if (!m_initialised || !m_audioBackend || sampleRate != Audio::SampleRate)
        return false;
    // Only the first successful call creates the output and reports, for each open channel without
    // sound, why it has none. Later calls just return true.
    if (!m_audioReady) {
        m_audioReady = true;
        m_output = std::make_unique<AlsaOutput>(m_outputDevice, [this](int c, const QString& text) {
            if (m_audioEvents)
                m_audioEvents(c, text);
        });
        for (int ch = 0; ch < MaxChannels; ++ch)
            if (m_channels[ch] && !m_audio[ch] && m_audioEvents)
                m_audioEvents(ch, m_noAudio[ch]);
    }
    return true;
}

bool CaptureCard::startAudioCapture(int ch, int audioMode, int mpegAudioMode)
{
    AudioChannel* a = audio(ch);
    if (!a || !m_audioReady)
        return false;
    return a->start(audioMode, mpegAudioMode);
}

bool CaptureCard::stopAudioCapture(int ch)
{
    AudioChannel* a = audio(ch);
    return a && a->stop();
}

bool CaptureCard::audioCapturing(int ch) const
{
    AudioChannel* a = audio(ch);
    return a && a->running();
}

void CaptureCard::setAudioCardOutOn(int ch)
{
    if (!m_audioReady)
        return;
    // Only the chosen channel plays on the output. A number that matches no sound channel leaves
    // every channel off the output.
    m_audioOut = ch;
    for (int c = 0; c < MaxChannels; ++c)
        if (m_audio[c])
            m_audio[c]->setOutput(c == ch ? m_output.get() : nullptr);
    // The output starts over after every change of channel.
    if (m_output)
        m_output->reset();
}

QString CaptureCard::audioOutputError() const
{
    return m_output ? m_output->error() : QString();
}

void CaptureCard::regVidCapCallBack(int ch, VideoFrameFn fn)
{
    changeFunctions(ch, [&](ChannelFunctions& f) { f.video = std::move(fn); });
}

void CaptureCard::regVidMpegCallBack(int ch, MpegFrameFn fn)
{
    // the older form: the packet's bytes, length and key flag
    MpegPacketFn packet;
    // An empty function leaves `packet` empty, which clears the channel's packet callback.
    if (fn)
        packet = [fn = std::move(fn)](int ch, const CompressedFrame& f) { fn(ch, f.data, f.length, f.key ? 1 : 0); };
    changeFunctions(ch, [&](ChannelFunctions& f) { f.mpegPacket = std::move(packet); });
}

void CaptureCard::regVidMpegPacketCallBack(int ch, MpegPacketFn fn)
{
    changeFunctions(ch, [&](ChannelFunctions& f) { f.mpegPacket = std::move(fn); });
}

void CaptureCard::regVidStreamDemand(int ch, StreamDemandFn fn)
{
    changeFunctions(ch, [&](ChannelFunctions& f) { f.streamDemand = std::move(fn); });
}

void CaptureCard::regAudCapCallBack(int ch, AudioFrameFn fn)
{
    changeAudioFunctions(ch, [&](AudioFunctions& f) { f.raw = std::move(fn); });
}

void CaptureCard::regAudMpegCallBack(int ch, AudioFrameFn fn)
{
    // the older form: the frame's bytes and length
    AudioPacketFn packet;
    // As for video: an empty function clears the MPEG callback.
    if (fn)
        packet = [fn = std::move(fn)](int ch, const CompressedAudio& f) { fn(ch, f.data, f.length); };
    changeAudioFunctions(ch, [&](AudioFunctions& f) { f.mpeg = std::move(packet); });
}

void CaptureCard::regAudMpegPacketCallBack(int ch, AudioPacketFn fn)
{
    changeAudioFunctions(ch, [&](AudioFunctions& f) { f.mpeg = std::move(fn); });
}

void CaptureCard::regAudStreamDemand(int ch, StreamDemandFn fn)
{
    changeAudioFunctions(ch, [&](AudioFunctions& f) { f.demand = std::move(fn); });
}

void CaptureCard::enableVidMpegProcess(int ch, AllowFn fn)
{
    changeFunctions(ch, [&](ChannelFunctions& f) { f.allowMpeg = std::move(fn); });
}

void CaptureCard::enableAudMpegProcess(int ch, AllowFn fn)
{
    changeAudioFunctions(ch, [&](AudioFunctions& f) { f.allow = std::move(fn); });
}

bool CaptureCard::saveAsJpegFile(int ch, const QString& path, int quality, QString* error, int* errnum)
{
    CaptureChannel* c = channel(ch);
    if (!c) {
        if (error)
            *error = QStringLiteral("channel %1 is not open").arg(ch);
        return false;
    }
    // std::exchange empties the prepared picture, so it is used at most once.
    PreparedJpeg& prepared = m_prepared[size_t(ch)];
    QByteArray bytes = std::exchange(prepared.bytes, QByteArray());
    // The prepared bytes are used only when they exist, have the quality asked for and their timer
    // shows at most 200 elapsed. Otherwise a new picture is encoded.
    if (bytes.isEmpty() || prepared.quality != quality || prepared.made.elapsed() > 200)
        bytes = c->currentJpeg(quality);
    if (bytes.isEmpty()) {
        if (error)
            *error = QStringLiteral("channel %1: the picture could not be encoded").arg(ch);
        return false;
    }
    return JpegCodec::writeFileAtomically(path, bytes, error, errnum);
}

void CaptureCard::prepareJpegs(int mask, int quality)
{
    // Bit ch of `mask` chooses channel ch. Every channel's prepared picture is cleared, and the
    // chosen channels are encoded at the same time.
    std::vector<std::future<void>> running;
    for (int ch = 0; ch < MaxChannels; ++ch) {
        CaptureChannel* c = (mask & (1 << ch)) ? channel(ch) : nullptr;
        m_prepared[size_t(ch)].bytes.clear();
        if (!c)
            continue;
        // Each task writes only its own channel's entry, and all tasks are waited for before the
        // call returns.
        running.push_back(std::async(std::launch::async, [this, c, ch, quality] {
            PreparedJpeg& p = m_prepared[size_t(ch)];
            p.bytes = c->currentJpeg(quality);
            p.quality = quality;
            p.made.start();
        }));
    }
    for (std::future<void>& f : running)
        f.wait();
}

void CaptureCard::setVidCapTextOsd(int ch, bool enabled, const QString& text, QPoint pos, const OsdStyle& style)
{
    changeSettings(ch, [&](ChannelSettings& s) {
        // The assignment also copies the style's place, which the next two lines then replace with
        // `pos`.
        s.text = {enabled, text, style};
        s.text.style.x = pos.x();
        s.text.style.y = pos.y();
    });
}

void CaptureCard::setVidCapDateTimeOsdParam(const OsdStyle& style)
{
    // Kept for channels opened later (see openDevice()).
    m_dateTimeStyle = style;
    // the style of every channel's clock; each keeps its place
    for (int ch = 0; ch < MaxChannels; ++ch)
        changeSettings(ch, [&](ChannelSettings& s) { restyleClock(s, style); });
}

void CaptureCard::setVidCapDateTimeOsd(int ch, bool enabled, QPoint pos)
{
    changeSettings(ch, [&](ChannelSettings& s) {
        s.dateTime.on = enabled;
        s.dateTime.style.x = pos.x();
        s.dateTime.style.y = pos.y();
    });
}

void CaptureCard::regIoAlertCallBack(int ch, IoAlertFn fn)
{
    changeFunctions(ch, [&](ChannelFunctions& f) { f.ioAlert = std::move(fn); });
}

void CaptureCard::startIoAlertIn(int ch, int level)
{
    if (CaptureChannel* c = channel(ch))
        c->startIoAlert(level);
}

void CaptureCard::stopIoAlertIn(int ch)
{
    if (CaptureChannel* c = channel(ch))
        c->stopIoAlert();
}

void CaptureCard::setIoAlertLevelIn(int ch, int level)
{
    changeSettings(ch, [&](ChannelSettings& s) { s.ioLevel = level; });
}

void CaptureCard::ioAlertOut(int ch, int level)
{
    changeSettings(ch, [&](ChannelSettings& s) { s.alarmOutput = level; });
}

void CaptureCard::enableMotionDetect(int ch, bool enabled, const QByteArray& sensitivity, int blocks, MotionFn fn)
{
    CaptureChannel* c = channel(ch);
    if (!c)
        return;
    // The callback is put in before the settings change that turns detection on or off.
    c->changeFunctions([&](ChannelFunctions& f) { f.motion = std::move(fn); });
    c->change([&](ChannelSettings& s) {
        s.motion.on = enabled;
        // Only the first `blocks` bytes of the sensitivity are used; a negative count uses none.
        s.motion.sensitivity = sensitivity.left(qMax(0, blocks));
        // The detection size comes from the capture size at the time of this call.
        s.motion.size = s.capture.size;
        // Goes up by one on every call, even when nothing else changes.
        ++s.motion.restarts;
    });
}
