// The record screen's commands that write: corrections, deletes, the move of finished tickets;
// and the export and the grid report.
#include "weylan/records/forms/unitfhdxxbf.h"

#include "platform/base/apppaths.h"
#include "platform/base/msg.h"
#include "platform/db/dataset.h"
#include "platform/db/dberror.h"
#include "platform/db/longwork.h"
#include "platform/report/datasetcursor.h"
#include "platform/report/reportengine.h"
#include "platform/report/forms/designer.h"
#include "platform/report/forms/previewwindow.h"
#include "platform/report/forms/reportprinter.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/modal.h"
#include "weylan/core/mdpublic.h"
#include "weylan/core/unitdm.h"
#include "weylan/records/lazyticketlistmodel.h"
#include "weylan/records/listexportmodel.h"
#include "weylan/records/ticketrecords.h"

#include <QAction>

namespace {
// These columns stay read-only whenever 修改 opens the grid for typing. 备用字段9 is among them, so the
// mark that edit() writes there cannot be typed over.
const QString kFixedColumns[] = {QStringLiteral("称重日期"), QStringLiteral("称重时间2"), QStringLiteral("称重时间1"),
                                 QStringLiteral("流水号"),   QStringLiteral("磅单号"),   QStringLiteral("备用字段9")};
// The weight columns are added to the read-only set only for an operator who holds right 106
// without 105.
const QString kWeightColumns[] = {QStringLiteral("毛重"),   QStringLiteral("皮重"),     QStringLiteral("净重"),
                                  QStringLiteral("另扣量"), QStringLiteral("结算重量"), QStringLiteral("包装物重量")};

// Shows a DbError in an error box, prefixed with the caller's text, so every command here reports
// a failed write in the same form.
void failed(const QString& what, const DbError& e)
{
    Msg::box(QStringLiteral("提示"), what + e.message(), Msg::Ok, Msg::Icon::Error);
}

// Preview, print and design all read this one template path through AppPaths.
QString reportFile()
{
    return AppPaths::file(QStringLiteral("Report/车号--毛皮净称重记录明细报表.rls"));
}

// The grid report's template; a missing or damaged file may be started afresh under its name.
bool loadReport(Report::Template* t)
{
    // When loading fails, the loader's error text is never shown. The operator is only asked
    // whether to recreate the file, and Cancel returns false so the calling command stops.
    QString error;
    if (ReportEngine::loadTemplate(reportFile(), t, &error))
        return true;
    if (Msg::box(QStringLiteral("信息提示"), QStringLiteral("磅单格式文件未找到或已被损坏 ！\r是否重新创建?"),
                 Msg::Ok | Msg::Cancel, Msg::Icon::Question)
        != Msg::Ok)
        return false;
    *t = Report::Template::emptyLayout(reportFile());
    return true;
}
}

void Tfmunitfhdxxbf::edit()
{
    // Without right 105 or 106 the grid stays read-only. Switching to item selection lets single
    // cells be edited, and m_editing is what later lets recomputeCurrent act.
    if (!m_right105 && !m_right106)
        return;
    m_editing = true;
    m_model->setEditable(true);
    grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                          | QAbstractItemView::AnyKeyPressed);
    // the ticket is marked as changed by hand before its fixed columns are locked
    if (grid->currentIndex().isValid())
        m_model->setValue(grid->currentIndex().row(), QStringLiteral("备用字段9"), QStringLiteral("修改"));
    // The read-only set is rebuilt on each call, so it always follows the rights this screen
    // holds.
    QSet<QString> readOnly;
    for (const QString& c : kFixedColumns)
        readOnly.insert(c);
    // 106 alone keeps the weights; 105 opens them
    if (m_right106 && !m_right105)
        for (const QString& c : kWeightColumns)
            readOnly.insert(c);
    m_model->setReadOnlyColumns(readOnly);
}

