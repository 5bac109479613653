/*
 * Treats the profile file as a list of lines. load reads the whole file, decodes it with
 * TextCodec::decodeLegacy, turns every line break into "\n" and records the file's line ending in
 * m_eol. Readers search that list with findSection and findKey. Writers get it through
 * loadForWrite, change it in memory with setValue or by erasing lines, and save joins it with
 * m_eol and passes the UTF-8 bytes to ReplacingFile::writeWhole. Because m_eol comes from the last
 * load, a save writes the ending of the file as last read, or "\r\n" before any load.
 */
#include "platform/ini/inifile.h"

#include "platform/base/replacingfile.h"
#include "platform/base/textcodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
// The value of a key=value line; a value enclosed in matching quotes loses them, as the profile
// routines do.
QString valueOfLine(const QString& l)
{
    // The value starts after the first '='. A line without '=' gives indexOf -1, so the whole line
    // is taken. For `Port = "8080"` the trimmed text is `"8080"`, which loses its quotes and
    // becomes 8080; a lone `"` is shorter than 2 and is kept.
    QString v = l.mid(l.indexOf('=') + 1).trimmed();
    if (v.size() >= 2 && ((v.startsWith('"') && v.endsWith('"')) || (v.startsWith('\'') && v.endsWith('\''))))
        v = v.mid(1, v.size() - 2);
    return v;
}

bool sameName(const QString& a, const QString& b)
{
    // Both sides are trimmed, so a header "[ Main ]" matches the section "main".
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

bool isSectionLine(const QString& line, QString* name = nullptr)
{
    const QString t = line.trimmed();
    if (!t.startsWith('['))
        return false;
    // A header needs a ']' after the '['. Text after the ']' is ignored, and a line "[abc" with no
    // ']' is an ordinary line of the section before it.
    const int close = t.indexOf(']');
    if (close < 0)
        return false;
    if (name)
        *name = t.mid(1, close - 1).trimmed();
    return true;
}
}

TIniFile::TIniFile(const QString& fileName)
    : m_file(fileName)
{
}

