#include "platform/report/textfit.h"

#include "platform/report/reportpainter.h"

#include <QFontMetricsF>
#include <QGuiApplication>

#include <cmath>

namespace Report {

namespace {
// Text is measured at this many pixels a unit, fine enough that rounding the pixel size of
// the font changes its widths by well under a percent.
const double kScale = 8.0;
// Room left for the difference between the measuring and the drawing device.
const double kSlack = 0.985;
const QString kMark = QStringLiteral("…");

// Printable ASCII, CJK ideographs and punctuation, full-width forms: no glyph of theirs is
// wider than the widest of the samples measured in metrics().
bool plainWide(const QString& text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (!((u >= 0x20 && u < 0x7f) || (u >= 0x3000 && u < 0x3040) || (u >= 0x4e00 && u < 0xa000)
              || (u >= 0xff00 && u < 0xff61)))
            return false;
    }
    return true;
}

int flagsOf(int wrap)
{
    return wrap == 2 ? int(Qt::TextWrapAnywhere) : wrap == 1 ? int(Qt::TextWordWrap) : 0;
}
}

struct TextFitter::Metrics {
    QFontMetricsF fm;
    double maxWidth;    // units
    double lineHeight;  // units
};

TextFitter::~TextFitter()
{
    qDeleteAll(m_metrics);
}

const TextFitter::Metrics& TextFitter::metrics(const Font& font)
{
    const FontKey key{font.family, font.pointSize, font.bold, font.italic};
    if (m_last && key == m_lastKey)
        return *m_last;
    Metrics*& m = m_metrics[key];
    if (!m) {
        const QFontMetricsF fm(Painter::fontAt(font, kScale));
        // The widest glyph of the ranges plainWide() accepts.
        double wide = 0;
        for (const QString& g : {QStringLiteral("国"), QStringLiteral("Ｗ"), QStringLiteral("W"), QStringLiteral("@"), QStringLiteral("%"), QStringLiteral("—")})
            wide = qMax(wide, fm.horizontalAdvance(g));
        m = new Metrics{fm, wide / kScale / kSlack, fm.height() / kScale};
    }
    m_last = m;
    m_lastKey = key;
    return *m;
}

size_t qHash(const TextFitter::FontKey& k, size_t seed)
{
    return qHashMulti(seed, k.family, k.points, k.bold, k.italic);
}

size_t qHash(const TextFitter::Key& k, size_t seed)
{
    return qHashMulti(seed, k.text, k.family, k.points, k.bold, k.italic, k.wrap, k.width);
}

bool TextFitter::canMeasure()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

double TextFitter::heightFor(const QString& text, const Font& font, Wrap wrap, int width, double* needWidth)
{
    const Key key{text, font.family, font.pointSize, font.bold, font.italic, wrap, width};
    auto it = m_cache.constFind(key);
    if (it == m_cache.constEnd()) {
        const QFontMetricsF& fm = metrics(font).fm;
        const QRectF r = fm.boundingRect(QRectF(0, 0, width * kScale * kSlack, 1e9), flagsOf(wrap), text);
        it = m_cache.insert(key, Measure{r.width() / kScale / kSlack, r.height() / kScale});
    }
    if (needWidth)
        *needWidth = it->width;
    return it->height;
}

bool TextFitter::fits(const QString& text, const Font& font, Wrap wrap, const QRect& inner)
{
    // Most texts are short: one line of them, at its widest, fits without measuring.
    const Metrics& m = metrics(font);
    if (m.lineHeight <= inner.height() && text.size() * m.maxWidth <= inner.width() && plainWide(text))
        return true;
    double w = 0;
    const double h = heightFor(text, font, wrap, inner.width(), &w);
    return w <= inner.width() && h <= inner.height() + 0.5;
}

QString TextFitter::elided(const QString& text, const Font& font, Wrap wrap, const QRect& inner)
{
    // The longest beginning that fits with the mark after it.
    int lo = 0, hi = int(text.size());
    while (lo < hi) {
        const int mid = (lo + hi + 1) / 2;
        if (fits(text.left(mid) + kMark, font, wrap, inner))
            lo = mid;
        else
            hi = mid - 1;
    }
    return text.left(lo) + kMark;
}

TextFitter::Wrap TextFitter::wrapFor(const QString& text, const Font& font, int width)
{
    double need = 0;
    heightFor(text, font, WordWrap, width, &need);
    return need <= width ? WordWrap : WrapAnywhere;
}

void TextFitter::fit(Primitive& p, TextFit mode, int maxHeight)
{
    if (p.text.isEmpty() || !canMeasure())
        return;
    const int pad = padding(p.rect);
    QRect inner = p.rect.adjusted(pad, 0, -pad, 0);
    const Wrap own = p.wordWrap ? (p.wrapAnywhere ? WrapAnywhere : WordWrap) : NoWrap;
    if (inner.width() <= 0 || inner.height() <= 0 || fits(p.text, p.font, own, inner))
        return;
    auto set = [&p](Wrap wrap) {
        p.wordWrap = wrap != NoWrap;
        p.wrapAnywhere = wrap == WrapAnywhere;
    };

    if (mode == TextFit::Shrink) {
        Font f = p.font;
        for (Wrap wrap : {own, WordWrap, WrapAnywhere}) {
            if (wrap < own)
                continue;
            for (double pt = p.font.pointSize; pt >= kMinShrinkPoints - 1e-9; pt -= 0.5) {
                f.pointSize = pt;
                if (fits(p.text, f, wrap, inner)) {
                    p.font = f;
                    set(wrap);
                    return;
                }
            }
        }
        p.font.pointSize = qMin(p.font.pointSize, kMinShrinkPoints);
        set(WrapAnywhere);
        p.text = elided(p.text, p.font, WrapAnywhere, inner);
        return;
    }

    // Grow: wrapped, as tall as the text needs, within maxHeight.
    const Wrap wrap = own == WrapAnywhere ? own : wrapFor(p.text, p.font, inner.width());
    set(wrap);
    const double need = heightFor(p.text, p.font, wrap, inner.width(), nullptr);
    const int limit = qMax(maxHeight, p.rect.height());
    const int height = qMin(limit, qMax(p.rect.height(), int(std::ceil(need)) + 1));
    p.rect.setHeight(height);
    inner.setHeight(height);
    if (!fits(p.text, p.font, wrap, inner))
        p.text = elided(p.text, p.font, wrap, inner);
}

}
