/*
 * A design dialog that embeds a live copy of the weighing screen in Design mode next to a property
 * grid. The user can drag the copy's controls, change their font, colour and visibility, and edit
 * their stored rows. Each change is written through a Layout Writer on the main connection and the
 * ini path; SyncControlLayout then reapplies the control's rows to the screen, and showRows
 * reloads the grid. Mouse and key events on the copy's controls go only to eventFilter, which
 * turns press, move and release into a drag. Write failures collect in m_failures until
 * reportFailures shows and clears them.
 */
#include "weylan/weighing/forms/weight_check_des.h"

#include "platform/base/msg.h"
#include "platform/db/dataset.h"
#include "platform/db/dberror.h"
#include "weylan/core/mdpublic.h"
#include "weylan/core/unitdm.h"
#include "weylan/weighing/forms/screenlayout.h"
#include "weylan/weighing/forms/weight_check_bf.h"

#include <QColorDialog>
#include <QFontDialog>
#include <QGroupBox>
#include <QGuiApplication>
#include <QScreen>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Layout;

namespace {
// With no DM, this throws instead of returning, so every command that touches the store fails with
// this message rather than dereferencing null.
DbConnection& db()
{
    if (!DM)
        throw DatasetError(QStringLiteral("数据库连接未打开"));
    return DM->mainConnect;
}

// count() − 1 is the index of the stretch added last to the bar, so each new button lands just
// before it and the buttons keep creation order at the left. With only the stretch present, that
// index is 0. A bar without a box layout leaves the button unplaced.
QToolButton* toolButton(QWidget* bar, const QString& name, const QString& text)
{
    auto* t = new QToolButton(bar);
    t->setObjectName(name);
    t->setText(text);
    t->setMinimumSize(64, 38);
    t->setAutoRaise(true);
    if (auto* lay = qobject_cast<QBoxLayout*>(bar->layout()))
        lay->insertWidget(lay->count() - 1, t); // before the stretch
    return t;
}
}

