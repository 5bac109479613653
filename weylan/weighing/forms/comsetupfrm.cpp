/*
 * A detailed port-setup dialog: it builds one tab per port block, fills the tabs from
 * StationConfig and ConfigFile.ini through DetailedSetup, and keeps m_loaded as the baseline that
 * each save compares against. screen() gathers every tab over m_loaded, and StopBtnClick hands it
 * to DetailedSetup::Save with the visible tabs, then moves the baseline and refreshes the red
 * notes. Each test button saves first and then opens or stops its port through the ComSetupPorts
 * object. That object's signals route readings, card numbers, replies and raw lines back into the
 * tab's controls. Ports are stopped on close, on the close-all button and in the destructor.
 */
#include "weylan/weighing/forms/comsetupfrm.h"

#include "platform/base/apppaths.h"
#include "platform/base/msg.h"
#include "platform/ini/inifile.h"
#include "platform/serial/portnames.h"
#include "platform/ui/named.h"
#include "weylan/core/dmpas.h"
#include "weylan/core/mdpublic.h"
#include "weylan/core/unitdm.h"
#include "weylan/lane/controlbox.h"
#include "weylan/weighing/forms/comsetupports.h"
#include "weylan/weighing/simplesetup.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QButtonGroup>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
// A test button's text doubles as its port's state: testClick treats any text other than kReceive
// as an open port and stops it.
const QString kReceive = QStringLiteral("接收");
// Shown on a test button after its port opened; ToolButton5Click and a stop in testClick put
// kReceive back.
const QString kStop = QStringLiteral("停止");
// addLines clears a memo entirely once it holds more than this many blocks (e.g. 101), then
// appends, so a long test cannot grow a memo without bound.
constexpr int kMemoLines = 100;

// The decimal texts of `values` in the given order, used as the entries of the baud and data-bit
// lists.
QStringList numbers(std::initializer_list<int> values)
{
    QStringList out;
    for (int v : values)
        out << QString::number(v);
    return out;
}

// An editable list showing `text`: the entry that matches it without regard to case, else no
// entry chosen and the text as it is.
void selectMatch(QComboBox* c, const QString& text)
{
    // Empty text always gives index -1, so an empty stored value selects nothing; MatchFixedString
    // ignores case, so "even" selects "Even".
    const int i = text.isEmpty() ? -1 : c->findText(text, Qt::MatchFixedString);
    c->setCurrentIndex(i);
    // A value that matches no entry, e.g. "3" for stop bits, stays as edit text with index -1,
    // which is what noteStoredValues flags as not in the list.
    if (i < 0)
        c->setEditText(text);
}

// One of two radios of a group checked (`which` 0 or 1), or neither for any other value.
void checkOne(QRadioButton* first, QRadioButton* second, int which)
{
    if (which == 0 || which == 1) {
        (which == 0 ? first : second)->setChecked(true);
        return;
    }
    // Auto-exclusive radios cannot be unchecked while exclusive, so exclusivity is dropped for the
    // uncheck and restored after, leaving both unchecked for a StoreFormat such as 2.
    for (QRadioButton* r : {first, second}) {
        r->setAutoExclusive(false);
        r->setChecked(false);
        r->setAutoExclusive(true);
    }
}

// The entries of a list joined with 、, used to name the allowed values in a note.
QString listText(const QComboBox* c)
{
    QStringList entries;
    for (int i = 0; i < c->count(); ++i)
        entries << c->itemText(i);
    return entries.join(QStringLiteral("、"));
}

// A named edit capped at 90 pixels, used for every receive-format field and for the hidden fields.
QLineEdit* field(QWidget* parent, const char* name)
{
    auto* e = Ui::edit(parent, name);
    e->setMaximumWidth(90);
    return e;
}
}

