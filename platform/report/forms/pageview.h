#pragma once
#include "platform/report/reportpage.h"

#include <QWidget>

// One prepared page drawn at a zoom factor (1.0: actual size on a 96 dpi screen), on white
// paper with a grey border around it.
class PageView : public QWidget {
    Q_OBJECT
public:
    explicit PageView(QWidget* parent = nullptr);
    void setPage(const Report::Page* page);
    void setZoom(double zoom);
    double zoom() const { return m_zoom; }
    // Pixels per unit at the current zoom.
    double scale() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    const Report::Page* m_page = nullptr;
    double m_zoom = 1.0;
};
