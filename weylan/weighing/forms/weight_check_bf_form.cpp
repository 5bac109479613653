// The weighing screen's controls and their default places. The layout store may later move,
// resize, hide and re-caption any of them by name; until then these places are the layout.
#include "weylan/weighing/forms/weight_check_bf.h"
#include "weylan/weighing/forms/lanepanel.h"
#include "weylan/lane/lane.h"

#include "platform/base/msg.h"
#include "platform/ui/datagrid.h"
#include "weylan/core/unitdm.h"
#include "weylan/weighing/forms/speechnoticebar.h"
#include "weylan/weighing/forms/boundcontrol.h"
#include "weylan/weighing/forms/paneldrag.h"
#include "weylan/weighing/forms/photopanel.h"
#include "weylan/weighing/forms/scaledisplays.h"
#include "weylan/weighing/forms/ticketlistpanel.h"
#include "weylan/weighing/forms/ticketpanel.h"
#include "weylan/weighing/layout/screencontrols.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTableView>
#include <QVBoxLayout>
#include <QTextEdit>
#include <QTimeEdit>
#include <QTimer>
#include <QPalette>
#include <QToolButton>

namespace {
// Design size of the default layout.
constexpr int kWidth = 1280;
// Together with kWidth this also sizes the grid at the bottom of the canvas: 1280 − 8 = 1272 wide
// and 800 − 626 = 174 high, which leaves a 4-pixel margin on each side.
constexpr int kHeight = 800;

// Names the widget and returns the same pointer with its own type, so creating, naming and further
// setup fit in one expression. boundControl later finds controls by these names.
template <class T>
T* named(T* w, const QString& name)
{
    w->setObjectName(name);
    return w;
}

// The label is created as a child of parent, so the parent owns and deletes it. The returned
// pointer only lets the caller style or hide it.
QLabel* label(QWidget* parent, const QString& name, const QString& text, const QRect& r)
{
    auto* l = named(new QLabel(text, parent), name);
    l->setGeometry(r);
    return l;
}

QLineEdit* edit(QWidget* parent, const QString& name, const QRect& r)
{
    auto* e = named(new QLineEdit(parent), name);
    e->setGeometry(r);
    return e;
}

// Editable so a value can be typed as well as picked. NoInsert keeps typed text out of the item
// list, so the list holds only what was filled into it.
QComboBox* combo(QWidget* parent, const QString& name, const QRect& r)
{
    auto* c = named(new QComboBox(parent), name);
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->setGeometry(r);
    return c;
}

// Auto-default is turned off so that, inside a dialog, a button that takes focus does not become
// the one that Enter presses from a ticket field.
QPushButton* button(QWidget* parent, const QString& name, const QString& text, const QRect& r)
{
    auto* b = named(new QPushButton(text, parent), name);
    b->setGeometry(r);
    b->setAutoDefault(false);
    return b;
}

QGroupBox* panel(QWidget* parent, const QString& name, const QString& title, const QRect& r)
{
    auto* g = named(new QGroupBox(title, parent), name);
    g->setGeometry(r);
    return g;
}
}

// The handler is captured by value and runs inside Msg::guard. m_lanePanel is null until setupLane
// creates it; before that, every click runs its handler at once.
void Tfmweight_check_bf::onClick(const char* name, std::function<void()> handler)
{
    // a command pressed while a box sequence runs is handled after it, in its turn
    connect(boundControl<QAbstractButton>(*this, name), &QAbstractButton::clicked, this, [this, handler] {
        if (m_lanePanel && m_lanePanel->busy())
            m_lanePanel->command([handler] { Msg::guard(handler); });
        else
            Msg::guard(handler);
    });
}

// Runs at the end of buildForm, once every named control exists, because the four stored buttons
// are looked up by the names given them earlier. With no DM, the ticket list gets a null dataset
// instead of DM->qryOpenDs.
void Tfmweight_check_bf::bindControls()
{
    m_scales = std::make_unique<ScaleDisplays>(*this, m_devices);
    m_ticket = std::make_unique<TicketPanel>(*this, m_state);
    m_photos = std::make_unique<PhotoPanel>(*this);
    m_list = std::make_unique<TicketListPanel>(*this, DM ? &DM->qryOpenDs : nullptr);
    m_ui.rb_qzl = boundControl<QPushButton>(*this, "rb_qzl");
    m_ui.ToolButton1 = boundControl<QToolButton>(*this, "ToolButton1");
    m_ui.ToolButton6 = boundControl<QToolButton>(*this, "ToolButton6");
    m_ui.ToolButton12 = boundControl<QToolButton>(*this, "ToolButton12");
}

