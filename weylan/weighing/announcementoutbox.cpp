#include "weylan/weighing/announcementoutbox.h"

#include "platform/base/handoff.h"
#include "platform/base/apppaths.h"
#include "platform/db/dataset.h"
#include "platform/db/dbconnection.h"
#include "platform/db/dberror.h"
#include "platform/db/sqlitefile.h"
#include "platform/db/writebatch.h"
#include "weylan/core/mdpublic.h"
#include "weylan/core/unitdm.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QPair>
#include <QSet>
#include <QSysInfo>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>

#include <sys/stat.h>

namespace {
const QString kRoutine = QStringLiteral("AnnouncementOutbox=>deliver");
using SteadyClock = std::chrono::steady_clock;

// The problem last written to the error log: a delivery retried every few seconds against the
// same locked or missing file writes it once.
QString& lastLogged()
{
    static QString text;
    return text;
}

void logOnce(const std::optional<QString>& databaseText, const QString& problem)
{
    if (lastLogged() == problem)
        return;
    lastLogged() = problem;
    WriteErrorLog(databaseText, kRoutine, problem);
}

int exec(Dataset& q, const QString& sql, const QVariantList& params)
{
    q.close();
    q.setSql(sql);
    q.setParams(params);
    return q.execSql();
}

// What this run of the program delivered of one station's announcements in one main database,
// by id (with its SN: a row of the same id but another SN, in a database restored meanwhile, is
// another announcement).
struct Delivered {
    QString sn;
    bool settled = false;
    SteadyClock::time_point at;
    quint64 serial = 0; // which delivery wrote it (an id delivered again is another delivery)
};
// The deliveries by id, and how many of them are settled (so that a save finds "none" without
// looking at each).
struct Ledger {
    QMap<qlonglong, Delivered> rows;
    qsizetype settled = 0;

    void put(qlonglong id, const Delivered& d)
    {
        const auto it = rows.find(id);
        if (it != rows.end() && it->settled)
            --settled;
        rows.insert(id, d);
        settled += d.settled ? 1 : 0;
    }
    QMap<qlonglong, Delivered>::iterator erase(QMap<qlonglong, Delivered>::iterator it)
    {
        settled -= it->settled ? 1 : 0;
        return rows.erase(it);
    }
    void remove(qlonglong id)
    {
        if (const auto it = rows.find(id); it != rows.end())
            erase(it);
    }
};

std::mutex& ledgerMutex()
{
    static std::mutex m;
    return m;
}

QHash<QString, Ledger>& ledgers()
{
    static QHash<QString, Ledger> all;
    return all;
}

QString ledgerKey(const DbConnection& main, const QString& station)
{
    // asked several times a save for the same database and station: the last key is kept
    thread_local QString target, forStation, key;
    const QString t = main.target();
    if (key.isNull() || t != target || station != forStation) {
        target = t;
        forStation = station;
        key = t + QLatin1Char('\n') + station;
    }
    return key;
}

// Numbers the deliveries of this run (under the ledger's mutex).
quint64 nextSerial()
{
    static quint64 serial = 0;
    return ++serial;
}

// Marks settled the deliveries `checked` (id -> serial) of the ledger `key` that are still there.
void markSettled(const QString& key, const QMap<qlonglong, quint64>& checked)
{
    std::lock_guard<std::mutex> lock(ledgerMutex());
    Ledger& l = ledgers()[key];
    for (auto c = checked.cbegin(); c != checked.cend(); ++c)
        if (auto it = l.rows.find(c.key()); it != l.rows.end() && it->serial == c.value() && !it->settled) {
            it->settled = true;
            ++l.settled;
        }
}

// True when every row written to the hand-off file so far is on the disk: its commits wait for
// the disk (synchronous FULL or EXTRA), or a checkpoint has copied its whole log into the file
// proper (the log is synced before, the file after). A log that cannot be copied whole now (a
// reader holds an older state) settles nothing; a later pass tries again.
bool handoffOnDisk(DbConnection& h)
{
    if (h.kind() == DbKind::Sqlite && SqliteFile::hasMoved(h.db()))
        return false; // what it holds may never reach the companion
    Dataset s(&h, QStringLiteral("AnnouncementSettle"));
    s.setSql(QStringLiteral("PRAGMA synchronous"));
    s.open();
    if (!s.isEmpty() && s.field(0).asInteger() >= 2)
        return true;
    s.setSql(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)"));
    s.open();
    // busy, frames in the log, frames copied into the file (-1, -1: the file keeps no log)
    return !s.isEmpty() && s.field(0).asInteger() == 0 && s.field(1).asInteger() == s.field(2).asInteger();
}

// The file standing at `path` (device and inode); nothing when there is none.
std::optional<QPair<quint64, quint64>> fileIdentity(const QString& path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return QPair<quint64, quint64>(quint64(st.st_dev), quint64(st.st_ino));
}

// Settles the deliveries made right after saves on a thread of its own, so that no save waits
// for the hand-off file's disk: on a connection of its own to the same file it checks that the
// rows are on the disk (handoffOnDisk), and marks them settled only when the file it checked is
// still the one they were written to. One check per ledger waits or runs at a time; deliveries
// it does not cover are covered by a later check.
class Settler {
public:
    struct Job {
        QString key;                      // the ledger
        QString connectionString;         // the station's hand-off connection
        QString file;                     // the file the rows went into
        QPair<quint64, quint64> identity; // and which file stood there then
        QMap<qlonglong, quint64> checked; // the deliveries to settle: id -> serial
    };

