/*
 * Paints the text and date/time overlays of a channel record over its preview, as a child widget
 * that follows the preview's size through an event filter. The positions and sizes come from
 * PreviewGeometry::overlayFont, which relates capture pixels to the widget's size. A one-second
 * timer calls update(), so the date/time text is redrawn every second.
 */
#include "vistrel/ui/osdoverlaydlg.h"

#include "platform/base/clock.h"
#include "vistrel/core/channelrecord.h"
#include "vistrel/core/previewgeometry.h"

#include <QEvent>
#include <QPainter>

namespace {
void drawOsd(QPainter& p, const OsdStyle& style, const QString& text, const QString& face, QSize capture, QSize client)
{
    const PreviewGeometry::OverlayFont f = PreviewGeometry::overlayFont(style, capture, client);
    // Fits the preview's overlays to the window: zero font height or empty text draws nothing. The
    // stretch treats half the height as the natural width, so width 8 at height 16 gives 100 and
    // width 12 gives 150, clamped to 25..400.
    if (f.height <= 0 || text.isEmpty())
        return;
    QFont font(face);
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(f.height);
    font.setWeight(QFont::Normal);
    // The character width as a stretch of the font's natural width (half its height).
    font.setStretch(qBound(25, f.width * 200 / f.height, 400));
    font.setLetterSpacing(QFont::AbsoluteSpacing, f.spacing);
    p.setFont(font);
    const QFontMetrics fm(font);
    // When not transparent, the backing box starts at f.pos and is as wide as the text's advance
    // and as tall as the font's line height.
    if (!style.transparent)
        p.fillRect(QRect(f.pos, QSize(fm.horizontalAdvance(text), fm.height())), OsdStyle::toColor(style.backColor));
    p.setPen(OsdStyle::toColor(style.textColor));
    // drawText takes the baseline, so the ascent is added to put the text's top at f.pos.
    p.drawText(f.pos.x(), f.pos.y() + fm.ascent(), text);
}
}

COsdOverlayDlg::COsdOverlayDlg(const ChannelRecord* record, int channel, QWidget* preview)
    : QWidget(preview)
    , m_record(record)
    , m_channel(channel)
{
    setObjectName(QStringLiteral("overlay%1").arg(channel));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setGeometry(preview->rect());
    preview->installEventFilter(this);
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    m_timer.start();
}

bool COsdOverlayDlg::eventFilter(QObject* watched, QEvent* e)
{
    // Returns false so the preview still handles its own resize.
    if (watched == parentWidget() && e->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return false;
}

void COsdOverlayDlg::paintEvent(QPaintEvent*)
{
    // Without a record nothing is painted.
    if (!m_record)
        return;
    QPainter p(this);
    const QSize capture(m_record->captureWidth, m_record->captureHeight);
    if (m_record->textOsd.enabled)
        drawOsd(p, m_record->textOsd, m_record->textOsd.textString(), QString(), capture, size());
    if (m_record->dateTimeOsd.enabled)
        drawOsd(p, m_record->dateTimeOsd, PreviewGeometry::dateTimeText(Clock::now()), QStringLiteral("Arial"), capture,
                size());
}
