/*
 * Drives any master-data screen from its MasterDescription: the list comes from TListScreen, and
 * beside it a form holds one labelled edit per described field plus the hidden key edit suiEdit3.
 * A grid click loads the row's values through MasterRecords into the edits and stores its key in
 * suiEdit3; save and remove send the edits and that key back through MasterRecords and reopen the
 * list. Labels take their captions from dict_sz where one exists, and the operator's function
 * right decides whether the four editing commands are shown. OpenMasterDataScreen looks up the
 * description by menu code and runs the screen modally.
 */
#include "weylan/records/forms/masterdatascreen.h"

#include "weylan/records/forms/unitywlx.h"

#include "platform/base/msg.h"
#include "platform/db/datasetmodel.h"
#include "platform/db/dberror.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/entertotab.h"
#include "platform/ui/modal.h"
#include "platform/ui/named.h"
#include "weylan/core/forms/unitbrush.h"
#include "weylan/core/forms/unitfind.h"
#include "weylan/core/mdpublic.h"
#include "weylan/core/menurights.h"
#include "weylan/core/columnwidth.h"
#include "weylan/core/unitdm.h"
#include "weylan/records/forms/listprint.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSqlField>
#include <QSqlRecord>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// 退出, 导出, (打印), gap, 刷新, 首项, 前项, 后项, 末项, gap, 查找, 筛选, gap, 添加, 删除, 修改, 保存
QList<TListScreen::Tool> toolsOf(const MasterDescription& d)
{
    // the province screen shows 导入 (hidden) and 导出 in the places of 导出 and 打印
    return {{"ToolButton1", "退出"},  {"ToolButton3", d.quotedImport ? "导入" : "导出"},
            {"ToolButton9", d.quotedImport ? "导出" : "打印"}, {nullptr, nullptr},
            {"ToolButton13", "刷新"}, {"ToolButton14", "首项"}, {"ToolButton15", "前项"},
            {"ToolButton16", "后项"}, {"ToolButton17", "末项"}, {nullptr, nullptr},
            {"ToolButton11", "查找"}, {"ToolButton12", "筛选"}, {nullptr, nullptr},
            {"ToolButton4", "添加"},  {"ToolButton6", "删除"},  {"ToolButton5", "修改"},
            {"ToolButton8", "保存"}};
}

// Edit names skip suiEdit3, which is kept for the hidden key: field 0 becomes suiEdit1, field 1
// suiEdit2, field 2 suiEdit4, field 3 suiEdit5.
QString editName(int fieldIndex)
{
    // code edit 1, name edit 2, the hidden key edit 3, further fields from 4 on
    return QStringLiteral("suiEdit%1").arg(fieldIndex < 2 ? fieldIndex + 1 : fieldIndex + 2);
}
}

TMasterDataScreen::TMasterDataScreen(const MasterDescription& description, QWidget* parent)
    : TListScreen(description.formName, description.caption, description.table, description.keyColumn,
                  toolsOf(description), parent),
      m_d(description)
{
    auto* panel = m_panel = new QFormLayout;
    for (int i = 0; i < m_d.fields.size(); ++i) {
        const MasterDescription::Field& f = m_d.fields[i];
        // A name given in the description wins over the generated one.
        auto* e = Ui::edit(this, (f.editName.isEmpty() ? editName(i) : f.editName).toLatin1().constData());
        // at most the input limit, never more than the column holds
        int limit = f.maxLength;
        // Only text fields ask for the column width; numeric fields get -1 and keep their own
        // limit.
        const int width = f.numeric == MasterDescription::Numeric::None ? ColumnWidth(m_d.table, f.column, -1) : -1;
        // Examples: limit 0 and width 20 give 20; limit 30 and width 20 give 20; limit 10 and
        // width 20 keep 10; an unknown width keeps the limit, and a limit of 0 with no width sets
        // no limit.
        if (f.numeric == MasterDescription::Numeric::None && width > 0 && (limit == 0 || width < limit))
            limit = width;
        if (limit > 0)
            e->setMaxLength(limit);
        auto* l = Ui::named<QLabel>(this, QStringLiteral("Label%1").arg(i + 1).toLatin1().constData(), f.label);
        panel->addRow(l, e);
        // The screen filters each edit's keys so Enter moves along the description's enter order,
        // as eventFilter handles.
        e->installEventFilter(this);
        m_edits << e;
        m_labels << l;
    }
    // Created after the loop so it never takes a place in the visible form.
    suiEdit3 = Ui::edit(this, "suiEdit3");
    suiEdit3->hide();
    side()->addLayout(panel);
    side()->addStretch(1);

    // For the province screen ToolButton3 shows 导入 and is hidden, and ToolButton9 (captioned 导出)
    // exports the grid.
    if (m_d.quotedImport) {
        button("ToolButton3")->hide();
        onTool("ToolButton9", [this] { exportGrid(); });
    } else {
        // Otherwise ToolButton3 exports and ToolButton9 is connected to the list print while kept
        // hidden.
        button("ToolButton9")->hide();
        onTool("ToolButton9", [this] { OpenListPrint(m_d.table, this); });
        onTool("ToolButton3", [this] { exportGrid(); });
    }
    onTool("ToolButton11", [this] { find(); });
    onTool("ToolButton4", [this] { add(); });
    onTool("ToolButton6", [this] { remove(); });
    onTool("ToolButton5", [this] { modify(); });
    onTool("ToolButton8", [this] { save(); });

    // Called from this constructor, reopenList runs this class's version even if a subclass
    // overrides it, because virtual calls made during construction do not reach further derived
    // classes.
    reopenList();
    applyCaptions();
    applyRights();
}