    // Never destroyed: its thread may still wait when the program ends.
    static Settler& instance()
    {
        static Settler* s = new Settler;
        return *s;
    }

    void post(Job job)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_keys.contains(job.key))
            return; // a check of the ledger is waiting or running
        if (!m_started) {
            std::thread([this] { run(); }).detach();
            m_started = true;
            // a check still running when the program ends finishes first (its connection must
            // not outlive the program's database layer)
            qAddPostRoutine(&Settler::waitAtEnd);
            std::atexit(&Settler::waitAtEnd);
        }
        m_keys.insert(job.key);
        m_jobs.push_back(std::move(job));
        m_changed.notify_all();
    }

    // A check of the ledger `key` waits or runs.
    bool checking(const QString& key)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_keys.contains(key);
    }

    // Returns once no check waits or runs.
    void waitIdle()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this] { return m_keys.isEmpty(); });
    }

private:
    static void waitAtEnd() { instance().waitIdle(); }

    void run()
    {
        for (;;) {
            Job job;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_changed.wait(lock, [this] { return !m_jobs.empty(); });
                job = std::move(m_jobs.front());
                m_jobs.pop_front();
            }
            bool onDisk = false;
            try {
                DbConnection h(QStringLiteral("AnnouncementSettle"));
                h.setConnectionString(job.connectionString);
                h.open();
                onDisk = h.target() == job.file && handoffOnDisk(h) && !SqliteFile::hasMoved(h.db())
                    && fileIdentity(job.file) == job.identity;
            } catch (...) {
                onDisk = false; // the deliveries stay unsettled: a later check or pass tries again
            }
            if (onDisk)
                markSettled(job.key, job.checked);
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_keys.remove(job.key);
            }
            m_changed.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Job> m_jobs;
    QSet<QString> m_keys; // ledgers with a check waiting or running
    bool m_started = false;
};

QString deleteSql(qsizetype ids)
{
    QString marks = QStringLiteral("?");
    for (qsizetype i = 1; i < ids; ++i)
        marks += QStringLiteral(",?");
    return QStringLiteral("delete from ") + AnnouncementOutbox::kTable + QStringLiteral(" where id in (") + marks + QLatin1Char(')');
}

QVariantList toParams(const QList<qlonglong>& ids)
{
    QVariantList params;
    for (qlonglong id : ids)
        params << id;
    return params;
}

// Deletes the recorded announcements `ids` in statements of at most 50 ids.
void deleteIds(Dataset& q, const QList<qlonglong>& ids)
{
    for (qsizetype from = 0; from < ids.size(); from += 50) {
        const QList<qlonglong> part = ids.mid(from, 50);
        exec(q, deleteSql(part.size()), toParams(part));
    }
}

QList<qlonglong> settledIds(const QString& key)
{
    std::lock_guard<std::mutex> lock(ledgerMutex());
    QList<qlonglong> ids;
    const Ledger& l = ledgers()[key];
    if (l.settled == 0)
        return ids;
    for (auto it = l.rows.cbegin(); it != l.rows.cend(); ++it)
        if (it->settled)
            ids << it.key();
    return ids;
}

void forget(const QString& key, const QList<qlonglong>& ids)
{
    std::lock_guard<std::mutex> lock(ledgerMutex());
    Ledger& l = ledgers()[key];
    for (qlonglong id : ids)
        l.remove(id);
}

