/*
 * Runs the report designer as a modal dialog over a Template that it edits in place. Data fields
 * and variables are listed on the left, the DesignCanvas sits in a scroll area in the middle and
 * the ObjectProperties panel is on the right, and all of them hold the same Template pointer. The
 * toolbar adds and removes bands and objects and opens the page setup and dialog-page editors. The
 * toolbar's changes, and edits from the canvas and the panel, go through edited(), which marks the
 * template modified and puts a star in the title. Canvas and panel edits are also followed by
 * keepObjectsInBands and a redraw. Closing by any route passes through done(), which offers to
 * save unsaved changes.
 */
#include "platform/report/forms/designer.h"

#include "platform/report/forms/designcanvas.h"
#include "platform/report/forms/dialogpageeditor.h"
#include "platform/report/forms/objectproperties.h"
#include "platform/report/forms/pagesetupdialog.h"
#include "platform/report/templateio.h"
#include "platform/base/msg.h"
#include "platform/ui/modal.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Report;

namespace {
// Bands stand in this order; a new band goes after the last band of its rank or before.
int rank(BandType t)
{
    // Position of a band type in the printed order; a type not in the list ranks 0, as the report
    // header does.
    const BandType order[] = {BandType::ReportHeader, BandType::PageHeader, BandType::ColumnHeader,
                              BandType::GroupHeader, BandType::Detail, BandType::GroupFooter,
                              BandType::Summary, BandType::ReportFooter, BandType::PageFooter};
    for (int i = 0; i < 9; ++i)
        if (order[i] == t)
            return i;
    return 0;
}

QToolButton* toolButton(QWidget* parent, const QString& name, const QString& text)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    // Toolbar buttons take no focus, so clicking one leaves keyboard focus on the canvas with its
    // arrow and Delete keys.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}
}

Designer::Designer(Template* t, const QStringList& fields, const QStringList& variables, QWidget* parent)
    : QDialog(parent), m_t(t)
{
    setObjectName(QStringLiteral("Designer"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    resize(1100, 750);
    auto* layout = new QVBoxLayout(this);
    buildToolBar(layout);

    auto* splitter = new QSplitter(this);
    layout->addWidget(splitter);
    auto* left = new QWidget(splitter);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->addWidget(new QLabel(QStringLiteral("数据字段"), left));
    m_fields = new QListWidget(left);
    m_fields->setObjectName(QStringLiteral("fieldList"));
    m_fields->addItems(fields);
    leftLayout->addWidget(m_fields);
    leftLayout->addWidget(new QLabel(QStringLiteral("报表变量"), left));
    m_variables = new QListWidget(left);
    m_variables->setObjectName(QStringLiteral("variableList"));
    leftLayout->addWidget(m_variables);
    auto* varRow = new QHBoxLayout;
    m_newVariable = new QLineEdit(left);
    m_newVariable->setObjectName(QStringLiteral("newVariable"));
    auto* addVar = new QPushButton(QStringLiteral("添加变量"), left);
    addVar->setObjectName(QStringLiteral("btnAddVariable"));
    varRow->addWidget(m_newVariable);
    varRow->addWidget(addVar);
    leftLayout->addLayout(varRow);
    // The caller's variables are listed unless the template already has them (case ignored); the
    // template's own come next, then the names set by the dialog page's controls.
    for (const QString& v : variables)
        if (!m_t->variables.contains(v, Qt::CaseInsensitive))
            m_variables->addItem(v);
    m_variables->addItems(m_t->variables);
    listDialogVariables();

    auto* scroll = new QScrollArea(splitter);
    // The canvas is created without a parent; setWidget makes the scroll area its owner.
    m_canvas = new DesignCanvas(m_t);
    scroll->setWidget(m_canvas);
    scroll->setBackgroundRole(QPalette::Dark);
    m_props = new ObjectProperties(m_t, fields, splitter);
    splitter->addWidget(left);
    splitter->addWidget(scroll);
    splitter->addWidget(m_props);
    // Only the canvas's column grows when the window is resized.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({220, 560, 320});

    // Double-clicking a field or a variable adds a text object that shows it as [name].
    connect(m_fields, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* i) { addField(i->text()); });
    connect(m_variables, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* i) { addField(i->text()); });
    connect(addVar, &QPushButton::clicked, this, [this] {
        addVariable(m_newVariable->text());
        m_newVariable->clear();
    });
    connect(m_canvas, &DesignCanvas::selectionChanged, this, &Designer::selectionChanged);
    // An object never leaves its band: what would stand out is put back at once.
    connect(m_canvas, &DesignCanvas::objectEdited, this, [this] {
        m_t->keepObjectsInBands();
        m_canvas->modelChanged();
        // The panel is reloaded because keepObjectsInBands may have moved the object it shows.
        m_props->reload();
        edited();
    });
    connect(m_canvas, &DesignCanvas::deleteRequested, this, &Designer::deleteObject);
    connect(m_props, &ObjectProperties::changed, this, [this] {
        // The reload is queued, so the panel is not reloaded while its own changed signal is still
        // being delivered. It runs only when keepObjectsInBands reports a change.
        if (m_t->keepObjectsInBands())
            QMetaObject::invokeMethod(m_props, &ObjectProperties::reload, Qt::QueuedConnection);
        m_canvas->modelChanged();
        edited();
    });
    updateTitle();
    // Controls dropped while reading the dialog page are reported once, on opening. The damage
    // list is not saved, so saving makes their loss final.
    if (!m_t->dialog.damage.isEmpty())
        failed(QStringLiteral("报表格式文件 %1 的对话框页已损坏，以下部分已略去（保存后不再保留）：\n%2")
                   .arg(m_t->fileName, m_t->dialog.damage.join(QLatin1Char('\n'))));
}

