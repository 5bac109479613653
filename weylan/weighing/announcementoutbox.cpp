#include "weylan/weighing/announcementoutbox.h"

#include "platform/base/handoff.h"
#include "platform/base/apppaths.h"
#include "platform/base/clock.h"
#include "platform/db/dataset.h"
#include "platform/db/dbconnection.h"
#include "platform/db/dberror.h"
#include "weylan/core/mdpublic.h"
#include "weylan/core/unitdm.h"

#include <QList>
#include <QPair>
#include <QSysInfo>

namespace {
const QString kRoutine = QStringLiteral("AnnouncementOutbox=>deliver");

// The problem last written to the error log: a delivery retried every few seconds against the
// same locked or missing file writes it once.
QString& lastLogged()
{
    static QString text;
    return text;
}

void logOnce(const std::optional<QString>& databaseText, const QString& problem)
{
    if (lastLogged() == problem)
        return;
    lastLogged() = problem;
    WriteErrorLog(databaseText, kRoutine, problem);
}

int exec(Dataset& q, const QString& sql, const QVariantList& params)
{
    q.close();
    q.setSql(sql);
    q.setParams(params);
    return q.execSql();
}
}

QString AnnouncementOutbox::thisStation()
{
    return QSysInfo::machineHostName() + QLatin1Char(':') + AppPaths::programDir();
}

void AnnouncementOutbox::record(Dataset& q, const QString& station, const QString& sn)
{
    exec(q, QStringLiteral("insert into ") + kTable + QStringLiteral("(SN, Station, CreateTime) values (?, ?, ?)"),
         {sn, station, Clock::dateTimeText()});
}

AnnouncementOutbox::AnnouncementOutbox(DbConnection& main, DbConnection* handoff, const QString& station)
    : m_main(main)
    , m_handoff(handoff)
    , m_station(station)
{
}

AnnouncementOutbox::Delivery AnnouncementOutbox::deliver()
{
    Delivery d;
    QList<QPair<qlonglong, QString>> rows;
    try {
        Dataset q(&m_main, QStringLiteral("AnnouncementOutbox"));
        q.setKeepPrepared(true);
        q.setSql(QStringLiteral("select id, SN from ") + kTable + QStringLiteral(" where Station=? order by id"));
        q.setParams({m_station});
        q.open();
        for (q.first(); !q.eof(); q.next())
            rows.append({q.field(0).asInteger(), q.field(1).asString()});
    } catch (const DbError& e) {
        d.waiting = -1;
        d.problem = QStringLiteral("读取待通知的称重失败：") + e.userMessage();
        logOnce(e.message(), d.problem);
        return d;
    }
    d.waiting = int(rows.size());
    if (rows.isEmpty())
        return d;
    if (!m_handoff) {
        d.problem = QStringLiteral("没有视频抓拍数据库，称重无法通知视频抓拍");
        logOnce(std::nullopt, d.problem);
        return d;
    }
    for (const auto& [id, sn] : std::as_const(rows)) {
        try {
            m_handoff->open();
            Dataset h(m_handoff, QStringLiteral("AnnouncementHandoff"));
            h.setKeepPrepared(true);
            exec(h, QStringLiteral("insert into ") + Handoff::kTable + QStringLiteral("(SN) values(?)"), {sn});
            ++d.delivered;
        } catch (const DbError& e) {
            d.problem = QStringLiteral("视频抓拍通知写入失败（") + sn + QStringLiteral("）：") + e.userMessage();
            logOnce(e.message(), d.problem);
            return d;
        }
        try {
            Dataset q(&m_main, QStringLiteral("AnnouncementOutbox"));
            q.setKeepPrepared(true);
            exec(q, QStringLiteral("delete from ") + kTable + QStringLiteral(" where id=?"), {id});
            --d.waiting;
        } catch (const DbError& e) {
            // announced, but still recorded: the next pass announces it again (a second photo set)
            d.problem = QStringLiteral("已通知视频抓拍的称重未能从待通知记录中删除（") + sn + QStringLiteral("）：") + e.userMessage();
            logOnce(e.message(), d.problem);
            return d;
        }
    }
    lastLogged().clear();
    return d;
}

AnnouncementOutbox::Delivery DeliverStationAnnouncements()
{
    if (!DM)
        return {};
    return AnnouncementOutbox(DM->mainConnect, &DM->LocConnect).deliver();
}