QStringList TIniFile::load(bool* ok) const
{
    if (ok)
        *ok = true;
    QFile f(m_file);
    // With `ok` null, which is how the readers call it, no error is recorded and an unreadable
    // file simply reads as empty, so every read returns its default.
    if (!f.open(QIODevice::ReadOnly)) {
        // a file that is not there reads as empty; one that is there but cannot be read does not
        if (ok && QFileInfo(m_file).exists()) {
            *ok = false;
            m_error = QStringLiteral("无法读取 ") + m_file + QStringLiteral("：") + f.errorString()
                + QStringLiteral("，文件未改写");
        }
        // A missing file keeps *ok true, so a write goes ahead and creates the file.
        return {};
    }
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        if (ok) {
            *ok = false;
            m_error = QStringLiteral("无法读取 ") + m_file + QStringLiteral("：") + f.errorString()
                + QStringLiteral("，文件未改写");
        }
        return {};
    }
    // "\r\n" is chosen when the file holds any "\r\n" or holds no '\n' at all, which includes an
    // empty file. A file "a=1\nb=2\n" keeps "\n".
    m_eol = bytes.contains("\r\n") || !bytes.contains('\n') ? QStringLiteral("\r\n") : QStringLiteral("\n");
    QString text = TextCodec::decodeLegacy(bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // This runs after the "\r\n" pass. Replacing a lone '\r' first would turn each "\r\n" into two
    // breaks and add empty lines.
    text.replace('\r', '\n');
    QStringList lines = text.split('\n');
    // The final break leaves an empty last element. Dropping it lets save, which puts m_eol after
    // every line, give back the same text: "a=1\r\n" becomes ["a=1"] and is saved as "a=1\r\n".
    // Only one trailing empty line is dropped.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

bool TIniFile::loadForWrite(QStringList* lines) const
{
    // Cleared here, so errorString() reports only the failure of this write.
    m_error.clear();
    bool ok = true;
    *lines = load(&ok);
    return ok;
}

bool TIniFile::save(const QStringList& lines) const
{
    const QFileInfo fi(m_file);
    const QString cannot = QStringLiteral("无法写入 ") + m_file + QStringLiteral("：");
    if (!fi.absoluteDir().exists() && !QDir().mkpath(fi.absolutePath())) {
        m_error = cannot + QStringLiteral("无法建立文件夹 ") + fi.absolutePath();
        return false;
    }
    QString text;
    for (const QString& l : lines)
        text += l + m_eol;
    // An empty result means the file was replaced; any other text is the reason it was not.
    const QString failed = ReplacingFile::writeWhole(m_file, text.toUtf8());
    if (!failed.isEmpty()) {
        m_error = cannot + failed;
        return false;
    }
    return true;
}

int TIniFile::findSection(const QStringList& lines, const QString& section, int* end) const
{
    // The first section with a matching name wins, and a later section of the same name is neither
    // read nor written. *end is the index of the next header, or lines.size().
    for (int i = 0; i < lines.size(); ++i) {
        QString name;
        if (isSectionLine(lines[i], &name) && sameName(name, section)) {
            int j = i + 1;
            while (j < lines.size() && !isSectionLine(lines[j]))
                ++j;
            if (end)
                *end = j;
            return i;
        }
    }
    return -1;
}

int TIniFile::findKey(const QStringList& lines, int begin, int end, const QString& key) const
{
    // Lines starting with ';' and lines without '=' are skipped. Only the first line whose key
    // matches is found.
    for (int i = begin; i < end; ++i) {
        const QString& l = lines[i];
        const QString t = l.trimmed();
        if (t.isEmpty() || t.startsWith(';'))
            continue;
        const int eq = l.indexOf('=');
        if (eq < 0)
            continue;
        if (sameName(l.left(eq), key))
            return i;
    }
    return -1;
}

QString TIniFile::ReadString(const QString& section, const QString& key, const QString& def) const
{
    const QStringList lines = load();
    int end = 0;
    const int s = findSection(lines, section, &end);
    if (s < 0)
        return def;
    const int k = findKey(lines, s + 1, end, key);
    if (k < 0)
        return def;
    return valueOfLine(lines[k]);
}

QList<TIniFile::Value> TIniFile::ReadAll() const
{
    QList<Value> out;
    QString section;
    bool inSection = false;
    // Unlike ReadString, this returns every occurrence, including keys repeated in one section or
    // in sections of the same name. Lines before the first header and lines with nothing before
    // '=' are left out.
    for (const QString& l : load()) {
        QString name;
        if (isSectionLine(l, &name)) {
            section = name;
            inSection = true;
            continue;
        }
        const QString t = l.trimmed();
        const int eq = l.indexOf('=');
        if (!inSection || t.isEmpty() || t.startsWith(';') || eq <= 0)
            continue;
        out.append({section, l.left(eq).trimmed(), valueOfLine(l)});
    }
    return out;
}

int TIniFile::ReadInteger(const QString& section, const QString& key, int def) const
{
    // An empty value counts as missing. "$1A" and "0x1a" both give 26; "12abc" is not a number and
    // gives def.
    const QString s = ReadString(section, key, QString()).trimmed();
    if (s.isEmpty())
        return def;
    bool ok = false;
    int v = 0;
    if (s.startsWith('$'))
        v = s.mid(1).toInt(&ok, 16);
    else if (s.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        v = s.mid(2).toInt(&ok, 16);
    else
        v = s.toInt(&ok, 10);
    return ok ? v : def;
}

bool TIniFile::ReadBool(const QString& section, const QString& key, bool def) const
{
    // A value that is not a number returns def as 1 or 0, so the bool default survives; "2" reads
    // as true.
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

bool TIniFile::setValue(QStringList& lines, const QString& section, const QString& key, const QString& value) const
{
    QString v = value;
    // Line breaks in the value become spaces so the value stays on one line. The key is written as
    // given.
    v.replace('\r', ' ').replace('\n', ' ');
    const QString line = key + '=' + v;
    int end = 0;
    const int s = findSection(lines, section, &end);
    if (s < 0) {
        // A new section goes at the end of the file, preceded by a blank line when the file's last
        // line has text.
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
            lines.append(QString());
        lines.append('[' + section + ']');
        lines.append(line);
        return true;
    }
    const int k = findKey(lines, s + 1, end, key);
    if (k >= 0) {
        // a line that already reads as the value stays as it is (its spelling, blanks, quotes)
        const QString& old = lines[k];
        // Both sides are compared after quotes are stripped, so an old line `Port = "8080"`
        // already holds the value 8080 and is left alone.
        if (valueOfLine(old) == valueOfLine(line))
            return false;
        // keep the key as it was spelt in the file
        lines[k] = old.left(old.indexOf('=')).trimmed() + '=' + v;
    } else {
        // after the section's last non-empty line
        int at = end;
        while (at > s + 1 && lines[at - 1].trimmed().isEmpty())
            --at;
        lines.insert(at, line);
    }
    return true;
}

bool TIniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    return WriteStrings({{section, key, value}});
}

bool TIniFile::WriteStrings(const QList<Value>& values)
{
    QStringList lines;
    if (!loadForWrite(&lines))
        return false;
    bool changed = false;
    for (const Value& v : values)
        changed = setValue(lines, v.section, v.key, v.value) || changed;
    // values the file already holds: the file is not touched at all
    return !changed || save(lines);
}

bool TIniFile::WriteInteger(const QString& section, const QString& key, int value)
{
    return WriteString(section, key, QString::number(value));
}

bool TIniFile::WriteBool(const QString& section, const QString& key, bool value)
{
    return WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool TIniFile::SectionExists(const QString& section) const
{
    return findSection(load(), section, nullptr) >= 0;
}

bool TIniFile::ValueExists(const QString& section, const QString& key) const
{
    const QStringList lines = load();
    int end = 0;
    const int s = findSection(lines, section, &end);
    return s >= 0 && findKey(lines, s + 1, end, key) >= 0;
}

QStringList TIniFile::ReadSection(const QString& section) const
{
    const QStringList lines = load();
    int end = 0;
    const int s = findSection(lines, section, &end);
    QStringList keys;
    if (s < 0)
        return keys;
    for (int i = s + 1; i < end; ++i) {
        const QString t = lines[i].trimmed();
        if (t.isEmpty() || t.startsWith(';'))
            continue;
        const int eq = lines[i].indexOf('=');
        if (eq > 0)
            keys.append(lines[i].left(eq).trimmed());
    }
    return keys;
}

QStringList TIniFile::ReadSections() const
{
    QStringList out;
    for (const QString& l : load()) {
        QString name;
        if (isSectionLine(l, &name))
            out.append(name);
    }
    return out;
}

bool TIniFile::EraseSection(const QString& section)
{
    QStringList lines;
    if (!loadForWrite(&lines))
        return false;
    int end = 0;
    const int s = findSection(lines, section, &end);
    // A missing section counts as success without a write. The erase removes everything from the
    // header up to the next header, including comments and blank lines.
    if (s < 0)
        return true;
    lines.erase(lines.begin() + s, lines.begin() + end);
    return save(lines);
}

bool TIniFile::DeleteKey(const QString& section, const QString& key)
{
    QStringList lines;
    if (!loadForWrite(&lines))
        return false;
    int end = 0;
    const int s = findSection(lines, section, &end);
    if (s < 0)
        return true;
    const int k = findKey(lines, s + 1, end, key);
    if (k < 0)
        return true;
    // Only the first matching line is removed; a repeated key in the same section remains.
    lines.removeAt(k);
    return save(lines);
}
