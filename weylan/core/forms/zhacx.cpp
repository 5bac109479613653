#include "weylan/core/forms/zhacx.h"

#include "platform/base/msg.h"
#include "platform/db/dataset.h"
#include "platform/db/dberror.h"
#include "weylan/core/mdpublic.h"
#include "weylan/core/ticketquery.h"
#include "weylan/core/unitdm.h"

#include <QPushButton>

Tfmzhacx::Tfmzhacx(QWidget* parent)
    : TConditionDialogBase(parent, "fmzhacx", TicketQuery::Finished::All)
{
    connect(BitBtn2, &QPushButton::clicked, this, [this] { Msg::guard([this] { confirm(); }); });
}

TicketQuery Tfmzhacx::query() const
{
    TicketQuery q = conditions();
    q.table = CurTable;
    q.names = FieldNames;
    q.captions = FieldCaptions;
    return q;
}

void Tfmzhacx::confirm()
{
    const QString sql = BuildTicketQuery(query());
    if (m_opensList) {
        try {
            // a failure of the dataset layer was shown by the routine
            static_cast<void>(QueryOpened(DM->qryOpenDs, sql));
        } catch (const DbError& e) {
            // the refused statement leaves an empty list; the statement is kept all the same
            DM->qryOpenDs.close();
            Msg::showError(e.message());
        }
    }
    LastQuerySql = sql;
    QueryActive = QStringLiteral("1");
    accept();
}
