// weylan-indicator-sim: sends a weighing indicator's frames to a serial device or a
// pseudo-terminal, as an indicator in continuous mode does.
#include "platform/serial/serialport.h"
#include "tools/indicator-sim/indicatorframe.h"
#include "tools/indicator-sim/linedamage.h"
#include "tools/indicator-sim/weightprofile.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <cmath>
#include <cstdio>
#include <random>
#include <unistd.h>

namespace {
// Shown by --help through setApplicationDescription, which reads it with fromLatin1, so it has to
// stay plain ASCII to print as written.
const char* kDescription =
    "Sends a weighing indicator's frames, continuously, to a serial device or a pseudo-terminal.\n"
    "\n"
    "A frame is: the start byte, --space bytes (ASCII: the sign '+'/'-', then '0'; BCD: 00h),\n"
    "--valid weight bytes, filler up to --frame-length ('0' or 00h), and the end byte.\n"
    "ASCII weight: --valid characters, the weight in units of 10^-decimals zero-padded on the\n"
    "left (or with its decimal point, --point), '-' first when negative.\n"
    "BCD weight: --valid bytes, two decimal digits each (00h 12h 34h for 1234).\n"
    "--reversed sends the weight text in reverse order, as a station set to reversed order\n"
    "reads it (for BCD the digit text is reversed before it is packed).\n"
    "A station reads these frames with StartTag = --start-tag, SpaceNumber = --space,\n"
    "ValidNumber = --valid, StoreFormat = 0 (ascii) or 1 (bcd), Serial = 0 when --reversed,\n"
    "and Decimal = --decimals.\n"
    "\n"
    "Weight profiles: constant (--weight), ramp (--weight for --ramp-start seconds, then to\n"
    "--to over --ramp-seconds),\n"
    "steps (--steps held --hold seconds each; the last stays), noise (--weight); --noise adds\n"
    "a uniform deviation of up to that much to any profile.\n"
    "\n"
    "A noisy line: --damage drop|start-gap|start-before|start-inside|blank|nul|point|letters|swap\n"
    "(several separated by commas, one picked at random each time) damages that share of the\n"
    "frames (--damage-rate, default 0.3); --damage-repeat n repeats each damage on the frames\n"
    "after it, n frames in all, the same kind at the same place. --text OL sends an\n"
    "indicator's text (an overload) in place of the weight.\n"
    "\n"
    "Examples:\n"
    "  weylan-indicator-sim /dev/ttyUSB0 --protocl 4800,Even,7,1 --weight 12.34\n"
    "  weylan-indicator-sim /tmp/A --profile steps --steps 0,5.2,25.18,0 --hold 3\n"
    "  weylan-indicator-sim /tmp/A --format bcd --start-tag 255 --space 0 --valid 3 --reversed\n"
    "  weylan-indicator-sim /tmp/A --weight 12.34 --damage drop,start-inside --damage-rate 0.3\n"
    "  weylan-indicator-sim /tmp/A --rate 10 --profile ramp --weight 35730 --to 0 --ramp-start 3 --ramp-seconds 6\n"
    "  weylan-indicator-sim - --count 3 --weight 1.5 | xxd";

// Everything parse fills in. An option that is not given keeps the value set here or in
// IndicatorFormat and WeightProfile. A rate of 0 is replaced in parse by what the line can carry.
// A count or seconds of 0 means main never stops on that limit. damageRepeat is a long long so
// that whole() can read it before it is range-checked and narrowed to int.
struct Options {
    QString device;
    SerialSettings line;
    IndicatorFormat format;
    WeightProfile profile;
    double rate = 0;
    long long count = 0;
    double seconds = 0;
    unsigned seed = 1;
    bool print = false;
    QList<LineDamage> damage;
    double damageRate = 0.3;
    long long damageRepeat = 1;
    QString text;
};

// Reads a decimal option into *out. If the option is not set, *out is left alone and its default
// stands. A text that parses to an infinity or a NaN is refused along with non-numbers, so the
// weights and times that reach the profile are finite.
bool number(const QCommandLineParser& p, const QString& name, double* out, QString* error)
{
    if (!p.isSet(name))
        return true;
    bool ok = false;
    const double v = p.value(name).toDouble(&ok);
    if (!ok || !std::isfinite(v)) {
        *error = QStringLiteral("--%1: not a number: %2").arg(name, p.value(name));
        return false;
    }
    *out = v;
    return true;
}

// Base 0 lets toLongLong take C-style prefixes: "0x1B" gives 27 and "010" gives 8, which is how
// --start-tag accepts 0x codes. As in number(), an unset option leaves *out at its default.
bool whole(const QCommandLineParser& p, const QString& name, long long* out, QString* error)
{
    if (!p.isSet(name))
        return true;
    bool ok = false;
    const long long v = p.value(name).toLongLong(&ok, 0);
    if (!ok) {
        *error = QStringLiteral("--%1: not a whole number: %2").arg(name, p.value(name));
        return false;
    }
    *out = v;
    return true;
}

// Fills o from the arguments. On the first bad value it puts the message in *error and returns
// false, and o may then be partly filled. QCommandLineParser::process handles --help and unknown
// options itself and ends the program there.
bool parse(const QStringList& args, Options& o, QString* error)
{
    QCommandLineParser p;
    p.setApplicationDescription(QString::fromLatin1(kDescription));
    p.addHelpOption();
    p.addPositionalArgument(QStringLiteral("device"),
                            QStringLiteral("Serial device or pseudo-terminal to write to (\"COM1\" is /dev/ttyS0); "
                                           "\"-\" writes the bytes to standard output."));
    // The default given here is what p.value returns when the option is absent. Options with no
    // default give an empty value, so callers test isSet before reading them.
    auto opt = [&](const QString& name, const QString& help, const QString& valueName = QString(), const QString& def = QString()) {
        QCommandLineOption o(name, help, valueName, def);
        p.addOption(o);
    };
    // The line settings always have a text to parse, because the default is used when the option
    // is absent. parseProtocl and applyProtoclFields below both read the same text.
    opt(QStringLiteral("protocl"), QStringLiteral("Line settings baud,parity,data bits,stop bits (default 9600,None,8,1)."), QStringLiteral("text"), QStringLiteral("9600,None,8,1"));
    opt(QStringLiteral("format"), QStringLiteral("Weight bytes: ascii or bcd (default ascii)."), QStringLiteral("ascii|bcd"), QStringLiteral("ascii"));
    opt(QStringLiteral("start-tag"), QStringLiteral("Code of the start byte, decimal or 0x.. (default 2)."), QStringLiteral("n"));
    opt(QStringLiteral("space"), QStringLiteral("Bytes between the start byte and the weight (default 1)."), QStringLiteral("n"));
    opt(QStringLiteral("valid"), QStringLiteral("Weight bytes (default 6)."), QStringLiteral("n"));
    opt(QStringLiteral("decimals"), QStringLiteral("Digits after the implied decimal point, 0 to 5 (default 3)."), QStringLiteral("n"));
    p.addOption(QCommandLineOption(QStringLiteral("point"), QStringLiteral("ASCII: send the decimal point inside the weight.")));
    p.addOption(QCommandLineOption(QStringLiteral("reversed"), QStringLiteral("Send the weight text in reverse order.")));
    opt(QStringLiteral("frame-length"), QStringLiteral("Whole frame in bytes, filled before the end byte (indicators send 8 to 18)."), QStringLiteral("n"));
    opt(QStringLiteral("end-byte"), QStringLiteral("Code of the last byte, -1 for none (default 13)."), QStringLiteral("n"));
    opt(QStringLiteral("rate"), QStringLiteral("Frames a second (default: as many as the line carries back to back)."), QStringLiteral("r"));
    opt(QStringLiteral("profile"), QStringLiteral("constant, ramp, steps or noise (default constant)."), QStringLiteral("kind"), QStringLiteral("constant"));
    opt(QStringLiteral("weight"), QStringLiteral("Weight, or the start of a ramp (default 0)."), QStringLiteral("w"));
    opt(QStringLiteral("to"), QStringLiteral("End of a ramp."), QStringLiteral("w"));
    opt(QStringLiteral("ramp-seconds"), QStringLiteral("Duration of a ramp (default 10)."), QStringLiteral("s"));
    opt(QStringLiteral("ramp-start"), QStringLiteral("Seconds the weight holds before the ramp (default 0)."), QStringLiteral("s"));
    opt(QStringLiteral("steps"), QStringLiteral("Weights of a steps profile, comma-separated."), QStringLiteral("w,w,..."));
    opt(QStringLiteral("hold"), QStringLiteral("Seconds each step holds (default 2)."), QStringLiteral("s"));
    opt(QStringLiteral("noise"), QStringLiteral("Largest random deviation added to the weight (default 0)."), QStringLiteral("w"));
    opt(QStringLiteral("seed"), QStringLiteral("Seed of the noise (default 1)."), QStringLiteral("n"));
    opt(QStringLiteral("count"), QStringLiteral("Frames to send, then end (default: until stopped)."), QStringLiteral("n"));
    opt(QStringLiteral("seconds"), QStringLiteral("Seconds to send, then end (default: until stopped)."), QStringLiteral("s"));
    p.addOption(QCommandLineOption(QStringLiteral("print"), QStringLiteral("Also print each frame in hexadecimal on standard error.")));
    opt(QStringLiteral("damage"), QStringLiteral("Line damage: drop, start-gap, start-before, start-inside, blank, nul, point, letters, swap (comma-separated)."), QStringLiteral("kinds"));
    opt(QStringLiteral("damage-rate"), QStringLiteral("Share of the frames damaged (default 0.3)."), QStringLiteral("p"));
    opt(QStringLiteral("damage-repeat"), QStringLiteral("Frames each damage lasts, the same at the same place (default 1)."), QStringLiteral("n"));
    opt(QStringLiteral("text"), QStringLiteral("Send this text in place of the weight (an overload: OL, ------, OVER)."), QStringLiteral("text"));
    p.process(args);

    const QStringList pos = p.positionalArguments();
    if (pos.size() != 1) {
        *error = QStringLiteral("give one device (see --help)");
        return false;
    }
    o.device = pos[0];
    // Only the baud rate is checked here. A text without one, or with 0, is refused before any
    // field is applied to the serial settings.
    const SerialLine::Protocl line = SerialLine::parseProtocl(p.value(QStringLiteral("protocl")));
    if (line.baud <= 0) {
        *error = QStringLiteral("--protocl: no baud rate in ") + p.value(QStringLiteral("protocl"));
        return false;
    }
    o.line.name = o.device;
    o.line.baud = line.baud;
    o.line.applyProtoclFields(p.value(QStringLiteral("protocl")));

    // The format name is matched without regard to case, so "BCD" is accepted.
    const QString fmt = p.value(QStringLiteral("format")).toLower();
    if (fmt != QLatin1String("ascii") && fmt != QLatin1String("bcd")) {
        *error = QStringLiteral("--format: ascii or bcd");
        return false;
    }
    IndicatorFormat& f = o.format;
    f.storeFormat = fmt == QLatin1String("bcd") ? 1 : 0;
    // serial is true for the normal order, and --reversed clears it. This matches "Serial = 0 when
    // --reversed" in the help.
    f.serial = !p.isSet(QStringLiteral("reversed"));
    f.point = p.isSet(QStringLiteral("point"));
    // Each value starts from the format's default and is held as a long long. That way the range
    // check below sees the value as typed before it is narrowed: --start-tag 300 is refused, where
    // a cast to uint8_t would have turned it into 44.
    long long startTag = f.startTag, space = f.spaceNumber, valid = f.validNumber, decimals = f.decimals,
              length = f.frameLength, end = f.endByte, seed = o.seed;
    // The || chain stops at the first option that fails to parse, so *error holds that option's
    // message.
    if (!whole(p, QStringLiteral("start-tag"), &startTag, error) || !whole(p, QStringLiteral("space"), &space, error)
        || !whole(p, QStringLiteral("valid"), &valid, error) || !whole(p, QStringLiteral("decimals"), &decimals, error)
        || !whole(p, QStringLiteral("frame-length"), &length, error) || !whole(p, QStringLiteral("end-byte"), &end, error)
        || !whole(p, QStringLiteral("count"), &o.count, error) || !whole(p, QStringLiteral("seed"), &seed, error))
        return false;
    if (startTag < 0 || startTag > 255 || end < -1 || end > 255 || space > 255 || valid > 255 || length > 4096) {
        *error = QStringLiteral("--start-tag and --end-byte are byte codes; --space and --valid at most 255");
        return false;
    }
    f.startTag = std::uint8_t(startTag);
    f.spaceNumber = int(space);
    f.validNumber = int(valid);
    f.decimals = int(decimals);
    f.frameLength = int(length);
    f.endByte = int(end);
    o.seed = unsigned(seed);
    // The assembled format is checked as a whole. An empty text means it is usable; any other text
    // is the error to report.
    const QString bad = IndicatorFrames::check(f);
    if (!bad.isEmpty()) {
        *error = bad;
        return false;
    }

    WeightProfile& w = o.profile;
    // The profile name defaults to "constant". kindOf lowercases it, so "Ramp" is accepted.
    if (!WeightProfile::kindOf(p.value(QStringLiteral("profile")), &w.kind)) {
        *error = QStringLiteral("--profile: constant, ramp, steps or noise");
        return false;
    }
    // Options that are not given keep the WeightProfile defaults, such as a 10 s ramp and a 2 s
    // hold.
    if (!number(p, QStringLiteral("weight"), &w.weight, error) || !number(p, QStringLiteral("to"), &w.to, error)
        || !number(p, QStringLiteral("ramp-seconds"), &w.rampSeconds, error)
        || !number(p, QStringLiteral("ramp-start"), &w.rampStart, error) || !number(p, QStringLiteral("hold"), &w.holdSeconds, error)
        || !number(p, QStringLiteral("noise"), &w.noise, error) || !number(p, QStringLiteral("rate"), &o.rate, error)
        || !number(p, QStringLiteral("seconds"), &o.seconds, error))
        return false;
    // Each comma-separated piece is trimmed and must parse. An empty piece, as in "1,,2" or a
    // trailing comma, is refused. Steps given with another profile are still parsed, but at() only
    // uses them for steps.
    if (p.isSet(QStringLiteral("steps"))) {
        for (const QString& s : p.value(QStringLiteral("steps")).split(',')) {
            bool ok = false;
            const double v = s.trimmed().toDouble(&ok);
            if (!ok) {
                *error = QStringLiteral("--steps: not a number: ") + s;
                return false;
            }
            w.steps.append(v);
        }
    }
    if (w.kind == WeightProfile::Kind::Steps && w.steps.isEmpty()) {
        *error = QStringLiteral("--profile steps needs --steps");
        return false;
    }
    // 0, the default, is let through: it means frames back to back and is replaced just below.
    if (o.rate < 0) {
        *error = QStringLiteral("--rate must be positive");
        return false;
    }
    // Back-to-back rate: the line's characters per second divided by the bytes in a frame. For
    // example, 9600 baud with bitsPerCharacter giving 10 and a 10-byte frame gives 96 frames a
    // second.
    if (o.rate == 0)
        o.rate = o.line.baud / (SerialLine::bitsPerCharacter(o.line) * IndicatorFrames::frameLength(f));
    o.print = p.isSet(QStringLiteral("print"));
    // Each name is trimmed and looked up. An empty piece, from a trailing comma for instance, is
    // refused as an unknown kind.
    if (p.isSet(QStringLiteral("damage"))) {
        for (const QString& name : p.value(QStringLiteral("damage")).split(',')) {
            LineDamage d;
            if (!LineDamages::kindOf(name.trimmed(), &d)) {
                *error = QStringLiteral("--damage: unknown kind ") + name;
                return false;
            }
            o.damage.append(d);
        }
    }
    if (!number(p, QStringLiteral("damage-rate"), &o.damageRate, error))
        return false;
    if (o.damageRate < 0 || o.damageRate > 1) {
        *error = QStringLiteral("--damage-rate must be 0 to 1");
        return false;
    }
    if (!whole(p, QStringLiteral("damage-repeat"), &o.damageRepeat, error))
        return false;
    // The range is checked on the long long before the value is narrowed to int for DamagingLine.
    if (o.damageRepeat < 1 || o.damageRepeat > 1000) {
        *error = QStringLiteral("--damage-repeat must be 1 to 1000");
        return false;
    }
    o.text = p.value(QStringLiteral("text"));
    // textFrame writes the text as ASCII weight bytes, so a BCD format cannot carry it.
    if (!o.text.isEmpty() && f.storeFormat != 0) {
        *error = QStringLiteral("--text needs --format ascii");
        return false;
    }
    return true;
}
}

