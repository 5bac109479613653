#pragma once
#include <QDateTime>
#include <QString>
#include <optional>

// What the weighing program and its video companion agree on. They meet only through the
// station folder: the weighing program announces a weighing by its SN in the hand-off table,
// the companion photographs it into the photo folder under a name that carries the SN, and the
// weighing program reads the pictures back by that name.
namespace Handoff {
// The hand-off table (in the hand-off database): the SNs waiting for their photos.
inline const QString kTable = QStringLiteral("tab_curbangdan");
// The folder, beside the programs, where the companion writes its snapshots.
inline const QString kPhotoFolder = QStringLiteral("Photo");

// How long each program waits for the hand-off file while another connection holds it. The
// two programs hold it for milliseconds: the weighing program's inserts do not wait for the disk,
// the companion's deletes do (hence the longer wait on the weighing side). A file held longer
// (another program, a lock on the file) is not waited for: neither program waits on its window's
// thread, and what could not be done now is done at a later pass.
inline constexpr int kWeighingBusyTimeoutMs = 250;
inline constexpr int kCompanionBusyTimeoutMs = 100;

// The SN of a weighing: the ticket number, then the phase ("1" first weighing, "2" second).
inline QString sn(const QString& ticketNo, const QString& phase) { return ticketNo + phase; }

// The file name of the snapshot of `sn` taken at `time` by channel `channel` (0 to 3):
// "<SN>_yyyyMMddHHmmss_<channel>.jpg". Plain concatenation: nothing in the SN is taken for a
// placeholder.
QString snapshotFileName(const QString& sn, const QDateTime& time, int channel);

// What a snapshot's file name says: the SN split into the ticket number and the phase, and the
// channel. Nothing for any other name (case of ".jpg" aside).
struct Snapshot {
    QString ticketNo;
    int phase = 0;   // 1 or 2
    int channel = 0; // 0 to 3
};
std::optional<Snapshot> parseSnapshotFileName(const QString& fileName);
}