void Designer::listDialogVariables()
{
    // Adds each dialog control's variable unless the list already shows that name;
    // MatchFixedString compares without case. Names are only ever added, so a control removed from
    // the page leaves its name listed.
    for (const DialogControl& c : m_t->dialog.controls)
        if (c.hasValue() && m_variables->findItems(c.name, Qt::MatchFixedString).isEmpty())
            m_variables->addItem(c.name);
}

void Designer::buildToolBar(QVBoxLayout* layout)
{
    auto* bar = new QHBoxLayout;
    layout->addLayout(bar);
    QToolButton* saveButton = toolButton(this, QStringLiteral("btnSave"), QStringLiteral("保存"));
    QToolButton* saveAsButton = toolButton(this, QStringLiteral("btnSaveAs"), QStringLiteral("另存为"));
    QToolButton* page = toolButton(this, QStringLiteral("btnPageSetup"), QStringLiteral("页面设置"));
    QToolButton* band = toolButton(this, QStringLiteral("btnAddBand"), QStringLiteral("添加区域"));
    auto* bandMenu = new QMenu(band);
    // The menu offers the BandType values 0 to 8, each under its bandCaption; addBand decides
    // where the chosen type goes.
    for (int i = 0; i < 9; ++i) {
        const auto type = BandType(i);
        bandMenu->addAction(bandCaption(type), this, [this, type] { addBand(type); });
    }
    band->setMenu(bandMenu);
    band->setPopupMode(QToolButton::InstantPopup);
    QToolButton* delBand = toolButton(this, QStringLiteral("btnDeleteBand"), QStringLiteral("删除区域"));
    QToolButton* text = toolButton(this, QStringLiteral("btnAddText"), QStringLiteral("文本"));
    QToolButton* line = toolButton(this, QStringLiteral("btnAddLine"), QStringLiteral("线条"));
    QToolButton* picture = toolButton(this, QStringLiteral("btnAddPicture"), QStringLiteral("图片"));
    const struct {
        ObjectKind kind;
        const char* name;
        const char* caption;
    } more[] = {
        {ObjectKind::Barcode, "btnAddBarcode", "条码"}, {ObjectKind::Chart, "btnAddChart", "图表"},
        {ObjectKind::RichText, "btnAddRichText", "格式文本"}, {ObjectKind::CheckBox, "btnAddCheckBox", "复选框"},
        {ObjectKind::Diagonal, "btnAddDiagonal", "斜线"}, {ObjectKind::Angled, "btnAddAngled", "斜向文本"},
    };
    QToolButton* del = toolButton(this, QStringLiteral("btnDeleteObject"), QStringLiteral("删除对象"));
    QToolButton* dialog = toolButton(this, QStringLiteral("btnDialogPage"), QStringLiteral("对话框页"));
    QToolButton* close = toolButton(this, QStringLiteral("btnClose"), QStringLiteral("退出"));
    // The buttons stand in this order, followed by the six from the table, then delete, dialog
    // page and close.
    for (QToolButton* b : {saveButton, saveAsButton, page, band, delBand, text, line, picture})
        bar->addWidget(b);
    for (const auto& m : more) {
        QToolButton* b = toolButton(this, QLatin1String(m.name), QString::fromUtf8(m.caption));
        bar->addWidget(b);
        const ObjectKind kind = m.kind;
        connect(b, &QToolButton::clicked, this, [this, kind] { addObject(kind); });
    }
    bar->addWidget(del);
    bar->addWidget(dialog);
    bar->addWidget(close);
    bar->addStretch();
    connect(saveButton, &QToolButton::clicked, this, &Designer::save);
    connect(saveAsButton, &QToolButton::clicked, this, [this] {
        // Cancelling the file dialog leaves the template and its file name as they were.
        const QString f = QFileDialog::getSaveFileName(this, QStringLiteral("另存为"), m_t->fileName,
                                                       QStringLiteral("报表格式 (*.rmf *.rls)"));
        if (!f.isEmpty())
            saveAs(f);
    });
    connect(page, &QToolButton::clicked, this, &Designer::pageSetup);
    connect(delBand, &QToolButton::clicked, this, &Designer::deleteBand);
    connect(text, &QToolButton::clicked, this, [this] { addObject(ObjectKind::Text, QStringLiteral("文本")); });
    connect(line, &QToolButton::clicked, this, [this] { addObject(ObjectKind::Line); });
    connect(picture, &QToolButton::clicked, this, [this] { addObject(ObjectKind::Picture); });
    connect(del, &QToolButton::clicked, this, &Designer::deleteObject);
    connect(dialog, &QToolButton::clicked, this, &Designer::editDialogPage);
    // Closing goes through accept and so through done(), which asks about unsaved changes.
    connect(close, &QToolButton::clicked, this, &QDialog::accept);
}