// Children of m_canvas are drawn in creation order, later siblings above earlier ones. So the
// notice panel and the keypad, created after the build steps, stand above the panels built before
// them. m_panelDrag must exist before the scale and photo panels, which register with it.
void Tfmweight_check_bf::buildForm()
{
    setObjectName(QStringLiteral("fmweight_check_bf"));
    setWindowTitle(QStringLiteral("称重管理系统"));
    resize(kWidth, kHeight);
    // The controls stand on a canvas of the design size; on a smaller screen (1366×768) the
    // canvas scrolls instead of falling off the bottom.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // With a resizable widget the canvas fills a larger viewport. Its minimum size below makes the
    // scroll bars appear when the viewport is smaller than 1280×800.
    m_scroll->setWidgetResizable(true);
    // Created without a parent; setWidget reparents it into the scroll area, which then owns it.
    m_canvas = named(new QWidget, QStringLiteral("pnl_canvas"));
    m_canvas->setMinimumSize(kWidth, kHeight);
    m_scroll->setWidget(m_canvas);
    outer->addWidget(m_scroll);
    // The notice bar sits below the scroll area, outside the canvas, so it stays in sight however
    // the canvas is scrolled.
    outer->addWidget(new SpeechNoticeBar(m_devices, this));
    m_panelDrag = new PanelDrag(this);
    buildToolBar();
    // Each scale panel is 320 wide, so the second one at x=328 starts 4 pixels after the first
    // ends (4 + 320 = 324).
    buildScalePanel(ScaleNo::One, 4);
    buildScalePanel(ScaleNo::Two, 328);
    buildButtons();
    buildTicketPanel();
    buildPlanPanel();
    buildPhotoPanels();
    buildGridArea();
    buildMenus();

    // Centred on the design size: (1280 − 400) / 2 = 440 and (800 − 80) / 2 = 360.
    m_panel4 = panel(m_canvas, QStringLiteral("suiPanel4"), QStringLiteral("提示信息"), QRect(440, 360, 400, 80));
    label(m_panel4, QStringLiteral("lb_ts"), QStringLiteral("请稍等，软件正在进行有关的信息处理  ······  "), QRect(16, 32, 370, 24));

    auto* keypad = named(new QFrame(m_canvas), QStringLiteral("p_sscx"));
    keypad->setFrameShape(QFrame::StyledPanel);
    keypad->setGeometry(0, 0, 420, 170);
    // the keypad stands over the ticket fields: nothing of them shows through between its keys
    keypad->setAutoFillBackground(true);
    // Starts hidden. wireLookups hands this frame to PlateKeypad, and bt_ch toggles it.
    keypad->hide();

    m_datePicker = named(new QDateEdit(m_canvas), QStringLiteral("DateTimePicker1"));
    m_datePicker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_datePicker->hide();
    m_timePicker = named(new QTimeEdit(m_canvas), QStringLiteral("DateTimePicker2"));
    m_timePicker->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    m_timePicker->hide();

    // The timers are only created here and none is started. Timer3's timeout runs ImportPhotos
    // (see wirePhotoCommands), and Timer4 is handed to LanePanel in setupLane.
    m_timer2 = named(new QTimer(this), QStringLiteral("Timer2"));
    m_timer2->setInterval(1000);
    m_timer3 = named(new QTimer(this), QStringLiteral("Timer3"));
    m_timer3->setInterval(1000);
    m_timer4 = named(new QTimer(this), QStringLiteral("Timer4"));
    m_timer4->setInterval(3000);
    bindControls();
}

// Creates one auto-raised tool button per Layout::toolBar() entry, in table order. The trailing
// stretch packs them to the left.
void Tfmweight_check_bf::buildToolBar()
{
    auto* bar = named(new QWidget(m_canvas), QStringLiteral("ToolBar1"));
    bar->setGeometry(0, 0, kWidth, 44);
    auto* lay = new QHBoxLayout(bar);
    lay->setContentsMargins(4, 2, 4, 2);
    lay->setSpacing(2);
    for (const Layout::ToolButton& b : Layout::toolBar()) {
        // Names are read as Latin-1 and captions as UTF-8, because the captions hold Chinese text.
        auto* t = named(new QToolButton(bar), QString::fromLatin1(b.name));
        t->setText(QString::fromUtf8(b.caption));
        t->setMinimumSize(64, 38);
        t->setAutoRaise(true);
        lay->addWidget(t);
    }
    lay->addStretch(1);
    // ToolButton7 is built from the table and then hidden. Its click is still wired in
    // wireTicketCommands, so a layout that shows it gets a working button.
    boundControl<QToolButton>(*bar, "ToolButton7")->hide();
}

