/*
 * Simulates a serial port in memory for tests. open() succeeds or fails according to the state the
 * test set: already open, device absent, or a scripted failure message. write() collects bytes
 * into one buffer, and deliver/deliverStream emit received() only while the port is open.
 * deliverStream hands out 8-byte chunks and keeps m_left at the bytes still to come, so a receiver
 * that calls purge() mid-stream sees pending() fall to zero and ends the stream.
 */
#include "tests/testkit/fakeserial.h"

#include <algorithm>

FakeSerialChannel::FakeSerialChannel(QObject* parent)
    : SerialChannel(parent)
{
}

bool FakeSerialChannel::open(const SerialSettings& settings)
{
    // Every call counts as an attempt, even one that fails; m_opens counts only successful opens.
    ++m_attempts;
    m_error.clear();
    if (m_open) {
        m_error = SerialMessages::alreadyOpen();
        return false;
    }
    if (!m_present) {
        m_error = SerialMessages::cannotOpen();
        return false;
    }
    // m_failWith stays set after a failure, so each later open fails the same way until
    // failOpenWith is given an empty string.
    if (!m_failWith.isEmpty()) {
        m_error = m_failWith;
        return false;
    }
    m_settings = settings;
    m_open = true;
    ++m_opens;
    return true;
}

void FakeSerialChannel::close()
{
    m_open = false;
}

void FakeSerialChannel::unplug()
{
    m_present = false;
    if (!m_open)
        return;
    m_open = false;
    emit lost(QStringLiteral("Input/output error"));
}

qint64 FakeSerialChannel::write(const QByteArray& bytes)
{
    if (!m_open)
        return -1;
    m_written += bytes;
    return bytes.size();
}

void FakeSerialChannel::deliver(const QByteArray& chunk)
{
    if (m_open)
        emit received(chunk);
}

void FakeSerialChannel::deliverStream(const QByteArray& bytes)
{
    for (qsizetype at = 0; at < bytes.size() && m_open; at += 8) {
        const int before = m_purges;
        // Example: 20 bytes give chunks at 0, 8 and 16, with m_left at 12, 4 and then 0 while each
        // is delivered, so pending() inside the handler shows what the line still holds.
        m_left = std::max<qsizetype>(bytes.size() - at - 8, 0);
        deliver(bytes.mid(at, 8));
        // A purge() from the handler during this chunk drops the rest of the stream.
        if (m_purges != before)
            break;
    }
    m_left = 0;
}