int Designer::design(Template* t, const QStringList& fields, const QStringList& variables, QWidget* parent)
{
    // Runs modally and returns exec's result. The Template keeps every edit, whatever that result
    // is.
    Designer d(t, fields, variables, parent);
    return d.exec();
}

void Designer::editDialogPage()
{
    DialogPageEditor editor(m_t->dialog, this);
    // An editor closed without accepting, or accepted unchanged, leaves the template and the
    // modified flag alone.
    if (Modal::exec(editor) != QDialog::Accepted || editor.page() == m_t->dialog)
        return;
    m_t->dialog = editor.page();
    listDialogVariables();
    edited();
}

void Designer::updateTitle()
{
    // A template without a file name shows as unnamed; the star marks unsaved edits.
    const QString name = m_t->fileName.isEmpty() ? QStringLiteral("(未命名)") : QFileInfo(m_t->fileName).fileName();
    setWindowTitle(QStringLiteral("报表设计 - ") + name + (m_modified ? QStringLiteral(" *") : QString()));
}

void Designer::edited()
{
    m_modified = true;
    updateTitle();
}

void Designer::failed(const QString& error)
{
    Msg::box(QStringLiteral("信息提示"), error, Msg::Ok, Msg::Icon::Warning);
}

void Designer::selectionChanged()
{
    m_props->setSelection(m_canvas->selectedBand(), m_canvas->selectedObject());
}

bool Designer::save()
{
    // A template never saved asks for a path first. Cancelling returns false, which done() takes
    // as a reason to stay open.
    if (m_t->fileName.isEmpty()) {
        const QString f = QFileDialog::getSaveFileName(this, QStringLiteral("保存"), QString(),
                                                       QStringLiteral("报表格式 (*.rmf *.rls)"));
        return !f.isEmpty() && saveAs(f);
    }
    return saveAs(m_t->fileName);
}

bool Designer::saveAs(const QString& path)
{
    QString error;
    if (!TemplateIo::save(*m_t, path, &error)) {
        failed(error);
        return false;
    }
    // The file name and the modified flag change only after TemplateIo::save succeeds. On failure
    // the error is shown and the old name is kept.
    m_t->fileName = path;
    m_modified = false;
    updateTitle();
    return true;
}

void Designer::pageSetup()
{
    PageSetupDialog dialog(m_t->page, this);
    // A setup accepted without changes does not mark the template modified.
    if (dialog.exec() != QDialog::Accepted || dialog.setup() == m_t->page)
        return;
    m_t->page = dialog.setup();
    m_canvas->modelChanged();
    edited();
}

int Designer::addBand(BandType type)
{
    int at = 0;
    // Walks past every band ranked at or before the new type and inserts there. With [page header,
    // detail, page footer], a group header (rank 3) passes the page header (1), stops at the
    // detail (4) and goes in at index 1.
    while (at < m_t->bands.size() && rank(m_t->bands[at].type) <= rank(type))
        ++at;
    Band b;
    b.type = type;
    m_t->bands.insert(at, b);
    // The new band becomes the selection, so the next object added lands in it.
    m_canvas->select(at, -1);
    edited();
    return at;
}

void Designer::deleteBand()
{
    const int band = m_canvas->selectedBand();
    if (band < 0)
        return;
    // The band's objects go with it. The selection is cleared because its indices no longer hold.
    m_t->bands.remove(band);
    m_canvas->select(-1, -1);
    edited();
}

