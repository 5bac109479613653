/*
 * Shows two grids of painted lamps per channel, for alarm inputs and for motion, with each lamp's
 * state kept in a "lit" property that the query methods read. Each channel has an atomic armed
 * flag. The constructor arms each device and registers OnIoAlert with the card. The first alert
 * disarms the channel and lights its lamp; later alerts are ignored until OnLevel or OnIoLampsOff
 * re-arm it. Reports from capture threads reach the lamps through QMetaObject::invokeMethod on the
 * dialog, queued when the caller is on another thread.
 */
#include "vistrel/ui/iomotiondlg.h"

#include "platform/base/msg.h"
#include "vistrel/capture/capturecard.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const char* const kTitleHigh = "IO输入及动态检测（电平状态高）";
const char* const kTitleLow = "IO输入及动态检测（电平状态低）";
}

CIoMotionDlg::CIoMotionDlg(CaptureCard* card, QWidget* parent)
    : QDialog(parent)
    , m_card(card)
{
    setObjectName(QStringLiteral("CIoMotionDlg"));
    setWindowTitle(QString::fromUtf8(kTitleHigh));
    // Lamp c goes to row c/4, column c%4, so channel 6 sits at row 1, column 2, named lampIo6 or
    // lampMotion6, with tooltip 通道7.
    auto lampGroup = [this](const QString& title, const char* prefix, std::array<QLabel*, MaxChannels>& lamps) {
        auto* box = new QGroupBox(title, this);
        auto* grid = new QGridLayout(box);
        for (int c = 0; c < MaxChannels; ++c) {
            auto* lamp = new QLabel(box);
            lamp->setObjectName(QStringLiteral("%1%2").arg(QString::fromLatin1(prefix)).arg(c));
            lamp->setFixedSize(32, 32);
            lamp->setToolTip(QStringLiteral("通道%1").arg(c + 1));
            grid->addWidget(lamp, c / 4, c % 4);
            lamps[c] = lamp;
            // Lamps start idle through setLamp, so the "lit" property exists before any query.
            setLamp(lamp, false);
        }
        return box;
    };
    auto* groups = new QHBoxLayout;
    groups->addWidget(lampGroup(QStringLiteral("IO输入"), "lampIo", m_ioLamps));
    groups->addWidget(lampGroup(QStringLiteral("动态检测"), "lampMotion", m_motionLamps));

    auto button = [this](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        // None of these buttons becomes the default button pressed by Enter.
        b->setAutoDefault(false);
        return b;
    };
    auto* high = button("btnHigh", QStringLiteral("高电平"));
    auto* low = button("btnLow", QStringLiteral("低电平"));
    auto* off = button("btnIoOff", QStringLiteral("IO灯关闭"));
    auto* cancel = button("btnCancel", QStringLiteral("取消"));
    // Level 0 is high and 1 low, as passed on to startIoAlertIn.
    connect(high, &QPushButton::clicked, this, [this] { Msg::guard([this] { OnLevel(0); }); });
    connect(low, &QPushButton::clicked, this, [this] { Msg::guard([this] { OnLevel(1); }); });
    connect(off, &QPushButton::clicked, this, [this] { Msg::guard([this] { OnIoLampsOff(); }); });
    // Cancel only hides; the dialog and its registrations stay alive.
    connect(cancel, &QPushButton::clicked, this, &QWidget::hide);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {high, low, off, cancel})
        buttons->addWidget(b);
    auto* main = new QVBoxLayout(this);
    main->addLayout(groups);
    main->addLayout(buttons);

    // Start-up: every device's IO lamp idle and armed, its alarm function registered.
    for (int c = 0; c < devices(); ++c) {
        // Only devices counted by devices() are armed and registered, and the callback captures
        // this dialog.
        m_armed[c] = 1;
        m_card->regIoAlertCallBack(c, [this](int ch) { OnIoAlert(ch); });
    }
}

int CIoMotionDlg::devices() const
{
    // The card's device count is clamped to 0..16 so the loops never index past the lamp and armed
    // arrays; no card gives 0.
    return m_card ? qBound(0, m_card->getDevNum(), int(MaxChannels)) : 0;
}

QPixmap CIoMotionDlg::lampPicture(bool lit)
{
    // A 32 by 32 transparent picture with a circle, red when lit and grey-green when idle.
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(60, 60, 60), 2));
    p.setBrush(lit ? QColor(230, 30, 30) : QColor(90, 110, 90));
    p.drawEllipse(QRectF(3, 3, 26, 26));
    return pm;
}

void CIoMotionDlg::setLamp(QLabel* lamp, bool lit)
{
    lamp->setPixmap(lampPicture(lit));
    lamp->setProperty("lit", lit);
}

void CIoMotionDlg::OnIoAlert(int ch)
{
    if (ch < 0 || ch >= MaxChannels)
        return;
    int expected = 1;
    // The exchange lets only the call that finds the channel armed continue, so concurrent alerts
    // light the lamp once.
    if (!m_armed[ch].compare_exchange_strong(expected, 0))
        return;
    // The lamp changes on the user-interface thread (dropped when the dialog is gone).
    QMetaObject::invokeMethod(this, [this, ch] { setLamp(m_ioLamps[ch], true); });
}

void CIoMotionDlg::OnMotionAlert(int ch, int state)
{
    if (ch < 0 || ch >= MaxChannels)
        return;
    // Motion has no arming: every report sets the lamp to its state, and the signal follows the
    // lamp change on the dialog's thread.
    QMetaObject::invokeMethod(this, [this, ch, state] {
        setLamp(m_motionLamps[ch], state != 0);
        emit motionLampChanged(ch, state != 0);
    });
}

// Changes the lamp directly, without invokeMethod, so it acts on the calling thread.
void CIoMotionDlg::SetMotionLampOff(int ch)
{
    if (ch < 0 || ch >= MaxChannels)
        return;
    setLamp(m_motionLamps[ch], false);
    emit motionLampChanged(ch, false);
}

void CIoMotionDlg::OnLevel(int level)
{
    setWindowTitle(QString::fromUtf8(level == 0 ? kTitleHigh : kTitleLow));
    // Each device is re-armed, then its alarm input is stopped before being started again at the
    // new level.
    for (int c = 0; c < devices(); ++c) {
        m_armed[c] = 1;
        m_card->stopIoAlertIn(c);
        m_card->startIoAlertIn(c, level);
    }
}

// Only the lamps and flags are reset; the card keeps watching at the current level.
void CIoMotionDlg::OnIoLampsOff()
{
    for (int c = 0; c < devices(); ++c) {
        setLamp(m_ioLamps[c], false);
        m_armed[c] = 1;
    }
}

bool CIoMotionDlg::ioLampLit(int ch) const
{
    // Reads the "lit" property set by setLamp; an out-of-range channel reads as unlit.
    return ch >= 0 && ch < MaxChannels && m_ioLamps[ch]->property("lit").toBool();
}

bool CIoMotionDlg::motionLampLit(int ch) const
{
    return ch >= 0 && ch < MaxChannels && m_motionLamps[ch]->property("lit").toBool();
}

bool CIoMotionDlg::armed(int ch) const
{
    // An out-of-range channel reads as not armed.
    return ch >= 0 && ch < MaxChannels && m_armed[ch].load() != 0;
}
