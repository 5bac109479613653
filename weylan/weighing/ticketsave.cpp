#include "weylan/weighing/ticketsave.h"

#include "platform/base/handoff.h"
#include "platform/base/clock.h"
#include "platform/base/numtext.h"
#include "platform/db/dataset.h"
#include "platform/db/dberror.h"
#include "platform/db/sqltext.h"
#include "platform/db/writebatch.h"
#include "platform/speech/speaker.h"
#include "weylan/core/mdpublic.h"
#include "weylan/weighing/announcementoutbox.h"
#include "weylan/weighing/ticketnumber.h"
#include "weylan/weighing/ticketrow.h"
#include "weylan/weighing/voiceprompt.h"
#include "weylan/weighing/weighingcalc.h"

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
QString emptyTicketProblem(const TicketSave::Request& r)
{
    const TicketRow::Weights w = TicketRow::weights(r.gross, r.tare, r.weightDecimals);
    return r.ticket.plate.trimmed().isEmpty() && w.gross <= 0 && w.tare <= 0 ? WeighingCalc::kEmptyTicket : QString();
}

TicketSave::Outcome refused(const QString& message)
{
    TicketSave::Outcome o;
    o.message = message;
    return o;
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

TicketSave::Outcome TicketSave::save(const Request& r)
{
    if (const QString p = emptyTicketProblem(r); !p.isEmpty())
        return refused(p);
    if (const QString p = infraredProblem(r); !p.isEmpty())
        return refused(p);
    const bool first = r.phase == WeighPhase::First;
    if (!first && r.phase != WeighPhase::Second)
        return refused(QStringLiteral("称重次数不正确，磅单未保存!"));
    bool keyOk = false;
    const qlonglong openKey = r.openTicketKey.trimmed().toLongLong(&keyOk);
    if (!first && !keyOk)
        return refused(QStringLiteral("没有此车未完成的磅单，不能进行第二次称重，请重新输入车号!"));

    TicketRow::Context ctx;
    ctx.weightDecimals = r.weightDecimals;
    ctx.now = Clock::dateTimeText();
    ctx.today = Clock::dateText();
    ctx.operatorName = r.operatorName;
    ctx.weightUnitText = r.weightUnitText;
    ctx.taskNo = r.ticket.taskNo.trimmed();
    ctx.planNo = r.ticket.planNo;
    QString error;
    const TicketRow::Weights w = TicketRow::weights(r.gross, r.tare, r.weightDecimals);
    if (TicketRow::updateValues(r.ticket, w, ctx, &error).isEmpty())
        return refused(error);

    Outcome out;
    if (m_speaker && !r.voicePrompt.isEmpty()) {
        // a weight is spoken in the station's decimals, a missing or empty one as "0"
        auto spoken = [&](std::optional<double> v) { return v && *v != 0 ? NumText::fixed(*v, r.weightDecimals) : QStringLiteral("0"); };
        out.spoken = VoicePrompt::compose(r.voicePrompt, stateText(r.scaleNo), spoken(r.gross),
                                          VoicePrompt::spokenNet(r.gross.value_or(0.0), r.tare.value_or(0.0)), spoken(r.tare));
        m_speaker->speak(out.spoken);
    }
    const QString phaseText = stateText(r.phase); // the phase as the SN carries it

    // The writes of this save beside the ticket: the plan's progress when the ticket is finished,
    // the announcement, the removal of settled announcements and the audit row. They go with the
    // ticket's own write as one batch (on a server one statement, one round trip).
    bool numeric = false;
    const qlonglong station = r.stationNo.trimmed().toLongLong(&numeric);
    QList<qlonglong> removed;
    int planWrite = -1;
    auto addWrites = [&](WriteBatch& b, const QString& ticketNo) {
        if (w.finished && !ctx.taskNo.isEmpty() && w.net > 0) {
            planWrite = int(b.size());
            b.add(advancePlanSql(), {w.net, w.net, ctx.taskNo});
        }
        AnnouncementOutbox::record(b, m_station, Handoff::sn(ticketNo, phaseText));
        removed = AnnouncementOutbox::removeSettled(b, m_main, m_station);
        b.add(QStringLiteral("insert into OperateLog(OpNo,TypeNo,DealTime,Remark,SoftNo,AccountNo) values(?,?,?,?,?,?)"),
              {r.operatorNo.isNull() ? QStringLiteral("") : r.operatorNo, first ? QStringLiteral("0409") : QStringLiteral("0410"),
               ctx.today, QStringLiteral("磅单号：") + ticketNo + QStringLiteral("；车号：") + r.ticket.plate.trimmed(),
               numeric ? QVariant(station) : QVariant(QMetaType(QMetaType::LongLong)), QStringLiteral("")});
    };
    try {
        // the same few statements run on every weighing: prepared once per connection
        Dataset q(&m_main, QStringLiteral("TicketSave"));
        q.setKeepPrepared(true);
        if (first) {
            out.ticketNo = AllocateTicketNumberLocked(m_main, Clock::today(), [&](const NumberingLock& lock) {
                const TicketRow::Values v = TicketRow::insertValues(r.ticket, w, ctx, lock.number, &error);
                WriteBatch b;
                b.add(TicketRow::insertSql(kTable, v) + QStringLiteral(" returning 流水号"), TicketRow::params(v), true);
                b.add(lock.sequence.sql, lock.sequence.params);
                b.add(lock.cycle.sql, lock.cycle.params);
                addWrites(b, lock.number);
                const QVariantList done = b.run(q);
                out.key = done[0].toLongLong();
                out.planAdvanced = planWrite >= 0 && done[planWrite].toInt() > 0;
                return true;
            });
        } else {
            Transaction tx(m_main);
            q.setSql(QStringLiteral("select 磅单号, 是否完成, 计划单号, 任务号 from ") + kTable + QStringLiteral(" where 流水号=?")
                     + SqlText::forUpdate(m_main.kind()));
            q.setParams({openKey});
            q.open();
            if (q.isEmpty())
                return refused(QStringLiteral("要第二次称重的磅单已不存在，磅单未保存!"));
            out.ticketNo = q.field(0).asString();
            if (q.field(1).asString().trimmed() == QStringLiteral("是"))
                return refused(QStringLiteral("磅单") + out.ticketNo + QStringLiteral("已经完成，不能再次称重!"));
            // A plan chosen at the first weighing stays the ticket's plan unless another is chosen now.
            if (ctx.taskNo.isEmpty()) {
                ctx.planNo = q.field(2).asString();
                ctx.taskNo = q.field(3).asString().trimmed();
            }
            q.close();
            const TicketRow::Values v = TicketRow::updateValues(r.ticket, w, ctx, &error);
            const NumberingAdvance cycle = LockTicketCycle(q);
            WriteBatch b;
            b.add(TicketRow::updateSql(kTable, v, QStringLiteral("流水号=?")), TicketRow::params(v) << openKey);
            b.add(cycle.sql, cycle.params);
            addWrites(b, out.ticketNo);
            const QVariantList done = b.run(q);
            if (done[0].toInt() != 1)
                return refused(QStringLiteral("要第二次称重的磅单已不存在，磅单未保存!"));
            out.planAdvanced = planWrite >= 0 && done[planWrite].toInt() > 0;
            tx.commit();
            out.key = openKey;
        }
    } catch (const NumberingError& e) {
        WriteErrorLog(e.message(), kRoutine, QStringLiteral("磅单编号失败"));
        out.message = e.message();
        out.ticketNo.clear();
        return out;
    } catch (const DbError& e) {
        WriteErrorLog(e.message(), kRoutine, QStringLiteral("磅单保存失败，车号：") + r.ticket.plate.trimmed());
        // the operator reads what failed in words (busy, connection lost, no answer), then the
        // database's own text; the error log keeps the database's text
        out.message = QStringLiteral("磅单保存失败：") + e.userMessage();
        out.ticketNo.clear();
        return out;
    }
    out.saved = true;
    AnnouncementOutbox::removed(m_main, m_station, removed);

    // Announce the weighing to the video companion (SN: the number written and the phase),
    // with any announcement still waiting from before.
    const QString sn = Handoff::sn(out.ticketNo, phaseText);
    const AnnouncementOutbox::Delivery d = AnnouncementOutbox(m_main, m_handoff, m_station).deliver(AnnouncementOutbox::Pass::AfterSave);
    out.announcementsWaiting = d.waiting;
    if (d.problem.isEmpty())
        out.handoffSn = sn;
    else
        out.handoffError = d.problem;

    return out;
}
