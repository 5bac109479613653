/*
 * Shows a search dialog over the current table's columns and, on 查找, reopens DM->qryOpenDs with a
 * filtered select. The visible sc_col lists FieldCaptions and the hidden sc_colm lists FieldNames.
 * A signal keeps their current indexes equal, so the chosen caption maps to its real column.
 * find() checks the text and the column, asks ListFind::build for a clause and parameter values
 * for the chosen match mode, and runs it against CurTable.
 */
#include "weylan/core/forms/unitfind.h"

#include "platform/base/msg.h"
#include "platform/ui/named.h"
#include "weylan/core/listfind.h"
#include "weylan/core/mdpublic.h"
#include "weylan/core/unitdm.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

Tunit_find::Tunit_find(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("unit_find"));
    setWindowTitle(QStringLiteral("查询"));
    sc_col = Ui::named<QComboBox>(this, "sc_col");
    sc_col->setMaxVisibleItems(20);
    sc_colm = Ui::named<QComboBox>(this, "sc_colm");
    sc_colm->hide();
    sc_text = Ui::named<QComboBox>(this, "sc_text");
    sc_text->setEditable(true);
    sc_con = Ui::named<QComboBox>(this, "sc_con");
    sc_con->setEditable(true);
    sc_con->addItems(ListFind::modes());
    suiButton1 = Ui::button(this, "suiButton1", QStringLiteral("查找"));
    suiButton2 = Ui::button(this, "suiButton2", QStringLiteral("关闭"));
    // With autoDefault off, neither button becomes the default button when it gets focus, so Enter
    // in the editable combos does not press 查找 or 关闭.
    for (QPushButton* b : {suiButton1, suiButton2})
        b->setAutoDefault(false);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("全部项目："), sc_col);
    form->addRow(QStringLiteral("查找内容："), sc_text);
    form->addRow(QStringLiteral("匹配："), sc_con);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(suiButton1);
    buttons->addWidget(suiButton2);
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(form);
    lay->addWidget(sc_colm);
    lay->addLayout(buttons);

    sc_colm->addItems(FieldNames);
    sc_col->addItems(FieldCaptions);
    // This is connected after both combos are filled, and each combo selects its own first item
    // when filled, so both start at index 0. After that the pairing holds only while FieldNames
    // and FieldCaptions have the same order.
    connect(sc_col, &QComboBox::currentIndexChanged, sc_colm, &QComboBox::setCurrentIndex);
    connect(suiButton1, &QPushButton::clicked, this, [this] { Msg::guard([this] { find(); }); });
    connect(suiButton2, &QPushButton::clicked, this, &QDialog::reject);
}

void Tunit_find::find()
{
    const QString v = sc_text->currentText().trimmed();
    // The text is trimmed first, so a value of only spaces counts as empty.
    if (v.isEmpty()) {
        Msg::box(QStringLiteral("提示"), QStringLiteral("对不起,请输入查询内容!"), Msg::Yes, Msg::Icon::Warning);
        return;
    }
    // An sc_colm index below 0 means no real column is paired with the caption, for example when
    // the lists are empty.
    if (sc_col->currentText().trimmed().isEmpty() || sc_colm->currentIndex() < 0) {
        Msg::box(QStringLiteral("提示"), QStringLiteral("对不起,请输入查询所在项目!"), Msg::Yes, Msg::Icon::Warning);
        return;
    }
    const QString column = sc_colm->currentText().trimmed();
    // The typed value goes to build() and comes back in c.params, which is passed to QueryOpened
    // beside the clause text.
    const ListFind::Condition c = ListFind::build(column, sc_con->currentText(), v, DM->mainConnect.kind());
    // the columns keep their captions, so the caller's grid looks as before
    const QString sql = QStringLiteral("select ") + CaptionedSelectList() + QStringLiteral(" from ") + CurTable + c.clause;
    if (!QueryOpened(DM->qryOpenDs, sql, c.params))
        return;
    // An empty result still leaves the dataset reopened with no rows; the operator only gets this
    // message.
    if (DM->qryOpenDs.isEmpty())
        Msg::showMessage(QStringLiteral("对不起，没有查到数据！"));
}
