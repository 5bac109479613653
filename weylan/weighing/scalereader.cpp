#include "weylan/weighing/scalereader.h"

#include "platform/base/clock.h"
#include "platform/base/msg.h"
#include "platform/serial/serialchannel.h"
#include "platform/serial/serialport.h"
#include "weylan/core/dmpas.h"

#include <QElapsedTimer>
#include <algorithm>

namespace {
// Milliseconds on a clock that only goes forward. While the program's clock is pinned (tests),
// the pinned time: the test decides how much time passes between two chunks.
qint64 nowMs()
{
    if (Clock::pinned())
        return Clock::now().toMSecsSinceEpoch();
    static const QElapsedTimer started = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return started.elapsed();
}
}

void ScaleReader::Intervals::add(qint64 ms)
{
    values[size_t(next)] = std::max<qint64>(ms, 0);
    next = (next + 1) % int(values.size());
    count = std::min(count + 1, int(values.size()));
}

qint64 ScaleReader::Intervals::usual() const
{
    if (count == 0)
        return 0;
    std::array<qint64, 16> v = values;
    const int k = std::min(count - 1, (3 * count) / 4);
    std::nth_element(v.begin(), v.begin() + k, v.begin() + count);
    return v[size_t(k)];
}


ScaleReader::ScaleReader(int scale, ScaleFrameState& state, const TjlNodeStruct& config, QObject* parent)
    : QObject(parent),
      m_scale(scale),
      m_state(state),
      m_config(config)
{
    m_watch.setSingleShot(true);
    m_watch.setInterval(3000);
    connect(&m_watch, &QTimer::timeout, this,
            [this] { notRead(QStringLiteral("串口") + portName() + QStringLiteral("收不到有效的重量数据")); });
    m_problem = QStringLiteral("串口") + portName() + QStringLiteral("没有打开");
}

QString ScaleReader::portName() const
{
    return m_config.Ports[size_t(m_scale == 2 ? 2 : 1)].Port;
}

void ScaleReader::portOpened()
{
    m_problem.clear();
    m_lastChunkAt = -1;
    m_usual.clear();
    m_odd.clear();
    m_carry.clear();
    startAfresh();
    if (m_mode == Mode::None)
        m_shownAt = nowMs();
    m_watch.start();
}

void ScaleReader::notRead(const QString& why)
{
    m_watch.stop();
    m_problem = why;
    Msg::guard([this] { clearReading(); });
}

void ScaleReader::clearReading()
{
    m_state.Reading.clear();
    m_state.StableCount = 0;
    m_mode = Mode::None;
    m_provisional = false;
    m_shown.clear();
    m_shownAt = nowMs();
    m_newestShown = false;
    m_othersSince = 0;
    m_recent.clear();
    m_usual.clear();
    m_odd.clear();
    startAfresh();
    if (m_show)
        m_show(QString());
}

void ScaleReader::startAfresh()
{
    m_streak.clear();
    m_clean = true;
}

void ScaleReader::lineCut()
{
    m_carry.clear();
    // Frames were lost: no longer a clean start (before the first frame read, nothing is
    // hidden). The run goes on: a reader that falls behind the line again and again still reads.
    if (m_streak.frames > 0)
        m_clean = false;
}

void ScaleReader::breakStreak()
{
    // before the first frame read, nothing is hidden
    if (m_streak.frames > 0)
        m_clean = false;
    m_streak.clear();
}

void ScaleReader::addToStreak(const ScaleFrames::FrameRead& fr)
{
    // A field of the shape the indicator's frames taught; while none is known, of the most usual
    // one: digits only, a point only where the decimals put it. A damage that moves a blank, an
    // end byte or a sign into the field gives another one.
    if (!m_state.Layout.Shape) {
        const int decimal = m_config.Ports[1].Decimal;
        const FieldShape& s = fr.shape;
        if (s.Sign || s.LeadingBlanks || s.TrailingBlanks > 0 || (s.PointDigits >= 0 && (decimal == 0 || s.PointDigits != decimal)))
            m_clean = false;
    }
    if (m_streak.frames > 0) {
        if (fr.reading != m_streak.reading || !(fr.shape == m_streak.shape)) {
            m_clean = false;
        } else if (fr.length > 0 && m_streak.length > 0 && fr.length != m_streak.length) {
            // frames of a clean line are alike: one that is not stands for bytes gained or
            // lost, or for a frame between them that was not read
            breakStreak();
        } else if (const Seen& last = m_streak.seen.constLast(); last.length > 0 && fr.length > 0 && last.ending != fr.ending) {
            m_clean = false;
        }
    }
    m_streak.add(fr, false);
}

