#include "vistrel/core/ticketsnapshots.h"

#include "platform/base/apppaths.h"
#include "platform/base/clock.h"
#include "platform/db/dberror.h"
#include "vistrel/core/tracelog.h"

#include <QDir>
#include <QFile>

TicketSnapshots::TicketSnapshots(DbConnection* handoff, SaveFn save, BoxFn box)
    : m_table(handoff)
    , m_save(std::move(save))
    , m_box(std::move(box))
{
}

QString TicketSnapshots::snapshotPath(const QString& sn, const QDateTime& time, int ch)
{
    return AppPaths::file(QStringLiteral("Photo/%1_%2_%3.jpg")
                              .arg(sn, time.toString(QStringLiteral("yyyyMMddHHmmss")))
                              .arg(ch));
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

void TicketSnapshots::reportError(const QString& text, bool automatic)
{
    if (m_boxOpen || (automatic && m_quiet)) {
        WriteDebugTrace(QStringLiteral("hand-off database: ") + text);
        return;
    }
    if (automatic)
        m_quiet = true;
    m_boxOpen = true;
    m_box(text);
    m_boxOpen = false;
}

void TicketSnapshots::poll()
{
    HandoffHead head;
    try {
        head = m_table.head();
    } catch (const DbError& e) {
        reportError(e.message(), true);
        return;
    }
    m_quiet = false;
    if (head.rows > 1) {
        m_current = head.second;
        m_pending = true;
    }
}

void TicketSnapshots::takePictures()
{
    m_lastPictures.clear();
    for (int ch = 0; ch < Channels; ++ch) {
        if (!m_selected[ch])
            continue;
        const QString path = snapshotPath(m_current.sn, Clock::now(), ch);
        QString error;
        if (m_save(ch, path, &error))
            m_lastPictures << path;
        else
            WriteDebugTrace(QStringLiteral("snapshot not saved: ") + error);
    }
}

void TicketSnapshots::pass()
{
    if (!m_pending)
        return;
    takePictures();
    QString error;
    try {
        const bool removed = m_table.remove(m_current.id);
        if (removed && m_current.snMissing)
            WriteDebugTrace(QStringLiteral("hand-off row id=%1 without SN: photographed with an empty SN and deleted")
                                .arg(m_current.id));
    } catch (const DbError& e) {
        error = e.message();
    }
    m_pending = false;
    if (!error.isEmpty())
        reportError(error, true);
}

void TicketSnapshots::takeSingleRowSn()
{
    try {
        const HandoffHead head = m_table.head();
        if (head.rows == 1)
            m_current = head.first;
    } catch (const DbError& e) {
        reportError(e.message(), true);
    }
}

void TicketSnapshots::manual()
{
    QString error;
    try {
        const HandoffHead head = m_table.head();
        if (head.rows == 0)
            return;
        if (head.rows == 1)
            m_current = head.first;
    } catch (const DbError& e) {
        error = e.message();
    }
    takePictures();
    if (!error.isEmpty())
        reportError(error, false);
}
