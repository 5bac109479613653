#include "weylan/weighing/ticketsave.h"

#include "platform/base/handoff.h"
#include "platform/base/clock.h"
#include "platform/base/numtext.h"
#include "platform/db/dataset.h"
#include "platform/db/dberror.h"
#include "platform/db/sqltext.h"
#include "platform/db/transaction.h"
#include "platform/db/writebatch.h"
#include "platform/speech/speaker.h"
#include "weylan/core/mdpublic.h"
#include "weylan/weighing/announcementoutbox.h"
#include "weylan/weighing/ticketnumber.h"
#include "weylan/weighing/ticketrow.h"
#include "weylan/weighing/voiceprompt.h"
#include "weylan/weighing/weighingcalc.h"

#include <algorithm>

namespace {
const QString kRoutine = QStringLiteral("TicketSave=>save");

// Adds a finished ticket's net weight (bound twice) to the plan of its 任务号 (bound third); the
// plan is finished when the done quantity reaches the planned one.
QString advancePlanSql()
{
    return QStringLiteral("update dict_jhgl set 完成数量=coalesce(完成数量,0)+?, "
                          "是否完成=CASE WHEN 计划数量>0 AND coalesce(完成数量,0)+?>=计划数量 THEN '是' ELSE 是否完成 END "
                          "where 任务号=?");
}

QString auditSql()
{
    return QStringLiteral("insert into OperateLog(OpNo,TypeNo,DealTime,Remark,SoftNo,AccountNo) values(?,?,?,?,?,?)");
}

// The audit row of the save of ticket `ticketNo`: operator, 0409 (first weighing) or 0410,
// the day, "磅单号：…；车号：…", the station, no account.
QVariantList auditParams(const TicketSave::Request& r, bool first, const QString& today, const QString& ticketNo, const QVariant& softNo)
{
    return {r.operatorNo.isNull() ? QStringLiteral("") : r.operatorNo, first ? QStringLiteral("0409") : QStringLiteral("0410"), today,
            QStringLiteral("磅单号：") + ticketNo + QStringLiteral("；车号：") + r.ticket.plate.trimmed(), softNo, QStringLiteral("")};
}

QString infraredProblem(const TicketSave::Request& r)
{
    if (!r.infraredOn)
        return {};
    if (r.scaleNo == ScaleNo::One && !r.beamValid1)
        return QStringLiteral("1号秤回送红外信号无效,请重新称重!");
    if (r.scaleNo == ScaleNo::Two && !r.beamValid2)
        return QStringLiteral("2号秤回送红外信号无效,请重新称重!");
    return {};
}

// A ticket with neither a plate nor a weight (what would be written: no weight, or none above
// zero) is nothing to save, whoever asks: no number is drawn for it.
QString emptyTicketProblem(const TicketSave::Request& r, const TicketRow::Weights& w)
{
    return r.ticket.plate.trimmed().isEmpty() && w.gross <= 0 && w.tare <= 0 ? WeighingCalc::kEmptyTicket : QString();
}

// The operator's name goes into 司磅员1 at the first weighing and 司磅员2 at both: a name longer
// than they take is the operator's name to shorten (it is nowhere typed on the ticket).
// Raises DbError when the widths cannot be read.
QString operatorNameProblem(DbConnection& c, const QString& name, bool first)
{
    const QHash<QString, int> widths = c.columnWidths(TicketSave::kTable);
    // (the widths are known by the column's name in lower case: these two have no case)
    for (const QString& column : {QStringLiteral("司磅员1"), QStringLiteral("司磅员2")}) {
        if (!first && column == QStringLiteral("司磅员1"))
            continue;
        const int width = widths.value(column, 0);
        if (width <= 0 || name.size() <= width) // never more characters than UTF-16 units
            continue;
        const int length = int(name.toUcs4().size());
        if (length > width)
            return QStringLiteral("当前操作员的姓名太长：磅单最多记下 %1 个字符，姓名有 %2 个字符，磅单未保存。"
                                  "请在用户管理中把姓名改短后再保存。")
                .arg(width)
                .arg(length);
    }
    return {};
}

TicketSave::Outcome refused(const QString& message)
{
    TicketSave::Outcome o;
    o.message = message;
    return o;
}

// A save the database failed: logged with the database's text; the operator reads what failed in
// words (busy, connection lost, no answer), then the database's own text.
TicketSave::Outcome failed(TicketSave::Outcome out, const DbError& e, const TicketSave::Request& r)
{
    WriteErrorLog(e.message(), kRoutine, QStringLiteral("磅单保存失败，车号：") + r.ticket.plate.trimmed());
    out.message = QStringLiteral("磅单保存失败：") + e.userMessage();
    out.ticketNo.clear();
    return out;
}
}

