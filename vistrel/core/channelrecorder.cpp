#include "vistrel/core/channelrecorder.h"

#include "platform/base/clock.h"
#include "platform/base/msg.h"
#include "vistrel/capture/capturecard.h"
#include "vistrel/core/captureparamrules.h"
#include "vistrel/core/tracelog.h"
#include "vistrel/core/vistrelsettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
constexpr int DeviceWithSound = 7134;
const char* const NoFileName = "NULL.avi";

QString g_cpuStatPath;

// One line of the failure report: the file and what went wrong with it.
QString failure(const QString& file, const QString& error)
{
    return file + QStringLiteral("：") + error;
}
}

QString ChannelRecorder::cpuStatPath()
{
    return g_cpuStatPath.isEmpty() ? QStringLiteral("/proc/stat") : g_cpuStatPath;
}

void ChannelRecorder::setCpuStatPath(const QString& path)
{
    g_cpuStatPath = path;
}

ChannelRecorder::ChannelRecorder(CaptureCard* card, Records* records, const QString& programFolder, QObject* parent)
    : QObject(parent)
    , m_card(card)
    , m_records(records)
    , m_folder(QDir::cleanPath(programFolder))
    , m_cpu(std::make_unique<CpuLoad>(cpuStatPath()))
    , m_floor(VistrelSettings::mediaFloor())
{
    connect(&m_clock, &RecordClock::ticked, this, [this](int c, int seconds) { onTick(c, seconds); });
    for (int c = 0; c < Channels; ++c)
        connect(&m_switch[c], &QTimer::timeout, this, [this, c] { Msg::guard([this, c] { switchFile(c); }); });
    connect(&m_cpuTimer, &QTimer::timeout, this, [this] { sampleCpuLoad(); });
    m_floorTimer.setInterval(1000);
    connect(&m_floorTimer, &QTimer::timeout, this, [this] { Msg::guard([this] { keepFloor(); }); });
}

ChannelRecorder::~ChannelRecorder() = default;

ChannelRecord* ChannelRecorder::record(int c) const
{
    return m_records && c >= 0 && c < Channels ? &(*m_records)[c] : nullptr;
}

bool ChannelRecorder::anyRecording() const
{
    for (int c = 0; c < Channels; ++c)
        if (recording(c))
            return true;
    return false;
}

QString ChannelRecorder::recordingFile(int c) const
{
    return recording(c) ? m_files[c] : QString();
}

void ChannelRecorder::applyCaptureSettings(int c)
{
    const ChannelRecord& r = *record(c);
    m_card->setKeyFrmInterval(c, r.keyFrameInterval);
    m_card->setBitRate(c, r.bitRate);
    m_card->setVidCapFrameRate(c, r.frameRate, r.frameRateArg);
    m_card->setVidCapSize(c, r.captureWidth, r.captureHeight);
    m_card->setXvidQuality(c, r.xvidQuality, 1);
    m_card->setXvidCompressMode(c, r.xvidMode);
}

void ChannelRecorder::startPlainCapture(int c)
{
    ChannelRecord& r = *record(c);
    r.forwardingAllowed = 1;
    r.mpegVideoMode = 1;
    applyCaptureSettings(c);
    m_card->startVideoCapture(c, r.videoCaptureMode, r.mpegVideoMode, QString::fromLatin1(NoFileName));
    r.resetFrameCount();
    r.captureRunning = 1;
}

void ChannelRecorder::startPlainSound(int c)
{
    // As at start-up: no file, the compressed sound to the network viewers (still heard when
    // listened to).
    m_card->startAudioCapture(c, 0, 1);
}

QString ChannelRecorder::newFileName(int c) const
{
    return RecordClock::mediaFileName(m_folder, c, ::Clock::now());
}

bool ChannelRecorder::startFile(int c, const QString& file, QStringList* errors)
{
    ChannelRecord& r = *record(c);
    r.forwardingAllowed = 1;
    r.mpegVideoMode = 2;
    applyCaptureSettings(c);
    if (!m_card->startVideoCapture(c, r.videoCaptureMode, r.mpegVideoMode, file)) {
        *errors << failure(file, m_card->captureError(c));
        m_files[c].clear();
        return false;
    }
    m_files[c] = file;
    setWaiting(c, false);
    m_writingSince[c] = m_clock.ticks(c);
    const QString note = m_card->recordingStatus(c).note;
    if (!note.isEmpty())
        WriteDebugTrace(QStringLiteral("channel %1: ").arg(c + 1) + note);
    return true;
}

