#pragma once
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <sys/types.h>

class DbConnection;

// Imports the snapshots the video companion leaves in the Photo folder into the ticket's
// picture columns: every tick at most four complete files, each stored into 图片1..图片4 (first
// weighing) or 图片5..图片8 (second weighing) by its camera, then moved to photobf. The ticket
// is looked for in DICT_CZJL_first, then among the finished tickets moved to DICT_CZJL.
// A file that cannot be imported (a name not of the snapshot form, no such ticket, not a
// picture, a picture left half-written) is moved aside into photobf/bad and logged; it does
// not count toward the four.
// The first picture stored into a column is the weighing's evidence: a column that holds a
// picture is never written again. A later picture for it (the weighing announced and
// photographed a second time, after a crash) is kept in photobf/later, logged, and does not
// count toward the four; of two pictures waiting in Photo for one column, the one taken first
// goes in (names sort by time). A file still being written is left for a later tick.
// A file reaches photobf by a rename, or (photobf on another disk) by a copy written beside its
// name and renamed once whole: a full disk leaves no empty or cut-short file there.
// When a file cannot be moved out of Photo (Photo or photobf not writable, or full) the import
// says so once (the log and Tick::notice; a full disk is named as such) and then waits: later
// ticks only retry that move, quietly and ever less often (kFirstRetrySeconds, doubled up to
// kLongestRetrySeconds), and go on once it succeeds. A file already stored is never stored again. A database failure
// leaves the files for later and is logged once while it lasts.
class PhotoImport {
public:
    // A snapshot file name: <SN>_<yyyyMMddHHmmss>_<camera 0..3>.jpg, where SN is the ticket
    // number (date form or counter form) followed by the weighing phase 1 or 2.
    struct SnapshotName {
        QString ticketNo;
        int phase = 0;
        int camera = 0;
        // "图片1".."图片8"
        QString column() const;
    };
    static std::optional<SnapshotName> parse(const QString& fileName);

    struct Folders {
        QString photo;   // where the snapshots arrive
        QString done;    // imported files
        QString aside;   // files that could not be imported
        QString later;   // later pictures for columns that already hold one
    };
    // Photo, photobf, photobf/bad and photobf/later beside the program.
    static Folders stationFolders();

    struct Tick {
        QStringList imported;  // file names stored into tickets
        QStringList setAside;  // file names moved aside
        QStringList later;     // later pictures kept apart: their columns already hold one
        QStringList waiting;   // files still being written, left for a later tick
        QString error;         // a database failure that ended the tick (files stay)
        QString notice;        // a file could not be moved: the import waits (said once)
        bool blocked = false;  // the tick did nothing but wait for that move
        QString lastTable;     // the ticket table of the last imported file
    };

    static constexpr int kPerTick = 4;
    // A picture that is still incomplete this long after its last change is given up.
    static constexpr int kHalfWrittenSeconds = 60;
    static constexpr int kFirstRetrySeconds = 2;
    static constexpr int kLongestRetrySeconds = 60;

    explicit PhotoImport(DbConnection& c, Folders folders = stationFolders());

    // One timer tick. `now` decides whether an incomplete file is still being written.
    Tick tick(const QDateTime& now = QDateTime::currentDateTimeUtc());

    // The file the import waits on (empty when it does not wait).
    QString waitingFor() const { return m_stuck.path; }
    // Why the import waits, for the operator ("" when it does not wait).
    QString problem() const { return m_notice; }

    // The file system calls a move makes. rename: into another folder without replacing a file
    // of that name, 0 or the error number (EXDEV between two file systems: the file is then
    // copied). write: as ::write. Tests put the folders on two file systems, or fill a disk.
    struct Disk {
        std::function<int(const QString& from, const QString& to)> rename;
        std::function<ssize_t(int fd, const void* data, size_t size)> write;
    };
    static Disk realDisk();
    void setDisk(Disk disk) { m_disk = std::move(disk); }

private:
    // False when the file could not be moved: the import waits on it from now on.
    bool setAside(const QString& path, const QString& reason, const QDateTime& now, Tick& t);
    bool moveOrWait(const QString& path, const QString& folder, const QDateTime& now, Tick& t);
    int moveInto(const QString& path, const QString& folder);

    DbConnection& m_c;
    Folders m_folders;
    struct Stuck {
        QString path, folder;
    } m_stuck;
    QString m_notice;
    QDateTime m_nextTry;  // the next retry of the waiting move
    int m_retryDelay = 0; // seconds
    Disk m_disk;
    bool m_dbFailing = false; // a database failure was logged; logged again after a tick got through
};