// Builds the same panel for either scale. Only the object names differ, and only scale 1's panel
// gets a title. x is the panel's left edge on the canvas.
void Tfmweight_check_bf::buildScalePanel(ScaleNo scale, int x)
{
    const bool one = scale == ScaleNo::One;
    auto* p = panel(m_canvas, one ? QStringLiteral("suiPanel7") : QStringLiteral("suiPanel13"),
                    one ? QStringLiteral("重量信息") : QString(), QRect(x, 48, 320, 150));
    label(p, one ? QStringLiteral("lb_scale1") : QStringLiteral("lb_scale2"), one ? QStringLiteral("1#") : QStringLiteral("2#"),
          QRect(8, 26, 28, 20));
    // take mark beside the scale number
    label(p, one ? QStringLiteral("Image4") : QStringLiteral("Image5"), QString(), QRect(12, 50, 15, 17));
    auto* display = edit(p, one ? QStringLiteral("Edit14") : QStringLiteral("Edit17"), QRect(40, 22, 228, 80));
    display->setReadOnly(true);
    // empty until the indicator gives a reading: a scale not read shows no weight
    display->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    display->setFocusPolicy(Qt::NoFocus);
    // The weight is shown in 40-point bold so it can be read from a distance; the 80-pixel-high
    // field leaves room for it.
    QFont f = display->font();
    f.setPointSize(40);
    f.setBold(true);
    display->setFont(f);
    // green on black through the palette, so a colour from the layout takes its place
    QPalette pal = display->palette();
    pal.setColor(QPalette::Text, QColor(0x00, 0xFF, 0x00));
    pal.setColor(QPalette::Base, QColor(0x00, 0x00, 0x00));
    display->setPalette(pal);
    // Unit label beside the weight, created without text.
    label(p, one ? QStringLiteral("lb_dw1") : QStringLiteral("lb_dw2"), QString(), QRect(274, 62, 40, 24));
    // lane lamps
    label(p, one ? QStringLiteral("Image") : QStringLiteral("Image2"), QString(), QRect(40, 110, 31, 31));
    label(p, one ? QStringLiteral("Image1") : QStringLiteral("Image3"), QString(), QRect(80, 110, 31, 31));
    // Registered with PanelDrag, as the photo panels are.
    m_panelDrag->add(p);
}

// Two button columns at x=656 and 754 (92 wide with a 6-pixel gap) and rows at y=56, 94 and 132
// (32 high with a 6-pixel gap). rb_zklb spans both columns: 754 + 92 − 656 = 190.
void Tfmweight_check_bf::buildButtons()
{
    button(m_canvas, QStringLiteral("rb_tq"), QStringLiteral("提取"), QRect(656, 56, 92, 32));
    button(m_canvas, QStringLiteral("rb_qzl"), QStringLiteral("取重量"), QRect(754, 56, 92, 32));
    button(m_canvas, QStringLiteral("rb_qr"), QStringLiteral("确认"), QRect(656, 94, 92, 32));
    button(m_canvas, QStringLiteral("rb_qx"), QStringLiteral("取消"), QRect(754, 94, 92, 32));
    button(m_canvas, QStringLiteral("rb_zklb"), QStringLiteral("展开列表"), QRect(656, 132, 190, 32));
    button(m_canvas, QStringLiteral("sb_tqg"), QStringLiteral("抬1#杆"), QRect(856, 56, 80, 32));
    button(m_canvas, QStringLiteral("sb_thg"), QStringLiteral("抬2#杆"), QRect(940, 56, 80, 32));
    button(m_canvas, QStringLiteral("sb_lqg"), QStringLiteral("落1#杆"), QRect(856, 94, 80, 32));
    button(m_canvas, QStringLiteral("sb_lhg"), QStringLiteral("落2#杆"), QRect(940, 94, 80, 32));
    // The log fills the rest of the row to 1028 + 248 = 1276, keeping the same 4-pixel margin at
    // the right as the panels keep at the left.
    auto* log = named(new QTextEdit(m_canvas), QStringLiteral("me_mx"));
    log->setReadOnly(true);
    log->setGeometry(1028, 52, 248, 146);
}

