#pragma once
#include "platform/base/textcodec.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>
#include "platform/base/ruleoutcome.h"

class DbConnection;

// The packaging line's comma-separated files and how they are loaded. One engine reads, checks
// and writes every kind of file; a description per kind says its fields, table, key and the
// extras. An import is all or nothing: the whole file is checked before anything is written, and
// the rows go in in one transaction.
//
// File rules: a file is UTF-8 when it starts with a byte-order mark (dropped), or when it is valid
// UTF-8 and not valid GB18030 (or plain ASCII); GB18030, as the line's PCs write it, when it is
// not valid UTF-8. A file valid in both that reads differently in each is decided by the
// station's setting (LocPara.ini [pdfile] FileEncoding), else by the operator, who is shown both
// readings: never by a guess. A carriage return or line feed ends a line, the
// last line counts without one, and blank lines are skipped. Fields are separated by ","
// (no quoting), blanks around a field are removed, and a line has exactly the described number of
// fields. Nothing of the text is dropped (the product file drops double quotes only).
namespace PackImport {

enum class Member {
    DeliveryNotes,   // TFmoutfile
    Products,        // TFmoutfile_product
    SpecialProducts, // TFmunitinputfilecscp
    Pickers,         // TFmunitinputfile
    Blacklist,       // TFmunitinputfile_hmd
    ReturnableBoxes, // TFmunitboxreturnfile
    PickerNotes,     // TFmunitinputfile_jhry_fhd
};

enum class FieldKind {
    Text,     // any text up to the column's width
    Whole,    // a whole number of at least 1
    Number,   // a decimal number
    Date,     // "yyyy-MM-dd"
};

struct Field {
    QString name;       // the column
    FieldKind kind = FieldKind::Text;
    int width = 0;      // longest text the column holds
    bool required = false;
    QString blank;      // what an empty optional text field is stored as
};

struct Description {
    Member member = Member::DeliveryNotes;
    QString formClass;  // the importer form
    QString caption;    // its caption
    QString fileFilter; // the file dialog's filter
    QString table;
    QList<Field> fields; // in file order
    QStringList key;     // columns that identify a row: unique within the file and the table
    bool updateExisting = false; // a row whose key is in the table is updated, not refused
    bool dropsQuotes = false;    // double quotes are removed from the line
    QString auditType;           // an audit row per inserted row when not empty
    QString auditRemark;
    bool recordsFile = false;    // LocPara.ini [pdfile] after a successful import
    QString countLine;           // "%1": the number of lines with findings
};

const Description& description(Member m);
QList<Member> members();

// What the run needs from the station.
struct Context {
    QDate today;
    QString opNo;       // the operator, for audit rows
    QVariant softNo;    // this station's number (null when unknown)
    QString dealTime;   // the audit rows' time text
    QString iniFile;    // LocPara.ini, for the [pdfile] record (empty: not written)
    // The station's word on files that read both as UTF-8 and as GB18030 (LocPara.ini [pdfile]
    // FileEncoding); nothing: such a file waits for the operator's answer (Importer::setEncoding).
    std::optional<TextCodec::Encoding> fileEncoding;
};

// The station's setting for files that read both ways: LocPara.ini [pdfile] FileEncoding,
// "UTF-8" or "GB18030" (also "GBK"); nothing when it is missing, empty or names anything else.
std::optional<TextCodec::Encoding> stationFileEncoding(const QString& locParaFile);

struct [[nodiscard]] Outcome : RuleOutcome {
    QString encoding;       // "UTF-8" or "GB18030"
    // The file reads both as UTF-8 and as GB18030, differently, and neither the station nor the
    // operator has said which it is: nothing is checked or written. The first lines that read
    // differently, in each reading ("第N行：…"), for the question (encodingQuestion).
    bool ambiguous = false;
    QStringList gb18030Reading, utf8Reading;
    int lines = 0;          // non-blank lines of the file
    int written = 0;        // rows inserted or updated
    QStringList findings;   // one per bad line: file, line, field and what is wrong
    // message: the closing line, the count of findings or what failed
    QString warning;        // after a committed import: what could not be recorded
    QStringList shown;      // the file's lines as decoded (the memo's preview)
};

class Importer {
public:
    Importer(DbConnection& c, Member member, const Context& context);
    ~Importer();
    Importer(const Importer&) = delete;
    Importer& operator=(const Importer&) = delete;

    // Reads and checks the file; nothing is written. Raises DbError when a look-up fails.
    Outcome check(const QString& path);
    // Checks, then writes every row in one transaction and, after the commit, the [pdfile]
    // record. Raises DbError when the database fails (nothing written then).
    Outcome run(const QString& path);

    // Called after each line written (done, total).
    void setProgress(std::function<void(int, int)> progress) { m_progress = std::move(progress); }
    // The operator's answer for a file that reads both ways (it holds for this importer's runs;
    // it decides nothing about a file that reads one way only).
    void setEncoding(TextCodec::Encoding e) { m_answer = e; }

private:
    struct Line;
    struct Lookups;
    Outcome read(const QString& path, QList<Line>* lines, QByteArray* bytes);
    Outcome prepare(const QString& path, QList<Line>* lines, QByteArray* bytes);
    void checkLines(QList<Line>& lines, const QString& fileName, Outcome& out);
    void write(const QList<Line>& lines, Outcome& out);
    DbConnection& m_conn;
    const Description& m_desc;
    Context m_context;
    Lookups* m_lookups = nullptr;
    std::function<void(int, int)> m_progress;
    std::optional<TextCodec::Encoding> m_answer;
};

// The question for a file that reads both ways (Outcome::ambiguous): both readings of its first
// differing lines; "是" reads it as GB18030, "否" as UTF-8, "取消" imports nothing.
QString encodingQuestion(const QString& fileName, const Outcome& o);

// Splits a decoded line into its fields: "," separates, blanks around each field are removed.
QStringList splitFields(const QString& line);
// The file's lines as bytes: CR or LF ends a line; the last counts without one; blank lines are
// kept (as empty) so that line numbers stay those of the file.
QList<QByteArray> splitLines(const QByteArray& bytes);
}