namespace {
// The first weighing's statement on a server (TicketSave::insertInOneStatement) for the ticket
// columns `columns`, and the single writes its values are checked against: built once for the
// columns a station writes (they stay the same from save to save).
struct OneStatement {
    QStringList columns;
    QString sql;
    QString ticketInsert;
    QString announcementInsert;
};

// The server function that numbers by the date rule (the schema's weylan_date_ticket_number),
// where the database has it; a database not yet upgraded is numbered by the statement's own
// parts (DateNumberingParts), which keep the sequence row locked while the whole statement is
// checked again after a wait.
const QString kNumberFunction = QStringLiteral("weylan_date_ticket_number");

bool hasNumberFunction(DbConnection& c)
{
    thread_local QHash<QString, bool> known; // by database: asked once while the program runs
    const auto it = known.constFind(c.target());
    if (it != known.constEnd())
        return *it;
    Dataset q(&c, QStringLiteral("TicketSave"));
    q.setSql(QStringLiteral("select 1 from pg_proc p join pg_namespace n on n.oid=p.pronamespace "
                            "where n.nspname=current_schema() and p.proname=?"));
    q.setParams({kNumberFunction});
    q.open();
    const bool has = !q.isEmpty();
    known.insert(c.target(), has);
    return has;
}

const OneStatement& oneStatement(const QStringList& columns, bool byFunction)
{
    thread_local OneStatement kept[2];
    OneStatement& s = kept[byFunction ? 1 : 0];
    if (!s.sql.isEmpty() && s.columns == columns)
        return s;
    QStringList values;
    TicketRow::Values v;
    for (const QString& column : columns) {
        values << (column == QStringLiteral("磅单号") ? QStringLiteral("num.n") : QStringLiteral("?"));
        v.append({column, QVariant()});
    }
    QString sql = QStringLiteral("with ")
        + (byFunction ? QStringLiteral("num as (select n from (select ") + kNumberFunction
                            + QStringLiteral("(cast(? AS text)) as n) f where n is not null)")
                      : DateNumberingParts(QDate()).with);
    sql += QStringLiteral(", ticket as (insert into ") + TicketSave::kTable + QLatin1Char('(') + columns.join(QLatin1Char(','))
        + QStringLiteral(") select ") + values.join(QLatin1Char(',')) + QStringLiteral(" from num returning 流水号)");
    // the plan after the cycle row (a second weighing locks the cycle, then the plan)
    sql += QStringLiteral(", plan as (update dict_jhgl set 完成数量=coalesce(完成数量,0)+?, "
                          "是否完成=CASE WHEN 计划数量>0 AND coalesce(完成数量,0)+?>=计划数量 THEN '是' ELSE 是否完成 END "
                          "where 任务号=? and ? and exists (select 1 from num)")
        + (byFunction ? QString() : QStringLiteral(" and (select count(*) from side) >= 0")) + QStringLiteral(" returning 1)");
    sql += QStringLiteral(", announcement as (insert into ") + AnnouncementOutbox::kTable
        + QStringLiteral("(SN, Station, CreateTime) select num.n || ?, ?, ? from num returning id, SN)");
    sql += QStringLiteral(", settled as (delete from ") + AnnouncementOutbox::kTable
        + QStringLiteral(" where id = any (cast(string_to_array(?, ',') AS bigint[])) and exists (select 1 from num) returning 1)");
    sql += QStringLiteral(", audit as (insert into OperateLog(OpNo,TypeNo,DealTime,Remark,SoftNo,AccountNo) "
                          "select ?, ?, ?, ? || num.n || ? || ?, ?, ? from num returning 1)");
    // the first row: the number, the key and whether the plan advanced; then the station's
    // announcements still recorded after this statement (for the delivery after it)
    sql += QStringLiteral(" select 0, (select n from num), (select 流水号 from ticket), (select count(*) from plan), cast(null as text) "
                          "union all select 1, null, id, null, SN from ") + AnnouncementOutbox::kTable
        + QStringLiteral(" where Station = ? and not (id = any (cast(string_to_array(?, ',') AS bigint[]))) "
                         "and exists (select 1 from num) "
                         "union all select 1, null, id, null, SN from announcement");
    s.columns = columns;
    s.sql = sql;
    s.ticketInsert = TicketRow::insertSql(TicketSave::kTable, v);
    s.announcementInsert = QStringLiteral("insert into ") + AnnouncementOutbox::kTable + QStringLiteral("(SN, Station, CreateTime) values (?, ?, ?)");
    return s;
}
}

