#pragma once
#include <QList>

#include "weylan/records/forms/listscreen.h"
#include "weylan/records/masterdata.h"

class QLabel;
class QLineEdit;

// One master-data screen: the list of its table in a grid, an edit panel beside it, and the
// tool bar. Everything that differs between the twelve screens is in its description.
class TMasterDataScreen : public TListScreen {
    Q_OBJECT
public:
    explicit TMasterDataScreen(const MasterDescription& description, QWidget* parent = nullptr);

    const MasterDescription& description() const { return m_d; }

    QLineEdit* suiEdit3; // the key of the row last clicked: empty for a new row
    // The edit of a column (panel fields), and its label.
    QLineEdit* edit(const QString& column) const;
    QLabel* label(const QString& column) const;

    // The commands of the tool bar and the grid.
    void clickRow(int row);
    void add();
    void modify();
    void save();
    void remove();
    bool canEdit() const { return m_canEdit; }

protected:
    // A screen that adds to the family (the goods' 规格 grades) hooks in here.
    virtual void rowLoaded() {}
    class QFormLayout* panelLayout() const { return m_panel; }
    QVBoxLayout* sideLayout() const { return side(); }
    void rowClicked(int row) override { clickRow(row); }
    bool eventFilter(QObject* o, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void applyCaptions();
    void applyRights();
    void empty(const QStringList& which);
    QMap<QString, QString> typed() const;

    const MasterDescription& m_d;
    QList<QLineEdit*> m_edits;  // panel order
    QList<QLabel*> m_labels;
    bool m_canEdit = false;
    class QFormLayout* m_panel = nullptr;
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

// The goods screen adds its 规格 grades (unitywlx.h).
class Tfmunitywlx;

// Opens the master-data screen of a main-window command (C1 …) modally; false when the code
// names none.
bool OpenMasterDataScreen(const QString& menuCode, QWidget* parent = nullptr);
