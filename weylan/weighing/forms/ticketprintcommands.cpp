/*
 * Turns the weighing screen's print, preview, template-design and delete commands into operator
 * dialogs and a Result. Each command asks TicketPrint on the main connection to prepare a report.
 * A result that is not ready goes to statusOf, which, for a missing template, may open the
 * designer on an empty layout. Printing goes through a replaceable Printer hook and falls back to
 * ReportPrinter when no hook is set. Deleting checks the operator's rights and asks for
 * confirmation before TicketDelete runs, then reports what was deleted or refused.
 */
#include "weylan/weighing/forms/ticketprintcommands.h"

#include "platform/base/msg.h"
#include "platform/report/forms/designer.h"
#include "platform/report/forms/previewwindow.h"
#include "platform/report/forms/reportprinter.h"
#include "platform/report/memorycursor.h"
#include "platform/report/reportengine.h"
#include "platform/ui/modal.h"
#include "weylan/core/mdpublic.h"
#include "weylan/core/menurights.h"
#include "weylan/core/unitdm.h"

namespace {
using TicketPrintCommands::Result;

TicketPrintCommands::Printer& printerHook()
{
    // One process-wide hook, created on first use and empty until setPrinter assigns one.
    static TicketPrintCommands::Printer p;
    return p;
}

bool canDesign()
{
    // The design right is looked up afresh for the current operator on every call.
    return HasFunctionRight(DM->adqRead, QStringLiteral("109"), CurOpNo);
}

// Opens the designer on `t` (saved by the operator from the designer).
void openDesigner(Report::Template& t, const QStringList& fields, QWidget* parent)
{
    // A template without variables gets the customer variable as its only one.
    Designer d(&t, fields, t.variables.isEmpty() ? QStringList{TicketPrint::kCustomerVariable} : t.variables, parent);
    Modal::exec(d);
}

// Neither the option's template nor the default one loads: the operator who may design
// tickets is offered a new empty layout in the designer; nothing is printed.
Result noTemplate(const TicketPrint::Result& r, QWidget* parent)
{
    const QString file = r.templatePath;
    if (!canDesign()) {
        Msg::box(QStringLiteral("信息提示"),
                 QStringLiteral("磅单格式文件“%1”无法打开：%2\n请由有磅单设置权限的操作员设置磅单格式。").arg(file, r.error),
                 Msg::Ok, Msg::Icon::Warning);
        return Result::NoTemplate;
    }
    if (Msg::box(QStringLiteral("信息提示"),
                 QStringLiteral("磅单格式文件“%1”无法打开：%2\n是否新建一个空白的磅单格式？").arg(file, r.error),
                 Msg::Yes | Msg::No, Msg::Icon::Question) != Msg::Yes)
        return Result::NoTemplate;
    // The new layout is written only when the operator saves it in the designer: closed unsaved,
    // it leaves no blank ticket behind.
    Report::Template t = Report::Template::emptyLayout(file);
    t.variables = QStringList{TicketPrint::kCustomerVariable};
    const TicketPrint::Result fields = TicketPrint(DM->mainConnect).forDesign();
    openDesigner(t, fields.fields, parent);
    return Result::NoTemplate;
}

Result print(const TicketPrint::Result& r, bool showDialog, QWidget* parent)
{
    QString error;
    const TicketPrintCommands::Printer& p = printerHook();
    // A set hook replaces ReportPrinter entirely, and both report failure through `error`.
    const bool ok = p ? p(r.report, showDialog, parent, &error) : ReportPrinter::printReport(r.report, showDialog, parent, &error);
    if (ok)
        return Result::Printed;
    // A failure with no error text is taken as the operator cancelling the print dialog: Declined,
    // with no box.
    if (error.isEmpty())
        return Result::Declined;
    Msg::box(QStringLiteral("信息提示"), QStringLiteral("磅单打印失败：") + error, Msg::Ok, Msg::Icon::Error);
    return Result::Failed;
}

Result preview(const TicketPrint::Result& r, QWidget* parent)
{
    PreviewWindow w(r.report, parent);
    // The preview reflows on a page change by re-running the engine on a copy of the layout and
    // the rows already held in `r`, so no new query is made; the title stays the ticket number.
    w.setRepreparer([r](const Report::PageSetup& page) {
        Report::Template changed = r.layout;
        changed.page = page;
        Report::MemoryCursor rows(r.fields, r.rows);
        Report::PreparedReport again = ReportEngine::prepare(changed, rows, r.variables);
        again.title = r.ticketNo;
        return again;
    });
    Modal::exec(w);
    // A closed preview counts as Printed whatever the operator did in it.
    return Result::Printed;
}

Result statusOf(const TicketPrint::Result& r, QWidget* parent)
{
    switch (r.status) {
    case TicketPrint::Status::NotSaved:
        return Result::NotSaved;
    case TicketPrint::Status::NoTicket:
        return Result::NoTicket;
    case TicketPrint::Status::NoTemplate:
        return noTemplate(r, parent);
    case TicketPrint::Status::Ready:
        break;
    }
    // Ready falls through to Printed, although callers pass only results that are not ready.
    return Result::Printed;
}
}

void TicketPrintCommands::setPrinter(Printer printer)
{
    printerHook() = std::move(printer);
}

