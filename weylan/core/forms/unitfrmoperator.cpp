/*
 * Runs the operator window: a visible page with the operator tree, name and password fields and
 * two rights grids, and a hidden page of per-station rights. LoadTree stores each operator's
 * MyStruct on its tree node. A click loads that node into the fields and copies its menu and
 * function rights into m_menu and m_functions. Double-clicks toggle rows in those copies, and Save
 * writes the fields and both copies back through OperatorStore. Add swaps the copies for the
 * catalogue and empties the number, so the next Save inserts instead of updating.
 */
#include "weylan/core/forms/unitfrmoperator.h"

#include "platform/ui/named.h"
#include "platform/cipher/secu.h"
#include "platform/db/dataset.h"
#include "platform/db/dberror.h"
#include "platform/ui/entertotab.h"
#include "platform/base/msg.h"
#include "weylan/core/mdpublic.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QDir>
#include <QDirIterator>
#include <QIcon>
#include <QStandardPaths>
#include <QPainter>
#include <QPixmap>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

// Lets each tree node carry its whole operator as a QVariant: LoadTree stores it with fromValue
// and the click handler reads it back with value<MyStruct>().
Q_DECLARE_METATYPE(MyStruct)

namespace {
using Ui::button;
using Ui::passwordEdit;

// The characters of a password the login takes.
constexpr int kPasswordLength = 8;

// Moves the focus to the field at fault after the box closes, so the operator lands on what needs
// correcting; with no field given, the focus is left alone.
void warn(const QString& text, QWidget* focus = nullptr)
{
    Msg::box(QStringLiteral("提示"), text, Msg::Yes, Msg::Icon::Warning);
    if (focus)
        focus->setFocus();
}

void info(const QString& text)
{
    Msg::box(QStringLiteral("提示"), text, Msg::Yes, Msg::Icon::Information);
}

// Builds a read-only grid with the columns allowed mark, name and code. Typing is off because a
// right changes only through a double-click and ToggleRight, which updates the row copy as well as
// the cell.
QTableWidget* rightsGrid(const char* name, const QString& nameCaption)
{
    auto* g = new QTableWidget(0, 3);
    g->setObjectName(QString::fromLatin1(name));
    g->setHorizontalHeaderLabels({QStringLiteral("允许"), nameCaption, QStringLiteral("代码")});
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->verticalHeader()->setVisible(false);
    g->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    return g;
}

}

// Qt's theme paths come first, then "<data folder>/icons" for each generic data location;
// OperatorNodeIcon stops at the first folder that yields a file, so earlier folders win.
QStringList TFrmOperator::IconFolders()
{
    QStringList folders = QIcon::themeSearchPaths();
    for (const QString& data : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
        folders << data + QStringLiteral("/icons");
    return folders;
}

QIcon TFrmOperator::OperatorNodeIcon(const QStringList& iconFolders)
{
    // the desktop theme's icon, else Adwaita's files (a desktop without a theme of its own)
    auto themed = [&iconFolders](const QString& name) {
        // A theme icon of that name is used as it stands; only when the theme lacks it are the
        // folders searched for Adwaita PNG files.
        if (QIcon::hasThemeIcon(name))
            return QIcon::fromTheme(name);
        QIcon icon;
        for (const QString& folder : iconFolders) {
            // Within one folder, each size directory is searched recursively and its first
            // matching file is added at that size. The folder loop stops after the first folder
            // that gave any file, so sizes never come from two folders.
            for (int size : {16, 22, 24, 32, 48}) {
                QDirIterator it(QStringLiteral("%1/Adwaita/%2x%2").arg(folder).arg(size), {name + QStringLiteral(".png")},
                                QDir::Files, QDirIterator::Subdirectories);
                if (it.hasNext())
                    icon.addFile(it.next(), QSize(size, size));
            }
            if (!icon.isNull())
                break;
        }
        return icon;
    };
    // the selected node, whose details the window shows, is the person with an information mark
    const QIcon normal = themed(QStringLiteral("avatar-default"));
    const QIcon selected = themed(QStringLiteral("user-info"));
    QIcon icon;
    // Each of the three sizes gets a normal and a selected pixmap. A missing theme picture falls
    // back to the drawn person for that state only: blue for normal, green for selected.
    for (int size : {16, 24, 32}) {
        const QSize s(size, size);
        icon.addPixmap(normal.isNull() ? DrawnPerson(size, QColor(0x4a, 0x6f, 0x9c)) : normal.pixmap(s), QIcon::Normal);
        icon.addPixmap(selected.isNull() ? DrawnPerson(size, QColor(0x3a, 0x8f, 0x3e)) : selected.pixmap(s),
                       QIcon::Selected);
    }
    return icon;
}

QPixmap TFrmOperator::DrawnPerson(int size, const QColor& color)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    // Shapes are laid out on a 16-unit grid and scaled by u. For size 32, u is 2: the head is a
    // 12×12 circle at (10,2), and the shoulders are a 24×15 rounded rectangle at (4,16) with
    // radius 6.
    const qreal u = size / 16.0;
    p.drawEllipse(QRectF(5 * u, 1 * u, 6 * u, 6 * u));        // head
    p.drawRoundedRect(QRectF(2 * u, 8 * u, 12 * u, 7.5 * u), 3 * u, 3 * u); // shoulders
    return pm;
}