using Delivery = AnnouncementOutbox::Delivery;
using Recorded = AnnouncementOutbox::Recorded;

// What this run knows of a station's recorded announcements without reading them (see
// AnnouncementOutbox::known), by ledger, with the main file's commit mark they go with; under
// the ledger's mutex.
struct Known {
    Recorded rows;
    SqliteFile::CommitMark mark;
};
QHash<QString, Known>& knownRows()
{
    static QHash<QString, Known> all;
    return all;
}

// `rows` are the station's recorded announcements as the main database holds them now.
void remember(DbConnection& main, const QString& key, const Recorded& rows)
{
    const std::optional<SqliteFile::CommitMark> mark =
        main.kind() == DbKind::Sqlite && !main.inTransaction() ? SqliteFile::commitMark(main.db()) : std::nullopt;
    std::lock_guard<std::mutex> lock(ledgerMutex());
    if (mark)
        knownRows().insert(key, Known{rows, *mark});
    else
        knownRows().remove(key);
}

void forgetKnown(const QString& key)
{
    std::lock_guard<std::mutex> lock(ledgerMutex());
    knownRows().remove(key);
}

// A hand-off file deleted or replaced while open is left once a file stands at its path again.
// The file at the path is written from now on. Like a new start it knows nothing delivered: what
// is still recorded is written to it again (the rows that went into the old file may never have
// been photographed). True when the file open on `handoff` still stands at its path (an embedded
// file, open).
bool followReplacedFile(DbConnection& handoff, const QString& key)
{
    const QSqlDatabase open = handoff.db();
    if (!open.isOpen() || handoff.kind() != DbKind::Sqlite)
        return false;
    if (!SqliteFile::hasMoved(open))
        return true;
    if (!QFileInfo(handoff.target()).isFile())
        return false; // gone: writing to it fails, saying so
    handoff.close();
    std::lock_guard<std::mutex> lock(ledgerMutex());
    ledgers().remove(key);
    return false;
}

// What is still recorded and not yet delivered by this run, and whether settling is due (always
// in a full pass). The ledger forgets what is no longer recorded.
struct Pending {
    Recorded undelivered;
    bool settleDue = false;
};
Pending pending(const QString& key, const Recorded& recorded, bool full)
{
    Pending p;
    p.settleDue = full;
    // the recorded rows and the ledger are both in the order of their ids: walked side by side
    auto byId = [](const auto& a, const auto& b) { return a.first < b.first; };
    const Recorded* rows = &recorded;
    Recorded sorted;
    if (!std::is_sorted(recorded.cbegin(), recorded.cend(), byId)) {
        sorted = recorded;
        std::stable_sort(sorted.begin(), sorted.end(), byId);
        rows = &sorted;
    }
    std::lock_guard<std::mutex> lock(ledgerMutex());
    Ledger& l = ledgers()[key];
    int unsettled = 0;
    std::optional<SteadyClock::time_point> oldest; // of the unsettled deliveries
    auto next = l.rows.begin();
    const auto end = l.rows.end(); // (erasing leaves it standing)
    for (const auto& [id, sn] : *rows) {
        while (next != end && next.key() < id)
            next = l.erase(next); // no longer recorded
        if (next != end && next.key() == id) {
            if (next->sn == sn) {
                if (!next->settled) {
                    ++unsettled;
                    oldest = oldest ? std::min(*oldest, next->at) : next->at;
                }
                ++next;
                continue;
            }
            next = l.erase(next); // another announcement under the same id
        }
        p.undelivered.append({id, sn});
    }
    while (next != end)
        next = l.erase(next);
    p.settleDue = p.settleDue || unsettled + p.undelivered.size() >= AnnouncementOutbox::kSettleAfterRows
        || (oldest && SteadyClock::now() - *oldest >= std::chrono::milliseconds(AnnouncementOutbox::kSettleAfterMs));
    return p;
}

