#include "weylan/records/forms/masterdatascreen.h"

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
struct Tool {
    const char* name;
    const char* caption;
};
// 退出, 导出, (打印), gap, 刷新, 首项, 前项, 后项, 末项, gap, 查找, 筛选, gap, 添加, 删除, 修改, 保存
const Tool kTools[] = {{"ToolButton1", "退出"},   {"ToolButton3", "导出"},   {"ToolButton9", "打印"},
                       {nullptr, nullptr},         {"ToolButton13", "刷新"},  {"ToolButton14", "首项"},
                       {"ToolButton15", "前项"},   {"ToolButton16", "后项"},  {"ToolButton17", "末项"},
                       {nullptr, nullptr},         {"ToolButton11", "查找"},  {"ToolButton12", "筛选"},
                       {nullptr, nullptr},         {"ToolButton4", "添加"},   {"ToolButton6", "删除"},
                       {"ToolButton5", "修改"},    {"ToolButton8", "保存"}};

QString editName(int fieldIndex)
{
    // code edit 1, name edit 2, the hidden key edit 3, further fields from 4 on
    return QStringLiteral("suiEdit%1").arg(fieldIndex < 2 ? fieldIndex + 1 : fieldIndex + 2);
}
}

TMasterDataScreen::TMasterDataScreen(const MasterDescription& description, QWidget* parent)
    : QDialog(parent), m_d(description), m_model(new DatasetModel(&DM->qryOpenDs, this))
{
    setObjectName(m_d.formName);
    setWindowTitle(m_d.caption);
    resize(1000, 600);
    auto* lay = new QVBoxLayout(this);
    buildToolBar(lay);

    suiDBGrid1 = Ui::named<DataGrid>(this, "suiDBGrid1");
    suiDBGrid1->setModel(m_model);
    auto* panel = new QFormLayout;
    const QSqlRecord columns = DM->mainConnect.connected() ? DM->mainConnect.db().record(m_d.table) : QSqlRecord();
    for (int i = 0; i < m_d.fields.size(); ++i) {
        const MasterDescription::Field& f = m_d.fields[i];
        auto* e = Ui::edit(this, editName(i).toLatin1().constData());
        // at most the input limit, never more than the column holds
        int limit = f.maxLength;
        const int width = columns.contains(f.column) ? columns.field(f.column).length() : -1;
        if (f.numeric == MasterDescription::Numeric::None && width > 0 && (limit == 0 || width < limit))
            limit = width;
        if (limit > 0)
            e->setMaxLength(limit);
        auto* l = Ui::named<QLabel>(this, QStringLiteral("Label%1").arg(i + 1).toLatin1().constData(), f.label);
        panel->addRow(l, e);
        e->installEventFilter(this);
        m_edits << e;
        m_labels << l;
    }
    suiEdit3 = Ui::edit(this, "suiEdit3");
    suiEdit3->hide();
    auto* body = new QHBoxLayout;
    body->addWidget(suiDBGrid1, 1);
    auto* side = new QVBoxLayout;
    side->addLayout(panel);
    side->addStretch(1);
    body->addLayout(side);
    lay->addLayout(body, 1);

    connect(suiDBGrid1, &QAbstractItemView::clicked, this,
            [this](const QModelIndex& i) { Msg::guard([this, i] { clickRow(i.row()); }); });

    // list context of this screen; the condition and order suffix stay as the last screen left them
    CurOrderField = m_d.keyColumn;
    CurTable = m_d.table;
    reopenList();
    applyCaptions();
    applyRights();
}