TFrmOperator::TFrmOperator(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("FrmOperator"));
    setWindowTitle(QStringLiteral("用户管理"));
    // The pages must exist before LoadTree and loadStations run, because those fill widgets that
    // the page builders create.
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->addTab(buildUserPage(), QStringLiteral("用户管理"));
    PageControl1->addTab(buildStationPage(), QStringLiteral("权限管理"));
    // The station page stays in the tab widget, so loadStations still fills its boxes, but the
    // operator cannot reach it.
    PageControl1->setTabVisible(1, false);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(PageControl1);
    resize(820, 560);

    LoadTree();
    loadStations();
    PageControl1->setCurrentIndex(0);
    InstallEnterToTab(this);
}

QWidget* TFrmOperator::buildUserPage()
{
    auto* page = new QWidget;
    treeUser = new QTreeWidget(page);
    treeUser->setObjectName(QStringLiteral("treeUser"));
    treeUser->setHeaderHidden(true);
    treeUser->setEditTriggers(QAbstractItemView::NoEditTriggers);
    treeUser->setMinimumWidth(200);

    edtNo = new QLineEdit(page);
    edtNo->setObjectName(QStringLiteral("edtNo"));
    edtNo->setEnabled(false);
    edtName = new QLineEdit(page);
    edtName->setObjectName(QStringLiteral("edtName"));
    edtName->setMaxLength(OperatorNameWidth());
    edtPassword = passwordEdit(page, "edtPassword", kPasswordLength);
    edtPassword2 = passwordEdit(page, "edtPassword2", kPasswordLength);
    // a longer stored password is shown whole (see SelectOperator); one typed anew must fit
    // the login
    for (QLineEdit* e : {edtPassword, edtPassword2})
        connect(e, &QLineEdit::textEdited, e, [e] {
            if (e->maxLength() > kPasswordLength)
                e->setMaxLength(kPasswordLength);
        });
    // When ticked, the toggled handler disables both password fields, and Save stores
    // InitialPassword() instead of what was typed.
    cbinit = new QCheckBox(QStringLiteral("口令初始化(205713)"), page);
    cbinit->setObjectName(QStringLiteral("cbinit"));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("代    码:"), edtNo);
    form->addRow(QStringLiteral("姓    名:"), edtName);
    form->addRow(QStringLiteral("口    令:"), edtPassword);
    form->addRow(QStringLiteral("口令确认:"), edtPassword2);
    form->addRow(QString(), cbinit);

    PageControl2 = new QTabWidget(page);
    PageControl2->setObjectName(QStringLiteral("PageControl2"));
    gridMenu = rightsGrid("gridMenu", QStringLiteral("菜单名称"));
    gridFunction = rightsGrid("gridFunction", QStringLiteral("功能名称"));
    PageControl2->addTab(gridMenu, QStringLiteral("菜单管理"));
    PageControl2->addTab(gridFunction, QStringLiteral("权限管理"));

    btnAdd = button(page, "btnAdd", QStringLiteral("添加"));
    btnDelete = button(page, "btnDelete", QStringLiteral("删除"));
    btnSave = button(page, "btnSave", QStringLiteral("保存"));
    btnModify = button(page, "btnModify", QStringLiteral("修改"));
    btnExit = button(page, "btnExit", QStringLiteral("结束"));
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {btnAdd, btnDelete, btnSave, btnModify, btnExit})
        buttons->addWidget(b);

    auto* notes = new QLabel(QStringLiteral("小常识:\n  先增加用户再设置权限。\n  删除用户时，先删除权限再删除用户。"), page);
    notes->setObjectName(QStringLiteral("lblNotes"));
    notes->setFrameShape(QFrame::StyledPanel);

    auto* right = new QVBoxLayout;
    right->addLayout(form);
    right->addWidget(PageControl2, 1);
    right->addLayout(buttons);
    right->addWidget(notes);
    auto* lay = new QHBoxLayout(page);
    lay->addWidget(treeUser);
    lay->addLayout(right, 1);

    connect(treeUser, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* it) {
        // The node carries the operator read by LoadTree, so selecting it needs no second read of
        // the operator row; only the rights are read again.
        Msg::guard([&] { SelectOperator(it->data(0, Qt::UserRole).value<MyStruct>()); });
    });
    // cellDoubleClicked passes row and column; only the row is taken, so a double-click anywhere
    // on a row toggles its right.
    connect(gridMenu, &QTableWidget::cellDoubleClicked, this,
            [this](int row) { ToggleRight(RightsTable::Menu, row); });
    connect(gridFunction, &QTableWidget::cellDoubleClicked, this,
            [this](int row) { ToggleRight(RightsTable::Function, row); });
    connect(cbinit, &QCheckBox::toggled, this, [this](bool on) {
        edtPassword->setEnabled(!on);
        edtPassword2->setEnabled(!on);
    });
    connect(btnAdd, &QPushButton::clicked, this, [this] { Msg::guard([this] { Add(); }); });
    connect(btnSave, &QPushButton::clicked, this, [this] { Msg::guard([this] { Save(); }); });
    connect(btnDelete, &QPushButton::clicked, this, [this] { Msg::guard([this] { Delete(); }); });
    // Modify only shows a hint and Exit only closes the window, so these two handlers are
    // connected without Msg::guard.
    connect(btnModify, &QPushButton::clicked, this, [this] { Modify(); });
    connect(btnExit, &QPushButton::clicked, this, [this] { CloseWindow(); });
    return page;
}

