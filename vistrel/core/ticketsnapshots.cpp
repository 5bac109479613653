#include "vistrel/core/ticketsnapshots.h"

#include "platform/base/apppaths.h"
#include "platform/base/clock.h"
#include "platform/db/dberror.h"
#include "vistrel/core/tracelog.h"

#include <QDir>
#include <QFile>

namespace {
// The SN as the trace log shows it: control characters as \xNN.
QString printable(const QString& sn)
{
    QString out;
    for (const QChar c : sn)
        out += c.category() == QChar::Other_Control ? QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'))
                                                    : QString(c);
    return out;
}
}

TicketSnapshots::TicketSnapshots(DbConnection* handoff, SaveFn save, BoxFn box, WorkingFn working)
    : m_table(handoff)
    , m_save(std::move(save))
    , m_box(std::move(box))
    , m_working(std::move(working))
{
}

QString TicketSnapshots::snapshotPath(const QString& sn, const QDateTime& time, int ch)
{
    // Plain concatenation: nothing in the SN is taken for a placeholder.
    return AppPaths::programDir() + QStringLiteral("Photo/") + sn + QLatin1Char('_')
        + time.toString(QStringLiteral("yyyyMMddHHmmss")) + QLatin1Char('_') + QString::number(ch)
        + QStringLiteral(".jpg");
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
    return QString();
}

QString TicketSnapshots::noChannelMessage(const QString& sn)
{
    return QStringLiteral("没有可以拍照的视频通道，称重 %1 的交接记录保留，通道恢复后再拍照。").arg(sn);
}

QStringList TicketSnapshots::removeStrayTemporaries()
{
    const QDir photo(AppPaths::file(QStringLiteral("Photo")));
    QStringList removed;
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
    if (m_boxOpen || (automatic && (m_shown & bit(p)))) {
        WriteDebugTrace((p == Database || p == Delete ? QStringLiteral("hand-off database: ")
                                                      : QStringLiteral("snapshot: "))
                        + text);
        return;
    }
    if (automatic)
        m_shown |= bit(p);
    m_boxOpen = true;
    m_box(text);
    m_boxOpen = false;
}

void TicketSnapshots::poll()
{
    const int limit = 2 + int(m_photographed.size());
    QList<HandoffRow> rows;
    try {
        rows = m_table.firstRows(limit);
    } catch (const DbError& e) {
        report(Database, e.message());
        return;
    }
    solved(Database);
    // Photographed rows that went by other hands are forgotten.
    QSet<qlonglong> seen;
    for (const HandoffRow& r : std::as_const(rows))
        seen.insert(r.id);
    const bool wholeTable = rows.size() < limit;
    for (auto it = m_photographed.begin(); it != m_photographed.end();) {
        if (!seen.contains(it.key()) && (wholeTable || it.key() < rows.last().id)) {
            m_written.remove(it.key());
            it = m_photographed.erase(it);
        } else {
            ++it;
        }
    }
    for (int i = 1; i < rows.size(); ++i) {
        if (!m_photographed.contains(rows[i].id)) {
            m_current = rows[i];
            m_pending = true;
            return;
        }
    }
}

bool TicketSnapshots::takePictures(int& written, bool automatic)
{
    m_lastPictures.clear();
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
        if (written & (1 << ch))
            continue;
        const QString path = snapshotPath(m_current.sn, Clock::now(), ch);
        QString error;
        if (m_save(ch, path, &error)) {
            written |= 1 << ch;
            m_lastPictures << path;
        } else {
            failed = true;
            report(Write, QStringLiteral("照片无法保存：%1").arg(error), automatic);
        }
    }
    if (working == 0) {
        report(NoChannel, automatic ? noChannelMessage(m_current.sn) : QStringLiteral("没有可以拍照的视频通道。"),
               automatic);
        return false;
    }
    solved(NoChannel);
    if (!failed)
        solved(Write);
    return !failed;
}

void TicketSnapshots::deletePhotographed()
{
    for (auto it = m_photographed.begin(); it != m_photographed.end();) {
        const HandoffRow row = it.value();
        try {
            const bool removed = m_table.remove(row.id);
            if (removed && row.snMissing)
                WriteDebugTrace(QStringLiteral("hand-off row id=%1 without SN: photographed with an empty SN and deleted")
                                    .arg(row.id));
        } catch (const DbError& e) {
            report(Delete, e.message());
            return;
        }
        solved(Delete);
        m_written.remove(row.id);
        it = m_photographed.erase(it);
    }
}

void TicketSnapshots::pass()
{
    if (!m_pending) {
        deletePhotographed();
        return;
    }
    m_pending = false;
    const QString unsafe = unsafeSnReason(m_current.sn);
    if (!unsafe.isEmpty()) {
        WriteDebugTrace(QStringLiteral("hand-off row id=%1 SN \"%2\" %3: deleted without a picture")
                            .arg(m_current.id)
                            .arg(printable(m_current.sn), unsafe));
        m_photographed.insert(m_current.id, m_current);
    } else {
        int written = m_written.value(m_current.id);
        const bool complete = takePictures(written, true);
        if (written)
            m_written.insert(m_current.id, written);
        if (complete)
            m_photographed.insert(m_current.id, m_current);
    }
    deletePhotographed();
}

void TicketSnapshots::takeSingleRowSn()
{
    try {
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
        if (rows.size() == 1)
            m_current = rows.first();
    } catch (const DbError& e) {
        error = e.message();
    }
    const QString unsafe = unsafeSnReason(m_current.sn);
    if (!unsafe.isEmpty()) {
        WriteDebugTrace(QStringLiteral("manual snapshot: SN \"%1\" %2: no picture").arg(printable(m_current.sn), unsafe));
    } else {
        // A manual picture is the operator's own: it does not count for the automatic pass.
        int written = 0;
        takePictures(written, false);
    }
    if (!error.isEmpty())
        report(Database, error, false);
}
