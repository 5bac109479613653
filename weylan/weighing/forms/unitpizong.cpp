/*
 * Lists the dict_pz rows in a grid through a Dataset and DatasetModel and edits one row at a time
 * in the plate, tare and date fields. The hidden key edit holds the plate of the row being edited:
 * when it is empty, save inserts a new row; when it is filled, save updates that row. selectRow
 * fills the fields and the key from a clicked row, and add empties them. save and remove write
 * through StoredTares on the main connection, then reopenList reloads the grid and keeps the
 * current row where it can.
 */
#include "weylan/weighing/forms/unitpizong.h"

#include "platform/base/clock.h"
#include "platform/base/msg.h"
#include "platform/base/numtext.h"
#include "platform/db/datasetmodel.h"
#include "platform/db/dberror.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/entertotab.h"
#include "weylan/core/mdpublic.h"
#include "weylan/core/unitdm.h"
#include "weylan/weighing/storedtares.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const QString kCaption = QStringLiteral("提示");

// Throws rather than handing out a connection when the data module is absent; save and remove
// reach it from handlers run under Msg::guard, which shows the error.
DbConnection& mainDb()
{
    if (!DM)
        throw DatasetError(QStringLiteral("数据库连接未打开"));
    return DM->mainConnect;
}
}

Tfmunitpizong::Tfmunitpizong(QWidget* parent)
    : QDialog(parent),
      m_list(DM ? &DM->mainConnect : nullptr, QStringLiteral("ADOQuery1"))
{
    setObjectName(QStringLiteral("fmunitpizong"));
    setWindowTitle(QStringLiteral("皮重设置"));
    resize(720, 520);
    auto* lay = new QVBoxLayout(this);

    auto* bar = new QHBoxLayout;
    // Each button gets its object name, caption and visibility from this table. The last three are
    // created but hidden, and none of them is connected to a handler below.
    const struct {
        const char* name;
        const char* caption;
        bool shown;
    } tools[] = {{"ToolButton1", "退出", true},  {"ToolButton2", "刷新", true},  {"ToolButton3", "首项", true},
                 {"ToolButton4", "前项", true},  {"ToolButton5", "后项", true},  {"ToolButton6", "末项", true},
                 {"ToolButton7", "查找", true},  {"ToolButton8", "添加", true},  {"ToolButton9", "删除", true},
                 {"ToolButton10", "保存", true}, {"ToolButton11", "导入", false}, {"ToolButton12", "打印", false},
                 {"ToolButton13", "刷选", false}};
    for (const auto& t : tools) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(t.name));
        b->setText(QString::fromUtf8(t.caption));
        b->setMinimumSize(52, 32);
        b->setVisible(t.shown);
        bar->addWidget(b);
    }
    bar->addStretch(1);
    lay->addLayout(bar);

    m_findPanel = new QGroupBox(QStringLiteral("信息查找"), this);
    m_findPanel->setObjectName(QStringLiteral("suiPanel2"));
    auto* findLay = new QHBoxLayout(m_findPanel);
    findLay->addWidget(new QLabel(QStringLiteral("请输入车号："), m_findPanel));
    m_find = new QLineEdit(m_findPanel);
    m_find->setObjectName(QStringLiteral("ed_find"));
    // Same limit as the plate edit, so any stored plate can be typed in full.
    m_find->setMaxLength(10);
    findLay->addWidget(m_find, 1);
    m_findPanel->hide();
    lay->addWidget(m_findPanel);

    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("suiDBGrid1"));
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_model = new DatasetModel(&m_list, this);
    m_grid->setModel(m_model);
    lay->addWidget(m_grid, 1);

    auto* fields = new QHBoxLayout;
    auto addField = [&](const QString& caption, QWidget* w) {
        fields->addWidget(new QLabel(caption, this));
        fields->addWidget(w, 1);
    };
    m_plate = new QLineEdit(this);
    m_plate->setObjectName(QStringLiteral("ed_ch"));
    m_plate->setMaxLength(10);
    addField(QStringLiteral("车号"), m_plate);
    m_tare = new QLineEdit(this);
    m_tare->setObjectName(QStringLiteral("ed_pz"));
    addField(QStringLiteral("皮重"), m_tare);
    m_date = new QDateEdit(this);
    m_date->setObjectName(QStringLiteral("dt_sj"));
    m_date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_date->setCalendarPopup(true);
    m_date->setDate(Clock::today());
    addField(QStringLiteral("记录时间"), m_date);
    m_key = new QLineEdit(this);
    m_key->setObjectName(QStringLiteral("ed_key"));
    m_key->hide();
    lay->addLayout(fields);

    // Finds each button by the object name given in the tools loop, so that loop must run first
    // and the names must match. Each handler runs inside Msg::guard.
    auto on = [this](const char* name, auto handler) {
        connect(findChild<QToolButton*>(QString::fromLatin1(name)), &QToolButton::clicked, this,
                [handler] { Msg::guard(handler); });
    };
    on("ToolButton1", [this] { close(); });
    on("ToolButton2", [this] { reopenList(); });
    on("ToolButton3", [this] { moveTo(0); });
    on("ToolButton4", [this] { moveTo(1); });
    on("ToolButton5", [this] { moveTo(2); });
    on("ToolButton6", [this] { moveTo(3); });
    on("ToolButton7", [this] { find(); });
    on("ToolButton8", [this] { add(); });
    on("ToolButton9", [this] { remove(); });
    on("ToolButton10", [this] { save(); });
    connect(m_grid, &QAbstractItemView::clicked, this, [this](const QModelIndex& i) { Msg::guard([&] { selectRow(i.row()); }); });
    // textEdited fires on each keystroke but not on setText, so the grid follows the search text
    // while it is typed.
    connect(m_find, &QLineEdit::textEdited, this, [this] { searchPlate(); });
    // These filters carry the Enter chain in eventFilter: plate or search, then tare, then date,
    // then save.
    for (QWidget* w : {static_cast<QWidget*>(m_plate), static_cast<QWidget*>(m_tare), static_cast<QWidget*>(m_date),
                       static_cast<QWidget*>(m_find)})
        w->installEventFilter(this);

    // Runs under Msg::guard so that a failure during the first load is shown in a box and does not
    // escape the constructor.
    Msg::guard([this] { reopenList(); });
}

