#pragma once
#include "weylan/core/ticketquery.h"

#include <QDialog>
#include <QList>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimeEdit;
class QWidget;

// The ticket conditions shared by the query-condition dialog and the report condition dialog:
// two weighing-time ranges, a ticket-number range, fourteen field conditions joined by 且/或
// (captions and visibility from the DICT_CZJL rows of dict_sz, lists from the master tables,
// "---" pickers) and the finished state. What 确定 does with them is the dialog's own.
class TConditionDialogBase : public QDialog {
    Q_OBJECT
public:
    // One condition row: label button (switches the input), join button (且/或), the input
    // (a drop-down list, or the ticket-number edit in the last row), and the picker button.
    struct ConditionRow {
        QString column;
        bool cutAtSlash = false;
        QPushButton* label = nullptr;
        QPushButton* join = nullptr;
        QComboBox* list = nullptr;
        QLineEdit* edit = nullptr;
        QWidget* input = nullptr; // list or edit
        QPushButton* picker = nullptr;
        QString text() const;
    };
    const QList<ConditionRow>& rows() const { return m_rows; }
    void setRowText(int row, const QString& text);

    // 称重时间1 and 称重时间2
    QDateEdit *dtpDateFr, *dtpDatestop, *dtpDateFr2, *dtpDatestop2;
    QTimeEdit *dtptimeFr, *dtptimestop, *dtptimeFr2, *dtptimestop2;
    QPushButton *SpeedButton30, *SpeedButton31, *SpeedButton33, *SpeedButton34;
    QLineEdit *edt_qzdh, *edt_zzdh;
    QPushButton *sp_qzdh, *sp_zzdh;
    QRadioButton *spt_wc, *spt_mwc, *spt_qbjl;
    QPushButton* BitBtn2; // 确定: connected by the dialog
    QPushButton* BitBtn1; // 取消

    // What the controls say: ranges, rows and finished state (no table, no select list).
    TicketQuery conditions() const;
    // The "---" button of a row: the lookup picker for the row's table.
    void pick(int row);

protected:
    // `finishedAtOpening`: the 记录范围 choice the dialog opens with.
    TConditionDialogBase(QWidget* parent, const char* formName, TicketQuery::Finished finishedAtOpening);

private:
    void buildRows();
    void FillConditionLists();
    QString TicketColumnCaption(const QString& column) const;
    bool TicketColumnShown(const QString& column) const;
    void layOut();
    QList<ConditionRow> m_rows;
};
