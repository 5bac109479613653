#pragma once
#include <QMap>
#include <QStringList>
#include <functional>
#include <optional>

#include "weylan/packaging/screens/packscreens.h"
#include "weylan/records/forms/listscreen.h"

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QRadioButton;
class TFrmMain;
class TWNNumberEdit;

// What the packaging screens call on that lives elsewhere; the main program sets them.
namespace PackScreenHooks {
// 查找 of the screens that search with the combined query: shows the query dialog and gives the
// statement it built for the screen's list, or nothing when it was left without a query.
inline std::function<std::optional<QString>(QWidget* parent)> combinedQuery;
// 导入: shows the importer of a kind of file (a PackImport::Member).
inline std::function<void(int member, QWidget* parent)> openImporter;
}

// One packaging-line data screen: the list in a grid, the fields of its description beside it,
// and the packaging tool bar (退出, 导入, 打印, 刷新, the four moves, 查找, 刷选, 添加, 删除, 保存).
// Everything the fourteen screens do differently is in their descriptions and named hooks.
class TPackScreen : public TListScreen {
    Q_OBJECT
public:
    explicit TPackScreen(const PackDescription& description, QWidget* parent = nullptr);

    const PackDescription& description() const { return m_d; }

    // The control of a field (a QLineEdit, TWNNumberEdit, QDateEdit, QComboBox or the first
    // radio button) by the field's name.
    QWidget* field(const QString& name) const { return m_controls.value(name); }
    QLineEdit* edit(const QString& name) const;
    QDateEdit* dateEdit(const QString& name) const;
    QLineEdit* keyEdit;       // hidden: the key of the row last loaded (empty for a new row)
    QCheckBox* switchBox = nullptr;
    QLabel* countLabel = nullptr;
    QStringList loadedKey() const { return m_loadedKey; }
    // The typed texts by field name, as a save reads them.
    QMap<QString, QString> typed() const;
    void setTyped(const QString& name, const QString& text);

    void clickRow(int row);
    void add();
    bool save();
    void remove();
    void refresh();              // 刷新
    void reopenList() override;  // the screen's own list (after a save or a delete)
    void search();               // 查找
    // Enter in a field (the scan flows, name look-ups and the Enter order).
    void enterIn(const QString& name);

protected:
    void rowClicked(int row) override { clickRow(row); }
    bool eventFilter(QObject* o, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void buildFields();
    void buildSwitch();
    void restoreListContext();
    void openList(bool all);
    // countLabel: "合计:" + the rows of the screen's table (all stations') + "  条".
    void showRowCount();
    void clear(const QStringList& which);
    void lock(bool on);
    void lookUp(const QString& name);
    void focus(const QString& name);
    void warn(const QString& text, const QString& focusField);
    // A scanned label in `name`: its short form, or the warning (false) when it is no label.
    bool takeLabel(const QString& name, bool always);

    const PackDescription& m_d;
    QMap<QString, QWidget*> m_controls;
    QMap<QString, QRadioButton*> m_choice; // "W", "P"
    QStringList m_loadedKey;
    QStringList m_names, m_captions; // the list's columns as last opened
    bool m_listAll = false;
    bool m_newestFirst = false;
    bool m_foreignList = false;      // the grid shows the combined query's rows
    bool m_shownOnce = false;
};

// Opens the packaging screen of a form class modally; false when there is none of that name.
bool OpenPackScreen(const QString& formClass, QWidget* parent = nullptr);
// The main window's commands of the fourteen screens (named by their form classes).
void ConnectPackScreenCommands(TFrmMain& main);
