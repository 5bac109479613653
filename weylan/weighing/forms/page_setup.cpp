/*
 * Builds the page setup dialog in code: a pair of check boxes (shown and 重点) for each field group,
 * a font size spin box, six spare-name edits, and the confirm and cancel buttons. FormCreate fills
 * these from the stored setup and keeps the result as m_before. SaveClick gathers the current
 * choice, checks the spare names against m_before, saves, and on full success makes the saved
 * choice the new baseline. Both do nothing when DM does not exist.
 */
#include "weylan/weighing/forms/page_setup.h"

#include "platform/base/msg.h"
#include "platform/ui/entertotab.h"
#include "weylan/core/unitdm.h"
#include "weylan/weighing/layout/pagesetup.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

Tfmpage_setup::Tfmpage_setup(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("fmpage_setup"));
    setWindowTitle(QStringLiteral("页面设置"));
    auto* outer = new QVBoxLayout(this);
    auto* groups = new QGroupBox(QStringLiteral("显示字段"), this);
    auto* grid = new QGridLayout(groups);
    int row = 0;
    for (const Layout::FieldGroup& g : Layout::fieldGroups()) {
        auto* show = new QCheckBox(g.caption, groups);
        show->setObjectName(g.showBox);
        auto* key = new QCheckBox(QStringLiteral("重点"), groups);
        key->setObjectName(g.keyBox);
        // Nine groups fill each pair of columns: the tenth group (row 9) lands at grid row 0 in
        // columns 2 and 3.
        const int col = (row / 9) * 2;
        grid->addWidget(show, row % 9, col);
        grid->addWidget(key, row % 9, col + 1);
        m_show << show;
        // The goods and customer boxes are kept by object name so that FormCreate can give them
        // their stored captions.
        if (g.showBox == QLatin1String("chk_wz"))
            m_goods = show;
        else if (g.showBox == QLatin1String("chk_kh"))
            m_customer = show;
        // m_show and m_key grow in the same order, so index i names the same group in both;
        // choice() relies on this.
        m_key << key;
        ++row;
    }
    outer->addWidget(groups);
    auto* sizeRow = new QHBoxLayout;
    sizeRow->addWidget(new QLabel(QStringLiteral("页面字体："), this));
    m_size = new QSpinBox(this);
    m_size->setObjectName(QStringLiteral("sp_zt"));
    // Sizes run from 8 to 15; the value stays 12 until FormCreate reads a stored size.
    m_size->setRange(8, 15);
    m_size->setValue(12);
    sizeRow->addWidget(m_size);
    m_sizeNote = new QLabel(this);
    m_sizeNote->setObjectName(QStringLiteral("lb_ztnote"));
    m_sizeNote->hide();
    sizeRow->addWidget(m_sizeNote);
    sizeRow->addStretch(1);
    outer->addLayout(sizeRow);
    auto* names = new QGroupBox(QStringLiteral("备用键字段命名"), this);
    auto* ng = new QGridLayout(names);
    // Three rows of two label and edit pairs: k=4 gives row (4-1)/2=1 and columns 2 and 3.
    for (int k = 1; k <= 6; ++k) {
        auto* e = new QLineEdit(QStringLiteral("备用%1").arg(k), names);
        e->setObjectName(QStringLiteral("ed%1").arg(k));
        ng->addWidget(new QLabel(QStringLiteral("备用%1：").arg(k), names), (k - 1) / 2, ((k - 1) % 2) * 2);
        ng->addWidget(e, (k - 1) / 2, ((k - 1) % 2) * 2 + 1);
        m_names << e;
    }
    outer->addWidget(names);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* ok = new QPushButton(QStringLiteral("确认"), this);
    ok->setObjectName(QStringLiteral("bt_qr"));
    // Neither button is auto-default, so Enter in the dialog does not press one.
    ok->setAutoDefault(false);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("bt_qx"));
    cancel->setAutoDefault(false);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    outer->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, [this] { Msg::guard([this] { SaveClick(); }); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    InstallEnterToTab(this);
    // Runs after every control exists, so the loaded values have somewhere to land.
    Msg::guard([this] { FormCreate(); });
}

void Tfmpage_setup::FormCreate()
{
    if (!DM)
        return;
    const Layout::PageSetupState s = Layout::loadPageSetup(DM->mainConnect);
    // value(i) gives false for any group the stored state does not cover.
    for (int i = 0; i < m_show.size(); ++i)
        m_show[i]->setChecked(s.shown.value(i));
    for (int k = 0; k < 6; ++k)
        if (s.spareNames[size_t(k)])
            m_names[k]->setText(*s.spareNames[size_t(k)]);
    if (s.goodsCaption && m_goods)
        m_goods->setText(*s.goodsCaption);
    if (s.customerCaption && m_customer)
        m_customer->setText(*s.customerCaption);
    // the size the shown groups have; sizes the field cannot show, or several, are named beside it
    // and stay as they are unless the size is changed
    bool whole = false;
    // Stored ["12"] sets 12 and shows no note. ["20"] is out of range, so 12 stays and the note
    // shows. ["10","14"] sets 10 and still shows the note, because there are several sizes.
    const int size = s.fontSizes.value(0).toInt(&whole);
    if (whole && size >= m_size->minimum() && size <= m_size->maximum())
        m_size->setValue(size);
    if (s.fontSizes.size() > 1 || (!s.fontSizes.isEmpty() && m_size->value() != size)) {
        m_sizeNote->setText(QStringLiteral("现用字号：") + s.fontSizes.join(QStringLiteral("、")) + QStringLiteral("（不改字号则各自不变）"));
        m_sizeNote->show();
    }
    // Taken after loading, so the first save compares against what the page showed when it opened.
    m_before = choice();
}

Layout::PageSetupChoice Tfmpage_setup::choice() const
{
    Layout::PageSetupChoice c;
    for (int i = 0; i < m_show.size(); ++i) {
        c.show << m_show[i]->isChecked();
        c.key << m_key[i]->isChecked();
    }
    // The size is written as the spin box's number in text, for example "12".
    c.fontSize = QString::number(m_size->value());
    for (int k = 0; k < 6; ++k)
        c.spareNames[size_t(k)] = m_names[k]->text();
    return c;
}

void Tfmpage_setup::SaveClick()
{
    if (!DM)
        return;
    const Layout::PageSetupChoice c = choice();
    // A spare-name problem stops the save before anything is written, and the dialog stays open.
    if (const QString problem = Layout::spareNameProblem(DM->mainConnect, c, m_before); !problem.isEmpty()) {
        Msg::box(QStringLiteral("提示"), problem, Msg::Ok, Msg::Icon::Warning);
        return;
    }
    // Each failure becomes one line of the error box; m_before is left unchanged, so a retry
    // compares against the older baseline.
    const QStringList failures = Layout::savePageSetup(DM->mainConnect, Layout::iniPath(), c, m_before);
    if (failures.isEmpty()) {
        // The saved choice becomes the baseline for the next save.
        m_before = c;
        Msg::showMessage(QStringLiteral("保存成功!"));
    } else {
        Msg::box(Msg::applicationTitle(), QStringLiteral("页面设置未能全部保存：\n") + failures.join(QLatin1Char('\n')), Msg::Ok,
                 Msg::Icon::Error);
    }
}
