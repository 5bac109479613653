#pragma once
#include <QDialog>
#include <array>

#include "weylan/weighing/detailedsetup.h"

class ComSetupPorts;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

// 通迅端口设置（详细）: the six port blocks of the station on one tab per device (two scales,
// two card readers, two control boxes), a preset import into block 1, a live test of each
// device on its own port, the card registration and the control-box commands.
class Tcomsetupfrm : public QDialog {
    Q_OBJECT
public:
    explicit Tcomsetupfrm(QWidget* parent = nullptr);
    ~Tcomsetupfrm() override;

    // tool bar
    QComboBox* ComboBox1;   // preset list
    QPushButton *ForwardBtn, *StopBtn, *ToolButton5, *ToolButton4;
    QTabWidget* PageControl1;

    // 通讯设置 of each tab ([1] to [6])
    std::array<QComboBox*, 7> cbPort{}, cbBaud{}, cbDataBits{}, cbParity{}, cbStopBits{};
    // 有效字符存储格式 and 字符顺序 of tabs 1 to 4
    std::array<QRadioButton*, 5> rbAscii{}, rbBcd{}, rbForward{}, rbReverse{};
    // each tab's note of stored values its controls cannot hold, with their ranges (hidden
    // while there is none)
    std::array<QLabel*, 7> lblStored{};

    QLineEdit *Edit4, *Edit10, *Edit11, *Edit12, *Edit21;        // tab 1
    QLineEdit *Edit6, *Edit7, *Edit8, *Edit9, *Edit15;           // tab 2
    QLineEdit *E3dit6, *E3dit9, *E3dit7, *E3dit8;                // tab 3 (7, 8 hidden)
    QLineEdit *E4dit6, *E4dit9;                                  // tab 4
    QLineEdit *Edit3, *Edit5, *Edit18, *Edit19, *Edit16, *Edit17; // hidden
    QComboBox *cb_ybbh, *cb_ybbh2, *cb_ybmc, *cb_ybmc2;          // indicator numbers and names (hidden)

    // tests
    QPushButton *BitBtn1, *BitBtn2, *BitBtn3, *BitBtn6, *BitBtn8, *BitBtn10;
    QLineEdit *Edit14, *Edit13;                                   // 数值：
    QPlainTextEdit *IncomingRichEdit, *RichEdit2, *RichEdit4, *R4ichEdit4;
    QListWidget *lstdevno, *lstdevno2;
    QPushButton *BitBtn4, *BitBtn5;                               // 将卡号导入到数据库中
    QComboBox *cmb_zl, *cmb_zl2;
    QPushButton *bt_lg, *bt_lg2;                                  // 执行指令
    QPlainTextEdit *R5ichEdit4, *R5ichEdit41, *R6ichEdit4, *R6ichEdit41;

    ComSetupPorts* ports() const { return m_ports; }
    // The tab of port block n.
    QWidget* tab(int n) const { return m_tabs[size_t(n)]; }

    void ForwardBtnClick();      // 确定: the preset into tab 1
    bool StopBtnClick();         // 保存仪表参数
    void ToolButton5Click();     // 关闭所有串口
    void testClick(int port);    // 接收 of tab n
    void registerCards(int port); // 将卡号导入到数据库中 of tab 3 or 4
    void commandClick(int port); // 执行指令 of tab 5 or 6

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    QWidget* buildTab(int n);
    void fill();
    void showPanel(int n, const ScalePorts::PortPanel& p);
    ScalePorts::PortPanel panel(int n) const;
    DetailedSetup::Screen screen() const;
    DetailedSetup::Visible visibleTabs() const;
    // Names, on each tab, what the controls show that their range does not hold.
    void noteStoredValues();
    QPushButton* testButton(int port) const;
    QPlainTextEdit* monitor(int port) const;
    void addLines(QPlainTextEdit* memo, const QStringList& lines);

    ComSetupPorts* m_ports = nullptr;
    std::array<QWidget*, 7> m_tabs{};
    // the screen as it was filled or last saved: a save writes only what differs from it, and
    // the fields no control edits come from it
    DetailedSetup::Screen m_loaded;
    bool m_shown = false;
};
