/*
 * Draws a report template's bands one under another, each under a caption bar, and lets the mouse
 * and keyboard select, move and resize their objects. Template positions are in units of 0.1 mm
 * (kSnap of 10 is 1 mm), and scale() turns them into pixels. bandTop, bandArea and objectRect work
 * out every on-screen rectangle from the template on each call, so the widget keeps only the
 * selection and the drag state. Edits are written straight into the Template's objects and
 * announced by objectEdited. After the template changes elsewhere, modelChanged must run to drop a
 * selection that no longer exists and to resize the widget.
 */
#include "platform/report/forms/designcanvas.h"

#include "platform/report/reportbarcode.h"
#include "platform/report/reportchart.h"
#include "platform/report/reportpainter.h"
#include "platform/report/reportrichtext.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

using namespace Report;

namespace {
const int kMargin = 10;    // pixels left of and above the bands
const int kCaption = 18;   // height of a band's caption bar
// Side of the square resize handle at the selected object's bottom-right corner, in pixels.
const int kHandle = 7;
const int kSnap = 10;      // units: 1 mm

// Rounds to the nearest whole millimetre: 47 units gives qRound(4.7) = 5, so 50; 44 gives 40.
int snap(double units)
{
    return qRound(units / kSnap) * kSnap;
}

// A sample value a barcode of that type encodes, shown while its value is an expression.
QString sampleValue(const QString& type)
{
    return type.compare(QLatin1String("ean13"), Qt::CaseInsensitive) == 0 ? QStringLiteral("690123456789")
                                                                           : QStringLiteral("12345678");
}

// How an object looks in the designer: as it prints, with its expressions as text and sample
// data where it needs values (a barcode, a chart); what cannot print is a marked box.
QVector<Primitive> designPrimitives(const Object& o)
{
    // Every kind starts from the object's own geometry, borders, font, alignment and text; the
    // switch below changes only what a kind draws differently.
    Primitive prim;
    prim.rect = o.rect;
    prim.borders = o.borders;
    prim.lineWidth = o.lineWidth;
    prim.font = o.font;
    prim.align = o.align;
    prim.wordWrap = o.wordWrap;
    prim.text = o.text;
    switch (o.kind) {
    case ObjectKind::Line:
        prim.kind = Primitive::Line;
        break;
    case ObjectKind::Diagonal:
        prim.kind = Primitive::Line;
        prim.penStyle = o.penStyle;
        // An upward diagonal becomes a rect anchored at the bottom edge with negative height, so
        // the line runs from bottom-left to top-right.
        if (o.diagonalUp)
            prim.rect = QRect(o.rect.x(), o.rect.y() + o.rect.height(), o.rect.width(), -o.rect.height());
        break;
    case ObjectKind::Text:
        prim.kind = Primitive::Text;
        break;
    case ObjectKind::Picture:
        prim.kind = Primitive::Text;
        // The picture itself is not loaded here: its box shows its file or, when it is bound to a
        // field, the field as [name].
        prim.text = QStringLiteral("图片 %1").arg(o.pictureField.isEmpty() ? o.pictureFile : QStringLiteral("[%1]").arg(o.pictureField));
        prim.align = Qt::AlignCenter;
        break;
    case ObjectKind::Barcode: {
        // A barcode type missing from Barcodes::types() is drawn as a marked box rather than as a
        // symbol.
        prim.kind = Barcodes::types().contains(o.barcodeType.trimmed(), Qt::CaseInsensitive) ? Primitive::Barcode
                                                                                              : Primitive::Marked;
        // A text containing '[' is taken as an expression, which cannot be encoded until the
        // report runs.
        const bool constant = !o.text.contains(QLatin1Char('['));
        prim.barcodeType = o.barcodeType.trimmed().toLower();
        // A constant that fails the type's check is also replaced by the sample, so the symbol is
        // always drawn from a value that passes.
        prim.text = constant && Barcodes::check(prim.barcodeType, o.text).isEmpty() ? o.text : sampleValue(prim.barcodeType);
        if (!constant && o.showText && prim.kind == Primitive::Barcode) {
            // The symbol of a sample, the expression where its text prints.
            prim.showText = false;
            // The lower fifth of the box carries the text. For a barcode 150 units high that is 30
            // units, and a font of 30 × 0.8 × 72 / 254 ≈ 6.8 pt (254 units and 72 points per
            // inch), never less than 5 pt.
            const int textHeight = o.rect.height() / 5;
            prim.rect.setHeight(o.rect.height() - textHeight);
            Primitive label;
            label.kind = Primitive::Text;
            label.rect = QRect(o.rect.x(), o.rect.bottom() + 1 - textHeight, o.rect.width(), textHeight);
            label.text = o.text;
            label.font = o.font;
            label.font.pointSize = qMax(5.0, textHeight * 0.8 * 72 / 254);
            label.align = Qt::AlignCenter;
            return {prim, label};
        }
        prim.showText = o.showText;
        break;
    }
    case ObjectKind::Chart:
        prim.kind = Charts::isType(o.chartType) ? Primitive::Chart : Primitive::Marked;
        prim.chartType = o.chartType.trimmed().toLower();
        prim.decimals = o.decimals;
        // A chart has no data in the designer; these four fixed points let its type be seen.
        prim.labels = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")};
        prim.values = {3, 5, 2, 4};
        break;
    case ObjectKind::RichText:
        // Rich text that fails its check is shown as a marked box instead of being rendered.
        prim.kind = RichText::check(o.text).isEmpty() ? Primitive::RichText : Primitive::Marked;
        break;
    case ObjectKind::CheckBox:
        prim.kind = Primitive::CheckBox;
        // Drawn ticked so that the box's mark can be seen.
        prim.checked = true;
        break;
    case ObjectKind::Angled:
        prim.kind = Primitive::Angled;
        prim.angle = o.angle;
        break;
    case ObjectKind::Unknown:
        prim.kind = Primitive::Marked;
        break;
    }
    return {prim};
}

QString caption(const Band& b)
{
    QString c = bandCaption(b.type);
    if (b.type == BandType::GroupHeader || b.type == BandType::GroupFooter)
        c += QStringLiteral("  ") + b.groupExpression;
    return c;
}
}

