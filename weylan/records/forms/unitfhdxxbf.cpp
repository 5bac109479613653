/*
 * Builds the weighing-record screen for one of two tables, chosen by Kind: a tool bar, a grid over
 * a LazyTicketListModel that reads the list page by page, and two hidden photo panels. The list
 * statement is assembled from the shared Cur* globals and the dictionary captions, and showList
 * opens it in the model under those captions. Navigation fetches pages on demand through goTo, a
 * click loads that ticket's photos through TicketRecords, and Enter while editing recomputes the
 * row. Rights are read on the first show, and a timer opens the query dialog once.
 */
#include "weylan/records/forms/unitfhdxxbf.h"

#include "platform/base/msg.h"
#include "platform/db/dataset.h"
#include "platform/db/dberror.h"
#include "platform/ui/celldelegate.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/entertotab.h"
#include "platform/ui/modal.h"
#include "weylan/core/forms/unitbrush.h"
#include "weylan/core/forms/zhacx.h"
#include "weylan/core/mdpublic.h"
#include "weylan/core/menurights.h"
#include "weylan/core/ticketquery.h"
#include "weylan/core/unitdm.h"
#include "weylan/records/lazyticketlistmodel.h"
#include "weylan/records/ticketrecords.h"

#include <QAction>
#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace {
// The key column's field name: rows and photos are found through it, and the list is ordered by
// it.
const QString kKey = QStringLiteral("流水号");

// Corrections are typed as text, whatever the column holds: a weight keeps every decimal the
// operator types (a spin box would round it to two), an empty value shows empty, and a text
// that is not a number is refused with a word instead of vanishing.
class CorrectionDelegate : public CellDelegate {
public:
    using CellDelegate::CellDelegate;
    // The index is ignored, so every column, numeric or not, is edited through the same line
    // editor.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        return lineEditor(parent);
    }
};
}

