#pragma once
#include <QDialog>
#include <QList>

class QAbstractButton;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimeEdit;
class QWidget;
struct TicketQuery;

// The query-condition dialog of the ticket lists: two weighing-time ranges, a ticket-number
// range, fourteen field conditions joined by 且/或 and the finished state. 确定 opens the
// statement on the shared browse dataset over the current list table (CurTable, FieldNames,
// FieldCaptions) and keeps it in LastQuerySql with QueryActive "1"; 取消 changes nothing.
class Tfmzhacx : public QDialog {
    Q_OBJECT
public:
    explicit Tfmzhacx(QWidget* parent = nullptr);

    // One condition row: label button (switches the input), join button (且/或), the input
    // (a drop-down list, or the ticket-number edit in the last row), and the picker button.
    struct ConditionRow {
        QString column;
        bool cutAtSlash = false;
        QPushButton* label = nullptr;
        QPushButton* join = nullptr;
        QComboBox* list = nullptr;
        QLineEdit* edit = nullptr;
        QPushButton* picker = nullptr;
        QWidget* input() const;
        QString text() const;
    };
    const QList<ConditionRow>& rows() const { return m_rows; }

    QDateEdit *dtpDateFr, *dtpDatestop, *dtpDateFr2, *dtpDatestop2;
    QTimeEdit *dtptimeFr, *dtptimestop, *dtptimeFr2, *dtptimestop2;
    QPushButton *SpeedButton30, *SpeedButton31, *SpeedButton33, *SpeedButton34;
    QLineEdit *edt_qzdh, *edt_zzdh;
    QPushButton *sp_qzdh, *sp_zzdh;
    QRadioButton *spt_wc, *spt_mwc, *spt_qbjl;
    QPushButton* BitBtn2; // 确定
    QPushButton* BitBtn1; // 取消

    // What the controls say, as the statement builder takes it.
    TicketQuery query() const;
    // 确定: runs the statement and closes the dialog.
    void confirm();
    // Off: 确定 only keeps the statement (LastQuerySql, QueryActive) for a list that reads its
    // rows itself, page by page, and leaves the shared browse dataset as it is.
    void setOpensList(bool on) { m_opensList = on; }
    // The "---" button of a row: the lookup picker for the row's table.
    void pick(int row);

private:
    void buildRows();
    void FillConditionLists();
    QString TicketColumnCaption(const QString& column) const;
    bool TicketColumnShown(const QString& column) const;
    QList<ConditionRow> m_rows;
    bool m_opensList = true;
};
