/*
 * Drives the automatic photographs of the weighings listed in the hand-off table. poll() reads the
 * first rows and picks the current one, pass() photographs it through the save function and queues
 * it for deletion, and manual() takes pictures without deleting anything. They share m_waiting
 * (rows not complete, with their cause and times), m_done (rows to delete), m_written (channels
 * written per SN) and m_record (SNs photographed). A pass is due only after a poll set it; a
 * finished row enters the record before deletePhotographed() removes it, and report()/solved()
 * show each kind of problem once until it is solved.
 */
#include "vistrel/core/ticketsnapshots.h"

#include "platform/base/handoff.h"
#include "platform/base/apppaths.h"
#include "platform/base/clock.h"
#include "platform/db/dberror.h"
#include "vistrel/core/tracelog.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <unistd.h>

namespace {
// The SN as the trace log shows it: control characters as \xNN.
QString printable(const QString& sn)
{
    // For example, a tab becomes "\x09": base 16, two digits, padded with '0'.
    QString out;
    for (const QChar c : sn)
        out += c.category() == QChar::Other_Control ? QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'))
                                                    : QString(c);
    return out;
}
}

TicketSnapshots::TicketSnapshots(DbConnection* handoff, SaveFn save, NoticeFn notice, WorkingFn working)
    : m_table(handoff)
    , m_save(std::move(save))
    , m_notice(std::move(notice))
    , m_working(std::move(working))
    , m_record(SnapshotRecord::stationFile())
{
}

QString TicketSnapshots::snapshotPath(const QString& sn, const QDateTime& time, int ch)
{
    return AppPaths::programDir() + Handoff::kPhotoFolder + QLatin1Char('/') + Handoff::snapshotFileName(sn, time, ch);
}

QString TicketSnapshots::unsafeSnReason(const QString& sn)
{
    if (sn.contains(QLatin1Char('/')) || sn.contains(QLatin1Char('\\')))
        return QStringLiteral("contains a path separator");
    if (sn.contains(QStringLiteral("..")))
        return QStringLiteral("contains \"..\"");
    for (const QChar c : sn)
        if (c.category() == QChar::Other_Control)
            return QStringLiteral("contains a control character");
    // A round trip through the local file-name encoding detects characters that encoding cannot
    // hold, because they come back different.
    if (QFile::decodeName(QFile::encodeName(sn)) != sn)
        return QStringLiteral("cannot be written as a file name");
    // The longest name written is the picture's temporary one, ".<name>.jpg.part" (the time and
    // the channel have fixed widths).
    const QFileInfo picture(snapshotPath(sn, QDateTime(QDate(2000, 1, 1), QTime(0, 0)), 0));
    const QByteArray folder = QFile::encodeName(picture.absolutePath());
    const qsizetype name = QFile::encodeName(QLatin1Char('.') + picture.fileName() + QStringLiteral(".part")).size();
    // pathconf returns -1 when the limit is unknown or the call fails; the compile-time limit is
    // used then.
    long nameMax = ::pathconf(folder.constData(), _PC_NAME_MAX);
    if (nameMax <= 0)
        nameMax = NAME_MAX;
    if (name > nameMax)
        return QStringLiteral("makes a file name of %1 bytes, the photo folder takes %2").arg(name).arg(nameMax);
    long pathMax = ::pathconf(folder.constData(), _PC_PATH_MAX);
    if (pathMax <= 0)
        pathMax = PATH_MAX;
    // The path and its terminating null must fit within PATH_MAX, hence >=; the message reports
    // pathMax-1 as the usable bytes.
    if (folder.size() + 1 + name >= pathMax)
        return QStringLiteral("makes a path of %1 bytes, the file system takes %2").arg(folder.size() + 1 + name).arg(pathMax - 1);
    return QString();
}