bool ChannelRecorder::finishFile(int c, QStringList* errors)
{
    const RecordingStatus before = m_card->recordingStatus(c);
    const bool ok = (m_card->stopVideoCapture(c) & 1) != 0;
    // A file without a picture (it failed first, or stopped before its first frame came, its
    // sound aside) is of no use and no player opens it: it is not left behind.
    const bool failed = !ok || !before.error.isEmpty();
    if (!before.path.isEmpty()
        && (m_card->recordingStatus(c).framesWritten == 0 || (failed && QFileInfo(before.path).size() == 0)))
        QFile::remove(before.path);
    if (!m_errorShown[c]) {
        // A file that could not be written completely is reported, once per file.
        QString error = before.error;
        if (!ok && error.isEmpty())
            error = m_card->captureError(c);
        if (!error.isEmpty()) {
            *errors << failure(m_files[c], error);
            m_errorShown[c] = true;
        }
    }
    return ok;
}

void ChannelRecorder::setWaiting(int c, bool waiting)
{
    m_waiting[c] = waiting;
    m_clock.setHeld(c, waiting);
}

bool ChannelRecorder::startRecording()
{
    QStringList errors;
    // The channels are stopped first; one that was still recording gets its file finished.
    for (int c = 0; c < Channels; ++c) {
        ChannelRecord* r = record(c);
        if (!r || !r->openMarker)
            continue;
        if (recording(c)) {
            m_clock.stop(c);
            m_switch[c].stop();
            finishFile(c, &errors);
        } else {
            m_card->stopVideoCapture(c);
        }
    }
    // The floor is kept before any file is started.
    m_atFloor = false;
    m_floorShown = false;
    const bool atFloor = !roomAboveFloor();
    for (int c = 0; c < Channels; ++c) {
        ChannelRecord* r = record(c);
        if (!r || !(selected && selected(c)))
            continue;
        if (!r->openMarker) {
            Msg::showMessage(QStringLiteral("请打开设备！"));
            continue;
        }
        m_errorShown[c] = false;
        // The sound starts with its recording modes before the file does: the file's sound
        // track (MP2, PCM or none) follows them.
        const bool sound = m_card->getDeviceId(c) == DeviceWithSound;
        if (sound)
            m_card->startAudioCapture(c, r->audioCaptureMode, r->mpegAudioMode);
        // Below the floor the channel records without a file until there is room.
        if (atFloor) {
            m_files[c].clear();
            startPlainCapture(c);
        } else if (!startFile(c, newFileName(c), &errors)) {
            // The channel goes on forwarding without a file.
            if (sound)
                startPlainSound(c);
            startPlainCapture(c);
            continue;
        }
        if (CaptureParamRules::fileSwitchOn(r->fileSwitchInterval))
            m_switch[c].start(CaptureParamRules::fileSwitchMilliseconds(r->fileSwitchInterval));
        r->recordedSeconds = 0;
        m_clock.start(c);
        if (atFloor) {
            setWaiting(c, true);
            m_retryAt[c] = RetrySeconds;
        }
        r->resetFrameCount();
        r->captureRunning = 1;
    }
    const bool any = anyRecording();
    if (any)
        m_floorTimer.start();
    // Without any recording nobody would restart the stopped channels: they go back to plain
    // capture at once.
    if (!any)
        for (int c = 0; c < Channels; ++c)
            if (record(c) && record(c)->openMarker && !m_card->capturing(c))
                startPlainCapture(c);
    report(errors);
    return any;
}

