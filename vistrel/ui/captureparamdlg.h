#pragma once
#include <QDialog>
#include <array>

#include "vistrel/core/captureparamrules.h"

struct ChannelRecord;
class QCheckBox;
class QComboBox;
class QLineEdit;

// 捕获参数设置: the capture parameters of one channel. Controls by objectName (dialog ids in
// brackets): edtCaptureWidth (1008), edtCaptureHeight (1009), edtFrameRate (1010), edtCaptureFile
// (1011), edtFileSwitch (1013), cboCaptureMode (1016), cboMpegVideoMode (1017), cboAudioMode
// (1018), cboMpegAudioMode (1019), edtBitRate (1014), edtKeyFrame (1015), edtXvidQuality (1020),
// cboXvidMode (1023), chkForwarding 允许网传 (1049), chkMotionDetect 动态检测 (1051),
// chkAudioOut 音频输出 (1052), cboVideoStandard (1115), btnOk 确定, btnCancel 取消.
// 确定 checks every number against its limits (a refused value keeps the dialog open with the
// standard range message) and only then stores the values in the record and creates the
// folder of the capture file.
class CCaptureParamDlg : public QDialog {
    Q_OBJECT
public:
    CCaptureParamDlg(ChannelRecord& record, QWidget* parent = nullptr);

    void accept() override;

private:
    QLineEdit* edit(CaptureParamRules::Field f) const { return m_edits[f]; }
    void onStandardChosen(int index);

    ChannelRecord& m_record;
    std::array<QLineEdit*, CaptureParamRules::FieldCount> m_edits{};
    QLineEdit* m_path = nullptr;
    QComboBox* m_captureMode = nullptr;
    QComboBox* m_mpegVideoMode = nullptr;
    QComboBox* m_audioMode = nullptr;
    QComboBox* m_mpegAudioMode = nullptr;
    QComboBox* m_xvidMode = nullptr;
    QComboBox* m_standard = nullptr;
    QCheckBox* m_forwarding = nullptr;
    QCheckBox* m_motion = nullptr;
    QCheckBox* m_audioOut = nullptr;
};
