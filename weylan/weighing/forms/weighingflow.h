#pragma once
#include <QObject>
#include <QString>
#include <functional>

#include "weylan/weighing/ticketfields.h"
#include "weylan/weighing/ticketsave.h"
#include "weylan/weighing/weighingstate.h"

class DbConnection;
class LanePanel;
class QEvent;
class QMenu;
class QPushButton;
class QWidget;
class ScaleDisplays;
class TicketPanel;
class WeighingDevices;

// The weighing screen's take and save: which ticket a plate belongs to (the identification, by
// Enter in 车号 or by leaving it, and the fill for a card's plan), the readings taken into the
// ticket (取重量, the gross and tare captions and their scale menus pm_mz/pm_pz/pm_qz), the one
// save, 存皮 and 取消, and whether the ticket on the screen holds unsaved work. It works on the
// ticket through the ticket panel and on the scales through the scale displays; the lane (when
// there is one) refuses a save by its infrared check and lets the vehicle go after one. What a
// save changes beyond the ticket (the list, the announcements, the look-up lists, the reset for
// the next vehicle) the screen does through the commands it gives.
class WeighingFlow : public QObject {
    Q_OBJECT
public:
    struct Screen {
        std::function<void(const TicketSave::Outcome&)> saved; // a ticket was written: the list, the announcements
        std::function<void()> newTicket;                      // 新增: the screen reset for the next vehicle
        std::function<void()> refillLists;                    // the look-up lists
    };
    WeighingFlow(QWidget& form, WeighingDevices& devices, WeighingState& state, TicketPanel& ticket,
                 ScaleDisplays& scales, Screen screen);

    // The take commands, the plate, 计划单号 and the numeric fields wired (working mode only).
    void wire();
    // The lane whose infrared check refuses a save and whose barriers open after one (none: no lane).
    void setLane(LanePanel* lane) { m_lane = lane; }

    // Identification by the plate in 车号.
    void IdentifyVehicle();
    // The reading of `scale` taken into the ticket; false when refused (the message was shown).
    enum class TakeKind { Gross, Tare, Weight };
    bool take(TakeKind kind, ScaleNo scale);
    // The one save: true when the ticket was written (then the screen is reset for the next
    // vehicle); a refused or failed save shows why and leaves the ticket as typed.
    bool SaveTicket(TicketSave::Outcome* outcome = nullptr);
    // The ticket for the plan of the card read (`plate` of the card's plan, card number `card`).
    void FillTicketFromCard(const QString& plate, const QString& card);
    // 存皮: the tare typed kept for the plate (rights 102 and 103), then a new ticket.
    void storeTare(DbConnection& c);
    // 取消: every ticket field cleared.
    void cancel();

    // The ticket as the program left it now (a save, a new ticket, a card's fill): what differs
    // from it later was typed or picked at the screen.
    void ticketLeftByProgram();
    // A ticket with a plate and a weight taken and not saved, or typed into since the program
    // left it.
    bool unsavedWork() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    DbConnection& mainConnection() const;
    void popupOrTake(QWidget* under, QMenu* menu, TakeKind kind);

    WeighingDevices& m_devices;
    WeighingState& m_state;
    TicketPanel& m_ticket;
    ScaleDisplays& m_scales;
    Screen m_screen;
    LanePanel* m_lane = nullptr;
    QPushButton* m_takeButton = nullptr;           // rb_qzl 取重量
    QMenu *m_pmMz = nullptr, *m_pmPz = nullptr, *m_pmQz = nullptr;
    QString m_identifiedPlate; // the plate of the last identification (leaving 车号 does not repeat it)
    TicketFields m_leftByProgram;
};