Tfmweight_check_des::Tfmweight_check_des(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("fmweight_check_des"));
    setWindowTitle(QStringLiteral("称重记录界面设置"));
    // the screen scrolls; the property panel stays in sight on a small display
    QSize size(1280 + 300, 800);
    if (const QScreen* s = QGuiApplication::primaryScreen())
        size = size.boundedTo(s->availableGeometry().size());
    resize(size);
    // Each chooser returns false on cancel and leaves its argument untouched. Button1Click and
    // Button2Click also treat an empty chooser as a cancel.
    m_fontChooser = [](QFont& font, QWidget* p) {
        bool ok = false;
        const QFont f = QFontDialog::getFont(&ok, font, p);
        if (ok)
            font = f;
        return ok;
    };
    m_colourChooser = [](QColor& colour, QWidget* p) {
        const QColor c = QColorDialog::getColor(colour, p);
        if (c.isValid())
            colour = c;
        return c.isValid();
    };

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout;
    outer->addLayout(row, 1);
    // The copy is a child of the dialog. Setting Qt::Widget embeds it in the row instead of
    // opening it as its own window.
    m_screen = new Tfmweight_check_bf(m_devices, this, Tfmweight_check_bf::Mode::Design);
    m_screen->setWindowFlags(Qt::Widget);
    row->addWidget(m_screen, 1);

    auto* side = new QVBoxLayout;
    row->addLayout(side);
    m_props = new QGroupBox(QStringLiteral("对象属性编辑器"), this);
    m_props->setObjectName(QStringLiteral("pnl_property"));
    m_props->setFixedWidth(290);
    auto* pl = new QVBoxLayout(m_props);
    m_lbBc = new QLabel(m_selected, m_props);
    m_lbBc->setObjectName(QStringLiteral("lb_bc"));
    pl->addWidget(m_lbBc);
    // Column 0 holds the property and column 1 its value. Only edits in column 1 reach postValue
    // (see the itemChanged handler).
    m_grid = new QTableWidget(0, 2, m_props);
    m_grid->setObjectName(QStringLiteral("grd_sx"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("属性"), QStringLiteral("取值")});
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->verticalHeader()->hide();
    m_grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    pl->addWidget(m_grid, 1);
    auto* buttons = new QHBoxLayout;
    auto* b1 = new QPushButton(QStringLiteral("设置字体"), m_props);
    b1->setObjectName(QStringLiteral("Button1"));
    auto* b2 = new QPushButton(QStringLiteral("设置底色"), m_props);
    b2->setObjectName(QStringLiteral("Button2"));
    buttons->addWidget(b1);
    buttons->addWidget(b2);
    pl->addLayout(buttons);
    side->addWidget(m_props, 1);

    m_addPanel = new QGroupBox(QStringLiteral("新增控件"), this);
    m_addPanel->setObjectName(QStringLiteral("pnl_add"));
    m_addPanel->setFixedWidth(290);
    auto* al = new QVBoxLayout(m_addPanel);
    m_list = new QTreeWidget(m_addPanel);
    m_list->setObjectName(QStringLiteral("lstdevno"));
    m_list->setColumnCount(3);
    m_list->setHeaderLabels({QStringLiteral("控件名称"), QStringLiteral("名称"), QStringLiteral("类别")});
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    al->addWidget(m_list);
    side->addWidget(m_addPanel, 1);
    // Hidden until AddControlClick toggles it.
    m_addPanel->hide();

    m_status = new QStatusBar(this);
    m_status->setObjectName(QStringLiteral("DesignStatus"));
    m_status->setSizeGripEnabled(false);
    outer->addWidget(m_status);

    // the screen's 退出 closes the designer; the designer's own commands stand above the screen,
    // in sight however the screen is scrolled
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("ToolBarDes"));
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(4, 2, 4, 2);
    barLayout->addStretch(1);
    // Inserted at index 0 of the outer layout, above the row that holds the screen.
    outer->insertWidget(0, bar);
    auto guarded = [](std::function<void()> f) { return [f] { Msg::guard(f); }; };
    connect(m_screen, &Tfmweight_check_bf::exitRequested, this, &QDialog::reject);
    connect(toolButton(bar, QStringLiteral("tb_xzkj"), QStringLiteral("新增控件")), &QToolButton::clicked, this,
            guarded([this] { AddControlClick(); }));
    connect(toolButton(bar, QStringLiteral("tb_sckj"), QStringLiteral("删除控件")), &QToolButton::clicked, this,
            guarded([this] { DeleteControlClick(); }));
    connect(toolButton(bar, QStringLiteral("tb_sxsz"), QStringLiteral("属性设置")), &QToolButton::clicked, this,
            guarded([this] { PropertyClick(); }));
    connect(b1, &QPushButton::clicked, this, guarded([this] { Button1Click(); }));
    connect(b2, &QPushButton::clicked, this, guarded([this] { Button2Click(); }));
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, guarded([this] { lstdevnoDblClick(); }));
    // showRows sets m_filling while it loads, because each setItem emits itemChanged; without the
    // flag, every reload would post every value back.
    connect(m_grid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (m_filling || item->column() != 1)
            return;
        Msg::guard([this, item] { postValue(item->row(), item->text()); });
    });
    // Runs last, once the screen copy, the grid and the status bar all exist.
    FormShow();
}

Tfmweight_check_des::~Tfmweight_check_des() = default;

void Tfmweight_check_des::FormShow()
{
    // 1. one scale: the second scale's weight panel is hidden
    if (ScaleMode == QLatin1String("1"))
        m_screen->control(QStringLiteral("suiPanel13"))->hide();
    // 3. the mouse on every control that can be dragged
    attachMouse();
    // 5. the layout of kjsz.ini, whatever the scale mode
    const PassResult r = ApplyIniLayout(m_screen, iniPath());
    // A notice goes to the status bar; problems are shown in a box.
    if (!r.notice.isEmpty())
        m_status->showMessage(r.notice);
    if (!r.problems.isEmpty())
        Msg::box(Msg::applicationTitle(), problemsMessage(r.problems), Msg::Ok, Msg::Icon::Warning);
    // 6. the notice panel
    m_screen->control(QStringLiteral("suiPanel4"))->hide();
}

