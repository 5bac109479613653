#pragma once
#include <QDialog>
#include "platform/ui/toolrow.h"

class DataGrid;
class DatasetModel;
class QBoxLayout;
class QHBoxLayout;
class QToolButton;
class QVBoxLayout;

// The shell every list screen of the records shares: a tool bar, the grid on the shared browse
// dataset with the list context of its table, and a side panel. It owns the commands that are
// the same everywhere: 退出, 刷新, the four moves, 查找, 筛选 and 导出.
class TListScreen : public QDialog {
    Q_OBJECT
public:
    using Tool = Ui::Tool;
    TListScreen(const QString& formName, const QString& caption, const QString& table, const QString& keyColumn,
                const QList<Tool>& tools, QWidget* parent = nullptr);

    DataGrid* suiDBGrid1;
    QToolButton* button(const char* name) const;
    QString table() const { return m_table; }

    // 刷新: the list of the screen's table (a screen with its own filter or order overrides it).
    virtual void reopenList();
    void moveTo(int how); // 0 first, 1 previous, 2 next, 3 last
    void find();
    void chooseColumns();
    void exportGrid();
    // The key of a grid row, read under whatever caption the dictionary gives the key column;
    // empty (and the operator told) when the list does not show it.
    QString keyOfRow(int row);

protected:
    // A click on a grid row.
    virtual void rowClicked(int row) = 0;
    // Runs `f` when `name` is clicked, inside the handler guard.
    void onTool(const char* name, std::function<void()> f);
    QHBoxLayout* body() const { return m_body; }
    QVBoxLayout* side() const { return m_side; }
    // Shows the rows the shared browse dataset now holds.
    void reloadGrid();

private:
    QString m_table;
    QString m_keyColumn;
    DatasetModel* m_model;
    QHBoxLayout* m_body;
    QVBoxLayout* m_side;
};
