// The companion's two costs, measured on the synthetic source:
//  1. a snapshot pass: from the pass firing to the last of four 704 x 576 JPEGs under its final
//     name (and the row deleted), against the 900 ms between passes;
//  2. the processor time four channels at 25 pictures a second take while previewing and
//     capturing as after start-up, against one channel measured the same way.
//   bench_vistrel [passes] [seconds]
#include "platform/base/apppaths.h"
#include "platform/db/connectionstring.h"
#include "platform/db/dbconnection.h"
#include "schema/schema.h"
#include "vistrel/capture/capturecard.h"
#include "vistrel/capture/syntheticsource.h"
#include "vistrel/core/ticketsnapshots.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPainter>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <algorithm>
#include <sys/resource.h>

namespace {
double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Starts `channels` channels as the main dialog does: preview on, capture of 320 x 240 at 15 a
// second handed to a callback that nobody watches (so nothing is compressed).
void startChannels(CaptureCard& card, int channels)
{
    card.initSdk(CaptureCard::Vga);
    for (int c = 0; c < channels; ++c) {
        card.openDevice(c);
        card.startVideoPreview(c);
        card.regVidMpegCallBack(c, [](int, const char*, int, int) {});
        card.regVidStreamDemand(c, [](int) { return 0; });
        card.setVidCapSize(c, 320, 240);
        card.setVidCapFrameRate(c, 15, 0);
        card.startVideoCapture(c, 2, 1, QStringLiteral("NULL.avi"));
    }
}

// Runs the user-interface side for `seconds`: takes each channel's newest picture and draws it
// into a preview-sized picture, as the preview windows do. Returns processor seconds used and
// pictures shown per channel and second.
std::pair<double, double> runPreview(CaptureCard& card, int channels, double seconds)
{
    QImage screen(228, 184, QImage::Format_RGB32);
    int shown = 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (int c = 0; c < channels; ++c) {
            QImage f;
            if (card.previewMailbox(c)->take(f, screen.size())) {
                QPainter p(&screen);
                p.drawImage(screen.rect(), f);
                ++shown;
            }
        }
    });
    poll.start(10);
    const double cpu0 = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    QEventLoop loop;
    QTimer::singleShot(int(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
    const double cpu = cpuSeconds() - cpu0;
    const double elapsed = wall.elapsed() / 1000.0;
    return {cpu / elapsed, shown / elapsed / channels};
}
}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int passes = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 20;
    const double seconds = argc > 2 ? QString::fromLatin1(argv[2]).toDouble() : 5.0;
    QTextStream out(stdout);

    // 1. Snapshot passes.
    QTemporaryDir dir;
    AppPaths::setProgramDir(dir.path());
    QDir().mkpath(dir.filePath(QStringLiteral("Photo")));
    const QString dbFile = dir.filePath(QStringLiteral("DBAccessStandradWeight/bangdan.db"));
    Schema::createSqliteFile(dbFile, true);
    DbConnection conn(QStringLiteral("bench"));
    conn.setConnectionString(ConnectionString::sqlite(dbFile));
    conn.open();
    QList<double> times;
    {
        CaptureCard card(std::make_unique<SyntheticBackend>());
        startChannels(card, 4);
        QEventLoop settle; // let the pictures flow
        QTimer::singleShot(500, &settle, &QEventLoop::quit);
        settle.exec();
        QElapsedTimer renamed;
        TicketSnapshots snaps(
            &conn, [&](int ch, const QString& path, QString* error, int* errnum) {
                return card.saveAsJpegFile(ch, path, 100, error, errnum);
            },
            [](const QString&) {});
        for (int i = 0; i < passes; ++i) {
            QSqlQuery q(conn.db());
            q.exec(QStringLiteral("insert into tab_curbangdan(SN) values('2026010100%1')").arg(i, 5, 10, QLatin1Char('0')));
            snaps.poll();
            QElapsedTimer t;
            t.start();
            snaps.pass();
            times << t.nsecsElapsed() / 1e6;
            if (snaps.lastPictures().size() != 4)
                out << "pass " << i << ": only " << snaps.lastPictures().size() << " pictures\n";
        }
        card.uninitSdk();
    }
    std::sort(times.begin(), times.end());
    double sum = 0;
    for (double t : times)
        sum += t;
    const double mean = sum / times.size(), worst = times.last(), median = times[times.size() / 2];
    out << QStringLiteral("snapshot pass (4 x 704x576 JPEG q100, rename, delete), %1 passes:\n").arg(passes);
    out << QStringLiteral("  median %1 ms, mean %2 ms, worst %3 ms; budget 900 ms: worst/budget %4\n")
               .arg(median, 0, 'f', 1).arg(mean, 0, 'f', 1).arg(worst, 0, 'f', 1).arg(worst / 900.0, 0, 'f', 3);

    // 2. Processor time of the channels.
    double one = 0, four = 0, fps1 = 0, fps4 = 0;
    {
        CaptureCard card(std::make_unique<SyntheticBackend>());
        startChannels(card, 1);
        std::tie(one, fps1) = runPreview(card, 1, seconds);
    }
    {
        CaptureCard card(std::make_unique<SyntheticBackend>());
        startChannels(card, 4);
        std::tie(four, fps4) = runPreview(card, 4, seconds);
    }
    out << QStringLiteral("synthetic channels at 25 pictures/s with preview and 320x240@15 capture, %1 s each:\n").arg(seconds);
    out << QStringLiteral("  1 channel: %1 of one core (%2 pictures/s shown)\n").arg(one, 0, 'f', 3).arg(fps1, 0, 'f', 1);
    out << QStringLiteral("  4 channels: %1 of one core (%2 pictures/s shown per channel); 4 channels / 1 channel: %3\n")
               .arg(four, 0, 'f', 3).arg(fps4, 0, 'f', 1).arg(one > 0 ? four / one : 0, 0, 'f', 2);
    conn.close();
    return 0;
}
