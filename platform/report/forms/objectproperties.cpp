/*
 * Edits the selected band or report object of the caller's template in place, writing to it
 * directly with no copy kept. A stacked widget holds three pages at indices 0 (nothing selected),
 * 1 (band) and 2 (object), and reload() picks among them using the indices given to
 * setSelection(). reload() fills the widgets under m_loading; each edit signal then runs
 * writeBand() or writeObject(), which copy the widgets into the template and emit changed().
 * Lengths are stored in tenths of a millimetre and shown in millimetres, so reading divides by 10
 * and writing multiplies by 10 and rounds.
 */
#include "platform/report/forms/objectproperties.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "platform/report/reportbarcode.h"
#include "platform/report/reportchart.h"

using namespace Report;

namespace {
// These follow the order of the alignment combo items, and kSides follows the border check boxes
// (左, 上, 右, 下), so a combo or box index picks its flag.
const int kHAligns[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
const int kVAligns[] = {Qt::AlignTop, Qt::AlignVCenter, Qt::AlignBottom};
const int kSides[] = {Left, Top, Right, Bottom};

// Returns the index of the first listed flag present in flags, else the fallback.
// AlignRight|AlignBottom gives 2 against both alignment lists; 0 gives the fallbacks, which in
// reload() mean left and centred.
template <size_t N>
int indexOfFlag(int flags, const int (&list)[N], int fallback)
{
    for (size_t i = 0; i < N; ++i)
        if (flags & list[i])
            return int(i);
    return fallback;
}

QString kindName(ObjectKind k)
{
    switch (k) {
    case ObjectKind::Line: return QStringLiteral("线条");
    case ObjectKind::Picture: return QStringLiteral("图片");
    case ObjectKind::Barcode: return QStringLiteral("条码");
    case ObjectKind::Chart: return QStringLiteral("图表");
    case ObjectKind::RichText: return QStringLiteral("格式文本");
    case ObjectKind::CheckBox: return QStringLiteral("复选框");
    case ObjectKind::Diagonal: return QStringLiteral("斜线");
    case ObjectKind::Angled: return QStringLiteral("斜向文本");
    case ObjectKind::Unknown: return QStringLiteral("未知对象");
    case ObjectKind::Text: break;
    }
    return QStringLiteral("文本");
}

// Listed in the order of the line-style combo's items, so the combo index selects the pen style.
const int kPenStyles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine, Qt::DashDotDotLine};

// An editable list that shows a stored value it does not hold as it is.
// A kind this version does not know stays as the file has it (shown as written, saved unchanged).
void selectChartType(QComboBox* box, const QString& type)
{
    // Only the three built-in kinds stay; an extra item left over from a previously shown object
    // is removed first.
    for (int i = box->count() - 1; i >= 3; --i)
        box->removeItem(i);
    for (int i = 0; i < box->count(); ++i)
        if (box->itemData(i).toString() == type) {
            box->setCurrentIndex(i);
            return;
        }
    // A stored word that is not in the list is added as both text and data, so writeObject saves
    // it back unchanged; "area" appears as a fourth item named area.
    box->addItem(type, type);
    box->setCurrentIndex(box->count() - 1);
}

void setComboText(QComboBox* box, const QString& text)
{
    // MatchFixedString compares case-insensitively, so a stored type that differs only in case
    // selects the listed item; any other text is shown as written in the editable field.
    const int i = box->findText(text, Qt::MatchFixedString);
    if (i >= 0)
        box->setCurrentIndex(i);
    else
        box->setEditText(text);
}
}

