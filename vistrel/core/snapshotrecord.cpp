/*
 * Keeps the photographed SNs in a hash and in an append-only text file. The constructor loads the
 * file and rewrites it whole only when a line was dropped. add() appends lines and syncs them to
 * the disk before it returns true. Lines that failed to be written stay in m_unwritten, together
 * with whether a newline must come first, and go out with the next add().
 */
#include "vistrel/core/snapshotrecord.h"

#include "platform/base/apppaths.h"
#include "platform/base/clock.h"
#include "platform/base/replacingfile.h"
#include "vistrel/core/tracelog.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {
const QString kTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
// The length of a time in kTimeFormat; the tab must stand right after it, at index 19.
constexpr int kTimeLength = 19;

QByteArray line(const QString& sn, const QDateTime& when)
{
    return when.toString(kTimeFormat).toUtf8() + '\t' + sn.toUtf8() + '\n';
}
}

QString SnapshotRecord::stationFile()
{
    return AppPaths::file(QStringLiteral("Photographed.txt"));
}

SnapshotRecord::SnapshotRecord(const QString& file)
    : m_file(file)
{
    load();
}

void SnapshotRecord::load()
{
    QFile f(m_file);
    if (!f.exists())
        return;
    if (!f.open(QIODevice::ReadOnly)) {
        WriteDebugTrace(QStringLiteral("record of photographed weighings %1 cannot be read: %2").arg(m_file, f.errorString()));
        return;
    }
    const QByteArray all = f.readAll();
    f.close();
    QList<QByteArray> lines = all.split('\n');
    // the part after the last LF: empty, or a line a crash cut off
    const bool cut = !lines.takeLast().isEmpty();
    const QDateTime oldest = Clock::now().addDays(-KeepDays);
    QByteArray kept;
    int dropped = cut ? 1 : 0;
    for (const QByteArray& l : std::as_const(lines)) {
        const QDateTime when = QDateTime::fromString(QString::fromLatin1(l.left(kTimeLength)), kTimeFormat);
        const QString sn = QString::fromUtf8(l.mid(kTimeLength + 1));
        // A line needs at least one SN byte after the tab. Too short, no tab, a bad time or a time
        // older than KeepDays are all dropped, and any drop causes the rewrite.
        if (l.size() <= kTimeLength + 1 || l.at(kTimeLength) != '\t' || !when.isValid() || when < oldest) {
            ++dropped;
            continue;
        }
        // For a duplicate SN the first line wins. Later duplicates are left out of `kept` but are
        // not counted as dropped, so duplicates alone never rewrite the file.
        if (!m_sns.contains(sn)) {
            m_sns.insert(sn, when);
            kept += l + '\n';
        }
    }
    if (dropped == 0)
        return;
    const QString error = ReplacingFile::writeWhole(m_file, kept);
    if (error.isEmpty())
        return;
    WriteDebugTrace(QStringLiteral("record of photographed weighings %1 not shortened: %2").arg(m_file, error));
    // The old file still ends in the cut-off line, so the next append must first end it with an
    // LF.
    m_needsNewline = cut;
}

bool SnapshotRecord::add(const QString& sn, const QDateTime& when, QString* error)
{
    if (!m_sns.contains(sn)) {
        m_sns.insert(sn, when);
        // An SN already known adds no line, but any earlier unwritten lines are still tried again
        // below.
        m_unwritten += line(sn, when);
    }
    if (m_unwritten.isEmpty())
        return true;
    QFile f(m_file);
    const QByteArray bytes = (m_needsNewline ? QByteArray("\n") : QByteArray()) + m_unwritten;
    // on the disk before the hand-off row goes
    QString why;
    // The write is unbuffered and followed by fdatasync, so true is returned only once the bytes
    // are on the disk.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered) || f.write(bytes) != bytes.size())
        why = f.errorString();
    else if (::fdatasync(f.handle()) != 0)
        why = QString::fromLocal8Bit(std::strerror(errno));
    if (why.isEmpty()) {
        m_unwritten.clear();
        m_needsNewline = false;
        return true;
    }
    if (error)
        *error = QStringLiteral("%1: %2").arg(m_file, why);
    // a line may have been written in part: the next one starts on a line of its own
    m_needsNewline = true;
    return false;
}
