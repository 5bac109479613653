/*
 * Wires the screen's print, confirm, preview, template-design and delete buttons, and the grid's
 * pop-up menu, to TicketPrintCommands. Print and confirm both save first through SaveTicket with
 * an Outcome and pass that outcome on. They are queued through the lane panel's command, so they
 * wait for a running lane sequence. The pop-up items are told apart only by their captions, which
 * must match the texts buildMenus gives them.
 */
#include "weylan/weighing/forms/weight_check_bf.h"
#include "weylan/weighing/forms/lanepanel.h"

#include "platform/base/msg.h"
#include "weylan/core/mdpublic.h"
#include "weylan/weighing/forms/ticketprintcommands.h"

#include "weylan/weighing/forms/ticketlistpanel.h"
#include "weylan/weighing/forms/ticketpanel.h"

#include <QAction>
#include <QCheckBox>
#include <QMenu>

// The print, preview, design and delete commands of the screen: a print always follows a
// save that succeeded and prints the number that save wrote.

void Tfmweight_check_bf::wirePrintCommands()
{
    // Both commands call m_lanePanel->command without a check, so setupLane must have run before
    // they are clicked.
    onClick("ToolButton9", [this] { m_lanePanel->command([this] { PrintCommand(); }); });
    onClick("rb_qr", [this] { m_lanePanel->command([this] { ConfirmCommand(); }); });
    onClick("ToolButton15", [this] { TicketPrintCommands::PreviewTicket(m_state.LastTicketNo, this); });
    onClick("ToolButton19", [this] { TicketPrintCommands::DesignTicketTemplate(QString(), this); });
    onClick("ToolButton6", [this] { DeleteCommand(); });
    // The actions are read once at wiring time, so an action added to PopupMenu1 later stays
    // unconnected.
    for (QAction* a : m_popupMenu1->actions()) {
        const QString item = a->text();
        connect(a, &QAction::triggered, this, [this, item] {
            Msg::guard([this, item] {
                // Read when the item is chosen, so the ticket is the grid's current one at that
                // moment.
                const QString ticket = m_list->currentTicketNo();
                if (item == QStringLiteral("打印"))
                    TicketPrintCommands::GridPrintTicket(ticket, this);
                else if (item == QStringLiteral("打印预览"))
                    TicketPrintCommands::GridPreviewTicket(ticket, this);
                else if (item == QStringLiteral("修改磅单格式"))
                    TicketPrintCommands::DesignTicketTemplate(ticket, this);
                else if (item == QStringLiteral("刷选"))
                    ToolButton12Click();
                else if (item == QStringLiteral("退出"))
                    close();
            });
        });
    }
}

void Tfmweight_check_bf::PrintCommand()
{
    TicketSave::Outcome o;
    SaveTicket(&o); // a refused save prints nothing (the outcome says so)
    TicketPrintCommands::PrintSavedTicket(o, PrintPromptOn, this);
}

void Tfmweight_check_bf::ConfirmCommand()
{
    TicketSave::Outcome o;
    SaveTicket(&o);
    // Unlike PrintCommand, whether to print after the confirm depends on the ticket panel's print
    // check box, not on PrintPromptOn.
    TicketPrintCommands::ConfirmSavedTicket(o, m_ticket->ui().printAfterSave->isChecked(), this);
}

void Tfmweight_check_bf::DeleteCommand()
{
    // The list is refreshed only when at least one ticket was actually deleted.
    const TicketDelete::Outcome o = TicketPrintCommands::DeleteTickets(m_list->selectedKeys());
    if (!o.deleted.isEmpty())
        RefreshTodayList();
}
