#include "weylan/weighing/forms/scaledisplays.h"

#include "platform/base/msg.h"
#include "weylan/weighing/forms/boundcontrol.h"
#include "weylan/weighing/weighingdevices.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QPointer>

ScaleDisplays::ScaleDisplays(QWidget& form, WeighingDevices& devices)
    : m_devices(devices),
      m_form(form)
{
    m_panels = {boundControl<QWidget>(form, "suiPanel7"), boundControl<QWidget>(form, "suiPanel13")};
    m_displays = {boundControl<QLineEdit>(form, "Edit14"), boundControl<QLineEdit>(form, "Edit17")};
    m_marks = {boundControl<QLabel>(form, "Image4"), boundControl<QLabel>(form, "Image5")};
}

void ScaleDisplays::open()
{
    const std::array<QPointer<QLineEdit>, 2> displays{m_displays[0], m_displays[1]};
    // the devices call this while they exist
    const WeighingDevices* devices = &m_devices;
    m_devices.openScalePorts([displays, devices](int scale, const QString& reading) {
        if (QLineEdit* e = displays[scale == 2 ? 1 : 0]) {
            e->setText(reading);
            // an empty display says why: the load moves
            e->setPlaceholderText(reading.isEmpty() && devices->scaleMoving(scale) ? kMoving : QString());
        }
    });
}

ScaleDisplays::Reading ScaleDisplays::forTake(ScaleNo scale) const
{
    const int n = int(scale);
    const QString name = QString::number(n);
    auto notRead = [&](const QString& problem) {
        return Reading{std::nullopt, name + QStringLiteral("#秤没有读数：") + problem + QStringLiteral("，不能取重量!")};
    };
    QString problem;
    std::optional<double> fresh;
    bool moving = false;
    try {
        // a scale whose port is not read has no weight to give
        problem = m_devices.scaleProblem(n);
        // only a reading the indicator gave in its last windows, never an older one still on display
        if (problem.isEmpty())
            fresh = m_devices.scaleReading(n);
        moving = !fresh && m_devices.scaleMoving(n);
    } catch (const std::exception& e) {
        return notRead(Msg::messageOf(e));
    }
    if (!problem.isEmpty())
        return notRead(problem);
    if (moving)
        return {std::nullopt, name + QStringLiteral("#秤上的重量正在变化，不能取重量!")};
    if (!fresh)
        return {std::nullopt, name + QStringLiteral("#秤没有当前读数：仪表数据中断或有误，不能取重量!")};
    return {fresh, {}};
}

// Each mark is a filled circle from (1,1) to (15,15): red beside the scale whose weight was
// taken, the highlight-text colour beside the other.
void ScaleDisplays::markTaken(ScaleNo scale)
{
    const QColor neutral = m_form.palette().color(QPalette::HighlightedText);
    for (int i = 0; i < 2; ++i) {
        const bool taken = scale == (i == 0 ? ScaleNo::One : ScaleNo::Two);
        QPixmap pm(m_marks[size_t(i)]->size().expandedTo(QSize(15, 17)));
        pm.fill(Qt::transparent);
        {
            QPainter p(&pm);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(taken ? QColor(Qt::red) : neutral);
            p.drawEllipse(QRectF(1, 1, 14, 14));
        }
        m_marks[size_t(i)]->setPixmap(pm);
    }
}

QLineEdit* ScaleDisplays::display(ScaleNo scale) const
{
    return m_displays[scale == ScaleNo::Two ? 1 : 0];
}

void ScaleDisplays::toggle(bool twoScales)
{
    const bool show = !m_panels[0]->isVisible();
    m_panels[0]->setVisible(show);
    m_panels[1]->setVisible(twoScales && show);
}

void ScaleDisplays::hideSecond()
{
    m_panels[1]->hide();
}
