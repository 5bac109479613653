#pragma once
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

// The weighings (SNs) photographed by the companion of this station, kept in a file of the
// program folder so that a weighing announced again (the weighing program started again after a
// crash announces what it could not yet settle) is not photographed again, also after a restart
// of the companion. The first pictures of a weighing are its evidence; later ones would show the
// scale as it is at the restart.
//
// One line per weighing: the local time photographed "yyyy-MM-dd HH:mm:ss", a tab, the SN, LF
// (UTF-8). A line is on the disk before add() returns, so the hand-off row it stands for is
// deleted only after it. Lines older than KeepDays are dropped when the file is read; a line cut
// off by a crash is dropped too (its weighing may then be photographed again; the weighing
// program keeps the first pictures). Only the program holding the station's lock writes it.
class SnapshotRecord {
public:
    static constexpr int KeepDays = 30;

    // "<program folder>/Photographed.txt"
    static QString stationFile();

    // Reads the file (a missing file is an empty record); what cannot be read is traced.
    explicit SnapshotRecord(const QString& file = stationFile());

    bool contains(const QString& sn) const { return m_sns.contains(sn); }
    // When `sn` was photographed (invalid when it was not).
    QDateTime photographed(const QString& sn) const { return m_sns.value(sn); }
    // Records `sn` as photographed at `when`. The run knows it at once; false with the reason
    // when the file could not be written (tried again with the next add()).
    bool add(const QString& sn, const QDateTime& when, QString* error = nullptr);

private:
    void load();

    QString m_file;
    QHash<QString, QDateTime> m_sns;
    QByteArray m_unwritten;      // lines not yet in the file
    bool m_needsNewline = false; // the file ends in a line cut off
};
