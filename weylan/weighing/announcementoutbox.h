#pragma once
#include <QString>

class Dataset;
class DbConnection;

// Weighings waiting to be announced to the video companion.
//
// The hand-off table lives in another database than the ticket, so no transaction spans both.
// The save records the announcement (SN = ticket number + weighing number) in the main database
// inside the ticket's own transaction; a delivery then writes the hand-off row and removes the
// recorded one. Whatever stops a delivery (a crash, a locked or missing hand-off file) leaves the
// announcement recorded, and the next delivery (after the next save, at start-up, on the
// weighing screen's timer) writes it. A crash between writing the hand-off row and removing the
// recorded one announces the weighing twice: a second photo set, never none.
class AnnouncementOutbox {
public:
    inline static const QString kTable = QStringLiteral("announce_outbox");

    // This program's station: the host and the station folder (stations sharing one server
    // database each deliver only their own announcements).
    static QString thisStation();

    // Records the announcement within the caller's transaction on `q`'s connection.
    // Database errors pass up (the caller's transaction then writes nothing).
    static void record(Dataset& q, const QString& station, const QString& sn);

    struct Delivery {
        int delivered = 0;  // hand-off rows written by this pass
        int waiting = 0;    // announcements of the station still waiting; -1: unknown (the
                            // main database could not be read)
        QString problem;    // why the pass stopped ("" when everything was delivered)
    };

    // `handoff` may be null (no hand-off database: everything waits).
    AnnouncementOutbox(DbConnection& main, DbConnection* handoff, const QString& station = thisStation());

    // Delivers the station's waiting announcements, oldest first; stops at the first failure (the
    // rest waits for the next pass). Never raises; a problem is written to the error log once
    // until it changes or a delivery succeeds.
    Delivery deliver();

private:
    DbConnection& m_main;
    DbConnection* m_handoff;
    QString m_station;
};

// The program's delivery: the data module's main and hand-off connections, this station. Run at
// start-up and by the weighing screen's timer. Nothing when there is no data module.
AnnouncementOutbox::Delivery DeliverStationAnnouncements();
