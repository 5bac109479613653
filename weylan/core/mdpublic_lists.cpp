#include "platform/base/msg.h"
#include "platform/db/dataset.h"
#include "platform/db/dberror.h"
#include "platform/db/sqltext.h"
#include "weylan/core/listfind.h"
#include "weylan/core/mdpublic.h"
#include "weylan/core/unitdm.h"

#include <QHash>
#include <algorithm>
#include <numeric>
#include <QSqlRecord>

namespace {
// The columns of `table` on the main connection: lower-case name -> the table's own spelling.
// Asked of the database once per connection and table; a table not found is asked again.
QHash<QString, QString> tableColumns(const QString& table)
{
    static QHash<QString, QHash<QString, QString>> cache;
    const QString key = DM->mainConnect.name() + QChar(0x1f) + DM->mainConnect.target() + QChar(0x1f)
        + table.trimmed().toLower();
    const auto it = cache.constFind(key);
    if (it != cache.constEnd())
        return *it;
    QHash<QString, QString> columns;
    if (DM->mainConnect.configured()) {
        // the server keeps unquoted names in lower case; asked under the connection's watch
        QSqlRecord r = DM->mainConnect.record(table.trimmed());
        if (r.isEmpty())
            r = DM->mainConnect.record(table.trimmed().toLower());
        for (int i = 0; i < r.count(); ++i)
            columns.insert(r.fieldName(i).toLower(), r.fieldName(i));
    }
    if (!columns.isEmpty())
        cache.insert(key, columns);
    return columns;
}

// Opens a list; a list that cannot be opened stays closed, and the operator and the error log
// are told why (a failure of the dataset layer is shown by OpenQuery itself).
void openList(Dataset& q, const QString& sql, const QString& routine)
{
    try {
        if (!QueryOpened(q, sql))
            WriteErrorLog(std::nullopt, routine, QStringLiteral("列表未能打开：") + sql);
    } catch (const DbError& e) {
        q.close();
        ListOpenFailed(e.userMessage(), routine, sql);
    } catch (const std::exception& e) {
        q.close();
        ListOpenFailed(QString::fromUtf8(e.what()), routine, sql);
    }
}
}

void ListOpenFailed(const QString& message, const QString& routine, const QString& sql)
{
    WriteErrorLog(message, routine, QStringLiteral("列表未能打开：") + sql);
    Msg::box(Msg::applicationTitle(), QStringLiteral("列表“%1”未能打开：\n").arg(CurTable.trimmed()) + message, Msg::Ok,
             Msg::Icon::Error);
}

bool LoadFieldCaptions(const QString& table)
{
    FieldNames.clear();
    FieldCaptions.clear();
    // the dictionary names a table in any case; places are ordered as numbers (a table may show
    // 70 columns: "9" before "10")
    if (!QueryOpened(DM->adqRead, QStringLiteral("select jdywmc,jdzwmc,xh from dict_sz  where bz=? and lower(bm)=lower(?)"),
                  {QStringLiteral("√"), table}))
        return true;
    QVector<int> order(DM->adqRead.recordCount());
    std::iota(order.begin(), order.end(), 0);
    const int xh = DM->adqRead.fieldIndex(QStringLiteral("xh"));
    std::stable_sort(order.begin(), order.end(), [xh](int a, int b) {
        return ColumnOrder::placeBefore(DM->adqRead.value(a, xh).toString(), DM->adqRead.value(b, xh).toString());
    });
    // a name enters the list only as a column of the table: the dictionary is data, and a row
    // holding anything else (an expression, a sub-select) is left out and logged
    const QHash<QString, QString> columns = tableColumns(table);
    for (const int row : order) {
        DM->adqRead.moveTo(row);
        const QString name = DM->adqRead.fieldByName(QStringLiteral("jdywmc")).asString().trimmed();
        const QString column = columns.value(name.toLower());
        if (column.isEmpty()) {
            WriteErrorLog(std::nullopt, QStringLiteral("mdPublic=>LoadFieldCaptions"),
                          QStringLiteral("字段字典 dict_sz 中表 ") + table + QStringLiteral(" 的字段名不是该表的列，已略过：")
                              + name);
            continue;
        }
        // a blank caption would be an empty column name, which a server refuses: the column
        // shows under its own name
        const QString caption = DM->adqRead.fieldByName(QStringLiteral("jdzwmc")).asString().trimmed();
        FieldNames.append(column);
        FieldCaptions.append(caption.isEmpty() ? column : caption);
    }
    return true;
}

QString CaptionedSelectList()
{
    QStringList items;
    for (int i = 0; i < FieldNames.size() && i < FieldCaptions.size(); ++i)
        items.append(SqlText::identifier(FieldNames[i]) + QStringLiteral(" as ") + SqlText::identifier(FieldCaptions[i]));
    return items.join(',');
}

void OpenCaptionedTable(Dataset& q)
{
    openList(q, QStringLiteral("select ") + CaptionedSelectList() + QStringLiteral(" from ") + CurTable
                    + QStringLiteral(" order by ") + CurOrderField + CurOrderSuffix,
             QStringLiteral("mdPublic=>OpenCaptionedTable"));
}

void OpenCaptionedTableWhere(Dataset& q)
{
    openList(q, QStringLiteral("select ") + CaptionedSelectList() + QStringLiteral(" from ") + CurTable
                    + QStringLiteral(" ") + CurWhere + QStringLiteral(" order by ") + CurOrderField + CurOrderSuffix,
             QStringLiteral("mdPublic=>OpenCaptionedTableWhere"));
}

bool KeyExists(const QString& value)
{
    try {
        if (!QueryOpened(DM->adqRead, QStringLiteral("select * from ") + CurTable + QStringLiteral("  where ")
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
            if (!QueryOpened(DM->adqRead, QStringLiteral("select jdzwmc from dict_sz where jdywmc=? and  bm=? "),
                          {*v, PickTable}))
                return;
            if (!DM->adqRead.isEmpty())
                *v = DM->adqRead.fieldByName(QStringLiteral("jdzwmc")).asString().trimmed();
        } catch (...) {
            return;
        }
    }
}
