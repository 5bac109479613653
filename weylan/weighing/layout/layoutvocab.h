#pragma once
// The weighing screen's layout as both stores hold it (kjsz.ini beside the program and the table
// dict_sx of the main database): one entry per control and property, keyed by the control's name
// and a fixed Chinese property key, with the value as text. This file reads those texts into
// what a control should become; it knows no widgets.
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

namespace Layout {

enum class Key {
    Visible,     // 可视
    Caption,     // 标题
    Left,        // 左边距
    Top,         // 上边距
    Height,      // 高度
    Width,       // 宽度
    FontName,    // 字体名称
    FontSize,    // 字体大小
    FontColor,   // 字体及颜色
    FontStyle,   // 字体类型
    Color,       // 填允颜色
    Enabled,     // 可用
    ReadOnly,    // 只读
    Transparent, // 透明
};

// The fourteen keys in their order.
const QList<Key>& allKeys();
QString keyText(Key k);
std::optional<Key> keyOf(const QString& text);

enum class Store { Ini, Table };
// "kjsz.ini" or "dict_sx": how a message names the store.
QString storeName(Store s);
// The ini file's name in the program's folder.
inline constexpr const char* kIniFile = "kjsz.ini";

// A signed 32-bit integer: decimal, or "$" and hexadecimal digits (a value with the top bit set
// is the negative number of the same bits). Nothing for any other text.
std::optional<std::int32_t> parseInt(const QString& text);
// Only "true" and "false" (lower case, exact) are flags.
std::optional<bool> parseFlag(const QString& text);
QString flagText(bool on);
// "$" and eight upper-case hexadecimal digits: how colours are written.
QString hexText(std::int32_t value);

// A colour number: red in the lowest byte, then green, then blue; or, with the top bit set, a
// system colour whose index is in the lowest byte.
struct Colour {
    bool system = false;
    int index = 0;       // system colour index
    int r = 0, g = 0, b = 0;
    bool operator==(const Colour&) const = default;
};
Colour colourOf(std::int32_t value);
std::int32_t colourValue(int r, int g, int b);

// The style set in the lowest eight bits of a 字体类型 value: 1 bold, 2 italic, 4 underline,
// 8 strike-out; higher bits carry no meaning.
struct FontStyle {
    bool bold = false, italic = false, underline = false, strikeOut = false;
    bool operator==(const FontStyle&) const = default;
};
FontStyle fontStyleOf(std::int32_t code);
int fontStyleCode(const FontStyle& s); // 0 to 15

// What a store asks of one control: every member left empty keeps what the control has.
struct ControlLayout {
    bool hide = false;             // 可视 "false"
    bool show = false;             // 可视 "true": the rest applies
    std::optional<QString> caption;
    std::optional<int> left, top, height, width;
    std::optional<QString> fontName;
    std::optional<int> fontSize;
    std::optional<Colour> fontColor, color;
    std::optional<FontStyle> fontStyle;
    std::optional<bool> enabled, readOnly, transparent;
    bool operator==(const ControlLayout&) const = default;
};

// A value skipped because it is not of its property's form.
struct Problem {
    QString control;
    Key key = Key::Visible;
    Store store = Store::Ini;
    QString value;
    QString text() const; // names control, property, store and value
};

// One entry of a store: a property key text and its value, in the store's order.
struct Entry {
    QString key;
    QString value;
};

// A control's entries read by the rule of kjsz.ini: no 可视=true means hidden (a section without
// 可视, or no section at all, hides the control); 标题 "---" leaves the caption; 透明 acts only
// when "true"; a key that is missing keeps the control's own value.
ControlLayout fromIni(const QString& control, const QList<Entry>& section, QList<Problem>* problems);
// A control's dict_sx rows (in 流水号 order): no 可视 row changes nothing; the first 可视 row
// decides; every row then applies as it stands (标题 "---" included, 透明 "true" and "false").
ControlLayout fromTable(const QString& control, const QList<Entry>& rows, QList<Problem>* problems);

// Whether `value` has the form of `key`'s values (the designer checks a typed value with it).
bool valueFits(Key key, const QString& value);

// The one message of a pass that skipped values: one line per value.
QString problemsMessage(const QList<Problem>& problems);
// The notice of a one-scale station without kjsz.ini.
QString missingIniNotice(const QString& path);
}