// Order matters: every tab must be built before the connections, because testButton, BitBtn4,
// cb_ybmc and the others are only set by buildTab; fill runs last, once all controls exist.
Tcomsetupfrm::Tcomsetupfrm(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("comsetupfrm"));
    setWindowTitle(QStringLiteral("通迅端口设置（详细）"));
    // Parented to the dialog, so Qt deletes it with the dialog's children; the destructor still
    // stops it first.
    m_ports = new ComSetupPorts(StationConfig, {}, this);

    ComboBox1 = Ui::named<QComboBox>(this, "ComboBox1");
    // The preset files ForwardBtnClick reads the chosen one from.
    ComboBox1->addItems(IndicatorPresets::detailedFiles());
    ForwardBtn = Ui::button(this, "ForwardBtn", QStringLiteral("确定"));
    StopBtn = Ui::button(this, "StopBtn", QStringLiteral("保存仪表参数"));
    ToolButton5 = Ui::button(this, "ToolButton5", QStringLiteral("关闭所有串口"));
    ToolButton4 = Ui::button(this, "ToolButton4", QStringLiteral("退出"));
    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("请选择仪表参数：")));
    bar->addWidget(ComboBox1, 1);
    // With auto-default off, Enter in an edit does not press the first tool-bar button (e.g. a
    // save) in this dialog.
    for (QPushButton* b : {ForwardBtn, StopBtn, ToolButton5, ToolButton4}) {
        b->setAutoDefault(false);
        bar->addWidget(b);
    }

    PageControl1 = Ui::named<QTabWidget>(this, "PageControl1");
    // Tab n lives in slot n of the 7-slot arrays (slot 0 unused) and at PageControl1 index n-1,
    // which visibleTabs and setTabVisible rely on.
    for (int n = 1; n <= DetailedSetup::kTabs; ++n)
        m_tabs[size_t(n)] = buildTab(n);

    auto* lay = new QVBoxLayout(this);
    lay->addLayout(bar);
    lay->addWidget(PageControl1, 1);

    connect(ForwardBtn, &QPushButton::clicked, this, [this] { Msg::guard([this] { ForwardBtnClick(); }); });
    connect(StopBtn, &QPushButton::clicked, this, [this] { Msg::guard([this] { StopBtnClick(); }); });
    connect(ToolButton5, &QPushButton::clicked, this, [this] { Msg::guard([this] { ToolButton5Click(); }); });
    // Exit only rejects; closeEvent is what stops the ports when the dialog closes.
    connect(ToolButton4, &QPushButton::clicked, this, &QDialog::reject);
    // Each of the six test buttons passes its own tab number, captured by value, to testClick.
    for (int n : {1, 2, 3, 4, 5, 6})
        connect(testButton(n), &QPushButton::clicked, this, [this, n] { Msg::guard([this, n] { testClick(n); }); });
    // The numbers passed are the tab numbers: cards come from tabs 3 and 4, commands go to tabs 5
    // and 6.
    connect(BitBtn4, &QPushButton::clicked, this, [this] { Msg::guard([this] { registerCards(3); }); });
    connect(BitBtn5, &QPushButton::clicked, this, [this] { Msg::guard([this] { registerCards(4); }); });
    connect(bt_lg, &QPushButton::clicked, this, [this] { Msg::guard([this] { commandClick(5); }); });
    connect(bt_lg2, &QPushButton::clicked, this, [this] { Msg::guard([this] { commandClick(6); }); });
    // a name list selects the same place in its number list
    connect(cb_ybmc, &QComboBox::currentIndexChanged, cb_ybbh, &QComboBox::setCurrentIndex);
    // fill blocks the name list's signals while it repopulates, so this link only follows the
    // operator's choices.
    connect(cb_ybmc2, &QComboBox::currentIndexChanged, cb_ybbh2, &QComboBox::setCurrentIndex);

    // monitor returns nullptr for a port outside 1 to 6, and addLines ignores a null memo.
    connect(m_ports, &ComSetupPorts::monitor, this, [this](int port, const QStringList& lines) { addLines(monitor(port), lines); });
    // Port 1's reading goes to Edit14; any other port's goes to Edit13.
    connect(m_ports, &ComSetupPorts::reading, this, [this](int port, const QString& value) {
        (port == 1 ? Edit14 : Edit13)->setText(value);
    });
    // Port 3's card goes to lstdevno, any other to lstdevno2; each new number is inserted at the
    // top.
    connect(m_ports, &ComSetupPorts::card, this, [this](int port, const QString& number) {
        (port == 3 ? lstdevno : lstdevno2)->insertItem(0, number);
    });
    // The byte line always, then the text line only if it is not empty; port 5 goes to
    // R5ichEdit41, any other to R6ichEdit41.
    connect(m_ports, &ComSetupPorts::reply, this, [this](int port, const QString& bytes, const QString& text) {
        QStringList lines{bytes};
        if (!text.isEmpty())
            lines << text;
        addLines(port == 5 ? R5ichEdit41 : R6ichEdit41, lines);
    });

    resize(900, 560);
    // dmFrm loads its port configuration first when it exists; then fill reads the controls'
    // values. Both run under one guard.
    Msg::guard([this] {
        if (dmFrm)
            dmFrm->LoadPortConfig();
        fill();
    });
}

Tcomsetupfrm::~Tcomsetupfrm()
{
    // Ports are stopped before the children go, so no port is left open once the dialog is
    // destroyed.
    m_ports->stopAll();
    // the ports go with the form's children: nothing they still say reaches the controls
    m_ports->disconnect(this);
}

