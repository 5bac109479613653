#pragma once
#include "platform/report/reportpage.h"
#include "weylan/weighing/ticketdelete.h"
#include "weylan/weighing/ticketprint.h"
#include "weylan/weighing/ticketsave.h"

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

// The ticket print, preview, design and delete commands of the weighing screen. The screen
// calls them from its buttons and its record grid's pop-up menu; each works on the data
// module's main connection and the logged-in operator (CurOpNo), shows its own boxes and
// returns what happened.
//
//   ToolButton9 "打印":   o = save(); PrintSavedTicket(o, PrintPromptOn, this)
//   rb_qr "确认":         o = save(); ConfirmSavedTicket(o, chk_print->isChecked(), this)
//   ToolButton15 "预览":  PreviewTicket(LastTicketNo, this)
//   ToolButton19 "磅单设置": DesignTicketTemplate(QString(), this)        (right 109)
//   ToolButton6 "删除":   DeleteTickets(the 流水号 of the selected grid rows), then the
//                         screen reopens today's list (TicketList::today) when rows were deleted
//   PopupMenu1 "打印":    GridPrintTicket(磅单号 of the current row, this)
//              "打印预览": GridPreviewTicket(磅单号 of the current row, this)
//              "修改磅单格式": DesignTicketTemplate(磅单号 of the current row, this) (right 109)
//              "刷选" and "退出" stay the screen's own (column chooser, close).
//
// Printing goes to the default printer at once; PrintTicket(.., showDialog = true) shows the
// print dialog first. A ticket template that neither the option's file nor the default file
// can give leads to one question: the operator with right 109 may start a new empty layout
// in the designer; nothing is printed.
namespace TicketPrintCommands {
enum class Result {
    Printed,       // sent to the printer / preview or designer shown
    Declined,      // the operator answered the print question with Cancel
    NotSaved,      // the save was refused: nothing printed
    NoTicket,      // no ticket with that number
    NoTemplate,    // no template could be loaded (the question was shown)
    NoRight,       // the design command without right 109
    Failed,        // the printer failed (shown in a box)
};

// The printer: prints a prepared report, with the print dialog first when `showDialog`.
// False when cancelled or failed (`error` says why, empty for a cancel).
using Printer = std::function<bool(const Report::PreparedReport& report, bool showDialog, QWidget* parent, QString* error)>;
// Replaces the printer (a test sink); an empty function restores the system's printer.
void setPrinter(Printer printer);

// 打印 after the save: prints the saved ticket; when `printPromptOn` is "1" asks first
// ("信息提示", "磅单！\n是否打印磅单?", OK/Cancel).
Result PrintSavedTicket(const TicketSave::Outcome& saved, const QString& printPromptOn, QWidget* parent);
// 确认 after the save: prints the saved ticket at once when `printTicked` (chk_print).
Result ConfirmSavedTicket(const TicketSave::Outcome& saved, bool printTicked, QWidget* parent);
// Prints ticket `ticketNo` at once.
Result PrintTicket(const QString& ticketNo, QWidget* parent, bool showDialog = false);
// 预览: previews ticket `ticketNo`; without one: "请先录入并保存磅单！或从下面的数据窗口中选一条记录。"
Result PreviewTicket(const QString& ticketNo, QWidget* parent);
// The grid menu's 打印 and 打印预览: as above, with no message for a missing ticket.
Result GridPrintTicket(const QString& ticketNo, QWidget* parent);
Result GridPreviewTicket(const QString& ticketNo, QWidget* parent);
// 磅单设置 (empty `ticketNo`) and 修改磅单格式 (the grid's ticket): the designer on the ticket
// template, under right 109; without it nothing happens (NoRight).
Result DesignTicketTemplate(const QString& ticketNo, QWidget* parent);

// 删除: the 流水号 texts of the selected rows. No row: "请选择称重数据记录！". Without rights
// 107 and 108 a warning and nothing deleted. Otherwise asks for confirmation, deletes and
// reports: "数据删除成功！" only when rows were deleted (with the refused count when some
// finished tickets were kept); a failure shows the database's message.
TicketDelete::Outcome DeleteTickets(const QStringList& selectedKeys);
}