QString TicketSnapshots::noChannelMessage(const QString& sn)
{
    return QStringLiteral("没有可以拍照的视频通道，称重 %1 的照片在通道恢复后补拍（最多等待 %2 秒）。").arg(sn).arg(RetryLimitSeconds);
}

TicketSnapshots::Cause TicketSnapshots::causeOf(int errnum)
{
    // Only a full disk or an unwritable folder makes a row wait without a limit; every other errno
    // is bound by RetryLimitSeconds.
    switch (errnum) {
    case ENOSPC:
    case EDQUOT:
        return Cause::DiskFull;
    case EACCES:
    case EPERM:
    case EROFS:
    case ENOENT:
    case ENOTDIR:
        return Cause::NotWritable;
    default:
        return Cause::Other;
    }
}

QString TicketSnapshots::storageReason(Cause cause, const QString& folder)
{
    switch (cause) {
    case Cause::DiskFull:
        return QStringLiteral("磁盘已满（%1）").arg(folder);
    case Cause::NotWritable:
        return QStringLiteral("文件夹无法写入（%1）").arg(folder);
    case Cause::Other:
        break;
    }
    return QString();
}

QList<TicketSnapshots::StorageWait> TicketSnapshots::waitingForStorage() const
{
    // Only rows refused by their disk or folder are listed, in ascending id.
    QList<qlonglong> ids;
    for (auto it = m_waiting.cbegin(); it != m_waiting.cend(); ++it)
        if (it->cause != Cause::Other)
            ids << it.key();
    std::sort(ids.begin(), ids.end());
    QList<StorageWait> rows;
    for (const qlonglong id : std::as_const(ids)) {
        const Waiting& w = m_waiting[id];
        rows << StorageWait{w.sn, w.cause, w.folder};
    }
    return rows;
}

QString TicketSnapshots::waitingText() const
{
    const QList<StorageWait> rows = waitingForStorage();
    if (rows.isEmpty())
        return QString();
    // Grouped by reason, in the order the first weighing of each reason came.
    QStringList reasons;
    // For example, A (full, /x), B (not writable, /y) and C (full, /x) give "3
    // 次称重等待拍照，磁盘已满（/x）：A、C；文件夹无法写入（/y）：B".
    QHash<QString, QStringList> sns;
    for (const StorageWait& w : rows) {
        const QString reason = storageReason(w.cause, w.folder);
        if (!sns.contains(reason))
            reasons << reason;
        sns[reason] << w.sn;
    }
    QStringList parts;
    for (const QString& reason : std::as_const(reasons))
        parts << reason + QStringLiteral("：") + sns[reason].join(QStringLiteral("、"));
    return QStringLiteral("%1 次称重等待拍照，").arg(rows.size()) + parts.join(QStringLiteral("；"));
}

QStringList TicketSnapshots::removeStrayTemporaries()
{
    const QDir photo(AppPaths::file(QStringLiteral("Photo")));
    QStringList removed;
    // The names begin with a dot, so QDir::Hidden is needed to list them.
    const QStringList names = photo.entryList({QStringLiteral(".*.jpg.part")}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        if (QFile::remove(photo.filePath(name))) {
            removed << name;
            WriteDebugTrace(QStringLiteral("unfinished picture removed: ") + name);
        } else {
            WriteDebugTrace(QStringLiteral("unfinished picture not removed: ") + name);
        }
    }
    return removed;
}

void TicketSnapshots::setSelected(int ch, bool on)
{
    if (ch >= 0 && ch < Channels)
        m_selected[ch] = on;
}

bool TicketSnapshots::selected(int ch) const
{
    return ch >= 0 && ch < Channels && m_selected[ch];
}