// Builds tab n (1 to 6) and adds it to PageControl1; it also assigns the tab's members, which the
// rest of the dialog uses directly. Tabs 1 to 4 get the receive-format groups; tabs 5 and 6 get
// only the port settings, the note and the command test.
QWidget* Tcomsetupfrm::buildTab(int n)
{
    // Index 0 is empty so the caption is looked up by n directly.
    static const char* const kCaptions[] = {"",       "秤或仪表1参数设置", "秤或仪表2参数设置", "读卡器1",
                                            "读卡器2", "控制箱1",           "控制箱2"};
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheet%1").arg(n));
    PageControl1->addTab(page, QString::fromUtf8(kCaptions[n]));
    // The tab number as text makes names such as "cbPort3", "rbAscii3" or "lblStored3".
    const QByteArray suffix = QByteArray::number(n);

    // 通讯设置
    auto* line = new QGroupBox(QStringLiteral("通讯设置"), page);
    auto* lf = new QFormLayout(line);
    // The port list is editable, so a stored port missing from SerialPortNames still shows as
    // typed text.
    cbPort[size_t(n)] = Ui::editableList(page, QByteArray("cbPort" + suffix).constData(), SerialPortNames());
    cbBaud[size_t(n)] = Ui::editableList(page, QByteArray("cbBaud" + suffix).constData(),
                                         numbers({110, 300, 600, 1200, 2400, 4800, 9600, 14400, 19200, 38400, 56000, 57600,
                                                  115200, 128000, 230400, 256000, 460800, 921600}));
    cbDataBits[size_t(n)] = Ui::editableList(page, QByteArray("cbDataBits" + suffix).constData(), numbers({5, 6, 7, 8}));
    cbParity[size_t(n)] = Ui::editableList(page, QByteArray("cbParity" + suffix).constData(),
                                           {QStringLiteral("None"), QStringLiteral("Odd"), QStringLiteral("Even"),
                                            QStringLiteral("Mark"), QStringLiteral("Space")});
    cbStopBits[size_t(n)] = Ui::editableList(page, QByteArray("cbStopBits" + suffix).constData(),
                                             {QStringLiteral("1"), QStringLiteral("1.5"), QStringLiteral("2")});
    lf->addRow(QStringLiteral("端口:"), cbPort[size_t(n)]);
    lf->addRow(QStringLiteral("波特率:"), cbBaud[size_t(n)]);
    lf->addRow(QStringLiteral("数据位:"), cbDataBits[size_t(n)]);
    lf->addRow(QStringLiteral("校验位:"), cbParity[size_t(n)]);
    lf->addRow(QStringLiteral("停止位:"), cbStopBits[size_t(n)]);

    auto* left = new QVBoxLayout;
    left->addWidget(line);
    auto* right = new QVBoxLayout;
    auto* grid = new QHBoxLayout(page);
    grid->addLayout(left);
    grid->addLayout(right, 1);

    // Only these tabs have format controls, which is why showPanel, panel and noteStoredValues
    // stop at n > 4 and the radio arrays have 5 slots.
    if (n <= 4) {
        auto* frame = new QGroupBox(QStringLiteral("接收数据格式设置"), page);
        auto* ff = new QFormLayout(frame);
        if (n == 1) {
            Edit4 = field(page, "Edit4");
            Edit10 = field(page, "Edit10");
            Edit11 = field(page, "Edit11");
            Edit12 = field(page, "Edit12");
            Edit21 = field(page, "Edit21");
            ff->addRow(QStringLiteral("缓冲区字符下限数:"), Edit4);
            ff->addRow(QStringLiteral("起始标记ASCII码:"), Edit10);
            ff->addRow(QStringLiteral("中间无效字符数:"), Edit11);
            ff->addRow(QStringLiteral("有效字符数:"), Edit12);
            ff->addRow(QStringLiteral("内部读数时间间隔:"), Edit21);
        } else if (n == 2) {
            Edit6 = field(page, "Edit6");
            Edit7 = field(page, "Edit7");
            Edit8 = field(page, "Edit8");
            Edit9 = field(page, "Edit9");
            Edit15 = field(page, "Edit15");
            ff->addRow(QStringLiteral("缓冲区字符下限数:"), Edit6);
            ff->addRow(QStringLiteral("起始标记ASCII码:"), Edit7);
            ff->addRow(QStringLiteral("中间无效字符数:"), Edit8);
            ff->addRow(QStringLiteral("有效字符数:"), Edit9);
            ff->addRow(QStringLiteral("内部读数时间间隔:"), Edit15);
        } else if (n == 3) {
            E3dit6 = field(page, "E3dit6");
            E3dit9 = field(page, "E3dit9");
            E3dit7 = field(page, "E3dit7");
            E3dit8 = field(page, "E3dit8");
            // These two hidden edits are never added to the form, yet showPanel writes StartTag
            // and SpaceNumber into them and panel reads them back, so tab 3 keeps those values
            // through a save.
            E3dit7->hide();
            E3dit8->hide();
            ff->addRow(QStringLiteral("缓冲区字符下限数:"), E3dit6);
            ff->addRow(QStringLiteral("有效字符数:"), E3dit9);
        } else {
            // Tab 4 has no start-tag or spacing edits; panel keeps those two values from m_loaded.
            E4dit6 = field(page, "E4dit6");
            E4dit9 = field(page, "E4dit9");
            ff->addRow(QStringLiteral("缓冲区字符下限数:"), E4dit6);
            ff->addRow(QStringLiteral("有效字符数:"), E4dit9);
        }
        auto* format = new QGroupBox(QStringLiteral("有效字符存储格式"), page);
        auto* fl = new QHBoxLayout(format);
        rbAscii[size_t(n)] = Ui::named<QRadioButton>(format, QByteArray("rbAscii" + suffix).constData(), QStringLiteral("ASCII码"));
        rbBcd[size_t(n)] = Ui::named<QRadioButton>(format, QByteArray("rbBcd" + suffix).constData(), QStringLiteral("BCD码"));
        fl->addWidget(rbAscii[size_t(n)]);
        fl->addWidget(rbBcd[size_t(n)]);
        auto* order = new QGroupBox(QStringLiteral("字符顺序"), page);
        auto* ol = new QHBoxLayout(order);
        rbForward[size_t(n)] = Ui::named<QRadioButton>(order, QByteArray("rbForward" + suffix).constData(), QStringLiteral("正序"));
        rbReverse[size_t(n)] = Ui::named<QRadioButton>(order, QByteArray("rbReverse" + suffix).constData(), QStringLiteral("反序"));
        ol->addWidget(rbForward[size_t(n)]);
        ol->addWidget(rbReverse[size_t(n)]);
        left->addWidget(frame);
        left->addWidget(format);
        left->addWidget(order);
    }
    // Red note below the settings, hidden until noteStoredValues finds a value the controls cannot
    // hold.
    auto* note = Ui::named<QLabel>(page, QByteArray("lblStored" + suffix).constData());
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("color: #b00000"));
    note->hide();
    lblStored[size_t(n)] = note;
    left->addWidget(note);
    left->addStretch(1);

    // Read-only memos that only the port signals and commandClick write to.
    auto memo = [page](const char* name) {
        auto* m = Ui::named<QPlainTextEdit>(page, name);
        m->setReadOnly(true);
        return m;
    };
    auto* test = new QHBoxLayout;
    right->addLayout(test);
    QPushButton* button = nullptr;
    switch (n) {
    case 1:
    case 2: {
        // Tabs 1 and 2: a receive button, the value read and a memo of the raw lines.
        button = Ui::button(page, n == 1 ? "BitBtn1" : "BitBtn2", kReceive);
        QLineEdit* value = Ui::edit(page, n == 1 ? "Edit14" : "Edit13");
        value->setReadOnly(true);
        (n == 1 ? Edit14 : Edit13) = value;
        (n == 1 ? BitBtn1 : BitBtn2) = button;
        QPlainTextEdit* m = memo(n == 1 ? "IncomingRichEdit" : "RichEdit2");
        (n == 1 ? IncomingRichEdit : RichEdit2) = m;
        test->addWidget(button);
        test->addWidget(new QLabel(QStringLiteral("数值：")));
        test->addWidget(value);
        right->addWidget(m, 1);
        if (n == 1) {
            // hidden controls the save still reads
            Edit3 = field(page, "Edit3");
            Edit18 = field(page, "Edit18");
            Edit19 = field(page, "Edit19");
            cb_ybbh = Ui::named<QComboBox>(page, "cb_ybbh");
            cb_ybmc = Ui::named<QComboBox>(page, "cb_ybmc");
            for (QWidget* w : std::initializer_list<QWidget*>{Edit3, Edit18, Edit19, cb_ybbh, cb_ybmc})
                w->hide();
        } else {
            Edit5 = field(page, "Edit5");
            Edit16 = field(page, "Edit16");
            Edit17 = field(page, "Edit17");
            cb_ybbh2 = Ui::named<QComboBox>(page, "cb_ybbh2");
            cb_ybmc2 = Ui::named<QComboBox>(page, "cb_ybmc2");
            for (QWidget* w : std::initializer_list<QWidget*>{Edit5, Edit16, Edit17, cb_ybbh2, cb_ybmc2})
                w->hide();
        }
        break;
    }
    case 3:
    case 4: {
        button = Ui::button(page, n == 3 ? "BitBtn3" : "BitBtn6", kReceive);
        (n == 3 ? BitBtn3 : BitBtn6) = button;
        QPlainTextEdit* m = memo(n == 3 ? "RichEdit4" : "R4ichEdit4");
        (n == 3 ? RichEdit4 : R4ichEdit4) = m;
        // Card numbers read on this tab collect here; registerCards sends them all to the
        // database.
        auto* list = Ui::named<QListWidget>(page, n == 3 ? "lstdevno" : "lstdevno2");
        (n == 3 ? lstdevno : lstdevno2) = list;
        QPushButton* store = Ui::button(page, n == 3 ? "BitBtn4" : "BitBtn5", QStringLiteral("将卡号导入到数据库中"));
        (n == 3 ? BitBtn4 : BitBtn5) = store;
        test->addWidget(button);
        test->addStretch(1);
        auto* row = new QHBoxLayout;
        row->addWidget(m, 2);
        auto* cards = new QVBoxLayout;
        cards->addWidget(list, 1);
        cards->addWidget(store);
        row->addLayout(cards, 1);
        right->addLayout(row, 1);
        break;
    }
    default: {
        button = Ui::button(page, n == 5 ? "BitBtn8" : "BitBtn10", kReceive);
        (n == 5 ? BitBtn8 : BitBtn10) = button;
        // The commands come from ControlBox::commands by their setup names; commandClick sends the
        // chosen name's text.
        auto* commands = Ui::named<QComboBox>(page, n == 5 ? "cmb_zl" : "cmb_zl2");
        for (ControlBox::Command c : ControlBox::commands())
            commands->addItem(ControlBox::setupName(c));
        (n == 5 ? cmb_zl : cmb_zl2) = commands;
        QPushButton* run = Ui::button(page, n == 5 ? "bt_lg" : "bt_lg2", QStringLiteral("执行指令"));
        (n == 5 ? bt_lg : bt_lg2) = run;
        QPlainTextEdit* sent = memo(n == 5 ? "R5ichEdit4" : "R6ichEdit4");
        QPlainTextEdit* replies = memo(n == 5 ? "R5ichEdit41" : "R6ichEdit41");
        (n == 5 ? R5ichEdit4 : R6ichEdit4) = sent;
        (n == 5 ? R5ichEdit41 : R6ichEdit41) = replies;
        test->addWidget(button);
        test->addWidget(commands, 1);
        test->addWidget(run);
        right->addWidget(new QLabel(QStringLiteral("发送：")));
        right->addWidget(sent, 1);
        right->addWidget(new QLabel(QStringLiteral("回送：")));
        right->addWidget(replies, 1);
        break;
    }
    }
    // Each switch branch sets `button` (default covers 5 and 6), so this never sees nullptr for n
    // 1 to 6.
    button->setAutoDefault(false);
    return page;
}