QString TicketSave::Request::setWeights(const QString& grossText, const QString& tareText)
{
    bool grossOk = false, tareOk = false;
    const std::optional<double> g = TicketRow::weightOf(grossText, &grossOk);
    const std::optional<double> t = TicketRow::weightOf(tareText, &tareOk);
    if (!grossOk)
        return TicketRow::notANumber(QStringLiteral("毛重"), grossText);
    if (!tareOk)
        return TicketRow::notANumber(QStringLiteral("皮重"), tareText);
    gross = g;
    tare = t;
    return {};
}

TicketSave::TicketSave(DbConnection& main, DbConnection* handoff, Speaker* speaker)
    : TicketSave(main, handoff, speaker, AnnouncementOutbox::thisStation())
{
}

TicketSave::TicketSave(DbConnection& main, DbConnection* handoff, Speaker* speaker, const QString& station)
    : m_main(main)
    , m_handoff(handoff)
    , m_speaker(speaker)
    , m_station(station)
{
}

// One save: the request, what is written and what the writes reported.
struct TicketSave::Work {
    const Request& r;
    bool first = true;
    qlonglong openKey = 0;       // the open ticket (second weighing)
    TicketRow::Context ctx;
    QDate day;                   // the day of ctx.today: the ticket is numbered by it
    TicketRow::Weights w;
    QString phaseText;           // the phase as the SN carries it
    QVariant softNo;             // the audit row's station number (null when it is none)
    TicketRow::Values values;    // the ticket's columns as written (a first weighing: without its number yet)
    QList<qlonglong> removed;    // settled announcements this save removes
    int planWrite = -1;          // the plan's write in the batch (-1: none)
    // the station's recorded announcements, when the save's own statement read them
    std::optional<AnnouncementOutbox::Recorded> recorded;
    // or as they were known before this save's writes, and the announcement it recorded
    std::optional<AnnouncementOutbox::Recorded> known;
    int recordWrite = -1;        // the announcement's write in the batch
    qlonglong recordedId = 0;

    explicit Work(const Request& request) : r(request) {}
    bool advancesPlan() const { return w.finished && !ctx.taskNo.isEmpty() && w.net > 0; }
};

