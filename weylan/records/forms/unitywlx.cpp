/*
 * Adds to the master-data screen described for Tfmunitywlx a 录入规格 panel that lists, adds, changes
 * and deletes the 规格 rows of the goods named in the 品名 edit, through GoodsGrades. The hidden
 * suiEdit8 holds the 序号 of the row clicked in DBGrid1 and is passed to the store as the row to
 * change or delete; empty means a new row. Every grid reload empties both edits, so after a save
 * or delete the panel is ready for a new row. rowLoaded reloads the grades whenever the base
 * screen shows another record.
 */
#include "weylan/records/forms/unitywlx.h"

#include "platform/base/msg.h"
#include "platform/db/dberror.h"
#include "platform/ui/named.h"
#include "weylan/core/unitdm.h"
#include "weylan/records/goodsgrades.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

Tfmunitywlx::Tfmunitywlx(QWidget* parent)
    : TMasterDataScreen(*MasterDescriptions::byFormClass(QStringLiteral("Tfmunitywlx")), parent)
{
    Button1 = Ui::button(this, "Button1", QStringLiteral("规格---"));
    Button1->setAutoDefault(false);
    // Button1 becomes row 2 of the base panel, without a label.
    panelLayout()->insertRow(2, QString(), Button1);

    suiPanel5 = Ui::named<QGroupBox>(this, "suiPanel5", QStringLiteral("录入规格"));
    suiEdit7 = Ui::edit(this, "suiEdit7");
    suiEdit8 = Ui::edit(this, "suiEdit8");
    suiEdit8->hide();
    suiButton1 = Ui::button(this, "suiButton1", QStringLiteral("添加"));
    suiButton2 = Ui::button(this, "suiButton2", QStringLiteral("删除"));
    suiButton3 = Ui::button(this, "suiButton3", QStringLiteral("保存"));
    DBGrid1 = Ui::named<QTableWidget>(this, "DBGrid1");
    DBGrid1->setColumnCount(3);
    DBGrid1->setHorizontalHeaderLabels({QStringLiteral("品名"), QStringLiteral("规格"), QStringLiteral("序号")});
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->verticalHeader()->hide();
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("规格："), suiEdit7);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {suiButton1, suiButton2, suiButton3}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    auto* lay = new QVBoxLayout(suiPanel5);
    lay->addLayout(form);
    lay->addLayout(buttons);
    lay->addWidget(DBGrid1);
    // The grade panel goes in at index 1 of the side layout and stays hidden until 规格--- opens it.
    sideLayout()->insertWidget(1, suiPanel5);
    suiPanel5->hide();
    suiEdit7->installEventFilter(this);

    // Each handler runs inside Msg::guard.
    connect(Button1, &QPushButton::clicked, this, [this] { Msg::guard([this] { toggleGrades(); }); });
    connect(suiButton1, &QPushButton::clicked, this, [this] { Msg::guard([this] { addGrade(); }); });
    connect(suiButton2, &QPushButton::clicked, this, [this] { Msg::guard([this] { deleteGrade(); }); });
    connect(suiButton3, &QPushButton::clicked, this, [this] { Msg::guard([this] { saveGrade(); }); });
    connect(DBGrid1, &QTableWidget::cellClicked, this, [this](int row) { Msg::guard([this, row] { clickGrade(row); }); });
}

void Tfmunitywlx::reloadGrades(const QString& goodsName)
{
    QList<GoodsGrades::Grade> grades;
    try {
        // When the read fails, the error is shown and grades stays empty, so the grid is emptied.
        grades = GoodsGrades(DM->mainConnect).of(goodsName);
    } catch (const DbError& e) {
        Msg::box(QStringLiteral("提示"), QStringLiteral("读取失败：") + e.message(), Msg::Ok, Msg::Icon::Error);
    }
    DBGrid1->setRowCount(int(grades.size()));
    for (int i = 0; i < grades.size(); ++i) {
        DBGrid1->setItem(i, 0, new QTableWidgetItem(grades[i].name));
        DBGrid1->setItem(i, 1, new QTableWidgetItem(grades[i].grade));
        DBGrid1->setItem(i, 2, new QTableWidgetItem(grades[i].no));
    }
    // Clearing both edits drops the selection, so the next 保存 adds a row.
    suiEdit7->clear();
    suiEdit8->clear();
}

