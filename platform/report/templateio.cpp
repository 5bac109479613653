/*
 * Converts report templates between the in-memory Template and the XML form shown in the header,
 * and loads and saves that XML as files. toXml writes the page, variables, dialog page and bands
 * in that order, each object through writeObject. fromXml walks the document in one flat loop and
 * remembers the band most recently opened, so object elements land in it. Unknown elements inside
 * a band go to readUnknown, which keeps them whole for writeUnknown to copy back. Attribute faults
 * go through Attrs into one shared message; the first one stops the loop, and fromXml then fails
 * without touching its output.
 */
#include "platform/report/templateio.h"

#include "platform/base/replacingfile.h"

#include <QFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace Report::TemplateIo {

namespace {
// Pairs a flag bit or enum value with its attribute word; each table fixes both the spellings
// accepted on reading and the order flagsText writes them in.
struct FlagName {
    int flag;
    const char* name;
};
const FlagName kAlign[] = {
    {Qt::AlignLeft, "left"}, {Qt::AlignRight, "right"}, {Qt::AlignHCenter, "hcenter"},
    {Qt::AlignJustify, "justify"}, {Qt::AlignTop, "top"}, {Qt::AlignBottom, "bottom"},
    {Qt::AlignVCenter, "vcenter"},
};
const FlagName kBorders[] = {{Left, "left"}, {Top, "top"}, {Right, "right"}, {Bottom, "bottom"}};

// Joins the words of all set flags with '|' in table order, whatever order the bits were set in:
// Top|Left gives "left|top". No flags gives an empty string, which is still written.
template <size_t N>
QString flagsText(int flags, const FlagName (&names)[N])
{
    QStringList parts;
    for (const FlagName& f : names)
        if (flags & f.flag)
            parts << QLatin1String(f.name);
    return parts.join(QLatin1Char('|'));
}

// Case-insensitive, ignores spaces around words and skips empty parts, so "" and "|" both give 0
// and succeed. Returns false at the first word not in the table, leaving only the bits read up to
// then.
template <size_t N>
bool flagsFromText(const QString& text, const FlagName (&names)[N], int* flags)
{
    *flags = 0;
    for (const QString& part : text.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
        bool found = false;
        for (const FlagName& f : names)
            if (part.trimmed().compare(QLatin1String(f.name), Qt::CaseInsensitive) == 0) {
                *flags |= f.flag;
                found = true;
            }
        if (!found)
            return false;
    }
    return true;
}

struct KindTag {
    ObjectKind kind;
    const char* tag;
};
// kindFromTag compares tags case-sensitively, so "Text" is no text object and, inside a band, is
// kept by readUnknown instead.
const KindTag kKinds[] = {
    {ObjectKind::Text, "text"}, {ObjectKind::Line, "line"}, {ObjectKind::Picture, "picture"},
    {ObjectKind::Barcode, "barcode"}, {ObjectKind::Chart, "chart"}, {ObjectKind::RichText, "richtext"},
    {ObjectKind::CheckBox, "checkbox"}, {ObjectKind::Diagonal, "diagonal"}, {ObjectKind::Angled, "angled"},
};

// Unknown is not in kKinds and would fall back to "text"; writeObject handles Unknown before
// asking.
const char* kindTag(ObjectKind k)
{
    for (const KindTag& t : kKinds)
        if (t.kind == k)
            return t.tag;
    return "text";
}

bool kindFromTag(QStringView tag, ObjectKind* k)
{
    for (const KindTag& t : kKinds)
        if (tag == QLatin1String(t.tag)) {
            *k = t.kind;
            return true;
        }
    return false;
}

// These are plain Qt::PenStyle values, not bits, which is why readObject refuses a '|' list:
// "dash|dot" would OR 2 and 3 into 3, DotLine.
const FlagName kPenStyles[] = {
    {Qt::SolidLine, "solid"}, {Qt::DashLine, "dash"}, {Qt::DotLine, "dot"},
    {Qt::DashDotLine, "dashdot"}, {Qt::DashDotDotLine, "dashdotdot"},
};

QString penStyleName(int style)
{
    for (const FlagName& f : kPenStyles)
        if (f.flag == style)
            return QLatin1String(f.name);
    return QStringLiteral("solid");
}

QString bit(bool b)
{
    return b ? QStringLiteral("1") : QStringLiteral("0");
}

void writeFont(QXmlStreamWriter& w, const Font& f)
{
    w.writeAttribute(QStringLiteral("font"), f.family);
    w.writeAttribute(QStringLiteral("size"), QString::number(f.pointSize));
    w.writeAttribute(QStringLiteral("bold"), QString::number(int(f.bold)));
    w.writeAttribute(QStringLiteral("italic"), QString::number(int(f.italic)));
    w.writeAttribute(QStringLiteral("underline"), QString::number(int(f.underline)));
}

// An element of an unknown kind goes back into the file as it came.
void writeUnknown(QXmlStreamWriter& w, const QString& xml)
{
    // Re-parses the element saved by readUnknown and copies only element, text, comment and CDATA
    // tokens, so no document-level token lands mid-file. Whitespace-only text is dropped so the
    // writer's auto-formatting indents the copy like its neighbours.
    QXmlStreamReader r(xml);
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() || r.isEndElement() || r.isCharacters() || r.isComment() || r.isCDATA())
            if (!(r.isCharacters() && r.isWhitespace()))
                w.writeCurrentToken(r);
    }
}

