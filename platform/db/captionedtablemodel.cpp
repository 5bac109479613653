/*
 * Shows one database table as an editable Qt table model whose rows are held in memory. load()
 * checks the asked-for columns against the table's real columns, reads the rows with one select
 * through a Dataset, and keeps a copy of each row's values as read. setData() changes only the
 * values on screen and marks the row dirty. saveRow() or deleteRow() later writes inside a
 * transaction, finding the row by its read values in the key columns. said() rewords refusals of
 * the database with the action that failed.
 */
#include "platform/db/captionedtablemodel.h"

#include "platform/db/dataset.h"
#include "platform/db/dbconnection.h"
#include "platform/db/dberror.h"
#include "platform/db/sqltext.h"

#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {
// Runs `call`; a refusal of the database is raised again with `what` before its text (the
// operator reads which action failed); a lost or silent server keeps its own sentence.
template <class F>
auto said(const QString& what, F call) -> decltype(call())
{
    try {
        return call();
    } catch (const DbError& e) {
        // Only refusals are reworded, as '读取数据失败：' followed by the database's text; any other
        // failure is rethrown unchanged.
        if (e.failure() != DbFailure::Refused)
            throw;
        throw ProviderError(what + QStringLiteral("：") + e.message(), e.operation(), e.failure(), e.target());
    }
}

// The table's real column names (as the database spells them).
QStringList realColumns(DbConnection* c, const QString& table)
{
    QStringList out;
    const QSqlRecord rec = c->record(table);
    for (int i = 0; i < rec.count(); ++i)
        out << rec.fieldName(i);
    // An empty record from a Postgres table named with capitals is retried once under the
    // lower-case name; that name is its own lower case, so the recursion stops there.
    if (out.isEmpty() && c->kind() == DbKind::Postgres && table != table.toLower())
        return realColumns(c, table.toLower()); // unquoted names fold to lower case there
    return out;
}

QString realName(const QStringList& real, const QString& name)
{
    // Matches ignoring case and the blanks around the asked name, and returns the database's own
    // spelling, which the statements then use.
    for (const QString& r : real)
        if (r.compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return r;
    return QString();
}
}

CaptionedTableModel::CaptionedTableModel(DbConnection* connection, QObject* parent)
    : QAbstractTableModel(parent), m_conn(connection)
{
}

void CaptionedTableModel::load(const QString& table, const QVector<Column>& columns, const QString& tail,
                               const QVariantList& params)
{
    // Cleared before any check, so every throw below leaves the model empty.
    beginResetModel();
    m_rows.clear();
    m_columns.clear();
    m_dropped.clear();
    m_table = table.trimmed();
    endResetModel();
    if (!m_conn || !m_conn->configured())
        throw DatasetError(QStringLiteral("读取数据失败：数据库连接未打开"));
    // asking for the columns opens a connection that broke again, like any statement
    const QStringList real = realColumns(m_conn, m_table);
    if (real.isEmpty())
        throw ProviderError(QStringLiteral("读取数据失败：数据表 ") + m_table + QStringLiteral(" 不存在"));
    QVector<Column> shown;
    for (const Column& c : columns) {
        const QString r = realName(real, c.name);
        // An unknown column is remembered for droppedColumns() instead of failing the load; an
        // empty caption falls back to the real name.
        if (r.isEmpty())
            m_dropped << c.name;
        else
            shown.append({r, c.caption.trimmed().isEmpty() ? r : c.caption.trimmed()});
    }
    if (shown.isEmpty())
        throw DatasetError(QStringLiteral("读取数据失败：数据表 ") + m_table + QStringLiteral(" 没有可显示的列"));
    QStringList names;
    for (const Column& c : shown)
        names << c.name;
    Dataset d(m_conn, QStringLiteral("captionedTable"));
    // `tail` is appended as it stands; only its values are bound, by position from `params`.
    d.setSql(QStringLiteral("select ") + names.join(',') + QStringLiteral(" from ") + m_table + tail);
    d.setParams(params);
    said(QStringLiteral("读取数据失败"), [&d] { d.open(); });
    QVector<Row> rows;
    rows.reserve(d.recordCount());
    for (int i = 0; i < d.recordCount(); ++i) {
        Row r;
        for (int c = 0; c < shown.size(); ++c)
            r.values.append(d.value(i, c));
        r.original = r.values;
        rows.append(std::move(r));
    }
    // The rows are built before this second reset, so views never see a half-filled model.
    beginResetModel();
    m_columns = shown;
    m_rows = std::move(rows);
    endResetModel();
}

