/*
 * Edits a copy of a report dialog page through two views that share it: a canvas that draws and
 * drags the controls in place, and a list plus a field form that edit the selected control. The
 * canvas holds a pointer to the editor's own page copy and owns the selection index, which the
 * editor reads back through selected(). load() copies the page and the selected control into the
 * fields, and store() copies the fields back after each edit; the m_loading flag keeps the two
 * from feeding each other. Changes reach the canvas through pageChanged() and the list through
 * refreshList().
 */
#include "platform/report/forms/dialogpageeditor.h"

#include "platform/base/msg.h"
#include "platform/report/forms/dialogform.h"
#include "platform/ui/modal.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Report;

namespace {
// Labels, buttons and check boxes show their caption, or the kind's caption when theirs is empty;
// the other kinds show the kind's caption followed by the variable name.
QString shownText(const DialogControl& c)
{
    const QString what = dialogControlCaption(c.kind);
    switch (c.kind) {
    case DialogControlKind::Label: case DialogControlKind::Button: case DialogControlKind::CheckBox:
        return c.caption.isEmpty() ? what : c.caption;
    default:
        return what + QLatin1Char(' ') + c.name;
    }
}

QSpinBox* spin(QWidget* parent, const char* name, int low, int high)
{
    auto* s = new QSpinBox(parent);
    s->setObjectName(QLatin1String(name));
    s->setRange(low, high);
    return s;
}
}

DialogPageCanvas::DialogPageCanvas(DialogPage* page, QWidget* parent) : QWidget(parent), m_page(page)
{
    setObjectName(QStringLiteral("dialogCanvas"));
    setMouseTracking(false);
    pageChanged();
}

QSize DialogPageCanvas::sizeHint() const
{
    return QSize(m_page->width, m_page->height);
}

void DialogPageCanvas::pageChanged()
{
    // Keeps the canvas exactly the size of the page, and drops a selection the control list no
    // longer reaches, for example after a removal.
    setFixedSize(m_page->width, m_page->height);
    if (m_selected >= m_page->controls.size())
        m_selected = -1;
    update();
}

void DialogPageCanvas::select(int index)
{
    // An index outside the list clears the selection rather than failing.
    m_selected = index >= 0 && index < m_page->controls.size() ? index : -1;
    update();
}

void DialogPageCanvas::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    p.setPen(QPen(Qt::gray, 1, Qt::DotLine));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    for (int i = 0; i < m_page->controls.size(); ++i) {
        const DialogControl& c = m_page->controls[i];
        // Labels and check boxes are drawn as outlines only; the other kinds get a filled
        // background, and a button gets the palette's button colour.
        const bool framed = c.kind != DialogControlKind::Label && c.kind != DialogControlKind::CheckBox;
        if (framed)
            p.fillRect(c.rect, c.kind == DialogControlKind::Button ? palette().button() : palette().base());
        p.setPen(i == m_selected ? QPen(Qt::blue, 2) : QPen(framed ? Qt::darkGray : Qt::lightGray, 1));
        p.drawRect(c.rect.adjusted(0, 0, -1, -1));
        p.setPen(palette().text().color());
        p.drawText(c.rect.adjusted(4, 0, -4, 0),
                   (c.kind == DialogControlKind::Button ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter), shownText(c));
    }
}

void DialogPageCanvas::mousePressEvent(QMouseEvent* e)
{
    int hit = -1;
    // Scans from the last control down because later controls are painted over earlier ones, so
    // the visible control wins an overlap.
    for (int i = int(m_page->controls.size()) - 1; i >= 0 && hit < 0; --i)
        if (m_page->controls[i].rect.contains(e->position().toPoint()))
            hit = i;
    select(hit);
    // Stores the offset of the click inside the control, so dragging keeps the same point under
    // the cursor: a click at (50,40) on a control at (10,30) gives (40,10).
    m_grab = hit >= 0 ? e->position().toPoint() - m_page->controls[hit].rect.topLeft() : QPoint();
    emit selectionChanged(hit);
}

void DialogPageCanvas::mouseMoveEvent(QMouseEvent* e)
{
    if (m_selected < 0 || !(e->buttons() & Qt::LeftButton))
        return;
    QRect& r = m_page->controls[m_selected].rect;
    QPoint to = e->position().toPoint() - m_grab;
    // Clamps the new corner so the control stays inside the page. On a 400-wide page a 200-wide
    // control dragged to x 350 stops at 200, and a control wider than the page stays at 0.
    to.setX(qBound(0, to.x(), qMax(0, m_page->width - r.width())));
    to.setY(qBound(0, to.y(), qMax(0, m_page->height - r.height())));
    // Nothing is emitted when the clamped position has not changed.
    if (to == r.topLeft())
        return;
    r.moveTopLeft(to);
    update();
    // The editor answers with load(), which copies the new position into the spin boxes.
    emit moved();
}

