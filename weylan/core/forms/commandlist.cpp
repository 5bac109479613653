/*
 * Builds a two-level list of commands. There is one bold heading per group, in the order groups
 * first appear among the entries, and each heading holds its entries' captions with the command
 * name kept under NameRole. The allowed callback is asked once per entry, at construction; a
 * refused entry gets no item flags and a tooltip, so it cannot be selected. 打开 or a double-click
 * calls openCurrent. It accepts the dialog only for an enabled child item, and stores that item's
 * command name for chosen().
 */
#include "weylan/core/forms/commandlist.h"

#include "platform/base/msg.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// Item data role holding an entry's command name, while the caption stays in the display role.
constexpr int NameRole = Qt::UserRole;
}

TfmCommandList::TfmCommandList(const QList<Entry>& entries, const std::function<bool(const QString&)>& allowed,
                               QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("fmCommandList"));
    setWindowTitle(QStringLiteral("其他功能"));
    auto* layout = new QVBoxLayout(this);
    auto* note = new QLabel(QStringLiteral("菜单和工具栏之外的功能。灰色的功能当前用户没有权限。"), this);
    layout->addWidget(note);

    tvCommands = new QTreeWidget(this);
    tvCommands->setObjectName(QStringLiteral("tvCommands"));
    tvCommands->setHeaderHidden(true);
    tvCommands->setRootIsDecorated(false);
    tvCommands->setColumnCount(1);
    for (const Entry& e : entries) {
        QTreeWidgetItem* group = nullptr;
        // Groups are matched by heading text, so entries of one group merge under one heading even
        // when they are not adjacent in the list.
        for (int i = 0; i < tvCommands->topLevelItemCount(); ++i)
            if (tvCommands->topLevelItem(i)->text(0) == e.group)
                group = tvCommands->topLevelItem(i);
        if (!group) {
            group = new QTreeWidgetItem(tvCommands, QStringList{e.group});
            // A heading is enabled but not selectable; openCurrent also turns away any item
            // without a parent.
            group->setFlags(Qt::ItemIsEnabled);
            QFont bold = group->font(0);
            bold.setBold(true);
            group->setFont(0, bold);
        }
        auto* item = new QTreeWidgetItem(group, QStringList{e.caption});
        item->setData(0, NameRole, e.name);
        // Permission is judged only here, so a right granted or withdrawn later does not change an
        // open list.
        if (!allowed(e.name)) {
            item->setFlags(Qt::NoItemFlags);
            item->setToolTip(0, QStringLiteral("没有权限"));
        }
    }
    tvCommands->expandAll();
    layout->addWidget(tvCommands, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnOpen = new QPushButton(QStringLiteral("打开"), this);
    btnOpen->setObjectName(QStringLiteral("btnOpen"));
    btnOpen->setDefault(true);
    btnClose = new QPushButton(QStringLiteral("关闭"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    buttons->addWidget(btnOpen);
    buttons->addWidget(btnClose);
    layout->addLayout(buttons);
    resize(380, 640);

    connect(btnOpen, &QPushButton::clicked, this, [this] { Msg::guard([this] { openCurrent(); }); });
    connect(tvCommands, &QTreeWidget::itemDoubleClicked, this, [this] { Msg::guard([this] { openCurrent(); }); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

// Searches only the children of each heading and returns the first item whose NameRole data
// matches, or nullptr.
QTreeWidgetItem* TfmCommandList::entry(const QString& name) const
{
    for (int g = 0; g < tvCommands->topLevelItemCount(); ++g) {
        QTreeWidgetItem* group = tvCommands->topLevelItem(g);
        for (int i = 0; i < group->childCount(); ++i)
            if (group->child(i)->data(0, NameRole).toString() == name)
                return group->child(i);
    }
    return nullptr;
}

void TfmCommandList::openCurrent()
{
    QTreeWidgetItem* item = tvCommands->currentItem();
    // The current item may be a heading, a greyed entry, or nothing at all; each of these shows
    // the hint and leaves the dialog open.
    if (!item || !item->parent() || !(item->flags() & Qt::ItemIsEnabled)) {
        Msg::box(QStringLiteral("提示"), QStringLiteral("请先选中一项可用的功能。"), Msg::Ok, Msg::Icon::Information);
        return;
    }
    // The name is stored before accept(), so chosen() is already set when the caller's exec
    // returns.
    m_chosen = item->data(0, NameRole).toString();
    accept();
}
