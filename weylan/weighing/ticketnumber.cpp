#include "weylan/weighing/ticketnumber.h"

#include "platform/base/clock.h"
#include "platform/db/dataset.h"
#include "platform/db/dbconnection.h"
#include "platform/db/dberror.h"
#include "platform/db/sqltext.h"
#include "weylan/weighing/weighingoptions.h"

#include <QRegularExpression>

#include <algorithm>

using namespace TicketNumbering;

namespace {
const QString kCounterCode = QStringLiteral("0416");
const QString kRuleCode = QStringLiteral("0415");

bool isDateForm(const QString& t)
{
    // fourteen plain digits, as every stored number is, without the expression
    if (t.size() == 14 && std::all_of(t.cbegin(), t.cend(), [](QChar ch) { return ch >= u'0' && ch <= u'9'; }))
        return true;
    static const QRegularExpression re(QStringLiteral("^\\d{14}$"));
    return re.match(t).hasMatch();
}

std::optional<qlonglong> wholeNumber(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    bool ok = false;
    const qlonglong v = text->trimmed().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return v;
}

// The first field of the first row of a select, nullopt when there is none.
std::optional<QString> scalar(Dataset& q, const QString& sql, const QVariantList& params)
{
    q.close();
    q.setSql(sql);
    q.setParams(params);
    q.open();
    std::optional<QString> v;
    if (!q.isEmpty())
        v = q.field(0).asString();
    q.close();
    return v;
}

int exec(Dataset& q, const QString& sql, const QVariantList& params)
{
    q.close();
    q.setSql(sql);
    q.setParams(params);
    return q.execSql();
}

// The sequence row's value, locked for this transaction; the row is created when missing so
// that it can be locked and advanced.
std::optional<QString> lockSequence(DbConnection& c, Dataset& q, const QString& key)
{
    const QString sql = QStringLiteral("select KEYVALUES from ZY_SYSINFO where VIEWKEY=?") + SqlText::forUpdate(c.kind());
    std::optional<QString> v = scalar(q, sql, {key});
    if (!v) {
        exec(q, QStringLiteral("insert into ZY_SYSINFO(VIEWKEY, KEYVALUES, beg, en, Remark) values (?, '', '', '', '')"), {key});
        v = scalar(q, sql, {key});
    }
    return v;
}

// The next counter value, with the option row locked for this transaction. A missing, empty or
// non-numeric counter stops the numbering.
QString lockedNextCounter(DbConnection& c, Dataset& q)
{
    const QString sql = QStringLiteral("select Infor from InforCode where Code=?") + SqlText::forUpdate(c.kind());
    const std::optional<QString> v = scalar(q, sql, {kCounterCode});
    const std::optional<QString> next = nextCounterValue(v);
    if (!next)
        throw NumberingError(counterProblem(v));
    return *next;
}

void storeCounter(Dataset& q, const QString& value)
{
    exec(q, QStringLiteral("update InforCode set Infor=? where Code=?"), {value, kCounterCode});
}

Rule readRule(Dataset& q)
{
    return ruleOf(WeighingOptions::read(q, kRuleCode));
}

// Runs `body` in a transaction and commits what it did; a body that gives no result is rolled
// back. A statement the database refused while the rows are being locked (a lock conflict, two
// stations creating a missing row at once) is tried again a few times; a failure after that, and
// any time-out, busy file or lost connection, passes up at once.
using Body = std::function<std::optional<QString>(Dataset&, bool* retryable)>;

QString inTransaction(DbConnection& c, const Body& body)
{
    for (int attempt = 1;; ++attempt) {
        Dataset q(&c, QStringLiteral("TicketNumbering"));
        q.setKeepPrepared(true); // run on every weighing
        bool retryable = true;
        try {
            Transaction t(c);
            const std::optional<QString> result = body(q, &retryable);
            if (!result) {
                t.rollback();
                return QString();
            }
            t.commit();
            return *result;
        } catch (const ProviderError& e) {
            if (!retryable || attempt >= 3 || !worthRetrying(e))
                throw;
        }
    }
}
}

bool TicketNumbering::worthRetrying(const DbError& e)
{
    // Waiting again for a server that did not answer, or for a file another program holds,
    // only doubles the operator's wait: the promise is one time-out.
    return e.failure() == DbFailure::Refused;
}

QString TicketNumbering::datePrefix(const QDate& day)
{
    return Clock::dateDigits(day);
}

Rule TicketNumbering::ruleOf(const std::optional<QString>& option0415)
{
    return WeighingOptions::effective(kRuleCode, option0415) == QLatin1String("2") ? Rule::Counter : Rule::Date;
}

