// The settings controls of the main dialog: channel selection, picture sliders, default colours,
// capture parameters, overlays, card type and the alarm output. They act on the current channel
// only; only the channel selection changes which channel is current.
#include "vistrel/ui/capturemaindlg.h"

#include "platform/base/msg.h"
#include "vistrel/capture/capturecard.h"
#include "vistrel/core/captureparamrules.h"
#include "vistrel/core/channelrecorder.h"
#include "vistrel/core/previewgeometry.h"
#include "vistrel/ui/captureparamdlg.h"
#include "vistrel/ui/iomotiondlg.h"
#include "vistrel/ui/osdoverlaydlg.h"
#include "vistrel/ui/osdsettingsdlg.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

// Fills the five sliders and their value labels from channel c's record, then refreshes the record
// buttons and the clock. The clock always shows m_current, so callers set m_current first, as
// OnSelectChannel and start-up do. A channel without a record changes nothing.
void CCaptureMainDlg::showChannelValues(int c)
{
    ChannelRecord* r = record(c);
    if (!r)
        return;
    // Showing a channel's values sends nothing to the card.
    m_showingValues = true;
    for (int k = 0; k < 5; ++k) {
        m_sliders[k]->setValue(r->pictureValue(k));
        // %3d pads to three places, so 7 shows as "  7".
        m_sliderValues[k]->setText(QString::asprintf("%3d", r->pictureValue(k)));
    }
    m_showingValues = false;
    showRecordButtons();
    UpdateRecordClock();
}

void CCaptureMainDlg::UpdateRecordClock()
{
    const ChannelRecord* r = record(m_current);
    if (!r)
        return;
    const int s = r->recordedSeconds;
    // Example: s = 3725 gives 3725/3600 = 1, 3725%3600/60 = 2 and 3725%60 = 5, shown as "1: 2: 5",
    // padded with spaces rather than zeros.
    m_lblClock->setText(QString::asprintf("%d:%2d:%2d", s / 3600, s % 3600 / 60, s % 60));
    m_lblFrames->setText(QString::asprintf("%2d", r->frameCount()));
}

void CCaptureMainDlg::OnSelectChannel()
{
    // The list row is the channel index, because start-up adds DEV_ID:0..3 in order. With no row
    // selected it is -1, and nothing changes.
    const int c = m_lstChannels->currentRow();
    if (c < 0 || c >= Channels || !record(c))
        return;
    m_current = c;
    showChannelValues(c);
    // The audio-out setting follows the channel that has just become current.
    m_card->setAudioCardOutOn(c);
}

// Sends all five stored picture values of channel c to the card. Start-up runs this for every
// channel after channel 0's values are shown.
void CCaptureMainDlg::applyPictureValues(int c)
{
    ChannelRecord* r = record(c);
    if (!r)
        return;
    for (int k = 0; k < 5; ++k)
        m_card->setVidDeviceColor(c, k, r->pictureValue(k));
}

// The slider's value is stored in the current channel's record and sent to the card at once. A
// kind outside 0..4 or a channel without a record is ignored.
void CCaptureMainDlg::OnSliderChanged(int kind)
{
    ChannelRecord* r = record(m_current);
    if (!r || kind < 0 || kind >= 5)
        return;
    const int value = m_sliders[kind]->value();
    r->setPictureValue(kind, value);
    m_card->setVidDeviceColor(m_current, kind, value);
    m_sliderValues[kind]->setText(QString::asprintf("%3d", value));
}

// The sliders are first moved to the standard values while m_showingValues is raised. Then each
// kind goes through OnSliderChanged, which stores it in the record, sends it to the card and
// updates its label.
void CCaptureMainDlg::OnDefaultColours()
{
    m_showingValues = true;
    for (int k = 0; k < 5; ++k)
        m_sliders[k]->setValue(PictureControl::standardValue(k));
    m_showingValues = false;
    for (int k = 0; k < 5; ++k)
        OnSliderChanged(k);
}

void CCaptureMainDlg::OnCaptureParams()
{
    const int c = m_current;
    ChannelRecord* r = record(c);
    if (!r)
        return;
    CCaptureParamDlg dlg(*r, this);
    if (dlg.exec() != QDialog::Accepted)
        return;
    if (m_recorder)
        m_recorder->applyCaptureSettings(c);
    // The block count comes from the capture size, and every block gets the same byte. Alerts go
    // to the IO dialog held at this moment, while turning detection off puts out that channel's
    // lamp.
    if (r->motionDetect) {
        const int blocks = CaptureParamRules::motionBlocks(QSize(r->captureWidth, r->captureHeight));
        CIoMotionDlg* io = m_ioDlg;
        m_card->enableMotionDetect(c, true, QByteArray(blocks, char(10)), blocks, [io](int ch, int state, int, int, int) {
            if (io)
                io->OnMotionAlert(ch, state);
        });
    } else {
        m_card->enableMotionDetect(c, false, QByteArray(), 0, {});
        if (m_ioDlg)
            m_ioDlg->SetMotionLampOff(c);
    }
    // With audio out on, sound capture restarts: with the record's audio modes while capture runs,
    // otherwise with 0, 0.
    if (r->audioOut) {
        m_card->stopAudioCapture(c);
        if (r->captureRunning)
            m_card->startAudioCapture(c, r->audioCaptureMode, r->mpegAudioMode);
        else
            m_card->startAudioCapture(c, 0, 0);
    }
    m_card->setAudioCardOutOn(c);
    // The overlays scale with the capture size.
    if (COsdOverlayDlg* o = overlay(c))
        o->update();
}

void CCaptureMainDlg::OnOsdSettings()
{
    const int c = m_current;
    ChannelRecord* r = record(c);
    if (!r)
        return;
    COsdSettingsDlg dlg(*r, this);
    if (dlg.exec() != QDialog::Accepted)
        return;
    // Every channel's clock looks like the current one's.
    for (int o = 0; o < Channels; ++o)
        if (o != c && record(o))
            PreviewGeometry::copyDateTimeLook(r->dateTimeOsd, record(o)->dateTimeOsd);
    // The clock style of the current channel is copied to the others, and every overlay is
    // redrawn. The text and date-time overlays are sent to the card for the current channel only.
    for (COsdOverlayDlg* o : m_overlays)
        if (o)
            o->update();
    m_card->setVidCapTextOsd(c, r->textOsd.enabled != 0, r->textOsd.textString(), QPoint(r->textOsd.x, r->textOsd.y),
                             r->textOsd);
    m_card->setVidCapDateTimeOsdParam(r->dateTimeOsd);
    m_card->setVidCapDateTimeOsd(c, r->dateTimeOsd.enabled != 0, QPoint(r->dateTimeOsd.x, r->dateTimeOsd.y));
}

void CCaptureMainDlg::OnCardType()
{
    // Only the stored value changes. initSdk reads it once at start-up, and the close writes it to
    // the settings file.
    m_cardType = m_rbPciE->isChecked() ? 1 : 0;
    Msg::showMessage(QStringLiteral("改变显卡类型必须重新启动程序！"));
}

void CCaptureMainDlg::OnAlarmOut(int level)
{
    if (!record(m_current))
        return;
    // The same level drives the output and sets the channel's input alert level.
    m_card->ioAlertOut(m_current, level);
    m_card->setIoAlertLevelIn(m_current, level);
}

COsdOverlayDlg* CCaptureMainDlg::overlay(int c) const
{
    // An index outside 0..Channels-1 gives null instead of reading past the array.
    return c >= 0 && c < Channels ? m_overlays[c] : nullptr;
}
