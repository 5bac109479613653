#pragma once
#include <QAbstractTableModel>
#include <QStringList>
#include <QVector>

class Dataset;

// A read-only table of the rows a dataset holds, with its field names (the captions of a
// captioned select) as column titles. reload() takes the dataset's rows again.
class DatasetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DatasetModel(Dataset* dataset, QObject* parent = nullptr);
    void reload();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    Dataset* m_dataset;
    QStringList m_fields;
    QVector<QVector<QVariant>> m_rows;
};