ObjectProperties::ObjectProperties(Template* t, const QStringList& fields, QWidget* parent)
    : QWidget(parent), m_t(t)
{
    setObjectName(QStringLiteral("objectProperties"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_pages = new QStackedWidget(this);
    // Pages 0, 1 and 2 are the indices reload() switches between, so this order must stay.
    m_pages->addWidget(new QLabel(QStringLiteral("选择一个区域或对象"), this));
    m_pages->addWidget(buildBandPage());
    m_pages->addWidget(buildObjectPage(fields));
    layout->addWidget(m_pages);
    layout->addStretch();
}

QDoubleSpinBox* ObjectProperties::mmBox(const QString& name)
{
    auto* box = new QDoubleSpinBox(this);
    box->setObjectName(name);
    box->setDecimals(1);
    // One decimal place of a millimetre equals one stored unit; the range is 0 to 2000 mm.
    box->setRange(0, 2000);
    box->setSuffix(QStringLiteral(" mm"));
    // Each box writes the object when changed; during reload the m_loading guard stops the write.
    connect(box, &QDoubleSpinBox::valueChanged, this, [this] { writeObject(); });
    return box;
}

QWidget* ObjectProperties::buildBandPage()
{
    auto* page = new QWidget(this);
    auto* form = new QFormLayout(page);
    m_bandType = new QLabel(page);
    m_bandHeight = new QDoubleSpinBox(page);
    m_bandHeight->setObjectName(QStringLiteral("bandHeight"));
    m_bandHeight->setDecimals(1);
    // A band is at least 1 mm high.
    m_bandHeight->setRange(1, 2000);
    m_bandHeight->setSuffix(QStringLiteral(" mm"));
    m_group = new QLineEdit(page);
    m_group->setObjectName(QStringLiteral("groupExpression"));
    m_group->setPlaceholderText(QStringLiteral("[字段]"));
    form->addRow(QStringLiteral("区域"), m_bandType);
    form->addRow(QStringLiteral("高度"), m_bandHeight);
    form->addRow(QStringLiteral("分组条件"), m_group);
    connect(m_bandHeight, &QDoubleSpinBox::valueChanged, this, [this] { writeBand(); });
    connect(m_group, &QLineEdit::textEdited, this, [this] { writeBand(); });
    return page;
}

QWidget* ObjectProperties::buildObjectPage(const QStringList& fields)
{
    auto* page = new QWidget(this);
    auto* form = new QFormLayout(page);
    m_kind = new QLabel(page);
    m_name = new QLineEdit(page);
    m_name->setObjectName(QStringLiteral("objectName"));
    m_text = new QPlainTextEdit(page);
    m_text->setObjectName(QStringLiteral("objectText"));
    m_text->setFixedHeight(60);
    m_x = mmBox(QStringLiteral("objectX"));
    m_y = mmBox(QStringLiteral("objectY"));
    m_w = mmBox(QStringLiteral("objectWidth"));
    m_h = mmBox(QStringLiteral("objectHeight"));
    m_lineWidth = mmBox(QStringLiteral("lineWidth"));
    // This overrides the shared range: a line is 0.1 to 10 mm, stored as 1 to 100.
    m_lineWidth->setRange(0.1, 10);
    m_font = new QFontComboBox(page);
    m_font->setObjectName(QStringLiteral("fontFamily"));
    m_size = new QDoubleSpinBox(page);
    m_size->setObjectName(QStringLiteral("fontSize"));
    m_size->setRange(4, 96);
    m_size->setDecimals(1);
    m_bold = new QCheckBox(QStringLiteral("粗体"), page);
    m_italic = new QCheckBox(QStringLiteral("斜体"), page);
    m_underline = new QCheckBox(QStringLiteral("下划线"), page);
    m_wrap = new QCheckBox(QStringLiteral("自动换行"), page);
    m_wrap->setObjectName(QStringLiteral("wordWrap"));
    m_hAlign = new QComboBox(page);
    m_hAlign->setObjectName(QStringLiteral("hAlign"));
    m_hAlign->addItems({QStringLiteral("左"), QStringLiteral("中"), QStringLiteral("右")});
    m_vAlign = new QComboBox(page);
    m_vAlign->setObjectName(QStringLiteral("vAlign"));
    m_vAlign->addItems({QStringLiteral("上"), QStringLiteral("中"), QStringLiteral("下")});
    m_decimals = new QSpinBox(page);
    m_decimals->setObjectName(QStringLiteral("decimals"));
    // The minimum, -1, is shown as 原样 instead of a number.
    m_decimals->setRange(-1, 10);
    m_decimals->setSpecialValueText(QStringLiteral("原样"));
    auto* borders = new QHBoxLayout;
    const char* sideNames[] = {"左", "上", "右", "下"};
    for (int i = 0; i < 4; ++i) {
        m_border[i] = new QCheckBox(QString::fromUtf8(sideNames[i]), page);
        borders->addWidget(m_border[i]);
        connect(m_border[i], &QCheckBox::toggled, this, [this] { writeObject(); });
    }
    m_pictureField = new QComboBox(page);
    m_pictureField->setObjectName(QStringLiteral("pictureField"));
    m_pictureField->setEditable(true);
    // An empty first item lets the picture field be cleared, and because the box is editable,
    // names that are not among the dataset's fields can also be typed.
    m_pictureField->addItem(QString());
    m_pictureField->addItems(fields);
    m_pictureFile = new QLineEdit(page);
    m_pictureFile->setObjectName(QStringLiteral("pictureFile"));
    m_keepAspect = new QCheckBox(QStringLiteral("保持比例"), page);
    m_barcodeType = new QComboBox(page);
    m_barcodeType->setObjectName(QStringLiteral("barcodeType"));
    m_barcodeType->setEditable(true);
    // This box is editable too, so a type outside the barcode list can be entered and kept.
    m_barcodeType->addItems(Barcodes::types());
    m_showText = new QCheckBox(QStringLiteral("显示条码文字"), page);
    m_showText->setObjectName(QStringLiteral("showText"));
    m_chartType = new QComboBox(page);
    m_chartType->setObjectName(QStringLiteral("chartType"));
    // the kinds by their Chinese names; the file keeps its own word ("bar", "line", "pie")
    for (const auto& [word, caption] : {std::pair{"bar", "柱形图"}, std::pair{"line", "折线图"}, std::pair{"pie", "饼图"}})
        m_chartType->addItem(QString::fromUtf8(caption), QString::fromLatin1(word));
    m_chartValues = new QLineEdit(page);
    m_chartValues->setObjectName(QStringLiteral("chartValues"));
    m_chartValues->setPlaceholderText(QStringLiteral("[净重] 或 [毛重];[皮重];[净重]"));
    m_chartLabels = new QLineEdit(page);
    m_chartLabels->setObjectName(QStringLiteral("chartLabels"));
    m_chartLabels->setPlaceholderText(QStringLiteral("[货名]（空：按字段）"));
    m_angle = new QDoubleSpinBox(page);
    m_angle->setObjectName(QStringLiteral("angle"));
    m_angle->setRange(-360, 360);
    m_angle->setDecimals(2);
    m_angle->setSuffix(QStringLiteral(" °"));
    m_penStyle = new QComboBox(page);
    m_penStyle->setObjectName(QStringLiteral("penStyle"));
    m_penStyle->addItems({QStringLiteral("实线"), QStringLiteral("虚线"), QStringLiteral("点线"),
                          QStringLiteral("点划线"), QStringLiteral("双点划线")});
    m_diagonalUp = new QCheckBox(QStringLiteral("从左下到右上"), page);
    m_diagonalUp->setObjectName(QStringLiteral("diagonalUp"));
    auto* fontStyle = new QHBoxLayout;
    fontStyle->addWidget(m_size);
    fontStyle->addWidget(m_bold);
    fontStyle->addWidget(m_italic);
    fontStyle->addWidget(m_underline);
    auto* align = new QHBoxLayout;
    align->addWidget(m_hAlign);
    align->addWidget(m_vAlign);
    align->addWidget(m_wrap);
    form->addRow(QStringLiteral("类型"), m_kind);
    form->addRow(QStringLiteral("名称"), m_name);
    form->addRow(QStringLiteral("内容"), m_text);
    form->addRow(QStringLiteral("左"), m_x);
    form->addRow(QStringLiteral("上"), m_y);
    form->addRow(QStringLiteral("宽"), m_w);
    form->addRow(QStringLiteral("高"), m_h);
    form->addRow(QStringLiteral("字体"), m_font);
    form->addRow(QStringLiteral("字号"), fontStyle);
    form->addRow(QStringLiteral("对齐"), align);
    form->addRow(QStringLiteral("小数位"), m_decimals);
    form->addRow(QStringLiteral("边框"), borders);
    form->addRow(QStringLiteral("线宽"), m_lineWidth);
    form->addRow(QStringLiteral("图片字段"), m_pictureField);
    form->addRow(QStringLiteral("图片文件"), m_pictureFile);
    form->addRow(QString(), m_keepAspect);
    form->addRow(QStringLiteral("条码类型"), m_barcodeType);
    form->addRow(QString(), m_showText);
    form->addRow(QStringLiteral("图表类型"), m_chartType);
    form->addRow(QStringLiteral("图表数值"), m_chartValues);
    form->addRow(QStringLiteral("图表分类"), m_chartLabels);
    form->addRow(QStringLiteral("角度"), m_angle);
    form->addRow(QStringLiteral("线型"), m_penStyle);
    form->addRow(QStringLiteral("方向"), m_diagonalUp);
    auto write = [this] { writeObject(); };
    // currentTextChanged catches both picks from the list and typed barcode types.
    connect(m_barcodeType, &QComboBox::currentTextChanged, this, write);
    connect(m_chartType, &QComboBox::currentIndexChanged, this, write);
    connect(m_penStyle, &QComboBox::currentIndexChanged, this, write);
    for (QLineEdit* e : {m_chartValues, m_chartLabels})
        connect(e, &QLineEdit::textEdited, this, write);
    connect(m_angle, &QDoubleSpinBox::valueChanged, this, write);
    for (QCheckBox* c : {m_showText, m_diagonalUp})
        connect(c, &QCheckBox::toggled, this, write);
    connect(m_name, &QLineEdit::textEdited, this, write);
    connect(m_text, &QPlainTextEdit::textChanged, this, write);
    // The family is written only when the operator picks one (the list may lack the stored one).
    connect(m_font, &QFontComboBox::currentFontChanged, this, [this](const QFont& f) {
        // The guard matters because reload's setCurrentFont emits currentFontChanged too.
        if (m_loading || m_band < 0 || m_object < 0)
            return;
        m_t->bands[m_band].objects[m_object].font.family = f.family();
        emit changed();
    });
    connect(m_size, &QDoubleSpinBox::valueChanged, this, write);
    for (QCheckBox* c : {m_bold, m_italic, m_underline, m_wrap, m_keepAspect})
        connect(c, &QCheckBox::toggled, this, write);
    connect(m_hAlign, &QComboBox::currentIndexChanged, this, write);
    connect(m_vAlign, &QComboBox::currentIndexChanged, this, write);
    connect(m_decimals, &QSpinBox::valueChanged, this, write);
    connect(m_pictureField, &QComboBox::currentTextChanged, this, write);
    connect(m_pictureFile, &QLineEdit::textEdited, this, write);
    return page;
}

void ObjectProperties::setSelection(int band, int object)
{
    m_band = band;
    m_object = object;
    // The indices are taken as given; reload() falls back to the band page or the empty page when
    // they lie outside the template.
    reload();
}

void ObjectProperties::reload()
{
    m_loading = true;
    // A band index out of range shows the empty page, and an object index out of range shows the
    // band page.
    if (m_band < 0 || m_band >= m_t->bands.size()) {
        m_pages->setCurrentIndex(0);
    } else if (m_object < 0 || m_object >= m_t->bands[m_band].objects.size()) {
        const Band& b = m_t->bands[m_band];
        m_pages->setCurrentIndex(1);
        m_bandType->setText(bandCaption(b.type));
        // Stored tenths become millimetres, so a height of 123 shows as 12.3 mm.
        m_bandHeight->setValue(b.height / 10.0);
        m_group->setText(b.groupExpression);
        // The grouping condition can be edited only on group header and footer bands.
        m_group->setEnabled(b.type == BandType::GroupHeader || b.type == BandType::GroupFooter);
    } else {
        const Object& o = m_t->bands[m_band].objects[m_object];
        m_pages->setCurrentIndex(2);
        m_kind->setText(kindName(o.kind));
        m_name->setText(o.name);
        // setPlainText would move the cursor and reset the editor's undo history, so the text is
        // set only when it differs from what the editor already holds.
        if (m_text->toPlainText() != o.text)
            m_text->setPlainText(o.text);
        m_x->setValue(o.rect.x() / 10.0);
        m_y->setValue(o.rect.y() / 10.0);
        m_w->setValue(o.rect.width() / 10.0);
        m_h->setValue(o.rect.height() / 10.0);
        m_lineWidth->setValue(o.lineWidth / 10.0);
        // The family is written back only through the handler above, so what the box shows here
        // does not alter the stored family.
        m_font->setCurrentFont(QFont(o.font.family));
        m_size->setValue(o.font.pointSize);
        m_bold->setChecked(o.font.bold);
        m_italic->setChecked(o.font.italic);
        m_underline->setChecked(o.font.underline);
        m_wrap->setChecked(o.wordWrap);
        m_hAlign->setCurrentIndex(indexOfFlag(o.align, kHAligns, 0));
        m_vAlign->setCurrentIndex(indexOfFlag(o.align, kVAligns, 1));
        m_decimals->setValue(o.decimals);
        for (int i = 0; i < 4; ++i)
            m_border[i]->setChecked(o.borders & kSides[i]);
        m_pictureField->setCurrentText(o.pictureField);
        m_pictureFile->setText(o.pictureFile);
        m_keepAspect->setChecked(o.keepAspect);
        setComboText(m_barcodeType, o.barcodeType);
        m_showText->setChecked(o.showText);
        selectChartType(m_chartType, o.chartType);
        m_chartValues->setText(o.chartValues);
        m_chartLabels->setText(o.chartLabels);
        m_angle->setValue(o.angle);
        // For a style outside the list, std::find yields the end, index 5; % 5 turns that into 0,
        // the solid line.
        m_penStyle->setCurrentIndex(qMax(0, int(std::find(std::begin(kPenStyles), std::end(kPenStyles), o.penStyle)
                                                - std::begin(kPenStyles))) % int(std::size(kPenStyles)));
        m_diagonalUp->setChecked(o.diagonalUp);
        const ObjectKind k = o.kind;
        auto is = [k](std::initializer_list<ObjectKind> kinds) { return std::find(kinds.begin(), kinds.end(), k) != kinds.end(); };
        using K = ObjectKind;
        // text covers the kinds with alignment, and anyText adds rich text for the font styles.
        // The enables below mirror which fields writeObject writes for each kind.
        const bool text = is({K::Text, K::Angled}), anyText = is({K::Text, K::Angled, K::RichText});
        m_text->setEnabled(is({K::Text, K::Angled, K::RichText, K::Barcode, K::CheckBox}));
        for (QWidget* w : std::initializer_list<QWidget*>{m_bold, m_italic, m_underline})
            w->setEnabled(anyText);
        m_font->setEnabled(anyText || is({K::Barcode, K::Chart}));
        m_size->setEnabled(anyText || k == K::Chart);
        for (QWidget* w : std::initializer_list<QWidget*>{m_hAlign, m_vAlign})
            w->setEnabled(text);
        m_wrap->setEnabled(k == K::Text);
        m_decimals->setEnabled(anyText || is({K::Barcode, K::Chart}));
        for (QWidget* w : std::initializer_list<QWidget*>{m_pictureField, m_pictureFile, m_keepAspect})
            w->setEnabled(k == K::Picture);
        m_barcodeType->setEnabled(k == K::Barcode);
        m_showText->setEnabled(k == K::Barcode);
        for (QWidget* w : std::initializer_list<QWidget*>{m_chartType, m_chartValues, m_chartLabels})
            w->setEnabled(k == K::Chart);
        m_angle->setEnabled(k == K::Angled);
        m_penStyle->setEnabled(k == K::Diagonal);
        m_diagonalUp->setEnabled(k == K::Diagonal);
        for (QCheckBox* c : m_border)
            c->setEnabled(!is({K::Line, K::Diagonal, K::Unknown}));
        for (QWidget* w : std::initializer_list<QWidget*>{m_name, m_x, m_y, m_w, m_h, m_lineWidth})
            w->setEnabled(k != K::Unknown);
    }
    m_loading = false;
}

void ObjectProperties::writeBand()
{
    if (m_loading || m_band < 0)
        return;
    Band& b = m_t->bands[m_band];
    // A height of 12.3 mm is stored as 123.
    b.height = qRound(m_bandHeight->value() * 10);
    // This is written for every band type, though only group bands can edit it.
    b.groupExpression = m_group->text().trimmed();
    emit changed();
}

void ObjectProperties::writeObject()
{
    if (m_loading || m_band < 0 || m_object < 0)
        return;
    Object& o = m_t->bands[m_band].objects[m_object];
    using K = ObjectKind;
    const K k = o.kind;
    // An object of an unknown kind is never written, so it stays as it was read.
    if (k == K::Unknown)
        return;
    o.name = m_name->text().trimmed();
    // Each property is written only for the kinds that use it, so a kind's unused fields keep
    // their stored values.
    if (k == K::Text || k == K::Angled || k == K::RichText || k == K::Barcode || k == K::CheckBox)
        o.text = m_text->toPlainText();
    if (k == K::Text || k == K::Angled || k == K::RichText || k == K::Chart)
        o.font.pointSize = m_size->value();
    if (k == K::Text || k == K::Angled || k == K::RichText) {
        o.font.bold = m_bold->isChecked();
        o.font.italic = m_italic->isChecked();
        o.font.underline = m_underline->isChecked();
    }
    if (k == K::Text)
        o.wordWrap = m_wrap->isChecked();
    if (k == K::Text || k == K::Angled)
        o.align = kHAligns[m_hAlign->currentIndex()] | kVAligns[m_vAlign->currentIndex()];
    if (k == K::Text || k == K::Angled || k == K::RichText || k == K::Barcode || k == K::Chart)
        o.decimals = m_decimals->value();
    if (k == K::Barcode) {
        o.barcodeType = m_barcodeType->currentText().trimmed();
        o.showText = m_showText->isChecked();
    }
    if (k == K::Chart) {
        o.chartType = m_chartType->currentData().toString();
        o.chartValues = m_chartValues->text().trimmed();
        o.chartLabels = m_chartLabels->text().trimmed();
    }
    if (k == K::Angled)
        o.angle = m_angle->value();
    if (k == K::Diagonal) {
        // qMax guards against index -1, which a combo with no current item reports.
        o.penStyle = kPenStyles[qMax(0, m_penStyle->currentIndex())];
        o.diagonalUp = m_diagonalUp->isChecked();
    }
    // Position and size are written for every editable kind, each millimetre value multiplied by
    // 10 and rounded.
    o.rect = QRect(qRound(m_x->value() * 10), qRound(m_y->value() * 10), qRound(m_w->value() * 10),
                   qRound(m_h->value() * 10));
    o.lineWidth = qRound(m_lineWidth->value() * 10);
    // Border flags are rebuilt from the four boxes, so 左 and 下 checked give Left|Bottom; lines and
    // diagonals keep their stored flags.
    if (o.kind != ObjectKind::Line && o.kind != ObjectKind::Diagonal) {
        o.borders = NoBorder;
        for (int i = 0; i < 4; ++i)
            if (m_border[i]->isChecked())
                o.borders |= kSides[i];
    }
    if (o.kind == ObjectKind::Picture) {
        o.pictureField = m_pictureField->currentText().trimmed();
        o.pictureFile = m_pictureFile->text().trimmed();
        o.keepAspect = m_keepAspect->isChecked();
    }
    // The signal is emitted on every write, including writes that change nothing.
    emit changed();
}