// Port and baud are set as plain edit text, so any stored value shows as is; parity, data bits and
// stop bits go through selectMatch so a value outside their lists can be noted.
void Tcomsetupfrm::showPanel(int n, const ScalePorts::PortPanel& p)
{
    cbPort[size_t(n)]->setEditText(p.Port);
    cbBaud[size_t(n)]->setEditText(p.Baud);
    selectMatch(cbParity[size_t(n)], p.Parity);
    selectMatch(cbDataBits[size_t(n)], p.DataBits);
    selectMatch(cbStopBits[size_t(n)], p.StopBits);
    if (n > 4)
        return;
    // One row per tab (row 0 unused), with columns for the buffer minimum, start tag, spacing and
    // valid count; a nullptr cell skips that value.
    QLineEdit* const edits[5][4] = {{},
                                    {Edit4, Edit10, Edit11, Edit12},
                                    {Edit6, Edit7, Edit8, Edit9},
                                    {E3dit6, E3dit7, E3dit8, E3dit9},
                                    {E4dit6, nullptr, nullptr, E4dit9}};
    const QString values[4] = {p.ReceiveNumber, p.StartTag, p.SpaceNumber, p.ValidNumber};
    for (int k = 0; k < 4; ++k)
        if (QLineEdit* e = edits[n][k])
            e->setText(values[k]);
    // StoreFormat 0 checks ASCII, 1 checks BCD; any other value leaves both unchecked.
    checkOne(rbAscii[size_t(n)], rbBcd[size_t(n)], p.StoreFormat);
    (p.Serial ? rbForward : rbReverse)[size_t(n)]->setChecked(true);
}

