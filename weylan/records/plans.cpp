/*
 * Keeps the plan table dict_jhgl and the day-based plan numbering. propose reads the sequence row
 * of ZY_SYSINFO without a lock and turns it into the number offered on the screen. save checks the
 * typed values, then in one transaction either updates a row by 流水号 or inserts a new one. On
 * insert it re-reads the sequence under a lock, replaces the proposed number with the current one
 * and moves the stored sequence past the number used. load and remove work on one row by 流水号, and
 * every helper opens its own Dataset on the shared connection.
 */
#include "weylan/records/plans.h"

#include "platform/db/dataset.h"
#include "platform/db/dberror.h"
#include "platform/db/sqltext.h"

namespace {
// Uses the DbError message when the exception is one, else the UTF-8 text of what().
QString dbText(const std::exception& e)
{
    const auto* db = dynamic_cast<const DbError*>(&e);
    return db ? db->message() : QString::fromUtf8(e.what());
}

bool allDigits(const QString& s)
{
    // An empty text does not count as all digits, so an empty stored sequence never passes as a
    // number of the day.
    if (s.isEmpty())
        return false;
    for (const QChar c : s)
        if (!c.isDigit())
            return false;
    return true;
}

bool hasNumberingOption(DbConnection& c)
{
    Dataset q(&c, QStringLiteral("plans"));
    q.setSql(QStringLiteral("select Infor from InforCode where Code=?"));
    q.addParam(QStringLiteral("0417"));
    q.open();
    // Numbering is on when any InforCode row with this code exists; the Infor value itself is not
    // read.
    return !q.isEmpty();
}

std::optional<QString> storedSequence(DbConnection& c, bool lock)
{
    Dataset q(&c, QStringLiteral("plans"));
    // With lock set, the clause SqlText::forUpdate gives for the connection's kind is appended, so
    // inside save's transaction the sequence row stays locked until commit.
    q.setSql(QStringLiteral("select KEYVALUES from ZY_SYSINFO where VIEWKEY=?") + (lock ? SqlText::forUpdate(c.kind()) : QString()));
    q.addParam(PlanNumbering::kSequenceKey);
    q.open();
    // No row gives nullopt, which save later uses to choose an insert over an update when it
    // stores the sequence.
    if (q.isEmpty())
        return std::nullopt;
    return q.fieldByName(QStringLiteral("KEYVALUES")).asString().trimmed();
}

void storeSequence(DbConnection& c, const QString& value, bool rowExists)
{
    Dataset q(&c, QStringLiteral("plans"));
    if (rowExists) {
        q.setSql(QStringLiteral("update ZY_SYSINFO set KEYVALUES=? where VIEWKEY=?"));
        q.setParams({value, PlanNumbering::kSequenceKey});
    } else {
        // a missing row would propose the same number for ever: it is made
        q.setSql(QStringLiteral("insert into ZY_SYSINFO(VIEWKEY, KEYVALUES, beg, en, Remark) values (?,?,'','','计划号')"));
        q.setParams({PlanNumbering::kSequenceKey, value});
    }
    q.execSql();
}

// Inserts one row and returns its generated 流水号. On PostgreSQL the insert returns it directly.
// Otherwise the insert runs first and last_insert_rowid(), SQLite's last inserted row on this
// connection, is read afterwards.
qlonglong insertReturningKey(DbConnection& c, const QString& sql, const QVariantList& params)
{
    Dataset q(&c, QStringLiteral("plans"));
    if (c.kind() == DbKind::Postgres) {
        q.setSql(sql + QStringLiteral(" returning 流水号"));
        q.setParams(params);
        q.open();
        return q.field(0).asInteger();
    }
    q.setSql(sql);
    q.setParams(params);
    q.execSql();
    q.setSql(QStringLiteral("select last_insert_rowid()"));
    q.open();
    return q.field(0).asInteger();
}
}

QString PlanNumbering::nextFromStored(const QString& stored, const QDate& today)
{
    const QString day = today.toString(QStringLiteral("yyyyMMdd"));
    // Keeps the stored value only when it is 11 digits starting with today. Example: on
    // 2024-05-01, "20240501007" stays "20240501007", while "20240430012" or an empty value gives
    // "20240501001".
    if (stored.left(8) == day && stored.size() == 11 && allDigits(stored))
        return stored;
    return day + QStringLiteral("001");
}

bool PlanNumbering::isDatedNumber(const QString& planNo)
{
    const QString t = planNo.trimmed();
    return t.size() == 13 && t.startsWith(QLatin1String("JH")) && allDigits(t.mid(2));
}