Result TicketPrintCommands::PrintSavedTicket(const TicketSave::Outcome& saved, const QString& printPromptOn, QWidget* parent)
{
    const TicketPrint::Result r = TicketPrint(DM->mainConnect).prepareSaved(saved);
    if (!r.ready())
        return statusOf(r, parent);
    // The prompt appears only when the option is exactly "1"; Cancel prints nothing and returns
    // Declined.
    if (printPromptOn == QLatin1String("1")
        && Msg::box(QStringLiteral("信息提示"), QStringLiteral("磅单！\n是否打印磅单?"), Msg::Ok | Msg::Cancel,
                    Msg::Icon::Question) != Msg::Ok)
        return Result::Declined;
    return print(r, false, parent);
}

Result TicketPrintCommands::ConfirmSavedTicket(const TicketSave::Outcome& saved, bool printTicked, QWidget* parent)
{
    // Unlike PrintSavedTicket there is no prompt: the ticked print box alone decides.
    if (!saved.ok)
        return Result::NotSaved;
    if (!printTicked)
        return Result::Declined;
    const TicketPrint::Result r = TicketPrint(DM->mainConnect).prepareSaved(saved);
    return r.ready() ? print(r, false, parent) : statusOf(r, parent);
}

Result TicketPrintCommands::PrintTicket(const QString& ticketNo, QWidget* parent, bool showDialog)
{
    const TicketPrint::Result r = TicketPrint(DM->mainConnect).prepare(ticketNo);
    return r.ready() ? print(r, showDialog, parent) : statusOf(r, parent);
}

Result TicketPrintCommands::PreviewTicket(const QString& ticketNo, QWidget* parent)
{
    const TicketPrint::Result r = TicketPrint(DM->mainConnect).prepare(ticketNo);
    // Only the preview explains a missing ticket in a box; PrintTicket and GridPreviewTicket
    // return NoTicket silently.
    if (r.status == TicketPrint::Status::NoTicket) {
        Msg::box(QStringLiteral("提示"), QStringLiteral("请先录入并保存磅单！或从下面的数据窗口中选一条记录。"), Msg::Ok,
                 Msg::Icon::Information);
        return Result::NoTicket;
    }
    return r.ready() ? preview(r, parent) : statusOf(r, parent);
}

Result TicketPrintCommands::GridPrintTicket(const QString& ticketNo, QWidget* parent)
{
    return PrintTicket(ticketNo, parent);
}

Result TicketPrintCommands::GridPreviewTicket(const QString& ticketNo, QWidget* parent)
{
    const TicketPrint::Result r = TicketPrint(DM->mainConnect).prepare(ticketNo);
    return r.ready() ? preview(r, parent) : statusOf(r, parent);
}

Result TicketPrintCommands::DesignTicketTemplate(const QString& ticketNo, QWidget* parent)
{
    // Without the right, NoRight comes back with no message. Once the designer closes, Printed is
    // returned whether or not it was saved.
    if (!canDesign())
        return Result::NoRight;
    TicketPrint::Result r = TicketPrint(DM->mainConnect).forDesign(ticketNo);
    if (!r.ready())
        return statusOf(r, parent);
    openDesigner(r.layout, r.fields, parent);
    return Result::Printed;
}

TicketDelete::Outcome TicketPrintCommands::DeleteTickets(const QStringList& selectedKeys)
{
    // Each check in turn (selection, rights, confirmation) can stop the deletion with an empty
    // Outcome before anything is deleted.
    if (selectedKeys.isEmpty()) {
        Msg::box(QString(), QStringLiteral("请选择称重数据记录！"), Msg::Ok, Msg::Icon::Warning);
        return {};
    }
    const TicketDelete::Rights rights = TicketDelete::rightsOf(DM->adqRead, CurOpNo);
    if (rights.none()) {
        Msg::box(QString(), QStringLiteral("您没有删除称重数据的权限！"), Msg::Ok, Msg::Icon::Warning);
        return {};
    }
    if (Msg::box(QStringLiteral("信息提示"), QStringLiteral("确定要删除选中的 %1 条称重记录吗？").arg(selectedKeys.size()),
                 Msg::Yes | Msg::No, Msg::Icon::Question) != Msg::Yes)
        return {};
    const TicketDelete::Outcome o = TicketDelete(DM->mainConnect).remove(selectedKeys, rights);
    // A failure says nothing was deleted. Otherwise, with 5 selected, 3 deleted and 2 refused, the
    // success text adds a line with both counts. Refused only means the rows were completed, and
    // neither list filled means the rows no longer exist.
    if (!o.ok) {
        Msg::box(QString(), QStringLiteral("删除称重数据失败，未删除任何记录：") + o.message, Msg::Ok, Msg::Icon::Error);
    } else if (!o.deleted.isEmpty()) {
        QString text = QStringLiteral("数据删除成功！");
        if (!o.refused.isEmpty())
            text += QStringLiteral("\n已删除 %1 条；%2 条已完成的称重记录未删除（只能删除未完成的记录）。")
                        .arg(o.deleted.size())
                        .arg(o.refused.size());
        Msg::box(QString(), text, Msg::Ok, Msg::Icon::Information);
    } else if (!o.refused.isEmpty()) {
        Msg::box(QString(), QStringLiteral("选中的称重记录已完成，未删除（只能删除未完成的记录）。"), Msg::Ok,
                 Msg::Icon::Warning);
    } else {
        Msg::box(QString(), QStringLiteral("选中的称重记录已不存在，未删除任何记录。"), Msg::Ok, Msg::Icon::Warning);
    }
    return o;
}
