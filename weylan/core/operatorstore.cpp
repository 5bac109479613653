/*
 * Reads and writes operators and their rights rows on the main database connection. Every query
 * goes through a Stmt, which builds its own Dataset on that connection, so statements issued while
 * a Transaction object is alive share it. The multi-statement writes create the Transaction first
 * and reach commit only after every statement has run. Menu and function rights share one row
 * shape, RightRow, and one set of helpers that pick table and name column through RightsTable.
 */
#include "weylan/core/operatorstore.h"

#include "platform/base/clock.h"
#include "platform/db/dataset.h"
#include "platform/db/dberror.h"
#include "platform/db/sqltext.h"
#include "weylan/core/columnwidth.h"
#include "weylan/core/menurights.h"
#include "weylan/core/unitdm.h"

QString CatalogueOperator()
{
    return QStringLiteral("0000");
}

QString InitialPassword()
{
    return QStringLiteral("205713");
}

QString AdminPassword()
{
    return QStringLiteral("Qorvu");
}

// Only surrounding blanks are removed; case and inner spaces are kept.
QString TypedPassword(const QString& typed)
{
    return typed.trimmed();
}

int OperatorNameWidth()
{
    return ColumnWidth(QStringLiteral("Operator"), QStringLiteral("OpName"), 50);
}

int StationRightsWidth()
{
    return ColumnWidth(QStringLiteral("Act"), QStringLiteral("Popedom"), 255);
}

QString ToggledRight(const QString& allowed)
{
    return allowed == QStringLiteral("√") ? QStringLiteral("×") : QStringLiteral("√");
}

namespace {
DbConnection& mainDb()
{
    // Throws DatasetError before any statement is built when the data module does not exist.
    if (!DM)
        throw DatasetError(QStringLiteral("数据模块未创建"));
    return DM->mainConnect;
}

// A private statement on the main connection (inside the caller's transaction, if any).
struct Stmt {
    Dataset d;
    // Each Stmt owns its own Dataset. Calling open or exec again on the same Stmt replaces its SQL
    // and parameters.
    Stmt() : d(&mainDb(), QStringLiteral("operatorStore")) {}
    Dataset& open(const QString& sql, const QVariantList& params = {})
    {
        d.setSql(sql);
        d.setParams(params);
        d.open();
        return d;
    }
    int exec(const QString& sql, const QVariantList& params = {})
    {
        d.setSql(sql);
        d.setParams(params);
        // Returns whatever execSql returns, which updateOwnAccount passes on as the changed-row
        // count.
        return d.execSql();
    }
};

QString tableName(RightsTable t)
{
    return t == RightsTable::Menu ? QStringLiteral("t_meun_t") : QStringLiteral("t_meun_gn_t");
}

QString nameColumn(RightsTable t)
{
    return t == RightsTable::Menu ? QStringLiteral("菜单名称") : QStringLiteral("功能名称");
}

QVector<RightRow> readRights(RightsTable t, const QString& opNo, const QString& orderBy)
{
    Stmt s;
    // The name column differs between the two tables, so it is aliased to 名称 and one reader serves
    // both. orderBy is pasted into the SQL text, and its callers pass only 代码 or 序号.
    Dataset& d = s.open(QStringLiteral("select 序号, 允许, ") + nameColumn(t) + QStringLiteral(" as 名称, 代码, 现用名称 from ")
                            + tableName(t) + QStringLiteral(" where 操作员代码=? order by ") + orderBy,
                        {opNo});
    QVector<RightRow> rows;
    for (d.first(); !d.eof(); d.next()) {
        RightRow r;
        r.order = d.fieldByName(QStringLiteral("序号")).value();
        // 允许 and 代码 are trimmed, as the comparisons against √ and menu codes need. 名称 and 现用名称
        // keep their text as stored.
        r.allowed = d.fieldByName(QStringLiteral("允许")).asString().trimmed();
        r.name = d.fieldByName(QStringLiteral("名称")).asString();
        r.code = d.fieldByName(QStringLiteral("代码")).asString().trimmed();
        r.captionInUse = d.fieldByName(QStringLiteral("现用名称")).asString();
        rows.append(r);
    }
    return rows;
}

void insertRights(Stmt& s, RightsTable t, const QString& opNo, const QVector<RightRow>& rows)
{
    const QString sql = QStringLiteral("insert into ") + tableName(t) + QStringLiteral("(序号,允许,") + nameColumn(t)
        + QStringLiteral(",代码,操作员代码,现用名称) values(?,?,?,?,?,?)");
    for (const RightRow& r : rows) {
        // A missing order is bound as a null of integer type rather than as an invalid QVariant.
        const QVariant order = r.order.isNull() ? QVariant(QMetaType(QMetaType::Int)) : r.order;
        s.exec(sql, {order, r.allowed, r.name, r.code, opNo, r.captionInUse});
    }
}

// Removes every rights row of an operator number: menu, function and per-station rights.
void deleteAllRights(Stmt& s, const QString& opNo)
{
    s.exec(QStringLiteral("delete from t_meun_t where 操作员代码=?"), {opNo});
    s.exec(QStringLiteral("delete from t_meun_gn_t where 操作员代码=?"), {opNo});
    // Station rights in Act are keyed by OpNo, not by 操作员代码.
    s.exec(QStringLiteral("delete from Act where OpNo=?"), {opNo});
}

void updateRights(Stmt& s, RightsTable t, const QString& opNo, const QVector<RightRow>& rows)
{
    // Only existing rows change. A row whose code is not yet in the table updates nothing and is
    // not added.
    const QString sql = QStringLiteral("update ") + tableName(t) + QStringLiteral(" set 允许=? where 操作员代码=? and 代码=?");
    for (const RightRow& r : rows)
        s.exec(sql, {r.allowed, opNo, r.code});
}
}