std::optional<QString> PlanNumbering::advancedAfter(const QString& planNo)
{
    if (!isDatedNumber(planNo))
        return std::nullopt;
    const QString t = planNo.trimmed();
    // The last three digits plus one, wrapping: "JH20240501999" gives 0, so the result is
    // "20240501000", with the date part unchanged.
    const int seq = (t.mid(10, 3).toInt() + 1) % 1000;
    // Returned without "JH", in the 11-digit form the sequence row keeps.
    return t.mid(2, 8) + QStringLiteral("%1").arg(seq, 3, 10, QLatin1Char('0'));
}

const QStringList& PlanStore::columns()
{
    // save builds the bound values, the SET list and the insert's column list from this one list,
    // so all three stay in this order and aligned.
    static const QStringList c{QStringLiteral("卡号"),     QStringLiteral("车号"),     QStringLiteral("驾驶员"),
                               QStringLiteral("计划单号"), QStringLiteral("任务号"),   QStringLiteral("是否完成"),
                               QStringLiteral("业务类别"), QStringLiteral("计划数量"), QStringLiteral("完成数量"),
                               QStringLiteral("货物名称"), QStringLiteral("货主名称"), QStringLiteral("规格"),
                               QStringLiteral("计划价格"), QStringLiteral("供货单位"), QStringLiteral("收货单位"),
                               QStringLiteral("备注")};
    return c;
}

const QStringList& PlanStore::numberColumns()
{
    static const QStringList c{QStringLiteral("计划数量"), QStringLiteral("完成数量"), QStringLiteral("计划价格")};
    return c;
}

QString PlanStore::propose(const QDate& today) const
{
    // Without the numbering option the fixed number is offered and the sequence row is not read.
    if (!hasNumberingOption(m_conn))
        return QStringLiteral("JH1001");
    return QStringLiteral("JH") + PlanNumbering::nextFromStored(storedSequence(m_conn, false).value_or(QString()), today);
}

