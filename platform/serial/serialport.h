#pragma once
#include <QSerialPort>
#include <functional>

#include "platform/serial/chunksplitter.h"
#include "platform/serial/serialchannel.h"

// A serial line over QSerialPort (see SerialChannel). Settings the machine cannot give are
// replaced and logged once per opening: 1.5 stop bits become 2. On a pseudo-terminal the
// modem-line calls fail; that is not an error. When the device goes away (read or resource
// error) the port is closed at once, logged, and lost() is emitted.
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
    QString errorText() const override { return m_error; }
    SerialSettings settings() const override { return m_settings; }

private:
    void onReadyRead();
    void onError(QSerialPort::SerialPortError e);
    void fixLine();
    static void log(const QString& routine, const QString& message);

    QSerialPort m_port;
    ChunkSplitter m_splitter;
    SerialSettings m_settings;
    QString m_error;
};