void TicketSnapshots::report(Problem p, const QString& text, bool automatic)
{
    // A repeat of an automatic problem already shown goes only to the trace log.
    if (automatic && (m_shown & bit(p))) {
        if (p == Storage)
            return; // traced where it failed
        WriteDebugTrace((p == Database || p == Delete ? QStringLiteral("hand-off database: ")
                                                      : QStringLiteral("snapshot: "))
                        + text);
        return;
    }
    // Only automatic reports set the shown bit; a manual report always reaches the notice.
    if (automatic)
        m_shown |= bit(p);
    if (!m_notice)
        return;
    // What failed, in the operator's words, before the database's own text.
    if (p == Database)
        m_notice(QStringLiteral("读取交接数据库失败：") + text);
    else if (p == Storage)
        m_notice(text);
    else if (p == Delete)
        m_notice(QStringLiteral("照片已保存，但交接记录无法删除（稍后再删）：") + text);
    else
        m_notice(text);
}

void TicketSnapshots::poll()
{
    // The limit counts the first row, every remembered row and LookAheadRows more. For example, 3
    // done and 1 waiting give 2+4+64 = 70; reading fewer than that proves the whole table was
    // read.
    const int limit = 2 + int(m_done.size() + m_waiting.size()) + LookAheadRows;
    QList<HandoffRow> rows;
    try {
        rows = m_table.firstRows(limit);
    } catch (const DbError& e) {
        report(Database, e.message());
        return;
    }
    solved(Database);
    // Rows that went by other hands are forgotten.
    QSet<qlonglong> seen;
    for (const HandoffRow& r : std::as_const(rows))
        seen.insert(r.id);
    const bool wholeTable = rows.size() < limit;
    // The first time the whole table is seen, its last id bounds the rows an earlier run may have
    // left. Until then, m_earlierRunUpTo stays at LLONG_MAX, so every row counts as possibly
    // earlier.
    if (wholeTable && !m_earlierRunKnown) {
        m_earlierRunKnown = true;
        m_earlierRunUpTo = rows.isEmpty() ? 0 : rows.last().id;
    }
    // A remembered id that was not read is gone only when the whole table was read or the id lies
    // before the last row read. An id beyond that may simply lie outside the window; rows is
    // non-empty then because its size equals the limit.
    auto gone = [&](qlonglong id) { return !seen.contains(id) && (wholeTable || id < rows.last().id); };
    for (auto it = m_done.begin(); it != m_done.end();)
        it = gone(it.key()) ? m_done.erase(it) : std::next(it);
    for (auto it = m_waiting.begin(); it != m_waiting.end();) {
        if (gone(it.key())) {
            // The channels written for a vanished row's SN are forgotten too.
            m_written.remove(it->sn);
            it = m_waiting.erase(it);
        } else {
            ++it;
        }
    }
    storageSolvedWhenNoneWaits();
    // A row not tried yet first; else the waiting row tried longest ago. Rows of weighings
    // photographed before are finished on the way.
    int retry = -1;
    bool due = false;
    // Index 0 is the table's first row, which is never photographed.
    for (int i = 1; i < rows.size(); ++i) {
        const qlonglong id = rows[i].id;
        // photographedBefore() moves such rows to m_done, so the loop finishes them even after a
        // due row was found.
        if (m_done.contains(id) || photographedBefore(rows[i]))
            continue;
        if (due)
            continue;
        const auto w = m_waiting.constFind(id);
        if (w == m_waiting.cend()) {
            m_current = rows[i];
            m_pending = true;
            due = true;
            continue;
        }
        // While the storage retry interval runs, rows waiting for their disk are skipped.
        if (w->cause != Cause::Other && storageRetryLater())
            continue;
        // Among waiting rows, the one with the oldest lastTry is retried.
        if (retry < 0 || w->lastTry < m_waiting.value(rows[retry].id).lastTry)
            retry = i;
    }
    // A row not tried yet always beats a retry.
    if (!due && retry >= 0) {
        m_current = rows[retry];
        m_pending = true;
    }
}