DesignCanvas::DesignCanvas(Template* t, QWidget* parent) : QWidget(parent), m_t(t)
{
    setObjectName(QStringLiteral("designCanvas"));
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xe8, 0xe8, 0xe8));
    setPalette(pal);
    // Sizes the widget for the template before it is first shown.
    modelChanged();
}

void DesignCanvas::setZoom(double zoom)
{
    // Zoom is kept between a quarter and four times; modelChanged then resizes the widget to the
    // new scale.
    m_zoom = qBound(0.25, zoom, 4.0);
    modelChanged();
}

double DesignCanvas::scale() const
{
    // Pixels per template unit: 96 pixels per inch over 254 units per inch, times the zoom. At
    // zoom 1, a 10 mm (100-unit) band is about 38 pixels.
    return m_zoom * 96.0 / 254.0;
}

int DesignCanvas::bandTop(int band) const
{
    // Sums each earlier band's caption bar, its scaled height and a 1-pixel gap, then adds this
    // band's own caption. With the first band 200 units high at zoom 1, band 0 starts at 10 + 18 =
    // 28 and band 1 at 10 + 18 + 76 + 1 + 18 = 123.
    int y = kMargin;
    for (int i = 0; i < band; ++i)
        y += kCaption + qRound(m_t->bands[i].height * scale()) + 1;
    return y + kCaption;
}

QRect DesignCanvas::bandArea(int band) const
{
    if (band < 0 || band >= m_t->bands.size())
        return QRect();
    // Every band is as wide as the page's printable width. An index out of range gives a null
    // rect, which callers read as nothing there.
    return QRect(kMargin, bandTop(band), qRound(m_t->page.printableRect().width() * scale()),
                 qRound(m_t->bands[band].height * scale()));
}