QString TicketNumbering::dateRuleNumber(const QString& stored, const QDate& today)
{
    const QString prefix = datePrefix(today);
    const QString v = stored.trimmed();
    if (isDateForm(v) && v.startsWith(prefix))
        return v;
    return prefix + QStringLiteral("000001");
}

QString TicketNumbering::nextDateSequence(const QString& ticketNo)
{
    if (!isDateForm(ticketNo))
        return {};
    const int s = ticketNo.mid(8, 6).toInt() + 1;
    return ticketNo.left(8) + QStringLiteral("%1").arg(s % 1000000, 6, 10, QLatin1Char('0'));
}

std::optional<QString> TicketNumbering::nextCounterValue(const std::optional<QString>& counter)
{
    const std::optional<qlonglong> c = wholeNumber(counter);
    if (!c)
        return std::nullopt;
    return QString::number(*c + 1);
}

QString TicketNumbering::counterProblem(const std::optional<QString>& counter)
{
    if (!counter)
        return QStringLiteral("系统参数0416（基号）不存在，磅单无法编号，请在系统参数中设置基号!");
    return QStringLiteral("系统参数0416（基号）的值“") + counter->trimmed()
        + QStringLiteral("”不是数字，磅单无法编号，请在系统参数中设置基号!");
}

QString TicketNumbering::nextCycleValue(const std::optional<QString>& value)
{
    const qlonglong v = wholeNumber(value).value_or(1);
    const qlonglong n = v + 1;
    return QString::number(n > 1000 ? 1 : n);
}

QString NextTicketNumber(DbConnection& c, const QDate& today)
{
    return inTransaction(c, [&](Dataset& q, bool*) -> std::optional<QString> {
        if (readRule(q) == Rule::Counter) {
            const QString number = lockedNextCounter(c, q);
            storeCounter(q, number);
            return number;
        }
        const std::optional<QString> v = scalar(q, QStringLiteral("select KEYVALUES from ZY_SYSINFO where VIEWKEY=?"), {kDateKey});
        return dateRuleNumber(v.value_or(QString()), today);
    });
}

QString AllocateTicketNumber(DbConnection& c, const QDate& today, const std::function<bool(const QString&)>& write)
{
    return inTransaction(c, [&](Dataset& q, bool* retryable) -> std::optional<QString> {
        const Rule rule = readRule(q);
        const QString number = rule == Rule::Counter
            ? lockedNextCounter(c, q)
            : dateRuleNumber(lockSequence(c, q, kDateKey).value_or(QString()), today);
        *retryable = false;
        if (write && !write(number))
            return std::nullopt;
        if (rule == Rule::Counter)
            storeCounter(q, number);
        else
            exec(q, QStringLiteral("update ZY_SYSINFO set KEYVALUES=? where VIEWKEY=? or VIEWKEY=?"),
                 {nextDateSequence(number), kDateKey, kDateKey2});
        return number;
    });
}

QString AllocateTicketNumberLocked(DbConnection& c, const QDate& today, const std::function<bool(const NumberingLock&)>& write)
{
    return inTransaction(c, [&](Dataset& q, bool* retryable) -> std::optional<QString> {
        // the rule, the date sequence and the cycle in one statement, both rows locked in key order
        // (an embedded file is locked whole: there each row is looked up by its key, which spares
        // the engine a temporary table for the list of keys)
        q.close();
        if (c.kind() == DbKind::Sqlite) {
            const QString row = QStringLiteral("select VIEWKEY, KEYVALUES, (select Infor from InforCode where Code=? limit 1) "
                                               "from ZY_SYSINFO where VIEWKEY=?");
            q.setSql(row + QStringLiteral(" union all ") + row);
            q.setParams({kRuleCode, kDateKey, kRuleCode, kCycleKey});
        } else {
            q.setSql(QStringLiteral("select VIEWKEY, KEYVALUES, (select Infor from InforCode where Code=? limit 1) from ZY_SYSINFO "
                                    "where VIEWKEY=? or VIEWKEY=? order by VIEWKEY")
                     + SqlText::forUpdate(c.kind()));
            q.setParams({kRuleCode, kDateKey, kCycleKey});
        }
        q.open();
        std::optional<QString> dateValue, cycleValue, ruleValue;
        bool ruleKnown = false;
        for (q.first(); !q.eof(); q.next()) {
            const QString key = q.field(0).asString().trimmed();
            if (key == kDateKey)
                dateValue = q.field(1).asString();
            else if (key == kCycleKey)
                cycleValue = q.field(1).asString();
            if (!q.field(2).isNull())
                ruleValue = q.field(2).asString();
            ruleKnown = true;
        }
        q.close();
        const Rule rule = ruleKnown ? ruleOf(ruleValue) : readRule(q);
        NumberingLock lock;
        if (rule == Rule::Counter) {
            lock.number = lockedNextCounter(c, q);
            lock.sequence = {QStringLiteral("update InforCode set Infor=? where Code=?"), {lock.number, kCounterCode}};
        } else {
            if (!dateValue) // no sequence row yet: made, then locked
                dateValue = lockSequence(c, q, kDateKey);
            lock.number = dateRuleNumber(dateValue.value_or(QString()), today);
            // (on an embedded file the few rows of the table are read through rather than the list
            // of keys put into a temporary table)
            lock.sequence = {c.kind() == DbKind::Sqlite ? QStringLiteral("update ZY_SYSINFO set KEYVALUES=? where +VIEWKEY in (?, ?)")
                                                        : QStringLiteral("update ZY_SYSINFO set KEYVALUES=? where VIEWKEY=? or VIEWKEY=?"),
                             {nextDateSequence(lock.number), kDateKey, kDateKey2}};
        }
        // a missing cycle row stays missing (nothing to advance)
        lock.cycle = {QStringLiteral("update ZY_SYSINFO set KEYVALUES=? where VIEWKEY=?"), {nextCycleValue(cycleValue), kCycleKey}};
        *retryable = false;
        if (!write(lock))
            return std::nullopt;
        return lock.number;
    });
}

