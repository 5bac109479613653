/*
 * Shared database and logging routines over the DM data module. ExecSQLStr, LocExecSQLStr and
 * SelectInfo catch every std::exception. They write it to ErrorLog.txt through WriteErrorLog, with
 * the statement and its values, and report the failure only through their result; password values
 * are withheld by statementWithValues. OpenQuery and ExecQuery instead catch only DatasetError,
 * show it, and return true on failure. g_terminated holds the end request that
 * ApplicationTerminated reports.
 */
#include "weylan/core/mdpublic.h"

#include "platform/base/apppaths.h"
#include "platform/base/clock.h"
#include "platform/db/dberror.h"
#include "platform/db/sqltext.h"
#include "platform/base/msg.h"
#include "platform/base/numtext.h"
#include "weylan/core/unitdm.h"

#include <QCoreApplication>
#include <QFile>
#include <QTimer>

namespace {
bool g_terminated = false;

QString messageOf(const std::exception& e)
{
    // A DbError gives its own message(); any other exception gives what() read as UTF-8.
    if (auto db = dynamic_cast<const DbError*>(&e))
        return db->message();
    return QString::fromUtf8(e.what());
}
}

bool ConnectDB(const QString& connectionString)
{
    if (!DM)
        return false;
    try {
        // An already connected connection is kept, and the new connection string is then ignored.
        if (!DM->mainConnect.connected()) {
            DM->mainConnect.setConnectionString(connectionString);
            DM->mainConnect.open();
        }
        return true;
    } catch (const std::exception& e) {
        WriteErrorLog(messageOf(e), QStringLiteral("mdPublic=>ConnectDB"), QStringLiteral("无法连接服务器"));
        return false;
    }
}

namespace {
// One bound value as the error log shows it: text quoted (quotes doubled, line breaks written
// as \r and \n so the block keeps its lines), numbers bare, NULL, bytes by their size.
QString valueText(const QVariant& v)
{
    if (v.isNull())
        return QStringLiteral("NULL");
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return NumText::shortest(v.toDouble());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return v.toString();
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::QByteArray:
        return QStringLiteral("<%1 bytes>").arg(v.toByteArray().size());
    default:
        break;
    }
    QString t = v.toString();
    // Backslashes are doubled first, so the \r and \n written next are not doubled themselves: a
    // line break becomes the two characters \n.
    t.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    t.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
    t.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    // Single quotes are doubled inside the quoted text: O'Neil is written as 'O''Neil'.
    t.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + t + QLatin1Char('\'');
}

// The statement of a failed call with the values bound to it: "sql  [values: 'a', 12]".
// A value bound to a password column is never written; when the statement may touch a password
// (it names a password column or a table that has one), every value whose column cannot be told
// is left out as well.
QString statementWithValues(const DbConnection* c, const QString& sql, const QVariantList& params)
{
    if (params.isEmpty())
        return sql;
    const QStringList columns = SqlText::boundColumns(sql);
    // With no connection, the statement is treated as touching secrets, so every value whose
    // column is unknown is withheld.
    const bool password = !c || c->touchesSecrets(sql);
    QStringList shown;
    for (int i = 0; i < params.size(); ++i) {
        // columns.value(i) is empty past the end of the found columns, so such values count as
        // having an unknown column.
        const QString column = columns.value(i);
        if (SqlText::isPasswordColumn(column) || (password && column.isEmpty()))
            shown << QStringLiteral("<不记录>");
        else
            shown << valueText(params[i]);
    }
    return sql + QStringLiteral("  [values: ") + shown.join(QStringLiteral(", ")) + QLatin1Char(']');
}

bool execOn(Dataset& d, const QString& sql, const QVariantList& params, const QString& label, const QString& analysis)
{
    try {
        d.close();
        d.setSql(QString());
        d.setSql(sql);
        d.setParams(params);
        d.execSql();
        return true;
    } catch (const std::exception& e) {
        // the data layer leaves out the values a refusal quotes where they may hold a password
        WriteErrorLog(messageOf(e), label, analysis + statementWithValues(d.connection(), sql, params));
        return false;
    }
}
}

