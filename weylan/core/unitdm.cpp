/*
 * Holds the program's two database connections and the named datasets that the screens share.
 * Every dataset runs on the main connection except LocQryExec, which runs on the hand-off
 * connection. Teardown closes every dataset before either connection. GetScalar runs one query on
 * a given dataset and leaves that dataset closed again.
 */
#include "weylan/core/unitdm.h"

// Stays null until start-up assigns the module.
TDM* DM = nullptr;

TDM::TDM()
    : mainConnect(QStringLiteral("mainConnect")),
      LocConnect(QStringLiteral("LocConnect")),
      qryOpenDs(&mainConnect, QStringLiteral("qryOpenDs")),
      qryOpen(&mainConnect, QStringLiteral("qryOpen")),
      qryExec(&mainConnect, QStringLiteral("qryExec")),
      LocQryExec(&LocConnect, QStringLiteral("LocQryExec")),
      adqRead(&mainConnect, QStringLiteral("adqRead")),
      adqedit(&mainConnect, QStringLiteral("adqedit")),
      adqbrush(&mainConnect, QStringLiteral("adqbrush")),
      adqbrush1(&mainConnect, QStringLiteral("adqbrush1")),
      adqreport(&mainConnect, QStringLiteral("adqreport")),
      ADOQuery_cx(&mainConnect, QStringLiteral("ADOQuery_cx")),
      ADODataSet_pub(&mainConnect, QStringLiteral("ADODataSet_pub")),
      ADODataSet_BBGL(&mainConnect, QStringLiteral("ADODataSet_BBGL")),
      ADO_BBZL(&mainConnect, QStringLiteral("ADO_BBZL")),
      adcx(&mainConnect, QStringLiteral("adcx"))
{
    ADODataSet_BBGL.setSql(QStringLiteral("SELECT * FROM JL_BBGL"));
    ADO_BBZL.setSql(QStringLiteral("SELECT * FROM JL_BBLX order by id"));
}

TDM::~TDM()
{
    // The datasets are closed first so that no open dataset outlives its connection.
    for (Dataset* d : {&qryOpenDs, &qryOpen, &qryExec, &LocQryExec, &adqRead, &adqedit, &adqbrush,
                       &adqbrush1, &adqreport, &ADOQuery_cx, &ADODataSet_pub, &ADODataSet_BBGL,
                       &ADO_BBZL, &adcx})
        d->close();
    LocConnect.close();
    mainConnect.close();
}

QString TDM::GetScalar(Dataset& d, const QString& sql, const QVariantList& params)
{
    // Closing first means a dataset left open by an earlier query takes the new SQL and
    // parameters.
    d.close();
    d.setSql(sql);
    d.setParams(params);
    // If open throws, the closing call below is skipped and `d` may stay open.
    d.open();
    QString result;
    if (!d.isEmpty())
        result = d.field(0).asString();
    d.close();
    return result;
}