QLineEdit* TMasterDataScreen::edit(const QString& column) const
{
    const int i = m_d.indexOf(column);
    // Columns not in the description give nullptr, so callers check before use.
    return i < 0 ? nullptr : m_edits[i];
}

QLabel* TMasterDataScreen::label(const QString& column) const
{
    const int i = m_d.indexOf(column);
    return i < 0 ? nullptr : m_labels[i];
}

void TMasterDataScreen::applyCaptions()
{
    for (int i = 0; i < m_d.fields.size(); ++i) {
        // A failing lookup leaves that label as the description gave it.
        if (!QueryOpened(DM->adqRead, QStringLiteral("select jdzwmc from dict_sz where bm=? and jdywmc=?"),
                      {m_d.table, m_d.fields[i].column}))
            continue;
        // Only exactly one match renames the label; none or several keep the description's text.
        if (DM->adqRead.recordCount() == 1)
            m_labels[i]->setText(DM->adqRead.fieldByName(QStringLiteral("jdzwmc")).asString().trimmed() + QStringLiteral(":"));
    }
}

void TMasterDataScreen::applyRights()
{
    try {
        // A database error is shown and treated as no right, so editing is never enabled by a
        // failed check.
        m_canEdit = HasFunctionRight(DM->adqRead, m_d.rightCode, CurOpNo);
    } catch (const DbError& e) {
        m_canEdit = false;
        Msg::showMessage(e.message());
    }
    for (const char* name : {"ToolButton4", "ToolButton5", "ToolButton6", "ToolButton8"})
        button(name)->setVisible(m_canEdit);
}

void TMasterDataScreen::clickRow(int row)
{
    const QString key = keyOfRow(row);
    // keyOfRow already told the operator when the key column is hidden, so the panel is simply
    // left unchanged.
    if (key.isEmpty())
        return;
    QMap<QString, QString> values;
    try {
        values = MasterRecords(DM->mainConnect, m_d).load(key);
    } catch (const DbError& e) {
        // On a read failure the panel keeps the previously loaded values.
        Msg::box(QStringLiteral("提示"), QStringLiteral("读取失败：") + e.message(), Msg::Ok, Msg::Icon::Error);
        return;
    }
    for (int i = 0; i < m_d.fields.size(); ++i)
        m_edits[i]->setText(values.value(m_d.fields[i].column));
    // suiEdit3 stays empty when nothing was loaded, so a later save treats the panel as a new row.
    suiEdit3->setText(values.isEmpty() ? QString() : values.value(m_d.keyColumn));
    // Subclasses fill their extra parts here, after the standard fields are set.
    rowLoaded();
}

void TMasterDataScreen::empty(const QStringList& which)
{
    // "*" clears every edit and the key, column names clear their own edits, "#code" and "#name"
    // clear the first and second field, and "#key" clears suiEdit3.
    const bool all = which.contains(QStringLiteral("*"));
    for (int i = 0; i < m_d.fields.size(); ++i) {
        const QString& c = m_d.fields[i].column;
        if (all || which.contains(c) || (i == 0 && which.contains(QStringLiteral("#code")))
            || (i == 1 && which.contains(QStringLiteral("#name"))))
            m_edits[i]->clear();
    }
    if (all || which.contains(QStringLiteral("#key")))
        suiEdit3->clear();
}

void TMasterDataScreen::add()
{
    // Whether the key edit is cleared depends on the description's list, which decides if the next
    // save inserts or updates.
    empty(m_d.addEmpties);
    m_edits[0]->setFocus();
}

void TMasterDataScreen::modify()
{
    Msg::showMessage(QStringLiteral("请您选择一条记录然后在右边编辑，编辑完再保存!"));
    suiDBGrid1->setFocus();
}

QMap<QString, QString> TMasterDataScreen::typed() const
{
    QMap<QString, QString> v;
    for (int i = 0; i < m_d.fields.size(); ++i)
        v.insert(m_d.fields[i].column, m_edits[i]->text());
    return v;
}