// Writes one row's pending changes under its key. The changes are cleared only after the update
// succeeds, so a failed row keeps them and the caller can stop. A row with nothing pending counts
// as posted.
bool Tfmunitfhdxxbf::postRow(int row)
{
    const QVariantMap changes = m_model->pending(row);
    if (changes.isEmpty())
        return true;
    try {
        m_records->update(m_model->key(row), changes);
    } catch (const DbError& e) {
        failed(QStringLiteral("保存失败："), e);
        return false;
    }
    m_model->clearPending(row);
    return true;
}

// Returns true when the caller may go on: nothing corrected, everything saved, or everything
// discarded. It returns false on Cancel, on a closed box or on a failed post.
bool Tfmunitfhdxxbf::settleCorrections(bool closing)
{
    grid->commitOpenEditor(); // a value still in its cell's editor counts as typed
    // the mark 修改 alone, set by 修改 itself, is no correction
    bool corrected = false;
    // A row whose pending map is only {备用字段9: 修改} becomes empty here, so corrected stays false and
    // no question is asked.
    for (int row : m_model->pendingRows()) {
        QVariantMap changes = m_model->pending(row);
        changes.remove(QStringLiteral("备用字段9"));
        corrected = corrected || !changes.isEmpty();
    }
    if (!corrected)
        return true;
    const int answer = Msg::box(QStringLiteral("提示"), QStringLiteral("修改的数据还没有保存，是否保存？"),
                                Msg::Yes | Msg::No | Msg::Cancel, Msg::Icon::Question);
    if (answer == Msg::Yes) {
        // Every pending row is posted, marks included. The first failure stops the loop, and rows
        // posted before it are already stored.
        for (int row : m_model->pendingRows())
            if (!postRow(row))
                return false; // the failure is shown; the corrections stay on the screen
        return true;
    }
    // Any answer other than Yes or No, such as Cancel or a closed box, keeps every correction on
    // the screen.
    if (answer != Msg::No)
        return false;
    for (int row : m_model->pendingRows())
        m_model->clearPending(row);
    // When closing, the list is not reloaded because the screen is going away.
    if (!closing)
        m_model->reload(); // the list shows what is stored again
    return true;
}

// Closing by Esc or by the window goes through settleCorrections. leave starts false, so an
// exception caught by Msg::guard keeps the dialog open, just as Cancel or a failed save does.
void Tfmunitfhdxxbf::reject()
{
    bool leave = false;
    Msg::guard([this, &leave] { leave = settleCorrections(true); });
    if (leave)
        QDialog::reject();
}

// Stops at the first row that fails and leaves the grid editable. Only when every row is stored
// does the grid return to read-only row selection.
void Tfmunitfhdxxbf::save()
{
    for (int row : m_model->pendingRows())
        if (!postRow(row))
            return;
    m_model->setEditable(false);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
}

// The current row is posted first, so the recompute works from stored values. When r.write is
// false the cells stay as they are. The setValue calls mark cells as pending, so clearPending must
// follow them or the stored results would be posted again.
void Tfmunitfhdxxbf::recomputeCurrent()
{
    if (!m_editing || !grid->currentIndex().isValid())
        return;
    const int row = grid->currentIndex().row();
    if (!postRow(row))
        return;
    TicketWeightResult r;
    try {
        r = m_records->recompute(m_model->key(row), TicketRecords::ShownColumns(DM->mainConnect));
    } catch (const DbError& e) {
        failed(QStringLiteral("保存失败："), e);
        return;
    }
    if (!r.write)
        return;
    // already stored: only the cells change
    m_model->setValue(row, QStringLiteral("净重"), r.net);
    if (r.writeSettlement)
        m_model->setValue(row, QStringLiteral("结算重量"), r.settlement);
    m_model->setValue(row, QStringLiteral("备用字段7"), r.capitals);
    m_model->clearPending(row);
}