// Writes the hand-off row of `sn` with the statement the hand-off connection keeps. `fileStands`:
// the file open on `handoff` was found at its path just now (it is not asked again).
void insertHandoffRow(DbConnection& handoff, const QString& sn, bool fileStands)
{
    static const QString sql = QStringLiteral("insert into ") + Handoff::kTable + QStringLiteral("(SN) values(?)");
    const QVariantList values{sn};
    handoff.open();
    if (handoff.kind() == DbKind::Sqlite) {
        if (!fileStands)
            handoff.ready(DbOperation::Save); // still the file that was opened
        Dataset::checkValues(handoff, DbOperation::Save, sql, values);
        DbConnection::Watch watch(handoff);
        DbConnection::KeptRows done;
        if (handoff.runKeptByLibrary(sql, values, DbOperation::Save, &done))
            return;
    }
    Dataset h(&handoff, QStringLiteral("AnnouncementHandoff"));
    h.setKeepPrepared(true);
    exec(h, sql, values);
}

// Writes the hand-off rows of `undelivered` in their order, each remembered as delivered once
// written; false at the first that cannot be written (or without a hand-off database), with the
// problem in `d`. `fileStands`: the file open on `handoff` was found at its path just now.
bool writeHandoffRows(DbConnection* handoff, const QString& key, const Recorded& undelivered, bool fileStands, Delivery& d)
{
    d.waiting = int(undelivered.size());
    if (!undelivered.isEmpty() && !handoff) {
        d.problem = QStringLiteral("没有视频抓拍数据库，称重无法通知视频抓拍");
        logOnce(std::nullopt, d.problem);
        return false;
    }
    for (const auto& [id, sn] : undelivered) {
        try {
            insertHandoffRow(*handoff, sn, fileStands && d.delivered == 0);
        } catch (const DbError& e) {
            d.problem = QStringLiteral("视频抓拍通知写入失败（") + sn + QStringLiteral("）：") + e.userMessage();
            logOnce(e.message(), d.problem);
            return false;
        }
        ++d.delivered;
        --d.waiting;
        std::lock_guard<std::mutex> lock(ledgerMutex());
        ledgers()[key].put(id, Delivered{sn, false, SteadyClock::now(), nextSerial()});
    }
    return true;
}

// The deliveries not settled yet (id -> serial): what a check of the hand-off file settles.
QMap<qlonglong, quint64> unsettled(const QString& key)
{
    QMap<qlonglong, quint64> checked;
    std::lock_guard<std::mutex> lock(ledgerMutex());
    const Ledger& l = ledgers()[key];
    for (auto it = l.rows.cbegin(); it != l.rows.cend(); ++it)
        if (!it->settled)
            checked.insert(it.key(), it->serial);
    return checked;
}

// Marks `checked` settled once the hand-off file is found on the disk; a file that cannot be
// checked settles nothing (the next pass checks again, the announcements stay recorded).
void settleNow(DbConnection& handoff, const QString& key, const QMap<qlonglong, quint64>& checked)
{
    bool onDisk = false;
    try {
        handoff.open();
        onDisk = handoffOnDisk(handoff);
    } catch (const DbError&) {
    }
    if (onDisk)
        markSettled(key, checked);
}

// Deletes the settled announcements from the main database; false when that fails, with the
// problem in `d` (they stay announced and remembered as such: a later pass or save removes
// them).
bool removeSettledRecords(DbConnection& main, const QString& key, Delivery& d)
{
    const QList<qlonglong> ids = settledIds(key);
    if (ids.isEmpty())
        return true;
    forgetKnown(key); // read again by the next delivery
    try {
        Dataset q(&main, QStringLiteral("AnnouncementOutbox"));
        deleteIds(q, ids);
        forget(key, ids);
    } catch (const DbError& e) {
        d.problem = QStringLiteral("已通知视频抓拍的称重未能从待通知记录中删除：") + e.userMessage();
        logOnce(e.message(), d.problem);
        return false;
    }
    return true;
}
}

QString AnnouncementOutbox::thisStation()
{
    return QSysInfo::machineHostName() + QLatin1Char(':') + AppPaths::programDir();
}

int AnnouncementOutbox::record(WriteBatch& b, const QString& station, const QString& sn, const QString& createTime)
{
    static const QString sql = QStringLiteral("insert into ") + kTable + QStringLiteral("(SN, Station, CreateTime) values (?, ?, ?)");
    b.addInsert(sql, {sn, station, createTime}, QStringLiteral("id"));
    return int(b.size()) - 1;
}

std::optional<AnnouncementOutbox::Recorded> AnnouncementOutbox::known(DbConnection& main, const QString& station)
{
    if (main.kind() != DbKind::Sqlite || !main.inTransaction())
        return std::nullopt;
    // inside the transaction the mark includes every commit of another connection before it
    const std::optional<SqliteFile::CommitMark> mark = SqliteFile::commitMark(main.db());
    if (!mark)
        return std::nullopt;
    std::lock_guard<std::mutex> lock(ledgerMutex());
    const auto it = knownRows().constFind(ledgerKey(main, station));
    if (it == knownRows().cend() || !(it->mark == *mark))
        return std::nullopt;
    return it->rows;
}