// Always written: a text without it is read as a file older than it (see TemplateIo).
void writeFit(QXmlStreamWriter& w, TextFit fit)
{
    w.writeAttribute(QStringLiteral("fit"), fit == TextFit::Shrink ? QStringLiteral("shrink") : QStringLiteral("grow"));
}

void writeObject(QXmlStreamWriter& w, const Object& o)
{
    if (o.kind == ObjectKind::Unknown) {
        writeUnknown(w, o.unknownXml);
        return;
    }
    w.writeStartElement(QLatin1String(kindTag(o.kind)));
    w.writeAttribute(QStringLiteral("name"), o.name);
    w.writeAttribute(QStringLiteral("x"), QString::number(o.rect.x()));
    w.writeAttribute(QStringLiteral("y"), QString::number(o.rect.y()));
    w.writeAttribute(QStringLiteral("w"), QString::number(o.rect.width()));
    w.writeAttribute(QStringLiteral("h"), QString::number(o.rect.height()));
    w.writeAttribute(QStringLiteral("linewidth"), QString::number(o.lineWidth));
    // Lines and diagonals carry no borders attribute; every other kind writes it, empty when no
    // side is set.
    if (o.kind != ObjectKind::Line && o.kind != ObjectKind::Diagonal)
        w.writeAttribute(QStringLiteral("borders"), flagsText(o.borders, kBorders));
    // Each kind writes only its own extras, while readObject reads all attributes for every kind,
    // so anything left out here comes back as its default.
    switch (o.kind) {
    case ObjectKind::Text:
    case ObjectKind::Angled:
        w.writeAttribute(QStringLiteral("text"), o.text);
        w.writeAttribute(QStringLiteral("align"), flagsText(o.align, kAlign));
        if (o.kind == ObjectKind::Angled)
            w.writeAttribute(QStringLiteral("angle"), QString::number(o.angle));
        w.writeAttribute(QStringLiteral("wrap"), bit(o.wordWrap));
        writeFit(w, o.fit);
        w.writeAttribute(QStringLiteral("decimals"), QString::number(o.decimals));
        writeFont(w, o.font);
        break;
    case ObjectKind::RichText:
        w.writeAttribute(QStringLiteral("text"), o.text);
        writeFit(w, o.fit);
        w.writeAttribute(QStringLiteral("decimals"), QString::number(o.decimals));
        writeFont(w, o.font);
        break;
    case ObjectKind::Picture:
        w.writeAttribute(QStringLiteral("field"), o.pictureField);
        w.writeAttribute(QStringLiteral("file"), o.pictureFile);
        w.writeAttribute(QStringLiteral("keepaspect"), bit(o.keepAspect));
        break;
    case ObjectKind::Barcode:
        w.writeAttribute(QStringLiteral("type"), o.barcodeType);
        w.writeAttribute(QStringLiteral("text"), o.text);
        w.writeAttribute(QStringLiteral("showtext"), bit(o.showText));
        // Barcodes store only the family and charts the family and size, so bold, italic and
        // underline read back as false.
        w.writeAttribute(QStringLiteral("font"), o.font.family);
        break;
    case ObjectKind::Chart:
        w.writeAttribute(QStringLiteral("type"), o.chartType);
        w.writeAttribute(QStringLiteral("values"), o.chartValues);
        w.writeAttribute(QStringLiteral("labels"), o.chartLabels);
        w.writeAttribute(QStringLiteral("decimals"), QString::number(o.decimals));
        w.writeAttribute(QStringLiteral("font"), o.font.family);
        w.writeAttribute(QStringLiteral("size"), QString::number(o.font.pointSize));
        break;
    case ObjectKind::CheckBox:
        w.writeAttribute(QStringLiteral("text"), o.text);
        break;
    case ObjectKind::Diagonal:
        w.writeAttribute(QStringLiteral("up"), bit(o.diagonalUp));
        w.writeAttribute(QStringLiteral("style"), penStyleName(o.penStyle));
        break;
    case ObjectKind::Line:
    case ObjectKind::Unknown:
        break;
    }
    w.writeEndElement();
}