QString TicketSave::problem(const Request& r, Work& k) const
{
    k.w = TicketRow::weights(r.gross, r.tare, r.weightDecimals);
    if (const QString p = emptyTicketProblem(r, k.w); !p.isEmpty())
        return p;
    if (const QString p = infraredProblem(r); !p.isEmpty())
        return p;
    k.first = r.phase == WeighPhase::First;
    if (!k.first && r.phase != WeighPhase::Second)
        return QStringLiteral("称重次数不正确，磅单未保存!");
    bool keyOk = false;
    k.openKey = r.openTicketKey.trimmed().toLongLong(&keyOk);
    if (!k.first && !keyOk)
        return QStringLiteral("没有此车未完成的磅单，不能进行第二次称重，请重新输入车号!");

    k.ctx.weightDecimals = r.weightDecimals;
    const QDateTime now = Clock::now(); // one reading: the time and the day agree
    k.ctx.now = Clock::dateTimeText(now);
    k.day = now.date();
    k.ctx.today = Clock::dateText(k.day);
    k.ctx.operatorName = r.operatorName;
    k.ctx.weightUnitText = r.weightUnitText;
    k.ctx.taskNo = r.ticket.taskNo.trimmed();
    k.ctx.planNo = r.ticket.planNo;
    QString error;
    k.values = k.first ? TicketRow::insertValues(r.ticket, k.w, k.ctx, QString(), &error)
                       : TicketRow::updateValues(r.ticket, k.w, k.ctx, &error);
    if (k.values.isEmpty())
        return error;
    k.phaseText = stateText(r.phase);
    bool numeric = false;
    const qlonglong station = r.stationNo.trimmed().toLongLong(&numeric);
    k.softNo = numeric ? QVariant(station) : QVariant(QMetaType(QMetaType::LongLong));
    return operatorNameProblem(m_main, r.operatorName, k.first); // DbError passes up
}

void TicketSave::speak(const Request& r, Outcome& out) const
{
    if (!m_speaker || r.voicePrompt.isEmpty())
        return;
    // a weight is spoken in the station's decimals, a missing or empty one as "0"
    auto spoken = [&](std::optional<double> v) { return v && *v != 0 ? NumText::fixed(*v, r.weightDecimals) : QStringLiteral("0"); };
    out.spoken = VoicePrompt::compose(r.voicePrompt, stateText(r.scaleNo), spoken(r.gross),
                                      VoicePrompt::spokenNet(r.gross.value_or(0.0), r.tare.value_or(0.0)), spoken(r.tare));
    m_speaker->speak(out.spoken);
}

// The writes of this save beside the ticket: the plan's progress when the ticket is finished, the
// announcement, the removal of settled announcements and the audit row. They go with the
// ticket's own write as one batch (on a server one statement, one round trip).
void TicketSave::addSideWrites(WriteBatch& b, Work& k, const QString& ticketNo) const
{
    if (k.advancesPlan()) {
        k.planWrite = int(b.size());
        b.add(advancePlanSql(), {k.w.net, k.w.net, k.ctx.taskNo});
    }
    k.known = AnnouncementOutbox::known(m_main, m_station);
    k.recordWrite = AnnouncementOutbox::record(b, m_station, Handoff::sn(ticketNo, k.phaseText), k.ctx.now);
    k.removed = AnnouncementOutbox::removeSettled(b, m_main, m_station);
    b.add(auditSql(), auditParams(k.r, k.first, k.ctx.today, ticketNo, k.softNo));
}

