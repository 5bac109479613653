/*
 * Reads and writes the two layout stores: kjsz.ini through TIniFile, and the dict_sx table through
 * Dataset statements whose values are bound parameters. Reads group entries by control name; ini
 * section names are lower-cased so lookups ignore case, while dict_sx names stay exact.
 * Writer::set updates dict_sx and then writes the ini key, seed only inserts a missing dict_sx
 * row, and mirror copies a control's dict_sx rows into its ini section. Each catches DbError and
 * records a failure line in m_failures, returning false.
 */
#include "weylan/weighing/layout/layoutstore.h"

#include "platform/base/apppaths.h"
#include "platform/db/dataset.h"
#include "platform/db/dberror.h"
#include "platform/ini/inifile.h"

#include <QFileInfo>

namespace Layout {
namespace {
// Column 0 is the control name and columns 1 and 2 the property and value; rows keep the dataset's
// order, so each control's list follows 流水号.
Entries rowsByControl(Dataset& q)
{
    Entries out;
    for (q.first(); !q.eof(); q.next())
        out[q.field(0).asString()].append({q.field(1).asString(), q.field(2).asString()});
    return out;
}

void openWith(Dataset& q, const QString& sql, const QVariantList& params)
{
    q.close();
    q.setSql(sql);
    q.setParams(params);
    q.open();
}

// Closing first lets one Dataset run a second statement, as set does when its update touched no
// row; set reads the returned number as the count of rows changed.
int execWith(Dataset& q, const QString& sql, const QVariantList& params)
{
    q.close();
    q.setSql(sql);
    q.setParams(params);
    return q.execSql();
}
}

QString iniPath()
{
    return AppPaths::file(QString::fromLatin1(kIniFile));
}

std::optional<Entries> readIni(const QString& path)
{
    // A missing file gives nullopt rather than empty Entries, so a caller can tell no file from a
    // file without sections.
    if (!QFileInfo::exists(path))
        return std::nullopt;
    Entries out;
    for (const TIniFile::Value& v : TIniFile(path).ReadAll())
        out[v.section.toLower()].append({v.key, v.value});
    return out;
}

QList<Entry> iniSection(const Entries& all, const QString& control)
{
    // Lower-cases the name to match readIni's keys; an unknown control gives an empty list.
    return all.value(control.toLower());
}

Entries readTable(DbConnection& c)
{
    Dataset q(&c, QStringLiteral("dict_sx"));
    openWith(q, QStringLiteral("select 控件名称, 属性, 取值 from dict_sx order by 流水号"), {});
    return rowsByControl(q);
}

QList<Entry> readTableRows(DbConnection& c, const QString& control)
{
    Dataset q(&c, QStringLiteral("dict_sx"));
    openWith(q, QStringLiteral("select 控件名称, 属性, 取值 from dict_sx where 控件名称=? order by 流水号"), {control});
    return rowsByControl(q).value(control);
}

std::optional<QString> tableValue(DbConnection& c, const QString& control, Key key)
{
    Dataset q(&c, QStringLiteral("dict_sx"));
    openWith(q, QStringLiteral("select 取值 from dict_sx where 属性=? and 控件名称=? order by 流水号"), {keyText(key), control});
    // With several rows for the property, the first by 流水号 is returned.
    if (q.isEmpty())
        return std::nullopt;
    return q.field(0).asString();
}

Writer::Writer(DbConnection& c, const QString& iniFile)
    : m_c(c), m_ini(iniFile)
{
}

bool Writer::fail(const QString& text)
{
    m_failures << text;
    return false;
}

bool Writer::set(const QString& control, Key key, const QString& value, bool insertMissing)
{
    bool ok = true;
    try {
        Dataset q(&m_c, QStringLiteral("dict_sx"));
        const int n = execWith(q, QStringLiteral("update dict_sx set 取值=? where 属性=? and 控件名称=?"),
                               {value, keyText(key), control});
        if (n == 0 && insertMissing)
            execWith(q, QStringLiteral("insert into dict_sx(控件名称, 属性, 取值) values (?, ?, ?)"), {control, keyText(key), value});
    } catch (const DbError& e) {
        ok = fail(QStringLiteral("dict_sx：") + control + QStringLiteral(" ") + keyText(key) + QStringLiteral("：") + e.message());
    }
    // The ini write runs even when the dict_sx statement threw, so one store can change while the
    // other fails; ok is then false and failures() lists each failed store.
    TIniFile ini(m_ini);
    if (!ini.WriteString(control, keyText(key), value))
        ok = fail(QString::fromLatin1(kIniFile) + QStringLiteral("：") + ini.errorString());
    return ok;
}

bool Writer::seed(const QString& control, Key key, const QString& value, bool* inserted)
{
    try {
        // An existing row, whatever its value, leaves the table as it is and reports success
        // without touching *inserted.
        if (tableValue(m_c, control, key))
            return true;
        Dataset q(&m_c, QStringLiteral("dict_sx"));
        execWith(q, QStringLiteral("insert into dict_sx(控件名称, 属性, 取值) values (?, ?, ?)"), {control, keyText(key), value});
        // Only ever set to true, so a caller's false stays false when nothing was inserted.
        if (inserted)
            *inserted = true;
        return true;
    } catch (const DbError& e) {
        return fail(QStringLiteral("dict_sx：") + control + QStringLiteral(" ") + keyText(key) + QStringLiteral("：") + e.message());
    }
}

bool Writer::mirror(const QString& control)
{
    QList<Entry> rows;
    try {
        rows = readTableRows(m_c, control);
    } catch (const DbError& e) {
        return fail(QStringLiteral("dict_sx：") + control + QStringLiteral("：") + e.message());
    }
    // rows of one property are written in turn: the file keeps the last, the value that stands
    // after the screen has applied every row
    QList<TIniFile::Value> values;
    for (const Entry& e : rows)
        values.append({control, e.key, e.value});
    // A control without dict_sx rows leaves the ini file untouched and counts as success.
    if (values.isEmpty())
        return true;
    TIniFile ini(m_ini);
    if (!ini.WriteStrings(values))
        return fail(QString::fromLatin1(kIniFile) + QStringLiteral("：") + ini.errorString());
    return true;
}
}