int Designer::targetBand() const
{
    // An object goes into the selected band, else into the first detail band, else into the first
    // band; the result is -1 when the template has no bands.
    if (m_canvas->selectedBand() >= 0)
        return m_canvas->selectedBand();
    for (int i = 0; i < m_t->bands.size(); ++i)
        if (m_t->bands[i].type == BandType::Detail)
            return i;
    return m_t->bands.isEmpty() ? -1 : 0;
}

int Designer::addObject(ObjectKind kind, const QString& text)
{
    const int band = targetBand();
    if (band < 0)
        return -1;
    Band& b = m_t->bands[band];
    // Right of the objects already there, so a new object never hides one.
    int x = 0;
    // x becomes the rightmost right edge among the band's objects.
    for (const Object& o : b.objects)
        x = qMax(x, o.rect.x() + o.rect.width());
    // Capped so that a 300-unit object still starts within the printable width. With 1900 units
    // printable and objects ending at 1700, x is 1600. Wider kinds are left to keepObjectsInBands
    // below.
    x = qMin(x, qMax(0, m_t->page.printableRect().width() - 300));
    Object o;
    o.kind = kind;
    o.text = text;
    // 300 × 60 units (30 × 6 mm), unless the kind sets its own size below.
    QSize size(300, 60);
    const char* stem = "text";
    switch (kind) {
    case ObjectKind::Line: stem = "line"; size = QSize(300, 0); break;
    case ObjectKind::Picture: stem = "picture"; break;
    case ObjectKind::Barcode:
        stem = "barcode";
        size = QSize(500, 150);
        if (o.text.isEmpty())
            o.text = QStringLiteral("12345678");
        break;
    case ObjectKind::Chart: stem = "chart"; size = QSize(800, 500); break;
    case ObjectKind::RichText:
        stem = "richtext";
        if (o.text.isEmpty())
            o.text = QStringLiteral("<b>格式文本</b>");
        break;
    case ObjectKind::CheckBox: stem = "checkbox"; size = QSize(60, 60); break;
    case ObjectKind::Diagonal: stem = "diagonal"; size = QSize(300, 100); break;
    case ObjectKind::Angled:
        stem = "angled";
        size = QSize(400, 200);
        o.angle = 30;
        if (o.text.isEmpty())
            o.text = QStringLiteral("斜向文本");
        o.align = Qt::AlignHCenter | Qt::AlignVCenter;
        break;
    case ObjectKind::Text: case ObjectKind::Unknown: break;
    }
    // The name is the stem plus the band's object count after adding, so a text added to a band
    // that holds two objects is named text3.
    o.name = QStringLiteral("%1%2").arg(QLatin1String(stem)).arg(b.objects.size() + 1);
    // The box starts at the band's top and is never taller than the band; a line keeps zero
    // height.
    o.rect = QRect(x, 0, size.width(), kind == ObjectKind::Line ? 0 : qMin(b.height, size.height()));
    b.objects << o;
    // keepObjectsInBands runs before the selection, so the canvas selects the object where it
    // finally stands.
    m_t->keepObjectsInBands();
    m_canvas->select(band, int(b.objects.size()) - 1);
    edited();
    return int(b.objects.size()) - 1;
}

int Designer::addField(const QString& name)
{
    // A field or variable becomes a text object whose text is the expression [name].
    return addObject(ObjectKind::Text, QStringLiteral("[%1]").arg(name));
}

void Designer::deleteObject()
{
    const int band = m_canvas->selectedBand(), object = m_canvas->selectedObject();
    if (band < 0 || object < 0)
        return;
    m_t->bands[band].objects.remove(object);
    // The band stays selected, so the next object added goes into it again.
    m_canvas->select(band, -1);
    edited();
}

void Designer::addVariable(const QString& name)
{
    const QString n = name.trimmed();
    // Blank names, and names already present in any case, are ignored.
    if (n.isEmpty() || m_t->variables.contains(n, Qt::CaseInsensitive))
        return;
    m_t->variables << n;
    m_variables->addItem(n);
    edited();
}

void Designer::done(int r)
{
    // Every way of closing comes through here. Cancel, or Yes with a save that fails or is
    // cancelled, keeps the designer open. No closes it: the edits stay in the Template, which was
    // changed in place, but they are not written to the file.
    if (m_modified) {
        const int answer = Msg::box(QStringLiteral("信息提示"), QStringLiteral("报表格式已修改，是否保存？"),
                                    Msg::Yes | Msg::No | Msg::Cancel, Msg::Icon::Question);
        if (answer == Msg::Cancel || (answer == Msg::Yes && !save()))
            return;
    }
    QDialog::done(r);
}