QWidget* TFrmOperator::buildStationPage()
{
    auto* page = new QWidget;
    cmbSoft = new QComboBox(page);
    cmbSoft->setObjectName(QStringLiteral("cmbSoft"));
    cmbRole = new QComboBox(page);
    cmbRole->setObjectName(QStringLiteral("cmbRole"));
    edtPopedom = new QLineEdit(page);
    edtPopedom->setObjectName(QStringLiteral("edtPopedom"));
    edtPopedom->setMaxLength(StationRightsWidth());
    btnActSave = button(page, "btnActSave", QStringLiteral("保存"));
    btnActDelete = button(page, "btnActDelete", QStringLiteral("删除"));
    auto* form = new QFormLayout(page);
    form->addRow(QStringLiteral("工作系统:"), cmbSoft);
    form->addRow(QStringLiteral("角    色:"), cmbRole);
    form->addRow(QStringLiteral("工作权限:"), edtPopedom);
    form->addRow(btnActSave, btnActDelete);
    connect(btnActSave, &QPushButton::clicked, this, [this] { Msg::guard([this] { SaveStationRights(); }); });
    connect(btnActDelete, &QPushButton::clicked, this, [this] { Msg::guard([this] { DeleteStationRights(); }); });
    return page;
}

// Rebuilds the tree, labelling each operator "[ number ] name"; for example, number 001 and name
// 张三 give "[ 001 ] 张三". A DbError is logged and leaves the tree empty; any other exception goes to
// the caller.
void TFrmOperator::LoadTree()
{
    treeUser->clear();
    QVector<MyStruct> ops;
    try {
        ops = OperatorStore::operators();
    } catch (const DbError& e) {
        // an unreadable table leaves the tree empty
        WriteErrorLog(e.message(), QStringLiteral("TFrmOperator.LoadTree"), QStringLiteral("读取操作员列表异常"));
    }
    for (const MyStruct& op : ops) {
        auto* it = new QTreeWidgetItem(treeUser, {QStringLiteral("[ ") + op.OpNo + QStringLiteral(" ] ") + op.OpName});
        it->setIcon(0, OperatorNodeIcon());
        it->setData(0, Qt::UserRole, QVariant::fromValue(op));
    }
    if (treeUser->topLevelItemCount() > 0)
        treeUser->topLevelItem(0)->setExpanded(true);
}

