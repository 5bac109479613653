/*
 * Builds the capture settings dialog for one ChannelRecord, filling each control from the record
 * on construction. Nothing is written back until accept(). It parses the seven numeric fields in a
 * fixed order through CaptureParamRules::parse and stops at the first refusal. Only after every
 * number passes does it copy all controls into the record. Choosing another video standard only
 * shows a restart warning; the choice is stored with the rest on 确定.
 */
#include "vistrel/ui/captureparamdlg.h"

#include "platform/base/msg.h"
#include "vistrel/core/channelrecord.h"
#include "vistrel/ui/dialogbuttons.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <atomic>

using namespace CaptureParamRules;

namespace {
// An index outside 0..items.size()-1 leaves the combo with no selection (-1) instead of a clamped
// item; accept() treats -1 per field.
QComboBox* combo(QWidget* parent, const char* name, const QStringList& items, int index)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->addItems(items);
    c->setCurrentIndex(index >= 0 && index < items.size() ? index : -1);
    return c;
}

// Any non-zero record value checks the box.
QCheckBox* check(QWidget* parent, const char* name, const QString& caption, int value)
{
    auto* c = new QCheckBox(caption, parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setChecked(value != 0);
    return c;
}
}

CCaptureParamDlg::CCaptureParamDlg(ChannelRecord& record, QWidget* parent)
    : QDialog(parent)
    , m_record(record)
{
    setObjectName(QStringLiteral("CCaptureParamDlg"));
    // The device index goes into the title, so deviceIndex 3 gives "捕获参数设置(ID:3)".
    setWindowTitle(QString::asprintf("%s(ID:%d)", "捕获参数设置", record.deviceIndex));

    // Ties each numeric Field to its objectName, caption and starting value. The captions of
    // entries 3 to 6 are read back below by position, so reordering rows changes which caption
    // each edit gets.
    struct EditRow {
        Field field;
        const char* name;
        const char* caption;
        int value;
    };
    const EditRow rows[] = {
        {Width, "edtCaptureWidth", "捕获宽度：", record.captureWidth},
        {Height, "edtCaptureHeight", "捕获高度：", record.captureHeight},
        {FrameRate, "edtFrameRate", "捕获帧率：", record.frameRate},
        {FileSwitch, "edtFileSwitch", "捕获文件切换频率(秒):", record.fileSwitchInterval},
        {BitRate, "edtBitRate", "MPEG位率(BPS)：", record.bitRate},
        {KeyFrame, "edtKeyFrame", "MPEG关键帧间隔：", record.keyFrameInterval},
        {XvidQuality, "edtXvidQuality", "XVID压缩的质量：", record.xvidQuality},
    };
    auto* grid = new QGridLayout;
    int row = 0;
    // Each call puts a caption in column 0 and the widget in column 1 of the next grid row; row is
    // captured by reference and advances.
    auto addRow = [&](const QString& caption, QWidget* w) {
        grid->addWidget(new QLabel(caption, this), row, 0);
        grid->addWidget(w, row, 1);
        ++row;
    };
    // All seven edits are made first and stored in m_edits by Field, so edit() can reach them
    // while the grid interleaves them with the path and the combos.
    for (const EditRow& r : rows) {
        auto* e = new QLineEdit(QString::number(r.value), this);
        e->setObjectName(QString::fromLatin1(r.name));
        m_edits[r.field] = e;
    }
    addRow(QStringLiteral("捕获宽度："), edit(Width));
    addRow(QStringLiteral("捕获高度："), edit(Height));
    addRow(QStringLiteral("捕获帧率："), edit(FrameRate));
    m_path = new QLineEdit(record.captureFilePath, this);
    m_path->setObjectName(QStringLiteral("edtCaptureFile"));
    // The editor limits the path to MaxPathLength; accept() truncates to the same length again.
    m_path->setMaxLength(MaxPathLength);
    m_path->setMinimumWidth(320);
    addRow(QStringLiteral("捕获文件路径："), m_path);
    addRow(QString::fromUtf8(rows[3].caption), edit(FileSwitch));
    // Only the capture mode is mapped through itemOfCaptureMode, and accept() maps it back; the
    // other combos use the record value as the item index directly.
    m_captureMode = combo(this, "cboCaptureMode", captureModeItems(), itemOfCaptureMode(record.videoCaptureMode));
    addRow(QStringLiteral("捕获视频方式："), m_captureMode);
    m_mpegVideoMode = combo(this, "cboMpegVideoMode", mpegModeItems(), record.mpegVideoMode);
    addRow(QStringLiteral("MPEG捕获视频方式："), m_mpegVideoMode);
    m_audioMode = combo(this, "cboAudioMode", audioModeItems(), record.audioCaptureMode);
    addRow(QStringLiteral("捕获音频方式："), m_audioMode);
    m_mpegAudioMode = combo(this, "cboMpegAudioMode", mpegModeItems(), record.mpegAudioMode);
    addRow(QStringLiteral("MPEG捕获音频方式："), m_mpegAudioMode);
    addRow(QString::fromUtf8(rows[4].caption), edit(BitRate));
    addRow(QString::fromUtf8(rows[5].caption), edit(KeyFrame));
    addRow(QString::fromUtf8(rows[6].caption), edit(XvidQuality));
    m_xvidMode = combo(this, "cboXvidMode", xvidModeItems(), record.xvidMode);
    addRow(QStringLiteral("XVID压缩模式："), m_xvidMode);

    auto* checks = new QHBoxLayout;
    m_forwarding = check(this, "chkForwarding", QStringLiteral("允许网传"), record.forwardingAllowed);
    m_motion = check(this, "chkMotionDetect", QStringLiteral("动态检测"), record.motionDetect);
    m_audioOut = check(this, "chkAudioOut", QStringLiteral("音频输出"), record.audioOut);
    checks->addWidget(m_forwarding);
    checks->addWidget(m_motion);
    checks->addWidget(m_audioOut);

    auto* standardGroup = new QGroupBox(QStringLiteral("视频制式设置(需重启程序)"), this);
    auto* sg = new QHBoxLayout(standardGroup);
    sg->addWidget(new QLabel(QStringLiteral("视频制式："), standardGroup));
    m_standard = combo(standardGroup, "cboVideoStandard", videoStandardItems(), record.videoStandard);
    sg->addWidget(m_standard, 1);
    // activated fires only on a user choice, so filling the combo from the record gives no
    // warning.
    connect(m_standard, &QComboBox::activated, this, [this](int i) { Msg::guard([this, i] { onStandardChosen(i); }); });

    auto* note = new QLabel(QStringLiteral("注意：网传时捕获视频方式须为“MPEG4的数据流”，"
                                           "MPEG捕获视频方式须为“MPEG4数据格式回调”。"),
                            this);
    note->setWordWrap(true);

    // The 确定 button calls this dialog's accept() override, so the checks below decide whether it
    // closes.
    QDialogButtonBox* buttons = okCancelButtons(this);

    auto* main = new QVBoxLayout(this);
    main->addLayout(grid);
    main->addLayout(checks);
    main->addWidget(standardGroup);
    main->addWidget(note);
    main->addWidget(buttons);
}

