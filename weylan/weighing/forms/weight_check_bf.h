#pragma once
#include <QDateTime>
#include <QDialog>
#include <QHash>
#include <QPoint>
#include <array>
#include <functional>
#include <memory>
#include <optional>

#include "platform/db/dataset.h"
#include "weylan/lane/autoweigh.h"
#include "weylan/lane/controlbox.h"
#include "weylan/weighing/forms/announcementbar.h"
#include "weylan/weighing/ticketfields.h"
#include "weylan/weighing/ticketsave.h"
#include "weylan/weighing/weighingcalc.h"
#include "weylan/weighing/weighingdevices.h"
#include "weylan/weighing/weighingstate.h"

class DatasetModel;
class Lane;
class LanePanel;
class PanelDrag;
class QStatusBar;
class QLabel;
class DbConnection;
class LookupFields;
class PhotoPanel;
class PlateKeypad;
class QDateEdit;
class QLineEdit;
class QTextEdit;
class QMenu;
class QPushButton;
class QScrollArea;
class QTimeEdit;
class QTimer;
class QToolButton;
class ScaleDisplays;
class TicketListPanel;
class TicketPanel;
class WeighingFlow;

// The weighing screen: the station's working screen (form fmweight_check_bf, caption
// "称重管理系统"). Creating it loads options, rights, lists and the default layout and opens the
// scale ports; showing it resets the ticket, loads device switches and voice prompts and starts
// the devices; closing it stops the ports. It reaches the scales, the lane devices and the
// speaker only through the WeighingDevices it is given, which outlive it. Controls carry the
// names the rest of the system uses (db_maozhong, Edit14, suiDBGrid2 ...): tests and the layout
// store find them by name. The screen is a façade over its parts, each holding typed pointers to
// its controls, bound once when the form is built: the scale displays (ScaleDisplays), the
// ticket panel (TicketPanel) with the recalculation of what is typed, the photo panels
// (PhotoPanel), the ticket list (TicketListPanel), the take and save (WeighingFlow) and the
// unattended lane (LanePanel); the screen wires the commands to them.
class Tfmweight_check_bf : public QDialog {
    Q_OBJECT
public:
    explicit Tfmweight_check_bf(WeighingDevices& devices, QWidget* parent = nullptr);
    // Design mode (the layout designer): the controls only, none of the screen's commands,
    // timers, ports or queries.
    enum class Mode { Working, Design };
    Tfmweight_check_bf(WeighingDevices& devices, QWidget* parent, Mode mode);
    bool designMode() const { return m_design; }
    ~Tfmweight_check_bf() override;

signals:
    // Design mode: 退出 (ToolButton1) or Escape: the designer around the screen closes.
    void exitRequested();

public:

    WeighingState& state() { return m_state; }
    const WeighingState& state() const { return m_state; }

    // A control by its name (nullptr when there is none): for tests and the layout store.
    template <class T = QWidget>
    T* control(const QString& name) const { return findChild<T*>(name); }
    // The scale displays: the reading of scale 1 and scale 2.
    QLineEdit* Edit14() const;
    QLineEdit* Edit17() const;
    // Text of an edit or combo box of the ticket (db_maozhong, db_biahao ...).
    QString fieldText(const QString& name) const;
    void setFieldText(const QString& name, const QString& text);
    // The pop-up menu given to a control (the weight labels and 取重量): pm_mz/pm_pz/pm_qz in
    // two-scale mode, the empty pm_k in one-scale mode; nullptr when none.
    QMenu* popupMenuOf(const QWidget* w) const { return m_popupMenus.value(w, nullptr); }
    // The record grid's rows (today's tickets).
    DatasetModel* gridModel() const;

    // ---- the ticket on the screen
    TicketFields ticket() const;
    void showTicket(const TicketFields& t);

    // ---- commands
    void ToolButton5Click();  // 新增(取消): reset for a new ticket
    // Identification by the plate in 车号 (Enter in 车号, and leaving 车号 with a plate that was
    // not identified yet).
    void IdentifyVehicle();
    // Takes the current reading of scale 1 or 2 into the ticket. False when refused (the
    // message was shown).
    bool TakeGross(ScaleNo scale);
    bool TakeTare(ScaleNo scale);
    bool TakeWeight(ScaleNo scale);
    void RecalcAmounts();
    // The one save of the screen: 保存, and the print, the automatic weighing and the card
    // readers. True when the ticket was written; then the list is refreshed and the screen reset
    // for the next vehicle. A refused or failed save shows why and leaves the ticket on the
    // screen with every typed value. `outcome` receives what the save did (the number written).
    bool SaveTicket(TicketSave::Outcome* outcome = nullptr);
    // 打印, 确认, 预览, 磅单设置, 删除 and the grid's pop-up menu.
    void PrintCommand();
    void ConfirmCommand();
    void DeleteCommand();
    void ToolButton3Click();  // 存皮
    void rb_tqClick();        // 提取: an earlier tare of the plate
    void bt_jhdhClick();      // plan pick
    void db_jhdhEnter();      // plan text
    void rb_qxClick();        // 取消: every ticket field cleared
    void ToolButton7Click();  // 保存单件重量: the piece weight of the goods name
    // Photos: the import of the companion's snapshots (Timer3), starting the companion, the
    // photo panels.
    void ImportPhotos();
    void ToolButton20Click(); // 打开视频
    void ToolButton22Click(); // 图像浏览
    void showPhotoPage(int page); // "<" 1, ">" 2
    void gridCellClicked(int row);
    void ToolButton11Click(); // 查找: the query-condition dialog on the list
    void ToolButton12Click(); // 筛选: today's list, then the column chooser
    void ToolButton21Click(); // 皮重查询设置: the stored-tare screen
    void ToolButton14Click(); // 大屏: show or hide the scale displays
    // The record grid: today's tickets, newest first.
    void RefreshTodayList();