bool ExecSQLStr(const QString& sql, const QVariantList& params)
{
    if (!DM)
        return false;
    return execOn(DM->qryExec, sql, params, QStringLiteral("mdPublic=>ExecSQLStr"),
                  QStringLiteral("公用执行非SELECT类SQL语句函数执行异常"));
}

bool LocExecSQLStr(const QString& sql, const QVariantList& params)
{
    if (!DM)
        return false;
    return execOn(DM->LocQryExec, sql, params, QStringLiteral("mdPublic=>LocExecSQLStr"),
                  QStringLiteral("公用执行Access非SELECT类SQL语句函数执行异常"));
}

Dataset* SelectInfo(const QString& sql, const QVariantList& params)
{
    if (!DM)
        return nullptr;
    try {
        // Each call reuses the one qryOpen dataset, so the rows a previous call returned are
        // closed here; a caller must finish reading them before the next SelectInfo.
        DM->qryOpen.close();
        DM->qryOpen.setSql(sql);
        DM->qryOpen.setParams(params);
        DM->qryOpen.open();
        return &DM->qryOpen;
    } catch (const std::exception& e) {
        WriteErrorLog(messageOf(e), QStringLiteral("mdPublic=>SelectInfo"),
                      QStringLiteral("公用选择查询函数执行异常：") + statementWithValues(&DM->mainConnect, sql, params));
        return nullptr;
    }
}

namespace {
bool runOn(Dataset& q, const QString& sql, const QVariantList& params, bool select)
{
    try {
        q.close();
        q.setSql(sql);
        q.setParams(params);
        if (select)
            q.open();
        else
            q.execSql();
        // The result is inverted: false means the statement ran.
        return false;
    } catch (const DatasetError& e) {
        q.close();
        Msg::showMessage(e.message());
        return true;
    }
}
}

bool OpenQuery(Dataset& q, const QString& sql, const QVariantList& params)
{
    return runOn(q, sql, params, true);
}

bool ExecQuery(Dataset& q, const QString& sql, const QVariantList& params)
{
    return runOn(q, sql, params, false);
}

bool WriteErrorLog(const std::optional<QString>& errorMessage, const QString& routine, const QString& analysis)
{
    QFile f(AppPaths::file(QStringLiteral("ErrorLog.txt")));
    // The log is opened in append mode on each call; if it cannot be opened, nothing is written
    // and false is returned.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    // The leading empty string writes a blank line that separates this block from the previous
    // one.
    QStringList lines{QString(), QStringLiteral("[出错时间]"), Clock::dateTimeText(),
                      QStringLiteral("[出错函数]"), routine, QStringLiteral("[错误分析]"), analysis};
    if (errorMessage) {
        lines.append(QStringLiteral("[异常信息]"));
        lines.append(*errorMessage);
    }
    for (const QString& l : lines) {
        const QByteArray b = l.toUtf8() + "\r\n";
        // Each line is flushed after it is written; a short write returns false and leaves only
        // the lines already written.
        if (f.write(b) != b.size())
            return false;
        f.flush();
    }
    return true;
}

bool WriteOperateLog(const QString& typeNo, const QString& remark, const QString& accountNo)
{
    bool numeric = false;
    // SoftNo is bound as a number: " 3 " gives 3, while an empty or non-numeric ThisSoftNo gives a
    // typed NULL.
    const qlonglong soft = ThisSoftNo.trimmed().toLongLong(&numeric);
    const QVariant softNo = numeric ? QVariant(soft) : QVariant(QMetaType(QMetaType::LongLong));
    return ExecSQLStr(QStringLiteral("insert into OperateLog(OpNo,TypeNo,DealTime,Remark,SoftNo,AccountNo)values(?,?,?,?,?,?)"),
                      {CurOpNo, typeNo, Clock::dateText(), remark, softNo, accountNo});
}

void TerminateApplication()
{
    g_terminated = true;
    // Without an application instance only the flag is set, and ApplicationTerminated still
    // reports true.
    if (QCoreApplication::instance())
        QCoreApplication::exit(0);
}

bool ApplicationTerminated()
{
    return g_terminated;
}

void ResetTermination()
{
    g_terminated = false;
}
