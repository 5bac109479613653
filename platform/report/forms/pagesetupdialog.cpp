/*
 * Edits a copy of a report's page setup, whose sizes and margins are integers in tenths of a
 * millimetre, through spin boxes that show millimetres with one decimal. The constructor fills
 * every box from the given setup; paperChosen then overwrites width and height for a paper name
 * with a known size and locks them, so they stay editable only when the name has no known size.
 * setup() converts the boxes back and keeps the copy's other fields.
 */
#include "platform/report/forms/pagesetupdialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QPushButton>

using Report::PageSetup;

PageSetupDialog::PageSetupDialog(const PageSetup& setup, QWidget* parent) : QDialog(parent), m_setup(setup)
{
    setWindowTitle(QStringLiteral("页面设置"));
    auto* form = new QFormLayout(this);
    m_paper = new QComboBox(this);
    m_paper->setObjectName(QStringLiteral("paper"));
    m_paper->addItems(PageSetup::paperNames());
    // A paper name missing from the list falls back to the "Custom" entry.
    m_paper->setCurrentText(PageSetup::paperNames().contains(setup.paperName) ? setup.paperName : QStringLiteral("Custom"));
    m_orientation = new QComboBox(this);
    m_orientation->setObjectName(QStringLiteral("orientation"));
    m_orientation->addItems({QStringLiteral("纵向"), QStringLiteral("横向")});
    m_orientation->setCurrentIndex(setup.orientation == Report::Orientation::Landscape ? 1 : 0);
    m_width = mmBox(QStringLiteral("paperWidth"), setup.width, 10);
    m_height = mmBox(QStringLiteral("paperHeight"), setup.height, 10);
    m_left = mmBox(QStringLiteral("marginLeft"), setup.marginLeft, 0);
    m_top = mmBox(QStringLiteral("marginTop"), setup.marginTop, 0);
    m_right = mmBox(QStringLiteral("marginRight"), setup.marginRight, 0);
    m_bottom = mmBox(QStringLiteral("marginBottom"), setup.marginBottom, 0);
    form->addRow(QStringLiteral("纸张"), m_paper);
    form->addRow(QStringLiteral("宽度 (毫米)"), m_width);
    form->addRow(QStringLiteral("高度 (毫米)"), m_height);
    form->addRow(QStringLiteral("方向"), m_orientation);
    form->addRow(QStringLiteral("左边距"), m_left);
    form->addRow(QStringLiteral("上边距"), m_top);
    form->addRow(QStringLiteral("右边距"), m_right);
    form->addRow(QStringLiteral("下边距"), m_bottom);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Connected only after the width and height boxes exist, because paperChosen writes to them.
    // The paper text set above emitted nothing, so paperChosen is called by hand next to bring the
    // boxes in line with the starting paper.
    connect(m_paper, &QComboBox::currentTextChanged, this, &PageSetupDialog::paperChosen);
    paperChosen();
}

QDoubleSpinBox* PageSetupDialog::mmBox(const QString& name, int units, double min)
{
    auto* box = new QDoubleSpinBox(this);
    box->setObjectName(name);
    box->setDecimals(1);
    box->setRange(min, 2000);
    // Units become millimetres, so 2100 shows as 210.0; the allowed range runs from min to 2000
    // mm.
    box->setValue(units / 10.0);
    return box;
}

void PageSetupDialog::paperChosen()
{
    int w = 0, h = 0;
    const bool known = PageSetup::paperSize(m_paper->currentText(), &w, &h);
    if (known) {
        m_width->setValue(w / 10.0);
        m_height->setValue(h / 10.0);
    }
    m_width->setEnabled(!known);
    m_height->setEnabled(!known);
}

PageSetup PageSetupDialog::setup() const
{
    // Starts from the stored copy, so fields this dialog does not show keep their values.
    PageSetup s = m_setup;
    s.paperName = m_paper->currentText();
    // Back to tenths of a millimetre, rounded: 210.5 mm gives 2105.
    s.width = qRound(m_width->value() * 10);
    s.height = qRound(m_height->value() * 10);
    s.orientation = m_orientation->currentIndex() == 1 ? Report::Orientation::Landscape : Report::Orientation::Portrait;
    s.marginLeft = qRound(m_left->value() * 10);
    s.marginTop = qRound(m_top->value() * 10);
    s.marginRight = qRound(m_right->value() * 10);
    s.marginBottom = qRound(m_bottom->value() * 10);
    return s;
}