Tfmunitfhdxxbf::Tfmunitfhdxxbf(Kind kind, QWidget* parent)
    : QDialog(parent), m_kind(kind),
      // spelled as the field dictionary names the tables (bm), which is compared exactly
      m_table(kind == Kind::Finished ? QStringLiteral("DICT_CZJL") : QStringLiteral("DICT_CZJL_first")),
      m_model(new LazyTicketListModel(&DM->mainConnect, this)), m_records(new TicketRecords(DM->mainConnect, m_table)), m_timer(new QTimer(this))
{
    setObjectName(kind == Kind::Finished ? QStringLiteral("fmunitfhdxxbf") : QStringLiteral("fmunitfhdxxbf_yccz"));
    setWindowTitle(kind == Kind::Finished ? QStringLiteral("称重记录已经完成数据查询")
                                          : QStringLiteral("称重记录完成一次称重数据查询"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    resize(1000, 640);

    auto* lay = new QVBoxLayout(this);
    buildToolBar(lay);
    grid = new DataGrid(this);
    grid->setObjectName(QStringLiteral("DBGridEh1"));
    grid->setModel(m_model);
    grid->setItemDelegate(new CorrectionDelegate(grid));
    grid->installEventFilter(this);
    photoPanel1 = buildPhotoPanel(QStringLiteral("图像浏览第1次称重"), 0);
    photoPanel2 = buildPhotoPanel(QStringLiteral("图像浏览第2次称重"), 4);
    auto* body = new QHBoxLayout;
    body->addWidget(photoPanel1);
    body->addWidget(grid, 1);
    body->addWidget(photoPanel2);
    lay->addLayout(body, 1);
    photoPanel1->hide();
    photoPanel2->hide();
    connect(m_model, &LazyTicketListModel::fetchFailed, this, [](const QString& message) { Msg::showError(message); });
    // Enter in a cell's editor hands the value to the list and closes the editor: the same Enter
    // stores the row and recomputes it, once the editor is gone
    connect(grid->itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
            [this](QWidget*, QAbstractItemDelegate::EndEditHint hint) {
                // The queued connection runs after the editor has closed. Only an editor closed by
                // submitting while edit mode is on recomputes the row, so an editor closed any
                // other way, such as by Escape, does not.
                if (hint == QAbstractItemDelegate::SubmitModelCache && m_editing)
                    Msg::guard([this] { recomputeCurrent(); });
            }, Qt::QueuedConnection);
    connect(grid, &QAbstractItemView::clicked, this,
            [this](const QModelIndex& i) { Msg::guard([this, i] { showPhotos(i.row()); }); });

    // the list context of this screen: its own table, newest first, empty until a query
    CurTable = m_table;
    CurOrderField = kKey;
    CurOrderSuffix = QStringLiteral("  DESC ");
    CurWhere = QStringLiteral("  where  1=2  ");
    LoadFieldCaptions(CurTable);
    ensureKeyColumn();
    showWhere();

    // one second after opening, the query dialog comes up once
    connect(m_timer, &QTimer::timeout, this, [this] {
        // The timer keeps firing every second. The flag makes only the first tick open the query
        // dialog, and later ticks return at once.
        if (!m_queryOnOpen)
            return;
        m_queryOnOpen = false;
        Msg::guard([this] { find(); });
    });
    m_timer->start(1000);
}

Tfmunitfhdxxbf::~Tfmunitfhdxxbf()
{
    // m_records has no Qt parent, so it is deleted here; the model and the timer are children of
    // the dialog.
    delete m_records;
}

void Tfmunitfhdxxbf::buildToolBar(QVBoxLayout* layout)
{
    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Each command is keyed by its caption in m_commands, which command() and applyRights use. A
    // null handler leaves the action unconnected, so the navigation commands below can connect
    // their own lambdas.
    auto add = [this, bar](const char* name, const QString& caption, void (Tfmunitfhdxxbf::*handler)()) {
        QAction* a = bar->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        if (handler)
            connect(a, &QAction::triggered, this, [this, handler] { Msg::guard([this, handler] { (this->*handler)(); }); });
        m_commands.insert(caption, a);
        return a;
    };
    add("tbExit", QStringLiteral("退出"), &Tfmunitfhdxxbf::reject);
    add("tbExport", QStringLiteral("导出"), &Tfmunitfhdxxbf::exportGrid);
    add("tbPrint", QStringLiteral("打印"), &Tfmunitfhdxxbf::print);
    add("tbPreview", QStringLiteral("打印预览"), &Tfmunitfhdxxbf::preview);
    add("tbDesign", QStringLiteral("打印检测单设置"), &Tfmunitfhdxxbf::design);
    add("tbRefresh", QStringLiteral("刷新"), &Tfmunitfhdxxbf::refresh);
    QAction* first = add("tbFirst", QStringLiteral("首项"), nullptr);
    QAction* prior = add("tbPrior", QStringLiteral("前项"), nullptr);
    QAction* next = add("tbNext", QStringLiteral("后项"), nullptr);
    QAction* last = add("tbLast", QStringLiteral("末项"), nullptr);
    add("tbFind", QStringLiteral("查找"), &Tfmunitfhdxxbf::find);
    add("tbFilter", QStringLiteral("筛选"), &Tfmunitfhdxxbf::chooseColumns);
    add("tbDelete", QStringLiteral("删除"), &Tfmunitfhdxxbf::remove)->setVisible(false);
    add("tbEdit", QStringLiteral("修改"), &Tfmunitfhdxxbf::edit);
    add("tbSave", QStringLiteral("保存"), &Tfmunitfhdxxbf::save);
    add("tbPhotos", QStringLiteral("图像浏览"), &Tfmunitfhdxxbf::togglePhotos);
    if (m_kind == Kind::Finished)
        add("tbMove", QStringLiteral("提取已完成的数据"), &Tfmunitfhdxxbf::moveFinished);
    // Gives the current row, or -1 when the grid has no current index, so 后项 then goes to row 0.
    auto current = [this] { return grid->currentIndex().isValid() ? grid->currentIndex().row() : -1; };
    // 末项 reads the list's last page from its end (a long list is never read whole); the rows
    // before it are read as the operator moves up, 首项 reads the first page again
    connect(first, &QAction::triggered, this, [this] {
        Msg::guard([this] {
            // The list is read again from its start only when earlier rows are missing. Otherwise
            // 首项 just moves to row 0.
            if (m_model->canFetchEarlier())
                m_model->reload();
            goTo(0);
        });
    });
    connect(prior, &QAction::triggered, this, [this, current] {
        Msg::guard([this, current] {
            const int row = current();
            // At the top of the loaded rows, with earlier rows still unread, the earlier page is
            // read and the cursor goes to the row one less than what fetchEarlier returns.
            // Elsewhere the cursor moves up one, never above row 0.
            if (row <= 0 && m_model->canFetchEarlier()) {
                goTo(m_model->fetchEarlier() - 1);
                return;
            }
            goTo(std::max(0, row - 1));
        });
    });
    connect(next, &QAction::triggered, this, [this, current] { goTo(current() + 1); });
    connect(last, &QAction::triggered, this, [this] {
        Msg::guard([this] {
            // An incomplete list shows its last page read from the end instead of fetching every
            // page in between. goTo then selects the model's last row.
            if (!m_model->complete())
                m_model->showLast();
            goTo(m_model->rowCount() - 1);
        });
    });
    layout->addWidget(bar);
}

QWidget* Tfmunitfhdxxbf::buildPhotoPanel(const QString& title, int first)
{
    auto* panel = new QGroupBox(title, this);
    // The first panel holds images 0 to 3, named Image1 to Image4. The second, started at 4, holds
    // images 4 to 7, named Image5 to Image8.
    panel->setObjectName(first == 0 ? QStringLiteral("suiPanel5") : QStringLiteral("suiPanel6"));
    auto* l = new QVBoxLayout(panel);
    for (int i = first; i < first + 4; ++i) {
        images[i] = new QLabel(panel);
        images[i]->setObjectName(QStringLiteral("Image") + QString::number(i + 1));
        images[i]->setMinimumSize(160, 120);
        images[i]->setScaledContents(true);
        images[i]->setFrameShape(QFrame::Box);
        l->addWidget(images[i]);
    }
    return panel;
}

QAction* Tfmunitfhdxxbf::command(const QString& caption) const
{
    return m_commands.value(caption);
}

void Tfmunitfhdxxbf::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Rights are read on the first show only, not in the constructor and not again on later shows.
    if (!m_rightsRead) {
        m_rightsRead = true;
        Msg::guard([this] { applyRights(); });
    }
}

void Tfmunitfhdxxbf::applyRights()
{
    auto right = [](const char* code) {
        // A rights lookup that fails with a database error counts as not held, so the commands it
        // guards are hidden.
        try {
            return HasFunctionRight(DM->adqRead, QString::fromLatin1(code), CurOpNo);
        } catch (const DbError&) {
            return false;
        }
    };
    m_right105 = right("105");
    m_right106 = right("106");
    m_right107 = right("107");
    command(QStringLiteral("修改"))->setVisible(m_right105 || m_right106);
    command(QStringLiteral("保存"))->setVisible(m_right105 || m_right106);
    command(QStringLiteral("删除"))->setVisible(m_right107);
}

void Tfmunitfhdxxbf::ensureKeyColumn()
{
    // rows are addressed by 流水号: a list whose dictionary hides it still carries it, unseen
    m_keyHidden = !FieldNames.contains(kKey, Qt::CaseInsensitive);
    if (m_keyHidden) {
        FieldNames.prepend(kKey);
        FieldCaptions.prepend(kKey);
    }
    m_realNames = FieldNames;
}

void Tfmunitfhdxxbf::showList(const QString& statement, bool newestFirst)
{
    const int k = int(m_realNames.indexOf(kKey));
    const QString keyCaption = k >= 0 && k < FieldCaptions.size() ? FieldCaptions[k] : kKey;
    // a list bounded by a time range is read in the order of that time's index
    const int t = statement == m_pagedStatement && !m_pagingColumn.isEmpty() ? int(m_realNames.indexOf(m_pagingColumn)) : -1;
    const QString timeCaption = t >= 0 && t < FieldCaptions.size() ? FieldCaptions[t] : QString();
    try {
        m_model->open(statement, timeCaption, keyCaption, m_realNames, newestFirst);
    } catch (const DbError& e) {
        // the refused statement leaves an empty list
        m_model->clear();
        Msg::showError(e.message());
    }
    const int key = m_model->columnOf(kKey);
    for (int c = 0; c < m_model->columnCount(); ++c)
        grid->setColumnHidden(c, m_keyHidden && c == key);
    // ticket numbers, plates and times are read whole
    grid->fitColumnsToContents();
    if (m_model->rowCount() > 0)
        grid->setCurrentIndex(m_model->index(0, std::max(0, key == 0 && m_keyHidden ? 1 : 0)));
}

void Tfmunitfhdxxbf::showWhere()
{
    showList(QStringLiteral("select ") + CaptionedSelectList() + QStringLiteral(" from ") + CurTable + QStringLiteral(" ")
                 + CurWhere,
             true);
}

void Tfmunitfhdxxbf::showTable()
{
    showList(QStringLiteral("select ") + CaptionedSelectList() + QStringLiteral(" from ") + CurTable, true);
}

void Tfmunitfhdxxbf::reloadList()
{
    if (QueryActive == QStringLiteral("1"))
        showList(LastQuerySql, false);
    else
        showTable();
}

void Tfmunitfhdxxbf::openReportRows()
{
    const QString sql = m_model->orderedStatement();
    // An empty ordered statement closes the shared browse dataset instead of opening it, so the
    // report finds no rows.
    if (sql.isEmpty())
        DM->qryOpenDs.close();
    else
        static_cast<void>(QueryOpened(DM->qryOpenDs, sql)); // a failure was shown by the routine
}

void Tfmunitfhdxxbf::goTo(int row)
{
    // Pages are fetched until the row is loaded or the list has no more. For example, 后项 on the
    // last loaded row reads the next page and moves into it.
    while (row >= m_model->rowCount() && m_model->canFetchMore(QModelIndex()))
        m_model->fetchMore(QModelIndex());
    if (row < 0 || row >= m_model->rowCount())
        return;
    const int column = grid->currentIndex().isValid() ? grid->currentIndex().column() : 0;
    grid->setCurrentIndex(m_model->index(row, column));
    grid->selectRow(row);
}

void Tfmunitfhdxxbf::find()
{
    if (!settleCorrections(false))
        return;
    Tfmzhacx dialog(this);
    // The query dialog only builds the statement; the list is opened here. This happens only when
    // the dialog was accepted with an active query, which also records the statement and its
    // paging column for showList.
    dialog.setOpensList(false);
    if (Modal::exec(dialog) == QDialog::Accepted && QueryActive == QStringLiteral("1")) {
        m_pagedStatement = LastQuerySql;
        m_pagingColumn = TicketQueryPagingColumn(dialog.query());
        showList(LastQuerySql, false);
    }
}

void Tfmunitfhdxxbf::chooseColumns()
{
    if (!settleCorrections(false))
        return;
    const QStringList before = FieldNames, captions = FieldCaptions;
    {
        Tfmbrush chooser(this);
        Modal::exec(chooser);
    }
    // The key is put back before comparing. A chooser that left the same columns therefore
    // compares equal to the copies taken before it, which already held the key.
    ensureKeyColumn();
    // new columns: the chooser has emptied the list under them
    if (FieldNames != before || FieldCaptions != captions)
        showWhere();
}

void Tfmunitfhdxxbf::refresh()
{
    if (!settleCorrections(false))
        return;
    // Setting QueryActive to "2" sends reloadList to its whole-table branch as well.
    QueryActive = QStringLiteral("2");
    showTable();
}

void Tfmunitfhdxxbf::togglePhotos()
{
    if (photoPanel1->isVisible()) {
        photoPanel1->hide();
        photoPanel2->hide();
    } else {
        photoPanel1->show();
        photoPanel2->show();
        photoPanel1->setFixedWidth(201);
    }
}

void Tfmunitfhdxxbf::showPhotos(int row)
{
    const qlonglong key = m_model->key(row);
    // A key of 0 leaves the photos already shown untouched.
    if (key == 0)
        return;
    const QVector<QByteArray> pictures = m_records->photos(key);
    // Up to eight pictures fill the eight labels in order. Each is tried as JPEG, then BMP, and
    // empty or unreadable data clears its label.
    for (int i = 0; i < 8 && i < pictures.size(); ++i) {
        QImage image;
        if (!pictures[i].isEmpty() && !image.loadFromData(pictures[i], "JPEG"))
            image.loadFromData(pictures[i], "BMP");
        images[i]->setPixmap(image.isNull() ? QPixmap() : QPixmap::fromImage(image));
    }
}

void Tfmunitfhdxxbf::keyPressEvent(QKeyEvent* e)
{
    if (EnterToTab(focusWidget(), e))
        return;
    QDialog::keyPressEvent(e);
}

bool Tfmunitfhdxxbf::eventFilter(QObject* o, QEvent* e)
{
    if (o == grid && e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        // Enter on the grid itself while editing recomputes the row and is swallowed. An Enter in
        // an open editor instead reaches the closeEditor connection.
        if ((k == Qt::Key_Return || k == Qt::Key_Enter) && m_editing) {
            Msg::guard([this] { recomputeCurrent(); });
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

void OpenFinishedRecords()
{
    Tfmunitfhdxxbf screen(Tfmunitfhdxxbf::Kind::Finished, QApplication::activeWindow());
    Modal::exec(screen);
}

void OpenOpenRecords()
{
    Tfmunitfhdxxbf screen(Tfmunitfhdxxbf::Kind::Open, QApplication::activeWindow());
    Modal::exec(screen);
}