qint64 ScaleReader::pauseLimit() const
{
    const SerialSettings line = m_port ? m_port->settings() : SerialSettings{};
    return 3 * std::max<qint64>(SerialPort::idleGapFor(line), m_chunkGaps.usual());
}

bool ScaleReader::isFresh() const
{
    if (m_mode != Mode::Weight || m_provisional || !m_newestShown || !m_problem.isEmpty())
        return false;
    if (m_windows - m_shownWindow > 1)
        return false;
    return nowMs() - m_shownAt <= 2 * m_windowGaps.usual() + pauseLimit();
}

std::optional<QString> ScaleReader::freshReading() const
{
    return isFresh() ? std::optional<QString>(m_shown) : std::nullopt;
}

std::optional<double> ScaleReader::freshWeight() const
{
    return isFresh() ? std::optional<double>(m_shownValue) : std::nullopt;
}

void ScaleReader::setPort(SerialChannel* port)
{
    disconnect(m_portConnection);
    disconnect(m_lostConnection);
    m_port = port;
    if (port) {
        m_portConnection = connect(port, &SerialChannel::received, this, &ScaleReader::receiveData);
        m_lostConnection = connect(port, &SerialChannel::lost, this, [this](const QString& reason) {
            notRead(QStringLiteral("串口") + portName() + QStringLiteral("已断开") + (reason.isEmpty() ? QString() : QStringLiteral("：") + reason));
        });
    }
}

void ScaleReader::setDisplay(std::function<void(const QString&)> show)
{
    m_show = std::move(show);
}

void ScaleReader::setAfterWindow(std::function<void(int)> hook)
{
    m_afterWindow = std::move(hook);
}

void ScaleReader::receiveData(const QByteArray& chunk)
{
    Msg::guard([&] { handle(chunk); });
}

void ScaleReader::Run::add(const ScaleFrames::FrameRead& f, bool byLength)
{
    // a frame the window shows only in part may have any length
    if (frames == 0 || f.reading != reading || !(f.shape == shape) || (byLength && f.length && length && f.length != length)) {
        clear();
        reading = f.reading;
        shape = f.shape;
        length = f.length;
        value = f.value;
    }
    ++frames;
    if (!length)
        length = f.length;
    seen.append({f.length, f.ending, f.reading});
    if (seen.size() > kChangeFrames + 2)
        seen.removeFirst();
}

std::optional<ScaleReader::Run> ScaleReader::agreement(int need) const
{
    // For each field shape among the last usual frames (while the shape is not known, a damaged
    // frame of another shape is no frame of this weight, nor a contradiction): of its last
    // need + 2 frames, the reading `need` of them gave. One damaged frame in a window takes
    // nothing from the others, even when it is the newest.
    for (qsizetype n = m_usual.size() - 1; n >= 0; --n) {
        const FieldShape& shape = m_usual[n].shape;
        if (std::any_of(m_usual.begin() + n + 1, m_usual.end(), [&](const ScaleFrames::FrameRead& f) { return f.shape == shape; }))
            continue; // this shape was looked at from a newer frame
        QList<ScaleFrames::FrameRead> last;
        for (qsizetype k = n; k >= 0 && last.size() < need + 2; --k)
            if (m_usual[k].shape == shape)
                last.prepend(m_usual[k]);
        for (const ScaleFrames::FrameRead& candidate : std::as_const(last)) {
            Run r;
            for (const ScaleFrames::FrameRead& f : std::as_const(last))
                if (f.reading == candidate.reading)
                    r.add(f, false);
            if (r.frames >= need)
                return r;
        }
    }
    return std::nullopt;
}

void ScaleReader::note(const Seen& s)
{
    if (s.length <= 0)
        return;
    m_lesson.append(s);
    if (m_lesson.size() > kChangeFrames + 2)
        m_lesson.removeFirst();
    // a length and a last byte seven of the last nine frames agree on; a frame damaged now and
    // then, or up to three times alike, even when that comes back after a frame, changes neither
    FrameLayout& l = m_state.Layout;
    for (const Seen& a : m_lesson) {
        if (std::count_if(m_lesson.begin(), m_lesson.end(), [&](const Seen& b) { return b.length == a.length; }) < kChangeFrames)
            continue;
        l.Length = a.length;
        l.Ending = -1;
        for (const Seen& e : m_lesson) {
            QStringList readings;
            for (const Seen& b : m_lesson)
                if (b.length == a.length && b.ending == e.ending && !readings.contains(b.reading))
                    readings << b.reading;
            const auto same = std::count_if(m_lesson.begin(), m_lesson.end(), [&](const Seen& b) { return b.length == a.length && b.ending == e.ending; });
            if (e.ending >= 0 && same >= kChangeFrames && readings.size() >= 2)
                l.Ending = e.ending;
        }
        return;
    }
}