bool ChannelRecorder::stopRecording()
{
    QStringList errors;
    bool ok = true;
    for (int c = 0; c < Channels; ++c) {
        ChannelRecord* r = record(c);
        if (!r)
            continue;
        const bool wasRecording = recording(c);
        const bool isSelected = selected && selected(c);
        if (!wasRecording && !isSelected)
            continue;
        if (!r->openMarker) {
            Msg::showMessage(QStringLiteral("请打开设备！"));
            continue;
        }
        m_clock.stop(c);
        m_switch[c].stop();
        setWaiting(c, false);
        bool stoppedOk = wasRecording ? finishFile(c, &errors) : (m_card->stopVideoCapture(c) & 1) != 0;
        if (m_card->getDeviceId(c) == DeviceWithSound)
            stoppedOk = m_card->stopAudioCapture(c) && stoppedOk;
        if (stopped)
            stopped(c);
        m_files[c].clear();
        if (stoppedOk) {
            if (r->audioOut && m_card->getDeviceId(c) == DeviceWithSound)
                m_card->startAudioCapture(c, 0, 0);
            r->captureRunning = 0;
        }
        ok = ok && stoppedOk;
    }
    for (int c = 0; c < Channels; ++c)
        if (record(c) && record(c)->openMarker) {
            if (m_card->getDeviceId(c) == DeviceWithSound)
                startPlainSound(c);
            startPlainCapture(c);
        }
    if (!anyRecording()) {
        m_floorTimer.stop();
        m_atFloor = false;
    }
    report(errors);
    return ok;
}

void ChannelRecorder::switchFile(int c)
{
    // A channel waiting for room has no file to finish: its retry starts the next one.
    if (!recording(c) || m_waiting[c])
        return;
    // A new name is needed: a file is never started over (the clock may stand still).
    const QString file = newFileName(c);
    if (file == m_files[c])
        return;
    QStringList errors;
    finishFile(c, &errors);
    QStringList startErrors;
    if (!startFile(c, file, &startErrors)) {
        if (!m_errorShown[c]) {
            errors << startErrors;
            m_errorShown[c] = true;
        }
        startPlainCapture(c);
        setWaiting(c, true);
        m_retryAt[c] = m_clock.ticks(c) + RetrySeconds;
    }
    notify(errors);
}

void ChannelRecorder::fileFailed(int c, const QString& error, QStringList* errors)
{
    if (!m_errorShown[c]) {
        *errors << failure(m_files[c], error);
        m_errorShown[c] = true;
    }
    // The file is finished at once (what it holds stays readable) and the channel goes on
    // forwarding until a new file can be written.
    QStringList ignored;
    finishFile(c, &ignored);
    startPlainCapture(c);
    setWaiting(c, true);
    m_retryAt[c] = m_clock.ticks(c) + RetrySeconds;
}

void ChannelRecorder::retryFile(int c, int ticks)
{
    if (!waitingForRoom(c) || m_atFloor || ticks < m_retryAt[c])
        return;
    m_retryAt[c] = ticks + RetrySeconds;
    const QString file = newFileName(c);
    if (file == m_files[c] || QFileInfo::exists(file))
        return; // a file is never started over
    m_card->stopVideoCapture(c);
    QStringList errors;
    if (startFile(c, file, &errors))
        return;
    startPlainCapture(c);
    setWaiting(c, true);
    if (!m_errorShown[c]) {
        m_errorShown[c] = true;
        notify(errors);
    }
}

void ChannelRecorder::onTick(int c, int seconds)
{
    ChannelRecord* r = record(c);
    if (!r)
        return;
    if (r->captureRunning)
        r->recordedSeconds = seconds;
    // A recording file that stopped being written (disk full, folder gone) is finished, shown
    // once while the problem lasts (the files that failed together in one notice), and the
    // channel tries again in a new file every few seconds.
    QStringList errors;
    for (int o = 0; o < Channels; ++o) {
        if (!recording(o) || m_waiting[o])
            continue;
        const QString error = m_card->recordingStatus(o).error;
        if (!error.isEmpty())
            fileFailed(o, error, &errors);
        else if (m_errorShown[o] && m_clock.ticks(o) - m_writingSince[o] >= SettledSeconds)
            m_errorShown[o] = false;
    }
    retryFile(c, m_clock.ticks(c));
    emit clockTicked(c);
    notify(errors);
}

void ChannelRecorder::report(const QStringList& errors)
{
    if (!errors.isEmpty())
        Msg::showMessage(QStringLiteral("录像文件无法写入：\n") + errors.join(QLatin1Char('\n')));
}

void ChannelRecorder::notify(const QStringList& errors)
{
    if (errors.isEmpty())
        return;
    show(QStringLiteral("录像文件无法写入：\n") + errors.join(QLatin1Char('\n')));
}

void ChannelRecorder::show(const QString& text)
{
    if (notice)
        notice(text);
    else
        Msg::showMessage(text);
}

QString ChannelRecorder::mediaFolder() const
{
    return m_folder + QStringLiteral("/Media");
}

void ChannelRecorder::keepFloor()
{
    if (anyRecording())
        roomAboveFloor();
}

