/*
 * Lets the operator edit the simple setup of two scales: each scale's serial port and indicator
 * model, and whether the second scale is used. The baud rates are shown, taken from the station's
 * port blocks. The constructor builds the controls, load fills them on the first show, current
 * reads them back, and confirm writes them through SimpleSetup::save. m_shown holds the setup the
 * dialog started from, and each successful save replaces it. The cancel button only rejects, so
 * nothing is written.
 */
#include "weylan/weighing/forms/comsetupfrm_easy.h"

#include "platform/base/msg.h"
#include "platform/serial/portnames.h"
#include "platform/ui/named.h"
#include "weylan/core/dmpas.h"
#include "weylan/core/mdpublic.h"
#include "weylan/weighing/simplesetup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QStringList baudRates()
{
    QStringList out;
    for (int r : {110, 300, 600, 1200, 2400, 4800, 9600, 14400, 19200, 38400, 56000, 57600, 115200, 128000, 256000,
                  460800, 921600})
        out << QString::number(r);
    return out;
}
}

Tcomsetupfrm_easy::Tcomsetupfrm_easy(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("comsetupfrm_easy"));
    setWindowTitle(QStringLiteral("串口通迅设置（简单）"));
    const QStringList ports = SerialPortNames();
    cbPort1 = Ui::editableList(this, "cbPort1", ports);
    cbPort2 = Ui::editableList(this, "cbPort2", ports);
    cbBaud1 = Ui::editableList(this, "cbBaud1", baudRates());
    cbBaud2 = Ui::editableList(this, "cbBaud2", baudRates());
    cbModel1 = Ui::editableList(this, "cbModel1", IndicatorPresets::simpleModels());
    cbModel2 = Ui::editableList(this, "cbModel2", IndicatorPresets::simpleModels());
    chkMain = Ui::named<QCheckBox>(this, "chkMain", QStringLiteral("显示主窗口"));
    chkSecond = Ui::named<QCheckBox>(this, "chkSecond", QStringLiteral("显示副窗口"));
    btnOk = Ui::button(this, "btnOk", QStringLiteral("确认"));
    btnCancel = Ui::button(this, "btnCancel", QStringLiteral("取消"));
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("主设备:")), 0, 0);
    grid->addWidget(cbPort1, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("波特率设置:")), 0, 2);
    grid->addWidget(cbBaud1, 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("议表类型:")), 0, 4);
    grid->addWidget(cbModel1, 0, 5);
    grid->addWidget(chkMain, 0, 6);
    grid->addWidget(new QLabel(QStringLiteral("副设备:")), 1, 0);
    grid->addWidget(cbPort2, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("波特率设置:")), 1, 2);
    grid->addWidget(cbBaud2, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("议表类型:")), 1, 4);
    grid->addWidget(cbModel2, 1, 5);
    grid->addWidget(chkSecond, 1, 6);
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(grid);
    lay->addWidget(new QLabel(QStringLiteral("注：主,副设备的串口号不能相同")));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton* b : {btnOk, btnCancel}) {
        // With auto-default off and no default button set, pressing Enter while typing in a combo
        // does not click 确认 or 取消.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    lay->addLayout(buttons);
    // The click never closes the dialog, whatever confirm returns, so the operator can correct a
    // refused save and press again.
    connect(btnOk, &QPushButton::clicked, this, [this] { Msg::guard([this] { confirm(); }); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(715, 208);
}

void Tcomsetupfrm_easy::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // The flag is set before load runs, so showing the dialog again after hiding it keeps the
    // operator's edits instead of reloading them.
    if (!m_loaded) {
        m_loaded = true;
        Msg::guard([this] { load(); });
    }
}

void Tcomsetupfrm_easy::load()
{
    bool typeFound = false;
    const SimpleSetup s = SimpleSetup::read(&typeFound);
    cbPort1->setEditText(s.port1);
    cbPort2->setEditText(s.port2);
    // The baud shown is the Protocl text of the port block before its first comma, so "9600,N,8,1"
    // shows as 9600.
    cbBaud1->setEditText(StationConfig.Ports[1].Protocl.section(QLatin1Char(','), 0, 0));
    cbBaud2->setEditText(StationConfig.Ports[2].Protocl.section(QLatin1Char(','), 0, 0));
    cbModel1->setEditText(s.model1);
    cbModel2->setEditText(s.model2);
    chkMain->setChecked(true);
    // opening the screen never changes the running mode: only 确认 does
    const bool two = typeFound ? s.use2 : ScaleMode == QLatin1String("2");
    chkSecond->setChecked(two);
    // The baseline is taken after every control is filled, so pressing 确认 without edits hands save
    // a setup equal to the one it compares against.
    m_shown = current();
    if (!typeFound)
        Msg::box(QStringLiteral("提示"),
                 QStringLiteral("ConfigFile.ini 中没有单秤/双秤的设置（[DB] type），当前仍按") + (two ? QStringLiteral("双秤") : QStringLiteral("单秤"))
                     + QStringLiteral("方式称重；按“确认”保存。"),
                 Msg::Ok, Msg::Icon::Information);
}

SimpleSetup Tcomsetupfrm_easy::current() const
{
    SimpleSetup s;
    s.port1 = cbPort1->currentText();
    s.port2 = cbPort2->currentText();
    s.model1 = cbModel1->currentText();
    s.model2 = cbModel2->currentText();
    s.use1 = chkMain->isChecked();
    s.use2 = chkSecond->isChecked();
    return s;
}

bool Tcomsetupfrm_easy::confirm()
{
    const SimpleSetup s = current();
    // Before load has run there is no baseline, and save gets nullptr instead of a
    // default-constructed setup.
    const QString error = s.save(m_loaded ? &m_shown : nullptr);
    if (!error.isEmpty()) {
        Msg::box(QStringLiteral("提示"), QStringLiteral("参数没有保存：") + error, Msg::Ok, Msg::Icon::Warning);
        return false;
    }
    // After a successful save, the saved setup becomes the baseline for the next 确认.
    m_shown = s;
    Msg::box(QStringLiteral("提示"), QStringLiteral("参数保存成功!"), Msg::Ok);
    return true;
}
