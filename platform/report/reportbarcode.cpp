/*
 * Encodes barcode values with libzint and paints them. A name is looked up in a fixed table of
 * four types, data() checks and shapes the value where zint would quietly change it, and encode()
 * builds the vector symbol or an error text. check() and paint() both go through encode(). paint()
 * scales the symbol's rectangles and circles into one filled path, stretched for linear symbols
 * and kept square for matrix ones, with the readable text in a band below.
 */
#include "platform/report/reportbarcode.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <memory>
#include <zint.h>

namespace Report::Barcodes {

namespace {
struct Type {
    const char* name;
    int symbology;
    // Matrix symbols are scaled equally in both directions and centred in the box.
    bool matrix;
};
const Type kTypes[] = {
    {"code128", BARCODE_CODE128, false},
    {"ean13", BARCODE_EANX, false},
    {"code39", BARCODE_CODE39, false},
    {"qr", BARCODE_QRCODE, true},
};

const Type* find(const QString& name)
{
    // Names are trimmed and compared without case, so " QR " finds qr.
    for (const Type& t : kTypes)
        if (name.trimmed().compare(QLatin1String(t.name), Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

// `twelve` needs at least 12 digits. Weights alternate 1, 3 from the first digit: 400638133393
// sums to 89, giving (10 - 9) % 10 = 1; the outer % 10 turns 10 into 0.
int eanCheckDigit(const QString& twelve)
{
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += twelve[i].digitValue() * (i % 2 ? 3 : 1);
    return (10 - sum % 10) % 10;
}

bool allDigits(const QString& s)
{
    // Only ASCII digits pass, and an empty text fails.
    for (QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return !s.isEmpty();
}

using Symbol = std::unique_ptr<zint_symbol, void (*)(zint_symbol*)>;

// What goes to the encoder, or an error: the checks zint would pass over by changing the value
// (EAN short values become other symbols, Code 39 upper-cases letters).
QString data(const Type& t, const QString& value, QString* error)
{
    if (value.isEmpty()) {
        *error = QStringLiteral("条码内容为空");
        return QString();
    }
    if (t.symbology == BARCODE_EANX) {
        if (!allDigits(value) || (value.size() != 12 && value.size() != 13)) {
            *error = QStringLiteral("EAN-13 条码须为 12 或 13 位数字：%1").arg(value);
            return QString();
        }
        if (value.size() == 13 && eanCheckDigit(value) != value[12].digitValue()) {
            *error = QStringLiteral("EAN-13 条码的校验位不对：%1").arg(value);
            return QString();
        }
        // The check digit has been verified, so only the first 12 go to zint, which adds it.
        return value.left(12);
    }
    if (t.symbology == BARCODE_CODE39) {
        // Lower-case letters are refused rather than upper-cased.
        static const QString allowed = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%");
        for (QChar c : value)
            if (!allowed.contains(c)) {
                *error = QStringLiteral("Code 39 条码不能含字符“%1”：%2").arg(c).arg(value);
                return QString();
            }
    }
    return value;
}

Symbol encode(const Type& t, const QString& value, QString* error)
{
    Symbol s(nullptr, ZBarcode_Delete);
    const QString d = data(t, value, error);
    // Success is read from `error` staying empty, so callers must pass an empty string.
    if (!error->isEmpty())
        return s;
    s.reset(ZBarcode_Create());
    s->symbology = t.symbology;
    s->input_mode = UNICODE_MODE;
    // The readable text is left out of the symbol; paint() draws its own.
    s->show_hrt = 0;
    s->output_options = BARCODE_QUIET_ZONES;
    const QByteArray utf8 = d.toUtf8();
    const int rc = ZBarcode_Encode_and_Buffer_Vector(s.get(), reinterpret_cast<const unsigned char*>(utf8.constData()),
                                                     int(utf8.size()), 0);
    // Codes below ZINT_ERROR are warnings and the symbol is kept.
    if (rc >= ZINT_ERROR || !s->vector) {
        *error = QStringLiteral("无法编码为 %1 条码：%2（%3）").arg(QLatin1String(t.name), value, QString::fromUtf8(s->errtxt));
        s.reset();
    }
    return s;
}
}

QStringList types()
{
    QStringList out;
    for (const Type& t : kTypes)
        out << QLatin1String(t.name);
    return out;
}

QString check(const QString& type, const QString& value)
{
    const Type* t = find(type);
    if (!t)
        return QStringLiteral("条码类型无效：%1").arg(type);
    QString error;
    encode(*t, value, &error);
    return error;
}

QString humanText(const QString& type, const QString& value)
{
    const Type* t = find(type);
    // Only a 12-digit EAN gets its check digit appended; a 13-digit value already holds it.
    if (t && t->symbology == BARCODE_EANX && value.size() == 12 && allDigits(value))
        return value + QString::number(eanCheckDigit(value));
    return value;
}

bool paint(QPainter& painter, const QRectF& box, const QString& type, const QString& value, bool showText,
           const QString& family)
{
    const Type* t = find(type);
    QString error;
    const Symbol s = t ? encode(*t, value, &error) : Symbol(nullptr, ZBarcode_Delete);
    // An unknown type or a failed encode draws nothing and returns false.
    if (!s)
        return false;
    const zint_vector* v = s->vector;
    // The text under the symbol takes a fifth of the box.
    const double textHeight = showText ? box.height() * 0.2 : 0;
    QRectF area(box.x(), box.y(), box.width(), box.height() - textHeight);
    // A zero-sized symbol or a box with no room above the text band draws nothing but counts as
    // success.
    if (v->width <= 0 || v->height <= 0 || area.height() <= 0)
        return true;
    double sx = area.width() / v->width, sy = area.height() / v->height;
    if (t->matrix) {
        sx = sy = qMin(sx, sy);
        area = QRectF(area.center().x() - v->width * sx / 2, area.y() + (area.height() - v->height * sy) / 2,
                      v->width * sx, v->height * sy);
    }
    // One path of all bars: neighbouring modules join without seams.
    QPainterPath bars;
    // Winding fill makes overlapping rectangles a union; odd-even filling would leave holes where
    // they overlap.
    bars.setFillRule(Qt::WindingFill);
    for (const zint_vector_rect* r = v->rectangles; r; r = r->next)
        if (r->colour <= 0)
            bars.addRect(QRectF(area.x() + r->x * sx, area.y() + r->y * sy, r->width * sx, r->height * sy));
    for (const zint_vector_circle* c = v->circles; c; c = c->next)
        if (!c->colour)
            bars.addEllipse(QPointF(area.x() + c->x * sx, area.y() + c->y * sy), c->diameter * sx / 2, c->diameter * sy / 2);
    painter.save();
    painter.fillPath(bars, Qt::black);
    if (showText && textHeight > 0) {
        QFont f(family);
        // Text glyphs take 80% of the text band's height, at least one pixel.
        f.setPixelSize(qMax(1, int(textHeight * 0.8)));
        painter.setFont(f);
        painter.setPen(Qt::black);
        painter.drawText(QRectF(box.x(), box.bottom() - textHeight, box.width(), textHeight),
                         Qt::AlignHCenter | Qt::AlignVCenter, humanText(type, value));
    }
    painter.restore();
    return true;
}

}
