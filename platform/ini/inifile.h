#pragma once
#include <QString>
#include <QStringList>

// A profile file with the semantics stations rely on: sections in brackets, key=value lines,
// section and key names compared without regard to case, a default for whatever is missing,
// and writes that update one value in place and keep every other line as it was.
// Files are written in UTF-8; a file that is not valid UTF-8 is read as GB18030.
// Each read opens the file afresh and each write rewrites it at once, so two objects on one
// file always see each other's changes.
class TIniFile {
public:
    explicit TIniFile(const QString& fileName);
    QString fileName() const { return m_file; }

    QString ReadString(const QString& section, const QString& key, const QString& def) const;
    // The value as a whole number; `def` when missing or not a number ("$1A" hexadecimal accepted).
    int ReadInteger(const QString& section, const QString& key, int def) const;
    // "0" is false, any other whole number true; `def` when missing or not a number.
    bool ReadBool(const QString& section, const QString& key, bool def) const;

    // False when the file cannot be written.
    bool WriteString(const QString& section, const QString& key, const QString& value);
    bool WriteInteger(const QString& section, const QString& key, int value);
    bool WriteBool(const QString& section, const QString& key, bool value);

    bool SectionExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& key) const;
    QStringList ReadSection(const QString& section) const; // key names
    QStringList ReadSections() const;
    bool EraseSection(const QString& section);
    bool DeleteKey(const QString& section, const QString& key);

private:
    QStringList load() const;
    bool save(const QStringList& lines) const;
    // Index of the section header line, -1 when absent; *end = line after the section's last line.
    int findSection(const QStringList& lines, const QString& section, int* end) const;
    int findKey(const QStringList& lines, int begin, int end, const QString& key) const;
    QString m_file;
    mutable QString m_eol = QStringLiteral("\r\n");
};
