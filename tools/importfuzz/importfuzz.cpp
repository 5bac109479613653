/*
 * Drives one packaging importer with randomly mutated files and checks each run's outcome against
 * the table, the audit log and the settings file. Run first seeds the lookup tables. For each file
 * it picks one of three seed files, mutates it with Mutator, writes it, picks a station encoding
 * setting and runs the Importer, rerunning with a random operator answer when the importer reports
 * the file ambiguous. On success the rows read back by storedRows must equal expectedRows for the
 * decoding the evidence picks; on failure nothing may remain. Cleanup after each file leaves the
 * table, audit rows and ini file empty for the next one, and Tally counts each outcome.
 */
#include "tools/importfuzz/importfuzz.h"

#include "platform/base/numtext.h"
#include "platform/base/textcodec.h"
#include "platform/db/dataset.h"
#include "platform/db/dbconnection.h"
#include "platform/db/dberror.h"

#include <QFile>
#include <QRegularExpression>
#include <random>

using PackImport::Member;
using TextCodec::Encoding;

namespace {
// Valid files of each kind as UTF-8 source text, with CRLF line ends in delivery notes and empty
// and quoted fields elsewhere; SeedFile encodes them per seed. A member not listed gets the empty
// text.
const char* seedText(Member m)
{
    switch (m) {
    case Member::DeliveryNotes:
        return "DN000123-0012,P1,4,A01,10,K1,AC1\r\nDN000124-0001,P2,1,库位二,3.5,,账户甲\r\nDN000125,P3,12,北区,200,K1,\r\n";
    case Member::Products:
        return "P1,北京烤鸭,690,A\nP2,\"啊\"　箱,691,B\nP3,产品三,,\n";
    case Member::SpecialProducts:
        return "P1,2024-01-01,2024-12-31\nP2,2024-02-29,2025-01-01\n";
    case Member::Pickers:
        return "A01,0001,张三,2024-01-01,2024-12-31\nA02,,,2024-01-01,2024-06-30\n";
    case Member::Blacklist:
        return "AC1,2024-01-01,2024-12-31\n账户乙,2023-12-31,2024-01-31\n";
    case Member::ReturnableBoxes:
        return "R1,1.5\nR2,2\n周转箱3,0.25\n";
    case Member::PickerNotes:
        return "DN1,张三\nDN2,李四\nDN3,\n";
    }
    return "";
}

// A valid file of each kind whose bytes read both as UTF-8 and as GB18030, differently:
// F0 A1 B0 A1 is 𡰡 or 稹啊, C2 B3 is ³ or 鲁.
const char* bothWaysText(Member m)
{
    switch (m) {
    case Member::DeliveryNotes:
        return "DN000123-0012,P1,4,A01,10,K1,\xC2\xB3\xC2\xB3\r\nDN000124-0001,P2,1,\xF0\xA1\xB0\xA1,3.5,,AC2\r\n";
    case Member::Products:
        return "P1,\xF0\xA1\xB0\xA1,690,A\nP2,\xC2\xB3" "A,691,B\n";
    case Member::SpecialProducts:
        return "\xC2\xB3" "1,2024-01-01,2024-12-31\nP2,2024-02-29,2025-01-01\n";
    case Member::Pickers:
        return "A01,0001,\xF0\xA1\xB0\xA1,2024-01-01,2024-12-31\n";
    case Member::Blacklist:
        return "\xC2\xB3" "AC1,2024-01-01,2024-12-31\n";
    case Member::ReturnableBoxes:
        return "R\xC2\xB3,1.5\nR2,2\n";
    case Member::PickerNotes:
        return "DN1,\xF0\xA1\xB0\xA1\nDN2,\xC2\xB3\n";
    }
    return "";
}

// Bytes that matter to a CSV reader, a number parser or a multi-byte encoding, NUL among them;
// interesting() draws one uniformly.
const char kInteresting[] = {',', '\r', '\n', '"', ' ', '\t', '\0', '.', '-', '0', '9', 'e', '+', '\'', ':',
                             '\x80', '\xB0', '\xA1', '\xB1', '\xFF', '\xC3', '\xE4', '\x7F', '\x1B', '\xEF'};

// One 64-bit Mersenne Twister seeded once feeds every draw, so the same seed and the same sequence
// of calls give the same files.
class Mutator {
public:
    explicit Mutator(std::uint64_t seed)
        : m_rng(seed) {}
    // A number in [0, n), or 0 when n is not positive, so callers may pass an empty size; e.g.
    // below(3) picks one of the three seeds.
    int below(int n) { return n <= 0 ? 0 : int(m_rng() % std::uint64_t(n)); }
    char interesting() { return kInteresting[below(int(sizeof kInteresting))]; }

