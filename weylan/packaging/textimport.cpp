/*
 * Turns a comma-separated packaging file into checked rows and writes them. read settles the
 * encoding from the byte-order mark, from whether the lines are valid UTF-8 and GB18030, and then
 * from the station's setting or the operator's answer; it decodes each non-blank line and splits
 * it into trimmed fields. prepare loads the table's existing keys into m_lookups (and, for
 * delivery notes, the note tables), then has checkLines type every field, catch repeated or
 * existing keys and collect findings. Any finding stops the file before anything is written. check
 * ends after prepare, while run goes on to write every line in one transaction and then records
 * the file in the ini.
 */
#include "weylan/packaging/textimport.h"

#include "platform/base/numtext.h"
#include "platform/base/textcodec.h"
#include "platform/db/dataset.h"
#include "platform/db/dbconnection.h"
#include "platform/db/transaction.h"
#include "platform/ini/inifile.h"
#include "weylan/packaging/deliverynote.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <string_view>
#include <unordered_map>

namespace PackImport {

namespace {
// Findings listed at most (all are counted).
constexpr int kListedFindings = 200;
// Joins the parts of a multi-column key, both for file lines and for rows read from the table, so
// the two compare as plain strings. It is a control character, so it cannot occur inside a file
// value: hasControl refuses such values.
const QChar kKeySeparator(0x1f);

// Strips only ASCII spaces from both ends. A tab around a value stays in it and is then refused by
// the control-character check.
QString trimBlanks(QStringView s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && s[b] == QLatin1Char(' '))
        ++b;
    while (e > b && s[e - 1] == QLatin1Char(' '))
        --e;
    return s.mid(b, e - b).toString();
}

// Printable ASCII is neither a control nor a format character: most of a file's text is
// looked up no further.
bool printableAscii(QChar c)
{
    return c.unicode() >= 0x20 && c.unicode() < 0x7f;
}

bool hasControl(const QString& s)
{
    // Testing printableAscii first skips the category look-up for ordinary characters. A tab or
    // any other C0 or C1 control makes the value refused.
    for (const QChar c : s)
        if (!printableAscii(c) && c.category() == QChar::Other_Control)
            return true;
    return false;
}

// Invisible format characters (a byte-order mark inside a line, zero-width spaces): a value
// holding one looks like another and is not stored as read (a leading mark is dropped by the
// embedded database, making two keys of the file one).
bool hasFormat(const QString& s)
{
    for (const QChar c : s)
        if (!printableAscii(c) && c.category() == QChar::Other_Format)
            return true;
    return false;
}

bool isDate(const QString& s)
{
    // The pattern admits exactly four, two and two digits. QDate then refuses a well-formed day
    // that does not exist.
    static const QRegularExpression re(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    return re.match(s).hasMatch() && QDate::fromString(s, QStringLiteral("yyyy-MM-dd")).isValid();
}

// Lines of a file in both readings shown at most when the operator is asked.
constexpr int kShownReadings = 5;

// How the lines of a file (without a byte-order mark) read: whether every line is valid UTF-8,
// whether every line is valid GB18030, and the first lines that read differently. The GB18030
// reading is looked at only when `asGb18030Too`: a file valid as UTF-8 that the station or the
// operator has said is UTF-8 is read as UTF-8 whichever way it would read besides.
struct Readings {
    bool utf8 = true;
    bool gb18030 = true;
    QStringList utf8Lines, gb18030Lines;
    // Both flags start true and are cleared by the first line that fails. Ambiguity also needs at
    // least one line whose two readings differ, so a file that reads identically both ways (for
    // example, all ASCII) stays UTF-8.
    bool ambiguous() const { return utf8 && gb18030 && !utf8Lines.isEmpty(); }
};

Readings readingsOf(const QList<QByteArray>& lines, bool asGb18030Too)
{
    Readings r;
    // One invalid line settles the file as GB18030. gb18030 is then left true without being
    // checked, which ambiguous() ignores because utf8 is false.
    for (const QByteArray& l : lines)
        if (!TextCodec::isValidUtf8(l)) {
            r.utf8 = false;
            return r; // not UTF-8: GB18030 is the only reading left
        }
    if (!asGb18030Too)
        return r;
    int number = 0;
    for (const QByteArray& l : lines) {
        ++number;
        if (!std::any_of(l.cbegin(), l.cend(), [](char c) { return uchar(c) >= 0x80; }))
            continue; // ASCII reads the same either way
        // A line that is not strict GB18030 ends the scan: the file can then only be UTF-8, so the
        // readings kept so far no longer matter.
        const std::optional<QString> gb = TextCodec::fromGb18030Strict(l);
        if (!gb) {
            r.gb18030 = false;
            return r;
        }
        const QString u = QString::fromUtf8(l);
        // Only the first kShownReadings differing lines are kept for the question. Every line is
        // still decoded, so a later line that is invalid as GB18030 still clears gb18030.
        if (*gb != u && r.utf8Lines.size() < kShownReadings) {
            r.gb18030Lines << QStringLiteral("第%1行：%2").arg(number).arg(*gb);
            r.utf8Lines << QStringLiteral("第%1行：%2").arg(number).arg(u);
        }
    }
    return r;
}

// One to nine ASCII digits, at least 1.
std::optional<qlonglong> wholeAtLeastOne(const QString& s)
{
    // More than nine digits are refused before summing, which keeps v below 10^9. For example, 007
    // gives 7, while 0, +5 and -1 are refused.
    if (s.isEmpty() || s.size() > 9)
        return std::nullopt;
    qlonglong v = 0;
    for (const QChar c : s) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        v = v * 10 + (c.unicode() - '0');
    }
    return v >= 1 ? std::optional<qlonglong>(v) : std::nullopt;
}
}

