#pragma once
#include "platform/report/dialogpage.h"

#include <QDialog>
#include <QWidget>

class QComboBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QSpinBox;

// The dialog page drawn as it will stand: the controls' rectangles with their captions. A click
// selects a control, dragging moves it.
class DialogPageCanvas : public QWidget {
    Q_OBJECT
public:
    explicit DialogPageCanvas(Report::DialogPage* page, QWidget* parent = nullptr);
    int selected() const { return m_selected; }
    void select(int index);
    void pageChanged();
    QSize sizeHint() const override;

signals:
    void selectionChanged(int index);
    void moved();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;

private:
    Report::DialogPage* m_page;
    int m_selected = -1;
    QPoint m_grab;
};

// Edits a report's dialog page: adds, removes, orders and moves its controls and sets each
// one's name, caption, choices and starting value. 确定 takes the page only when every control
// is sound (else it says which is not and selects it); 预览 shows the page as the operator will
// see it.
class DialogPageEditor : public QDialog {
    Q_OBJECT
public:
    explicit DialogPageEditor(const Report::DialogPage& page, QWidget* parent = nullptr);
    const Report::DialogPage& page() const { return m_page; }
    DialogPageCanvas* canvas() const { return m_canvas; }

    // The commands of the buttons.
    int addControl(Report::DialogControlKind kind);  // index of the new control, selected
    void removeControl();
    void moveControl(int step);                       // in the order of the page (the tab order)
    void select(int index);
    void accept() override;

private:
    void load();
    void store();
    void refreshList();

    Report::DialogPage m_page;
    DialogPageCanvas* m_canvas;
    QListWidget* m_list;
    QLineEdit* m_caption;
    QSpinBox* m_width;
    QSpinBox* m_height;
    QComboBox* m_kind;
    QLineEdit* m_name;
    QLineEdit* m_text;
    QLineEdit* m_value;
    QPlainTextEdit* m_items;
    QSpinBox* m_x;
    QSpinBox* m_y;
    QSpinBox* m_w;
    QSpinBox* m_h;
    bool m_loading = false;
};
