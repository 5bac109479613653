/*
 * Builds the report manager dialog: a tree of report types read from DM->ADO_BBZL beside a grid
 * over DM->ADODataSet_BBGL that lists definitions through m_listSql. A click on a tree node
 * rebuilds m_listSql and reopens the grid, and every show reopens a lost connection and reloads
 * both. Each entry of kCommands becomes several QActions that share one handler, run under
 * Msg::guard. Commands act on the grid's current row through currentDefinition, and those that
 * change definitions reload the grid afterwards.
 */
#include "weylan/records/forms/reportmanager.h"

#include "platform/base/msg.h"
#include "platform/db/datasetmodel.h"
#include "platform/report/forms/designer.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/modal.h"
#include "platform/ui/named.h"
#include "weylan/core/forms/unitfrmmain.h"
#include "weylan/core/mdpublic.h"
#include "weylan/core/unitdm.h"
#include "weylan/records/forms/bbsj.h"
#include "weylan/records/forms/lj_bbcx.h"
#include "weylan/records/forms/lj_bbcx_nb.h"
#include "weylan/records/forms/lj_bbcx_ybcx.h"
#include "weylan/records/forms/lj_ybcx.h"
#include "weylan/records/forms/statisticsreportview.h"
#include "weylan/records/forms/zhacx_fz.h"
#include "weylan/records/reportdefinition.h"
#include "weylan/records/reportrun.h"

#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
struct Command {
    const char* name;
    const char* caption;
    bool changes;   // disabled in query mode
    bool popup;     // also in the grid's pop-up menu
};
// The order here is the order of the tool bar, the 文件 menu and the pop-up menu. The four entries
// with changes set are disabled in query mode, while No4 stays usable.
const Command kCommands[] = {
    {"No1", "No1：增加报表", true, true},         {"No5", "No5：删除报表", true, true},
    {"No2", "No2：选择报表显示字段", true, true}, {"No3", "No3：设计报表字段排放", true, true},
    {"No4", "No4：报表执行查询", false, true},    {"Help", "帮助", false, false},
    {"Exit", "  退  出  ", false, false},
};
}

TF_Main::TF_Main(QWidget* parent)
    : QDialog(parent), m_model(new DatasetModel(&DM->ADODataSet_BBGL, this))
{
    setObjectName(QStringLiteral("F_Main"));
    setWindowTitle(QStringLiteral("报表设计"));
    resize(900, 560);
    // Any ReportMode other than "2" opens design mode. The flag is set before buildCommands
    // because that method reads it to enable each action.
    m_queryMode = ReportMode == QStringLiteral("2");
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    buildCommands(lay);

    auto* split = new QSplitter(this);
    TreeView1 = Ui::named<QTreeWidget>(split, "TreeView1");
    TreeView1->setHeaderHidden(true);
    DBGrid1 = Ui::named<DataGrid>(split, "DBGrid1");
    DBGrid1->setModel(m_model);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    split->setStretchFactor(1, 1);
    lay->addWidget(split, 1);
    StatusBar1 = Ui::named<QStatusBar>(this, "StatusBar1");
    lay->addWidget(StatusBar1);

    connect(TreeView1, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { Msg::guard([this, item] { treeClicked(item); }); });
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, [this] { Msg::guard([this] { runReport(); }); });
    connect(DBGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu1->popup(DBGrid1->viewport()->mapToGlobal(p)); });
    // The first list is the one a click on the root node gives: an empty type name with the root
    // flag set.
    m_listSql = ReportDefinitions::listSql(QString(), true);
}

