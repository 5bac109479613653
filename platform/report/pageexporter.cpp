/*
 * Turns prepared pages into pictures and into one HTML document. Pictures come from painting a
 * whole page with the report painter onto a white image. The HTML is built by html(), which stacks
 * the pages vertically, and writePage, which writes each text as a positioned element, gathers
 * lines and borders into one SVG per page, and paints every other primitive alone into an embedded
 * PNG through piece(). All positions are tenths of a millimetre turned into CSS millimetres by
 * mm().
 */
#include "platform/report/pageexporter.h"

#include "platform/base/replacingfile.h"
#include "platform/report/reportpainter.h"
#include "platform/report/textfit.h"

#include <QBuffer>
#include <QFileInfo>
#include <QPainter>

namespace Report::PageExporter {

namespace {
QSize sizeOf(const Page& page)
{
    // A page without a usable size is treated as 210 x 297 mm.
    return page.size.isValid() && !page.size.isEmpty() ? page.size : QSize(2100, 2970);
}

QString mm(int units)
{
    // 2100 units give "210.0mm".
    return QString::number(units / 10.0, 'f', 1) + QStringLiteral("mm");
}

QByteArray encoded(const QImage& image, const char* format, int quality = -1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // An empty array stands for failure; callers test isEmpty() rather than a flag.
    if (!image.save(&buffer, format, quality))
        return {};
    return bytes;
}

// A primitive the HTML has no element for, drawn by the painter on a transparent picture of
// its rectangle (with room for its borders).
QImage piece(const Primitive& p, QRect* placed)
{
    // The line width is added on every side so borders drawn on the rectangle's edges are not cut
    // off.
    const int m = p.lineWidth;
    *placed = p.rect.normalized().adjusted(-m, -m, m, m);
    Page alone;
    alone.size = placed->size();
    Primitive moved = p;
    // Moved to the origin so the primitive is drawn at the picture's top-left; the returned
    // rectangle says where it goes on the page.
    moved.rect.translate(-placed->topLeft());
    alone.items << moved;
    const double scale = 300 / 254.0;
    // 300 dpi; qMax keeps a zero-sized rectangle from giving a null image.
    QImage image(qMax(1, qRound(placed->width() * scale)), qMax(1, qRound(placed->height() * scale)),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    Painter::paintPage(painter, alone, scale);
    return image;
}

QString fontFamily(QString family)
{
    // Removes characters that could end the quoted CSS string or the style rule the family is
    // written into.
    for (const QChar c : QStringLiteral("'\"\\;{}<>&"))
        family.remove(c);
    return family;
}

const char* horizontal(int align)
{
    // Right is tested before centre and justify, so a value with several bits set picks the first
    // match; anything else is left.
    if (align & Qt::AlignRight)
        return "right";
    if (align & Qt::AlignHCenter)
        return "center";
    if (align & Qt::AlignJustify)
        return "justify";
    return "left";
}

const char* vertical(int align)
{
    // Neither top nor bottom gives vertical centring.
    if (align & Qt::AlignTop)
        return "flex-start";
    if (align & Qt::AlignBottom)
        return "flex-end";
    return "center";
}

void svgLine(QString& out, double x1, double y1, double x2, double y2, int width)
{
    out += QStringLiteral("<line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%4\" stroke-width=\"%5\"/>\n")
               .arg(x1).arg(y1).arg(x2).arg(y2).arg(qMax(1, width));
}

void svgBorders(QString& out, const Primitive& p)
{
    const QRect r = p.rect;
    // x + width, not QRect::right() (which is one less), so borders fall on the rectangle's outer
    // edge as the line coordinates above do.
    const int x2 = r.x() + r.width(), y2 = r.y() + r.height();
    if (p.borders & Left)
        svgLine(out, r.x(), r.y(), r.x(), y2, p.lineWidth);
    if (p.borders & Top)
        svgLine(out, r.x(), r.y(), x2, r.y(), p.lineWidth);
    if (p.borders & Right)
        svgLine(out, x2, r.y(), x2, y2, p.lineWidth);
    if (p.borders & Bottom)
        svgLine(out, r.x(), y2, x2, y2, p.lineWidth);
}

// Every element stands on the body at its place in the document (pages one below the other),
// not inside its page's element: office suites that open the file place nested elements as if
// every page were the first.
QString textElement(const Primitive& p, const QPoint& at)
{
    const int pad = TextFitter::padding(p.rect);
    // The outer flex box places the inner block vertically and horizontally; the padding is the
    // one TextFitter gives the painter, so the text sits where the preview puts it.
    QString style = QStringLiteral("left:%1;top:%2;width:%3;height:%4;padding:0 %5;justify-content:%6;align-items:%7;"
                                   "font-family:'%8';font-size:%9pt;")
                        .arg(mm(at.x() + p.rect.x()), mm(at.y() + p.rect.y()), mm(p.rect.width()), mm(p.rect.height()), mm(pad),
                             QLatin1String(horizontal(p.align)), QLatin1String(vertical(p.align)),
                             fontFamily(p.font.family), QString::number(p.font.pointSize));
    if (p.font.bold)
        style += QStringLiteral("font-weight:bold;");
    if (p.font.italic)
        style += QStringLiteral("font-style:italic;");
    if (p.font.underline)
        style += QStringLiteral("text-decoration:underline;");
    // "pre" keeps spaces and line breaks on one line; "pre-wrap" also wraps at the box edge.
    const QString inner = QStringLiteral("text-align:%1;white-space:%2;%3")
                              .arg(QLatin1String(horizontal(p.align)),
                                   p.wordWrap ? QStringLiteral("pre-wrap") : QStringLiteral("pre"),
                                   p.wordWrap && p.wrapAnywhere ? QStringLiteral("overflow-wrap:anywhere;") : QString());
    return QStringLiteral("<div class=\"t\" style=\"%1\"><div style=\"%2\">%3</div></div>\n")
        .arg(escapeHtml(style), escapeHtml(inner), escapeHtml(p.text));
}

void writePage(QString& out, const Page& page, const QPoint& at)
{
    const QSize size = sizeOf(page);
    out += QStringLiteral("<div class=\"page\" style=\"left:%1;top:%2;width:%3;height:%4\"></div>\n")
               .arg(mm(at.x()), mm(at.y()), mm(size.width()), mm(size.height()));
    QString lines;
    // Texts and pictures are written in item order; all lines go into the SVG after them, so lines
    // lie on top.
    for (const Primitive& p : page.items) {
        if (p.kind == Primitive::Line) {
            svgLine(lines, p.rect.x(), p.rect.y(), p.rect.x() + p.rect.width(), p.rect.y() + p.rect.height(), p.lineWidth);
            continue;
        }
        if (p.kind == Primitive::Text) {
            // A text with no characters writes no element but still gets its borders.
            if (!p.text.isEmpty())
                out += textElement(p, at);
            svgBorders(lines, p);
            continue;
        }
        QRect placed;
        const QByteArray png = encoded(piece(p, &placed), "PNG");
        out += QStringLiteral("<img class=\"p\" alt=\"\" style=\"left:%1;top:%2;width:%3;height:%4\" "
                              "src=\"data:image/png;base64,%5\"/>\n")
                   .arg(mm(at.x() + placed.x()), mm(at.y() + placed.y()), mm(placed.width()), mm(placed.height()),
                        QString::fromLatin1(png.toBase64()));
    }
    if (!lines.isEmpty())
        out += QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" style=\"left:%1;top:%2\" width=\"%3\" height=\"%4\" "
                              "viewBox=\"0 0 %5 %6\" stroke=\"black\" stroke-linecap=\"square\">\n%7</svg>\n")
                   .arg(mm(at.x()), mm(at.y()), mm(size.width()), mm(size.height()))
                   .arg(size.width())
                   .arg(size.height())
                   .arg(lines);
}
}

QImage pageImage(const Page& page, int dpi)
{
    const QSize size = sizeOf(page);
    const double scale = dpi / 254.0;
    QImage image(qRound(size.width() * scale), qRound(size.height() * scale), QImage::Format_RGB32);
    image.fill(Qt::white);
    // Lets viewers show the picture at its size: 150 dpi gives 5906 dots per metre.
    const int dotsPerMeter = qRound(dpi / 0.0254);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    QPainter painter(&image);
    Painter::paintPage(painter, page, scale);
    return image;
}

QString pictureFileName(const QString& path, int number)
{
    const QFileInfo f(path);
    const QString suffix = f.suffix().isEmpty() ? QString() : QLatin1Char('.') + f.suffix();
    // "a.png" gives "a_1.png", "report" gives "report_1", and "x.tar.gz" gives "x.tar_1.gz", since
    // only the text after the last dot is the suffix.
    const QString base = f.suffix().isEmpty() ? path : path.left(path.size() - suffix.size());
    return base + QLatin1Char('_') + QString::number(number) + suffix;
}

bool writePictures(const PreparedReport& report, const QString& path, PictureFormat format, QStringList* written,
                   QString* error)
{
    // `written` and `error` must not be null; after a failure `written` lists only the files
    // written before it.
    written->clear();
    for (int i = 0; i < report.pages.size(); ++i) {
        const QString file = pictureFileName(path, i + 1);
        const QImage image = pageImage(report.pages[i]);
        // JPEG at quality 90.
        const QByteArray bytes = format == PictureFormat::Png ? encoded(image, "PNG") : encoded(image, "JPEG", 90);
        const QString failed = bytes.isEmpty() ? QStringLiteral("图片编码失败") : ReplacingFile::writeWhole(file, bytes);
        if (!failed.isEmpty()) {
            *error = QStringLiteral("无法写入文件 %1：%2").arg(file, failed);
            return false;
        }
        *written << file;
    }
    return true;
}

QString escapeHtml(const QString& text)
{
    QString out;
    // One eighth extra leaves room for some entities without regrowing.
    out.reserve(text.size() + text.size() / 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A well-formed surrogate pair is copied whole before the checks below, which would
        // otherwise replace each half.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out += c;
            out += text[++i];
            continue;
        }
        switch (c.unicode()) {
        case '&': out += QStringLiteral("&amp;"); continue;
        case '<': out += QStringLiteral("&lt;"); continue;
        case '>': out += QStringLiteral("&gt;"); continue;
        // Both quote kinds are escaped so the result can stand inside either kind of attribute
        // quotes.
        case '"': out += QStringLiteral("&quot;"); continue;
        case '\'': out += QStringLiteral("&#39;"); continue;
        case '\n': case '\t': out += c; continue;
        default: break;
        }
        // Lone surrogates, C0 and C1 controls, DEL, U+FFFE and U+FFFF become U+FFFD.
        if (c.isSurrogate() || c.unicode() < 0x20 || (c.unicode() >= 0x7f && c.unicode() < 0xa0) || c.unicode() >= 0xfffe)
            out += QChar(0xfffd);
        else
            out += c;
    }
    return out;
}