DialogPageEditor::DialogPageEditor(const DialogPage& page, QWidget* parent) : QDialog(parent), m_page(page)
{
    setObjectName(QStringLiteral("DialogPageEditor"));
    setWindowTitle(QStringLiteral("对话框页"));
    // The editor's copy starts with an empty damage list, so the page it hands back carries none.
    m_page.damage.clear();
    auto* layout = new QVBoxLayout(this);

    auto* pageRow = new QHBoxLayout;
    m_caption = new QLineEdit(this);
    m_caption->setObjectName(QStringLiteral("edCaption"));
    m_width = spin(this, "spWidth", 100, 1600);
    m_height = spin(this, "spHeight", 60, 1200);
    pageRow->addWidget(new QLabel(QStringLiteral("标题"), this));
    pageRow->addWidget(m_caption, 1);
    pageRow->addWidget(new QLabel(QStringLiteral("宽"), this));
    pageRow->addWidget(m_width);
    pageRow->addWidget(new QLabel(QStringLiteral("高"), this));
    pageRow->addWidget(m_height);
    layout->addLayout(pageRow);

    auto* body = new QHBoxLayout;
    layout->addLayout(body, 1);
    auto* left = new QVBoxLayout;
    body->addLayout(left);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("controlList"));
    left->addWidget(m_list, 1);
    auto* buttons = new QHBoxLayout;
    auto* add = new QToolButton(this);
    add->setObjectName(QStringLiteral("btnAddControl"));
    add->setText(QStringLiteral("添加"));
    auto* menu = new QMenu(add);
    // Actions are added in the enum's order, one per kind, and m_kind below follows the same
    // order; load() and store() rely on a combo index equalling the kind's value.
    for (int i = 0; i < kDialogControlKinds; ++i) {
        const auto kind = DialogControlKind(i);
        menu->addAction(dialogControlCaption(kind), this, [this, kind] { addControl(kind); });
    }
    add->setMenu(menu);
    add->setPopupMode(QToolButton::InstantPopup);
    auto* remove = new QToolButton(this);
    remove->setObjectName(QStringLiteral("btnRemoveControl"));
    remove->setText(QStringLiteral("删除"));
    auto* up = new QToolButton(this);
    up->setObjectName(QStringLiteral("btnUp"));
    up->setText(QStringLiteral("上移"));
    auto* down = new QToolButton(this);
    down->setObjectName(QStringLiteral("btnDown"));
    down->setText(QStringLiteral("下移"));
    for (QToolButton* b : {add, remove, up, down})
        buttons->addWidget(b);
    left->addLayout(buttons);

    m_canvas = new DialogPageCanvas(&m_page, this);
    body->addWidget(m_canvas, 0, Qt::AlignTop);

    auto* form = new QFormLayout;
    body->addLayout(form);
    m_kind = new QComboBox(this);
    m_kind->setObjectName(QStringLiteral("cbKind"));
    for (int i = 0; i < kDialogControlKinds; ++i)
        m_kind->addItem(dialogControlCaption(DialogControlKind(i)));
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("edName"));
    m_name->setToolTip(QStringLiteral("变量名：报表中用 [名称]，报表语句中用 :名称"));
    m_text = new QLineEdit(this);
    m_text->setObjectName(QStringLiteral("edText"));
    m_value = new QLineEdit(this);
    m_value->setObjectName(QStringLiteral("edValue"));
    m_value->setToolTip(QStringLiteral("初值：日期框 yyyy-MM-dd 或 today，复选框 1 或 0，按钮 ok 或 cancel"));
    m_items = new QPlainTextEdit(this);
    m_items->setObjectName(QStringLiteral("edItems"));
    m_items->setToolTip(QStringLiteral("下拉框的选项，每行一项"));
    m_items->setFixedHeight(80);
    m_x = spin(this, "spX", 0, 1600);
    m_y = spin(this, "spY", 0, 1200);
    m_w = spin(this, "spW", 1, 1600);
    m_h = spin(this, "spH", 1, 1200);
    form->addRow(QStringLiteral("类型"), m_kind);
    form->addRow(QStringLiteral("名称"), m_name);
    form->addRow(QStringLiteral("标题"), m_text);
    form->addRow(QStringLiteral("初值"), m_value);
    form->addRow(QStringLiteral("选项"), m_items);
    form->addRow(QStringLiteral("左"), m_x);
    form->addRow(QStringLiteral("上"), m_y);
    form->addRow(QStringLiteral("宽"), m_w);
    form->addRow(QStringLiteral("高"), m_h);

    auto* box = new QDialogButtonBox(this);
    QPushButton* preview = box->addButton(QStringLiteral("预览"), QDialogButtonBox::ActionRole);
    preview->setObjectName(QStringLiteral("btnPreview"));
    QPushButton* ok = box->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("btnOk"));
    QPushButton* cancel = box->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    layout->addWidget(box);

    connect(box, &QDialogButtonBox::accepted, this, &DialogPageEditor::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Shows the page as it stands, without checking it; whatever is entered in the preview is
    // discarded.
    connect(preview, &QPushButton::clicked, this, [this] {
        DialogForm form(m_page, this);
        Modal::exec(form);
    });
    connect(remove, &QToolButton::clicked, this, &DialogPageEditor::removeControl);
    connect(up, &QToolButton::clicked, this, [this] { moveControl(-1); });
    connect(down, &QToolButton::clicked, this, [this] { moveControl(1); });
    connect(m_list, &QListWidget::currentRowChanged, this, &DialogPageEditor::select);
    connect(m_canvas, &DialogPageCanvas::selectionChanged, this, &DialogPageEditor::select);
    connect(m_canvas, &DialogPageCanvas::moved, this, &DialogPageEditor::load);
    // textEdited fires only on typing, not on load()'s setText calls. The spin boxes and the item
    // list also fire on programmatic changes, which store() ignores through m_loading.
    for (QLineEdit* e : {m_caption, m_name, m_text, m_value})
        connect(e, &QLineEdit::textEdited, this, &DialogPageEditor::store);
    connect(m_items, &QPlainTextEdit::textChanged, this, &DialogPageEditor::store);
    connect(m_kind, &QComboBox::activated, this, &DialogPageEditor::store);
    for (QSpinBox* s : {m_width, m_height, m_x, m_y, m_w, m_h})
        connect(s, &QSpinBox::valueChanged, this, &DialogPageEditor::store);

    refreshList();
    // Selecting the first control fills the fields; with no controls, select(-1) still loads the
    // page's caption and size.
    select(m_page.controls.isEmpty() ? -1 : 0);
}

