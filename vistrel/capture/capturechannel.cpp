/*
 * The worker side of one capture channel: a thread loops taking pictures from its FrameSource,
 * first applying whatever settings the user-interface thread has left under the lock. Each picture
 * goes to the preview mailbox, the raw-picture function, the compressed capture and the motion
 * detector. m_lock guards the settings, the newest frame, the capture state and the function set.
 * The function set is replaced as a whole shared_ptr, so a worker that already copied it finishes
 * with the old one. stop() joins the worker before finishing any recording, so no function runs
 * once it returns.
 */
#include "vistrel/capture/capturechannel.h"
#include "vistrel/capture/jpegcodec.h"

#include "vistrel/capture/osdpainter.h"

#include <pthread.h>

namespace {
constexpr int kWaitMs = 100;       // longest wait for a picture before looking at settings again
// On the first loop that finds no picture for more than 1000 ms since the last one, the channel
// reports no signal.
constexpr int kNoSignalMs = 1000;  // no picture for this long: no signal
}

CaptureChannel::CaptureChannel(int index, std::unique_ptr<FrameSource> source)
    : m_index(index)
    , m_source(std::move(source))
    , m_mailbox(std::make_shared<FrameMailbox>())
{
    // Read here, before any worker runs, so currentPicture() has a size for its black picture from
    // the start.
    m_standardSize = m_source->standardSize();
}

CaptureChannel::~CaptureChannel()
{
    stop();
}

void CaptureChannel::start()
{
    // A second start() while a worker exists does nothing; after stop() has joined it, start() can
    // run a new one.
    if (m_thread.joinable())
        return;
    m_stop = false;
    m_thread = std::thread([this] { run(); });
}

void CaptureChannel::stop()
{
    m_stop = true;
    // The flag is set before the interrupt, so the worker woken from its wait sees it and leaves
    // without handling the picture.
    m_source->interrupt();
    if (m_thread.joinable())
        m_thread.join();
    m_signal = false;
    // Runs only after the join, so the compressor is no longer fed while its file is finished.
    stopCapture(); // a recording in progress gets its file finished

}

void CaptureChannel::setPreview(bool on)
{
    m_previewOn = on;
    // Dropping the waiting picture means a reader does not get a stale picture after preview was
    // switched off.
    if (!on)
        m_mailbox->clear();
}

ChannelSettings CaptureChannel::settings() const
{
    std::lock_guard<std::mutex> g(m_lock);
    return m_settings;
}

void CaptureChannel::change(const std::function<void(ChannelSettings&)>& edit)
{
    std::lock_guard<std::mutex> g(m_lock);
    edit(m_settings);
}

bool CaptureChannel::startCapture(int captureMode, int mpegMode, const QString& path, int audioTrack)
{
    // Any running capture is finished first; its result is not reported here.
    stopCapture();
    CaptureParams params;
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_active = m_settings.capture;
        if (!m_active.size.isValid() || m_active.size.isEmpty())
            m_active.size = QSize(320, 240);
        m_active.captureMode = captureMode;
        m_active.mpegMode = mpegMode;
        m_active.path = path;
        m_active.audioTrack = audioTrack;
        // Copied out so the compressor and its file are opened without holding the lock that the
        // worker takes for every picture.
        params = m_active;
    }
    // On failure m_capturing stays false because stopCapture() above already cleared it.
    if (!m_compressed.start(params, m_source->frameRate()))
        return false;
    std::lock_guard<std::mutex> g(m_lock);
    m_capturing = true;
    return true;
}

bool CaptureChannel::stopCapture()
{
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_capturing = false;
    }
    return m_compressed.stop(m_source->now());
}

bool CaptureChannel::capturing() const
{
    std::lock_guard<std::mutex> g(m_lock);
    return m_capturing;
}

CaptureParams CaptureChannel::activeCapture() const
{
    std::lock_guard<std::mutex> g(m_lock);
    return m_active;
}

