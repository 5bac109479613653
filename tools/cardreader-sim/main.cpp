// weylan-cardreader-sim: a card reader on a serial device or a pseudo-terminal. It sends card
// numbers as a reader does (the number's characters in one burst, no start or end byte unless
// --suffix adds one), on request or on a schedule.
#include "platform/base/textcodec.h"
#include "platform/serial/serialport.h"
#include "tools/sim-common/simline.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTimer>
#include <cstdio>

namespace {
// Shown by --help; read as UTF-8 since the examples hold non-ASCII plate text.
const char* kDescription =
    "A card reader on a serial device or a pseudo-terminal.\n"
    "\n"
    "Sends each card number as one burst of its characters. On a schedule: --cards A,B,C\n"
    "--every 5 sends A, B, C, A, ... one every 5 seconds (--count ends after that many).\n"
    "On request: every line on standard input is a card number to send now (\"quit\" ends).\n"
    "--suffix adds bytes after each number (hexadecimal, \"0D0A\" for CR LF).\n"
    "A number's characters are sent in GB18030 (which holds GBK), as a reader of a Chinese\n"
    "station sends them; --encoding UTF-8 sends UTF-8, --encoding hex takes each number as\n"
    "hexadecimal bytes to send as they are (\"BEA9FF\").\n"
    "\n"
    "Examples:\n"
    "  weylan-cardreader-sim /tmp/reader1 --cards 00123456 --every 20\n"
    "  echo 00123456 | weylan-cardreader-sim /dev/ttyS2\n"
    "  echo 京A1234 | weylan-cardreader-sim /tmp/reader1";
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("weylan-cardreader-sim"));
    QCommandLineParser p;
    p.setApplicationDescription(QString::fromUtf8(kDescription));
    p.addHelpOption();
    p.addPositionalArgument(QStringLiteral("device"), QStringLiteral("Serial device or pseudo-terminal of the reader."));
    p.addOption({QStringLiteral("protocl"), QStringLiteral("Line settings (default 9600,None,8,1)."), QStringLiteral("text"),
                 QStringLiteral("9600,None,8,1")});
    p.addOption({QStringLiteral("cards"), QStringLiteral("Card numbers sent on the schedule, comma-separated."), QStringLiteral("list")});
    p.addOption({QStringLiteral("every"), QStringLiteral("Seconds between two scheduled cards."), QStringLiteral("s")});
    p.addOption({QStringLiteral("first"), QStringLiteral("Seconds before the first scheduled card (default: --every)."), QStringLiteral("s")});
    p.addOption({QStringLiteral("count"), QStringLiteral("Scheduled cards to send, then end (default: until stopped)."), QStringLiteral("n")});
    p.addOption({QStringLiteral("suffix"), QStringLiteral("Bytes sent after each number, hexadecimal."), QStringLiteral("hex")});
    p.addOption({QStringLiteral("encoding"), QStringLiteral("GB18030 (default), UTF-8, or hex: the numbers are hexadecimal bytes."),
                 QStringLiteral("name"), QStringLiteral("GB18030")});
    p.process(app);
    if (p.positionalArguments().size() != 1) {
        std::fprintf(stderr, "weylan-cardreader-sim: give one device (see --help)\n");
        return 2;
    }
    // Empty items are dropped, so "A,,B" gives two cards and an unset --cards gives none.
    const QStringList cards = p.value(QStringLiteral("cards")).split(QLatin1Char(','), Qt::SkipEmptyParts);
    bool ok = true;
    // An unset --every leaves ok true and every at 0, which means no schedule; only typed input is
    // sent then.
    const double every = p.isSet(QStringLiteral("every")) ? p.value(QStringLiteral("every")).toDouble(&ok) : 0;
    // A schedule needs at least one card, because the timer picks its card by taking the count
    // sent modulo the list's size.
    if (!ok || every < 0 || (every > 0 && cards.isEmpty())) {
        std::fprintf(stderr, "weylan-cardreader-sim: --every needs a number of seconds and --cards\n");
        return 2;
    }
    // --first defaults to --every, so the first card waits one full period unless told otherwise.
    const double first = p.isSet(QStringLiteral("first")) ? p.value(QStringLiteral("first")).toDouble(&ok) : every;
    const long long count = p.isSet(QStringLiteral("count")) ? p.value(QStringLiteral("count")).toLongLong(&ok) : 0;
    if (!ok || first < 0 || count < 0) {
        std::fprintf(stderr, "weylan-cardreader-sim: --first and --count must be numbers\n");
        return 2;
    }
    // Hex text becomes raw bytes, so "0D0A" gives CR LF. An unset --suffix gives no bytes.
    const QByteArray suffix = QByteArray::fromHex(p.value(QStringLiteral("suffix")).toLatin1());
    const QString encodingName = p.value(QStringLiteral("encoding"));
    // "hex" is matched here by name, apart from TextCodec's names, so encoding stays empty in hex
    // mode. send tests hex first and so never dereferences it then.
    const bool hex = encodingName.compare(QLatin1String("hex"), Qt::CaseInsensitive) == 0;
    const std::optional<TextCodec::Encoding> encoding = TextCodec::encodingNamed(encodingName);
    if (!hex && !encoding) {
        std::fprintf(stderr, "weylan-cardreader-sim: --encoding is GB18030, UTF-8 or hex\n");
        return 2;
    }

    const QString device = p.positionalArguments().first();
    SerialPort port;
    int exitCode = 0;
    // The port opens before any timer or input is connected, so a device that cannot be opened
    // ends the run with 1 before anything is sent.
    if (!SimLine::open(port, QStringLiteral("weylan-cardreader-sim"), device, p.value(QStringLiteral("protocl")),
                       SerialSettings().readIntervalMs, &exitCode))
        return 1;
    // Builds one burst, number then suffix, and writes it at once. A short write sets exit code 1
    // and stops the event loop. The echo on standard output is flushed so a pipe reading it sees
    // each card as it goes.
    auto send = [&](const QString& card) {
        const QByteArray number = hex                                     ? QByteArray::fromHex(card.toLatin1())
                                  : *encoding == TextCodec::Encoding::Utf8 ? card.toUtf8()
                                                                          : TextCodec::toGb18030(card);
        const QByteArray bytes = number + suffix;
        if (port.write(bytes) != bytes.size()) {
            std::fprintf(stderr, "weylan-cardreader-sim: writing to %s failed\n", qPrintable(device));
            exitCode = 1;
            app.quit();
            return;
        }
        std::fprintf(stdout, "sent %s\n", qPrintable(card));
        std::fflush(stdout);
    };

    long long sent = 0;
    QTimer schedule;
    if (every > 0) {
        // The timer first fires after --first, and each timeout resets the interval to --every. So
        // --first 2 --every 5 sends at 2, 7 and 12 seconds.
        QObject::connect(&schedule, &QTimer::timeout, &app, [&] {
            schedule.setInterval(int(every * 1000));
            send(cards[int(sent % cards.size())]);
            // With --count 4 and cards A,B,C, sent runs 1 to 4 over A, B, C, A, and the fourth
            // card meets the count.
            if (count > 0 && ++sent >= count)
                QTimer::singleShot(200, &app, &QCoreApplication::quit);  // let the last bytes leave
        });
        schedule.start(int(first * 1000));
    }

    StdinLines input;
    // End of input ends only a run with no schedule; with --every the schedule keeps going.
    QObject::connect(&input, &StdinLines::closed, &app, [&] {
        if (every <= 0)
            QTimer::singleShot(200, &app, &QCoreApplication::quit);  // nothing more to send
    });
    // "quit" ends at once, without the 200 ms wait, and blank lines are skipped.
    QObject::connect(&input, &StdinLines::line, &app, [&](const QString& card) {
        if (card == QLatin1String("quit"))
            app.quit();
        else if (!card.isEmpty())
            send(card);
    });
    app.exec();
    port.close();
    return exitCode;
}
