#pragma once
#include <QSerialPort>
#include <functional>

#include "platform/serial/chunksplitter.h"
#include "platform/serial/serialchannel.h"

// A serial line over QSerialPort (see SerialChannel). Settings the machine cannot give are
// replaced and logged once per opening: 1.5 stop bits become 2. On a pseudo-terminal the
// modem-line calls fail; that is not an error. When the device goes away (read or resource
// error) the port is closed at once, logged, and lost() is emitted.
//
// A port is held by one opener at a time, whatever program opens it and under whichever name
// of the device. An open port holds the device three ways: the terminal's exclusive mode
// (TIOCEXCL: further opens fail, except for root), an flock() on the device (honoured by
// every program that locks before it uses a line, root included, and released by the kernel
// when the holder dies, so it never goes stale) and a lock file of the UUCP convention
// (LCK..<device> in the lock folder, pid first, written by the serial library). Opening
// refuses a device whose flock another opener holds, that another opener holds in exclusive
// mode, or whose lock file names another running program. A program that opens the device
// with neither lock nor exclusive mode cannot be seen and is not refused.
class SerialPort : public SerialChannel {
    Q_OBJECT
public:
    // Receives the error-log entries of every port: the routine and the message. The program
    // installs one that writes its error log; without it they go to the debug output.
    using LogHook = std::function<void(const QString& routine, const QString& message)>;
    static void setLogHook(LogHook hook);

    // The shortest idle gap that ends a short chunk: the line cannot be called idle within
    // three character times, and the drivers of the old stations never timed a read interval
    // finer than a timer tick.
    static constexpr int kMinimumIdleGapMs = 20;
    static int idleGapFor(const SerialSettings& s);

    explicit SerialPort(QObject* parent = nullptr);
    ~SerialPort() override;

    bool open(const SerialSettings& settings) override;
    void close() override;
    bool isOpen() const override;
    qint64 write(const QByteArray& bytes) override;
    void purge() override;
    qint64 pending() const override;
    QString errorText() const override { return m_error; }
    SerialSettings settings() const override { return m_settings; }

    // The running program other than this one that a UUCP lock file of `devicePath` names
    // (0: none). Lock files of programs that have ended do not count, nor those whose number
    // a process started after the file was written now has.
    static qint64 lockFileHolder(const QString& devicePath);

private:
    void onReadyRead();
    void onError(QSerialPort::SerialPortError e);
    bool holdExclusively();
    void fixLine();
    static void log(const QString& routine, const QString& message);

    QSerialPort m_port;
    ChunkSplitter m_splitter;
    SerialSettings m_settings;
    QString m_error;
};