bool TicketSnapshots::takePictures(int& written, bool automatic, StorageWait* storage)
{
    m_lastPictures.clear();
    if (m_prepare) {
        int due = 0;
        // The prepare mask holds channels that are selected, not yet written and working; for
        // example, selected 0–2, written 0b001 and channel 2 down give 0b010.
        for (int ch = 0; ch < Channels; ++ch)
            if (m_selected[ch] && !(written & (1 << ch)) && (!m_working || m_working(ch)))
                due |= 1 << ch;
        m_prepare(due);
    }
    int working = 0;
    bool failed = false;
    for (int ch = 0; ch < Channels; ++ch) {
        if (!m_selected[ch])
            continue;
        if (m_working && !m_working(ch)) {
            WriteDebugTrace(QStringLiteral("snapshot: channel %1 has no picture, left out").arg(ch));
            continue;
        }
        ++working;
        // A channel written earlier still counts as working, so a retry that has nothing left to
        // do succeeds.
        if (written & (1 << ch))
            continue;
        // The time is read per channel, so the channels' names may differ by a second.
        const QString path = snapshotPath(m_current.sn, Clock::now(), ch);
        QString error;
        int errnum = 0;
        if (m_save(ch, path, &error, &errnum)) {
            written |= 1 << ch;
            m_lastPictures << path;
            continue;
        }
        failed = true;
        const Cause cause = causeOf(errnum);
        if (cause == Cause::Other) {
            report(Write, QStringLiteral("照片无法保存：%1").arg(error), automatic);
            continue;
        }
        // The disk or the folder: said in the operator's words first, the system's text after.
        const QString folder = QFileInfo(path).absolutePath();
        // Each refusal overwrites `storage`, so the caller sees the last one.
        if (storage)
            *storage = StorageWait{m_current.sn, cause, folder};
        const QString what = cause == Cause::DiskFull ? QStringLiteral("照片文件夹所在的磁盘已满")
                                                      : QStringLiteral("照片文件夹无法写入");
        if (automatic) {
            // The trace line is tried every time; the notice once until no row waits for it.
            WriteDebugTrace(QStringLiteral("snapshot: ") + error);
            report(Storage,
                   QStringLiteral("照片无法保存：%1（%2）。称重 %3 的交接记录保留，有空间或可以写入后补拍。%4")
                       .arg(what, folder, m_current.sn, error));
        } else {
            report(Write, QStringLiteral("照片无法保存：%1（%2）。%3").arg(what, folder, error), false);
        }
    }
    // With no working channel, false is returned even though nothing failed, so the row waits.
    if (working == 0) {
        report(NoChannel, automatic ? noChannelMessage(m_current.sn) : QStringLiteral("没有可以拍照的视频通道。"),
               automatic);
        return false;
    }
    solved(NoChannel);
    return !failed;
}

void TicketSnapshots::wait(const StorageWait& storage)
{
    const QDateTime now = Clock::now();
    auto w = m_waiting.find(m_current.id);
    // A new Waiting entry starts with `since` invalid; it is set below only for a failure other
    // than storage.
    if (w == m_waiting.end())
        w = m_waiting.insert(m_current.id, Waiting{m_current.sn, QDateTime(), now, Cause::Other, QString()});
    w->lastTry = now;
    if (storage.cause != Cause::Other) {
        // Waits for the disk, without a limit.
        w->cause = storage.cause;
        w->folder = storage.folder;
        w->since = QDateTime();
        m_storageRetryAt = now.addSecs(StorageRetrySeconds);
        return;
    }
    w->cause = Cause::Other;
    w->folder.clear();
    if (!w->since.isValid())
        w->since = now;
    storageSolvedWhenNoneWaits();
    // For example, a first failure at 10:00:00 and a try at 10:01:00 give 60, which is not below
    // 60, so the row is given up.
    if (w->since.secsTo(now) < RetryLimitSeconds)
        return;
    QStringList missing;
    // pass() stored the mask in m_written before calling wait, so the missing channels are exact.
    const int written = m_written.value(m_current.sn);
    for (int ch = 0; ch < Channels; ++ch)
        if (m_selected[ch] && !(written & (1 << ch)))
            missing << QString::number(ch);
    giveUp(m_current, QStringLiteral("pictures of channels %1 not written within %2 s: given up and deleted")
                          .arg(missing.join(QLatin1Char(',')))
                          .arg(RetryLimitSeconds));
}

