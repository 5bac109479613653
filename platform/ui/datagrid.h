#pragma once
#include <QTableView>

// The data grid of the list screens: whole rows, several selectable (Ctrl/Shift), the model's
// captions as headers, read-only; cells shown and edited through CellDelegate (numbers as
// stored); exports every row of its model (reading the rest of a model that reads its rows as
// the grid scrolls).
class DataGrid : public QTableView {
    Q_OBJECT
public:
    explicit DataGrid(QWidget* parent = nullptr);

    // Columns start at least as wide as their captions (up to 360 pixels): whenever the model
    // brings new columns or captions, a column narrower than its caption is widened. A width the
    // screen sets afterwards stands.
    void setModel(QAbstractItemModel* model) override;

    // Ends an open cell editor, handing its value to the model first, as leaving the cell does.
    void commitOpenEditor();

    // Rows selected by the operator, in ascending order (the current row when none is marked).
    QList<int> selectedRowNumbers() const;
    // Each column as wide as its caption and its longest value among the rows read so far,
    // up to `maxWidth` pixels (one long remark does not push the other columns out of sight).
    void fitColumnsToContents(int maxWidth = 360);

    // 导出: the save dialog with the five formats; the extension is appended when missing.
    // Cancel does nothing; a failed write is shown. True when a file was written.
    // `source` (when given) is written in place of the grid's model: the same columns, read by
    // the export row by row (a long list that is not held whole).
    bool exportWithDialog(const QAbstractItemModel* source = nullptr);
    // Writes every row to `fileName` in the format of filter index `filterIndex` (1 xlsx, 2 txt,
    // 3 csv, 4 htm, 5 rtf); the file name actually written, or an empty text after a failure
    // (shown to the operator).
    QString exportTo(const QString& fileName, int filterIndex, const QAbstractItemModel* source = nullptr);

private:
    void widenToCaptions();
    QList<QMetaObject::Connection> m_modelConnections;
};
