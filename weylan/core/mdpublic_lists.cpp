#include "platform/db/dataset.h"
#include "weylan/core/mdpublic.h"
#include "weylan/core/unitdm.h"

namespace {
// A caption as a quoted column alias, so a caption with a blank or a reserved word still works.
QString alias(const QString& caption)
{
    QString c = caption;
    c.replace('"', QStringLiteral("\"\""));
    return '"' + c + '"';
}

void openSwallowing(Dataset& q, const QString& sql)
{
    try {
        OpenQuery(q, sql);
    } catch (...) {
        q.close();
    }
}
}

bool LoadFieldCaptions(const QString& table)
{
    FieldNames.clear();
    FieldCaptions.clear();
    if (OpenQuery(DM->adqRead, QStringLiteral("select jdywmc,jdzwmc,xh from dict_sz  where bz=? and bm=? order by xh"),
                  {QStringLiteral("√"), table}))
        return true;
    for (DM->adqRead.first(); !DM->adqRead.eof(); DM->adqRead.next()) {
        FieldNames.append(DM->adqRead.fieldByName(QStringLiteral("jdywmc")).asString().trimmed());
        FieldCaptions.append(DM->adqRead.fieldByName(QStringLiteral("jdzwmc")).asString().trimmed());
    }
    return true;
}

QString CaptionedSelectList()
{
    QStringList items;
    for (int i = 0; i < FieldNames.size() && i < FieldCaptions.size(); ++i)
        items.append(FieldNames[i] + QStringLiteral(" as ") + alias(FieldCaptions[i]));
    return items.join(',');
}

void OpenCaptionedTable(Dataset& q)
{
    openSwallowing(q, QStringLiteral("select ") + CaptionedSelectList() + QStringLiteral(" from ") + CurTable
                          + QStringLiteral(" order by ") + CurOrderField + CurOrderSuffix);
}

void OpenCaptionedTableWhere(Dataset& q)
{
    openSwallowing(q, QStringLiteral("select ") + CaptionedSelectList() + QStringLiteral(" from ") + CurTable
                          + QStringLiteral(" ") + CurWhere + QStringLiteral(" order by ") + CurOrderField + CurOrderSuffix);
}

bool KeyExists(const QString& value)
{
    try {
        if (OpenQuery(DM->adqRead, QStringLiteral("select * from ") + CurTable + QStringLiteral("  where ")
                                       + CurOrderField + QStringLiteral("=?"),
                      {value}))
            return false;
        return DM->adqRead.recordCount() > 0;
    } catch (...) {
        return false;
    }
}

void TranslatePickerColumns()
{
    for (QString* v : {&PickCodeField, &PickNameField, &PickMnemonicField}) {
        try {
            if (OpenQuery(DM->adqRead, QStringLiteral("select jdzwmc from dict_sz where jdywmc=? and  bm=? "),
                          {*v, PickTable}))
                return;
            if (!DM->adqRead.isEmpty())
                *v = DM->adqRead.fieldByName(QStringLiteral("jdzwmc")).asString().trimmed();
        } catch (...) {
            return;
        }
    }
}
