#pragma once
#include "weylan/records/reportdefinition.h"

#include <QDialog>
#include <QMap>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

// The report-definition form: the operator names a report, ticks the ticket columns it shows
// and chooses a detail list or a summary; 确定 builds the statement and stores the definition
// (the form stays open for further changes), 取消 closes it. A stored definition opens with its
// columns ticked as stored.
class TF_BBSJ : public QDialog {
    Q_OBJECT
public:
    explicit TF_BBSJ(const ReportDefinition& definition, QWidget* parent = nullptr);

    QLineEdit* DBEdit2;       // 报表名称
    QPlainTextEdit* DBMemo1;  // 简要说明
    QLineEdit* DBEdit4;       // 字段名称
    QLineEdit* DBEdit1;       // 报表模板路径
    QLineEdit* DBEdit3;       // type number (hidden)
    QPlainTextEdit* DBMemo2;  // statement (hidden)
    QCheckBox* chk_cs;        // 记录数
    QRadioButton* rdb_hz;     // summary
    QRadioButton* rdb_mx;     // detail
    QPushButton* SpeedButton1; // 确  定
    QPushButton* SpeedButton2; // 取  消
    // The box of a ticket column.
    QCheckBox* fieldBox(const QString& column) const { return m_boxes.value(column); }

    // The choice as the controls show it now.
    ReportChoice choice() const;
    // 确定: false (with a message) when the name or the choice is refused.
    bool BuildReportSql();
    bool save();
    const ReportDefinition& definition() const { return m_def; }

private:
    void display(const ReportDefinition& d);

    ReportDefinition m_def;
    QMap<QString, QCheckBox*> m_boxes;
};