void DialogPageEditor::refreshList()
{
    // The previous flag is restored rather than cleared, so a call made during loading leaves the
    // flag set for its caller.
    const bool was = m_loading;
    m_loading = true;
    const int row = m_canvas->selected();
    // Clearing and refilling the list emits currentRowChanged, which select() ignores while
    // m_loading is set; the row is then restored from the canvas.
    m_list->clear();
    for (const DialogControl& c : m_page.controls)
        m_list->addItem(shownText(c));
    m_list->setCurrentRow(row);
    m_loading = was;
}

void DialogPageEditor::select(int index)
{
    if (m_loading)
        return;
    m_canvas->select(index);
    m_loading = true;
    // This is done under m_loading so the list's currentRowChanged does not re-enter select().
    m_list->setCurrentRow(m_canvas->selected());
    m_loading = false;
    load();
}

void DialogPageEditor::load()
{
    m_loading = true;
    m_caption->setText(m_page.caption);
    m_width->setValue(m_page.width);
    m_height->setValue(m_page.height);
    const int i = m_canvas->selected();
    const bool has = i >= 0;
    for (QWidget* w : std::initializer_list<QWidget*>{m_kind, m_name, m_text, m_value, m_items, m_x, m_y, m_w, m_h})
        w->setEnabled(has);
    // With nothing selected, a default control fills the disabled fields and clears what the last
    // selection left in them.
    const DialogControl c = has ? m_page.controls[i] : DialogControl();
    m_kind->setCurrentIndex(int(c.kind));
    m_name->setText(c.name);
    m_text->setText(c.caption);
    m_value->setText(c.value);
    m_items->setPlainText(c.items.join(QLatin1Char('\n')));
    m_items->setEnabled(has && c.kind == DialogControlKind::ComboBox);
    // Only controls that carry a value have a variable name to edit.
    m_name->setEnabled(has && c.hasValue());
    m_x->setValue(c.rect.x());
    m_y->setValue(c.rect.y());
    m_w->setValue(c.rect.width());
    m_h->setValue(c.rect.height());
    m_loading = false;
}