bool ChannelRecorder::roomAboveFloor()
{
    const QString media = mediaFolder();
    MediaFloor::DiskSpace space = MediaFloor::diskSpace(QDir(media).exists() ? media : m_folder);
    if (m_floor.percent <= 0 || !space.known()) {
        m_atFloor = false;
        return true;
    }
    const qint64 floor = MediaFloor::floorBytes(space.total, m_floor.percent);
    // Held recording waits for some room above the floor, so that it does not stop again at once.
    const qint64 wanted = m_atFloor ? floor + MediaFloor::resumeMargin(space.total) : floor;
    if (space.free < wanted && m_floor.removeOldest)
        space = removeOldest(space, wanted, floor);
    if (space.free >= wanted) {
        // After a minute above the floor, the next stop at the floor is a new problem.
        if (!m_atFloor && m_floorShown && ++m_aboveFloorChecks >= SettledSeconds)
            m_floorShown = false;
        if (m_atFloor) {
            m_atFloor = false;
            m_aboveFloorChecks = 0;
            WriteDebugTrace(QStringLiteral("recording resumes: %1 free on the disk of %2, floor %3")
                                .arg(MediaFloor::megabytes(space.free), media, MediaFloor::megabytes(floor)));
            // The waiting channels try a new file at their next second.
            for (int c = 0; c < Channels; ++c)
                m_retryAt[c] = m_clock.ticks(c);
        }
        return true;
    }
    if (!m_atFloor)
        holdAtFloor(space, floor);
    return false;
}

MediaFloor::DiskSpace ChannelRecorder::removeOldest(MediaFloor::DiskSpace space, qint64 wanted, qint64 floor)
{
    const QString media = mediaFolder();
    // The files being written stay, whatever their age.
    QStringList keep;
    for (int c = 0; c < Channels; ++c) {
        if (recording(c) && !m_waiting[c])
            keep << m_files[c];
        keep << m_card->recordingStatus(c).path;
    }
    for (const QString& file : MediaFloor::recordingsOldestFirst(media, keep)) {
        if (m_unremovable.contains(file))
            continue;
        const qint64 size = QFileInfo(file).size();
        if (!QFile::remove(file)) {
            m_unremovable << file;
            WriteDebugTrace(QStringLiteral("cannot remove old recording %1").arg(file));
            continue;
        }
        const MediaFloor::DiskSpace now = MediaFloor::diskSpace(media);
        if (now.known())
            space = now;
        WriteDebugTrace(QStringLiteral("removed old recording %1 (%2): %3 free, floor %4")
                            .arg(file, MediaFloor::megabytes(size), MediaFloor::megabytes(space.free),
                                 MediaFloor::megabytes(floor)));
        if (space.free >= wanted)
            break;
    }
    return space;
}

void ChannelRecorder::holdAtFloor(const MediaFloor::DiskSpace& space, qint64 floor)
{
    m_atFloor = true;
    for (int c = 0; c < Channels; ++c) {
        if (!recording(c) || m_waiting[c])
            continue;
        QStringList ignored;
        finishFile(c, &ignored);
        startPlainCapture(c);
        setWaiting(c, true);
        m_retryAt[c] = m_clock.ticks(c) + RetrySeconds;
    }
    const QString media = mediaFolder();
    const QString percent = QString::number(m_floor.percent);
    WriteDebugTrace(QStringLiteral("recording held: %1 free on the disk of %2, floor %3 (%4%)%5")
                        .arg(MediaFloor::megabytes(space.free), media, MediaFloor::megabytes(floor), percent,
                             m_floor.removeOldest ? QStringLiteral(", no old recording left to remove") : QString()));
    if (m_floorShown)
        return;
    m_floorShown = true;
    show(QStringLiteral("录像已暂停：录像文件夹 %1 所在磁盘的剩余空间（%2）低于下限（%3，磁盘的 %4%）%5。有空间后录像自动继续。")
             .arg(QDir::toNativeSeparators(media), MediaFloor::megabytes(space.free), MediaFloor::megabytes(floor), percent,
                  m_floor.removeOldest ? QStringLiteral("，已没有可删除的旧录像") : QString()));
}

void ChannelRecorder::startCpuCheck()
{
    m_cpuTimer.start(1000);
}

double ChannelRecorder::sampleCpuLoad()
{
    return m_cpu->sample();
}