// The first weighing on a server numbered by the date rule, in one statement: the numbering
// parts (the sequence and its number, then row '2' and the cycle; rows locked in that order),
// the ticket, the plan, the announcement, the removal of settled announcements and the audit
// row, each reading the number, so that a statement that declines to number writes nothing.
// False when it declined.
bool TicketSave::insertInOneStatement(Work& k, Outcome& out) const
{
    // the number stands in for the values checked here (the same length: "yyyyMMdd" + 6 digits)
    const QString prefix = TicketNumbering::datePrefix(k.day);
    const QString sample = prefix + QStringLiteral("000000");
    TicketRow::Values v = k.values;
    QStringList columns;
    QVariantList params;
    for (auto& [column, value] : v) {
        columns << column;
        if (column == QStringLiteral("磅单号"))
            value = sample;
        else
            params << value;
    }
    const bool byFunction = hasNumberFunction(m_main);
    const OneStatement& s = oneStatement(columns, byFunction);
    Dataset::checkValues(m_main, DbOperation::Save, s.ticketInsert, TicketRow::params(v));
    const QVariantList audit = auditParams(k.r, k.first, k.ctx.today, sample, k.softNo);
    Dataset::checkValues(m_main, DbOperation::Save, auditSql(), audit);
    const QString& now = k.ctx.now; // the announcement is made at the save's time
    Dataset::checkValues(m_main, DbOperation::Save, s.announcementInsert, {Handoff::sn(sample, k.phaseText), m_station, now});

    QVariantList all = byFunction ? QVariantList{prefix} : DateNumberingParts(k.day).params;
    all << params;
    all << k.w.net << k.w.net << k.ctx.taskNo << k.advancesPlan();
    all << k.phaseText << m_station << now;
    const QList<qlonglong> settled = AnnouncementOutbox::settled(m_main, m_station);
    QString ids = QStringLiteral(""); // bound as a text, never as null
    for (const qlonglong id : settled)
        ids += (ids.isEmpty() ? QString() : QStringLiteral(",")) + QString::number(id);
    all << ids;
    all << audit[0] << audit[1] << audit[2] << QStringLiteral("磅单号：") << QStringLiteral("；车号：") << k.r.ticket.plate.trimmed()
        << audit[4] << audit[5];
    all << m_station << ids;
    const QString& sql = s.sql;

    Dataset q(&m_main, QStringLiteral("TicketSave"));
    q.setKeepPrepared(true);
    q.setSql(sql);
    q.setParams(all);
    q.open();
    AnnouncementOutbox::Recorded recorded;
    bool numbered = false;
    // the rows as they were read (one per waiting announcement: read without a field each)
    auto whole = [](const QVariant& v) { return Field({}, v).asInteger(); };
    const QVector<QVector<QVariant>> rows = q.takeRows();
    recorded.reserve(rows.size());
    for (const QVector<QVariant>& row : rows) {
        if (whole(row[0]) == 0) {
            const Field number({}, row[1]);
            numbered = !number.isNull();
            out.ticketNo = number.asString();
            out.key = whole(row[2]);
            out.planAdvanced = whole(row[3]) > 0;
        } else {
            recorded.append({whole(row[2]), Field({}, row[4]).asString()});
        }
    }
    if (!numbered) {
        out.ticketNo.clear();
        out.key = 0;
        out.planAdvanced = false;
        return false;
    }
    std::sort(recorded.begin(), recorded.end());
    k.removed = settled;
    k.recorded = std::move(recorded);
    return true;
}

void TicketSave::insertFirstWeighing(Work& k, Outcome& out) const
{
    if (m_main.kind() == DbKind::Postgres && insertInOneStatement(k, out))
        return;
    // the same few statements run on every weighing: prepared once per connection
    Dataset q(&m_main, QStringLiteral("TicketSave"));
    q.setKeepPrepared(true);
    out.ticketNo = AllocateTicketNumberLocked(m_main, k.day, [&](const NumberingLock& lock) {
        TicketRow::Values v = k.values;
        for (auto& [column, value] : v)
            if (column == QStringLiteral("磅单号"))
                value = lock.number;
        WriteBatch b;
        b.addInsert(TicketRow::insertSql(kTable, v), TicketRow::params(v), QStringLiteral("流水号"));
        b.add(lock.sequence.sql, lock.sequence.params);
        b.add(lock.cycle.sql, lock.cycle.params);
        addSideWrites(b, k, lock.number);
        const QVariantList done = b.run(q);
        out.key = done[0].toLongLong();
        k.recordedId = done[k.recordWrite].toLongLong();
        out.planAdvanced = k.planWrite >= 0 && done[k.planWrite].toInt() > 0;
        return true;
    });
}

