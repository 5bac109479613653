/*
 * Opens a serial device for a simulator tool from a line settings text, and turns standard input
 * into line signals. SimLine::open reports a failed open on stderr. A later loss of the device
 * sets *exitCode to 1 and quits the Qt event loop. StdinLines keeps an unfinished line in
 * m_pending and emits one line() per newline, then closed() at end of input.
 */
#include "tools/sim-common/simline.h"

#include "platform/serial/serialport.h"

#include <QCoreApplication>
#include <cstdio>
#include <unistd.h>

bool SimLine::open(SerialPort& port, const QString& tool, const QString& device, const QString& protocl, int readIntervalMs,
                   int* exitCode)
{
    SerialSettings line;
    line.name = device;
    const SerialLine::Protocl pr = SerialLine::parseProtocl(protocl);
    // A text whose parsed baud is zero or negative falls back to 9600.
    line.baud = pr.baud > 0 ? pr.baud : 9600;
    line.applyProtoclFields(protocl);
    line.readIntervalMs = readIntervalMs;
    if (!port.open(line)) {
        // The port's "\r\n"-separated error text is joined with ": " so the whole message stays on
        // one stderr line.
        std::fprintf(stderr, "%s: %s: %s\n", qPrintable(tool), qPrintable(device),
                     qPrintable(port.errorText().replace(QLatin1String("\r\n"), QLatin1String(": "))));
        return false;
    }
    // The lambda writes through exitCode later, so the int it points to must outlive the event
    // loop.
    QObject::connect(&port, &SerialChannel::lost, qApp, [tool, device, exitCode](const QString& reason) {
        std::fprintf(stderr, "%s: %s went away: %s\n", qPrintable(tool), qPrintable(device), qPrintable(reason));
        *exitCode = 1;
        QCoreApplication::quit();
    });
    return true;
}

StdinLines::StdinLines(QObject* parent)
    : QObject(parent)
    , m_notifier(STDIN_FILENO, QSocketNotifier::Read)
{
    connect(&m_notifier, &QSocketNotifier::activated, this, [this] {
        char buf[256];
        const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
        // End of input or a read error: the notifier is disabled so it does not fire again on the
        // closed descriptor.
        if (n <= 0) {
            m_notifier.setEnabled(false);
            emit closed();
            return;
        }
        m_pending.append(buf, n);
        // Each pass takes one complete line. For example "ab\ncd" emits "ab" and keeps "cd" until
        // its newline arrives; text left without a newline is never emitted.
        for (qsizetype at; (at = m_pending.indexOf('\n')) >= 0;) {
            const QString text = QString::fromUtf8(m_pending.left(at)).trimmed();
            m_pending.remove(0, at + 1);
            emit line(text);
        }
    });
}
