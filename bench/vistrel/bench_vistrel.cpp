// The companion's costs on the synthetic source, each side timed in alternating rounds:
//  1. snapshot sets while four 704 x 576 channels record and forward: from the pass firing to
//     the last of four JPEGs under its final name (and the row deleted), against four plain
//     JPEG encodes of pictures in hand written the same way; printed with the worst set and the
//     99th percentile of all sets;
//  2. the four preview windows (offscreen) drawing the channels as after start-up, against the
//     same channels without previews: the processor share of the whole program and of the
//     window thread alone.
//   bench_vistrel [sets a round] [seconds a round] [rounds]
#include "bench/vistrel/benchchannels.h"
#include "bench/common/cputime.h"
#include "bench/common/rounds.h"
#include "platform/base/apppaths.h"
#include "platform/db/connectionstring.h"
#include "platform/db/dbconnection.h"
#include "schema/schema.h"
#include "vistrel/capture/capturecard.h"
#include "vistrel/capture/jpegcodec.h"
#include "vistrel/capture/syntheticsource.h"
#include "vistrel/core/previewgeometry.h"
#include "vistrel/core/ticketsnapshots.h"
#include "vistrel/ui/previewwindow.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <algorithm>
#include <ctime>
#include <sys/resource.h>

namespace {
void run(double seconds)
{
    QEventLoop loop;
    QTimer::singleShot(int(seconds * 1000), Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// Starts the channels as the main dialog does: preview on, capture of 320 x 240 at 15 a second
// handed to a callback that nobody watches (so nothing is compressed).
void startChannels(CaptureCard& card)
{
    card.initSdk(CaptureCard::Vga);
    for (int c = 0; c < 4; ++c) {
        card.openDevice(c);
        card.startVideoPreview(c);
        card.regVidMpegCallBack(c, [](int, const char*, int, int) {});
        card.regVidStreamDemand(c, [](int) { return 0; });
        card.setVidCapSize(c, 320, 240);
        card.setVidCapFrameRate(c, 15, 0);
        card.startVideoCapture(c, 2, 1, QStringLiteral("NULL.avi"));
    }
}

int snapshotSets(QTextStream& out, int setsPerRound, int rounds)
{
    QTemporaryDir dir;
    AppPaths::setProgramDir(dir.path());
    QDir().mkpath(dir.filePath(QStringLiteral("Photo")));
    QDir().mkpath(dir.filePath(QStringLiteral("Plain")));
    const QString dbFile = dir.filePath(QStringLiteral("DBAccessStandradWeight/bangdan.db"));
    Schema::createSqliteFile(dbFile, true);
    DbConnection conn(QStringLiteral("bench"));
    conn.setConnectionString(ConnectionString::sqlite(dbFile));
    conn.open();

    // The baseline's pictures: one of each channel, already in RGB.
    QImage pictures[4];
    for (int c = 0; c < 4; ++c) {
        SyntheticSource source(c);
        while (!source.nextFrame(pictures[c], 100)) {
        }
    }

    CaptureCard card(std::make_unique<SyntheticBackend>());
    ForwardedRecording station;
    QString error;
    if (!station.start(card, QSize(704, 576), dir.filePath(QStringLiteral("Media")), &error)) {
        out << error << "\n";
        return 1;
    }
    run(1.0); // the pictures flow
    double picturesMs = 0; // of the current set
    TicketSnapshots snaps(
        &conn,
        [&](int ch, const QString& path, QString* e, int* errnum) {
            QElapsedTimer t;
            t.start();
            const bool ok = card.saveAsJpegFile(ch, path, 100, e, errnum);
            picturesMs += t.nsecsElapsed() / 1e6;
            return ok;
        },
        [&](const QString& text) { out << "notice: " << text << "\n"; });
    snaps.setPrepare([&](int channels) {
        QElapsedTimer t;
        t.start();
        card.prepareJpegs(channels, 100);
        picturesMs += t.nsecsElapsed() / 1e6;
    });
    QList<double> all, pictureTimes;
    int sn = 0, plainNo = 0, failures = 0;
    auto program = [&] {
        QList<double> times;
        for (int i = 0; i < setsPerRound; ++i) {
            QSqlQuery q(conn.db());
            q.exec(QStringLiteral("insert into tab_curbangdan(SN) values('2026010100%1')").arg(++sn, 5, 10, QLatin1Char('0')));
            snaps.poll();
            picturesMs = 0;
            QElapsedTimer t;
            t.start();
            snaps.pass();
            times << t.nsecsElapsed() / 1e6;
            pictureTimes << picturesMs;
            if (snaps.lastPictures().size() != 4)
                ++failures;
            run(0.02); // the recording goes on between sets
        }
        all << times;
        return Rounds::median(times);
    };
    auto baseline = [&] {
        QList<double> times;
        for (int i = 0; i < setsPerRound; ++i) {
            QElapsedTimer t;
            t.start();
            ++plainNo;
            for (int c = 0; c < 4; ++c)
                JpegCodec::writeFileAtomically(dir.filePath(QStringLiteral("Plain/%1_%2.jpg").arg(plainNo).arg(c)),
                                               JpegCodec::encode(pictures[c], 100));
            times << t.nsecsElapsed() / 1e6;
            run(0.02);
        }
        return Rounds::median(times);
    };
    const Rounds::Costs r = Rounds::alternate(rounds, baseline, program);
    station.stop(card);
    conn.close();
    std::sort(all.begin(), all.end());
    std::sort(pictureTimes.begin(), pictureTimes.end());
    auto p99 = [](const QList<double>& sorted) { return sorted[qMin(sorted.size() - 1, qsizetype(sorted.size() * 0.99))]; };
    out << QStringLiteral("snapshot set of 4 x 704x576 JPEG q100 while 4 channels record and forward, %1 sets:\n").arg(all.size());
    Rounds::print(out, QStringLiteral("median set, 4 plain encodes / program"), r, QStringLiteral("ms"), 2);
    out << QStringLiteral("  program: median %1 ms, p99 %2 ms, worst %3 ms (goal: worst <= 15 ms)%4\n")
               .arg(Rounds::median(all), 0, 'f', 2)
               .arg(p99(all), 0, 'f', 2)
               .arg(all.last(), 0, 'f', 2)
               .arg(failures ? QStringLiteral("; %1 sets without 4 pictures").arg(failures) : QString());
    out << QStringLiteral("  of it the four pictures (taken, encoded, written): median %1 ms, p99 %2 ms, worst %3 ms; the rest is the\n"
                          "  record of photographed weighings and the row's delete, each synchronised to the disk\n")
               .arg(Rounds::median(pictureTimes), 0, 'f', 2)
               .arg(p99(pictureTimes), 0, 'f', 2)
               .arg(pictureTimes.last(), 0, 'f', 2);
    return failures ? 1 : 0;
}

void previews(QTextStream& out, double seconds, int rounds)
{
    CaptureCard card(std::make_unique<SyntheticBackend>());
    startChannels(card);
    // The dialog's preview frame on a 1080-line screen: four cells one above the other.
    QWidget frame;
    frame.resize(288, 4 * 236);
    PreviewWindow* windows[4];
    for (int c = 0; c < 4; ++c) {
        windows[c] = new PreviewWindow(&card, c, &frame);
        windows[c]->setGeometry(PreviewGeometry::cell(c, 4, frame.size()));
        windows[c]->attach();
    }
    QList<double> windowShare, shownRate;
    auto measure = [&](bool withPreviews) {
        for (int c = 0; c < 4; ++c)
            withPreviews ? card.startVideoPreview(c) : card.stopVideoPreview(c);
        frame.setVisible(withPreviews);
        run(0.5);
        int shown0 = 0;
        for (PreviewWindow* w : windows)
            shown0 += w->framesShown();
        const double cpu0 = CpuTime::process(), thread0 = CpuTime::thisThread();
        QElapsedTimer wall;
        wall.start();
        run(seconds);
        const double elapsed = wall.elapsed() / 1000.0;
        if (withPreviews) {
            int shown = -shown0;
            for (PreviewWindow* w : windows)
                shown += w->framesShown();
            windowShare << (CpuTime::thisThread() - thread0) / elapsed;
            shownRate << shown / elapsed / 4;
        }
        return (CpuTime::process() - cpu0) / elapsed;
    };
    const Rounds::Costs r =
        Rounds::alternate(rounds, [&] { return measure(false); }, [&] { return measure(true); });
    card.uninitSdk();
    out << QStringLiteral("4 synthetic channels 704x576 at 25/s as after start-up, previews offscreen in 288x236 cells, %1 rounds of %2 s:\n")
               .arg(rounds).arg(seconds, 0, 'f', 1);
    Rounds::print(out, QStringLiteral("share of one core, without / with previews"), r, QString());
    out << QStringLiteral("  window thread: %1 of one core (goal for the idle program <= 0.05); %2 pictures/s shown per preview\n")
               .arg(Rounds::median(windowShare), 0, 'f', 3)
               .arg(Rounds::median(shownRate), 0, 'f', 1);
}
}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int sets = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 40;
    const double seconds = argc > 2 ? QString::fromLatin1(argv[2]).toDouble() : 3.0;
    const int rounds = argc > 3 ? QString::fromLatin1(argv[3]).toInt() : 5;
    QTextStream out(stdout);
    const int status = snapshotSets(out, sets, rounds);
    previews(out, seconds, rounds);
    return status;
}