void CaptureChannel::changeFunctions(const std::function<void(ChannelFunctions&)>& edit)
{
    std::lock_guard<std::mutex> g(m_lock);
    // Copy-on-write: the worker's copy of the old set stays valid, so a call already running
    // completes with the functions it had.
    auto changed = std::make_shared<ChannelFunctions>(*m_functions);
    edit(*changed);
    m_functions = std::move(changed);
}

void CaptureChannel::startIoAlert(int level)
{
    std::lock_guard<std::mutex> g(m_lock);
    m_ioWatching = true;
    m_settings.ioLevel = level;
    // -1 matches no reading, so the first reading at the watched level raises an alert even if the
    // input was already there.
    m_ioLast = -1;
}

void CaptureChannel::stopIoAlert()
{
    std::lock_guard<std::mutex> g(m_lock);
    m_ioWatching = false;
}

QImage CaptureChannel::withOverlays(QImage picture, QSize captureSize) const
{
    // Reads m_settings without locking; every caller holds m_lock.
    const OsdOverlay& text = m_settings.text;
    const OsdOverlay& date = m_settings.dateTime;
    if (text.on)
        OsdPainter::burn(picture, text.style, text.text, captureSize);
    if (date.on)
        OsdPainter::burn(picture, date.style, OsdPainter::dateTimeText(QDateTime::currentDateTime()), captureSize);
    return picture;
}

QImage CaptureChannel::currentPicture() const
{
    std::lock_guard<std::mutex> g(m_lock);
    // RGB is made here, for the snapshot, not for every picture captured.
    QImage picture = m_signal && !m_latest.isNull() ? m_latest.toImage() : QImage();
    if (picture.isNull()) {
        picture = QImage(m_standardSize.isValid() ? m_standardSize : QSize(704, 576), QImage::Format_RGB32);
        picture.fill(Qt::black);
    }
    return withOverlays(picture, m_settings.capture.size);
}

QByteArray CaptureChannel::currentJpeg(int quality) const
{
    VideoFrame frame;
    {
        std::lock_guard<std::mutex> g(m_lock);
        // Only a live picture without overlays is encoded straight from its captured form; an
        // empty result falls back to the RGB path through currentPicture().
        if (m_signal && !m_settings.text.on && !m_settings.dateTime.on)
            frame = m_latest;
    }
    const QByteArray straight = JpegCodec::encode(frame, quality);
    return straight.isEmpty() ? JpegCodec::encode(currentPicture(), quality) : straight;
}

void CaptureChannel::applyPending()
{
    // One copy under the lock gives a consistent set to compare; the source calls below run
    // without the lock.
    const ChannelSettings wanted = settings();
    // The comparison includes the restarts counter, so setting equal values again still restarts
    // the detector.
    if (wanted.motion != m_applied.motion) {
        m_motion.configure(wanted.motion.size, wanted.motion.sensitivity);
        // -1 matches neither 0 nor 1, so the next picture reports its state in any case.
        m_motionState = -1;
    }
    if (wanted.standard != m_applied.standard) {
        m_source->setStandard(wanted.videoStandard());
        const QSize size = m_source->standardSize();
        std::lock_guard<std::mutex> g(m_lock);
        m_standardSize = size;
    }
    // A control never set compares equal to the never-set value in m_applied, so it is never sent
    // to the source.
    for (int k = 0; k < int(wanted.colors.size()); ++k)
        if (wanted.colors[size_t(k)] != m_applied.colors[size_t(k)])
            m_source->setColor(k, wanted.color(k));
    if (wanted.alarmOutput != m_applied.alarmOutput)
        m_source->setAlarmOutput(wanted.alarmOutput.value_or(-1));
    m_applied = wanted;
}

void CaptureChannel::run()
{
    pthread_setname_np(pthread_self(), QStringLiteral("video%1").arg(m_index).toLatin1().constData());
    Clock::time_point lastFrame = m_source->now();
    // Until the first picture arrives, each empty wait reports no signal at once instead of after
    // kNoSignalMs.
    bool first = true;
    while (!m_stop) {
        applyPending();
        VideoFrame frame;
        const bool got = m_source->nextVideoFrame(frame, kWaitMs);
        if (m_stop)
            break;
        const auto now = m_source->now();
        if (got && !frame.isNull()) {
            lastFrame = now;
            first = false;
            m_signal = true;
            handleFrame(frame, now);
        } else if (first || now - lastFrame > std::chrono::milliseconds(kNoSignalMs)) {
            m_signal = false;
        }
        // Polled once per loop, so the alarm input is read whether or not a picture came.
        watchAlarmInput();
    }
}

