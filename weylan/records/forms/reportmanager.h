#pragma once
#include <QDialog>

class DataGrid;
class DatasetModel;
class QAction;
class QMenu;
class QStatusBar;
class QTreeWidget;
class QTreeWidgetItem;

// The statistics report manager: the report types as a tree, the definitions of the chosen type
// in a grid; add, change and delete definitions, design a definition's template, and run it
// (day, month, quarter and year dialogs, or the condition dialog). Opened in design mode
// (ReportMode "1") or query mode ("2"); query mode disables every command that changes
// definitions, in the menu, the tool bar and the grid's pop-up menu alike.
class TF_Main : public QDialog {
    Q_OBJECT
public:
    explicit TF_Main(QWidget* parent = nullptr);

    QTreeWidget* TreeView1;
    DataGrid* DBGrid1;
    QMenu* PopupMenu1;
    QStatusBar* StatusBar1;
    // The commands by name: "No1" 增加报表, "No5" 删除报表, "No2" 选择报表显示字段,
    // "No3" 设计报表字段排放, "No4" 报表执行查询, "Help", "Exit"; each has a tool button, a
    // 文件 menu item and (No1 to No5) a pop-up item, all QActions named <where>_<command>:
    // "tb_No1", "mnu_No1", "pm_No1".
    QAction* action(const QString& objectName) const;

    bool queryMode() const { return m_queryMode; }
    // The commands.
    void addReport();
    void deleteReport();
    void editFields();
    void designReport();
    void runReport();
    // Reads the types and the definitions again (the tree keeps its choice).
    void refresh();
    void treeClicked(QTreeWidgetItem* item);
    // The definition in the grid's current row (0 when none).
    int currentDefinition() const;
    // The fields the designer lists for a template; the variables it declares.
    static QStringList designVariables();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void buildCommands(class QVBoxLayout* lay);
    void openDefinitions();
    void reloadTree();

    bool m_queryMode = false;
    DatasetModel* m_model;
    QString m_listSql;
};
