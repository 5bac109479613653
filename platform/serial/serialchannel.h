#pragma once
#include <QByteArray>
#include <QObject>
#include <QString>

#include "platform/serial/serialsettings.h"

// One serial line as the programs use it: open with line settings, close, write, purge the
// bytes not yet delivered, and a receive event per chunk. Received bytes come in stream order
// as chunks of at most 8 bytes; fewer than 8 only once the line has been idle for the read
// interval, so three chunks of a continuous stream are 24 consecutive bytes of it.
// SerialPort is the real one; tests hand a fake or a pty to the code that takes a channel.
class SerialChannel : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~SerialChannel() override = default;

    // Opens the line. False when it could not be opened: errorText() then holds the message
    // to show ("打开串口出错\r\n此串口不存在或被占用", "此串口已经打开", ...).
    virtual bool open(const SerialSettings& settings) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // Bytes written to the line (-1 when it is not open).
    virtual qint64 write(const QByteArray& bytes) = 0;
    // Drops every received byte that has not been delivered yet (the driver's queue too).
    virtual void purge() = 0;
    // Received bytes not delivered yet (the driver's queue too): a backlog when the program
    // fell behind the line, or the rest of what the line just sent.
    virtual qint64 pending() const = 0;
    virtual QString errorText() const = 0;
    virtual SerialSettings settings() const = 0;
    // Whether the device a port name stands for is there to be opened (a pulled USB adapter,
    // a pseudo-terminal whose peer ended, are not). Cheap: no opening, no lock.
    virtual bool devicePresent(const QString& name) const;

signals:
    // One receive event: 1 to 8 bytes.
    void received(const QByteArray& chunk);
    // The line was closed because the device went away (read or resource error).
    void lost(const QString& reason);
};

// The messages of a port that cannot be opened.
namespace SerialMessages {
QString cannotOpen();   // "打开串口出错\r\n此串口不存在或被占用"
QString alreadyOpen();  // "此串口已经打开"
// A device that exists and that another port (of this or another program) holds.
QString inUse(const QString& name);
}
