#pragma once
#include "platform/report/reportpage.h"
#include "platform/report/reporttemplate.h"

#include <QHash>

// Fits the text of a prepared text primitive into its rectangle, measured with the font the
// painter draws it with. A text that fits is left as it is. One that does not either grows
// (wraps, and the primitive's height becomes what the text needs, up to `maxHeight`) or shrinks
// (a smaller font, then wrapping, inside the rectangle), as the template object says. Whatever
// still does not fit is cut at the end and marked with "…", so no text is lost unseen.
//
// Measuring needs a GUI application (fonts); without one the primitive is left as it is.
namespace Report {
class TextFitter {
public:
    // Half a millimetre between the text and the sides of its cell (the painter's padding).
    static int padding(const QRect& cell) { return cell.width() > 40 ? 5 : 0; }
    static bool canMeasure();

    // Changes p.text, p.font.pointSize, p.wordWrap and p.rect's height as needed.
    // `maxHeight` below the rectangle's height means it may not grow.
    void fit(Primitive& p, TextFit mode, int maxHeight);

private:
    enum Wrap { NoWrap, WordWrap, WrapAnywhere };
    struct Key {
        QString text;
        QString family;
        double points;
        bool bold, italic;
        int wrap;
        int width;
        bool operator==(const Key& o) const = default;
    };
    friend size_t qHash(const Key& k, size_t seed);
    // The height (units) the text needs at `width` units; the width it needs goes to *needWidth.
    double heightFor(const QString& text, const Font& font, Wrap wrap, int width, double* needWidth);
    bool fits(const QString& text, const Font& font, Wrap wrap, const QRect& inner);
    QString elided(const QString& text, const Font& font, Wrap wrap, const QRect& inner);
    // Word wrap, or wrapping anywhere when a word alone is wider than the line.
    Wrap wrapFor(const QString& text, const Font& font, int width);

    struct Measure {
        double width = 0, height = 0;
    };
    QHash<Key, Measure> m_cache;
    // The metrics of a font, and the widest glyph and line height in units.
    struct Metrics;
    const Metrics& metrics(const Font& font);
    struct FontKey {
        QString family;
        double points;
        bool bold, italic;
        bool operator==(const FontKey& o) const = default;
    };
    friend size_t qHash(const FontKey& k, size_t seed);
    QHash<FontKey, Metrics*> m_metrics;
    const Metrics* m_last = nullptr;
    FontKey m_lastKey;

public:
    TextFitter() = default;
    TextFitter(const TextFitter&) = delete;
    TextFitter& operator=(const TextFitter&) = delete;
    ~TextFitter();
};
}
