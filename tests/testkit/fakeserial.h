#pragma once
#include <QByteArray>
#include <QList>

#include "platform/serial/serialchannel.h"

// A serial channel without a device: the test decides whether it opens, hands it chunks as
// the line would deliver them, and reads back what was written and how often it was purged.
class FakeSerialChannel : public SerialChannel {
    Q_OBJECT
public:
    explicit FakeSerialChannel(QObject* parent = nullptr);

    // The next open() fails with this message (empty: it succeeds).
    void failOpenWith(const QString& message) { m_failWith = message; }

    bool open(const SerialSettings& settings) override;
    void close() override;
    bool isOpen() const override { return m_open; }
    qint64 write(const QByteArray& bytes) override;
    void purge() override
    {
        ++m_purges;
        m_left = 0;
    }
    // The bytes of the stream being delivered that are still to come.
    qint64 pending() const override { return m_left; }
    QString errorText() const override { return m_error; }
    SerialSettings settings() const override { return m_settings; }
    bool devicePresent(const QString&) const override { return m_present; }

    // The device goes away: an open port closes and says it is lost; the device is not there
    // until plugIn().
    void unplug();
    void plugIn() { m_present = true; }

    // One receive event (only while open, as a closed port delivers nothing).
    void deliver(const QByteArray& chunk);
    // A stream cut into chunks of 8 bytes (the last may be shorter), delivered in order, as a
    // line delivers bytes that arrived at once; the chunks not yet delivered when the receiver
    // purges are dropped, as on a real line.
    void deliverStream(const QByteArray& bytes);

    int opens() const { return m_opens; }
    int openAttempts() const { return m_attempts; }
    int purges() const { return m_purges; }
    QByteArray written() const { return m_written; }

private:
    bool m_open = false;
    bool m_present = true;
    int m_opens = 0;
    int m_attempts = 0;
    int m_purges = 0;
    qint64 m_left = 0; // bytes of the stream being delivered still to come
    QString m_failWith, m_error;
    SerialSettings m_settings;
    QByteArray m_written;
};