// The ticket fields are laid out row by row in four columns of 222 pixels. For example, field i=5
// lands at x = 6 + 1·222 = 228 and y = 22 + 1·26 = 48.
void Tfmweight_check_bf::buildTicketPanel()
{
    auto* p = panel(m_canvas, QStringLiteral("suiPanel2"), QStringLiteral("信息处理"), QRect(4, 202, 900, 368));
    constexpr int colWidth = 222, top = 22, rowHeight = 26;
    // the captions take the width of the widest one, the fields the rest of their column
    int labelWidth = 0;
    // The captions are measured in the panel's own font, so a font set on the panel changes the
    // caption width. Each caption gets 4 spare pixels.
    for (const TicketFieldTable::Field& f : TicketFieldTable::fields())
        labelWidth = std::max(labelWidth, p->fontMetrics().horizontalAdvance(QString::fromUtf8(f.caption)) + 4);
    // For example, labelWidth 60 gives a field width of 222 − 10 − 60 = 152, or 126 when a side
    // button or unit takes 26 of it.
    const int fieldWidth = colWidth - 10 - labelWidth;
    int i = 0;
    for (const TicketFieldTable::Field& f : TicketFieldTable::fields()) {
        const int x = 6 + (i % 4) * colWidth;
        const int y = top + (i / 4) * rowHeight;
        ++i;
        label(p, f.label(), QString::fromUtf8(f.caption), QRect(x, y + 3, labelWidth, 20));
        int width = fieldWidth;
        if (f.button || f.unit)
            width -= 26;
        const QRect r(x + labelWidth + 2, y, width, 24);
        if (f.combo) {
            combo(p, f.control(), r);
        } else {
            QLineEdit* e = edit(p, f.control(), r);
            e->setReadOnly(f.readOnly);
        }
        // r.right() is the field's last pixel, so +2 leaves a 1-pixel gap before the 24-pixel side
        // slot. A button and a unit label both use this same slot.
        const QRect side(r.right() + 2, y, 24, 24);
        if (f.button)
            button(p, QString::fromLatin1(f.button), QStringLiteral("---"), side);
        if (f.unit)
            label(p, f.unitLabel(), QString(), side.adjusted(2, 3, 0, -3));
    }
    // (i + 3) / 4 rounds the row count up. For example, 10 fields make 3 rows, so this row sits at
    // 22 + 3·26 = 100. With no fields it sits at top.
    const int y = top + ((i + 3) / 4) * rowHeight;
    label(p, QStringLiteral("lb_czy"), QStringLiteral("操作员"), QRect(6, y + 3, labelWidth, 20));
    edit(p, QStringLiteral("Edit39"), QRect(6 + labelWidth + 2, y, fieldWidth, 24))->setReadOnly(true);
    // Checked by default.
    auto* tare = named(new QCheckBox(QStringLiteral("每车称重都去皮"), p), QStringLiteral("CheckBox1"));
    tare->setGeometry(6 + colWidth, y, 200, 24);
    tare->setChecked(true);
    named(new QCheckBox(QStringLiteral("是否打印"), p), QStringLiteral("chk_print"))->setGeometry(6 + 2 * colWidth, y, 200, 24);
    // the open ticket's key and number: shown, never typed (the number is the ticket's own);
    // the number stays hidden until a layout shows it
    QLineEdit* key = edit(p, QStringLiteral("Edit41"), QRect(6 + 3 * colWidth, y, 60, 24));
    key->setReadOnly(true);
    key->hide();
    label(p, QStringLiteral("lb_xh"), QStringLiteral("序号"), QRect(6 + 3 * colWidth + 64, y - 20, 120, 20))->hide();
    QLineEdit* number = edit(p, QStringLiteral("Edit42"), QRect(6 + 3 * colWidth + 64, y, 120, 24));
    number->setReadOnly(true);
    number->hide();
}

// Six fields in two columns of 180 pixels and three rows. For example, i=3 (ed_ywc) goes to x=186,
// y=48. Each label is named "lb_" plus the field's name, such as lb_ed_jhdh.
void Tfmweight_check_bf::buildPlanPanel()
{
    auto* p = panel(m_canvas, QStringLiteral("suiPanel3"), QStringLiteral("计划单信息"), QRect(908, 202, 368, 176));
    const struct {
        const char* name;
        const char* caption;
    } fields[] = {
        {"ed_jhdh", "计划单号"}, {"ed_rwh", "任务号"}, {"ed_jhsl", "计划数量"},
        {"ed_ywc", "已完成"},    {"ed_jwc", "将完成"}, {"ed_sy", "剩余"},
    };
    int i = 0;
    for (const auto& f : fields) {
        const int x = 6 + (i % 2) * 180;
        const int y = 22 + (i / 2) * 26;
        ++i;
        const QString name = QString::fromLatin1(f.name);
        label(p, QStringLiteral("lb_") + name, QString::fromUtf8(f.caption), QRect(x, y + 3, 56, 20));
        edit(p, name, QRect(x + 58, y, 112, 24));
    }
    // Starts at y=102, 2 pixels under the third row's bottom (22 + 3·26 = 100).
    auto* text = named(new QTextEdit(p), QStringLiteral("re_edit"));
    text->setGeometry(6, 102, 356, 68);
}