QString TicketSave::updateSecondWeighing(Work& k, Outcome& out) const
{
    Dataset q(&m_main, QStringLiteral("TicketSave"));
    q.setKeepPrepared(true);
    Transaction tx(m_main);
    q.setSql(QStringLiteral("select 磅单号, 是否完成, 计划单号, 任务号 from ") + kTable + QStringLiteral(" where 流水号=?")
             + SqlText::forUpdate(m_main.kind()));
    q.setParams({k.openKey});
    q.open();
    if (q.isEmpty())
        return QStringLiteral("要第二次称重的磅单已不存在，磅单未保存!");
    out.ticketNo = q.field(0).asString();
    if (q.field(1).asString().trimmed() == QStringLiteral("是"))
        return QStringLiteral("磅单") + out.ticketNo + QStringLiteral("已经完成，不能再次称重!");
    // A plan chosen at the first weighing stays the ticket's plan unless another is chosen now.
    if (k.ctx.taskNo.isEmpty()) {
        k.ctx.planNo = q.field(2).asString();
        k.ctx.taskNo = q.field(3).asString().trimmed();
    }
    q.close();
    QString error;
    const TicketRow::Values v = TicketRow::updateValues(k.r.ticket, k.w, k.ctx, &error);
    const NumberingAdvance cycle = LockTicketCycle(q);
    WriteBatch b;
    b.add(TicketRow::updateSql(kTable, v, QStringLiteral("流水号=?")), TicketRow::params(v) << k.openKey);
    b.add(cycle.sql, cycle.params);
    addSideWrites(b, k, out.ticketNo);
    const QVariantList done = b.run(q);
    if (done[0].toInt() != 1)
        return QStringLiteral("要第二次称重的磅单已不存在，磅单未保存!");
    k.recordedId = done[k.recordWrite].toLongLong();
    out.planAdvanced = k.planWrite >= 0 && done[k.planWrite].toInt() > 0;
    tx.commit();
    out.key = k.openKey;
    return {};
}

// Announces the weighing to the video companion (SN: the number written and the phase), with any
// announcement still waiting from before.
void TicketSave::announce(const Work& k, Outcome& out) const
{
    AnnouncementOutbox::removed(m_main, m_station, k.removed);
    const QString sn = Handoff::sn(out.ticketNo, k.phaseText);
    std::optional<AnnouncementOutbox::Recorded> recorded = k.recorded;
    if (!recorded && k.known && k.recordedId > 0) {
        // what was recorded before this save, less what it removed, and its own announcement
        if (k.removed.isEmpty()) {
            recorded = *k.known;
        } else {
            recorded.emplace();
            recorded->reserve(k.known->size() + 1);
            for (const auto& row : std::as_const(*k.known))
                if (!k.removed.contains(row.first))
                    recorded->append(row);
        }
        recorded->append({k.recordedId, sn});
        // (oldest first: the new id is normally the highest)
        if (!std::is_sorted(recorded->cbegin(), recorded->cend()))
            std::sort(recorded->begin(), recorded->end());
    }
    AnnouncementOutbox outbox(m_main, m_handoff, m_station);
    const AnnouncementOutbox::Delivery d = recorded ? outbox.deliver(AnnouncementOutbox::Pass::AfterSave, *recorded)
                                                    : outbox.deliver(AnnouncementOutbox::Pass::AfterSave);
    out.announcementsWaiting = d.waiting;
    if (d.problem.isEmpty())
        out.handoffSn = sn;
    else
        out.handoffError = d.problem;
}

TicketSave::Outcome TicketSave::save(const Request& r)
{
    Work k(r);
    try {
        if (const QString p = problem(r, k); !p.isEmpty())
            return refused(p);
    } catch (const DbError& e) {
        return failed({}, e, r);
    }
    Outcome out;
    speak(r, out);
    try {
        if (k.first) {
            insertFirstWeighing(k, out);
        } else if (const QString p = updateSecondWeighing(k, out); !p.isEmpty()) {
            return refused(p);
        }
    } catch (const NumberingError& e) {
        WriteErrorLog(e.message(), kRoutine, QStringLiteral("磅单编号失败"));
        out.message = e.message();
        out.ticketNo.clear();
        return out;
    } catch (const DbError& e) {
        return failed(out, e, r);
    }
    out.ok = true;
    announce(k, out);
    return out;
}