void DialogPageEditor::store()
{
    // This runs on every field change, so the page and the selected control always match the form.
    // Rectangle values are taken as typed, without clamping them to the page.
    if (m_loading)
        return;
    m_page.caption = m_caption->text();
    m_page.width = m_width->value();
    m_page.height = m_height->value();
    const int i = m_canvas->selected();
    if (i >= 0) {
        DialogControl& c = m_page.controls[i];
        c.kind = DialogControlKind(m_kind->currentIndex());
        c.name = m_name->text().trimmed();
        c.caption = m_text->text();
        c.value = m_value->text();
        // Blank lines are dropped: A, an empty line and B give the two items A and B.
        c.items = m_items->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        c.rect = QRect(m_x->value(), m_y->value(), m_w->value(), m_h->value());
        m_items->setEnabled(c.kind == DialogControlKind::ComboBox);
        m_name->setEnabled(c.hasValue());
    }
    // pageChanged applies a new width or height to the canvas, and refreshList updates the list
    // text when a name or caption changed.
    m_canvas->pageChanged();
    refreshList();
}

int DialogPageEditor::addControl(DialogControlKind kind)
{
    DialogControl c;
    c.kind = kind;
    // below the lowest control, or at the top
    int y = 10;
    for (const DialogControl& o : m_page.controls)
        y = qMax(y, o.rect.bottom() + 8);
    const bool small = kind == DialogControlKind::Label || kind == DialogControlKind::Button;
    // The top is held to at most the page height minus 26 so the new control fits: on a 60-high
    // page, y 43 becomes 34. Labels and buttons are 80 wide and the other kinds 200.
    c.rect = QRect(10, qMin(y, qMax(0, m_page.height - 26)), small ? 80 : 200, 26);
    if (c.hasValue()) {
        int n = 1;
        auto taken = [this](const QString& name) {
            for (const DialogControl& o : m_page.controls)
                if (o.name.compare(name, Qt::CaseInsensitive) == 0)
                    return true;
            return false;
        };
        // Picks the lowest free number, comparing names case-insensitively; with suffixes 1 and 2
        // taken, the new control gets 3.
        while (taken(dialogControlKindName(kind) + QString::number(n)))
            ++n;
        c.name = dialogControlKindName(kind) + QString::number(n);
    }
    if (kind == DialogControlKind::CheckBox)
        c.value = QStringLiteral("0");
    if (kind == DialogControlKind::DateEdit)
        c.value = QStringLiteral("today");
    if (kind == DialogControlKind::Button)
        c.value = QStringLiteral("ok");
    if (kind == DialogControlKind::Label || kind == DialogControlKind::CheckBox || kind == DialogControlKind::Button)
        c.caption = kind == DialogControlKind::Button ? QStringLiteral("确定") : dialogControlCaption(kind);
    m_page.controls << c;
    const int index = int(m_page.controls.size()) - 1;
    // The canvas is updated and selected before the list is rebuilt, because refreshList takes its
    // row from the canvas; select() then loads the fields.
    m_canvas->pageChanged();
    m_canvas->select(index);
    refreshList();
    select(index);
    return index;
}

void DialogPageEditor::removeControl()
{
    const int i = m_canvas->selected();
    if (i < 0)
        return;
    m_page.controls.removeAt(i);
    m_canvas->pageChanged();
    // Keeps the same index, which now holds the next control, or moves to the new last one.
    // Removing the only control gives qMin(0,-1) = -1, so nothing is selected.
    m_canvas->select(qMin(i, int(m_page.controls.size()) - 1));
    refreshList();
    select(m_canvas->selected());
}

void DialogPageEditor::moveControl(int step)
{
    const int i = m_canvas->selected();
    const int to = i + step;
    // The first control cannot move up and the last cannot move down; with no selection nothing
    // happens.
    if (i < 0 || to < 0 || to >= m_page.controls.size())
        return;
    // Swapping changes the page's order, which is the tab order of the form the operator sees.
    m_page.controls.swapItemsAt(i, to);
    m_canvas->select(to);
    refreshList();
    select(to);
}

void DialogPageEditor::accept()
{
    for (int i = 0; i < m_page.controls.size(); ++i) {
        // Each control is checked against the whole list. The first failure is selected and
        // reported, and the dialog stays open.
        const QString why = checkDialogControl(m_page.controls[i], m_page.controls);
        if (!why.isEmpty()) {
            select(i);
            Msg::box(QStringLiteral("信息提示"), why, Msg::Ok, Msg::Icon::Warning);
            return;
        }
    }
    QDialog::accept();
}