void ScaleReader::relearn(const Run& odd)
{
    FrameLayout& l = m_state.Layout;
    l = FrameLayout();
    l.Shape = odd.shape;
    m_lesson.clear();
    for (const Seen& s : odd.seen)
        note(s);
}

bool ScaleReader::loadMoves(qint64 now) const
{
    if (m_othersSince < 3 || now - m_shownAt < kMovingAfterMs)
        return false;
    if (m_mode == Mode::Weight)
        return true;
    // nothing confirmed yet: frames of a weight that stays give it most of the time, however
    // damaged the line is
    const qsizetype n = std::min<qsizetype>(m_othersSince, m_recent.size());
    for (qsizetype k = m_recent.size() - n; k < m_recent.size(); ++k) {
        qsizetype same = 0;
        for (qsizetype j = m_recent.size() - n; j < m_recent.size(); ++j)
            same += m_recent[j] == m_recent[k];
        if (2 * same >= n)
            return false;
    }
    return true;
}

void ScaleReader::show(const QString& reading, int count)
{
    if (count < 0) {
        count = ScaleFrames::CountStability(m_state, reading);
    } else {
        m_state.Reading = reading;
        m_state.StableCount = count;
    }
    if (m_show)
        m_show(reading);
    emit readingShown(m_scale, reading, count);
    if (m_afterWindow)
        m_afterWindow(m_scale);
}

void ScaleReader::confirm(const Run& run, qint64 now, bool newest)
{
    FrameLayout& l = m_state.Layout;
    if (!l.Shape || !l.Shape->admits(run.shape))
        l.Shape = run.shape;
    for (const Seen& s : run.seen)
        note(s);
    m_mode = Mode::Weight;
    // shown from the first frames of a clean line: taken once a fourth frame gives it too
    m_provisional = run.frames < kFirstReadingFrames;
    m_shown = run.reading;
    m_shownValue = run.value;
    m_shownWindow = m_windows;
    m_shownAt = now;
    m_newestShown = newest;
    m_othersSince = 0;
    m_problem.clear();
    show(run.reading, -1);
}

