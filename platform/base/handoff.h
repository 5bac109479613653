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
