// weylan-controlbox-sim: a lane control box on a serial device or a pseudo-terminal. It answers
// the station's commands with the box's reply codes, reports the infrared check as told, and
// logs every command it received.
#include "platform/serial/serialport.h"
#include "tools/controlbox-sim/boxsim.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QSocketNotifier>
#include <cstdio>
#include <unistd.h>

namespace {
const char* kDescription =
    "A lane control box on a serial device or a pseudo-terminal.\n"
    "\n"
    "Commands in: 1Bh, the device ('1', '2' or '3'), the command character, 0Dh.\n"
    "Replies out: 1Bh, the two code bytes, 0Dh (\"3131\" for a raised barrier 1#, \"1234\" for\n"
    "the communication test, \"3350\"/\"3357\" for a valid/invalid infrared check, ...).\n"
    "Every command received is logged, one line each, to standard output or --log.\n"
    "\n"
    "Lines on standard input change the box while it runs:\n"
    "  infrared valid|invalid|silent   how the infrared query is answered\n"
    "  confirm yes|no                  the confirmation signal\n"
    "  mute on|off                     answer nothing at all\n"
    "  quit\n"
    "\n"
    "Examples:\n"
    "  weylan-controlbox-sim /tmp/box1\n"
    "  weylan-controlbox-sim /dev/ttyS4 --infrared invalid --log box.log";
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("weylan-controlbox-sim"));
    QCommandLineParser p;
    p.setApplicationDescription(QString::fromLatin1(kDescription));
    p.addHelpOption();
    p.addPositionalArgument(QStringLiteral("device"), QStringLiteral("Serial device or pseudo-terminal of the box."));
    p.addOption({QStringLiteral("protocl"), QStringLiteral("Line settings (default 9600,None,8,1)."), QStringLiteral("text"),
                 QStringLiteral("9600,None,8,1")});
    p.addOption({QStringLiteral("infrared"), QStringLiteral("valid, invalid or silent (default valid)."), QStringLiteral("state"),
                 QStringLiteral("valid")});
    p.addOption({QStringLiteral("log"), QStringLiteral("Append the log to this file in place of standard output."),
                 QStringLiteral("file")});
    p.process(app);
    if (p.positionalArguments().size() != 1) {
        std::fprintf(stderr, "weylan-controlbox-sim: give one device (see --help)\n");
        return 2;
    }
    BoxSimulator box;
    BoxSimulator::Infrared ir;
    if (!BoxSimulator::infraredOf(p.value(QStringLiteral("infrared")), &ir)) {
        std::fprintf(stderr, "weylan-controlbox-sim: --infrared: valid, invalid or silent\n");
        return 2;
    }
    box.setInfrared(ir);

    QFile logFile;
    if (p.isSet(QStringLiteral("log"))) {
        logFile.setFileName(p.value(QStringLiteral("log")));
        if (!logFile.open(QIODevice::Append | QIODevice::Text)) {
            std::fprintf(stderr, "weylan-controlbox-sim: cannot write %s\n", qPrintable(logFile.fileName()));
            return 1;
        }
    } else {
        logFile.open(stdout, QIODevice::WriteOnly | QIODevice::Text);
    }
    auto log = [&](const QString& line) {
        logFile.write((QTime::currentTime().toString(QStringLiteral("HH:mm:ss.zzz ")) + line + QLatin1Char('\n')).toUtf8());
        logFile.flush();
    };

    SerialSettings line;
    line.name = p.positionalArguments().first();
    const SerialLine::Protocl pr = SerialLine::parseProtocl(p.value(QStringLiteral("protocl")));
    line.baud = pr.baud > 0 ? pr.baud : 9600;
    line.applyProtoclFields(p.value(QStringLiteral("protocl")));
    line.readIntervalMs = SerialPort::kMinimumIdleGapMs;  // answer a command as soon as it is whole
    SerialPort port;
    if (!port.open(line)) {
        std::fprintf(stderr, "weylan-controlbox-sim: %s: %s\n", qPrintable(line.name),
                     qPrintable(port.errorText().replace(QLatin1String("\r\n"), QLatin1String(": "))));
        return 1;
    }
    int exitCode = 0;
    QObject::connect(&port, &SerialChannel::lost, &app, [&](const QString& reason) {
        std::fprintf(stderr, "weylan-controlbox-sim: %s went away: %s\n", qPrintable(line.name), qPrintable(reason));
        exitCode = 1;
        app.quit();
    });
    QObject::connect(&port, &SerialChannel::received, &app, [&](const QByteArray& chunk) {
        QStringList lines;
        const QByteArray reply = box.receive(chunk, &lines);
        for (const QString& l : lines)
            log(l);
        if (!reply.isEmpty())
            port.write(reply);
    });

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buf[256];
        const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
        if (n <= 0) {
            input.setEnabled(false);  // standard input closed: run on
            return;
        }
        pending.append(buf, n);
        for (qsizetype at; (at = pending.indexOf('\n')) >= 0;) {
            const QStringList words = QString::fromUtf8(pending.left(at)).simplified().split(QLatin1Char(' '));
            pending.remove(0, at + 1);
            const QString verb = words.value(0).toLower(), arg = words.value(1).toLower();
            BoxSimulator::Infrared state;
            if (verb == QLatin1String("infrared") && BoxSimulator::infraredOf(arg, &state)) {
                box.setInfrared(state);
                log(QStringLiteral("infrared ") + arg);
            } else if (verb == QLatin1String("confirm")) {
                box.setConfirmation(arg == QLatin1String("yes"));
                log(QStringLiteral("confirm ") + arg);
            } else if (verb == QLatin1String("mute")) {
                box.setMute(arg == QLatin1String("on"));
                log(QStringLiteral("mute ") + arg);
            } else if (verb == QLatin1String("quit")) {
                app.quit();
            } else if (!verb.isEmpty()) {
                std::fprintf(stderr, "weylan-controlbox-sim: unknown input: %s\n", qPrintable(words.join(QLatin1Char(' '))));
            }
        }
    });
    app.exec();
    port.close();
    return exitCode;
}
