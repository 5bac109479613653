#pragma once
#include <QDialog>

#include "platform/db/dataset.h"

class DataGrid;
class DatasetModel;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QToolButton;

// The stored-tare screen (皮重设置): the rows of dict_pz, one per vehicle, in a grid; the
// operator adds, changes and deletes a vehicle's stored tare and finds a plate.
// Controls: ToolButton1 退出, ToolButton2 刷新, ToolButton3..6 首项/前项/后项/末项, ToolButton7 查找,
// ToolButton8 添加, ToolButton9 删除, ToolButton10 保存 (导入, 打印, 刷选 hidden); grid suiDBGrid1;
// fields ed_ch (车号), ed_pz (皮重), dt_sj (记录时间), the hidden key ed_key; search panel
// suiPanel2 with ed_find.
class Tfmunitpizong : public QDialog {
    Q_OBJECT
public:
    explicit Tfmunitpizong(QWidget* parent = nullptr);

    DataGrid* grid() const { return m_grid; }
    DatasetModel* model() const { return m_model; }
    QLineEdit* plateEdit() const { return m_plate; }
    QLineEdit* tareEdit() const { return m_tare; }
    QDateEdit* datePicker() const { return m_date; }
    QLineEdit* keyEdit() const { return m_key; }
    QLineEdit* findEdit() const { return m_find; }

    void reopenList();
    void selectRow(int row);  // a click on a grid row
    void add();               // 添加
    void save();              // 保存
    void remove();            // 删除
    void find();              // 查找: the search panel
    void searchPlate();       // moves to the row of the plate typed in the search edit
    void moveTo(int how);     // 0 first, 1 previous, 2 next, 3 last
    int currentRow() const;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    // The keys the controls leave to the form: Enter moves on like Tab.
    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    QString value(int row, const QString& column) const;
    void setCurrentRow(int row);

    Dataset m_list;
    DatasetModel* m_model = nullptr;
    DataGrid* m_grid = nullptr;
    QLineEdit* m_plate = nullptr;
    QLineEdit* m_tare = nullptr;
    QDateEdit* m_date = nullptr;
    QLineEdit* m_key = nullptr;
    QGroupBox* m_findPanel = nullptr;
    QLineEdit* m_find = nullptr;
};