QRect DesignCanvas::objectRect(int band, int object) const
{
    if (band < 0 || band >= m_t->bands.size() || object < 0 || object >= m_t->bands[band].objects.size())
        return QRect();
    const QRect r = m_t->bands[band].objects[object].rect;
    const double s = scale();
    const QRect area = bandArea(band);
    // Tiny objects, zero-height lines among them, still get at least 3 pixels each way, so they
    // can be seen and clicked.
    return QRect(area.left() + qRound(r.x() * s), area.top() + qRound(r.y() * s),
                 qMax(3, qRound(r.width() * s)), qMax(3, qRound(r.height() * s)));
}

QSize DesignCanvas::sizeHint() const
{
    // bandTop of one past the last band, minus a caption, is the pixel just below the last band's
    // gap. With no bands, the height is only the margin.
    const int h = m_t->bands.isEmpty() ? kMargin : bandTop(int(m_t->bands.size())) - kCaption;
    return QSize(2 * kMargin + qRound(m_t->page.printableRect().width() * scale()), h + kMargin);
}

void DesignCanvas::modelChanged()
{
    // After bands or objects were removed elsewhere, the selection may point past the end; it is
    // cleared before anything draws it or dereferences it.
    if (m_band >= m_t->bands.size())
        m_band = -1;
    if (m_band < 0 || m_object >= m_t->bands[m_band].objects.size())
        m_object = -1;
    resize(sizeHint());
    // Setting the minimum size as well keeps an enclosing scroll area from shrinking the canvas
    // below its content.
    setMinimumSize(sizeHint());
    update();
}

void DesignCanvas::select(int band, int object)
{
    m_band = band;
    m_object = object;
    // Indices are checked here only as far as modelChanged clears them; selectionChanged is
    // emitted after that clamp.
    modelChanged();
    emit selectionChanged();
}

Object* DesignCanvas::selected()
{
    if (m_band < 0 || m_object < 0)
        return nullptr;
    // The pointer goes straight into the template's vector, so it is invalid once objects are
    // added to or removed from that band.
    return &m_t->bands[m_band].objects[m_object];
}

QRect DesignCanvas::handleRect() const
{
    const QRect r = objectRect(m_band, m_object);
    // The handle covers the corner and reaches one pixel beyond the object's right and bottom
    // edges.
    return r.isNull() ? QRect() : QRect(r.right() - kHandle + 2, r.bottom() - kHandle + 2, kHandle, kHandle);
}

