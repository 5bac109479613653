/*
 * Translates between the stores' text entries and ControlLayout values. kKeys pairs each Key with
 * the Chinese key text both stores use, and keyText and keyOf convert by linear search through it.
 * fromIni and fromTable first find the 可视 entry and stop on anything but "true", then feed each
 * other property through applyEntry, which parses numbers with parseInt and flags with parseFlag
 * and records unparseable numbers as Problems. The colour and font-style helpers unpack and pack
 * the integer forms those numbers take.
 */
#include "weylan/weighing/layout/layoutvocab.h"

#include <array>

namespace Layout {
namespace {
struct KeyName {
    Key key;
    const char* text;
};
// The order of this array is the order allKeys returns and fromIni applies properties in.
constexpr std::array<KeyName, 14> kKeys{{
    {Key::Visible, "可视"},
    {Key::Caption, "标题"},
    {Key::Left, "左边距"},
    {Key::Top, "上边距"},
    {Key::Height, "高度"},
    {Key::Width, "宽度"},
    {Key::FontName, "字体名称"},
    {Key::FontSize, "字体大小"},
    {Key::FontColor, "字体及颜色"},
    {Key::FontStyle, "字体类型"},
    {Key::Color, "填允颜色"},
    {Key::Enabled, "可用"},
    {Key::ReadOnly, "只读"},
    {Key::Transparent, "透明"},
}};

// An ini 标题 of exactly this text leaves the caption as it is; in dict_sx the same text becomes the
// caption.
const QString kLeaveCaption = QStringLiteral("---");

// These properties take a parseInt value; the others are free text or flags.
bool isNumberKey(Key k)
{
    switch (k) {
    case Key::Left:
    case Key::Top:
    case Key::Height:
    case Key::Width:
    case Key::FontSize:
    case Key::FontColor:
    case Key::FontStyle:
    case Key::Color:
        return true;
    default:
        return false;
    }
}

// Applies one entry to `out`. Flags other than "true"/"false" change nothing; a number that is not
// one is recorded and skipped.
void applyEntry(Store store, const QString& control, Key k, const QString& value, ControlLayout& out,
                QList<Problem>* problems)
{
    std::optional<std::int32_t> n;
    // A failed number returns here, before the switch, so *n is read only for number keys that
    // parsed.
    if (isNumberKey(k)) {
        n = parseInt(value);
        if (!n) {
            if (problems)
                problems->append({control, k, store, value});
            return;
        }
    }
    // Parsed for every key but used only by the three flag properties.
    const std::optional<bool> flag = parseFlag(value);
    switch (k) {
    // 可视 has been decided by fromIni or fromTable before entries are applied, so it changes
    // nothing here.
    case Key::Visible:
        break;
    case Key::Caption:
        if (store == Store::Table || value != kLeaveCaption)
            out.caption = value;
        break;
    case Key::Left: out.left = *n; break;
    case Key::Top: out.top = *n; break;
    case Key::Height: out.height = *n; break;
    case Key::Width: out.width = *n; break;
    case Key::FontName: out.fontName = value; break;
    case Key::FontSize: out.fontSize = *n; break;
    case Key::FontColor: out.fontColor = colourOf(*n); break;
    case Key::FontStyle: out.fontStyle = fontStyleOf(*n); break;
    case Key::Color: out.color = colourOf(*n); break;
    case Key::Enabled:
        if (flag)
            out.enabled = *flag;
        break;
    case Key::ReadOnly:
        if (flag)
            out.readOnly = *flag;
        break;
    case Key::Transparent:
        // in kjsz.ini only "true" acts; in dict_sx "false" clears it as well
        if (flag && (*flag || store == Store::Table))
            out.transparent = *flag;
        break;
    }
}
}

const QList<Key>& allKeys()
{
    // Built once, on the first call, from kKeys in order.
    static const QList<Key> keys = [] {
        QList<Key> l;
        for (const KeyName& k : kKeys)
            l << k.key;
        return l;
    }();
    return keys;
}

QString keyText(Key k)
{
    for (const KeyName& n : kKeys)
        if (n.key == k)
            return QString::fromUtf8(n.text);
    // An enum value not listed in kKeys gives empty text.
    return {};
}

std::optional<Key> keyOf(const QString& text)
{
    // Surrounding spaces are ignored; otherwise the text must match a key exactly.
    const QString t = text.trimmed();
    for (const KeyName& n : kKeys)
        if (t == QString::fromUtf8(n.text))
            return n.key;
    return std::nullopt;
}

QString storeName(Store s)
{
    return s == Store::Ini ? QString::fromLatin1(kIniFile) : QStringLiteral("dict_sx");
}

std::optional<std::int32_t> parseInt(const QString& text)
{
    const QString t = text.trimmed();
    bool ok = false;
    // Example: "$FF0000" gives 16711680; "$80000005" is read unsigned and cast to the negative int
    // of the same bits. More than eight digits or a sign after "$" is refused, keeping the value
    // within 32 bits.
    if (t.startsWith(QLatin1Char('$'))) {
        const QString digits = t.mid(1);
        if (digits.isEmpty() || digits.size() > 8 || digits.startsWith(QLatin1Char('-')) || digits.startsWith(QLatin1Char('+')))
            return std::nullopt;
        const quint32 v = digits.toUInt(&ok, 16);
        if (!ok)
            return std::nullopt;
        return static_cast<std::int32_t>(v);
    }
    // Decimal text may carry a sign; toInt fails on text outside the int range, which gives
    // nothing.
    const int v = t.toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return v;
}

std::optional<bool> parseFlag(const QString& text)
{
    // Case and spaces count: "True" or " true" is not a flag.
    if (text == QLatin1String("true"))
        return true;
    if (text == QLatin1String("false"))
        return false;
    return std::nullopt;
}

QString flagText(bool on)
{
    return on ? QStringLiteral("true") : QStringLiteral("false");
}

QString hexText(std::int32_t value)
{
    // Example: 255 gives "$000000FF" and -1 gives "$FFFFFFFF".
    return QStringLiteral("$") + QStringLiteral("%1").arg(static_cast<quint32>(value), 8, 16, QLatin1Char('0')).toUpper();
}

Colour colourOf(std::int32_t value)
{
    const auto u = static_cast<quint32>(value);
    Colour c;
    // Example: 0x000000FF gives r 255, g 0, b 0; 0x80000005 gives system index 5 and leaves r, g,
    // b at zero.
    if (u & 0x80000000u) {
        c.system = true;
        c.index = int(u & 0xFF);
        return c;
    }
    c.r = int(u & 0xFF);
    c.g = int((u >> 8) & 0xFF);
    c.b = int((u >> 16) & 0xFF);
    return c;
}

std::int32_t colourValue(int r, int g, int b)
{
    // The inverse of colourOf for non-system colours, each component masked to one byte:
    // colourValue(255, 0, 0) is 255.
    return static_cast<std::int32_t>((quint32(b & 0xFF) << 16) | (quint32(g & 0xFF) << 8) | quint32(r & 0xFF));
}

FontStyle fontStyleOf(std::int32_t code)
{
    // Example: 5 gives bold and underline; bits above the lowest eight are dropped and bits 16 to
    // 128 of the byte are ignored.
    const auto bits = static_cast<quint32>(code) & 0xFF;
    return {(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0, (bits & 8) != 0};
}

int fontStyleCode(const FontStyle& s)
{
    return (s.bold ? 1 : 0) | (s.italic ? 2 : 0) | (s.underline ? 4 : 0) | (s.strikeOut ? 8 : 0);
}

QString Problem::text() const
{
    return QStringLiteral("%1：控件 %2 的“%3”取值“%4”不是有效的数字，已跳过")
        .arg(storeName(store), control, keyText(key), value);
}

ControlLayout fromIni(const QString& control, const QList<Entry>& section, QList<Problem>* problems)
{
    ControlLayout out;
    // the last of repeated keys is not read: a profile read finds the first
    auto valueOf = [&section](Key k) -> std::optional<QString> {
        const QString name = keyText(k);
        for (const Entry& e : section)
            if (e.key.trimmed() == name)
                return e.value;
        return std::nullopt;
    };
    const std::optional<QString> visible = valueOf(Key::Visible);
    const QString v = visible.value_or(QStringLiteral("false"));
    if (v == QLatin1String("false")) {
        out.hide = true;
        return out;
    }
    // Any other 可视 text, such as "True", leaves both hide and show false, so the control keeps its
    // state.
    if (v != QLatin1String("true"))
        return out;
    out.show = true;
    // Properties apply in allKeys order, each from its first ini entry, not in the section's own
    // order.
    for (Key k : allKeys()) {
        if (k == Key::Visible)
            continue;
        if (const std::optional<QString> value = valueOf(k))
            applyEntry(Store::Ini, control, k, *value, out, problems);
    }
    return out;
}

ControlLayout fromTable(const QString& control, const QList<Entry>& rows, QList<Problem>* problems)
{
    ControlLayout out;
    const QString visibleKey = keyText(Key::Visible);
    const Entry* first = nullptr;
    for (const Entry& e : rows)
        if (e.key.trimmed() == visibleKey) {
            first = &e;
            break;
        }
    // Unlike fromIni, a missing 可视 gives an empty layout, which changes nothing.
    if (!first)
        return out;
    if (first->value == QLatin1String("false")) {
        out.hide = true;
        return out;
    }
    if (first->value != QLatin1String("true"))
        return out;
    out.show = true;
    // Every row applies in 流水号 order, so a later row of a property overrides an earlier one; rows
    // whose key text is not known are skipped.
    for (const Entry& e : rows) {
        const std::optional<Key> k = keyOf(e.key);
        if (k && *k != Key::Visible)
            applyEntry(Store::Table, control, *k, e.value, out, problems);
    }
    return out;
}

bool valueFits(Key key, const QString& value)
{
    // Text and flag keys accept any value; applyEntry leaves a flag unchanged when its text is not
    // "true" or "false".
    if (isNumberKey(key))
        return parseInt(value).has_value();
    return true;
}

QString problemsMessage(const QList<Problem>& problems)
{
    QStringList lines;
    lines << QStringLiteral("界面布局中有无效的取值，已跳过（其余布局已应用）：");
    for (const Problem& p : problems)
        lines << p.text();
    return lines.join(QLatin1Char('\n'));
}

QString missingIniNotice(const QString& path)
{
    return QStringLiteral("找不到界面布局文件 %1，称重界面按默认布局显示。").arg(path);
}
}