void TMasterDataScreen::buildToolBar(QBoxLayout* lay)
{
    auto* bar = new QHBoxLayout;
    for (const Tool& t : kTools) {
        if (!t.name) {
            bar->addSpacing(12);
            continue;
        }
        QString caption = QString::fromUtf8(t.caption);
        if (m_d.quotedImport && QByteArray(t.name) == "ToolButton3")
            caption = QStringLiteral("导入");
        if (m_d.quotedImport && QByteArray(t.name) == "ToolButton9")
            caption = QStringLiteral("导出");
        auto* b = Ui::named<QToolButton>(this, t.name);
        b->setText(caption);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        bar->addWidget(b);
    }
    bar->addStretch(1);
    lay->addLayout(bar);
    auto on = [this](const char* name, std::function<void()> f) {
        connect(button(name), &QToolButton::clicked, this, [f] { Msg::guard(f); });
    };
    on("ToolButton1", [this] { close(); });
    // the province screen shows 导出 in the place of 打印, and its 导入 does nothing
    if (m_d.quotedImport) {
        button("ToolButton3")->hide();
        on("ToolButton9", [this] { exportGrid(); });
    } else {
        button("ToolButton9")->hide();
        on("ToolButton9", [this] { OpenListPrint(m_d.table, this); });
        on("ToolButton3", [this] { exportGrid(); });
    }
    on("ToolButton13", [this] { reopenList(); });
    on("ToolButton14", [this] { moveTo(0); });
    on("ToolButton15", [this] { moveTo(1); });
    on("ToolButton16", [this] { moveTo(2); });
    on("ToolButton17", [this] { moveTo(3); });
    on("ToolButton11", [this] { find(); });
    on("ToolButton12", [this] { chooseColumns(); });
    on("ToolButton4", [this] { add(); });
    on("ToolButton6", [this] { remove(); });
    on("ToolButton5", [this] { modify(); });
    on("ToolButton8", [this] { save(); });
}

QToolButton* TMasterDataScreen::button(const char* name) const
{
    return findChild<QToolButton*>(QString::fromLatin1(name));
}

QLineEdit* TMasterDataScreen::edit(const QString& column) const
{
    const int i = m_d.indexOf(column);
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
        if (OpenQuery(DM->adqRead, QStringLiteral("select jdzwmc from dict_sz where bm=? and jdywmc=?"),
                      {m_d.table, m_d.fields[i].column}))
            continue;
        if (DM->adqRead.recordCount() == 1)
            m_labels[i]->setText(DM->adqRead.fieldByName(QStringLiteral("jdzwmc")).asString().trimmed() + QStringLiteral(":"));
    }
}

void TMasterDataScreen::applyRights()
{
    try {
        m_canEdit = HasFunctionRight(DM->adqRead, m_d.rightCode, CurOpNo);
    } catch (const DbError& e) {
        m_canEdit = false;
        Msg::showMessage(e.message());
    }
    for (const char* name : {"ToolButton4", "ToolButton5", "ToolButton6", "ToolButton8"})
        button(name)->setVisible(m_canEdit);
}

void TMasterDataScreen::reopenList()
{
    CurOrderField = m_d.keyColumn;
    CurTable = m_d.table;
    LoadFieldCaptions(m_d.table);
    OpenCaptionedTable(DM->qryOpenDs);
    m_model->reload();
}

void TMasterDataScreen::clickRow(int row)
{
    // the key column under whatever caption the dictionary gives it
    int k = -1;
    for (int i = 0; i < FieldNames.size(); ++i)
        if (FieldNames[i].compare(m_d.keyColumn, Qt::CaseInsensitive) == 0)
            k = i;
    if (k < 0 || k >= FieldCaptions.size()) {
        Msg::showMessage(QStringLiteral("列表中没有显示") + m_d.keyColumn + QStringLiteral("列，请在筛选中选中它。"));
        return;
    }
    const int col = DM->qryOpenDs.fieldIndex(FieldCaptions[k]);
    if (col < 0 || row < 0 || row >= DM->qryOpenDs.recordCount())
        return;
    const QString key = DM->qryOpenDs.value(row, col).toString().trimmed();
    if (key.isEmpty())
        return;
    QMap<QString, QString> values;
    try {
        values = MasterRecords(DM->mainConnect, m_d).load(key);
    } catch (const DbError& e) {
        Msg::box(QStringLiteral("提示"), QStringLiteral("读取失败：") + e.message(), Msg::Ok, Msg::Icon::Error);
        return;
    }
    for (int i = 0; i < m_d.fields.size(); ++i)
        m_edits[i]->setText(values.value(m_d.fields[i].column));
    suiEdit3->setText(values.isEmpty() ? QString() : values.value(m_d.keyColumn));
}

