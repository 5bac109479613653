#pragma once
#include "weylan/core/ticketquery.h"

#include <QDialog>
#include <QVector>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimeEdit;
class QToolButton;
class QWidget;

// The report condition dialog: the ticket conditions of the query-condition dialog (time
// ranges, ticket-number range, fourteen rows joined by 且/或, finished state, "完成" chosen at
// opening), spliced into the statement of the report being run (ReportSql); 确定 opens the
// result on ADOQuery_cx and shows the report (ReportTemplateFile) over it, then closes.
class Tfmzhacx_fz : public QDialog {
    Q_OBJECT
public:
    explicit Tfmzhacx_fz(QWidget* parent = nullptr);

    // 称重时间1 and 称重时间2
    QDateEdit *dtpDateFr, *dtpDatestop, *dtpDateFr2, *dtpDatestop2;
    QTimeEdit *dtptimeFr, *dtptimestop, *dtptimeFr2, *dtptimestop2;
    QToolButton *SpeedButton30, *SpeedButton31, *SpeedButton33, *SpeedButton34;
    QLineEdit *edt_qzdh, *edt_zzdh;
    QToolButton *sp_qzdh, *sp_zzdh;
    QRadioButton *spt_wc, *spt_mwc, *spt_qbjl;
    QPushButton *BitBtn2, *BitBtn1; // 确定, 取消

    struct Row {
        QToolButton* label = nullptr;   // switches the input on and off
        QToolButton* join = nullptr;    // 且 / 或
        QWidget* input = nullptr;       // editable list, or the edit of the ticket-number row
        QToolButton* picker = nullptr;  // "---" (none on some rows)
    };
    const QVector<Row>& rows() const { return m_rows; }
    void setRowText(int row, const QString& text);

    // What the controls say now, and the statement they give with ReportSql.
    TicketQuery conditions() const;
    QString statement() const;
    // 确定: runs the statement and shows the report; the dialog closes when it was shown.
    void run();
    void pick(int row);

private:
    void addRow(int index, class QGridLayout* grid);
    QString rowText(int row) const;

    QVector<Row> m_rows;
    int m_shownRows = 0;
};
