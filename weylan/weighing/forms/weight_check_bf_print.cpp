#include "weylan/weighing/forms/weight_check_bf.h"

#include "platform/base/msg.h"
#include "weylan/core/mdpublic.h"
#include "weylan/weighing/forms/ticketprintcommands.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QItemSelectionModel>
#include <QMenu>
#include <QTableView>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <QToolButton>

// The print, preview, design and delete commands of the screen: a print always follows a
// save that succeeded and prints the number that save wrote.

void Tfmweight_check_bf::wirePrintCommands()
{
    onClick("ToolButton9", [this] { PrintCommand(); });
    onClick("rb_qr", [this] { ConfirmCommand(); });
    onClick("ToolButton15", [this] { TicketPrintCommands::PreviewTicket(m_state.LastTicketNo, this); });
    onClick("ToolButton19", [this] { TicketPrintCommands::DesignTicketTemplate(QString(), this); });
    onClick("ToolButton6", [this] { DeleteCommand(); });
    for (QAction* a : m_popupMenu1->actions()) {
        const QString item = a->text();
        connect(a, &QAction::triggered, this, [this, item] {
            Msg::guard([this, item] {
                const QModelIndex i = m_grid->currentIndex();
                const QString ticket = i.isValid() ? gridValue(i.row(), QStringLiteral("磅单号")) : QString();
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
    TicketPrintCommands::ConfirmSavedTicket(o, m_ui.chk_print->isChecked(), this);
}

QStringList Tfmweight_check_bf::selectedKeys() const
{
    QStringList keys;
    if (!m_grid->selectionModel())
        return keys;
    QList<int> rows;
    for (const QModelIndex& i : m_grid->selectionModel()->selectedRows())
        rows << i.row();
    if (rows.isEmpty() && m_grid->currentIndex().isValid())
        rows << m_grid->currentIndex().row();
    std::sort(rows.begin(), rows.end());
    for (int r : rows) {
        const QString key = gridValue(r, QStringLiteral("流水号")).trimmed();
        if (!key.isEmpty())
            keys << key;
    }
    return keys;
}

void Tfmweight_check_bf::DeleteCommand()
{
    const TicketDelete::Outcome o = TicketPrintCommands::DeleteTickets(selectedKeys());
    if (!o.deleted.isEmpty())
        RefreshTodayList();
}