int CaptionedTableModel::columnOf(const QString& captionOrName) const
{
    const QString n = captionOrName.trimmed();
    // Captions are searched first, so a caption equal to another column's real name wins over that
    // name.
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].caption.compare(n, Qt::CaseInsensitive) == 0)
            return i;
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].name.compare(n, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant CaptionedTableModel::value(int row, int column) const
{
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_columns.size())
        return {};
    return m_rows[row].values[column];
}

QVariant CaptionedTableModel::value(int row, const QString& captionOrName) const
{
    return value(row, columnOf(captionOrName));
}

int CaptionedTableModel::findRow(int column, const QString& text) const
{
    if (column < 0 || column >= m_columns.size())
        return -1;
    const QString t = text.trimmed();
    for (int r = 0; r < m_rows.size(); ++r)
        if (m_rows[r].values[column].toString().trimmed().compare(t, Qt::CaseInsensitive) == 0)
            return r;
    return -1;
}

int CaptionedTableModel::appendRow()
{
    const int at = int(m_rows.size());
    beginInsertRows(QModelIndex(), at, at);
    Row r;
    // Every cell of a new row starts null, which saveRow() leaves to the column's default.
    r.values.resize(m_columns.size());
    r.original = r.values;
    r.isNew = true;
    m_rows.append(r);
    endInsertRows();
    return at;
}

bool CaptionedTableModel::isNewRow(int row) const
{
    return row >= 0 && row < m_rows.size() && m_rows[row].isNew;
}

bool CaptionedTableModel::isDirty(int row) const
{
    return row >= 0 && row < m_rows.size() && (m_rows[row].dirty || m_rows[row].isNew);
}

QVector<int> CaptionedTableModel::keyIndexes() const
{
    QVector<int> out;
    for (const QString& k : m_keys)
        for (int i = 0; i < m_columns.size(); ++i)
            if (m_columns[i].name.compare(k, Qt::CaseInsensitive) == 0)
                out.append(i);
    // Key names not among the shown columns are skipped; when none match, the row is identified by
    // all shown columns.
    if (out.isEmpty())
        for (int i = 0; i < m_columns.size(); ++i)
            out.append(i);
    return out;
}

QString CaptionedTableModel::whereOf(const Row& r, QVariantList& params) const
{
    QStringList parts;
    for (int i : keyIndexes()) {
        const QVariant& v = r.original[i];
        // A null read value needs 'is null', since '=?' bound to null matches no row.
        if (v.isNull()) {
            parts << m_columns[i].name + QStringLiteral(" is null");
        } else {
            // Values are appended after any already in `params`, so for an update they follow the
            // set values, matching the order of the placeholders.
            parts << m_columns[i].name + QStringLiteral("=?");
            params << v;
        }
    }
    return QStringLiteral(" where ") + parts.join(QStringLiteral(" and "));
}