void TMasterDataScreen::save()
{
    if (!m_canEdit)
        return; // Enter in the last field never saves without the right
    // Values go to MasterRecords as typed, with the current key telling it which row to update; an
    // empty key means a new row.
    const MasterRecords::Outcome o = MasterRecords(DM->mainConnect, m_d).save(typed(), suiEdit3->text());
    // Values MasterRecords corrected are written back into their edits before any error is
    // reported, so the operator sees them either way.
    for (auto it = o.corrected.begin(); it != o.corrected.end(); ++it)
        if (QLineEdit* e = edit(it.key()))
            e->setText(it.value());
    if (!o.ok) {
        // A failure tied to a field moves the cursor to that edit after the warning so it can be
        // corrected.
        if (!o.focus.isEmpty()) {
            Msg::box(QStringLiteral("提示"), o.message, Msg::Yes, Msg::Icon::Warning);
            if (QLineEdit* e = edit(o.focus))
                e->setFocus();
        } else {
            Msg::box(QStringLiteral("提示"), o.message, Msg::Ok, Msg::Icon::Error); // the typed values stay
        }
        return;
    }
    // an update may have changed the key: the panel now holds the row under its new key
    if (!o.inserted)
        suiEdit3->setText(m_edits[0]->text().trimmed());
    Msg::showMessage(QStringLiteral("保存成功!"));
    // The list is reopened after a successful save so the grid shows the stored row.
    reopenList();
}

void TMasterDataScreen::remove()
{
    if (!m_canEdit)
        return;
    // Without a loaded row there is no key to delete by, so the operator is asked to select one
    // first.
    if (suiEdit3->text().trimmed().isEmpty()) {
        Msg::box(QStringLiteral("提示"), QStringLiteral("对不起，请您先查找并选中要删除的数据记录，然后点删除按钮进行删除数据！"),
                 Msg::Yes, Msg::Icon::Information);
        return;
    }
    // The description decides whether the prompt names the record by its name or by its code.
    const QString shown = (m_d.confirmShowsName ? m_edits[1] : m_edits[0])->text();
    if (Msg::box(QStringLiteral("提示"), QStringLiteral("您确定要删除“") + shown + m_d.confirmSuffix, Msg::Yes | Msg::No,
                 Msg::Icon::Question)
        != Msg::Yes)
        return;
    const QString error = MasterRecords(DM->mainConnect, m_d).remove(suiEdit3->text());
    // A non-empty string from remove is the error text; the panel and the list are left as they
    // were.
    if (!error.isEmpty()) {
        Msg::box(QStringLiteral("提示"), error, Msg::Ok, Msg::Icon::Error);
        return;
    }
    reopenList();
    // After deletion the list is reopened first, then the fields named in the description are
    // cleared.
    empty(m_d.deleteEmpties);
    m_edits[0]->setFocus();
}

bool TMasterDataScreen::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        auto* edit = qobject_cast<QLineEdit*>(o);
        if (edit && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            // An edit not in m_edits, or a field absent from enterOrder, gives -1, so its Enter is
            // swallowed with no other effect.
            const int i = int(m_edits.indexOf(edit));
            const int at = i < 0 ? -1 : int(m_d.enterOrder.indexOf(m_d.fields[i].column));
            // Enter on a field that is not last in enterOrder focuses the next one; on the last
            // one it saves, inside the handler guard.
            if (at >= 0 && at + 1 < m_d.enterOrder.size()) {
                if (QLineEdit* next = this->edit(m_d.enterOrder[at + 1]))
                    next->setFocus();
            } else if (at >= 0) {
                Msg::guard([this] { save(); });
            }
            // Returning true keeps Enter from reaching QDialog, which would otherwise trigger its
            // default button or close the dialog.
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

void TMasterDataScreen::keyPressEvent(QKeyEvent* e)
{
    // When EnterKeepsFormOpen handles the key, QDialog's own key handling is skipped.
    if (EnterKeepsFormOpen(this, e))
        return;
    QDialog::keyPressEvent(e);
}

bool OpenMasterDataScreen(const QString& menuCode, QWidget* parent)
{
    const MasterDescription* d = MasterDescriptions::byMenuCode(menuCode);
    // Codes without a description return false so the caller can try other handlers.
    if (!d)
        return false;
    // The goods screen has its own class, adding the 规格 grades, and is built by name instead of
    // from the generic description.
    if (d->formClass == QLatin1String("Tfmunitywlx")) {
        Tfmunitywlx screen(parent);
        Modal::exec(screen);
    } else {
        // The screen keeps a reference to the description, which must outlive it; here it comes
        // from the MasterDescriptions lookup and the screen lives only for the modal run.
        TMasterDataScreen screen(*d, parent);
        Modal::exec(screen);
    }
    return true;
}
