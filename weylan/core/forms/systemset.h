#pragma once
#include <QDialog>
#include <QMap>

#include "weylan/core/systemset.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QTableView;
class QTableWidget;
class CaptionedTableModel;
class TFrmMain;
class OptionSpinBox;

// 系统参数设置: the system options of InforCode, the device switches of this station, the weight
// decimals, the field and menu captions and the database path, on seven pages.
class TfmSystemSet : public QDialog {
    Q_OBJECT
public:
    // `main` (may be null) takes a new customer name and menu captions at once.
    explicit TfmSystemSet(TFrmMain* main, QWidget* parent = nullptr);

    QTabWidget* PageControl1;
    QLineEdit* edtUser;
    QComboBox *ed_bdlj, *cm_xs, *cm_cs, *cm_djxs;
    QLabel* lbDecimals; // says when the tickets' weights use other decimals than the readings
    QLineEdit *ed_jld, *ed_ph, *Ed_z, *Ed_k, *ed_jh, *Edit1, *Edit2, *edi_beg, *edi_end, *edi_now;
    OptionSpinBox *sd_cs, *sp_qbd, *sp_wdsj, *sp_ykz, *sp_ykl;
    QCheckBox *ck_qp, *ck_cz, *ck_sswr, *Cbck1, *Cbck2, *ck_kjm, *ck_xllb, *ck_lspzts, *chk_print;
    QCheckBox *chk_k, *chk_kzx1, *chk_kzx2, *chk_sx, *chk_printshow, *chk_hw;
    QRadioButton *rb_zdcs, *rb_sglr, *rb_wdh, *rb_nyr, *rb_jhdz, *rb_y, *rb_j, *rb_f;
    QRadioButton *srb_ptms, *srb_zdms, *srb_zlms, *rb_sql, *rb_acces;
    QGroupBox* gbAutoTake; // 自动取重设置
    QPushButton *BitBtn2, *BitBtn1;
    // 字段名称重新设置
    QComboBox *cmbbm, *cmb2;
    QTableWidget* gridFields;
    QLineEdit *edit4, *Edit3, *Edit7;
    QPushButton* btnSaveField;
    // 菜单名称设置
    QTableWidget* gridMenus;
    QLineEdit *Edit5, *Edit6;
    QPushButton* btnSaveMenu;
    // 班次、标记 (its tab is hidden): the shifts and the record marks, each grid with 新增, 保存, 删除
    QTableView *gridBanCi, *gridFlag;
    CaptionedTableModel *banCi = nullptr, *flags = nullptr;
    QPushButton *btnBanCiAdd, *btnBanCiSave, *btnBanCiDelete, *btnFlagAdd, *btnFlagSave, *btnFlagDelete;
    // 数据库处理设置
    QLineEdit* Edit8;
    QPushButton *btnDisconnect, *btnFind, *btnSavePath, *btnBackup;

    // The radio group of an option (its buttons in value order).
    QList<QRadioButton*> choiceButtons(const QString& code) const { return m_choices.value(code); }

    void load();
    bool save(); // 确定; true when everything was written
    void chooseFieldTable(int index);
    void clickField(int row);
    void saveField();
    void clickMenu(int row);
    void saveMenu();
    void disconnectDatabase();
    void findDatabase();
    void saveDatabasePath();
    // 保存 and 删除 of a 班次、标记 grid: the current row; a database failure is shown.
    void saveGridRow(QTableView* grid, CaptionedTableModel* model);
    void deleteGridRow(QTableView* grid, CaptionedTableModel* model);

private:
    QWidget* basicPage();
    QWidget* pricePage();
    QWidget* numberPage();
    QWidget* shiftPage();
    QWidget* fieldPage();
    QWidget* menuPage();
    QWidget* databasePage();
    QList<QRadioButton*> radios(const QString& code, const QStringList& names, const QStringList& captions);
    void setOption(const QString& code, const QString& value);
    // The option as its control stands (see SystemSet::Values::options).
    std::optional<QString> optionState(const QString& code) const;
    SystemSet::StationFiles stationFilesShown() const;
    void showDecimalsNote(const QString& ticketDecimals);
    void reloadFields();
    void reloadMenus();
    void numberingRules();
    void roundingRules();
    void modeRules();

    TFrmMain* m_main;
    QMap<QString, QWidget*> m_controls;             // text and check options
    QMap<QString, QList<QRadioButton*>> m_choices;  // radio options
    SystemSet::Values m_opened;
    SystemSet::StationFiles m_filesAtOpen;
};
