#pragma once
#include <QString>
#include <QStringList>

// A profile file with the semantics stations rely on: sections in brackets, key=value lines,
// section and key names compared without regard to case, a default for whatever is missing,
// and writes that update one value in place and keep every other line as it was.
// Files are written in UTF-8; a file that is not valid UTF-8 is read as GB18030.
// Each read opens the file afresh and each write rewrites it at once, so two objects on one
// file always see each other's changes. A write replaces the file in one step (a new file in
// the same folder renamed over the old one), so a crash never leaves half a file; a file that
// exists but cannot be read is never written (the write would lose every other line).
class TIniFile {
public:
    explicit TIniFile(const QString& fileName);
    QString fileName() const { return m_file; }

    QString ReadString(const QString& section, const QString& key, const QString& def) const;
    // The value as a whole number; `def` when missing or not a number ("$1A" hexadecimal accepted).
    int ReadInteger(const QString& section, const QString& key, int def) const;
    // "0" is false, any other whole number true; `def` when missing or not a number.
    bool ReadBool(const QString& section, const QString& key, bool def) const;

    // One value to write.
    struct Value {
        QString section, key, value;
    };

    // False when the file cannot be written (errorString() says why); nothing is changed then.
    // A key that already reads as the value keeps its line as it stands, and a write that
    // changes no value leaves the file untouched (its bytes, its encoding, its time).
    bool WriteString(const QString& section, const QString& key, const QString& value);
    // All values in one rewrite of the file: all are written or none.
    bool WriteStrings(const QList<Value>& values);
    bool WriteInteger(const QString& section, const QString& key, int value);
    bool WriteBool(const QString& section, const QString& key, bool value);

    // Every value of the file in file order (one read of the file).
    QList<Value> ReadAll() const;
    bool SectionExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& key) const;
    QStringList ReadSection(const QString& section) const; // key names
    QStringList ReadSections() const;
    bool EraseSection(const QString& section);
    bool DeleteKey(const QString& section, const QString& key);

    // Why the last write failed, naming the file; empty after a write that succeeded.
    QString errorString() const { return m_error; }

private:
    // The file's lines; *ok false when the file exists but cannot be read.
    QStringList load(bool* ok = nullptr) const;
    bool save(const QStringList& lines) const;
    // Loads for a change; false (with the reason kept) when the file cannot be read.
    bool loadForWrite(QStringList* lines) const;
    // False when the key already reads as `value` (the line is left as it is).
    bool setValue(QStringList& lines, const QString& section, const QString& key, const QString& value) const;
    // Index of the section header line, -1 when absent; *end = line after the section's last line.
    int findSection(const QStringList& lines, const QString& section, int* end) const;
    int findKey(const QStringList& lines, int begin, int end, const QString& key) const;
    QString m_file;
    mutable QString m_eol = QStringLiteral("\r\n");
    mutable QString m_error;
};