bool TicketSnapshots::storageRetryLater() const
{
    if (!m_storageRetryAt.isValid())
        return false;
    // A clock set back does not hold the retries for longer than their interval.
    const qint64 left = Clock::now().secsTo(m_storageRetryAt);
    // For example, a retry set for 12:00:05 at 12:00:02 gives 3 seconds left, so it waits; if the
    // clock is set back an hour, 3605 is over the interval, so the retry happens now.
    return left > 0 && left <= StorageRetrySeconds;
}

void TicketSnapshots::storageSolvedWhenNoneWaits()
{
    for (const Waiting& w : std::as_const(m_waiting))
        if (w.cause != Cause::Other)
            return;
    solved(Storage);
}

void TicketSnapshots::giveUp(const HandoffRow& row, const QString& why)
{
    WriteDebugTrace(QStringLiteral("hand-off row id=%1 SN \"%2\" %3").arg(row.id).arg(printable(row.sn), why));
    m_waiting.remove(row.id);
    // A given-up row still records its SN when any picture was written, so the weighing is not
    // photographed again.
    record(row);
    m_done.insert(row.id, Done{row, false});
}

void TicketSnapshots::record(const HandoffRow& row)
{
    // take() drops the entry in every case; a row without an SN or with no picture written is not
    // recorded.
    const int written = m_written.take(row.sn);
    if (row.snMissing || written == 0)
        return;
    QString error;
    if (m_record.add(row.sn, Clock::now(), &error))
        solved(Record);
    else
        report(Record, QStringLiteral("照片已保存，但拍照记录无法写入（本次运行不会重拍）：%1").arg(error));
}

bool TicketSnapshots::photographedBefore(const HandoffRow& row)
{
    if (row.snMissing || !m_record.contains(row.sn))
        return false;
    WriteDebugTrace(QStringLiteral("hand-off row id=%1 SN \"%2\" photographed at %3: deleted without new pictures")
                        .arg(row.id)
                        .arg(printable(row.sn), Clock::dateTimeText(m_record.photographed(row.sn))));
    m_waiting.remove(row.id);
    m_done.insert(row.id, Done{row, false});
    return true;
}

void TicketSnapshots::deletePhotographed()
{
    // QMap iterates in ascending id.
    for (auto it = m_done.begin(); it != m_done.end();) {
        const Done done = it.value();
        try {
            const bool removed = m_table.remove(done.row);
            if (removed && done.photographed && done.row.snMissing)
                WriteDebugTrace(QStringLiteral("hand-off row id=%1 without SN: photographed with an empty SN and deleted")
                                    .arg(done.row.id));
        } catch (const DbError& e) {
            // Deletion stops at the first database error; the remaining rows stay in m_done for
            // the next pass.
            report(Delete, e.message());
            return;
        }
        solved(Delete);
        it = m_done.erase(it);
    }
}