void Tfmunitfhdxxbf::remove()
{
    // Unsaved corrections are settled first, so a delete never silently drops edits. Cancel stops
    // the delete.
    if (!settleCorrections(false))
        return;
    m_editing = false;
    m_model->setEditable(false);
    // On an empty model the selection is not read at all, and the operator is asked to select.
    const QList<int> rows = m_model->rowCount() > 0 ? grid->selectedRowNumbers() : QList<int>();
    if (rows.isEmpty()) {
        Msg::box(QString(), QStringLiteral("请选择称重数据记录！"), Msg::Yes, Msg::Icon::Warning);
        return;
    }
    // Without right 107 the method returns silently, after the selection check.
    if (!m_right107)
        return;
    QList<qlonglong> keys;
    for (int row : rows)
        keys << m_model->key(row);
    int deleted = 0;
    try {
        deleted = m_records->remove(keys);
    } catch (const DbError& e) {
        failed(QStringLiteral("数据删除失败，没有删除任何记录："), e);
        return;
    }
    // The list is reloaded only after a successful delete, and the count shown is what
    // m_records->remove returned.
    reloadList();
    Msg::box(QString(), QStringLiteral("数据删除成功！共删除") + QString::number(deleted) + QStringLiteral("条记录。"), Msg::Ok,
             Msg::Icon::Information);
}

void Tfmunitfhdxxbf::moveFinished()
{
    // Acts only on the list of Kind::Finished.
    if (m_kind != Kind::Finished)
        return;
    int moved = 0;
    try {
        // on a connection of its own while the operator watches; a cancel rolls it all back
        const bool done = LongWork::run(DM->mainConnect, QStringLiteral("正在提取已完成的数据"),
                                        [this, &moved](DbConnection& c, LongWork&) {
                                            // TicketRecords is built on the connection LongWork
                                            // passes in, not on m_records, so the move runs there.
                                            moved = TicketRecords(c, m_table).moveFinished();
                                        });
        if (!done) {
            Msg::box(QString(), QStringLiteral("提取已取消，数据没有改变。"), Msg::Ok, Msg::Icon::Information);
            return;
        }
    } catch (const DbError& e) {
        failed(QStringLiteral("提取失败，数据没有改变："), e);
        return;
    }
    Msg::box(QString(), QStringLiteral("处理完成!共提取") + QString::number(moved) + QStringLiteral("条已完成的记录。"), Msg::Yes,
             Msg::Icon::Information);
}

void Tfmunitfhdxxbf::exportGrid()
{
    // A fully read model exports what the grid holds. Otherwise rows are read through the
    // connection page by page.
    if (m_model->complete()) {
        grid->exportWithDialog();
        return;
    }
    // a list not yet read to its end is written page by page, never held whole
    const ListExportModel rows(&DM->mainConnect, *m_model);
    grid->exportWithDialog(&rows);
}

void Tfmunitfhdxxbf::preview()
{
    // The template is loaded first, so a declined recreate opens no rows. openReportRows runs
    // before the dataset is handed to the preview.
    Report::Template t;
    if (!loadReport(&t))
        return;
    openReportRows();
    PreviewWindow::preview(t, DM->qryOpenDs, {}, this);
}

void Tfmunitfhdxxbf::print()
{
    Report::Template t;
    if (!loadReport(&t))
        return;
    openReportRows();
    Report::DatasetCursor rows(DM->qryOpenDs);
    const Report::PreparedReport r = ReportEngine::prepare(t, rows);
    // A report that prepared no pages is neither printed nor reported.
    if (r.pages.isEmpty())
        return;
    QString error;
    // A failed print with empty error text shows no box.
    if (!ReportPrinter::printReport(r, true, this, &error) && !error.isEmpty())
        Msg::box(QStringLiteral("提示"), QStringLiteral("打印失败：") + error, Msg::Ok, Msg::Icon::Error);
}

void Tfmunitfhdxxbf::design()
{
    Report::Template t;
    if (!loadReport(&t))
        return;
    // The designer is offered the grid's column captions beside the template's own variables.
    Designer d(&t, m_model->captions(), t.variables, this);
    Modal::exec(d);
}
