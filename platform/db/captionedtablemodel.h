#pragma once
#include <QAbstractTableModel>
#include <QStringList>
#include <QVariantList>
#include <QVector>

class DbConnection;

// An editable grid over one table: the shown columns under their captions. Rows are read with
// one select of the real columns; an edited row is written back to the real columns with bound
// values, a new row is inserted, a row is deleted. A row is addressed by the values it had when
// it was read, in its key columns (all shown columns when no key is set), and a write that would
// touch no row or more than one row is undone and reported, so an edit never lands on the wrong
// row.
class CaptionedTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Column {
        QString name;    // the real column
        QString caption; // shown as the header; searches and reads may use it
    };

    explicit CaptionedTableModel(DbConnection* connection, QObject* parent = nullptr);

    // Reads the rows: "select <columns> from <table><tail>". `tail` is a where/order clause
    // whose values are bound from `params`. Columns that are not real columns of the table are
    // left out (see droppedColumns()). Raises DbError when the statement fails; the model is then
    // empty.
    void load(const QString& table, const QVector<Column>& columns, const QString& tail = QString(),
              const QVariantList& params = {});
    // Real columns that identify a row (case-insensitive names); empty: every shown column.
    void setKeyColumns(const QStringList& names) { m_keys = names; }
    QString table() const { return m_table; }
    QVector<Column> columns() const { return m_columns; }
    QStringList droppedColumns() const { return m_dropped; }

    // The column shown under `captionOrName` (caption first, then real name, ignoring case), or -1.
    int columnOf(const QString& captionOrName) const;
    QVariant value(int row, int column) const;
    QVariant value(int row, const QString& captionOrName) const;
    // First row whose column equals `text` over the whole value, ignoring case and the blanks
    // around both; -1 when none.
    int findRow(int column, const QString& text) const;

    // Editing. A new row stands at the end until it is saved.
    int appendRow();
    bool isNewRow(int row) const;
    bool isDirty(int row) const;
    // Writes the row (insert when new, else update); raises DbError and keeps the typed values.
    void saveRow(int row);
    // Deletes the row from the table (a new, unsaved row is only dropped); raises DbError.
    void deleteRow(int row);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Whether cells can be edited from a view (the picker turns it on for 插入 only).
    void setEditable(bool on) { m_editable = on; }
    bool editable() const { return m_editable; }

private:
    struct Row {
        QVector<QVariant> values;
        QVector<QVariant> original;
        bool isNew = false;
        bool dirty = false;
    };
    QString whereOf(const Row& r, QVariantList& params) const;
    QVector<int> keyIndexes() const;

    DbConnection* m_conn;
    QString m_table;
    QVector<Column> m_columns;
    QStringList m_dropped;
    QStringList m_keys;
    QVector<Row> m_rows;
    bool m_editable = false;
};