QVector<MyStruct> OperatorStore::operators()
{
    Stmt s;
    Dataset& d = s.open(QStringLiteral("select OpNo, OpName, OpPwd from Operator order by OpNo"));
    QVector<MyStruct> ops;
    for (d.first(); !d.eof(); d.next())
        ops.append({d.fieldByName(QStringLiteral("OpNo")).asString(), d.fieldByName(QStringLiteral("OpName")).asString(),
                    d.fieldByName(QStringLiteral("OpPwd")).asString()});
    return ops;
}

QStringList OperatorStore::operatorCodes()
{
    Stmt s;
    // distinct lists each code once, even if the table holds it more than once.
    Dataset& d = s.open(QStringLiteral("select distinct OpNo from Operator order by OpNo"));
    QStringList codes;
    for (d.first(); !d.eof(); d.next())
        codes.append(d.fieldByName(QStringLiteral("OpNo")).asString());
    return codes;
}

std::optional<MyStruct> OperatorStore::find(const QString& opNo)
{
    Stmt s;
    Dataset& d = s.open(QStringLiteral("select OpNo, OpName, OpPwd from Operator where OpNo=?"), {opNo});
    // Only the first matching row is returned.
    if (d.isEmpty())
        return std::nullopt;
    return MyStruct{d.fieldByName(QStringLiteral("OpNo")).asString(), d.fieldByName(QStringLiteral("OpName")).asString(),
                    d.fieldByName(QStringLiteral("OpPwd")).asString()};
}

QVector<RightRow> OperatorStore::rights(RightsTable t, const QString& opNo)
{
    return readRights(t, opNo, t == RightsTable::Menu ? QStringLiteral("代码") : QStringLiteral("序号"));
}

QVector<RightRow> OperatorStore::catalogue(RightsTable t)
{
    return readRights(t, CatalogueOperator(), QStringLiteral("序号"));
}

QStringList OperatorStore::allowedMenuCodes(const QString& opNo)
{
    Stmt s;
    Dataset& d = s.open(QStringLiteral("select 代码 from t_meun_t where 允许=? and 操作员代码=? order by 序号"),
                        {QStringLiteral("√"), opNo});
    QStringList codes;
    for (d.first(); !d.eof(); d.next())
        codes.append(d.fieldByName(QStringLiteral("代码")).asString().trimmed());
    return codes;
}