QList<qlonglong> AnnouncementOutbox::settled(const DbConnection& main, const QString& station)
{
    return settledIds(ledgerKey(main, station)).mid(0, kRemoveAtOnce);
}

QList<qlonglong> AnnouncementOutbox::removeSettled(WriteBatch& b, const DbConnection& main, const QString& station)
{
    const QList<qlonglong> ids = settled(main, station);
    if (!ids.isEmpty())
        b.add(deleteSql(ids.size()), toParams(ids));
    return ids;
}

void AnnouncementOutbox::removed(DbConnection& main, const QString& station, const QList<qlonglong>& ids)
{
    if (!ids.isEmpty())
        forget(ledgerKey(main, station), ids);
}

void AnnouncementOutbox::waitForSettling()
{
    Settler::instance().waitIdle();
}

void AnnouncementOutbox::settleLater(const QString& key, const QMap<qlonglong, quint64>& checked) const
{
    // the rows went into the file open on the hand-off connection, which must still stand at its
    // path (else they may never reach the companion: never settled)
    if (!m_handoff->connected() || m_handoff->kind() != DbKind::Sqlite || SqliteFile::hasMoved(m_handoff->db()))
        return;
    const std::optional<QPair<quint64, quint64>> identity = fileIdentity(m_handoff->target());
    if (!identity)
        return;
    Settler::instance().post({key, m_handoff->connectionString(), m_handoff->target(), *identity, checked});
}

void AnnouncementOutbox::forgetDeliveries()
{
    std::lock_guard<std::mutex> lock(ledgerMutex());
    ledgers().clear();
    knownRows().clear();
}

AnnouncementOutbox::AnnouncementOutbox(DbConnection& main, DbConnection* handoff, const QString& station)
    : m_main(main)
    , m_handoff(handoff)
    , m_station(station)
{
}

AnnouncementOutbox::Delivery AnnouncementOutbox::deliver(Pass pass)
{
    Recorded rows;
    try {
        Dataset q(&m_main, QStringLiteral("AnnouncementOutbox"));
        q.setKeepPrepared(true);
        q.setSql(QStringLiteral("select id, SN from ") + kTable + QStringLiteral(" where Station=? order by id"));
        q.setParams({m_station});
        q.open();
        for (q.first(); !q.eof(); q.next())
            rows.append({q.field(0).asInteger(), q.field(1).asString()});
    } catch (const DbError& e) {
        Delivery d;
        d.waiting = -1;
        d.problem = QStringLiteral("读取待通知的称重失败：") + e.userMessage();
        logOnce(e.message(), d.problem);
        return d;
    }
    return deliver(pass, rows);
}

AnnouncementOutbox::Delivery AnnouncementOutbox::deliver(Pass pass, const Recorded& recorded)
{
    Delivery d;
    const QString key = ledgerKey(m_main, m_station);
    remember(m_main, key, recorded);
    if (pass == Pass::Full)
        waitForSettling(); // what the settler found is known before this pass settles and removes
    const bool fileStands = m_handoff && followReplacedFile(*m_handoff, key);
    const Pending p = pending(key, recorded, pass == Pass::Full);
    if (!writeHandoffRows(m_handoff, key, p.undelivered, fileStands, d))
        return d;
    // after a save, a check of the ledger already waiting or running covers these deliveries or
    // leaves them to the next
    if (p.settleDue && m_handoff && (pass == Pass::Full || !Settler::instance().checking(key))) {
        const QMap<qlonglong, quint64> checked = unsettled(key);
        if (!checked.isEmpty() && pass == Pass::AfterSave)
            settleLater(key, checked); // no save waits for the hand-off file's disk
        else if (!checked.isEmpty())
            settleNow(*m_handoff, key, checked);
    }
    if (pass == Pass::Full && !removeSettledRecords(m_main, key, d))
        return d;
    lastLogged().clear();
    return d;
}

AnnouncementOutbox::Delivery DeliverStationAnnouncements()
{
    if (!DM)
        return {};
    return AnnouncementOutbox(DM->mainConnect, &DM->LocConnect).deliver();
}
