#pragma once
#include <QObject>
#include <QString>
#include <QTimer>
#include <array>
#include <functional>
#include <memory>

#include "vistrel/capture/cpuload.h"
#include "vistrel/capture/recordclock.h"
#include "vistrel/core/channelrecord.h"
#include "vistrel/core/mediafloor.h"

class CaptureCard;

// Recording and plain capture of the four channels, without any window.
//
// Every open channel captures from start-up to "NULL.avi" (no file), its compressed frames going
// to the network viewers. startRecording() gives every selected open channel a time-stamped AVI
// file under Media, with its own capture settings, and runs its record clock; stopRecording()
// finishes every recording file and puts every open channel back into plain capture. The
// channels not selected are stopped while the others record.
//
// The processor-load check (sample() once a second) holds the compressed work of every channel
// back after two saturated seconds in a row.
//
// While recording, the free space of Media's disk is checked once a second against the floor of
// Vistrel.ini (MediaFloor): below it the oldest recording files are removed, never one being
// written and nothing but recordings; with removal off, or nothing left to remove, every channel
// finishes its file and waits (one notice) until the disk has room again, then records on in new
// files (a stop that comes back within a minute of recording is not shown again). A channel
// waiting for room keeps its record clock still.
//
// Lives on the user-interface thread; the capture threads only ask allowCompressed().
class ChannelRecorder : public QObject {
    Q_OBJECT
public:
    static constexpr int Channels = RecordClock::Channels;
    using Records = std::array<ChannelRecord, Channels>;

    // `records`: the dialog's channel records (read and written in place; they must outlive the
    // recorder's use). The processor statistics come from cpuStatPath().
    ChannelRecorder(CaptureCard* card, Records* records, const QString& programFolder, QObject* parent = nullptr);
    ~ChannelRecorder() override;

    // The processor statistics the recorders read: "/proc/stat", or the file given here (tests;
    // an empty text restores the default).
    static QString cpuStatPath();
    static void setCpuStatPath(const QString& path);

    // Whether channel c takes part in a recording (the 通道 boxes).
    std::function<bool(int c)> selected;
    // Called for every channel whose recording stopped (the motion lamp goes off).
    std::function<void(int c)> stopped;
    // Shows a problem met while recording (a file that cannot be written) without waiting for
    // anybody: the clocks, the file switches and 停止录像 go on. Without it a message box shows it.
    std::function<void(const QString& text)> notice;

    // A channel whose file could not be written waits this many seconds of its clock before it
    // tries again in a new file; after this many seconds of writing again its problem is over
    // (the next one is shown again): a disk that fills again at once is the same problem.
    static constexpr int RetrySeconds = 2;
    static constexpr int SettledSeconds = 60;

    // The channel's capture settings handed to the card (a capture takes them at its start).
    void applyCaptureSettings(int c);
    // Plain capture: MPEG mode 1 to "NULL.avi", frame counter 0, capture running.
    void startPlainCapture(int c);
    // The sound of plain capture (audio mode 0, MPEG audio mode 1: to the network viewers).
    void startPlainSound(int c);

    // 录像: true when at least one channel records afterwards.
    bool startRecording();
    // 停止录像: true when every recording file was finished properly.
    bool stopRecording();
    bool recording(int c) const { return m_clock.running(c); }
    // Channel c records but has no file now: its last one could not be written, it tries again.
    bool waitingForRoom(int c) const { return recording(c) && m_waiting[c]; }
    // Recording waits because the disk of Media is below its floor.
    bool heldAtFloor() const { return m_atFloor; }
    bool anyRecording() const;
    // The file channel c records into (empty when it does not record).
    QString recordingFile(int c) const;

    RecordClock& clock() { return m_clock; }
    QTimer* fileSwitchTimer(int c) { return c >= 0 && c < Channels ? &m_switch[c] : nullptr; }
    // The file-switch timer of a recording channel ran out: its file is finished and recording
    // goes on in a new time-stamped one (the clock keeps counting).
    void switchFile(int c);

    // The floor kept on the disk of Media (read from Vistrel.ini when the recorder is made).
    const MediaFloor::Settings& floor() const { return m_floor; }
    void setFloor(const MediaFloor::Settings& floor) { m_floor = floor; }
    QString mediaFolder() const;
    // The floor check (floorTimer() runs it once a second while recording).
    void keepFloor();
    QTimer* floorTimer() { return &m_floorTimer; }

    // The processor-load check: sampleCpuLoad() once a second from startCpuCheck() on; the new load.
    void startCpuCheck();
    QTimer* cpuTimer() { return &m_cpuTimer; }
    double sampleCpuLoad();
    CpuLoad& cpuLoad() { return *m_cpu; }
    // The capture's compressed-video question: 0 while the machine is saturated, else 1.
    int allowCompressed() const { return m_cpu->allowCompressed(); }

signals:
    // Channel c's recorded seconds went up (its record holds the new value).
    void clockTicked(int c);

private:
    ChannelRecord* record(int c) const;
    QString newFileName(int c) const;
    bool startFile(int c, const QString& file, QStringList* errors);
    bool finishFile(int c, QStringList* errors);
    void onTick(int c, int seconds);
    void report(const QStringList& errors);
    void notify(const QStringList& errors);
    void show(const QString& text);
    void fileFailed(int c, const QString& error, QStringList* errors);
    void retryFile(int c, int ticks);
    void setWaiting(int c, bool waiting);
    // Brings the free space up to `wanted` by removing the oldest recordings (the floor being
    // `floor`); the space afterwards.
    MediaFloor::DiskSpace removeOldest(MediaFloor::DiskSpace space, qint64 wanted, qint64 floor);
    // Whether recording may go on: the floor's state brought up to date (removing or holding).
    bool roomAboveFloor();
    void holdAtFloor(const MediaFloor::DiskSpace& space, qint64 floor);

    CaptureCard* m_card;
    Records* m_records;
    QString m_folder;
    std::unique_ptr<CpuLoad> m_cpu;
    RecordClock m_clock;
    std::array<QTimer, Channels> m_switch;
    QTimer m_cpuTimer;
    QTimer m_floorTimer;
    MediaFloor::Settings m_floor;
    bool m_atFloor = false;
    // The stop at the floor has been shown (until recording stays above it for SettledSeconds).
    bool m_floorShown = false;
    int m_aboveFloorChecks = 0;
    QStringList m_unremovable; // recordings that could not be removed (traced once)
    std::array<QString, Channels> m_files;
    // The channel's present problem has been shown (until it records again for SettledSeconds).
    std::array<bool, Channels> m_errorShown{};
    std::array<bool, Channels> m_waiting{};
    std::array<int, Channels> m_retryAt{};
    std::array<int, Channels> m_writingSince{};
};
