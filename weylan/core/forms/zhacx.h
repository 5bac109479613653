#pragma once
#include "weylan/core/forms/conditiondialogbase.h"

// The query-condition dialog of the ticket lists: the ticket conditions of
// TConditionDialogBase, "全部记录" chosen at opening. 确定 opens the statement on the shared
// browse dataset over the current list table (CurTable, FieldNames, FieldCaptions) and keeps it
// in LastQuerySql with QueryActive "1"; 取消 changes nothing.
class Tfmzhacx : public TConditionDialogBase {
    Q_OBJECT
public:
    explicit Tfmzhacx(QWidget* parent = nullptr);

    // What the controls say over the current list table, as the statement builder takes it.
    TicketQuery query() const;
    // 确定: runs the statement and closes the dialog.
    void confirm();
    // Off: 确定 only keeps the statement (LastQuerySql, QueryActive) for a list that reads its
    // rows itself, page by page, and leaves the shared browse dataset as it is.
    void setOpensList(bool on) { m_opensList = on; }

private:
    bool m_opensList = true;
};
