#pragma once
#include <QObject>
#include <QPoint>

class QWidget;

// The weighing screen's panels that the operator moves with the mouse (the weight displays and
// the photo panels): pressed with the left button and moved, a panel follows the mouse until it
// is released. Other controls are not moved.
class PanelDrag : public QObject {
    Q_OBJECT
public:
    explicit PanelDrag(QObject* parent) : QObject(parent) {}
    void add(QWidget* panel);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_dragged = nullptr;
    QPoint m_dragStart;
};
