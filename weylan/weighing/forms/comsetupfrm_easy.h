#pragma once
#include <QDialog>

#include "weylan/weighing/simplesetup.h"

class QCheckBox;
class QComboBox;
class QPushButton;

// 串口通迅设置（简单）: the port and the indicator model of scale 1 and scale 2, and whether the
// second scale is used; 确认 imports the models' presets and saves them with the ports.
class Tcomsetupfrm_easy : public QDialog {
    Q_OBJECT
public:
    explicit Tcomsetupfrm_easy(QWidget* parent = nullptr);

    QComboBox *cbPort1, *cbPort2;   // 主设备, 副设备
    QComboBox *cbBaud1, *cbBaud2;   // 波特率设置 (shown, not saved)
    QComboBox *cbModel1, *cbModel2; // 议表类型
    QCheckBox *chkMain, *chkSecond; // 显示主窗口, 显示副窗口
    QPushButton *btnOk, *btnCancel;

    void load();
    bool confirm(); // 确认

protected:
    void showEvent(QShowEvent* e) override;

private:
    // What the controls show now.
    SimpleSetup current() const;

    bool m_loaded = false;
    // the setup as shown (or last saved): 确认 writes only what differs from it
    SimpleSetup m_shown;
};