    // Takes its argument by value and returns the changed copy, so the seed files stay as they
    // are; one to four steps are applied.
    QByteArray mutate(QByteArray b)
    {
        const int ops = 1 + below(4);
        for (int i = 0; i < ops; ++i)
            step(b);
        return b;
    }

private:
    // Splitting on LF alone keeps the CR of a CRLF line inside the line, so joining with LF
    // restores the original line ends; an empty file gives one empty line.
    QList<QByteArray> lines(const QByteArray& b) { return b.split('\n'); }
    void step(QByteArray& b)
    {
        // An insert or cut point in [0, size]; at size an insert appends and a remove takes
        // nothing.
        const int pos = below(int(b.size()) + 1);
        // Eleven equally likely choices: cases 0 to 9 and the default.
        switch (below(11)) {
        case 0: // any byte
            if (!b.isEmpty())
                b[below(int(b.size()))] = char(below(256));
            break;
        case 1:
            b.insert(pos, interesting());
            break;
        case 2:
            b.remove(pos, 1 + below(8));
            break;
        case 3: { // a line twice: a key repeated within the file
            QList<QByteArray> l = lines(b);
            // Copies a random line to a random place; on an empty file this adds an empty line.
            l.insert(below(int(l.size()) + 1), l.value(below(int(l.size()))));
            b = l.join('\n');
            break;
        }
        case 4:
            b.truncate(pos);
            break;
        case 5:
            if (!b.isEmpty())
                b[below(int(b.size()))] = interesting();
            break;
        case 6: // a field longer than any column
            b.insert(pos, QByteArray(10 + below(100), 'X'));
            break;
        case 7:
            // Either puts a UTF-8 byte-order mark in front, or drops leading and trailing
            // whitespace, final line break included.
            if (below(2))
                b.prepend("\xEF\xBB\xBF");
            else
                b = b.trimmed();
            break;
        case 8: { // Chinese text, whole or cut, in either encoding
            // F0 A1 B0 A1 and C2 B3 read as UTF-8 and as GB18030 (稹啊 and 鲁), differently
            static const QByteArray pieces[] = {"库位", "\xBF\xE2\xCE\xBB", "\xE5\xBA", "\xB1", "\xA1\xA1", "\xE3\x80\x80",
                                                "\xF0\xA1\xB0\xA1", "\xC2\xB3"};
            // Inserted at any byte position, so a piece can also land inside another multi-byte
            // character.
            b.insert(pos, pieces[below(int(std::size(pieces)))]);
            break;
        }
        case 9: { // two lines change places
            QList<QByteArray> l = lines(b);
            if (l.size() > 1)
                l.swapItemsAt(below(int(l.size())), below(int(l.size())));
            b = l.join('\n');
            break;
        }
        default: { // a number or date spelled otherwise
            static const QByteArray words[] = {"1e5", "-0", "2.51.5", "NaN", "inf", "2024-13-01", "2024-02-30", "0x10",
                                               "99999999999999999999", " 12 ", "１２"};
            // Texts that look like numbers or dates but are malformed, out of range or written
            // with other characters.
            b.insert(pos, words[below(int(std::size(words)))]);
        }
        }
    }
    std::mt19937_64 m_rng;
};

// Reads the first column of the first row as an integer; used for the table's row count and the
// audit count.
int count(DbConnection& c, const QString& sql)
{
    Dataset q(&c, QStringLiteral("fuzzCount"));
    q.setSql(sql);
    q.open();
    return int(q.field(0).asInteger());
}

void exec(DbConnection& c, const QString& sql)
{
    Dataset q(&c, QStringLiteral("fuzzExec"));
    q.setSql(sql);
    q.execSql();
}

// How a file (without its byte-order mark) reads: valid UTF-8, valid GB18030, and whether the
// two readings differ. A line break is never inside a character in either encoding, so the
// whole file tells what its lines do.
struct Readings {
    // An empty optional means the bytes are not valid in that encoding.
    std::optional<QString> utf8, gb18030;
    // True only when both decode and give different text; identical readings, such as plain ASCII,
    // are not ambiguous.
    bool ambiguous() const { return utf8 && gb18030 && *utf8 != *gb18030; }
};

Readings readingsOf(const QByteArray& content)
{
    // Both decodes are strict, so one stray byte makes that reading absent.
    return {TextCodec::decodeStrict(content, Encoding::Utf8), TextCodec::decodeStrict(content, Encoding::Gb18030)};
}

// The columns whose stored values come from the file as they stand (the delivery note's total
// weight is stored with its additions).
QList<int> fileColumns(const PackImport::Description& d)
{
    QList<int> out;
    for (int i = 0; i < d.fields.size(); ++i)
        if (!(d.member == Member::DeliveryNotes && d.fields[i].name == QStringLiteral("合计重量")))
            out << i;
    return out;
}

// Brings a file value and a stored value to one text so they compare equal when they hold the same
// number: Whole truncates towards zero, Number prints up to 12 significant digits. E.g. a stored
// 3.50 and the file's "3.5" both give "3.5".
QString valueText(PackImport::FieldKind kind, double number, const QString& text)
{
    switch (kind) {
    case PackImport::FieldKind::Whole:
        return QString::number(qlonglong(number));
    case PackImport::FieldKind::Number:
        return QString::number(number, 'g', 12);
    default:
        return text;
    }
}

// What the table holds after `text` (the file read as the run should have read it, in `e`)
// imported whole: every line that is not blank, a byte-order mark at the start of a field
// dropped (UTF-8), the product file's quotes dropped, its fields cut at "," with the blanks
// around them removed, an empty text field as its blank text; "a|b|…" per row, sorted.
QStringList expectedRows(const PackImport::Description& d, const QString& text, Encoding e)
{
    // CRLF, lone CR and LF all end a line, whichever the mutations leave.
    static const QRegularExpression lineBreak(QStringLiteral("\\r\\n|\\r|\\n"));
    // Lines of only spaces, tabs, vertical tabs or form feeds are skipped and expect no row.
    static const QRegularExpression blank(QStringLiteral("^[ \\t\\v\\f]*$"));
    QStringList rows;
    for (const QString& raw : text.split(lineBreak)) {
        if (blank.match(raw).hasMatch())
            continue;
        QStringList parts = raw.split(QLatin1Char(','));
        // The mark is removed at the start of every field, not only of the file, since a mutation
        // can insert or move one anywhere.
        if (e == Encoding::Utf8)
            for (QString& p : parts)
                if (p.startsWith(QChar(0xFEFF)))
                    p.remove(0, 1);
        QString line = parts.join(QLatin1Char(','));
        if (d.dropsQuotes)
            line.remove(QLatin1Char('"'));
        // Fields are cut after the quotes are gone, so a comma inside quotes still separates
        // fields.
        const QStringList fields = line.split(QLatin1Char(','));
        QStringList row;
        for (int i : fileColumns(d)) {
            // A line with fewer fields gives an empty text for the missing columns, which then
            // takes the column's blank value.
            QString f = fields.value(i);
            // Only spaces are trimmed; tabs stay part of the value.
            while (f.startsWith(QLatin1Char(' ')))
                f.remove(0, 1);
            while (f.endsWith(QLatin1Char(' ')))
                f.chop(1);
            if (f.isEmpty())
                f = d.fields[i].blank;
            // valueText uses the parsed number only for Whole and Number columns; text columns
            // keep f.
            row << valueText(d.fields[i].kind, NumText::toFloat(f), f);
        }
        rows << row.join(QLatin1Char('|'));
    }
    // Sorted, so the comparison does not depend on the table's row order.
    rows.sort();
    return rows;
}

QStringList storedRows(DbConnection& c, const PackImport::Description& d)
{
    QStringList columns;
    for (int i : fileColumns(d))
        columns << d.fields[i].name;
    Dataset q(&c, QStringLiteral("fuzzRows"));
    // Columns follow fileColumns order, so `at` below indexes the select list while `i` indexes
    // the description.
    q.setSql(QStringLiteral("select ") + columns.join(QLatin1Char(',')) + QStringLiteral(" from ") + d.table);
    q.open();
    QStringList rows;
    for (; !q.eof(); q.next()) {
        QStringList row;
        int at = 0;
        for (int i : fileColumns(d)) {
            const PackImport::FieldKind kind = d.fields[i].kind;
            const bool number = kind == PackImport::FieldKind::Whole || kind == PackImport::FieldKind::Number;
            // Text columns pass 0 as the number, which valueText ignores for them.
            row << valueText(kind, number ? q.field(at).asFloat() : 0, q.field(at).asString());
            ++at;
        }
        rows << row.join(QLatin1Char('|'));
    }
    rows.sort();
    return rows;
}
}

