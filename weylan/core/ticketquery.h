#pragma once
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// What the operator set in the query-condition dialog, and the statement it gives. The
// statement stays text (it is kept in LastQuerySql and run again), so every typed value is
// quoted by the one quoting helper.
struct TicketQuery {
    QString table;
    QStringList names;    // shown columns
    QStringList captions; // their captions
    bool range1 = true;   // 称重时间1 from/to
    QDateTime from1, to1;
    bool range2 = false;  // 称重时间2 from/to
    QDateTime from2, to2;
    bool startOn = false; // start ticket number
    QString start;
    bool endOn = false;   // end ticket number
    QString end;
    struct Row {
        QString column;
        bool visible = true;
        bool on = false;
        QString text;
        bool orJoin = false; // the join button reads "或"
    };
    QList<Row> rows;      // in the order they join the statement
    enum class Finished { Done, NotDone, All } finished = Finished::All;
};

// The statement: the select list with captions, the time ranges, the ticket-number range (or,
// without either, every ticket that has a number), the row terms left to right, the finished
// state.
QString BuildTicketQuery(const TicketQuery& q);
// The condition alone (what follows " where "): the report condition dialog splices it into a
// report's own statement.
QString TicketQueryConditions(const TicketQuery& q);

// The time column whose range bounds every row of the statement ("称重时间1" or "称重时间2"), so
// its list may be paged by (time, 流水号) on the time's index; empty when no range bounds every
// row (no range, or a row joined with "或" that lets rows outside the range in).
QString TicketQueryPagingColumn(const TicketQuery& q);

// The condition rows of the dialog, in order: column compared, and whether a picked value is
// cut at the first "/".
struct TicketQueryRowSpec {
    const char* column;
    bool cutAtSlash;
};
const QList<TicketQueryRowSpec>& TicketQueryRows();