// The two panels are stacked 94 pixels apart (y=382 and 476, each 90 high).
void Tfmweight_check_bf::buildPhotoPanels()
{
    for (int n = 0; n < 2; ++n) {
        auto* p = panel(m_canvas, n == 0 ? QStringLiteral("suiPanel5") : QStringLiteral("suiPanel6"),
                        n == 0 ? QStringLiteral("图像浏览第1次称重") : QStringLiteral("图像浏览第2次称重"),
                        QRect(908, 382 + n * 94, 368, 90));
        for (int i = 0; i < 4; ++i) {
            // Thumbnails are named Image6–Image9 in the first panel and Image10–Image13 in the
            // second (6 + n·4 + i), each 86×64 and 90 pixels apart.
            QLabel* img = label(p, QStringLiteral("Image%1").arg(6 + n * 4 + i), QString(), QRect(6 + i * 90, 20, 86, 64));
            img->setFrameShape(QFrame::Box);
            img->setScaledContents(true);
        }
        m_panelDrag->add(p);
    }
    // the page buttons stand above both panels, so either page can turn to the other
    button(m_canvas, QStringLiteral("Button111"), QStringLiteral("<"), QRect(1208, 382, 30, 18))->raise();
    button(m_canvas, QStringLiteral("Button112"), QStringLiteral(">"), QRect(1240, 382, 30, 18))->raise();
}

// Radio buttons are exclusive among siblings of the same parent, so the status group and the sort
// group each keep one choice of their own.
void Tfmweight_check_bf::buildGridArea()
{
    auto* status = panel(m_canvas, QStringLiteral("gb_status"), QStringLiteral("称重状态"), QRect(4, 574, 230, 44));
    named(new QRadioButton(QStringLiteral("全部"), status), QStringLiteral("rb_all"))->setGeometry(8, 18, 64, 22);
    named(new QRadioButton(QStringLiteral("一次"), status), QStringLiteral("rb_one"))->setGeometry(80, 18, 64, 22);
    named(new QRadioButton(QStringLiteral("二次"), status), QStringLiteral("rb_two2"))->setGeometry(152, 18, 64, 22);
    auto* sort = panel(m_canvas, QStringLiteral("gb_sort"), QStringLiteral("查看排序"), QRect(238, 574, 300, 44));
    named(new QRadioButton(QStringLiteral("序号"), sort), QStringLiteral("rb_xh"))->setGeometry(8, 18, 64, 22);
    named(new QRadioButton(QStringLiteral("时间"), sort), QStringLiteral("rb_sj"))->setGeometry(80, 18, 64, 22);
    named(new QRadioButton(QStringLiteral("车号"), sort), QStringLiteral("rb_ch"))->setGeometry(152, 18, 64, 22);
    named(new QCheckBox(QStringLiteral("升序"), sort), QStringLiteral("chk_px"))->setGeometry(224, 18, 64, 22);

    // Fills the canvas to its bottom: 622 + 174 = 796, leaving a 4-pixel margin.
    auto* grid = named(new DataGrid(m_canvas), QStringLiteral("suiDBGrid2"));
    grid->setGeometry(4, 622, kWidth - 8, kHeight - 626);
    // With a custom context-menu policy, a right click emits customContextMenuRequested instead of
    // showing a default menu.
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
}

// Each scale menu gets two actions named after the menu, such as pm_mz_1 and pm_mz_2. The
// PopupMenu1 actions get no names; wirePrintCommands matches them by their caption text.
void Tfmweight_check_bf::buildMenus()
{
    auto scaleMenu = [this](const QString& name) {
        auto* m = named(new QMenu(this), name);
        m->addAction(QStringLiteral("1#"))->setObjectName(name + QStringLiteral("_1"));
        m->addAction(QStringLiteral("2#"))->setObjectName(name + QStringLiteral("_2"));
        return m;
    };
    m_pmMz = scaleMenu(QStringLiteral("pm_mz"));
    m_pmPz = scaleMenu(QStringLiteral("pm_pz"));
    m_pmQz = scaleMenu(QStringLiteral("pm_qz"));
    m_pmK = named(new QMenu(this), QStringLiteral("pm_k"));
    m_popupMenu1 = named(new QMenu(this), QStringLiteral("PopupMenu1"));
    for (const char* item : {"修改磅单格式", "打印预览", "打印", "刷选", "退出"})
        m_popupMenu1->addAction(QString::fromUtf8(item));
}
