// A weighing station for the concurrency and the kill tests: weighs `count` vehicles twice each
// (identify, first weighing, identify, second weighing) on the given databases and exits 0 when
// every save succeeded; count 0 weighs until it is killed. Each save acknowledged to the
// operator prints its announcement (ticket number + phase) on a line of its own.
//   ticketsave_station <main connection string> <hand-off file> <station folder> <station> <count>
#include "platform/base/apppaths.h"
#include "platform/db/connectionstring.h"
#include "platform/db/dbconnection.h"
#include "platform/db/dberror.h"
#include "weylan/weighing/ticketsave.h"
#include "weylan/weighing/vehicleidentification.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() != 6) {
        std::fprintf(stderr, "usage: ticketsave_station <main> <handoff file> <folder> <station> <count>\n");
        return 2;
    }
    AppPaths::setProgramDir(a[3]);
    const QString station = a[4];
    const int count = a[5].toInt();
    try {
        DbConnection main(QStringLiteral("main"));
        main.setConnectionString(a[1]);
        main.open();
        DbConnection handoff(QStringLiteral("handoff"));
        handoff.setConnectionString(ConnectionString::sqlite(a[2], false)); // as the station writes it
        // each station announces its own weighings (they share the folder here)
        TicketSave save(main, &handoff, nullptr, QStringLiteral("station ") + station);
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
                if (o.saved) {
                    std::printf("%s\n", qPrintable(o.ticketNo + stateText(r.phase)));
                    std::fflush(stdout);
                }
                if (!o.saved || o.handoffSn.isEmpty()) {
                    std::fprintf(stderr, "station %s, %s: %s %s\n", qPrintable(station), qPrintable(plate), qPrintable(o.message),
                                 qPrintable(o.handoffError));
                    return 1;
                }
            }
        }
    } catch (const DbError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
