#pragma once
#include <QDialog>
#include <QList>

#include "weylan/records/masterdata.h"

class DataGrid;
class DatasetModel;
class QLabel;
class QLineEdit;
class QToolButton;

// One master-data screen: the list of its table in a grid, an edit panel beside it, and the
// tool bar. Everything that differs between the twelve screens is in its description.
class TMasterDataScreen : public QDialog {
    Q_OBJECT
public:
    explicit TMasterDataScreen(const MasterDescription& description, QWidget* parent = nullptr);

    const MasterDescription& description() const { return m_d; }

    DataGrid* suiDBGrid1;
    QLineEdit* suiEdit3; // the key of the row last clicked: empty for a new row
    // The edit of a column (panel fields), and its label.
    QLineEdit* edit(const QString& column) const;
    QLabel* label(const QString& column) const;
    QToolButton* button(const char* name) const;

    // The commands of the tool bar and the grid.
    void reopenList();
    void clickRow(int row);
    void add();
    void modify();
    void save();
    void remove();
    void find();
    void chooseColumns();
    void exportGrid();
    void moveTo(int how); // 0 first, 1 previous, 2 next, 3 last
    bool canEdit() const { return m_canEdit; }

protected:
    // A screen that adds to the family (the goods' specifications) hooks in here.
    virtual void rowLoaded() {}
    class QFormLayout* panelLayout() const { return m_panel; }
    class QVBoxLayout* sideLayout() const { return m_side; }
    bool eventFilter(QObject* o, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void buildToolBar(class QBoxLayout* lay);
    void applyCaptions();
    void applyRights();
    void empty(const QStringList& which);
    QMap<QString, QString> typed() const;

    const MasterDescription& m_d;
    DatasetModel* m_model;
    QList<QLineEdit*> m_edits;  // panel order
    QList<QLabel*> m_labels;
    bool m_canEdit = false;
    class QFormLayout* m_panel = nullptr;
    class QVBoxLayout* m_side = nullptr;
};

// The names the main window opens them by.
#define WEYLAN_MASTER_SCREEN(Class)                                                                    \
    class Class : public TMasterDataScreen {                                                           \
    public:                                                                                            \
        explicit Class(QWidget* parent = nullptr)                                                      \
            : TMasterDataScreen(*MasterDescriptions::byFormClass(QStringLiteral(#Class)), parent) {}   \
    };
WEYLAN_MASTER_SCREEN(Tssjcsz)
WEYLAN_MASTER_SCREEN(Tfmghdw)
WEYLAN_MASTER_SCREEN(Tfmhwdw)
WEYLAN_MASTER_SCREEN(Tfmunithydw)
WEYLAN_MASTER_SCREEN(Tfmunitthdw)
WEYLAN_MASTER_SCREEN(Tfmunithwmc)
WEYLAN_MASTER_SCREEN(Tfmunithwxx)
WEYLAN_MASTER_SCREEN(Tfmunitcmxx)
WEYLAN_MASTER_SCREEN(Tfmunitjsy)
WEYLAN_MASTER_SCREEN(Tfmunitfhry)
WEYLAN_MASTER_SCREEN(Tfmunitshry)
#undef WEYLAN_MASTER_SCREEN

// The goods screen adds its specifications (unitywlx.h).
class Tfmunitywlx;

// Opens the master-data screen of a main-window command (C1 …) modally; false when the code
// names none.
bool OpenMasterDataScreen(const QString& menuCode, QWidget* parent = nullptr);