void TF_Main::buildCommands(QVBoxLayout* lay)
{
    auto* bar = new QMenuBar(this);
    QMenu* file = bar->addMenu(QStringLiteral("文  件(&A)"));
    file->setObjectName(QStringLiteral("mnuFile"));
    QMenu* help = bar->addMenu(QStringLiteral("帮  助(&C)"));
    auto* tools = new QToolBar(this);
    tools->setObjectName(QStringLiteral("ToolBar1"));
    tools->setToolButtonStyle(Qt::ToolButtonTextOnly);
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    const QMap<QString, std::function<void()>> handlers{
        {QStringLiteral("No1"), [this] { addReport(); }},     {QStringLiteral("No5"), [this] { deleteReport(); }},
        {QStringLiteral("No2"), [this] { editFields(); }},    {QStringLiteral("No3"), [this] { designReport(); }},
        {QStringLiteral("No4"), [this] { runReport(); }},
        {QStringLiteral("Help"), [] { TFrmMain::OpenStationFile(QStringLiteral("操作手册.chm"), QStringLiteral("帮助文件")); }},
        {QStringLiteral("Exit"), [this] { reject(); }},
    };
    // make builds one QAction named <where>_<name>. It is enabled unless the command changes
    // definitions and the dialog is in query mode. The handler is looked up once and copied into
    // the connection.
    auto make = [this, &handlers](const QString& where, const Command& c, const QString& caption) {
        auto* a = new QAction(caption, this);
        const QString name = QString::fromLatin1(c.name);
        a->setObjectName(where + '_' + name);
        a->setEnabled(!(c.changes && m_queryMode));
        connect(a, &QAction::triggered, this, [h = handlers.value(name)] { Msg::guard(h); });
        return a;
    };
    for (const Command& c : kCommands) {
        const QString name = QString::fromLatin1(c.name);
        tools->addAction(make(QStringLiteral("tb"), c, QString::fromUtf8(c.caption)));
        // Help goes to the 帮助 menu as 帮助文件, and every other command goes to the 文件 menu, with Exit
        // shown there as 退出 instead of its padded tool-bar caption. So No1 gets tb_No1, mnu_No1
        // and pm_No1, while Help and Exit get only tb_ and mnu_ actions.
        if (name == QLatin1String("Help"))
            help->addAction(make(QStringLiteral("mnu"), c, QStringLiteral("帮助文件")));
        else
            file->addAction(make(QStringLiteral("mnu"), c,
                                 name == QLatin1String("Exit") ? QStringLiteral("退出") : QString::fromUtf8(c.caption)));
        if (c.popup)
            PopupMenu1->addAction(make(QStringLiteral("pm"), c, QString::fromUtf8(c.caption)));
    }
    lay->setMenuBar(bar);
    lay->addWidget(tools);
}

QAction* TF_Main::action(const QString& objectName) const
{
    return findChild<QAction*>(objectName);
}

void TF_Main::showEvent(QShowEvent* e)
{
    // Runs on every show, not just the first, so reopening the dialog reads types and definitions
    // afresh.
    QDialog::showEvent(e);
    Msg::guard([this] {
        // the program's own connection; it is opened again only when it was lost
        if (!DM->mainConnect.connected())
            DM->mainConnect.open();
        refresh();
    });
}

void TF_Main::refresh()
{
    reloadTree();
    openDefinitions();
}

void TF_Main::reloadTree()
{
    // The chosen node is remembered by its text because clear() deletes every item. After the
    // rebuild, the first node with exactly that text is made current again, and a type that is
    // gone is simply not reselected.
    const QString chosen = TreeView1->currentItem() ? TreeView1->currentItem()->text(0) : QString();
    TreeView1->clear();
    auto* root = new QTreeWidgetItem(TreeView1, {QStringLiteral("报表类型目录")});
    DM->ADO_BBZL.close();
    DM->ADO_BBZL.open();
    for (DM->ADO_BBZL.first(); !DM->ADO_BBZL.eof(); DM->ADO_BBZL.next())
        new QTreeWidgetItem(root, {DM->ADO_BBZL.fieldByName(QStringLiteral("bblxmc")).asString()});
    TreeView1->expandAll();
    const auto found = TreeView1->findItems(chosen, Qt::MatchExactly | Qt::MatchRecursive);
    if (!found.isEmpty())
        TreeView1->setCurrentItem(found.first());
}

void TF_Main::openDefinitions()
{
    Dataset& d = DM->ADODataSet_BBGL;
    // The current row is taken before the dataset closes, so the same row number can be selected
    // again after the reload.
    const int row = DBGrid1->currentIndex().row();
    d.close();
    d.setSql(m_listSql);
    d.open();
    m_model->reload();
    for (int c = 0; c < d.fieldCount(); ++c) {
        const QString f = d.fieldNames()[c];
        DBGrid1->setColumnHidden(c, f.compare(QLatin1String("bbbh"), Qt::CaseInsensitive) == 0
                                        || f.compare(QLatin1String("bblxbh"), Qt::CaseInsensitive) == 0);
    }
    DBGrid1->resizeColumnsToContents();
    // The old row is clamped to the new list. Row 7 of a list now holding 5 records selects row 4,
    // no current row (-1) selects row 0, and an empty list selects nothing.
    if (d.recordCount() > 0)
        DBGrid1->selectRow(qBound(0, row, d.recordCount() - 1));
    StatusBar1->showMessage(QStringLiteral("共 %1 个报表").arg(d.recordCount()));
}

void TF_Main::treeClicked(QTreeWidgetItem* item)
{
    if (!item)
        return;
    TreeView1->setCurrentItem(item);
    // A node without a parent is the root, so the root flag is true for it and false for a type
    // node. The node's text is passed as the type name.
    m_listSql = ReportDefinitions::listSql(item->text(0), item->parent() == nullptr);
    openDefinitions();
}

