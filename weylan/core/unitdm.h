#pragma once
#include "platform/db/dataset.h"
#include "platform/db/dbconnection.h"

// The data module: both connections and the shared datasets every screen uses in place.
// A screen's query on a shared dataset replaces whatever it held before.
class TDM {
public:
    TDM();
    ~TDM();
    TDM(const TDM&) = delete;
    TDM& operator=(const TDM&) = delete;

    DbConnection mainConnect;   // the main database
    DbConnection LocConnect;    // the hand-off database

    Dataset qryOpenDs;        // browse dataset of every list screen
    Dataset qryOpen;          // behind SelectInfo
    Dataset qryExec;          // behind ExecSQLStr
    Dataset LocQryExec;       // behind LocExecSQLStr
    Dataset adqRead;          // look-ups of single rows and options
    Dataset adqedit;          // updates and inserts
    Dataset adqbrush;         // row reloads of list screens
    Dataset adqbrush1;        // ticket pictures
    Dataset adqreport;        // report, ticket-save, ticket-print and photo-import queries
    Dataset ADOQuery_cx;      // report manager and report condition dialog
    Dataset ADODataSet_pub;   // target of GetScalar
    Dataset ADODataSet_BBGL;  // report definitions
    Dataset ADO_BBZL;         // report types
    Dataset adcx;             // the report condition dialog's form

    // First field of the first row of `sql` run on `d` as text ("" when no row). `d` is closed
    // again afterwards. Errors are not caught.
    QString GetScalar(Dataset& d, const QString& sql, const QVariantList& params = {});
};

// The one data module of the program (created first at start-up, lives until exit).
extern TDM* DM;