void Tfmunitpizong::reopenList()
{
    // The row is read before close and reload, because they reset the grid's current index.
    const int row = currentRow();
    m_list.close();
    static_cast<void>(QueryOpened(m_list, QStringLiteral("select * from dict_pz order by 编号"))); // a failure was shown
    m_model->reload();
    m_grid->resizeColumnsToContents();
    // Clamps the old row to the new row count. For example, if row 5 was current and only 5 rows
    // remain, row 4 becomes current. With no rows, min gives -1, which setCurrentRow ignores.
    setCurrentRow(std::min(row, m_model->rowCount() - 1));
}

QString Tfmunitpizong::value(int row, const QString& column) const
{
    // Finds the column by its header text, ignoring case. An unknown column gives an empty string,
    // so callers treat it like an empty cell.
    for (int c = 0; c < m_model->columnCount(); ++c)
        if (m_model->headerData(c, Qt::Horizontal).toString().compare(column, Qt::CaseInsensitive) == 0)
            return m_model->data(m_model->index(row, c)).toString();
    return {};
}

int Tfmunitpizong::currentRow() const
{
    return m_grid->currentIndex().isValid() ? m_grid->currentIndex().row() : -1;
}

void Tfmunitpizong::setCurrentRow(int row)
{
    // An out-of-range row, including -1, is ignored and the current row stays as it was.
    if (row < 0 || row >= m_model->rowCount())
        return;
    m_grid->setCurrentIndex(m_model->index(row, 0));
    m_grid->selectRow(row);
}

void Tfmunitpizong::selectRow(int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    // A row with an empty 编号 is not selected and leaves the fields as they were.
    const QString plate = value(row, QStringLiteral("编号")).trimmed();
    if (plate.isEmpty())
        return;
    setCurrentRow(row);
    m_plate->setText(plate);
    // With the key filled, the next save updates this row instead of inserting one.
    m_key->setText(plate);
    m_tare->setText(value(row, QStringLiteral("皮重")).trimmed());
    // Only the first ten characters are parsed, the date part of a date-time text. An empty or
    // unparsable value shows today.
    const QDate d = QDate::fromString(value(row, QStringLiteral("记录时间")).left(10), QStringLiteral("yyyy-MM-dd"));
    m_date->setDate(d.isValid() ? d : Clock::today());
}

// Clearing the key makes the next save an insert.
void Tfmunitpizong::add()
{
    m_plate->clear();
    m_tare->clear();
    m_key->clear();
    m_date->setDate(Clock::today());
    m_plate->setFocus();
}