// Reads the attributes of one element; the first fault is kept as the message.
class Attrs {
public:
    // Copies the attributes now but keeps the reader by reference, so fail reports the reader's
    // current line; error must outlive this object.
    Attrs(const QXmlStreamReader& r, QString* error) : m_attrs(r.attributes()), m_r(r), m_error(error) {}
    QString text(const char* name, const QString& def = QString()) const
    {
        const QString key = QLatin1String(name);
        return m_attrs.hasAttribute(key) ? m_attrs.value(key).toString() : def;
    }
    // Missing or empty gives def; text toInt rejects records a fault and also gives def, so
    // reading goes on with a usable value.
    int integer(const char* name, int def) const
    {
        const QString t = text(name);
        if (t.isEmpty())
            return def;
        bool ok = false;
        const int v = t.toInt(&ok);
        if (!ok)
            fail(QStringLiteral("属性 %1 不是整数：%2").arg(QLatin1String(name), t));
        return ok ? v : def;
    }
    double number(const char* name, double def) const
    {
        const QString t = text(name);
        if (t.isEmpty())
            return def;
        bool ok = false;
        const double v = t.toDouble(&ok);
        if (!ok)
            fail(QStringLiteral("属性 %1 不是数字：%2").arg(QLatin1String(name), t));
        return ok ? v : def;
    }
    // Read as an integer: "0" is false and any other integer true, e.g. "2"; "yes" is a fault and
    // gives def.
    bool flag(const char* name, bool def) const { return integer(name, def ? 1 : 0) != 0; }
    template <size_t N>
    int flags(const char* name, const FlagName (&names)[N], int def) const
    {
        // Only a missing attribute takes def; an empty one means no flags at all.
        if (!m_attrs.hasAttribute(QLatin1String(name)))
            return def;
        int v = 0;
        if (!flagsFromText(text(name), names, &v))
            fail(QStringLiteral("属性 %1 的值无效：%2").arg(QLatin1String(name), text(name)));
        return v;
    }
    // Only the first fault is kept, prefixed with the reader's line; fromXml stops once the
    // message is set.
    void fail(const QString& what) const
    {
        if (m_error->isEmpty())
            *m_error = QStringLiteral("第 %1 行：%2").arg(m_r.lineNumber()).arg(what);
    }

private:
    QXmlStreamAttributes m_attrs;
    const QXmlStreamReader& m_r;
    QString* m_error;
};

// `missingFit`: what a text object without `fit` does (files written before it existed).
Object readObject(const QXmlStreamReader& r, ObjectKind kind, TextFit missingFit, QString* error)
{
    const Attrs a(r, error);
    Object o;
    o.kind = kind;
    o.name = a.text("name");
    o.rect = QRect(a.integer("x", 0), a.integer("y", 0), a.integer("w", 0), a.integer("h", 0));
    o.lineWidth = a.integer("linewidth", o.lineWidth);
    o.borders = a.flags("borders", kBorders, o.borders);
    o.text = a.text("text");
    o.align = a.flags("align", kAlign, o.align);
    o.wordWrap = a.flag("wrap", o.wordWrap);
    // only texts are older than `fit`; the kinds that came with it (or never fit) grow when it is absent
    const TextFit absent = kind == ObjectKind::Text ? missingFit : TextFit::Grow;
    // The missing-value word is passed as the default text so it goes through the same comparison:
    // a Text without fit, read for an ".rmf" file, gets "shrink". "grow" leaves the Object's own
    // fit, and any other word is a fault.
    const QString fit = a.text("fit", absent == TextFit::Shrink ? QStringLiteral("shrink") : QStringLiteral("grow"));
    if (fit.compare(QLatin1String("shrink"), Qt::CaseInsensitive) == 0)
        o.fit = TextFit::Shrink;
    else if (fit.compare(QLatin1String("grow"), Qt::CaseInsensitive) != 0)
        a.fail(QStringLiteral("属性 fit 的值无效：%1").arg(fit));
    o.decimals = a.integer("decimals", o.decimals);
    o.font.family = a.text("font", o.font.family);
    o.font.pointSize = a.number("size", o.font.pointSize);
    o.font.bold = a.flag("bold", false);
    o.font.italic = a.flag("italic", false);
    o.font.underline = a.flag("underline", false);
    o.pictureField = a.text("field");
    o.pictureFile = a.text("file");
    o.keepAspect = a.flag("keepaspect", o.keepAspect);
    // A barcode or chart type this program does not know is kept as written: the object prints
    // as a marked box and says why.
    if (kind == ObjectKind::Barcode)
        o.barcodeType = a.text("type", o.barcodeType);
    // Barcodes and charts share the type attribute, hence the kind test on each.
    if (kind == ObjectKind::Chart)
        o.chartType = a.text("type", o.chartType);
    o.showText = a.flag("showtext", o.showText);
    o.chartValues = a.text("values");
    o.chartLabels = a.text("labels");
    o.diagonalUp = a.flag("up", o.diagonalUp);
    // The style must be exactly one known word, "solid" when absent. An empty value passes both
    // checks and sets 0. On a fault penStyle keeps its default.
    if (kind == ObjectKind::Diagonal) {
        int style = 0;
        const QString styleText = a.text("style", QStringLiteral("solid"));
        if (!flagsFromText(styleText, kPenStyles, &style) || styleText.contains(QLatin1Char('|')))
            a.fail(QStringLiteral("属性 style 的值无效：%1").arg(styleText));
        else
            o.penStyle = style;
    }
    o.angle = a.number("angle", o.angle);
    return o;
}

