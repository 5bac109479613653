#pragma once
#include <QDialog>
#include <QPoint>
#include <functional>
#include <memory>

#include "weylan/weighing/forms/layoutdefaults.h"
#include "weylan/weighing/ticketfieldtable.h"

class QGroupBox;
class QLabel;
class QStatusBar;
class QTableWidget;
class QTreeWidget;
class Tfmweight_check_bf;

// The weighing-screen designer (称重记录界面设置): the weighing screen itself in design mode,
// whose controls an administrator drags, re-captions, re-colours, hides and shows again. Every
// change is stored at once in dict_sx and kjsz.ini; the weighing screen shows it when it is opened
// next. None of the screen's own commands act here.
class Tfmweight_check_des : public QDialog {
    Q_OBJECT
public:
    explicit Tfmweight_check_des(QWidget* parent = nullptr);
    ~Tfmweight_check_des() override;

    Tfmweight_check_bf* screen() const { return m_screen; }
    // The selected control's name (the label of the property panel).
    QString selectedName() const { return m_selected; }

    // Mouse on a control of the screen: press selects it and seeds its rows, move drags it,
    // release stores its place.
    void pressControl(QWidget* control, const QPoint& globalPos);
    void moveControl(const QPoint& globalPos);
    void releaseControl();
    // 删除控件, 新增控件 (the panel and its list), 属性设置.
    void DeleteControlClick();
    void AddControlClick();
    void PropertyClick();
    // Double-click on the list of hidden controls: shows the chosen ones.
    void lstdevnoDblClick();
    // A value typed into the property grid's row `row` and posted with Enter. False when refused
    // (not of its property's form) or not stored.
    bool postValue(int row, const QString& value);
    // 设置字体 and 设置底色.
    void Button1Click();
    void Button2Click();

    // The font and colour dialogs (tests answer them): false when cancelled.
    using FontChooser = std::function<bool(QFont& font, QWidget* parent)>;
    using ColourChooser = std::function<bool(QColor& colour, QWidget* parent)>;
    void setFontChooser(FontChooser c) { m_fontChooser = std::move(c); }
    void setColourChooser(ColourChooser c) { m_colourChooser = std::move(c); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormShow();
    void attachMouse();
    QWidget* controlOf(QObject* o) const;
    QWidget* selectedControl() const;
    // The designer's save step: the control's rows applied to it and copied into kjsz.ini.
    void SyncControlLayout();
    void showRows();
    // Writes one property of the selected control into both stores (inserting a missing row).
    void store(int key, const QString& value);
    // store() when `value` differs from what the control shows now (`shown`) or the property has
    // no row yet; true when it wrote.
    bool storeChanged(int key, const QString& value, const QString& shown);
    void reportFailures();

    Layout::NoDevices m_devices;
    Tfmweight_check_bf* m_screen = nullptr;
    QGroupBox* m_props = nullptr;   // 对象属性编辑器
    QLabel* m_lbBc = nullptr;
    QTableWidget* m_grid = nullptr;
    QGroupBox* m_addPanel = nullptr; // 新增控件
    QTreeWidget* m_list = nullptr;   // lstdevno
    QStatusBar* m_status = nullptr;
    QString m_selected = TicketFieldTable::byMember(&TicketFields::plate).label();
    bool m_dragging = false;
    QWidget* m_dragged = nullptr;
    QPoint m_pressPos;
    QPoint m_placeAtPress;  // where the pressed control stood
    bool m_seeded = false;  // the press added rows the ini has not received yet
    bool m_filling = false;
    QStringList m_failures; // stores that failed during the current command
    FontChooser m_fontChooser;
    ColourChooser m_colourChooser;
};