void CaptionedTableModel::saveRow(int row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    Row& r = m_rows[row];
    if (!r.isNew && !r.dirty)
        return;
    QVariantList params;
    QString sql;
    if (r.isNew) {
        QStringList names, marks;
        for (int i = 0; i < m_columns.size(); ++i) {
            // Only the non-null cells are listed; a new row with every cell null is refused
            // instead of being inserted.
            if (r.values[i].isNull())
                continue; // the column's default
            names << m_columns[i].name;
            marks << QStringLiteral("?");
            params << r.values[i];
        }
        if (names.isEmpty())
            throw DatasetError(QStringLiteral("保存失败：新行没有任何数据"));
        sql = QStringLiteral("insert into ") + m_table + QStringLiteral(" (") + names.join(',')
              + QStringLiteral(") values (") + marks.join(',') + QStringLiteral(")");
    } else {
        QStringList sets;
        for (int i = 0; i < m_columns.size(); ++i) {
            // Every shown column is set, edited or not, from the values on screen.
            sets << m_columns[i].name + QStringLiteral("=?");
            params << r.values[i];
        }
        sql = QStringLiteral("update ") + m_table + QStringLiteral(" set ") + sets.join(',');
        sql += whereOf(r, params);
    }
    Transaction t(*m_conn);
    Dataset d(m_conn, QStringLiteral("captionedTable"));
    d.setSql(sql);
    d.setParams(params);
    const int affected = said(QStringLiteral("保存失败"), [&d] { return d.execSql(); });
    // Inserts are not counted. An update must hit exactly one row: 0 means another action changed
    // or deleted it, and 2 means two rows share the key values. Either case is rolled back.
    if (!r.isNew && affected != 1) {
        t.rollback();
        throw DatasetError(affected == 0 ? QStringLiteral("保存失败：该行已被其他操作修改或删除，请刷新后再试")
                                         : QStringLiteral("保存失败：有多行数据与该行相同，无法确定要修改的行"));
    }
    t.commit();
    // The saved values become the row's read values, so the next update or delete finds the row by
    // what it now holds.
    r.original = r.values;
    r.isNew = false;
    r.dirty = false;
}

void CaptionedTableModel::deleteRow(int row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    // A row never saved exists only here and is just removed from the model.
    if (!m_rows[row].isNew) {
        QVariantList params;
        const QString sql = QStringLiteral("delete from ") + m_table + whereOf(m_rows[row], params);
        Transaction t(*m_conn);
        Dataset d(m_conn, QStringLiteral("captionedTable"));
        d.setSql(sql);
        d.setParams(params);
        const int affected = said(QStringLiteral("删除失败"), [&d] { return d.execSql(); });
        // Same rule as saveRow(): exactly one deleted row, or nothing is kept.
        if (affected != 1) {
            t.rollback();
            throw DatasetError(affected == 0 ? QStringLiteral("删除失败：该行已被其他操作修改或删除，请刷新后再试")
                                             : QStringLiteral("删除失败：有多行数据与该行相同，无法确定要删除的行"));
        }
        t.commit();
    }
    beginRemoveRows(QModelIndex(), row, row);
    m_rows.remove(row);
    endRemoveRows();
}

int CaptionedTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int CaptionedTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant CaptionedTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size() || index.column() >= m_columns.size())
        return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        const QVariant& v = m_rows[index.row()].values[index.column()];
        // Byte-array values (pictures) give nothing for display but stay readable through
        // EditRole.
        if (v.typeId() == QMetaType::QByteArray && role == Qt::DisplayRole)
            return QVariant(); // pictures are not shown as text
        return v;
    }
    return {};
}

bool CaptionedTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.row() >= m_rows.size() || index.column() >= m_columns.size())
        return false;
    Row& r = m_rows[index.row()];
    QVariant v = value;
    // An empty text typed into a cell that was read as null keeps it null, so a cell left empty is
    // not written as an empty text and is still skipped on insert.
    if (v.typeId() == QMetaType::QString && v.toString().isEmpty() && r.original[index.column()].isNull())
        v = QVariant();
    r.values[index.column()] = v;
    // Any set marks the row dirty, even one that gives back the same value.
    r.dirty = true;
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    return true;
}

Qt::ItemFlags CaptionedTableModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // Cells are editable only after setEditable(true).
    if (m_editable && index.isValid())
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant CaptionedTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Horizontal headers show captions; everything else comes from the base class.
    if (role == Qt::DisplayRole && orientation == Qt::Horizontal && section >= 0 && section < m_columns.size())
        return m_columns[section].caption;
    return QAbstractTableModel::headerData(section, orientation, role);
}