void DesignCanvas::paintBand(QPainter& p, int band)
{
    const Band& b = m_t->bands[band];
    const QRect area = bandArea(band);
    const QRect bar(area.left(), area.top() - kCaption, area.width(), kCaption);
    p.fillRect(bar, band == m_band ? QColor(0x9c, 0xc3, 0xe6) : QColor(0xc8, 0xc8, 0xc8));
    p.setPen(Qt::black);
    p.setFont(Painter::fontAt(Font{QStringLiteral("WenQuanYi Micro Hei"), 9}, 96.0 / 254.0));
    p.drawText(bar.adjusted(4, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, caption(b));
    p.fillRect(area, Qt::white);

    // The objects as they print, with their expressions as text.
    Page page;
    for (const Object& o : b.objects)
        page.items << designPrimitives(o);
    p.save();
    p.translate(area.topLeft());
    // Clipped to the band's area, so an object reaching past its band is not drawn over the next
    // band.
    p.setClipRect(QRect(QPoint(0, 0), area.size()));
    Painter::paintPage(p, page, scale());
    p.restore();
    p.setPen(QPen(Qt::gray, 1, Qt::DotLine));
    p.setBrush(Qt::NoBrush);
    // Lines get no dotted outline; every other object shows its box even where it draws nothing.
    for (int i = 0; i < b.objects.size(); ++i)
        if (b.objects[i].kind != ObjectKind::Line)
            p.drawRect(objectRect(band, i));
}

void DesignCanvas::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    for (int i = 0; i < m_t->bands.size(); ++i)
        paintBand(p, i);
    // The selection frame is drawn after all bands, so no band paints over it.
    const QRect sel = objectRect(m_band, m_object);
    if (!sel.isNull()) {
        p.setPen(QPen(Qt::blue, 1, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(sel.adjusted(-1, -1, 1, 1));
        p.fillRect(handleRect(), Qt::blue);
    }
}

void DesignCanvas::mousePressEvent(QMouseEvent* e)
{
    setFocus();
    const QPoint pos = e->position().toPoint();
    m_drag = Drag::None;
    if (e->button() != Qt::LeftButton)
        return;
    // The handle is tested first, so a press on it resizes even where another object lies under
    // the pointer.
    if (handleRect().contains(pos)) {
        m_drag = Drag::Resize;
    } else {
        int band = -1, object = -1;
        for (int b = 0; b < m_t->bands.size() && band < 0; ++b) {
            const QRect area = bandArea(b);
            // A band's hit area includes its caption bar; a press there selects the band with no
            // object.
            if (!area.adjusted(0, -kCaption, 0, 0).contains(pos))
                continue;
            band = b;
            // The topmost (last drawn) object under the pointer.
            for (int o = int(m_t->bands[b].objects.size()) - 1; o >= 0 && object < 0; --o)
                if (objectRect(b, o).adjusted(-2, -2, 2, 2).contains(pos))
                    object = o;
        }
        // A press outside every band selects nothing (-1, -1); a press in a band's empty part
        // selects only the band.
        select(band, object);
        if (object >= 0)
            m_drag = Drag::Move;
    }
    if (m_drag != Drag::None) {
        m_pressPos = pos;
        // selected() is not null here: Move needs an object found above, and the handle exists
        // only for a selected object.
        m_startRect = selected()->rect;
    }
}

void DesignCanvas::mouseMoveEvent(QMouseEvent* e)
{
    Object* o = selected();
    if (m_drag == Drag::None || !o || o->kind == ObjectKind::Unknown)
        return;
    // The offset is measured from the press point and applied to the rect saved at the press, so
    // each move snaps afresh and rounding does not build up. At zoom 1, 20 pixels are 52.9 units:
    // x 100 becomes 152.9, which snaps to 150.
    const QPointF delta = QPointF(e->position().toPoint() - m_pressPos) / scale();
    QRect r = m_startRect;
    // A moved object stays at or right of and below the band's origin. A resized one keeps at
    // least 1 mm each way, except a line, which may shrink to zero.
    if (m_drag == Drag::Move)
        r.moveTo(qMax(0, snap(r.x() + delta.x())), qMax(0, snap(r.y() + delta.y())));
    else
        r.setSize(QSize(qMax(o->kind == ObjectKind::Line ? 0 : kSnap, snap(r.width() + delta.x())),
                        qMax(o->kind == ObjectKind::Line ? 0 : kSnap, snap(r.height() + delta.y()))));
    // Only a real change emits objectEdited, so small movements within one snap step change
    // nothing.
    if (r != o->rect) {
        o->rect = r;
        update();
        emit objectEdited();
    }
}

void DesignCanvas::mouseReleaseEvent(QMouseEvent*)
{
    m_drag = Drag::None;
}

void DesignCanvas::keyPressEvent(QKeyEvent* e)
{
    Object* o = selected();
    if (!o) {
        QWidget::keyPressEvent(e);
        return;
    }
    // Delete is handled even for an object of unknown kind; the owner of the canvas does the
    // removing.
    if (e->key() == Qt::Key_Delete) {
        emit deleteRequested();
        return;
    }
    if (o->kind == ObjectKind::Unknown) {   // kept as it was read: it stays where it is
        QWidget::keyPressEvent(e);
        return;
    }
    int dx = 0, dy = 0;
    switch (e->key()) {
    case Qt::Key_Left: dx = -kSnap; break;
    case Qt::Key_Right: dx = kSnap; break;
    case Qt::Key_Up: dy = -kSnap; break;
    case Qt::Key_Down: dy = kSnap; break;
    default: QWidget::keyPressEvent(e); return;
    }
    // Arrow steps are 1 mm from the current position and are not snapped to the grid. With Shift
    // they resize instead, with sizes floored at zero rather than at the 1 mm a drag keeps.
    if (e->modifiers() & Qt::ShiftModifier)
        o->rect.setSize(QSize(qMax(0, o->rect.width() + dx), qMax(0, o->rect.height() + dy)));
    else
        o->rect.moveTo(qMax(0, o->rect.x() + dx), qMax(0, o->rect.y() + dy));
    update();
    emit objectEdited();
}