QString OperatorStore::insertOperator(const QString& name, const QString& storedPwd, const QVector<RightRow>& menu,
                                      const QVector<RightRow>& functions)
{
    Transaction tx(mainDb());
    Stmt s;
    // The maximum is taken over the OpNo text. Numbers written by NextOperatorNumber are
    // zero-padded to four digits, so for them the text maximum is the numeric one.
    Dataset& d = s.open(QStringLiteral("select max(OpNo) as maxNo from Operator"));
    // When no row comes back, a default Field is passed, and its null state and text decide the
    // number.
    const Field maxNo = d.isEmpty() ? Field() : d.fieldByName(QStringLiteral("maxNo"));
    const QString number = NextOperatorNumber(maxNo.asString(), maxNo.isNull());
    // An unusable maximum throws before anything is written.
    if (number.isEmpty())
        throw OperatorNumberError();
    s.exec(QStringLiteral("insert into Operator(OpNo,OpName,OpPwd,CreateTime) values(?,?,?,?)"),
           {number, name, storedPwd, Clock::dateText()});
    // a number freed by a deletion comes back: rows an older program left for it are not his
    deleteAllRights(s, number);
    insertRights(s, RightsTable::Menu, number, menu);
    insertRights(s, RightsTable::Function, number, functions);
    tx.commit();
    return number;
}

void OperatorStore::updateOperator(const QString& opNo, const QString& name, const QString& storedPwd,
                                   const QVector<RightRow>& menu, const QVector<RightRow>& functions)
{
    Transaction tx(mainDb());
    Stmt s;
    // Name and password are rewritten even when unchanged. Rights rows are only updated here,
    // never inserted or deleted.
    s.exec(QStringLiteral("update Operator set OpName=?, OpPwd=? where OpNo=?"), {name, storedPwd, opNo});
    updateRights(s, RightsTable::Menu, opNo, menu);
    updateRights(s, RightsTable::Function, opNo, functions);
    tx.commit();
}

void OperatorStore::deleteOperator(const QString& opNo)
{
    // The Operator row and all three kinds of rights rows are deleted under one transaction, and
    // commit follows the last delete.
    Transaction tx(mainDb());
    Stmt s;
    s.exec(QStringLiteral("delete from Operator where OpNo=?"), {opNo});
    deleteAllRights(s, opNo);
    tx.commit();
}

int OperatorStore::updateOwnAccount(const QString& opNo, const QString& name, const QString& storedPwd)
{
    // This is a single statement, so no transaction is opened.
    Stmt s;
    return s.exec(QStringLiteral("update Operator set OpName=?, OpPwd=? where OpNo=?"), {name, storedPwd, opNo});
}

void OperatorStore::saveStationRights(const QString& opNo, const QString& softNo, const QString& roleNo,
                                      const QString& popedom)
{
    bool ok = false;
    // The station number is bound as an integer. Text that is not an integer throws before the
    // transaction starts.
    const qlonglong soft = softNo.trimmed().toLongLong(&ok);
    if (!ok)
        throw DatasetError(QStringLiteral("工作系统编号无效：") + softNo);
    Transaction tx(mainDb());
    Stmt s;
    Dataset& d = s.open(QStringLiteral("select OpNo from Act where OpNo=? and SoftNo=?"), {opNo, soft});
    // Insert or update is chosen by whether the row for this operator and station already exists.
    if (d.isEmpty())
        s.exec(QStringLiteral("insert into Act(OpNo,SoftNo,RoleNo,Popedom) values(?,?,?,?)"), {opNo, soft, roleNo, popedom});
    else
        s.exec(QStringLiteral("update Act set RoleNo=?, Popedom=? where OpNo=? and SoftNo=?"), {roleNo, popedom, opNo, soft});
    tx.commit();
}

void OperatorStore::deleteStationRights(const QString& opNo, const QString& softNo)
{
    bool ok = false;
    const qlonglong soft = softNo.trimmed().toLongLong(&ok);
    if (!ok)
        throw DatasetError(QStringLiteral("工作系统编号无效：") + softNo);
    // This is a single delete with no transaction; a missing row deletes nothing.
    Stmt s;
    s.exec(QStringLiteral("delete from Act where OpNo=? and SoftNo=?"), {opNo, soft});
}