void TMasterDataScreen::empty(const QStringList& which)
{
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
    const MasterRecords::Outcome o = MasterRecords(DM->mainConnect, m_d).save(typed(), suiEdit3->text());
    for (auto it = o.corrected.begin(); it != o.corrected.end(); ++it)
        if (QLineEdit* e = edit(it.key()))
            e->setText(it.value());
    if (!o.ok) {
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
    reopenList();
}

void TMasterDataScreen::remove()
{
    if (!m_canEdit)
        return;
    if (suiEdit3->text().trimmed().isEmpty()) {
        Msg::box(QStringLiteral("提示"), QStringLiteral("对不起，请您先查找并选中要删除的数据记录，然后点删除按钮进行删除数据！"),
                 Msg::Yes, Msg::Icon::Information);
        return;
    }
    const QString shown = (m_d.confirmShowsName ? m_edits[1] : m_edits[0])->text();
    if (Msg::box(QStringLiteral("提示"), QStringLiteral("您确定要删除“") + shown + m_d.confirmSuffix, Msg::Yes | Msg::No,
                 Msg::Icon::Question)
        != Msg::Yes)
        return;
    const QString error = MasterRecords(DM->mainConnect, m_d).remove(suiEdit3->text());
    if (!error.isEmpty()) {
        Msg::box(QStringLiteral("提示"), error, Msg::Ok, Msg::Icon::Error);
        return;
    }
    reopenList();
    empty(m_d.deleteEmpties);
    m_edits[0]->setFocus();
}

void TMasterDataScreen::find()
{
    Tunit_find f(this);
    Modal::exec(f);
    m_model->reload();
}

void TMasterDataScreen::chooseColumns()
{
    Tfmbrush f(this);
    Modal::exec(f);
    m_model->reload();
}

void TMasterDataScreen::exportGrid()
{
    suiDBGrid1->exportWithDialog();
}

void TMasterDataScreen::moveTo(int how)
{
    const int rows = m_model->rowCount();
    if (rows == 0)
        return;
    const int cur = suiDBGrid1->currentIndex().isValid() ? suiDBGrid1->currentIndex().row() : 0;
    const int to = how == 0 ? 0 : how == 1 ? qMax(0, cur - 1) : how == 2 ? qMin(rows - 1, cur + 1) : rows - 1;
    suiDBGrid1->selectRow(to);
}

bool TMasterDataScreen::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        auto* edit = qobject_cast<QLineEdit*>(o);
        if (edit && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            const int i = int(m_edits.indexOf(edit));
            const int at = i < 0 ? -1 : int(m_d.enterOrder.indexOf(m_d.fields[i].column));
            if (at >= 0 && at + 1 < m_d.enterOrder.size()) {
                if (QLineEdit* next = this->edit(m_d.enterOrder[at + 1]))
                    next->setFocus();
            } else if (at >= 0) {
                Msg::guard([this] { save(); });
            }
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

void TMasterDataScreen::keyPressEvent(QKeyEvent* e)
{
    if (!focusWidget() && EnterToTab(this, e))
        return;
    // Enter never closes the screen
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
        return;
    QDialog::keyPressEvent(e);
}

bool OpenMasterDataScreen(const QString& menuCode, QWidget* parent)
{
    const MasterDescription* d = MasterDescriptions::byMenuCode(menuCode);
    if (!d)
        return false;
    TMasterDataScreen screen(*d, parent);
    Modal::exec(screen);
    return true;
}