void TFrmOperator::loadStations()
{
    // unreadable lists stay empty (SelectInfo has logged the error)
    auto fill = [](QComboBox* box, const QString& sql, const QString& text, const QString& key) {
        // Each item shows the name and carries the number as its data; SaveStationRights and
        // DeleteStationRights read currentData(), so they store numbers, not names.
        Dataset* d = SelectInfo(sql);
        if (!d)
            return;
        for (d->first(); !d->eof(); d->next())
            box->addItem(d->fieldByName(text).asString(), d->fieldByName(key).asString());
        // Nothing is preselected, so the operator must choose; SaveStationRights refuses an index
        // below 0.
        box->setCurrentIndex(-1);
    };
    fill(cmbSoft, QStringLiteral("select SoftNo, SoftName from SoftSystem order by SoftNo"), QStringLiteral("SoftName"),
         QStringLiteral("SoftNo"));
    fill(cmbRole, QStringLiteral("select RoleNo, RoleName from Role order by RoleNo"), QStringLiteral("RoleName"),
         QStringLiteral("RoleNo"));
}

// Resizes the grid to the row copy and puts new items in every cell, in the column order allowed,
// name, code. Only the allowed mark is centred. An empty vector empties the grid.
void TFrmOperator::showRows(RightsTable t)
{
    QTableWidget* g = t == RightsTable::Menu ? gridMenu : gridFunction;
    const QVector<RightRow>& rows = t == RightsTable::Menu ? m_menu : m_functions;
    g->setRowCount(int(rows.size()));
    for (int i = 0; i < rows.size(); ++i) {
        const RightRow& r = rows[i];
        int c = 0;
        for (const QString& text : {r.allowed, r.name, r.code}) {
            auto* cell = new QTableWidgetItem(text);
            if (c == 0)
                cell->setTextAlignment(Qt::AlignCenter);
            g->setItem(i, c++, cell);
        }
    }
}

void TFrmOperator::SelectOperator(const MyStruct& op)
{
    edtNo->setText(op.OpNo);
    edtName->setText(op.OpName);
    // The stored password is decrypted and shown in both fields, so a save that changes only the
    // name encrypts the same password again.
    const QString plain = DecryStrDES(op.OpPwd);
    // a longer stored password is shown whole, so that saving the name keeps it
    edtPassword->setMaxLength(qMax(kPasswordLength, int(plain.size())));
    edtPassword2->setMaxLength(qMax(kPasswordLength, int(plain.size())));
    edtPassword->setText(plain);
    edtPassword2->setText(plain);
    // Fresh copies from the store replace the rows, so toggles made for a previously selected
    // operator and not saved are dropped.
    m_menu = OperatorStore::rights(RightsTable::Menu, op.OpNo);
    m_functions = OperatorStore::rights(RightsTable::Function, op.OpNo);
    showRows(RightsTable::Menu);
    showRows(RightsTable::Function);
}

