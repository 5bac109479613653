#pragma once
#include <QAbstractTableModel>
#include <QSet>
#include <QStringList>
#include <QVariantMap>
#include <QVector>

class Dataset;

// The rows of a ticket list under their captions, each column also known by its real ticket
// column, so corrections address real columns whatever the dictionary renames. Read-only
// until editing is switched on; edited values wait as pending changes of their row (by real
// column) until the caller writes them. Values typed into number columns must be numbers.
class TicketListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TicketListModel(QObject* parent = nullptr);

    // Takes the rows of an open dataset (nothing when it is closed); `realNames` are the real
    // columns of its fields, in the same order (a field without one keeps its own name).
    void load(const Dataset& dataset, const QStringList& realNames);

    QStringList captions() const { return m_captions; }
    QString realName(int column) const;
    int columnOf(const QString& realName) const;  // -1 when the list does not show it
    // The value of a row's real column as shown (invalid when the list does not show it).
    QVariant value(int row, const QString& realName) const;
    // 流水号 of a row (0 when the list does not carry it).
    qlonglong key(int row) const;

    void setEditable(bool on);
    bool editable() const { return m_editable; }
    void setReadOnlyColumns(const QSet<QString>& realNames);
    QSet<QString> readOnlyColumns() const { return m_readOnly; }

    // Sets a row's value of a real column: shown when the list has the column, and pending
    // either way.
    void setValue(int row, const QString& realName, const QVariant& value);
    QVariantMap pending(int row) const;
    QList<int> pendingRows() const;
    void clearPending(int row);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

protected:
    // For lists that arrive in pages: a new empty list of these columns, and rows added at its end
    // (each row holds one value per column, in column order).
    void reset(const QStringList& captions, const QStringList& realNames);
    void appendRows(QVector<QVector<QVariant>> rows);
    // Rows added before the first (pending changes move with their rows).
    void prependRows(QVector<QVector<QVariant>> rows);

private:
    QStringList m_captions;
    QStringList m_real;
    QVector<QVector<QVariant>> m_rows;
    QVector<QVariantMap> m_pending;
    QSet<QString> m_readOnly;
    bool m_editable = false;
};