// Exit codes: 2 for bad arguments, 1 if the device cannot be opened, goes away or fails a write,
// and 0 when --count or --seconds ends the run.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("weylan-indicator-sim"));
    Options o;
    QString error;
    if (!parse(app.arguments(), o, &error)) {
        std::fprintf(stderr, "weylan-indicator-sim: %s\n", qPrintable(error));
        return 2;
    }

    SerialPort port;
    // With "-" the port is never opened. Its lost signal then has nothing to report, and frames go
    // to stdout.
    const bool toStdout = o.device == QLatin1String("-");
    if (!toStdout && !port.open(o.line)) {
        std::fprintf(stderr, "weylan-indicator-sim: %s: %s\n", qPrintable(o.device),
                     qPrintable(port.errorText().replace(QLatin1String("\r\n"), QLatin1String(": "))));
        return 1;
    }
    int exitCode = 0;
    // Quits the event loop with exit code 1 when the device disappears, for example when the far
    // end of a pseudo-terminal closes.
    QObject::connect(&port, &SerialChannel::lost, &app, [&](const QString& reason) {
        std::fprintf(stderr, "weylan-indicator-sim: %s went away: %s\n", qPrintable(o.device), qPrintable(reason));
        exitCode = 1;
        app.quit();
    });

    // This generator only feeds the profile's noise. DamagingLine keeps its own generator from the
    // same seed, so turning damage on or off does not change the noise that is drawn.
    std::mt19937 random(o.seed);
    DamagingLine line(o.damage, o.damageRate, int(o.damageRepeat), o.seed);
    QElapsedTimer clock;
    clock.start();
    long long sent = 0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    // The timer fires every half frame period, kept between 1 and 20 ms. For example, rate 10
    // gives 50, clamped to 20 ms; rate 96 gives 5 ms; rate 1000 gives 0, raised to 1 ms. The 20 ms
    // cap also bounds how late a --seconds limit is noticed.
    const int interval = std::clamp(int(500 / o.rate), 1, 20);
    // Each tick works out from the clock how many frames are due and sends the whole backlog. The
    // number of frames sent therefore follows elapsed time even when ticks come late. due is
    // floor(t·rate)+1, so the first frame goes at t = 0: at rate 10 and t = 0.25 s, 3 frames are
    // due.
    QObject::connect(&tick, &QTimer::timeout, &app, [&] {
        const double t = clock.nsecsElapsed() / 1e9;
        long long due = (long long)(t * o.rate) + 1;
        // --count caps the backlog, so the last tick never sends more than the requested total.
        if (o.count > 0)
            due = std::min(due, o.count);
        for (; sent < due; ++sent) {
            // Frames sent in one backlog share the same t, so they get the same profile weight
            // with fresh noise each. With --text the profile is not consulted and no noise is
            // drawn.
            const QByteArray frame = line.pass(o.format, o.text.isEmpty() ? IndicatorFrames::frame(o.format, o.profile.at(t, random))
                                                                         : LineDamages::textFrame(o.format, o.text));
            // The hex is printed after the line has damaged the frame, so it shows the bytes as
            // delivered.
            if (o.print)
                std::fprintf(stderr, "%s\n", frame.toHex(' ').constData());
            if (toStdout) {
                std::fwrite(frame.constData(), 1, size_t(frame.size()), stdout);
                // Each frame is flushed so that a pipe reader such as xxd sees it at once.
                std::fflush(stdout);
            } else if (port.write(frame) != frame.size()) {
                std::fprintf(stderr, "weylan-indicator-sim: writing to %s failed\n", qPrintable(o.device));
                exitCode = 1;
                app.quit();
                return;
            }
        }
        // The limits are checked after sending. With --seconds, the frames due up to the tick that
        // crosses the limit have already gone out.
        if ((o.count > 0 && sent >= o.count) || (o.seconds > 0 && t >= o.seconds))
            app.quit();
    });
    tick.start(interval);
    app.exec();
    if (!toStdout)
        port.close();
    return exitCode;
}