// Starts from the loaded block of tab n, so fields with no control (and tab 4's start tag and
// spacing) keep their loaded values; then the controls' texts overwrite the rest.
ScalePorts::PortPanel Tcomsetupfrm::panel(int n) const
{
    ScalePorts::PortPanel p = m_loaded.tabs[size_t(n)];
    p.Port = cbPort[size_t(n)]->currentText();
    p.Baud = cbBaud[size_t(n)]->currentText();
    p.DataBits = cbDataBits[size_t(n)]->currentText();
    p.Parity = cbParity[size_t(n)]->currentText();
    p.StopBits = cbStopBits[size_t(n)]->currentText();
    if (n > 4)
        return p;
    QLineEdit* const edits[5][4] = {{},
                                    {Edit4, Edit10, Edit11, Edit12},
                                    {Edit6, Edit7, Edit8, Edit9},
                                    {E3dit6, E3dit7, E3dit8, E3dit9},
                                    {E4dit6, nullptr, nullptr, E4dit9}};
    QString* values[4] = {&p.ReceiveNumber, &p.StartTag, &p.SpaceNumber, &p.ValidNumber};
    for (int k = 0; k < 4; ++k)
        if (QLineEdit* e = edits[n][k])
            *values[k] = e->text();
    // neither radio: the stored format is neither of the two and stays
    if (rbAscii[size_t(n)]->isChecked() || rbBcd[size_t(n)]->isChecked())
        p.StoreFormat = rbAscii[size_t(n)]->isChecked() ? 0 : 1;
    // showPanel always checks one order radio, so this is false only when reverse is checked.
    p.Serial = rbForward[size_t(n)]->isChecked();
    return p;
}