// One non-blank line on its way from read to write. read fills number and fields; checkLines
// appends one value per good field and, for delivery notes, the derived note.
struct Importer::Line {
    int number = 0;          // in the file, from 1
    QStringList fields;      // trimmed
    QVariantList values;     // typed, in field order
    DeliveryNote::Values note;
};

// Filled by prepare before checkLines runs. keys holds each table row's key columns joined by
// kKeySeparator; notes is set only for delivery notes.
struct Importer::Lookups {
    QSet<QString> keys; // keys already in the table
    std::optional<DeliveryNote::Tables> notes;
};

// CR, LF or CRLF each end one line. For example, a CR LF b gives a and b; a LF LF b gives a, an
// empty line and b; a trailing LF adds no empty last line; empty input gives no lines.
QList<QByteArray> splitLines(const QByteArray& bytes)
{
    QList<QByteArray> lines;
    qsizetype start = 0;
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = bytes[i];
        if (c != '\r' && c != '\n')
            continue;
        lines << bytes.mid(start, i - start);
        // A CR directly followed by LF is one break, while an LF followed by CR counts as two.
        if (c == '\r' && i + 1 < n && bytes[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines << bytes.mid(start); // the last line counts without a line break
    return lines;
}

QStringList splitFields(const QString& line)
{
    QStringList out;
    out.reserve(line.count(QLatin1Char(',')) + 1);
    const QStringView all(line);
    qsizetype start = 0;
    // Each comma closes a field, so n commas give n+1 fields, empty ones included. For example,
    // "a, b,," gives a, b and two empty fields, and an empty line gives one empty field.
    for (qsizetype comma; (comma = all.indexOf(QLatin1Char(','), start)) >= 0; start = comma + 1)
        out << trimBlanks(all.mid(start, comma - start));
    out << trimBlanks(all.mid(start));
    return out;
}

std::optional<TextCodec::Encoding> stationFileEncoding(const QString& locParaFile)
{
    const TIniFile ini(locParaFile);
    // A missing [pdfile] FileEncoding reads as an empty name, which is passed to encodingNamed
    // like any other value.
    return TextCodec::encodingNamed(ini.ReadString(QStringLiteral("pdfile"), QStringLiteral("FileEncoding"), QString()));
}

QString encodingQuestion(const QString& fileName, const Outcome& o)
{
    // Each shown line is cut to 80 characters plus an ellipsis. The GB18030 reading comes first,
    // matching the "是" answer that selects it.
    auto shown = [](const QStringList& lines) {
        QStringList out;
        for (const QString& l : lines)
            out << (l.size() > 80 ? l.left(80) + QStringLiteral("…") : l);
        return out.join(QLatin1Char('\n'));
    };
    return QStringLiteral("文件 %1 按GB18030和按UTF-8都能读取，读出的文字不同：\n\n按GB18030读取：\n%2\n\n按UTF-8读取：\n%3\n\n"
                          "按GB18030导入请选“是”，按UTF-8导入请选“否”，不导入请选“取消”。\n"
                          "（本站导入文件的编码可在 LocPara.ini 的 [pdfile] FileEncoding 中设定。）")
        .arg(fileName, shown(o.gb18030Reading), shown(o.utf8Reading));
}

Importer::Importer(DbConnection& c, Member member, const Context& context)
    : m_conn(c), m_desc(description(member)), m_context(context)
{
}

Importer::~Importer()
{
    delete m_lookups;
}

// Fills lines with numbered, split fields and fills bytes with the raw content, which run uses for
// the recorded size. A non-empty message means the caller stops; an ambiguous file returns its
// readings and a message but no lines.
Outcome Importer::read(const QString& path, QList<Line>* lines, QByteArray* bytes)
{
    Outcome out;
    if (path.trimmed().isEmpty()) {
        out.message = QStringLiteral("请先选择要导入的文件！");
        return out;
    }
    QFile f(path.trimmed());
    if (!f.open(QIODevice::ReadOnly)) {
        out.message = QStringLiteral("无法读取文件 %1：%2").arg(path.trimmed(), f.errorString());
        return out;
    }
    *bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        out.message = QStringLiteral("无法读取文件 %1：%2").arg(path.trimmed(), f.errorString());
        return out;
    }
    QByteArray content = *bytes;
    // A UTF-8 byte-order mark settles the encoding without any scan. The mark is removed so that
    // the first field does not start with it.
    const bool bom = content.startsWith("\xEF\xBB\xBF");
    if (bom)
        content.remove(0, 3);
    const QList<QByteArray> raw = splitLines(content);
    const QString file = QFileInfo(path.trimmed()).fileName();
    bool utf8 = bom;
    // An answer given through setEncoding outranks the station's setting.
    const std::optional<TextCodec::Encoding> said = m_answer ? m_answer : m_context.fileEncoding;
    if (!bom) {
        // When UTF-8 has been declared, the GB18030 scan is skipped. The file is then UTF-8 if
        // every line is valid UTF-8 and GB18030 otherwise.
        const Readings r = readingsOf(raw, said != TextCodec::Encoding::Utf8);
        utf8 = r.utf8;
        if (r.ambiguous()) {
            if (!said) {
                out.ambiguous = true;
                out.gb18030Reading = r.gb18030Lines;
                out.utf8Reading = r.utf8Lines;
                out.message = QStringLiteral("文件 %1 按GB18030和按UTF-8都能读取，读出的文字不同，没有导入。").arg(file);
                return out;
            }
            // A declared GB18030 makes a valid-UTF-8 file GB18030 only when it is ambiguous; a
            // file whose lines read the same both ways stays UTF-8.
            utf8 = *said == TextCodec::Encoding::Utf8;
        }
    }
    out.encoding = TextCodec::nameOf(utf8 ? TextCodec::Encoding::Utf8 : TextCodec::Encoding::Gb18030);
    // without a byte-order mark, every line of a file read as UTF-8 has been found valid above
    const bool checkedUtf8 = utf8 && !bom;
    int number = 0;
    for (const QByteArray& l : raw) {
        ++number;
        // A line of only blanks is skipped but still counted in number, so findings name lines as
        // they are numbered in the file.
        if (l.trimmed().isEmpty())
            continue;
        ++out.lines;
        Line line;
        line.number = number;
        // "," is never part of a multi-byte character in either encoding: a line decodes as its
        // fields do, one by one, joined by ","; a line that does not decode is cut into its
        // fields as bytes, so that the undecodable byte is named with its field
        std::optional<QString> whole;
        if (!utf8)
            whole = TextCodec::fromGb18030Strict(l);
        else if (checkedUtf8 || TextCodec::isValidUtf8(l))
            whole = QString::fromUtf8(l);
        if (whole) {
            if (m_desc.dropsQuotes)
                whole->remove(QLatin1Char('"'));
            out.shown << *whole;
            line.fields = splitFields(*whole);
            lines->append(std::move(line));
            continue;
        }
        const QList<QByteArray> parts = l.split(',');
        QStringList decoded;
        QString badField;
        for (qsizetype i = 0; i < parts.size(); ++i) {
            std::optional<QString> s;
            if (utf8) {
                if (TextCodec::isValidUtf8(parts[i]))
                    s = QString::fromUtf8(parts[i]);
            } else {
                s = TextCodec::fromGb18030Strict(parts[i]);
            }
            if (!s) {
                // For example, an undecodable third part names the third described field, or
                // "第4个字段" for a fourth part beyond a three-field description. The line then yields
                // a finding and no Line, and reading goes on so that every bad line is reported.
                badField = i < m_desc.fields.size() ? m_desc.fields[i].name : QStringLiteral("第%1个字段").arg(i + 1);
                break;
            }
            decoded << *s;
        }
        if (!badField.isEmpty()) {
            out.findings << QStringLiteral("%1 第%2行 %3：含有无法按%4解码的字节").arg(file).arg(number).arg(badField, out.encoding);
            continue;
        }
        // Joining with the same commas gives the fields splitFields would have found, and quotes
        // are then removed as on the direct path.
        QString text = decoded.join(QLatin1Char(','));
        if (m_desc.dropsQuotes)
            text.remove(QLatin1Char('"'));
        out.shown << text;
        line.fields = splitFields(text);
        lines->append(std::move(line));
    }
    return out;
}

// Types each line's fields against the description and records at most one finding per line. A
// good line ends with one value per field and, for notes, a derived note; prepare stops on any
// finding.
void Importer::checkLines(QList<Line>& lines, const QString& fileName, Outcome& out)
{
    const qsizetype count = m_desc.fields.size();
    // the first line of each key (a hash of the text's units: a key is looked up once a line)
    struct KeyHash {
        size_t operator()(const QString& s) const noexcept
        {
            // Hashes the UTF-16 code units directly with std::hash, so equal strings hash alike
            // without any conversion.
            return std::hash<std::u16string_view>()(std::u16string_view(reinterpret_cast<const char16_t*>(s.constData()), size_t(s.size())));
        }
    };
    // Maps a key to the number of the first line that had it. A default-constructed 0 means the
    // key has not been seen yet.
    std::unordered_map<QString, int, KeyHash> seen;
    if (!m_desc.key.isEmpty())
        seen.reserve(lines.size());
    // the key's fields, in the key's order
    QList<qsizetype> keyFields;
    // A key column that is not among the fields adds no index, so keyFields can be shorter than
    // key.
    for (const QString& k : m_desc.key)
        for (qsizetype i = 0; i < count; ++i)
            if (m_desc.fields[i].name == k)
                keyFields << i;
    const QString keyName = m_desc.key.join(QLatin1Char('+'));
    auto finding = [&](const Line& l, const QString& field, const QString& what) {
        out.findings << (field.isEmpty() ? QStringLiteral("%1 第%2行：%3").arg(fileName).arg(l.number).arg(what)
                                         : QStringLiteral("%1 第%2行 %3：%4").arg(fileName).arg(l.number).arg(field, what));
    };
    for (Line& l : lines) {
        // A wrong field count is reported once, and the line's fields are not examined.
        if (l.fields.size() != count) {
            finding(l, QString(), QStringLiteral("有%1个字段，应为%2个").arg(l.fields.size()).arg(count));
            continue;
        }
        bool good = true;
        // Checks stop at the first bad field. Each good field appends exactly one value, so values
        // stays aligned with fields and keyFields can index it.
        for (qsizetype i = 0; i < count && good; ++i) {
            const Field& f = m_desc.fields[i];
            const QString& v = l.fields[i];
            auto bad = [&](const QString& what) {
                finding(l, f.name, what);
                good = false;
            };
            if (hasControl(v)) {
                bad(QStringLiteral("含有控制字符"));
            } else if (hasFormat(v)) {
                bad(QStringLiteral("含有不可见的格式字符（如字节顺序标记）"));
            } else if (v.isEmpty() && f.required) {
                bad(QStringLiteral("不能为空"));
            } else if (f.kind == FieldKind::Text) {
                // A width of 0 means no limit; size counts UTF-16 units.
                if (f.width > 0 && v.size() > f.width)
                    bad(QStringLiteral("超过%1个字符").arg(f.width));
                else
                    l.values << (v.isEmpty() ? f.blank : v);
            } else if (f.kind == FieldKind::Whole) {
                if (const auto n = wholeAtLeastOne(v))
                    l.values << *n;
                else
                    bad(QStringLiteral("“%1”不是不小于1的整数").arg(v));
            } else if (f.kind == FieldKind::Number) {
                bool ok = false;
                const double d = NumText::toFloat(v, &ok);
                if (ok)
                    l.values << d;
                else
                    bad(QStringLiteral("“%1”不是数字").arg(v));
            } else if (isDate(v)) {
                l.values << v;
            } else {
                bad(QStringLiteral("“%1”不是日期（yyyy-mm-dd）").arg(v));
            }
        }
        if (!good)
            continue;
        if (!m_desc.key.isEmpty()) {
            QString key;
            for (qsizetype k = 0; k < keyFields.size(); ++k) {
                if (k > 0)
                    key += kKeySeparator;
                key += l.values[keyFields[k]].toString();
            }
            // one look-up finds a repeated key or takes the new one (line numbers start at 1)
            int& first = seen[key];
            if (first > 0) {
                finding(l, keyName, QStringLiteral("与第%1行重复").arg(first));
                continue;
            }
            first = l.number;
            // The key is taken into seen before the table check, so a key that is both repeated
            // and already in the table gets one finding per line. With updateExisting, such a key
            // updates the existing row in write instead.
            if (!m_desc.updateExisting && m_lookups->keys.contains(key)) {
                QStringList parts;
                for (const qsizetype i : keyFields)
                    parts << l.values[i].toString();
                finding(l, keyName, QStringLiteral("“%1”已在表中").arg(parts.join(QLatin1Char(','))));
                continue;
            }
        }
        if (m_lookups->notes) {
            // Uses the values at positions 0, 1, 2 (as an integer) and 4 (as a number), plus the
            // raw sixth field as the box type. An empty result refuses the line as an unknown box
            // type.
            const auto v = DeliveryNote::derive(*m_lookups->notes, l.values[0].toString(), l.values[1].toString(),
                                                l.values[2].toLongLong(), l.values[4].toDouble(), l.fields[5]);
            if (!v) {
                finding(l, QStringLiteral("箱子型号"), QStringLiteral("没有这种箱子型号“%1”").arg(l.fields[5]));
                continue;
            }
            l.note = *v;
        }
    }
}

// Shared by check and run: it reads the file, loads the look-ups, then checks the lines. out.ok is
// set only when the file decoded, had no findings and held at least one line.
Outcome Importer::prepare(const QString& path, QList<Line>* lines, QByteArray* bytes)
{
    Outcome out = read(path, lines, bytes);
    if (!out.message.isEmpty())
        return out;
    delete m_lookups;
    // The look-ups are replaced on every call, so each check or run compares against the table as
    // it stands then.
    m_lookups = new Lookups;
    if (!m_desc.key.isEmpty()) {
        Dataset q(&m_conn, QStringLiteral("import"));
        // Selects only the key columns, in key order, and joins them with kKeySeparator as
        // checkLines does. A table row and a file line with the same key therefore give the same
        // string.
        q.setSql(QStringLiteral("select ") + m_desc.key.join(QLatin1Char(',')) + QStringLiteral(" from ") + m_desc.table);
        q.open();
        for (; !q.eof(); q.next()) {
            QStringList parts;
            for (int i = 0; i < m_desc.key.size(); ++i)
                parts << q.field(i).asString();
            m_lookups->keys.insert(parts.join(kKeySeparator));
        }
    }
    if (m_desc.member == Member::DeliveryNotes)
        m_lookups->notes = DeliveryNote::load(m_conn);
    checkLines(*lines, QFileInfo(path.trimmed()).fileName(), out);
    if (!out.findings.isEmpty()) {
        const int n = int(out.findings.size());
        // For example, 250 findings list the first 200 plus an ellipsis line, while countLine
        // still receives 250.
        if (n > kListedFindings)
            out.findings = out.findings.mid(0, kListedFindings) << QStringLiteral("……");
        out.message = m_desc.countLine.arg(n);
        return out;
    }
    // Reached only when the file had no non-blank lines, since undecodable lines would have left
    // findings.
    if (lines->isEmpty()) {
        out.message = QStringLiteral("文件 %1 中没有数据，没有导入。").arg(QFileInfo(path.trimmed()).fileName());
        return out;
    }
    out.ok = true;
    return out;
}

Outcome Importer::check(const QString& path)
{
    QList<Line> lines;
    QByteArray bytes;
    return prepare(path, &lines, &bytes);
}

// Writes only after a clean prepare. The ini record follows the commit, so a failure to write it
// is only a warning and the rows stay written.
Outcome Importer::run(const QString& path)
{
    QList<Line> lines;
    QByteArray bytes;
    Outcome out = prepare(path, &lines, &bytes);
    if (!out.ok)
        return out;
    write(lines, out);
    // Records the imported path and its size in bytes, byte-order mark included, under [pdfile].
    if (m_desc.recordsFile && !m_context.iniFile.isEmpty()) {
        TIniFile ini(m_context.iniFile);
        if (!ini.WriteStrings({{QStringLiteral("pdfile"), QStringLiteral("currfilename"), path},
                               {QStringLiteral("pdfile"), QStringLiteral("maxfilesize"), QString::number(bytes.size())}}))
            out.warning = ini.errorString();
    }
    out.message = QStringLiteral("导入成功！");
    return out;
}

// Builds the statements once, then for each line tries an update when updateExisting is set and
// falls back to an insert when no row changed. Each insert may add an audit row, and everything
// runs in one transaction committed after the last line.
void Importer::write(const QList<Line>& lines, Outcome& out)
{
    QStringList columns;
    for (const Field& f : m_desc.fields)
        columns << f.name;
    const bool notes = m_desc.member == Member::DeliveryNotes;
    // Delivery notes get six derived columns after the file's fields, filled below in the same
    // order from the note and today's date.
    if (notes)
        columns << QStringLiteral("单件重量") << QStringLiteral("订单号") << QStringLiteral("箱号") << QStringLiteral("导入时间")
                << QStringLiteral("特殊产品重量上限") << QStringLiteral("特殊产品重量下限");
    const QString insert = QStringLiteral("insert into ") + m_desc.table + QLatin1Char('(') + columns.join(QLatin1Char(','))
        + QStringLiteral(") values (") + QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(',')) + QLatin1Char(')');
    QString update;
    if (m_desc.updateExisting) {
        QStringList sets, where;
        for (const Field& f : m_desc.fields)
            (m_desc.key.contains(f.name) ? where : sets) << f.name + QStringLiteral("=?");
        update = QStringLiteral("update ") + m_desc.table + QStringLiteral(" set ") + sets.join(QLatin1Char(','))
            + QStringLiteral(" where ") + where.join(QStringLiteral(" and "));
    }
    const QString audit = QStringLiteral("insert into OperateLog(OpNo,TypeNo,DealTime,Remark,SoftNo,AccountNo) values (?,?,?,?,?,?)");
    Transaction t(m_conn);
    Dataset q(&m_conn, QStringLiteral("import"));
    // the same two or three statements for every line: prepared once per connection
    q.setKeepPrepared(true);
    // The import time column receives the context's day as yyyy-MM-dd text, the same for every
    // row.
    const QString today = m_context.today.toString(QStringLiteral("yyyy-MM-dd"));
    int done = 0;
    for (const Line& l : lines) {
        QVariantList values;
        values.reserve(columns.size());
        values << l.values;
        if (notes) {
            // For delivery notes, the fifth value is replaced by the note's total before both the
            // update and the insert.
            values[4] = l.note.total;
            values << l.note.unitWeight << l.note.orderNo << l.note.boxNo << today << l.note.upper << l.note.lower;
        }
        bool updated = false;
        if (m_desc.updateExisting) {
            QVariantList params;
            for (qsizetype i = 0; i < m_desc.fields.size(); ++i)
                if (!m_desc.key.contains(m_desc.fields[i].name))
                    params << values[i];
            for (qsizetype i = 0; i < m_desc.fields.size(); ++i)
                if (m_desc.key.contains(m_desc.fields[i].name))
                    params << values[i];
            q.setSql(update);
            q.setParams(params);
            // An update that changes no rows (the key is not in the table) falls through to the
            // insert.
            updated = q.execSql() > 0;
        }
        if (!updated) {
            q.setSql(insert);
            q.setParams(values);
            q.execSql();
            if (!m_desc.auditType.isEmpty()) {
                q.setSql(audit);
                // The audit row carries the context's operator, station and time text, with an
                // empty account number. An updated row gets no audit row.
                q.setParams({m_context.opNo, m_desc.auditType, m_context.dealTime, m_desc.auditRemark, m_context.softNo, QString()});
                q.execSql();
            }
        }
        // Counts both updated and inserted rows.
        ++out.written;
        if (m_progress)
            m_progress(++done, int(lines.size()));
    }
    t.commit();
}
}