// The filter goes on each draggable control and on all its descendants, because a click on a child
// (a label inside a panel, say) reaches the child, not the panel. Controls the copy lacks are
// skipped, and widgets created afterwards are not filtered.
void Tfmweight_check_des::attachMouse()
{
    for (const ScreenControl& c : weighingScreenControls()) {
        if (!designerDrags(c.kind))
            continue;
        QWidget* w = m_screen->control(c.name);
        if (!w)
            continue;
        w->installEventFilter(this);
        for (QWidget* inner : w->findChildren<QWidget*>())
            inner->installEventFilter(this);
    }
}

// The control of the screen an event belongs to: the object itself or the nearest control above it.
QWidget* Tfmweight_check_des::controlOf(QObject* o) const
{
    // Walks up from the object and stops at m_screen, returning the innermost draggable control. A
    // draggable control inside a draggable panel is therefore dragged itself. Objects outside
    // every draggable control give null.
    for (auto* w = qobject_cast<QWidget*>(o); w && w != m_screen; w = w->parentWidget())
        if (const std::optional<ScreenControl> c = screenControl(w->objectName()); c && designerDrags(c->kind))
            return w;
    return nullptr;
}

// Button1Click and Button2Click return early when this yields null.
QWidget* Tfmweight_check_des::selectedControl() const
{
    return m_screen->control(m_selected);
}