// Reads ConfigFile.ini and StationConfig into the screen, shows each tab, fills the hidden fields
// and indicator lists, sets tab 2's visibility, then takes the controls' own reading as the
// baseline.
void Tcomsetupfrm::fill()
{
    const TIniFile stored(AppPaths::file(QStringLiteral("ConfigFile.ini")));
    m_loaded = DetailedSetup::ScreenOf(StationConfig, &stored);
    for (int n = 1; n <= DetailedSetup::kTabs; ++n)
        showPanel(n, m_loaded.tabs[size_t(n)]);
    Edit21->setText(m_loaded.timeOut1);
    Edit15->setText(m_loaded.timeOut2);
    Edit3->setText(m_loaded.readNum1);
    Edit5->setText(m_loaded.readNum2);
    Edit18->setText(m_loaded.inTime);
    Edit19->setText(m_loaded.outTime);
    Edit16->setText(m_loaded.inTime2);
    Edit17->setText(m_loaded.outTime2);
    // the station's indicators; a stored number that is not among them stays chosen
    QList<DetailedSetup::Indicator> indicators;
    // Without DM or a connection the indicator list stays empty and only the stored number is
    // offered.
    if (DM && DbConnected)
        indicators = DetailedSetup::Indicators(DM->mainConnect);
    const auto fillPair = [&](QComboBox* names, QComboBox* numbers, const QString& stored) {
        const DetailedSetup::IndicatorChoice c = DetailedSetup::IndicatorChoiceOf(indicators, stored);
        // Only the names are blocked: their index change would drive the number list through the
        // constructor's link while both lists are half filled; both indexes are set here
        // explicitly.
        const QSignalBlocker b(names);
        numbers->clear();
        names->clear();
        numbers->addItems(c.numbers);
        names->addItems(c.names);
        numbers->setCurrentIndex(c.selected);
        names->setCurrentIndex(c.selected);
    };
    fillPair(cb_ybmc, cb_ybbh, StationConfig.gybbh1);
    fillPair(cb_ybmc2, cb_ybbh2, StationConfig.gybbh2);
    // Index 1 is tab 2, the second scale, hidden while ScaleMode is "1".
    PageControl1->setTabVisible(1, ScaleMode != QLatin1String("1"));
    // The baseline becomes what the controls actually hold, so a later save compares against the
    // shown values and does not write a difference that exists only in how the controls hold a
    // value.
    m_loaded = screen();
    noteStoredValues();
}