void CaptureChannel::handleFrame(const VideoFrame& frame, Clock::time_point now)
{
    std::shared_ptr<const ChannelFunctions> fns; // what this picture is handed to
    bool rawDue = false, compressed = false, overlays = false;
    // m_applied is only touched by the worker, so it is read without the lock.
    const bool motionOn = m_applied.motion.on; // as the detector was set up before this picture
    CaptureParams active;
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_latest = frame;
        active = m_active;
        overlays = m_settings.text.on || m_settings.dateTime.on;
        fns = m_functions;
        // Mode 1 hands raw pictures out; modes 2, 3 and 6 compress.
        if (m_capturing && active.captureMode == 1)
            rawDue = bool(fns->video);
        compressed = m_capturing && (active.captureMode == 2 || active.captureMode == 3 || active.captureMode == 6);
    }
    if (m_previewOn)
        m_mailbox->put(frame);
    if (rawDue) {
        // Raw pictures go out as RGB, overlays burned in.
        QImage picture = frame.toImage();
        if (overlays) {
            // The lock is taken again only for the overlay drawing; the RGB conversion above runs
            // without it.
            std::lock_guard<std::mutex> g(m_lock);
            picture = withOverlays(picture, active.size);
        }
        fns->video(m_index, picture);
    }
    if (compressed) {
        // The overlays are drawn into the picture the encoder compresses, after its one
        // conversion from the captured form.
        VideoEncoder::OverlayFn overlay;
        if (overlays)
            overlay = [this, &active](const OsdPainter::YuvPlanes& planes) {
                OsdOverlay text, date;
                {
                    std::lock_guard<std::mutex> g(m_lock);
                    text = m_settings.text;
                    date = m_settings.dateTime;
                }
                if (text.on)
                    OsdPainter::burn(planes, text.style, text.text, active.size);
                if (date.on)
                    OsdPainter::burn(planes, date.style, OsdPainter::dateTimeText(QDateTime::currentDateTime()), active.size);
            };
        // Without a demand function the stream always wants frames; without an allow function
        // compression is always allowed.
        m_compressed.offer(
            now, bool(fns->mpegPacket), [&] { return fns->streamDemand ? fns->streamDemand(m_index) : 1; },
            [&] { return !fns->allowMpeg || fns->allowMpeg(m_index) != 0; }, [&] { return frame; }, overlay,
            [&](const EncodedFrame& f) {
                fns->mpegPacket(m_index, CompressedFrame{f.data.constData(), int(f.data.size()), f.key, f.ticks90k});
            });
    }
    if (motionOn && fns->motion) {
        // The detector samples every other pixel of every other line: half the size is enough.
        const int moving = m_motion.feed(frame.toImage(frame.size() / 2));
        const int state = moving > 0 ? 1 : 0;
        // Only changes are reported: 3 moving blocks, then 2, then 0 give one call with state 1
        // and one with state 0.
        if (state != m_motionState) {
            m_motionState = state;
            fns->motion(m_index, state, moving, m_motion.blockCount(), 0);
        }
    }
}

void CaptureChannel::watchAlarmInput()
{
    std::shared_ptr<const ChannelFunctions> fns;
    int level, last;
    {
        std::lock_guard<std::mutex> g(m_lock);
        // While not watching, m_ioLast keeps its value; startIoAlert() resets it.
        if (!m_ioWatching || !m_functions->ioAlert)
            return;
        fns = m_functions;
        level = m_settings.ioLevel;
        last = m_ioLast;
    }
    const int input = m_source->alarmInput();
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_ioLast = input;
    }
    // Edge-triggered: with level 1, readings 0, 1, 1 give one alert, at the second reading; a
    // negative reading never alerts.
    if (input >= 0 && input == level && last != input)
        fns->ioAlert(m_index);
}
