#pragma once
#include "platform/report/reporttemplate.h"

#include <QWidget>

// The designer's drawing of a template: its bands one under the other, each under a caption
// bar, with their objects. Click selects an object (or a band), dragging moves the object,
// dragging its corner handle resizes it; arrow keys move it by 1 mm (with Shift: resize),
// Delete removes it. Positions snap to 1 mm. An object of a kind this program does not know is
// shown as a marked box and stays where it is. The canvas draws and edits the template it is
// given; it keeps no copy.
class DesignCanvas : public QWidget {
    Q_OBJECT
public:
    explicit DesignCanvas(Report::Template* t, QWidget* parent = nullptr);

    void setZoom(double zoom);
    double scale() const;   // pixels per unit
    int selectedBand() const { return m_band; }
    int selectedObject() const { return m_object; }
    void select(int band, int object);
    // Where a band's area (below its caption) and an object are drawn, in canvas pixels.
    QRect bandArea(int band) const;
    QRect objectRect(int band, int object) const;
    // After the template changed elsewhere: new size, drawn again.
    void modelChanged();
    QSize sizeHint() const override;

signals:
    void selectionChanged();
    void objectEdited();     // moved, resized or deleted here
    void deleteRequested();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    enum class Drag { None, Move, Resize };
    int bandTop(int band) const;
    QRect handleRect() const;
    Report::Object* selected();
    void paintBand(QPainter& p, int band);

    Report::Template* m_t;
    double m_zoom = 1.0;
    int m_band = -1;
    int m_object = -1;
    Drag m_drag = Drag::None;
    QPoint m_pressPos;
    QRect m_startRect;
};