void CCaptureParamDlg::onStandardChosen(int index)
{
    // Compared with the stored standard, so picking the current one again is silent; the record
    // changes only in accept().
    if (index != m_record.videoStandard)
        Msg::showMessage(QStringLiteral("修改视频制式必须要重新启动程序"));
}

void CCaptureParamDlg::accept()
{
    // Every number first: a refused one leaves the record as it was.
    std::array<int, FieldCount> values{};
    // This order decides which message is shown first: with both width and bit rate refused, only
    // the width message appears and the width edit gets the focus.
    const Field order[] = {Width, Height, FrameRate, FileSwitch, BitRate, KeyFrame, XvidQuality};
    for (Field f : order) {
        QString message;
        // On a refusal, parse's message is shown and the offending text is selected for retyping.
        // The dialog stays open and no record field has changed yet.
        if (!parse(f, edit(f)->text(), &values[f], &message)) {
            Msg::showMessage(message);
            edit(f)->setFocus();
            edit(f)->selectAll();
            return;
        }
    }
    m_record.captureWidth = values[Width];
    m_record.captureHeight = values[Height];
    m_record.frameRate = values[FrameRate];
    m_record.fileSwitchInterval = values[FileSwitch];
    m_record.bitRate = values[BitRate];
    m_record.keyFrameInterval = values[KeyFrame];
    m_record.xvidQuality = values[XvidQuality];
    m_record.captureFilePath = m_path->text().left(MaxPathLength);
    // No selection (-1) keeps the previous capture mode, while the other combos store 0 for no
    // selection through qMax.
    if (m_captureMode->currentIndex() >= 0)
        m_record.videoCaptureMode = captureModeOfItem(m_captureMode->currentIndex());
    m_record.mpegVideoMode = qMax(0, m_mpegVideoMode->currentIndex());
    m_record.audioCaptureMode = qMax(0, m_audioMode->currentIndex());
    m_record.mpegAudioMode = qMax(0, m_mpegAudioMode->currentIndex());
    m_record.xvidMode = qMax(0, m_xvidMode->currentIndex());
    // Only this field is stored through an atomic reference; the other fields are plain writes.
    std::atomic_ref<int32_t>(m_record.forwardingAllowed).store(m_forwarding->isChecked() ? 1 : 0); // read by the capture threads
    m_record.motionDetect = m_motion->isChecked() ? 1 : 0;
    m_record.audioOut = m_audioOut->isChecked() ? 1 : 0;
    // The standard is stored now although the group caption says it needs a restart to apply.
    m_record.videoStandard = qMax(0, m_standard->currentIndex());
    // A folder that cannot be made is stored all the same; the recording reports it.
    if (!m_record.captureFilePath.isEmpty())
        QDir().mkpath(m_record.captureFolder());
    // Closes with Accepted only after every field is stored and the folder attempt is done.
    QDialog::accept();
}