void ScaleReader::handle(const QByteArray& chunk)
{
    const qint64 now = nowMs();
    if (m_lastChunkAt >= 0) {
        const qint64 gap = now - m_lastChunkAt;
        // the chunks of a window begun before a pause are older than the rest would be
        if (gap > pauseLimit()) {
            if (m_state.ChunkCount > 0) {
                ScaleFrames::ClearReceiveState(m_state);
                lineCut();
            }
            m_carry.clear(); // nor is a frame read across the pause
            m_lastWindowAt = -1; // a pause is no window's time
        }
        m_chunkGaps.add(gap);
    }
    m_lastChunkAt = now;
    if (!ScaleFrames::AssembleChunk(m_state, chunk))
        return;
    // The window is complete. A backlog is older than the next window should be; less than a
    // window is what the line is sending now (the rest of a frame this window ends in).
    const bool purged = m_port && m_port->pending() >= ScaleFrames::kReceivedBytes;
    if (purged)
        m_port->purge();
    ++m_windows;
    if (m_lastWindowAt >= 0)
        m_windowGaps.add(now - m_lastWindowAt);
    m_lastWindowAt = now;

    const int block = m_scale == 2 ? 2 : 1;
    const FrameFormat f = FrameFormat::of(m_config.Ports[size_t(block)], m_config.Ports[1].Decimal);
    const ScaleFrames::WindowReading w = ScaleFrames::ReadWindow(m_state.FrameWindow, m_state.FrameFilled, f, m_state.Layout);
    // the frame the last window ended in, read whole with the beginning of this one
    QList<ScaleFrames::FrameRead> frames;
    if (!m_carry.isEmpty()) {
        int tail = 0;
        // as long as the indicator's frames, or as the frames before it: a byte lost between the
        // windows would read another weight
        const int length = m_state.Layout.Length > 0 ? m_state.Layout.Length : m_carryLength;
        const std::optional<ScaleFrames::FrameRead> across =
            ScaleFrames::ReadAcross(m_carry, m_state.FrameWindow, m_state.FrameFilled, f, m_state.Layout, &tail);
        if (across && (length <= 0 || across->length == length)) {
            frames << *across;
            for (const ScaleFrames::FrameRead& fr : w.frames)
                if (fr.start > tail)
                    frames << fr;
        } else {
            m_clean = false; // a frame damaged or cut
            frames = w.frames;
        }
    } else {
        frames = w.frames;
    }
    if (w.passedOver > 0)
        m_clean = false;
    m_carry.clear();
    if (w.cutAt > 0 && !purged) {
        for (int p = w.cutAt; p <= ScaleFrames::kReceivedBytes; ++p)
            m_carry.append(char(m_state.FrameWindow[size_t(p - 1)]));
        m_carryLength = 0;
        for (const ScaleFrames::FrameRead& fr : std::as_const(frames))
            if (fr.length > 0)
                m_carryLength = fr.length;
    }
    if (purged)
        lineCut();
    if (!w.wellFormed && frames.isEmpty())
        return; // nothing in the window: no contradiction either
    // the indicator sends frames: the line is read
    m_watch.start();
    if (w.kind == ScaleFrames::WindowReading::Kind::Overload) {
        m_problem = QStringLiteral("串口") + portName() + QStringLiteral("的仪表显示超载");
        clearReading();
        return;
    }
    bool gaveShown = false, gaveOther = false;
    std::optional<Run> reached; // frames in a row that give a first reading
    QString newest;             // the reading of the newest usual frame
    for (const ScaleFrames::FrameRead& fr : std::as_const(frames)) {
        m_recent.append(fr.reading);
        if (m_recent.size() > 8)
            m_recent.removeFirst();
        if (!fr.usual) {
            // no weight, but a frame of another one tells that the load may move
            breakStreak();
            m_clean = false;
            m_odd.add(fr, true);
            if (!(m_mode == Mode::Weight && fr.reading == m_shown)) {
                gaveOther = true;
                ++m_othersSince;
            }
            continue;
        }
        m_odd.clear();
        addToStreak(fr);
        if (m_streak.frames >= (m_clean ? kCleanStartFrames : kFirstReadingFrames))
            reached = m_streak;
        newest = fr.reading;
        m_usual.append(fr);
        if (m_usual.size() > kChangeFrames + 2)
            m_usual.removeFirst();
        if (m_mode == Mode::Weight && fr.reading == m_shown) {
            gaveShown = true;
            if (m_streak.frames >= kFirstReadingFrames)
                m_provisional = false;
            m_newestShown = true;
            m_othersSince = 0;
            m_shownWindow = m_windows;
            m_shownAt = now;
            if (m_state.Layout.Shape && fr.shape == *m_state.Layout.Shape)
                note({fr.length, fr.ending, fr.reading});
        } else {
            gaveOther = true;
            m_newestShown = false;
            ++m_othersSince;
        }
    }
    // Frames that differ from the lesson alike, frame after frame: the indicator sends another
    // frame (or the lesson was wrong). Learnt anew, and their weight is a change like any other.
    if (m_odd.frames >= kRelearnFrames) {
        const Run odd = m_odd;
        relearn(odd);
        m_odd.clear();
        m_usual.clear();
        m_streak.clear();
        if (m_mode == Mode::Weight && odd.reading == m_shown) {
            m_newestShown = true;
            m_othersSince = 0;
            m_shownWindow = m_windows;
            m_shownAt = now;
            show(m_shown, -1);
        } else {
            confirm(odd, now);
        }
        return;
    }
    // nothing confirmed on display (at first, or while the load moves): a first reading, when
    // a frame of the window ended a run long enough (a frame after it may give another weight:
    // then a take refuses)
    if (m_mode != Mode::Weight && reached) {
        confirm(*reached, now, newest == reached->reading);
        return;
    }
    // a new weight in place of the one on display
    const std::optional<Run> agreed = m_mode == Mode::Weight ? agreement(kChangeFrames) : std::nullopt;
    if (agreed && agreed->reading != m_shown) {
        confirm(*agreed, now);
        return;
    }
    if (m_mode == Mode::Weight && gaveShown && !gaveOther) {
        m_problem.clear();
        show(m_shown, -1);
        return;
    }
    if (!gaveOther || (m_mode != Mode::Moving && !loadMoves(now)))
        return;
    // The load moves: no weight on display (none of its frames is confirmed, and a damaged one
    // would look like any other), the stability count at 0.
    m_mode = Mode::Moving;
    m_shown.clear();
    m_newestShown = false;
    m_problem.clear();
    show(QString(), 0);
}
