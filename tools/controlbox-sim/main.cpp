// weylan-controlbox-sim: a lane control box on a serial device or a pseudo-terminal. It answers
// the station's commands with the box's reply codes, reports the infrared check as told, and
// logs every command it received.
#include "platform/serial/serialport.h"
#include "tools/controlbox-sim/boxsim.h"
#include "tools/sim-common/simline.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <cstdio>

namespace {
// Shown by --help; plain ASCII, so read as Latin-1.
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

// Parses the options, sets up the box and its log, and opens the port. It then answers commands
// and takes control lines from standard input until quit.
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
    // --infrared defaults to "valid", so this always runs. An unknown word ends with code 2 before
    // the port is opened.
    if (!BoxSimulator::infraredOf(p.value(QStringLiteral("infrared")), &ir)) {
        std::fprintf(stderr, "weylan-controlbox-sim: --infrared: valid, invalid or silent\n");
        return 2;
    }
    box.setInfrared(ir);

    // Either the --log file opened for appending or standard output wrapped in the same QFile, so
    // log writes to both the same way.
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
    // Each line gets the time of day to the millisecond and is flushed at once, so a file being
    // followed shows commands as they come.
    auto log = [&](const QString& line) {
        logFile.write((QTime::currentTime().toString(QStringLiteral("HH:mm:ss.zzz ")) + line + QLatin1Char('\n')).toUtf8());
        logFile.flush();
    };

    const QString device = p.positionalArguments().first();
    SerialPort port;
    int exitCode = 0;
    // answer a command as soon as it is whole
    if (!SimLine::open(port, QStringLiteral("weylan-controlbox-sim"), device, p.value(QStringLiteral("protocl")),
                       SerialPort::kMinimumIdleGapMs, &exitCode))
        return 1;
    // A chunk may hold part of a command, a whole one or several, and box keeps any remainder for
    // the next chunk. The log lines are written before the reply is sent. A reply is written only
    // when some command in the chunk was answered.
    QObject::connect(&port, &SerialChannel::received, &app, [&](const QByteArray& chunk) {
        QStringList lines;
        const QByteArray reply = box.receive(chunk, &lines);
        for (const QString& l : lines)
            log(l);
        if (!reply.isEmpty())
            port.write(reply);
    });

    StdinLines input;
    QObject::connect(&input, &StdinLines::line, &app, [&](const QString& text) {
        // simplified collapses runs of spaces, and value gives an empty string past the end, so
        // "confirm" alone reads as arg "".
        const QStringList words = text.simplified().split(QLatin1Char(' '));
        const QString verb = words.value(0).toLower(), arg = words.value(1).toLower();
        BoxSimulator::Infrared state;
        // "infrared" with a word that infraredOf refuses falls through the other verbs and is
        // reported as unknown input.
        if (verb == QLatin1String("infrared") && BoxSimulator::infraredOf(arg, &state)) {
            box.setInfrared(state);
            log(QStringLiteral("infrared ") + arg);
        } else if (verb == QLatin1String("confirm")) {
            // Any word other than "yes" clears the signal, so "confirm" alone turns it off. Mute
            // likewise turns on only for "on".
            box.setConfirmation(arg == QLatin1String("yes"));
            log(QStringLiteral("confirm ") + arg);
        } else if (verb == QLatin1String("mute")) {
            box.setMute(arg == QLatin1String("on"));
            log(QStringLiteral("mute ") + arg);
        } else if (verb == QLatin1String("quit")) {
            app.quit();
        } else if (!verb.isEmpty()) {
            // Blank lines give an empty verb and are skipped silently.
            std::fprintf(stderr, "weylan-controlbox-sim: unknown input: %s\n", qPrintable(text));
        }
    });
    app.exec();
    port.close();
    return exitCode;
}
