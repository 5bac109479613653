#pragma once
#include <QDialog>
#include <QMap>
#include <QSet>
#include <QStringList>

class DataGrid;
class QAction;
class QLabel;
class QTimer;
class QWidget;
class LazyTicketListModel;
class TicketRecords;

// The weighing record screens: browse, correct, delete, export and print tickets and look at
// their photos. One design for two tables: the finished tickets (DICT_CZJL, with the extra
// command that moves finished tickets out of the live table) and the open tickets
// (dict_czjl_first). The screen shows its list under the captions of the field dictionary,
// read page by page as the grid scrolls; the grid report takes every row of the list on the
// shared browse dataset. One second after it opens, the query-condition dialog comes up once.
class Tfmunitfhdxxbf : public QDialog {
    Q_OBJECT
public:
    enum class Kind { Finished, Open };
    explicit Tfmunitfhdxxbf(Kind kind, QWidget* parent = nullptr);
    ~Tfmunitfhdxxbf() override;

    Kind kind() const { return m_kind; }
    QString table() const { return m_table; }

    DataGrid* grid;
    QWidget* photoPanel1; // 图像浏览第1次称重: 图片1..图片4
    QWidget* photoPanel2; // 图像浏览第2次称重: 图片5..图片8
    QLabel* images[8];
    LazyTicketListModel* model() const { return m_model; }
    // The tool-bar command with this caption ("删除", "修改" ...), or nullptr.
    QAction* command(const QString& caption) const;
    // Edit mode of this screen: on after 修改, off again after 删除 (保存 keeps it).
    bool editing() const { return m_editing; }

    // The commands.
    void find();
    void chooseColumns();
    void refresh();
    void exportGrid();
    void preview();
    void print();
    void design();
    void remove();
    void edit();
    void save();
    void togglePhotos();
    void moveFinished();
    void showPhotos(int row);
    // Enter in the grid while editing: posts the row and recomputes its net and settlement.
    void recomputeCurrent();
    // 退出 (also Escape and the close button): asks first when corrections are not saved.
    void reject() override;

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void buildToolBar(class QVBoxLayout* layout);
    QWidget* buildPhotoPanel(const QString& title, int first);
    void applyRights();
    void ensureKeyColumn();
    void reloadList();
    // The list: `statement` read page by page, ordered by 流水号 (newest first when asked).
    void showList(const QString& statement, bool newestFirst);
    // The current table under CurWhere, newest first.
    void showWhere();
    // The whole current table, newest first.
    void showTable();
    // The grid report's rows: every row of the list on the shared browse dataset.
    void openReportRows();
    bool postRow(int row);
    // Before the list is left (closed, read again or replaced): corrections not yet saved are
    // saved, dropped or kept on the screen as the operator answers. False: stay as it is.
    bool settleCorrections(bool closing);
    void goTo(int row);

    Kind m_kind;
    QString m_table;
    LazyTicketListModel* m_model;
    TicketRecords* m_records;
    QTimer* m_timer;
    QMap<QString, QAction*> m_commands;
    QStringList m_realNames;
    // the query dialog's last statement and the time column that bounds all its rows
    QString m_pagedStatement;
    QString m_pagingColumn;
    bool m_keyHidden = false;
    bool m_queryOnOpen = true;
    bool m_rightsRead = false;
    bool m_editing = false;
    bool m_right105 = false, m_right106 = false, m_right107 = false;
};

// The main window's commands: each creates its screen, shows it modally and frees it.
void OpenFinishedRecords(); // 已经完成称重数据查询
void OpenOpenRecords();     // 未完成称重数据查询