// An object of a kind this program does not know: its place and name as far as they read, the
// element itself kept whole.
Object readUnknown(QXmlStreamReader& r)
{
    Object o;
    o.kind = ObjectKind::Unknown;
    // Faults in an unknown element's name or place are discarded, so such an element never makes
    // the file damaged; a bad number just gives 0.
    QString ignored;
    const Attrs a(r, &ignored);
    o.name = a.text("name");
    o.rect = QRect(a.integer("x", 0), a.integer("y", 0), a.integer("w", 0), a.integer("h", 0));
    // Copies the start tag and every token up to its matching end tag, whitespace included. depth
    // counts nested starts, so the reader stops on this element's own end tag and fromXml carries
    // on after it.
    QXmlStreamWriter w(&o.unknownXml);
    w.writeCurrentToken(r);
    for (int depth = 1; depth > 0 && !r.atEnd();) {
        r.readNext();
        if (r.isStartElement())
            ++depth;
        else if (r.isEndElement())
            --depth;
        w.writeCurrentToken(r);
    }
    return o;
}

// Attributes not present keep the PageSetup's current values, with portrait when orientation is
// absent. The size check runs after reading, so it covers kept values too.
void readPage(const QXmlStreamReader& r, PageSetup* p, QString* error)
{
    const Attrs a(r, error);
    p->paperName = a.text("paper", p->paperName);
    p->width = a.integer("width", p->width);
    p->height = a.integer("height", p->height);
    const QString o = a.text("orientation", QStringLiteral("portrait"));
    if (o.compare(QLatin1String("landscape"), Qt::CaseInsensitive) == 0)
        p->orientation = Orientation::Landscape;
    else if (o.compare(QLatin1String("portrait"), Qt::CaseInsensitive) == 0)
        p->orientation = Orientation::Portrait;
    else
        a.fail(QStringLiteral("纸张方向无效：%1").arg(o));
    p->marginLeft = a.integer("left", p->marginLeft);
    p->marginTop = a.integer("top", p->marginTop);
    p->marginRight = a.integer("right", p->marginRight);
    p->marginBottom = a.integer("bottom", p->marginBottom);
    if (p->width <= 0 || p->height <= 0)
        a.fail(QStringLiteral("纸张尺寸无效"));
}
}