// Events on draggable controls are swallowed (true), so the copy's buttons and fields never act on
// them. Any button press is swallowed, but only a left press starts a drag.
bool Tfmweight_check_des::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (QWidget* c = controlOf(watched)) {
            auto* me = static_cast<QMouseEvent*>(event);
            if (me->button() == Qt::LeftButton)
                Msg::guard([&] { pressControl(c, me->globalPosition().toPoint()); });
            return true;
        }
        break;
    case QEvent::MouseMove:
        if (controlOf(watched)) {
            moveControl(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
            return true;
        }
        break;
    case QEvent::MouseButtonRelease:
        if (controlOf(watched)) {
            Msg::guard([this] { releaseControl(); });
            return true;
        }
        break;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        // the copy takes no typing
        if (controlOf(watched))
            return true;
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

void Tfmweight_check_des::pressControl(QWidget* control, const QPoint& globalPos)
{
    // only the controls the mouse drags: a tool button stays in the tool bar's row
    const std::optional<ScreenControl> pressed = control ? screenControl(control->objectName()) : std::nullopt;
    if (!pressed || !designerDrags(pressed->kind))
        return;
    // m_pressPos mixes global and parent coordinates, but moveControl subtracts it back, so the
    // control moves by the cursor's travel. For example, a control at (100,50) pressed at global
    // (600,400) gives (500,350); a move to (610,405) puts it at (110,55).
    m_pressPos = globalPos - control->pos();
    m_placeAtPress = control->pos();
    m_dragging = true;
    m_dragged = control;
    m_selected = control->objectName();
    m_lbBc->setText(m_selected);
    // Pressing writes the control's seed rows. m_seeded is reset first and handed to each seed
    // call, and releaseControl reads it afterwards. Each seed entry's key must be one keyOf knows,
    // since its result is dereferenced.
    Writer w(db(), iniPath());
    m_seeded = false;
    for (const Entry& e : seedValues(control, pressed->kind))
        w.seed(m_selected, *keyOf(e.key), e.value, &m_seeded);
    m_failures << w.failures();
    showRows();
    reportFailures();
}

// No writes happen while moving; only the release stores the place.
void Tfmweight_check_des::moveControl(const QPoint& globalPos)
{
    if (!m_dragging || !m_dragged)
        return;
    m_dragged->move(globalPos - m_pressPos);
}

void Tfmweight_check_des::releaseControl()
{
    if (!m_dragging)
        return;
    // The drag state is cleared before any write, so a failing write below still ends the drag.
    m_dragging = false;
    QWidget* c = m_dragged;
    m_dragged = nullptr;
    if (!c)
        return;
    // a click that moved nothing on a control whose rows were all there changes nothing
    if (c->pos() == m_placeAtPress && !m_seeded)
        return;
    Writer w(db(), iniPath());
    // x() and y() are relative to the control's parent, the same frame that move used.
    w.set(m_selected, Key::Left, QString::number(c->x()), true);
    w.set(m_selected, Key::Top, QString::number(c->y()), true);
    m_failures << w.failures();
    m_seeded = false;
    SyncControlLayout();
    showRows();
    reportFailures();
}

void Tfmweight_check_des::SyncControlLayout()
{
    // A notice from applying the rows is kept as a failure, and problems are shown in a box. The
    // rows are then mirrored through a Writer.
    const PassResult r = ApplyControlRows(m_screen, m_selected, db(), true);
    if (!r.notice.isEmpty())
        m_failures << QStringLiteral("dict_sx：") + r.notice;
    if (!r.problems.isEmpty())
        Msg::box(Msg::applicationTitle(), problemsMessage(r.problems), Msg::Ok, Msg::Icon::Warning);
    Writer w(db(), iniPath());
    w.mirror(m_selected);
    m_failures << w.failures();
}

void Tfmweight_check_des::reportFailures()
{
    if (m_failures.isEmpty())
        return;
    // The status bar shows only the heading and the first failure (sections 0–1), while the box
    // shows them all. The list is cleared before the box opens.
    const QString text = QStringLiteral("界面布局未能保存：\n") + m_failures.join(QLatin1Char('\n'));
    m_failures.clear();
    m_status->showMessage(text.section(QLatin1Char('\n'), 0, 1));
    Msg::box(Msg::applicationTitle(), text, Msg::Ok, Msg::Icon::Error);
}

void Tfmweight_check_des::showRows()
{
    m_filling = true;
    m_grid->setRowCount(0);
    // The key column is read-only. Each row's 流水号 is kept in Qt::UserRole so postValue can update
    // exactly that row.
    Dataset q(&db(), QStringLiteral("qryOpenDs"));
    q.setSql(QStringLiteral("select 流水号, 属性, 取值 from dict_sx where 控件名称=? order by 流水号"));
    q.setParams({m_selected});
    q.open();
    for (q.first(); !q.eof(); q.next()) {
        const int row = m_grid->rowCount();
        m_grid->insertRow(row);
        auto* key = new QTableWidgetItem(q.field(1).asString());
        key->setFlags(key->flags() & ~Qt::ItemIsEditable);
        key->setData(Qt::UserRole, q.field(0).value());
        m_grid->setItem(row, 0, key);
        m_grid->setItem(row, 1, new QTableWidgetItem(q.field(2).asString()));
    }
    m_filling = false;
}

void Tfmweight_check_des::store(int key, const QString& value)
{
    Writer w(db(), iniPath());
    w.set(m_selected, Key(key), value, true);
    m_failures << w.failures();
}

// A write is skipped only when the value is unchanged and the table already has a row for the key.
// Otherwise it writes, so an unchanged value with no row is still stored. Returns whether it
// wrote.
bool Tfmweight_check_des::storeChanged(int key, const QString& value, const QString& shown)
{
    if (value == shown && tableValue(db(), m_selected, Key(key)))
        return false;
    store(key, value);
    return true;
}

bool Tfmweight_check_des::postValue(int row, const QString& value)
{
    QTableWidgetItem* keyItem = m_grid->item(row, 0);
    if (!keyItem)
        return false;
    // A property name that keyOf does not know skips the integer check and is written as typed.
    const std::optional<Key> key = keyOf(keyItem->text());
    if (key && !valueFits(*key, value)) {
        Msg::box(Msg::applicationTitle(), QStringLiteral("“%1”不是“%2”的有效取值（应为整数），未保存。").arg(value, keyItem->text()), Msg::Ok,
                 Msg::Icon::Warning);
        // Reloading puts the stored value back into the cell that was refused.
        showRows();
        return false;
    }
    try {
        Dataset q(&db(), QStringLiteral("adqedit"));
        q.setSql(QStringLiteral("update dict_sx set 取值=? where 流水号=?"));
        q.setParams({value, keyItem->data(Qt::UserRole)});
        q.execSql();
    } catch (const DbError& e) {
        m_failures << QStringLiteral("dict_sx：") + e.message();
        showRows();
        reportFailures();
        return false;
    }
    SyncControlLayout();
    showRows();
    // True only when neither the update nor the sync added a failure.
    const bool ok = m_failures.isEmpty();
    reportFailures();
    return ok;
}

void Tfmweight_check_des::DeleteControlClick()
{
    const QString name = m_selected;
    // Panels whose names start with suiPan, and Edit14, cannot be hidden, except suiPanel3. For
    // example, suiPanel5 returns here, while suiPanel3 is hidden.
    if (name != QLatin1String("suiPanel3") && (name.startsWith(QLatin1String("suiPan")) || name == QLatin1String("Edit14")))
        return;
    store(int(Key::Visible), flagText(false));
    if (QWidget* w = selectedControl())
        w->hide();
    SyncControlLayout();
    showRows();
    reportFailures();
}

void Tfmweight_check_des::AddControlClick()
{
    m_list->clear();
    // Toggles the panel, but the list is refilled with every control whose stored Visible row is
    // false even when the panel is being closed.
    m_addPanel->setVisible(m_addPanel->isHidden());
    Dataset q(&db(), QStringLiteral("adqRead"));
    q.setSql(QStringLiteral("select 控件名称, mc, lb from dict_sx where 取值=? and 属性=? order by mc, lb"));
    q.setParams({flagText(false), keyText(Key::Visible)});
    q.open();
    for (q.first(); !q.eof(); q.next())
        new QTreeWidgetItem(m_list, {q.field(0).asString(), q.field(1).asString(), q.field(2).asString()});
}

void Tfmweight_check_des::PropertyClick()
{
    m_props->setVisible(m_props->isHidden());
}

// Only visibility is written here; the 32,36 place is stored only when a later drag writes it.
// Each handled item is removed from the list.
void Tfmweight_check_des::lstdevnoDblClick()
{
    const QList<QTreeWidgetItem*> chosen = m_list->selectedItems();
    if (chosen.isEmpty()) {
        Msg::box(QStringLiteral("提示"), QStringLiteral("请选择控件名称!"), Msg::Yes, Msg::Icon::Warning);
        return;
    }
    Writer w(db(), iniPath());
    for (QTreeWidgetItem* item : chosen) {
        const QString name = item->text(0).trimmed();
        if (QWidget* c = m_screen->control(name)) {
            c->show();
            // a tool button comes back into its row; the rest stand at 32,36 until dragged
            const std::optional<ScreenControl> sc = screenControl(name);
            if (!sc || designerDrags(sc->kind))
                c->move(32, 36);
        }
        w.set(name, Key::Visible, flagText(true), false);
        delete item;
    }
    m_list->clearSelection();
    m_failures << w.failures();
    reportFailures();
}

void Tfmweight_check_des::Button1Click()
{
    QWidget* c = selectedControl();
    if (!c)
        return;
    QFont f = c->font();
    if (!m_fontChooser || !m_fontChooser(f, this))
        return;
    // what the dialog changed is stored; a font taken as it was changes nothing
    const QFont was = c->font();
    // The current text colour is passed as both value and shown, so it is written only when its
    // row is missing.
    const QString colour = QString::number(colourNumber(c->palette().color(Layout::textRole(c))));
    // Packs bold, italic, underline and strike-out into the one stored style code.
    const auto styleCode = [](const QFont& x) {
        return QString::number(fontStyleCode({x.bold(), x.italic(), x.underline(), x.strikeOut()}));
    };
    bool wrote = storeChanged(int(Key::FontName), f.family(), was.family());
    wrote |= storeChanged(int(Key::FontSize), QString::number(f.pointSize()), QString::number(was.pointSize()));
    wrote |= storeChanged(int(Key::FontColor), colour, colour);
    wrote |= storeChanged(int(Key::FontStyle), styleCode(f), styleCode(was));
    if (!wrote) {
        reportFailures();
        return;
    }
    SyncControlLayout();
    showRows();
    reportFailures();
}

void Tfmweight_check_des::Button2Click()
{
    QWidget* c = selectedControl();
    if (!c)
        return;
    // The background colour is compared and stored as hex text of its colour number, so choosing
    // the same colour writes nothing when its row exists.
    const QColor was = c->palette().color(Layout::backgroundRole(c));
    QColor colour = was;
    if (!m_colourChooser || !m_colourChooser(colour, this))
        return;
    if (!storeChanged(int(Key::Color), hexText(colourNumber(colour)), hexText(colourNumber(was)))) {
        reportFailures();
        return;
    }
    SyncControlLayout();
    showRows();
    reportFailures();
}
