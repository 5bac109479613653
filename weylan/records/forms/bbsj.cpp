/*
 * Dialog that edits one report definition held in m_def. display shows the stored name,
 * description, field list, template path and SQL, and turns the field list and SQL back into
 * ticked column boxes, a record-count box and a summary-or-detail choice. On 确定, save checks the
 * name, rebuilds the field list and SQL from the ticks, derives the template path from the name
 * and stores the definition. If storing throws, save restores the earlier copy.
 */
#include "weylan/records/forms/bbsj.h"

#include "platform/base/msg.h"
#include "platform/ui/named.h"
#include "weylan/core/unitdm.h"
#include "weylan/records/ticketcolumncaption.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TF_BBSJ::TF_BBSJ(const ReportDefinition& definition, QWidget* parent)
    : QDialog(parent), m_def(definition)
{
    setObjectName(QStringLiteral("F_BBSJ"));
    setWindowTitle(QStringLiteral("报表定义"));
    auto* lay = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    DBEdit2 = Ui::edit(this, "DBEdit2");
    DBEdit2->setMaxLength(100);
    form->addRow(QStringLiteral("报表名称："), DBEdit2);
    DBEdit4 = Ui::edit(this, "DBEdit4");
    DBEdit4->setReadOnly(true);
    form->addRow(QStringLiteral("字段名称："), DBEdit4);
    DBEdit1 = Ui::edit(this, "DBEdit1");
    DBEdit1->setReadOnly(true);
    form->addRow(QStringLiteral("报表模板路径："), DBEdit1);
    DBEdit3 = Ui::edit(this, "DBEdit3");
    DBEdit3->hide();
    DBMemo2 = Ui::named<QPlainTextEdit>(this, "DBMemo2");
    DBMemo2->setReadOnly(true);
    DBMemo2->hide();
    lay->addLayout(form);
    auto* about = new QGroupBox(QStringLiteral("简要说明"), this);
    auto* aboutLay = new QVBoxLayout(about);
    DBMemo1 = Ui::named<QPlainTextEdit>(about, "DBMemo1");
    DBMemo1->setMaximumHeight(60);
    aboutLay->addWidget(DBMemo1);
    lay->addWidget(about);

    lay->addWidget(new QLabel(QStringLiteral("请选择显示字段名称："), this));
    auto* grid = new QGridLayout;
    int i = 0;
    // Each report column gets a box keyed by its name in m_boxes. Its caption comes from the
    // dictionary when the main connection is up; otherwise the column name is shown as it is.
    for (const ReportColumn& c : ReportColumns()) {
        const QString name = QString::fromUtf8(c.name);
        const TicketColumnCaption dict = DM && DM->mainConnect.connected() ? TicketColumnCaptionOf(DM->adqRead, name)
                                                                            : TicketColumnCaption{name, false};
        const bool shown = dict.shown;
        auto* box = new QCheckBox(dict.caption, this);
        box->setObjectName(QStringLiteral("chk_") + name);
        m_boxes.insert(name, box);
        // a column the dictionary hides takes no place (its box still keeps what is stored)
        box->setVisible(shown);
        // Only shown boxes take a grid cell, six to a row: the seventh shown box (i = 6) lands in
        // row 1, column 0. The count box takes the cell after the last shown box.
        if (shown) {
            grid->addWidget(box, i / 6, i % 6);
            ++i;
        }
    }
    chk_cs = Ui::named<QCheckBox>(this, "chk_cs", QStringLiteral("记录数"));
    grid->addWidget(chk_cs, i / 6, i % 6);
    lay->addLayout(grid);

    auto* kind = new QGroupBox(QStringLiteral("请选择报表明细数据类型设置"), this);
    auto* kindLay = new QHBoxLayout(kind);
    rdb_hz = Ui::named<QRadioButton>(kind, "rdb_hz", QStringLiteral("是称重明细数据的汇总"));
    rdb_mx = Ui::named<QRadioButton>(kind, "rdb_mx", QStringLiteral("是称重明细数据"));
    kindLay->addWidget(rdb_hz);
    kindLay->addWidget(rdb_mx);
    lay->addWidget(kind);

    auto* buttons = new QHBoxLayout;
    SpeedButton1 = Ui::button(this, "SpeedButton1", QStringLiteral("确  定"));
    SpeedButton2 = Ui::button(this, "SpeedButton2", QStringLiteral("取  消"));
    buttons->addStretch();
    buttons->addWidget(SpeedButton1);
    buttons->addWidget(SpeedButton2);
    lay->addLayout(buttons);
    connect(SpeedButton1, &QPushButton::clicked, this, [this] { Msg::guard([this] { save(); }); });
    connect(SpeedButton2, &QPushButton::clicked, this, &QDialog::reject);
    // The size is fixed to the layout's size before display fills the fields. The hidden edit and
    // memo are not in any layout and take no space.
    setFixedSize(sizeHint());
    display(m_def);
}

