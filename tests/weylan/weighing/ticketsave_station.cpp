// A weighing station for the concurrency and the kill tests: weighs `count` vehicles twice each
// (identify, first weighing, identify, second weighing) on the given databases and exits 0 when
// every save succeeded; count 0 weighs until it is killed. Each save acknowledged to the
// operator prints its announcement (ticket number + phase) on a line of its own.
// With a pause, it weighs as a station does with the weighing screen open: that long between
// two saves, meanwhile importing the snapshots in Photo once a second and delivering what waits
// to be announced every 10 seconds, as the screen's timers do.
//   ticketsave_station <main connection string> <hand-off file> <station folder> <station> <count> [<pause ms>]
#include "platform/base/apppaths.h"
#include "platform/db/connectionstring.h"
#include "platform/db/dbconnection.h"
#include "platform/db/dberror.h"
#include "weylan/weighing/announcementoutbox.h"
#include "weylan/weighing/photoimport.h"
#include "weylan/weighing/ticketsave.h"
#include "weylan/weighing/vehicleidentification.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <QThread>
#include <cstdio>
#include <memory>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() != 6 && a.size() != 7) {
        std::fprintf(stderr, "usage: ticketsave_station <main> <handoff file> <folder> <station> <count> [<pause ms>]\n");
        return 2;
    }
    AppPaths::setProgramDir(a[3]);
    const QString station = a[4];
    const int count = a[5].toInt();
    const int pauseMs = a.size() == 7 ? a[6].toInt() : 0;
    try {
        DbConnection main(QStringLiteral("main"));
        main.setConnectionString(a[1]);
        main.open();
        DbConnection handoff(QStringLiteral("handoff"));
        handoff.setConnectionString(ConnectionString::sqlite(a[2], false)); // as the station writes it
        // each station announces its own weighings (they share the folder here)
        const QString stationName = QStringLiteral("station ") + station;
        TicketSave save(main, &handoff, nullptr, stationName);
        std::unique_ptr<PhotoImport> import;
        QElapsedTimer sinceDelivery;
        sinceDelivery.start();
        // the weighing screen's timers while no vehicle is saved
        auto between = [&] {
            if (!import)
                import = std::make_unique<PhotoImport>(main);
            for (int left = pauseMs; left > 0; left -= 1000) {
                QThread::msleep(std::min(left, 1000));
                (void)import->tick();
                if (sinceDelivery.elapsed() >= 10000) {
                    (void)AnnouncementOutbox(main, &handoff, stationName).deliver();
                    sinceDelivery.restart();
                }
            }
        };
        for (int i = 0; count == 0 || i < count; ++i) {
            const QString plate = QStringLiteral("测%1-%2").arg(station).arg(i);
            for (const QString& weight : {QStringLiteral("32000"), QStringLiteral("12000")}) {
                const VehicleIdentification::Outcome id = VehicleIdentification::identify(main, WeighMode::TwoWeighings, plate, true);
                TicketSave::Request r;
                r.phase = id.phase;
                r.openTicketKey = id.loadKey ? QString::number(*id.loadKey) : QString();
                r.scaleNo = ScaleNo::One;
                r.operatorName = QStringLiteral("站") + station;
                r.stationNo = station;
                r.ticket.plate = plate;
                r.ticket.gross = QStringLiteral("32000");
                r.ticket.tare = id.phase == WeighPhase::Second ? weight : QString();
                if (const QString bad = r.setWeights(r.ticket.gross, r.ticket.tare); !bad.isEmpty())
                    return 1;
                const TicketSave::Outcome o = save.save(r);
                if (o.ok) {
                    std::printf("%s\n", qPrintable(o.ticketNo + stateText(r.phase)));
                    std::fflush(stdout);
                }
                if (!o.ok || o.handoffSn.isEmpty()) {
                    std::fprintf(stderr, "station %s, %s: %s %s\n", qPrintable(station), qPrintable(plate), qPrintable(o.message),
                                 qPrintable(o.handoffError));
                    return 1;
                }
                if (pauseMs > 0)
                    between();
            }
        }
    } catch (const DbError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
