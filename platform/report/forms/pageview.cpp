/*
 * Draws one prepared page inside a scroll area. setPage and setZoom resize the widget to sizeHint
 * so the scroll area sees the new extent, and paintEvent hands the page to Report::Painter at that
 * same scale.
 */
#include "platform/report/forms/pageview.h"

#include "platform/report/reportpainter.h"

#include <QPainter>
#include <QtMath>

namespace {
const int kBorder = 10; // pixels around the paper
}

PageView::PageView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pageView"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::gray);
    setPalette(pal);
}

void PageView::setPage(const Report::Page* page)
{
    m_page = page;
    resize(sizeHint());
    update();
}

void PageView::setZoom(double zoom)
{
    m_zoom = qBound(0.1, zoom, 8.0);
    resize(sizeHint());
    update();
}

double PageView::scale() const
{
    // 96 pixels and 254 units per inch: at zoom 1.0 a width of 2100 units comes out at about 794
    // pixels.
    return m_zoom * 96.0 / 254.0;
}

QSize PageView::sizeHint() const
{
    if (!m_page)
        return QSize(200, 200);
    return QSize(qCeil(m_page->size.width() * scale()) + 2 * kBorder, qCeil(m_page->size.height() * scale()) + 2 * kBorder);
}

void PageView::paintEvent(QPaintEvent*)
{
    if (!m_page)
        return;
    QPainter p(this);
    const QRectF paper(kBorder, kBorder, m_page->size.width() * scale(), m_page->size.height() * scale());
    // The shadow is drawn first, offset 3 pixels, so the white paper covers all of it but the
    // edge.
    p.fillRect(paper.translated(3, 3), Qt::darkGray);
    p.fillRect(paper, Qt::white);
    p.translate(kBorder, kBorder);
    Report::Painter::paintPage(p, *m_page, scale());
}