    // Announcements to the video companion: delivers what waits (every AnnounceInterval ms, longer
    // while a delivery keeps failing) and shows in the status bar while any wait; the same bar
    // shows the weighings waiting for their photos because of the disk and disks nearly full.
    static constexpr int AnnounceInterval = AnnouncementBar::kInterval;
    void DeliverAnnouncements();
    void showAnnouncements(int waiting, const QString& problem);

    // The close question; true when the screen may close (the ports are stopped then).
    bool FormCloseQuery();

    // The unattended lane (LanePanel): card readers, control boxes and barriers, the infrared
    // check, automatic weighing and the lane lamps.
    Lane& lane() const;
    // The manual barrier buttons "抬1#杆", "抬2#杆", "落1#杆", "落2#杆".
    void sb_tqgClick();
    void sb_thgClick();
    void sb_lqgClick();
    void sb_lhgClick();
    // Fills the ticket for the card's plan (CardPlate, CurrentCardNo).
    void FillTicketFromCard();
    // The options of the automatic weighing as read when the screen was created.
    const AutoWeighing::Options& autoWeighing() const;
    // The lane's status line: the last problem of the unattended lane ("" when none).
    QString laneStatus() const;

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;

private:
    // ---- weight_check_bf_form.cpp: the controls and their default places, the parts bound
    void buildForm();
    void buildToolBar();
    void buildScalePanel(ScaleNo scale, int x);
    void buildTicketPanel();
    void buildPlanPanel();
    void buildPhotoPanels();
    void buildButtons();
    void buildGridArea();
    void buildMenus();
    // Binds the screen's parts and its own controls to the built form.
    void bindControls();
    // Runs `handler` under the handler guard when the button `name` is clicked (after a box
    // sequence that runs).
    void onClick(const char* name, std::function<void()> handler);

    // ---- weight_check_bf.cpp: the sequences of creating, showing and closing
    void FormCreate();
    void FormShow();
    void FormClose();
    void assignScaleMenus();
    void fillPrefixAndShiftLists();
    void loadOptions();
    void applyCreationRights();
    void loadDeviceSwitches();
    void loadVoiceTexts();
    void ApplyLayout();
    void Timer2Timer();
    void stopPorts();
    DbConnection& mainConnection() const;

    // ---- the wiring of the commands, by file
    void wireTicketCommands();   // _ticket: the take, the save, 存皮 and the plan commands
    void wirePhotoCommands();    // _photos
    void wirePrintCommands();    // _print
    void wireLookups();          // _lookups: the drop-down lists, pickers and the plate keypad
    void setupAnnouncements();   // _announce
    void setupLane();            // _lane
    void FillLookupCombos();
    void openPicker();
    void bt_chClick();           // the plate keypad shown below 车号 or hidden

    WeighingDevices& m_devices;
    bool m_design = false;
    WeighingState m_state;

    // ---- the screen's parts
    // bound to the controls by bindControls, in both modes
    std::unique_ptr<ScaleDisplays> m_scales;
    std::unique_ptr<TicketPanel> m_ticket;
    std::unique_ptr<PhotoPanel> m_photos;
    std::unique_ptr<TicketListPanel> m_list;
    PanelDrag* m_panelDrag = nullptr;  // the weight and photo panels, moved with the mouse
    // children of the screen in working mode only
    WeighingFlow* m_flow = nullptr;         // the take, the identification and the save
    LanePanel* m_lanePanel = nullptr;       // the unattended lane
    AnnouncementBar* m_announce = nullptr;  // the status bar and the announcements' delivery
    QStatusBar* m_announceBar = nullptr;    // its bar, where the lane and the photos write too
    LookupFields* m_lookups = nullptr;
    PlateKeypad* m_keypad = nullptr;

    // ---- the screen's own controls
    struct Controls {
        QPushButton* rb_qzl = nullptr;  // 取重量
        QToolButton *ToolButton1 = nullptr, *ToolButton6 = nullptr, *ToolButton12 = nullptr; // 退出, 删除, 筛选
    } m_ui;
    QWidget* m_canvas = nullptr;  // the form's controls, scrolled on a small screen
    QScrollArea* m_scroll = nullptr;
    QWidget* m_panel4 = nullptr;  // suiPanel4
    QMenu* m_pmMz = nullptr;
    QMenu* m_pmPz = nullptr;
    QMenu* m_pmQz = nullptr;
    QMenu* m_pmK = nullptr;
    QMenu* m_popupMenu1 = nullptr;
    QHash<const QWidget*, QMenu*> m_popupMenus;
    QTimer* m_timer2 = nullptr;
    QTimer* m_timer3 = nullptr;
    QTimer* m_timer4 = nullptr;
    QDateEdit* m_datePicker = nullptr;
    QTimeEdit* m_timePicker = nullptr;
    bool m_shownOnce = false;
    bool m_closing = false;
};