PlanStore::Outcome PlanStore::save(const QMap<QString, QString>& typed, const QString& key, const QString& proposed,
                                   const QDate& today) const
{
    Outcome out;
    QMap<QString, QString> v = typed;
    if (v.value(QStringLiteral("计划单号")).trimmed().isEmpty()) {
        out.message = QStringLiteral("计划单号不能为空，请输入!");
        out.focus = QStringLiteral("计划单号");
        return out;
    }
    if (v.value(QStringLiteral("任务号")).trimmed().isEmpty()) {
        out.message = QStringLiteral("任务号不能为空，请输入!");
        out.focus = QStringLiteral("任务号");
        return out;
    }
    // An empty number becomes "0" and is listed in corrected so the screen shows it. Any other
    // non-numeric text stops the save, with focus on that column.
    for (const QString& n : numberColumns()) {
        if (v.value(n).trimmed().isEmpty()) {
            v[n] = QStringLiteral("0");
            out.corrected.insert(n, v[n]);
        } else if (!SqlText::isNumber(v.value(n))) {
            out.message = n + QStringLiteral("必须是数字，请重新输入!");
            out.focus = n;
            return out;
        }
    }
    QVariantList params;
    for (const QString& c : columns())
        params << (numberColumns().contains(c) ? QVariant(v.value(c).trimmed().toDouble()) : QVariant(v.value(c)));
    try {
        Transaction t(m_conn);
        if (!key.trimmed().isEmpty()) {
            Dataset q(&m_conn, QStringLiteral("plans"));
            QStringList sets;
            for (const QString& c : columns())
                sets << c + QStringLiteral("=?");
            q.setSql(QStringLiteral("update dict_jhgl set ") + sets.join(',') + QStringLiteral(" where 流水号=?"));
            // The key goes last, after the values of columns(), to match the trailing 流水号=?
            // placeholder.
            params << key.trimmed().toLongLong();
            q.setParams(params);
            // Zero affected rows means the row is gone; the method returns without commit.
            if (q.execSql() == 0) {
                out.message = QStringLiteral("保存失败：该计划已被删除，请刷新后再试");
                return out;
            }
            t.commit();
            out.ok = true;
            out.key = key.trimmed();
            out.planNo = v.value(QStringLiteral("计划单号"));
            out.taskNo = v.value(QStringLiteral("任务号"));
            return out;
        }
        QString planNo = v.value(QStringLiteral("计划单号")).trimmed();
        QString taskNo = v.value(QStringLiteral("任务号"));
        const bool numbered = hasNumberingOption(m_conn);
        // Read with the lock only when numbering is on; the lock covers both the insert and the
        // sequence update up to commit.
        const std::optional<QString> stored = numbered ? storedSequence(m_conn, true) : std::nullopt;
        const QString day = today.toString(QStringLiteral("yyyyMMdd"));
        // Only a number equal to the proposed one and of the dated form is re-allocated; a
        // hand-typed number is stored as typed. Example: proposed "JH20240501005" while another
        // station has moved the sequence to "20240501006" gives "JH20240501006".
        if (numbered && planNo == proposed.trimmed() && PlanNumbering::isDatedNumber(planNo)) {
            // the proposed number: the sequence as it stands now, under its lock
            const QString current = QStringLiteral("JH") + PlanNumbering::nextFromStored(stored.value_or(QString()), today);
            // A task number built from the proposed plan number as "<plan>-01" follows the new
            // plan number; any other task number is kept.
            if (taskNo.trimmed() == planNo + QStringLiteral("-01"))
                taskNo = current + QStringLiteral("-01");
            planNo = current;
        }
        const int planAt = int(columns().indexOf(QStringLiteral("计划单号")));
        const int taskAt = int(columns().indexOf(QStringLiteral("任务号")));
        // The trimmed plan number and the possibly reassigned task number replace the typed values
        // at their column positions.
        params[planAt] = planNo;
        params[taskAt] = taskNo;
        QStringList marks;
        for (int i = 0; i < columns().size(); ++i)
            marks << QStringLiteral("?");
        const qlonglong newKey = insertReturningKey(
            m_conn,
            QStringLiteral("insert into dict_jhgl(") + columns().join(',') + QStringLiteral(") values (") + marks.join(',')
                + QStringLiteral(")"),
            params);
        if (numbered) {
            // only forward, and only for today's numbers (a hand-typed one of another day, or one
            // behind the sequence, leaves it alone)
            const std::optional<QString> next = PlanNumbering::advancedAfter(planNo);
            // Example: with the sequence at "20240501005", saving "JH20240501005" gives next
            // "20240501006"; 6 > 5, so it is stored. A hand-typed "JH20240501003" gives 4, so the
            // sequence is left.
            const QString now = PlanNumbering::nextFromStored(stored.value_or(QString()), today);
            // The successor 000 after 999 is never greater than the current value, so wrap lets
            // the rollover through, still only for a number of today.
            const bool wrap = planNo.endsWith(QLatin1String("999"));
            if (next && next->left(8) == day && (wrap || next->mid(8).toInt() > now.mid(8).toInt()))
                storeSequence(m_conn, *next, stored.has_value());
        }
        t.commit();
        out.ok = true;
        out.key = QString::number(newKey);
        out.planNo = planNo;
        out.taskNo = taskNo;
    } catch (const std::exception& e) {
        out.message = QStringLiteral("保存失败：") + dbText(e);
    }
    return out;
}

QMap<QString, QString> PlanStore::load(const QString& key) const
{
    Dataset q(&m_conn, QStringLiteral("plans"));
    q.setSql(QStringLiteral("select * from dict_jhgl where 流水号=?"));
    q.addParam(key.trimmed().toLongLong());
    q.open();
    QMap<QString, QString> row;
    if (q.isEmpty())
        return row;
    for (const QString& c : columns() + QStringList{QStringLiteral("流水号")}) {
        // Columns missing from the result are left out of the map rather than given an empty
        // value.
        if (q.fieldIndex(c) < 0)
            continue;
        const Field f = q.fieldByName(c);
        // NULL becomes an empty text. Numbers get up to 15 significant digits, e.g. 12.5 as "12.5"
        // and 1000000 as "1000000".
        if (f.isNull())
            row.insert(c, QString());
        else if (numberColumns().contains(c))
            row.insert(c, QString::number(f.asFloat(), 'g', 15));
        else
            row.insert(c, f.asString());
    }
    return row;
}

QString PlanStore::remove(const QString& key) const
{
    try {
        Dataset q(&m_conn, QStringLiteral("plans"));
        q.setSql(QStringLiteral("delete from dict_jhgl where 流水号=?"));
        q.addParam(key.trimmed().toLongLong());
        // Zero deleted rows is reported as already deleted; database errors come through the catch
        // below.
        if (q.execSql() == 0)
            return QStringLiteral("删除失败：该计划已被删除");
    } catch (const std::exception& e) {
        return QStringLiteral("删除失败：") + dbText(e);
    }
    return QString();
}