int TF_Main::currentDefinition() const
{
    Dataset& d = DM->ADODataSet_BBGL;
    const int row = DBGrid1->currentIndex().row();
    // Zero stands for no definition, and every command checks for it before acting. An inactive
    // dataset or a current row outside its records also gives zero.
    if (!d.active() || row < 0 || row >= d.recordCount())
        return 0;
    // Moves the shared dataset to the grid row so bbbh is read from that row, which changes the
    // dataset's position although the method is const.
    d.moveTo(row);
    return int(d.fieldByName(QStringLiteral("bbbh")).asInteger());
}

void TF_Main::addReport()
{
    QTreeWidgetItem* node = TreeView1->currentItem();
    if (!node) {
        Msg::showMessage(QStringLiteral("请选择报表类型!"));
        return;
    }
    ReportDefinition d;
    // Only a type node gives the new definition a type number, looked up by the node's name. Under
    // the root node, bblxbh keeps its default.
    if (node->parent())
        d.bblxbh = ReportDefinitions::typeNumberOf(DM->mainConnect, node->text(0));
    {
        TF_BBSJ f(d, this);
        Modal::exec(f);
    }
    openDefinitions();
}

void TF_Main::editFields()
{
    const int key = currentDefinition();
    if (!key)
        return;
    {
        TF_BBSJ f(ReportDefinitions::load(DM->mainConnect, key), this);
        Modal::exec(f);
    }
    openDefinitions();
}

void TF_Main::deleteReport()
{
    const int key = currentDefinition();
    if (!key)
        return;
    ReportDefinitions::remove(DM->mainConnect, key);
    openDefinitions();
}

QStringList TF_Main::designVariables()
{
    return {QStringLiteral("车号"), QStringLiteral("司机"), QStringLiteral("日期"), QStringLiteral("皮重"),
            QStringLiteral("毛重")};
}

void TF_Main::designReport()
{
    const int key = currentDefinition();
    if (!key)
        return;
    const ReportDefinition def = ReportDefinitions::load(DM->mainConnect, key);
    // the statement's columns for the designer, without its rows
    if (!QueryOpened(DM->ADOQuery_cx, SpliceReportCondition(def.bbsql, QStringLiteral("1=0"))))
        return;
    Report::Template t;
    // A template that cannot be loaded is replaced by an empty layout only after the operator
    // agrees. Cancel ends the design without opening the designer.
    if (!StatisticsReportView::loadOrCreate(ReportTemplatePath(def.bbmc), &t))
        return;
    // The fixed variable names are stored on the template and also passed to the designer beside
    // the statement's column names.
    t.variables = designVariables();
    Designer d(&t, DM->ADOQuery_cx.fieldNames(), t.variables, this);
    Modal::exec(d);
}

void TF_Main::runReport()
{
    const int key = currentDefinition();
    if (!key)
        return;
    const ReportDefinition def = ReportDefinitions::load(DM->mainConnect, key);
    // These globals hand the definition to the query dialog chosen below: its field list, its
    // name, its template file, its statement trimmed and upper-cased, and the DICT_CZJL table.
    ReportFieldList = def.jdm;
    ReportName = def.bbmc;
    ReportTemplateFile = ReportTemplatePath(def.bbmc);
    ReportSql = def.bbsql.trimmed().toUpper();
    CurTable = QStringLiteral("DICT_CZJL");
    // a statement the database refuses stops the run with its message (checked without
    // reading every ticket: the run itself reads only its period or conditions)
    if (!QueryOpened(DM->ADOQuery_cx, SpliceReportCondition(def.bbsql, QStringLiteral("1=0"))))
        return;
    const QString type = def.bblxbh.trimmed();
    std::unique_ptr<QDialog> dialog;
    // The dialog is chosen by the trimmed type number. Types 5, 6 and 7 share the condition
    // dialog, 1 to 4 each have their own, and any other type opens nothing.
    if (type == QLatin1String("5") || type == QLatin1String("6") || type == QLatin1String("7"))
        dialog = std::make_unique<Tfmzhacx_fz>(this);
    else if (type == QLatin1String("1"))
        dialog = std::make_unique<Tfrmbbcx>(this);
    else if (type == QLatin1String("2"))
        dialog = std::make_unique<Tfmlj_ybcx>(this);
    else if (type == QLatin1String("3"))
        dialog = std::make_unique<Tfrmbbcx_jbcx>(this);
    else if (type == QLatin1String("4"))
        dialog = std::make_unique<Tfrmlj_bbcx_nb>(this);
    if (dialog)
        Modal::exec(*dialog);
}