void Tfmunitywlx::rowLoaded()
{
    reloadGrades(edit(QStringLiteral("品名"))->text());
}

void Tfmunitywlx::toggleGrades()
{
    QLineEdit* name = edit(QStringLiteral("品名"));
    // A 品名 is required before the panel opens or closes.
    if (name->text().trimmed().isEmpty()) {
        Msg::box(QStringLiteral("提示"), QStringLiteral("品名不能为空，请输入!"), Msg::Yes, Msg::Icon::Warning);
        name->setFocus();
        return;
    }
    // A second click hides the panel. Each opening rereads the grades.
    if (suiPanel5->isVisible()) {
        suiPanel5->hide();
        return;
    }
    suiPanel5->show();
    reloadGrades(name->text());
}

void Tfmunitywlx::clickGrade(int row)
{
    // The 序号 comes from column 2, and the row is read from the store rather than from the grid's
    // text. A missing row leaves the edits as they were.
    const QTableWidgetItem* item = DBGrid1->item(row, 2);
    const QString no = item ? item->text().trimmed() : QString();
    if (no.isEmpty())
        return;
    const std::optional<GoodsGrades::Grade> s = GoodsGrades(DM->mainConnect).row(no);
    if (!s)
        return;
    suiEdit8->setText(s->no);
    suiEdit7->setText(s->grade);
}

void Tfmunitywlx::addGrade()
{
    // a new 规格 row: 保存 then adds a row and never overwrites the one clicked before
    suiEdit7->clear();
    suiEdit8->clear();
    suiEdit7->setFocus();
}

void Tfmunitywlx::deleteGrade()
{
    if (suiEdit8->text().trimmed().isEmpty()) {
        Msg::box(QStringLiteral("提示"), QStringLiteral("对不起，请您先选中要删除的记录！"), Msg::Yes, Msg::Icon::Information);
        return;
    }
    if (Msg::box(QStringLiteral("提示"), QStringLiteral("您确定要删除“") + suiEdit8->text() + QStringLiteral("”记录吗？"),
                 Msg::Yes | Msg::No, Msg::Icon::Question)
        != Msg::Yes)
        return;
    // An empty error text means the row was deleted.
    const QString error = GoodsGrades(DM->mainConnect).remove(suiEdit8->text());
    if (!error.isEmpty()) {
        Msg::box(QStringLiteral("提示"), error, Msg::Ok, Msg::Icon::Error);
        return;
    }
    reloadGrades(edit(QStringLiteral("品名"))->text());
}

void Tfmunitywlx::saveGrade()
{
    QLineEdit* name = edit(QStringLiteral("品名"));
    const QString error = GoodsGrades(DM->mainConnect).save(suiEdit8->text(), name->text(), suiEdit7->text());
    // These two exact messages from the store are treated as validation warnings, and the 品名
    // prefix decides which edit gets the cursor. Any other non-empty text is an error.
    if (error == QStringLiteral("品名不能为空，请输入!") || error == QStringLiteral("规格不能为空，请输入!")) {
        Msg::box(QStringLiteral("提示"), error, Msg::Yes, Msg::Icon::Warning);
        (error.startsWith(QStringLiteral("品名")) ? name : suiEdit7)->setFocus();
        return;
    }
    if (!error.isEmpty()) {
        Msg::box(QStringLiteral("提示"), error, Msg::Ok, Msg::Icon::Error); // the typed text stays
        return;
    }
    // The reload also clears both edits after the save.
    reloadGrades(name->text());
    Msg::showMessage(QStringLiteral("保存成功!"));
}

bool Tfmunitywlx::eventFilter(QObject* o, QEvent* e)
{
    if (o == suiEdit7 && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter in 规格 moves to the base screen's 助记符 edit.
            edit(QStringLiteral("助记符"))->setFocus();
            return true;
        }
    }
    return TMasterDataScreen::eventFilter(o, e);
}
