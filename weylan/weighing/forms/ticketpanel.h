#pragma once
#include <QList>
#include <QString>
#include <array>
#include <utility>
#include <vector>

#include "weylan/weighing/ticketfieldtable.h"
#include "weylan/weighing/weighingcalc.h"

class DbConnection;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QEvent;
class QObject;
class QTextEdit;
class QWidget;
struct WeighingState;

// The weighing screen's ticket panel (信息处理) with the plan panel (计划单信息): the fields of
// the ticket on the screen read and written as one TicketFields, the open ticket's key and
// number, the weight fields' rights and units, and what follows from typing into them: the
// weights, amounts, pieces and the plan preview recomputed by the options in the screen's
// state, a picked plan filled in. It binds the controls the screen built, once.
class TicketPanel {
public:
    TicketPanel(QWidget& form, WeighingState& state);

    // The controls the screen's commands work on.
    struct Controls {
        // the ticket fields of the TicketFields members of the same names (price: unitPrice)
        QComboBox *plate = nullptr, *shift = nullptr, *goodsName = nullptr;
        QLineEdit *gross = nullptr, *tare = nullptr, *price = nullptr;
        QLineEdit *planNo = nullptr, *taskNo = nullptr;
        QLineEdit* pieceWeight = nullptr;
        QLineEdit *packaging = nullptr, *deduction = nullptr;
        QLineEdit *sampleWeight = nullptr, *sampleCount = nullptr;
        QLineEdit *goodsWeight = nullptr, *goodsQty = nullptr;
        QLineEdit* operatorName = nullptr;                                  // Edit39
        QLabel *grossCaption = nullptr, *tareCaption = nullptr;             // the captions of gross and tare
        QCheckBox *tareEveryVehicle = nullptr, *printAfterSave = nullptr;   // CheckBox1, chk_print
        QTextEdit* planNotes = nullptr;                                     // re_edit
    };
    const Controls& ui() const { return m_ui; }

    TicketFields ticket() const;
    // Writes the fields whose text differs from `t` (an unchanged field keeps its cursor).
    void show(const TicketFields& t);

    // The open ticket of a second weighing: its key (Edit41) and number (Edit42), "" for none.
    QString openKey() const;
    QString openNumber() const;
    void setOpenTicket(const QString& key, const QString& number);
    // The number the ticket gets or has (备用字段10).
    void showTicketNo(const QString& number);
    void setField(const TicketFieldTable::Field& f, const QString& text);

    // Every ticket field, the plan panel and the spare fields emptied, the goods and piece
    // weights "0", no open ticket and no plan preview (取消).
    void clear();
    // The reset for a new ticket by the keep option (the fields it names emptied or "0"), no
    // open ticket, no plan and no plan preview.
    void resetForNewTicket(const QString& keepOption);
    // The plan panel's fields emptied (the plan belongs to the ticket).
    void clearPlanPanel();
    // The plan panel's 任务号 and 计划单号 of a picked plan (the task number is the ticket's too).
    void showPlanTask(const QString& task);
    void showPlanNo(const QString& planNo);

    // The six weight fields (毛重, 皮重, 包装物重, 另扣, 净重, 结算重量) writable or not.
    void setWeightsWritable(bool writable);
    // The unit beside every weight.
    void showUnit(const QString& unit);

    // Fields that take only a number (digits, ".", Backspace, Enter) and whether `w` is one.
    const QList<QWidget*>& numericFields() const { return m_numeric; }
    bool isNumericField(const QObject* w) const;
    // A key typed into a field that takes only a number: true when it is refused (anything but
    // digits, ".", Backspace and Enter; the operator is told), false for any other event.
    bool refusesKey(const QObject* watched, const QEvent* event) const;
    bool isPlate(const QObject* w) const;

    // ---- weights, amounts and the plan preview
    // The options of the rules, as the screen read them (a typed price is the price from then on).
    WeighingCalc::Options calcOptions() const;
    WeighingCalc::PlanPreview planPreview() const;
    void keepPlanPreview(const WeighingCalc::PlanPreview& p);
    // The plan panel emptied and no plan preview (the plan belongs to the ticket).
    void resetPlan();
    // A rule's message in a box: information when it went through, a warning when it did not.
    static void showCalcResult(const WeighingCalc::Result& r);
    // Net, settlement, plan preview and amount from the fields as they are; the rule's message
    // is shown.
    void RecalcAmounts();
    // The same after a typed weight: a partly typed number recomputes nothing until it is one,
    // and nothing is said.
    void weightsTyped();
    // Typed weights, deductions, plan number, price and pieces recompute the ticket; the two
    // check boxes switch the weighing mode. Wired once, in working mode only.
    void wireEditing();

    // ---- plan and goods commands
    // The plan of task `task` (a picked 任务号) into the ticket and the plan panel, with the
    // preview of what this ticket adds to it.
    void fillFromPlan(const QString& task);
    // Enter in 计划单号: the plan's numbers written into the plan notes.
    void showPlanNotes();
    // 保存单件重量: the piece weight typed kept for the goods name (or why not, in a box).
    void storePieceWeight(DbConnection& c);

    // Text of a field (edit, combo box or memo) by its name, "" when there is none: for tests
    // and the field lists the rules give by name.
    QString fieldText(const QString& name) const;
    void setFieldText(const QString& name, const QString& text);

private:
    // The edit, combo box or memo called `name` (nullptr: none).
    QWidget* field(const QString& name) const;
    static QString textOf(const QWidget* w);
    static void setTextOf(QWidget* w, const QString& text);

    Controls m_ui;
    QWidget& m_form;
    WeighingState& m_state;
    // the ticket fields, and the plan panel's fields TicketFields mirrors
    std::vector<std::pair<QWidget*, const TicketFieldTable::Field*>> m_fields;
    std::vector<std::pair<QWidget*, QString TicketFields::*>> m_planFields;
    QList<QLineEdit*> m_weights;
    std::array<QLineEdit*, 6> m_planPanel{};  // ed_jhdh, ed_rwh, ed_jhsl, ed_ywc, ed_jwc, ed_sy
    QLineEdit *m_openKey = nullptr, *m_openNumber = nullptr;  // Edit41, Edit42
    QList<QWidget*> m_numeric;
    QList<QLabel*> m_unitLabels;
};