int TicketSnapshots::picturesOnDisk(const QString& sn)
{
    const QDir folder(AppPaths::programDir() + Handoff::kPhotoFolder);
    // The folder's listing is narrowed by the SN unless it holds a character the filter would
    // read as a wildcard; every name is then checked exactly.
    static const QRegularExpression wild(QStringLiteral("[*?\\[\\]]"));
    // For example, the SN "A*1" holds a wildcard, so every *.jpg is listed and checked by name
    // instead.
    const QString filter = sn.contains(wild) ? QStringLiteral("*.jpg") : sn + QStringLiteral("_*.jpg");
    static const QRegularExpression rest(QStringLiteral("^_\\d{14}_([0-3])\\.jpg$"));
    int channels = 0;
    for (const QString& name : folder.entryList({filter}, QDir::Files | QDir::CaseSensitive)) {
        if (!name.startsWith(sn))
            continue;
        // After the SN, only "_", 14 digits, "_", a channel 0–3 and ".jpg" may follow. So for the
        // SN "X7", "X7_<14 digits>_2.jpg" sets bit 2, while for the SN "X" the same name fails
        // because "7" does not match "_".
        const QRegularExpressionMatch m = rest.match(QStringView(name).mid(sn.size()));
        if (m.hasMatch())
            channels |= 1 << m.captured(1).toInt();
    }
    return channels;
}

void TicketSnapshots::pass()
{
    // Without a due row, a pass only retries the deletes.
    if (!m_pending) {
        deletePhotographed();
        return;
    }
    m_pending = false;
    const QString unsafe = unsafeSnReason(m_current.sn);
    if (!unsafe.isEmpty()) {
        giveUp(m_current, unsafe + QStringLiteral(": deleted without a picture"));
    } else if (!photographedBefore(m_current)) {
        int written = m_written.value(m_current.sn);
        // The photo folder is read only when this run has no entry for the SN (contains() tells
        // "never seen" from a zero mask) and the row may be an earlier run's.
        if (written == 0 && m_current.id <= m_earlierRunUpTo && !m_written.contains(m_current.sn)) {
            written = picturesOnDisk(m_current.sn);
            if (written)
                WriteDebugTrace(QStringLiteral("snapshot: %1 has pictures of channel mask %2 from before the start: not taken again")
                                    .arg(printable(m_current.sn))
                                    .arg(written));
        }
        StorageWait storage;
        const bool complete = takePictures(written, true, &storage);
        // Only a non-zero mask is stored, so a row that wrote nothing keeps qualifying for the
        // disk check above.
        if (written)
            m_written.insert(m_current.sn, written);
        if (complete) {
            m_waiting.remove(m_current.id);
            record(m_current); // before its row goes
            m_done.insert(m_current.id, Done{m_current, true});
            // Solved once no row waits any more: a waiting row between good ones is shown once.
            if (m_waiting.isEmpty())
                solved(Write);
            storageSolvedWhenNoneWaits();
            // The disk takes pictures again: the rows waiting for it need not wait any longer.
            m_storageRetryAt = QDateTime();
        } else {
            wait(storage);
        }
    }
    deletePhotographed();
}

void TicketSnapshots::takeSingleRowSn()
{
    try {
        // Two rows are read so that a table of exactly one row can be told apart.
        const QList<HandoffRow> rows = m_table.firstRows(2);
        if (rows.size() == 1)
            m_current = rows.first();
    } catch (const DbError& e) {
        report(Database, e.message());
    }
}

void TicketSnapshots::manual()
{
    QString error;
    try {
        const QList<HandoffRow> rows = m_table.firstRows(2);
        if (rows.isEmpty())
            return;
        // With two or more rows, m_current keeps the SN it had before.
        if (rows.size() == 1)
            m_current = rows.first();
    } catch (const DbError& e) {
        // The error is only kept here, so a picture is still taken with the current SN and the
        // error is reported afterwards.
        error = e.message();
    }
    const QString unsafe = unsafeSnReason(m_current.sn);
    if (!unsafe.isEmpty()) {
        WriteDebugTrace(QStringLiteral("manual snapshot: SN \"%1\" %2: no picture").arg(printable(m_current.sn), unsafe));
    } else {
        // A manual picture is the operator's own: it does not count for the automatic pass.
        int written = 0;
        // Starting from 0 takes every selected working channel again; m_written and the record are
        // not touched.
        if (takePictures(written, false) && m_waiting.isEmpty())
            solved(Write);
    }
    if (!error.isEmpty())
        report(Database, error, false);
}