void Tcomsetupfrm::noteStoredValues()
{
    const auto outOfRange = [](const QString& caption, const QString& text, int max) {
        return QStringLiteral("%1“%2”超出范围（0-%3）").arg(caption, text).arg(max);
    };
    // For each tab: each checked control's tooltip is set (emptied when fine), non-empty messages
    // collect, and the label shows them one per line or hides.
    for (int n = 1; n <= DetailedSetup::kTabs; ++n) {
        QStringList notes;
        const auto note = [&](QWidget* control, const QString& text) {
            control->setToolTip(text);
            if (!text.isEmpty())
                notes << text;
        };
        const std::pair<const char*, QComboBox*> lists[] = {
            {"数据位", cbDataBits[size_t(n)]}, {"校验位", cbParity[size_t(n)]}, {"停止位", cbStopBits[size_t(n)]}};
        // A list is flagged only when it has text that matches no entry, i.e. index -1 as left by
        // selectMatch.
        for (const auto& [caption, list] : lists)
            note(list, list->currentIndex() >= 0 || list->currentText().isEmpty()
                           ? QString()
                           : QStringLiteral("%1“%2”不在列表中（%3）").arg(QString::fromUtf8(caption), list->currentText(), listText(list)));
        if (n <= 4) {
            // The block as the program holds it; an out-of-range edit's note adds the number that
            // field is currently read as.
            const TjlPortStruct& b = StationConfig.Ports[size_t(n)];
            // Tab 3's start and spacing rows are nullptr, so its hidden edits are never checked or
            // noted.
            const std::tuple<const char*, QLineEdit*, int> edits[] = {
                {"缓冲区字符下限数", n == 1 ? Edit4 : n == 2 ? Edit6 : n == 3 ? E3dit6 : E4dit6, b.ReceiveNumber},
                {"起始标记ASCII码", n == 1 ? Edit10 : n == 2 ? Edit7 : nullptr, b.StartTag},
                {"中间无效字符数", n == 1 ? Edit11 : n == 2 ? Edit8 : nullptr, b.SpaceNumber},
                {"有效字符数", n == 1 ? Edit12 : n == 2 ? Edit9 : n == 3 ? E3dit9 : E4dit9, b.ValidNumber}};
            for (const auto& [caption, edit, reads] : edits)
                if (edit)
                    note(edit, DetailedSetup::InRange(edit->text(), 0, DetailedSetup::kByteMax)
                                   ? QString()
                                   : outOfRange(QString::fromUtf8(caption), edit->text(), DetailedSetup::kByteMax)
                                         + QStringLiteral("，现读作 %1").arg(reads));
            // The format note attaches to the radios' group box, their parent.
            QWidget* format = rbAscii[size_t(n)]->parentWidget();
            note(format, rbAscii[size_t(n)]->isChecked() || rbBcd[size_t(n)]->isChecked()
                             ? QString()
                             : QStringLiteral("有效字符存储格式为 %1，超出范围（0 ASCII码、1 BCD码）").arg(b.StoreFormat));
        }
        // Only tabs 1 and 2 have a time-out edit.
        if (n <= 2) {
            QLineEdit* timeOut = n == 1 ? Edit21 : Edit15;
            note(timeOut, DetailedSetup::InRange(timeOut->text(), 0, DetailedSetup::kTimeOutMax)
                              ? QString()
                              : outOfRange(QStringLiteral("内部读数时间间隔"), timeOut->text(), DetailedSetup::kTimeOutMax));
        }
        lblStored[size_t(n)]->setText(notes.join(QLatin1Char('\n')));
        lblStored[size_t(n)]->setVisible(!notes.isEmpty());
    }
}

// Slot n is true when tab n (index n-1) is visible; slot 0 stays false. Save receives this.
DetailedSetup::Visible Tcomsetupfrm::visibleTabs() const
{
    DetailedSetup::Visible v{};
    for (int n = 1; n <= DetailedSetup::kTabs; ++n)
        v[size_t(n)] = PageControl1->isTabVisible(n - 1);
    return v;
}

// Starts from the baseline so fields no control edits pass through unchanged, then overwrites
// every tab and the hidden fields from the controls.
DetailedSetup::Screen Tcomsetupfrm::screen() const
{
    DetailedSetup::Screen s = m_loaded;
    for (int n = 1; n <= DetailedSetup::kTabs; ++n)
        s.tabs[size_t(n)] = panel(n);
    s.timeOut1 = Edit21->text();
    s.timeOut2 = Edit15->text();
    s.readNum1 = Edit3->text();
    s.readNum2 = Edit5->text();
    s.inTime = Edit18->text();
    s.outTime = Edit19->text();
    s.inTime2 = Edit16->text();
    s.outTime2 = Edit17->text();
    s.indicatorNo1 = cb_ybbh->currentText();
    s.indicatorNo2 = cb_ybbh2->currentText();
    s.indicatorName2 = cb_ybmc2->currentText();
    return s;
}

// Runs its body only on the first show. Each tab beyond tab 2 is shown when its LocPara.ini key in
// section DB is anything but "0", which is also the default for a missing key.
void Tcomsetupfrm::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (m_shown)
        return;
    m_shown = true;
    Msg::guard([this] {
        const TIniFile loc(AppPaths::file(QStringLiteral("LocPara.ini")));
        const QString db = QStringLiteral("DB");
        const QString off = QStringLiteral("0");
        InfraredOn = loc.ReadString(db, QStringLiteral("hw"), off);
        CardReader2On = loc.ReadString(db, QStringLiteral("sx"), off);
        CardReader1On = loc.ReadString(db, QStringLiteral("kh"), off);
        ControlBox1On = loc.ReadString(db, QStringLiteral("kzx1"), off);
        ControlBox2On = loc.ReadString(db, QStringLiteral("kzx2"), off);
        PageControl1->setTabVisible(1, ScaleMode != QLatin1String("1"));
        PageControl1->setTabVisible(2, CardReader1On != off);
        PageControl1->setTabVisible(3, CardReader2On != off);
        PageControl1->setTabVisible(4, ControlBox1On != off);
        PageControl1->setTabVisible(5, ControlBox2On != off);
    });
}

void Tcomsetupfrm::closeEvent(QCloseEvent* e)
{
    // Stops every port before the dialog closes.
    m_ports->stopAll();
    QDialog::closeEvent(e);
}