void TFrmOperator::ToggleRight(RightsTable t, int row)
{
    QVector<RightRow>& rows = t == RightsTable::Menu ? m_menu : m_functions;
    // Rows outside the copy are ignored, for instance on a grid that Delete has just emptied.
    if (row < 0 || row >= rows.size())
        return;
    // The row copy and the cell text change together, so the grid always shows what Save will
    // write.
    rows[row].allowed = ToggledRight(rows[row].allowed);
    QTableWidget* g = t == RightsTable::Menu ? gridMenu : gridFunction;
    if (QTableWidgetItem* cell = g->item(row, 0))
        cell->setText(rows[row].allowed);
}

void TFrmOperator::Add()
{
    // The limit goes back to kPasswordLength because a previously selected operator may have
    // widened it.
    edtPassword->setMaxLength(kPasswordLength);
    edtPassword2->setMaxLength(kPasswordLength);
    // An empty number is what makes the next Save insert rather than update.
    edtNo->clear();
    edtName->clear();
    // With initialisation ticked, the password fields keep their text, since Save ignores them in
    // that case.
    if (!cbinit->isChecked()) {
        edtPassword->clear();
        edtPassword2->clear();
    }
    edtName->setFocus();
    // copies of the catalogue: ticks made now change only the new operator's rows
    m_menu = OperatorStore::catalogue(RightsTable::Menu);
    m_functions = OperatorStore::catalogue(RightsTable::Function);
    showRows(RightsTable::Menu);
    showRows(RightsTable::Function);
}

// Checks run in order: the name must not be empty, then either the initial password is used or the
// typed password must be non-empty and typed the same way twice. Only then does Save write.
void TFrmOperator::Save()
{
    const QString name = edtName->text().trimmed();
    if (name.isEmpty()) {
        warn(QStringLiteral("单位名称不能为空，请输入!"), edtName);
        return;
    }
    QString password;
    QString remark;
    if (cbinit->isChecked()) {
        password = InitialPassword();
        remark = QStringLiteral("密码初始化");
    } else {
        password = TypedPassword(edtPassword->text());
        if (password.isEmpty()) {
            warn(QStringLiteral("用户口令不能为空，请输入!"), edtPassword);
            return;
        }
        // Both fields pass through TypedPassword before the comparison, so the values compared are
        // the ones that would be stored; a mismatch clears both fields.
        if (password != TypedPassword(edtPassword2->text())) {
            edtPassword->clear();
            edtPassword2->clear();
            warn(QStringLiteral("两次输入口令不一致，请重新输入!"), edtPassword);
            return;
        }
    }
    const QString stored = EncryStrDES(password);
    const QString number = edtNo->text().trimmed();
    // A number in edtNo means an existing operator: it is updated with the current rights copies
    // and the tree is reloaded, while the fields keep their values.
    if (!number.isEmpty()) {
        OperatorStore::updateOperator(number, name, stored, m_menu, m_functions);
        LoadTree();
        WriteOperateLog(QStringLiteral("0410"), remark);
        return;
    }
    QString added;
    // Only OperatorNumberError is handled here, as a box; any other exception leaves Save to its
    // caller.
    try {
        added = OperatorStore::insertOperator(name, stored, m_menu, m_functions);
    } catch (const OperatorNumberError&) {
        Msg::box(QStringLiteral("提示"), QStringLiteral("无法读出现有的用户代码，不能生成新的用户代码！"), Msg::Ok,
                 Msg::Icon::Error);
        return;
    }
    // Putting the new number in edtNo makes a second Save update this operator instead of
    // inserting a duplicate.
    edtNo->setText(added);
    LoadTree();
    WriteOperateLog(QStringLiteral("0409"), remark);
}