void Tfmunitpizong::save()
{
    const QString plate = m_plate->text().trimmed();
    const QString key = m_key->text().trimmed();
    const QString tare = m_tare->text().trimmed();
    if (plate.isEmpty()) {
        Msg::box(kCaption, QStringLiteral("编号不能为空，请输入!"), Msg::Yes, Msg::Icon::Warning);
        m_plate->setFocus();
        return;
    }
    StoredTares tares(mainDb());
    // Only a new row is checked for a duplicate. An edited row is written by its key, whatever
    // plate is typed.
    if (key.isEmpty() && tares.lookup(plate)) {
        Msg::box(kCaption, QStringLiteral("对不起，您新增的车号:") + plate + QStringLiteral("数据库中已经存在，请重新输入车号！"), Msg::Yes,
                 Msg::Icon::Information);
        m_plate->setFocus();
        return;
    }
    if (tare.isEmpty()) {
        Msg::box(kCaption, QStringLiteral("皮重不能为空，请输入!"), Msg::Yes, Msg::Icon::Warning);
        m_tare->setFocus();
        return;
    }
    bool number = false;
    // "12.5" passes, while "0", "-3" and "abc" are refused. The trimmed text, not the parsed
    // number, is what gets written.
    const double value = NumText::toFloat(tare, &number);
    if (!number || value <= 0) {
        Msg::box(kCaption, QStringLiteral("皮重“") + tare + QStringLiteral("”不是有效的重量，请重新输入!"), Msg::Yes, Msg::Icon::Warning);
        m_tare->setFocus();
        return;
    }
    const QString date = Clock::dateText(m_date->date());
    try {
        // a selected row keeps its plate: the tare of the row selected is changed
        const bool written = key.isEmpty() ? tares.insert(plate, tare, date) : tares.update(key, tare, date);
        // For an insert, false means the plate was taken before the insert ran. For an update,
        // false means the keyed row no longer exists.
        if (!written)
            Msg::box(kCaption,
                     key.isEmpty() ? QStringLiteral("对不起，您新增的车号:") + plate + QStringLiteral("数据库中已经存在，请重新输入车号！")
                                   : QStringLiteral("车号“") + key + QStringLiteral("”的皮重记录已被删除，皮重未保存!"),
                     Msg::Yes, Msg::Icon::Warning);
        else if (key.isEmpty())
            m_key->setText(plate); // the new row is the row being edited from now on
    } catch (const DbError& e) {
        // The error is logged and shown, and reopenList still runs, so the grid shows what the
        // database holds.
        WriteErrorLog(e.message(), QStringLiteral("Tfmunitpizong=>save"), QStringLiteral("皮重保存失败：") + plate);
        Msg::box(kCaption, QStringLiteral("皮重保存失败：") + e.message(), Msg::Ok, Msg::Icon::Error);
    }
    // Reached after every write attempt, whether it succeeded, was refused or failed.
    reopenList();
}

void Tfmunitpizong::remove()
{
    const QString key = m_key->text().trimmed();
    if (key.isEmpty()) {
        Msg::box(kCaption, QStringLiteral("对不起，请您先选中要删除的记录！"), Msg::Yes, Msg::Icon::Information);
        return;
    }
    // The question names the plate as typed, but the row deleted is the one named by the key.
    if (Msg::box(kCaption, QStringLiteral("您确定要删除“") + m_plate->text() + QStringLiteral("”记录吗？"), Msg::Yes | Msg::No,
                 Msg::Icon::Question)
        == Msg::No)
        return;
    try {
        StoredTares(mainDb()).remove(key);
    } catch (const DbError& e) {
        WriteErrorLog(e.message(), QStringLiteral("Tfmunitpizong=>remove"), QStringLiteral("皮重删除失败：") + key);
        Msg::box(kCaption, QStringLiteral("皮重删除失败：") + e.message(), Msg::Ok, Msg::Icon::Error);
        // On failure the fields keep their contents, so the operator can try again.
        return;
    }
    // The fields are cleared after the reload so the next save inserts a new row.
    reopenList();
    m_plate->clear();
    m_tare->clear();
    m_key->clear();
}

void Tfmunitpizong::find()
{
    // Each click toggles the panel. Focus moves to the search edit only when the panel opens.
    m_findPanel->setVisible(!m_findPanel->isVisible());
    if (m_findPanel->isVisible())
        m_find->setFocus();
}

void Tfmunitpizong::searchPlate()
{
    const QString wanted = m_find->text().trimmed();
    for (int r = 0; r < m_model->rowCount(); ++r) {
        // Takes the first exact match, ignoring case; a prefix does not match. When nothing
        // matches, the current row stays.
        if (value(r, QStringLiteral("编号")).trimmed().compare(wanted, Qt::CaseInsensitive) == 0) {
            setCurrentRow(r);
            return;
        }
    }
}

void Tfmunitpizong::moveTo(int how)
{
    const int n = m_model->rowCount();
    if (n == 0)
        return;
    const int row = currentRow();
    // With no current row (-1), "previous" gives max(0,-2)=0 and "next" gives min(n-1,0)=0. Any
    // value other than 0, 1 or 2 moves to the last row.
    const int target = how == 0 ? 0 : how == 1 ? std::max(0, row - 1) : how == 2 ? std::min(n - 1, row + 1) : n - 1;
    setCurrentRow(target);
}

bool Tfmunitpizong::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // In the search edit, Enter first jumps to the matching plate and then moves on to the
            // tare like the plate edit.
            if (o == m_plate || o == m_find) {
                if (o == m_find)
                    searchPlate();
                m_tare->setFocus();
            } else if (o == m_tare) {
                m_date->setFocus();
            } else if (o == m_date) {
                Msg::guard([this] { save(); });
            }
            // Enter is consumed for every filtered widget, including the date edit after a save,
            // so keyPressEvent never sees it from these widgets.
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

void Tfmunitpizong::keyPressEvent(QKeyEvent* e)
{
    // For widgets without a filter, EnterToTab handles the key; keys it does not handle go to
    // QDialog.
    if (EnterToTab(focusWidget(), e))
        return;
    QDialog::keyPressEvent(e);
}

void Tfmunitpizong::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    // Re-centres the dialog on its screen's available area after every resize, including the first
    // one before it is shown.
    if (const QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());
}