// Applies the chosen preset to a copy of block 1, so StationConfig is untouched; only tab 1's
// controls change, and nothing is stored until a save.
void Tcomsetupfrm::ForwardBtnClick()
{
    const QString model = IndicatorPresets::modelOfFile(ComboBox1->currentText());
    QStringList offered;
    for (const QString& f : IndicatorPresets::detailedFiles())
        offered << IndicatorPresets::modelOfFile(f);
    TjlPortStruct block = StationConfig.Ports[1];
    // The models of all preset files are passed along with the chosen model.
    IndicatorPresets::import(model, offered, QStringLiteral("4800,Even,7,1"), block);
    // the port stays, and so does the time-out the operator sees: a save stores the edit's
    ScalePorts::PortPanel p = DetailedSetup::PanelOf(block);
    p.Port = cbPort[1]->currentText();
    showPanel(1, p);
}

// Saves what differs from the baseline; on failure the baseline stays, so the next save still sees
// the same differences. testClick uses the result to decide whether to go on.
bool Tcomsetupfrm::StopBtnClick()
{
    const DetailedSetup::Screen now = screen();
    if (!DetailedSetup::Save(now, m_loaded, visibleTabs()))
        return false;
    m_loaded = now;
    noteStoredValues();
    return true;
}

// Every button goes back to kReceive, so the next click on any of them opens its port.
void Tcomsetupfrm::ToolButton5Click()
{
    m_ports->stopAll();
    for (int n = 1; n <= DetailedSetup::kTabs; ++n)
        testButton(n)->setText(kReceive);
}

// Maps tab numbers 1 to 6 to their receive buttons; any other value gives nullptr.
QPushButton* Tcomsetupfrm::testButton(int port) const
{
    QPushButton* const b[] = {nullptr, BitBtn1, BitBtn2, BitBtn3, BitBtn6, BitBtn8, BitBtn10};
    return port >= 1 && port <= 6 ? b[port] : nullptr;
}

// Tabs 5 and 6 map to their reply memos, not to the logs of sent commands.
QPlainTextEdit* Tcomsetupfrm::monitor(int port) const
{
    QPlainTextEdit* const m[] = {nullptr, IncomingRichEdit, RichEdit2, RichEdit4, R4ichEdit4, R5ichEdit41, R6ichEdit41};
    return port >= 1 && port <= 6 ? m[port] : nullptr;
}

void Tcomsetupfrm::addLines(QPlainTextEdit* memo, const QStringList& lines)
{
    if (!memo)
        return;
    if (memo->blockCount() > kMemoLines)
        memo->clear();
    for (const QString& l : lines)
        memo->appendPlainText(l);
}

// A failed save leaves the port and button as they were. Otherwise a button not showing kReceive
// stops its port; a showing one opens it and, on success, shows kStop.
void Tcomsetupfrm::testClick(int port)
{
    QPushButton* button = testButton(port);
    // every test runs the save first: the port opens with what the screen shows
    if (!StopBtnClick())
        return;
    if (button->text() != kReceive) {
        m_ports->stop(port);
        button->setText(kReceive);
        return;
    }
    if (!m_ports->open(port))
        return; // the button keeps 接收: nothing is open
    button->setText(kStop);
    if (QPlainTextEdit* m = port >= 5 ? (port == 5 ? R5ichEdit41 : R6ichEdit41) : monitor(port))
        m->setFocus();
}

// The list is read first; with no database connection an error is shown and nothing is registered.
// The result's completeness picks an information or a warning box.
void Tcomsetupfrm::registerCards(int port)
{
    QListWidget* list = port == 3 ? lstdevno : lstdevno2;
    QStringList entries;
    for (int i = 0; i < list->count(); ++i)
        entries << list->item(i)->text();
    if (!DM || !DbConnected) {
        Msg::showError(QStringLiteral("卡号没有导入：没有连接数据库。"));
        return;
    }
    const DetailedSetup::CardRegistration r = DetailedSetup::RegisterCards(DM->mainConnect, entries);
    if (r.complete())
        Msg::box(QStringLiteral("提示"), r.message(), Msg::Ok);
    else
        Msg::box(QStringLiteral("提示"), r.message(), Msg::Ok, Msg::Icon::Warning);
}

void Tcomsetupfrm::commandClick(int port)
{
    QComboBox* list = port == 5 ? cmb_zl : cmb_zl2;
    QPlainTextEdit* log = port == 5 ? R5ichEdit4 : R6ichEdit4;
    // Read before sending, so the log line reports whether the port was open when the command went
    // out.
    const bool open = m_ports->isOpen(port);
    const QString bytes = m_ports->sendCommand(port, list->currentText());
    // An empty byte text logs nothing.
    if (bytes.isEmpty())
        return;
    // When the port was closed the line is marked as not sent.
    addLines(log, {open ? bytes : bytes + QStringLiteral("（串口没有打开，没有发送）")});
}
