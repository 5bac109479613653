// What sound costs: four synthetic channels at 25 pictures a second, each recorded to an AVI
// file and forwarded to one network viewer, with their sound (MP2 into the file and into the
// stream) against the same without sound. The rounds alternate (without, with, without, ...);
// each pair gives the ratio of the process's processor time, and the median ratio with its
// spread is printed. Goal: at most 1.1.
//   bench_vistrel_sound [pairs] [seconds per round]
#include "bench/common/cputime.h"
#include "bench/common/rounds.h"
#include "vistrel/capture/capturecard.h"
#include "vistrel/capture/syntheticaudio.h"
#include "vistrel/capture/syntheticsource.h"
#include "vistrel/transmit/mediatransmit.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHostAddress>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <cstring>
#include <ctime>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {
constexpr int Channels = 4;

// One round: the four channels record and are watched for `seconds`; the processor seconds the
// station used (the viewers, read on this thread, stand for other computers: their reading is
// left out).
double recordRound(bool sound, int seconds, const QString& folder, qint64* bytes, double* soundThreads, double* forwarding)
{
    MediaTransmit tx(0);
    if (!tx.loadLibrary())
        qFatal("cannot listen: %s", qPrintable(tx.errorString()));
    tx.regNotifier([](quintptr, const QString&, int, int channel, int, const char*, int, char* format, int* formatLength) -> uint8_t {
        if (channel < 0 || channel >= Channels)
            return 2;
        const int32_t values[3] = {352, 288, 1};
        std::memcpy(format, values, sizeof values);
        *formatLength = 12;
        return 0;
    });
    auto marks = std::make_shared<SyntheticSound>();
    CaptureCard card(std::make_unique<SyntheticBackend>(Channels, marks),
                     sound ? std::make_unique<SyntheticAudioBackend>(marks) : nullptr);
    card.initSdk(CaptureCard::Vga);
    for (int c = 0; c < Channels; ++c) {
        card.openDevice(c);
        card.regVidMpegPacketCallBack(c, [&tx](int ch, const CompressedFrame& f) { tx.writeVideo(ch, f.data, f.length, f.key ? 1 : 0, f.ticks90k); });
        card.regVidStreamDemand(c, [&tx](int ch) { return tx.streamDemand(ch); });
        card.regAudMpegPacketCallBack(c, [&tx](int ch, const CompressedAudio& f) { tx.writeAudio(ch, f.data, f.length, f.ticks90k); });
        card.regAudStreamDemand(c, [&tx](int ch) { return tx.watched(ch) ? 1 : 0; });
        tx.setChannelAudio(c, card.getDeviceId(c) == CaptureCard::DeviceWithSound);
        card.setVidCapSize(c, 352, 288);
        card.setVidCapFrameRate(c, 25, 0);
        card.setBitRate(c, 512);
    }
    card.initAudDev(32000); // nobody listens: the output is not opened
    std::vector<std::unique_ptr<QTcpSocket>> viewers;
    for (int c = 0; c < Channels; ++c) {
        auto v = std::make_unique<QTcpSocket>();
        v->connectToHost(QHostAddress::LocalHost, tx.port());
        v->waitForConnected(5000);
        v->write(QStringLiteral("GET /channel/%1 HTTP/1.1\r\n\r\n").arg(c + 1).toLatin1());
        viewers.push_back(std::move(v));
    }
    const double before = CpuTime::process(), viewersBefore = CpuTime::thisThread();
    const double forwardingBefore = CpuTime::threads(QStringLiteral("forwarding"));
    for (int c = 0; c < Channels; ++c) {
        if (sound)
            card.startAudioCapture(c, 2, 2); // MP2 into the file and to the viewers
        card.startVideoCapture(c, 2, 2, QStringLiteral("%1/%2_%3.avi").arg(folder).arg(c).arg(sound ? "sound" : "mute"));
    }
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < seconds * 1000) {
        for (auto& v : viewers) {
            v->waitForReadyRead(5);
            *bytes += v->readAll().size();
        }
    }
    // Where the sound's work runs: the channels' sound threads read, compress (once, for the
    // file and the network) and write the file's track; the forwarding thread sends it with
    // the pictures (its share of the sound cannot be told from theirs: compare the rounds).
    *soundThreads = CpuTime::threads(QStringLiteral("sound"), true);
    *forwarding = CpuTime::threads(QStringLiteral("forwarding")) - forwardingBefore;
    for (int c = 0; c < Channels; ++c) {
        card.stopVideoCapture(c);
        card.stopAudioCapture(c);
    }
    const double used = (CpuTime::process() - before) - (CpuTime::thisThread() - viewersBefore);
    card.uninitSdk();
    tx.freeLibrary();
    return used;
}
}

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    const int pairs = argc > 1 ? qMax(1, atoi(argv[1])) : 5;
    const int seconds = argc > 2 ? qMax(1, atoi(argv[2])) : 5;
    QTemporaryDir dir;
    printf("4 channels 352 x 288 at 25/s, recorded and watched, %d s a round\n", seconds);
    // pairs in turning order: without sound first in one round, with sound first in the next
    int turn = 0;
    auto side = [&](bool sound) {
        qint64 bytes = 0;
        double threads = 0, forwarding = 0;
        const double cpu = recordRound(sound, seconds, dir.path(), &bytes, &threads, &forwarding);
        printf("round %d %s sound: %.3f s cpu (%lld bytes sent; the sound threads %.3f s, the forwarding thread %.3f s)\n",
               turn / 2 + 1, sound ? "with" : "without", cpu, (long long)bytes, threads, forwarding);
        fflush(stdout);
        ++turn;
        return cpu;
    };
    const Rounds::Costs c = Rounds::alternate(pairs, [&] { return side(false); }, [&] { return side(true); });
    QTextStream out(stdout);
    Rounds::print(out, QStringLiteral("processor time, without / with sound"), c, QStringLiteral("s"));
    out << QStringLiteral("goal at most 1.1: %1\n").arg(Rounds::median(c.ratio) <= 1.1 ? QStringLiteral("met") : QStringLiteral("NOT met"));
    return 0;
}