void TF_BBSJ::display(const ReportDefinition& d)
{
    DBEdit2->setText(d.bbmc);
    DBMemo1->setPlainText(d.bbms);
    DBEdit4->setText(d.jdm);
    DBEdit1->setText(d.bblj);
    DBEdit3->setText(d.bblxbh);
    DBMemo2->setPlainText(d.bbsql);
    // ReportChoiceOf rebuilds the ticks from the stored field list and SQL. Hidden boxes are
    // ticked too, so choice() still returns a hidden column. One of the two radio buttons is
    // always set.
    const ReportChoice c = ReportChoiceOf(d.jdm, d.bbsql);
    for (auto it = m_boxes.cbegin(); it != m_boxes.cend(); ++it)
        it.value()->setChecked(c.columns.contains(it.key()));
    chk_cs->setChecked(c.count);
    (c.summary ? rdb_hz : rdb_mx)->setChecked(true);
}

ReportChoice TF_BBSJ::choice() const
{
    ReportChoice c;
    for (auto it = m_boxes.cbegin(); it != m_boxes.cend(); ++it)
        if (it.value()->isChecked())
            c.columns << it.key();
    c.count = chk_cs->isChecked();
    c.summary = rdb_hz->isChecked();
    return c;
}

// Leaves m_def untouched when CheckReportChoice refuses; otherwise it replaces only the field list
// and SQL. The call below is the free function of the same name, not this method.
bool TF_BBSJ::BuildReportSql()
{
    const ReportChoice c = choice();
    const QString refused = CheckReportChoice(c);
    if (!refused.isEmpty()) {
        Msg::showMessage(refused);
        return false;
    }
    const ReportStatement st = ::BuildReportSql(c);
    m_def.jdm = st.fieldList;
    m_def.bbsql = st.sql;
    return true;
}

bool TF_BBSJ::save()
{
    const QString name = DBEdit2->text().trimmed();
    const QString refused = CheckReportName(name);
    if (!refused.isEmpty()) {
        Msg::showMessage(refused);
        DBEdit2->setFocus();
        return false;
    }
    // The copy is taken before BuildReportSql changes the field list and SQL, so a failed store
    // puts all of them back.
    const ReportDefinition before = m_def;
    if (!BuildReportSql())
        return false;
    m_def.bbmc = name;
    m_def.bbms = DBMemo1->toPlainText();
    m_def.bblxbh = DBEdit3->text();
    // The template path comes from the name, so renaming a report also changes its path.
    m_def.bblj = ReportTemplatePath(name);
    try {
        // The exception is passed on to the caller; the 确定 button runs save through Msg::guard.
        ReportDefinitions::save(DM->mainConnect, m_def);
    } catch (...) {
        m_def = before; // what the operator ticked stays on screen
        throw;
    }
    // The read-only field list, path and SQL are refreshed from m_def only after a successful
    // store.
    DBEdit4->setText(m_def.jdm);
    DBEdit1->setText(m_def.bblj);
    DBMemo2->setPlainText(m_def.bbsql);
    return true;
}