// A BothWays seed is returned as its raw bytes; the other two are the same text encoded as UTF-8
// or GB18030.
QByteArray ImportFuzz::SeedFile(Member member, Seed seed)
{
    if (seed == Seed::BothWays)
        return bothWaysText(member);
    const QString text = QString::fromUtf8(seedText(member));
    return seed == Seed::Gb18030 ? TextCodec::toGb18030(text) : text.toUtf8();
}

ImportFuzz::Tally ImportFuzz::Run(DbConnection& c, Member member, qint64 files, std::uint64_t seed, const QString& dir,
                                  const std::function<void(const Tally&)>& progress)
{
    const PackImport::Description& d = PackImport::description(member);
    if (c.kind() == DbKind::Sqlite) {
        // a throwaway database: no waiting for the disk on every commit
        c.execText(QStringLiteral("pragma synchronous=off"));
        c.execText(QStringLiteral("pragma journal_mode=memory"));
    }
    // what the delivery-note lines look up: a box type, a special product's tolerance
    exec(c, QStringLiteral("delete from t_standard_set_t"));
    exec(c, QStringLiteral("insert into t_standard_set_t(空箱型号,重量,整箱重量增加) values ('K1',0.5,0.1)"));
    exec(c, QStringLiteral("delete from t_dict_tscpwc_t"));
    exec(c, QStringLiteral("insert into t_dict_tscpwc_t(特殊产品编号,准许误差,误差类型) values ('P1',5,'P')"));
    exec(c, QStringLiteral("delete from ") + d.table);
    const QString file = dir + QStringLiteral("/fuzz.txt");
    const QString ini = dir + QStringLiteral("/LocPara.ini");
    const QString rows = QStringLiteral("select count(*) from ") + d.table;
    const QString audits = QStringLiteral("select count(*) from OperateLog where TypeNo='0409'");
    // Old audit rows of this type go, as the audit count after each run must equal the rows
    // written.
    exec(c, QStringLiteral("delete from OperateLog where TypeNo='0409'"));
    QFile::remove(ini);
    // One fixed context for every run; only its file encoding changes per file.
    const PackImport::Context context{QDate(2024, 3, 15), QStringLiteral("0001"), QVariant(1),
                                      QStringLiteral("2024-03-15 08:00:00"), ini, std::nullopt};
    const QByteArray seeds[] = {SeedFile(member, Seed::Utf8), SeedFile(member, Seed::Gb18030), SeedFile(member, Seed::BothWays)};
    Mutator m(seed);
    Tally t;
    for (qint64 i = 0; i < files; ++i) {
        // Each file starts from a seed, not from the previous mutated file, so damage does not
        // pile up.
        const QByteArray bytes = m.mutate(seeds[m.below(3)]);
        {
            // The file is closed at the end of this block, before the importer opens it.
            QFile f(file);
            if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
                qFatal("cannot write %s", qPrintable(file));
        }
        ++t.files;
        // the station's setting for files that read both ways: none, UTF-8 or GB18030
        const int setting = m.below(3);
        PackImport::Context ctx = context;
        if (setting > 0)
            ctx.fileEncoding = setting == 1 ? Encoding::Utf8 : Encoding::Gb18030;
        // A file with a UTF-8 mark is judged on the bytes after it and never counts as reading
        // both ways.
        const bool bom = bytes.startsWith("\xEF\xBB\xBF");
        const Readings readings = readingsOf(bom ? bytes.mid(3) : bytes);
        if (!bom && readings.ambiguous())
            ++t.readBothWays;
        // A new importer per file; after a question the same importer reruns with the chosen
        // encoding.
        PackImport::Importer imp(c, member, ctx);
        PackImport::Outcome o;
        bool refusedByDb = false;
        QString dbMessage;
        QString broken;
        std::optional<Encoding> answer;
        try {
            o = imp.run(file);
            if (o.ambiguous) {
                ++t.asked;
                // Asking is a fault when the mark, a single valid reading or the station setting
                // already decides the encoding; otherwise no row and no settings file may exist
                // while the question is open.
                if (bom || !readings.ambiguous() || ctx.fileEncoding)
                    broken = QStringLiteral("问了不必问的编码");
                else if (count(c, rows) != 0 || QFile::exists(ini))
                    broken = QStringLiteral("等待回答时已写入");
                // the operator answers
                answer = m.below(2) ? Encoding::Utf8 : Encoding::Gb18030;
                imp.setEncoding(*answer);
                o = imp.run(file);
            } else if (!bom && readings.ambiguous() && !ctx.fileEncoding && o.ok) {
                broken = QStringLiteral("两种编码都能读取却没有问");
            }
        } catch (const DbError& e) {
            // A database error ends the run and is tallied apart from the importer's own refusals.
            refusedByDb = true;
            dbMessage = e.message();
        }
        const int n = count(c, rows);
        const int audit = count(c, audits);
        const bool recorded = QFile::exists(ini);
        if (o.ok)
            ++t.imported;
        else
            ++(refusedByDb ? t.refusedByDb : t.refused);
        // A fault found during the run is kept and no further checks are made.
        if (!broken.isEmpty()) {
            // found before the run ended
        } else if (o.ok) {
            // the encoding the evidence gives: the mark, else the only valid reading, else the
            // station's setting or the operator's answer
            Encoding expected = Encoding::Gb18030;
            if (bom || (readings.utf8 && !readings.ambiguous()))
                expected = Encoding::Utf8;
            else if (readings.ambiguous())
                expected = ctx.fileEncoding ? *ctx.fileEncoding : *answer;
            // If the bytes do not decode in the expected encoding, `text` is empty and the value
            // check below counts the run broken.
            const std::optional<QString> text = TextCodec::decodeStrict(bom ? bytes.mid(3) : bytes, expected);
            const QStringList stored = storedRows(c, d);
            const QStringList wanted = text ? expectedRows(d, *text, expected) : QStringList();
            // Only the first failing check is reported, in this order: row counts, audit rows, the
            // [pdfile] record, the encoding name, then the values.
            if (o.written != o.lines || n != o.lines)
                broken = QStringLiteral("成功但表中%1行，文件%2行，写入%3行").arg(n).arg(o.lines).arg(o.written);
            else if (!d.auditType.isEmpty() && audit != n)
                broken = QStringLiteral("%1行只有%2条日志").arg(n).arg(audit);
            else if (d.recordsFile && !recorded)
                broken = QStringLiteral("没有[pdfile]记录");
            else if (o.encoding != TextCodec::nameOf(expected))
                broken = QStringLiteral("按%1读取，应按%2").arg(o.encoding, TextCodec::nameOf(expected));
            else if (!text || stored != wanted)
                broken = QStringLiteral("表中的值与文件不同：%1 / %2").arg(stored.join(QLatin1Char(';')), wanted.join(QLatin1Char(';')));
        } else if (n != 0 || audit != 0 || recorded || o.written != 0) {
            broken = QStringLiteral("失败但表中%1行、%2条日志%3").arg(n).arg(audit).arg(recorded ? QStringLiteral("、有[pdfile]记录") : QString());
        }
        // Up to five database refusals and five broken runs keep the file as hex, enough to
        // rebuild it.
        if (refusedByDb && t.dbRefusals.size() < 5)
            t.dbRefusals << QStringLiteral("#%1 %2 %3").arg(i).arg(dbMessage, QString::fromLatin1(bytes.toHex()));
        if (!broken.isEmpty()) {
            ++t.broken;
            if (t.examples.size() < 5)
                t.examples << QStringLiteral("#%1 %2 %3 %4").arg(i).arg(broken, dbMessage, QString::fromLatin1(bytes.toHex()));
        }
        // Cleanup runs only when something is there, sparing statements on refused runs.
        if (n != 0)
            exec(c, QStringLiteral("delete from ") + d.table);
        if (audit != 0)
            exec(c, QStringLiteral("delete from OperateLog where TypeNo='0409'"));
        if (recorded)
            QFile::remove(ini);
        // Called after every 10,000th file of this call.
        if (progress && (i + 1) % 10000 == 0)
            progress(t);
    }
    return t;
}