QByteArray html(const PreparedReport& report)
{
    // The pages one below the other with 5 mm around them; the document is one sheet of
    // that size, so that readers that lay it out on paper do not cut it at the first page.
    const int kGap = 50;
    QVector<int> tops;
    int top = kGap, width = 0;
    for (const Page& page : report.pages) {
        // Two A4 pages: tops 50 and 3070, final top 6090, width 2200, so the sheet is 220.0mm x
        // 609.0mm.
        tops << top;
        top += sizeOf(page).height() + kGap;
        width = qMax(width, sizeOf(page).width() + 2 * kGap);
    }
    QString out = QStringLiteral(
        "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\"/>\n<title>%1</title>\n<style>\n"
        "@page { size: %2 %3; margin: 0; }\n"
        "body { background: white; margin: 0; }\n"
        ".page { position: absolute; background: white; outline: 1px solid #a0a0a0; }\n"
        ".t { position: absolute; display: flex; overflow: hidden; box-sizing: border-box; color: black; }\n"
        ".t > div { width: 100%; }\n"
        ".p { position: absolute; }\n"
        "svg { position: absolute; }\n"
        "</style>\n</head>\n<body>\n")
                      .arg(escapeHtml(report.title), mm(width), mm(top));
    for (int i = 0; i < report.pages.size(); ++i)
        writePage(out, report.pages[i], QPoint(kGap, tops[i]));
    out += QStringLiteral("</body>\n</html>\n");
    return out.toUtf8();
}

bool writeHtml(const PreparedReport& report, const QString& path, QString* error)
{
    // writeWhole returns an empty text on success and the reason otherwise; `error` must not be
    // null.
    const QString failed = ReplacingFile::writeWhole(path, html(report));
    if (!failed.isEmpty()) {
        *error = QStringLiteral("无法写入文件 %1：%2").arg(path, failed);
        return false;
    }
    return true;
}

}