void TFrmOperator::Delete()
{
    // Refuses, in this order, when no operator is selected, when it is the catalogue operator, or
    // when it is the operator logged in now (CurOpNo); then it asks for confirmation.
    const QString number = edtNo->text().trimmed();
    if (number.isEmpty()) {
        info(QStringLiteral("请先选中要删除的用户！"));
        return;
    }
    if (number == CatalogueOperator()) {
        info(QStringLiteral("系统管理员用户不能删除！"));
        return;
    }
    if (number == CurOpNo) {
        info(QStringLiteral("当前用户正处在活动中，不能删除！"));
        return;
    }
    const QString name = edtName->text();
    if (Msg::box(QStringLiteral("提示"), QStringLiteral("您确定删除 ") + name + QStringLiteral(" 用户吗？"),
                 Msg::Yes | Msg::No, Msg::Icon::Question) != Msg::Yes)
        return;
    OperatorStore::deleteOperator(number);
    LoadTree();
    WriteOperateLog(QStringLiteral("0411"), QStringLiteral("编号：") + number + QStringLiteral("；姓名：") + name);
    // The fields and both rights copies are emptied afterwards, so a later Save has no number and
    // would insert a new operator.
    edtNo->clear();
    edtName->clear();
    edtPassword->clear();
    edtPassword2->clear();
    m_menu.clear();
    m_functions.clear();
    showRows(RightsTable::Menu);
    showRows(RightsTable::Function);
}

void TFrmOperator::Modify()
{
    info(QStringLiteral("请您选择一位操作员然后在右边编辑口令及姓名，编辑完再保存!"));
}

void TFrmOperator::SaveStationRights()
{
    // The checks run in order: system, role, rights text. With no operator number the method
    // returns without any message.
    if (cmbSoft->currentIndex() < 0) {
        warn(QStringLiteral("工作系统不能为空，请选择！"), cmbSoft);
        return;
    }
    if (cmbRole->currentIndex() < 0) {
        warn(QStringLiteral("角色不能为空，请选择！"), cmbRole);
        return;
    }
    const QString rights = edtPopedom->text().trimmed();
    if (rights.isEmpty()) {
        warn(QStringLiteral("工作权限不能为空，请输入！"), edtPopedom);
        return;
    }
    const QString number = edtNo->text().trimmed();
    if (number.isEmpty())
        return;
    const QString station = cmbSoft->currentData().toString();
    OperatorStore::saveStationRights(number, station, cmbRole->currentData().toString(), rights);
    WriteOperateLog(QStringLiteral("0412"),
                    number + QStringLiteral(" 用户在 ") + station + QStringLiteral("系统中的权限为：") + rights);
}

void TFrmOperator::DeleteStationRights()
{
    // Needs only the operator and the system, because rights are deleted by that pair; the role
    // box is not read.
    const QString number = edtNo->text().trimmed();
    if (number.isEmpty() || cmbSoft->currentIndex() < 0)
        return;
    const QString station = cmbSoft->currentData().toString();
    if (Msg::box(QStringLiteral("提示"),
                 QStringLiteral("您确定删除 ") + edtName->text() + QStringLiteral(" 用户在 ") + station
                     + QStringLiteral(" 系统的权限吗 ？"),
                 Msg::Yes | Msg::No, Msg::Icon::Question) != Msg::Yes)
        return;
    OperatorStore::deleteStationRights(number, station);
    WriteOperateLog(QStringLiteral("0413"),
                    QStringLiteral("撤销 ") + number + QStringLiteral(" 用户在 ") + station + QStringLiteral("系统中的权限。"));
}

void TFrmOperator::CloseWindow()
{
    // Inside the main window's MDI client the widget sits in a QMdiSubWindow, so closing that
    // frame closes the whole child window; shown on its own, the widget closes itself.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->close();
    else
        close();
}
