#pragma once
#include "weylan/core/operatorstore.h"

#include <QWidget>

class QCheckBox;
class QColor;
class QIcon;
class QPixmap;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;

// The operator window: operators in a tree, their name and password, and the menu and function
// rights in two grids. A child window of the main window that frees itself when closed.
class TFrmOperator : public QWidget {
    Q_OBJECT
public:
    explicit TFrmOperator(QWidget* parent = nullptr);

    QTabWidget* PageControl1;   // 用户管理, hidden 权限管理
    QTreeWidget* treeUser;
    QLineEdit* edtNo;
    QLineEdit* edtName;
    QLineEdit* edtPassword;
    QLineEdit* edtPassword2;
    QCheckBox* cbinit;
    QTabWidget* PageControl2;   // 菜单管理, 权限管理
    QTableWidget* gridMenu;
    QTableWidget* gridFunction;
    QPushButton* btnAdd;
    QPushButton* btnDelete;
    QPushButton* btnSave;
    QPushButton* btnModify;
    QPushButton* btnExit;
    // the hidden page of per-station rights
    QComboBox* cmbSoft;
    QComboBox* cmbRole;
    QLineEdit* edtPopedom;
    QPushButton* btnActSave;
    QPushButton* btnActDelete;

    // The rows the grids show (what 保存 writes).
    const QVector<RightRow>& menuRows() const { return m_menu; }
    const QVector<RightRow>& functionRows() const { return m_functions; }

    void LoadTree();
    void SelectOperator(const MyStruct& op);
    void ToggleRight(RightsTable t, int row);
    void Add();
    void Save();
    void Delete();
    void Modify();
    void SaveStationRights();
    void DeleteStationRights();
    void CloseWindow();

    // The picture of an operator node: a person from the desktop's icon theme, else from
    // Adwaita's icons in `iconFolders`, else drawn here; a second picture while selected.
    static QIcon OperatorNodeIcon(const QStringList& iconFolders = IconFolders());
    // Where icon themes are looked for: Qt's theme paths and the icons of the data folders.
    static QStringList IconFolders();
    static QPixmap DrawnPerson(int size, const QColor& color);

private:
    QWidget* buildUserPage();
    QWidget* buildStationPage();
    void showRows(RightsTable t);
    void loadStations();

    QVector<RightRow> m_menu;
    QVector<RightRow> m_functions;
};