NumberingParts DateNumberingParts(const QDate& today)
{
    // The sequence's next value computed from the row as locked (a concurrent save's value, when
    // one committed meanwhile); the number taken is the one before it (the sequence wraps from
    // 999999 to 000000 within the day, as nextDateSequence does).
    const QString next = QStringLiteral(
        "CASE WHEN length(KEYVALUES) = 14 AND substr(KEYVALUES, 1, 8) = ? "
        "THEN substr(KEYVALUES, 1, 8) || lpad(cast((cast(substr(KEYVALUES, 9, 6) AS integer) + 1) % 1000000 AS text), 6, '0') "
        "ELSE cast(? AS text) || '000002' END");
    const QString cycle = QStringLiteral(
        "CASE WHEN KEYVALUES ~ '^[0-9]{1,9}$' THEN CASE WHEN cast(KEYVALUES AS integer) >= 1000 THEN '1' "
        "ELSE cast(cast(KEYVALUES AS integer) + 1 AS text) END ELSE '2' END");
    NumberingParts p;
    p.with = QStringLiteral("seq as (update ZY_SYSINFO set KEYVALUES = ") + next
        + QStringLiteral(" where VIEWKEY = ? and KEYVALUES ~ '^[0-9]*$' "
                         "and not exists (select 1 from InforCode where Code = ? and Infor like '%2%') "
                         "and not exists (select 1 from ZY_SYSINFO c where c.VIEWKEY = ? and c.KEYVALUES !~ '^[0-9]{1,9}$') "
                         "returning KEYVALUES), "
                         "num as (select substr(KEYVALUES, 1, 8) || lpad(cast((cast(substr(KEYVALUES, 9, 6) AS integer) + 999999) "
                         "% 1000000 AS text), 6, '0') as n from seq), "
                         // rows '2' and '5' in one update: every further update of the table costs a
                         // station that waited for row '1' one more re-check of the whole statement
                         "side as (update ZY_SYSINFO set KEYVALUES = CASE WHEN VIEWKEY = ? THEN (select KEYVALUES from seq) ELSE ")
        + cycle + QStringLiteral(" END where (VIEWKEY = ? or VIEWKEY = ?) and exists (select 1 from seq) returning 1)");
    const QString prefix = datePrefix(today);
    p.params = {prefix, prefix, kDateKey, kRuleCode, kCycleKey, kDateKey2, kDateKey2, kCycleKey};
    return p;
}

NumberingAdvance LockTicketCycle(Dataset& q, const QString& key)
{
    const std::optional<QString> v = scalar(
        q, QStringLiteral("select KEYVALUES from ZY_SYSINFO where VIEWKEY=?") + SqlText::forUpdate(q.connection()->kind()), {key});
    return {QStringLiteral("update ZY_SYSINFO set KEYVALUES=? where VIEWKEY=?"), {nextCycleValue(v), key}};
}

QString AdvanceTicketCycleIn(Dataset& q, const QString& key)
{
    const NumberingAdvance a = LockTicketCycle(q, key);
    exec(q, a.sql, a.params);
    return a.params.first().toString();
}

QString AdvanceTicketCycle(DbConnection& c, const QString& key)
{
    return inTransaction(c, [&](Dataset& q, bool*) -> std::optional<QString> { return AdvanceTicketCycleIn(q, key); });
}