// The version attribute is always "1"; fromXml does not check it.
QByteArray toXml(const Template& t)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(2);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("report"));
    w.writeAttribute(QStringLiteral("version"), QStringLiteral("1"));
    w.writeEmptyElement(QStringLiteral("page"));
    w.writeAttribute(QStringLiteral("paper"), t.page.paperName);
    w.writeAttribute(QStringLiteral("width"), QString::number(t.page.width));
    w.writeAttribute(QStringLiteral("height"), QString::number(t.page.height));
    w.writeAttribute(QStringLiteral("orientation"), t.page.orientation == Orientation::Landscape
                                                        ? QStringLiteral("landscape") : QStringLiteral("portrait"));
    w.writeAttribute(QStringLiteral("left"), QString::number(t.page.marginLeft));
    w.writeAttribute(QStringLiteral("top"), QString::number(t.page.marginTop));
    w.writeAttribute(QStringLiteral("right"), QString::number(t.page.marginRight));
    w.writeAttribute(QStringLiteral("bottom"), QString::number(t.page.marginBottom));
    for (const QString& v : t.variables) {
        w.writeEmptyElement(QStringLiteral("variable"));
        w.writeAttribute(QStringLiteral("name"), v);
    }
    DialogPageIo::write(w, t.dialog);
    for (const Band& b : t.bands) {
        w.writeStartElement(QStringLiteral("band"));
        w.writeAttribute(QStringLiteral("type"), bandTypeName(b.type));
        w.writeAttribute(QStringLiteral("height"), QString::number(b.height));
        if (b.type == BandType::GroupHeader || b.type == BandType::GroupFooter)
            w.writeAttribute(QStringLiteral("group"), b.groupExpression);
        for (const Object& o : b.objects)
            writeObject(w, o);
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

// out->fileName must be set before the call: its extension decides how old texts without fit read,
// and it is copied into the result. On any fault *out is left unchanged.
bool fromXml(const QByteArray& xml, Template* out, QString* error)
{
    QString err;
    Template t;
    QXmlStreamReader r(xml);
    if (!r.readNextStartElement() || r.name() != QLatin1String("report")) {
        *error = QStringLiteral("不是报表格式文件");
        return false;
    }
    // Reset at each band end tag, so an object between bands is a fault. It is reassigned right
    // after each append to t.bands.
    Band* band = nullptr;
    // a ticket's texts keep to their boxes: one written before `fit` existed shrinks
    const TextFit missingFit = out->fileName.endsWith(QLatin1String(".rmf"), Qt::CaseInsensitive) ? TextFit::Shrink
                                                                                                 : TextFit::Grow;
    // Ends at the first recorded fault, so later elements are not read.
    while (err.isEmpty() && !r.atEnd()) {
        r.readNext();
        if (r.isEndElement() && r.name() == QLatin1String("band"))
            band = nullptr;
        if (!r.isStartElement())
            continue;
        const auto name = r.name();
        if (name == QLatin1String("page")) {
            readPage(r, &t.page, &err);
        } else if (name == QLatin1String("dialog")) {
            DialogPageIo::read(r, &t.dialog);
        } else if (name == QLatin1String("variable")) {
            t.variables << r.attributes().value(QLatin1String("name")).toString();
        } else if (name == QLatin1String("band")) {
            Band b;
            const Attrs a(r, &err);
            if (!bandTypeFromName(a.text("type"), &b.type))
                a.fail(QStringLiteral("区域类型无效：%1").arg(a.text("type")));
            b.height = a.integer("height", b.height);
            b.groupExpression = a.text("group");
            t.bands << b;
            band = &t.bands.last();
        } else if (ObjectKind kind; kindFromTag(name, &kind)) {
            if (!band)
                Attrs(r, &err).fail(QStringLiteral("对象不在区域内"));
            else
                band->objects << readObject(r, kind, missingFit, &err);
        } else if (band) {
            band->objects << readUnknown(r);
        } else {
            Attrs(r, &err).fail(QStringLiteral("未知元素：%1").arg(name.toString()));
        }
    }
    // Malformed XML is reported with the reader's line, but only when no attribute fault came
    // first.
    if (err.isEmpty() && r.hasError())
        err = QStringLiteral("第 %1 行：%2").arg(r.lineNumber()).arg(r.errorString());
    if (!err.isEmpty()) {
        *error = err;
        return false;
    }
    t.fileName = out->fileName;
    *out = t;
    return true;
}

bool load(const QString& path, Template* out, QString* error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("无法打开报表格式文件 %1：%2").arg(path, f.errorString());
        return false;
    }
    QString err;
    Template t;
    // Set before parsing because fromXml takes the extension from it.
    t.fileName = path;
    if (!fromXml(f.readAll(), &t, &err)) {
        *error = QStringLiteral("报表格式文件 %1 已损坏：%2").arg(path, err);
        return false;
    }
    t.fileName = path;
    *out = t;
    return true;
}

bool save(const Template& t, const QString& path, QString* error)
{
    // An empty string from writeWhole means success; anything else is the reason it failed.
    const QString failed = ReplacingFile::writeWhole(path, toXml(t));
    if (!failed.isEmpty()) {
        *error = QStringLiteral("无法保存报表格式文件 %1：%2").arg(path, failed);
        return false;
    }
    return true;
}

}
