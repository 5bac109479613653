#include "weylan/weighing/detailedsetup.h"

#include "platform/base/msg.h"
#include "platform/db/dataset.h"
#include "platform/db/dberror.h"
#include "platform/db/transaction.h"
#include "platform/serial/serialsettings.h"
#include "weylan/core/mdpublic.h"
#include "weylan/core/dmpas.h"

#include <QSet>

namespace {
// A whole number of an edit, or the message naming its text.
QString wholeInto(const QString& text, int min, int max, int& out)
{
    const std::optional<int> v = ScalePorts::WholeNumber(text);
    if (!v)
        return ScalePorts::NotAnIntegerMessage(text);
    if (*v < min || *v > max)
        return QStringLiteral("数值 %1 超出范围（%2-%3）").arg(*v).arg(min).arg(max);
    out = *v;
    return QString();
}
}

DetailedSetup::Screen DetailedSetup::ScreenOf(const TjlNodeStruct& config)
{
    Screen s;
    for (int n = 1; n <= kTabs; ++n)
        s.tabs[size_t(n)] = ScalePorts::PortPanelOf(config.Ports[size_t(n)]);
    s.timeOut1 = config.Ports[1].TimeOut;
    s.timeOut2 = config.Ports[2].TimeOut;
    s.readNum1 = QString::number(config.Ports[1].ReadNum);
    s.readNum2 = QString::number(config.Ports[2].ReadNum);
    s.inTime = InTime;
    s.outTime = OutTime;
    s.inTime2 = InTime2;
    s.outTime2 = OutTime2;
    s.indicatorNo1 = config.gybbh1;
    s.indicatorNo2 = config.gybbh2;
    s.indicatorName2 = config.gybbh2;
    return s;
}

QString DetailedSetup::Apply(const Screen& screen, TjlNodeStruct& config)
{
    TjlNodeStruct c = config;
    // the two scales of a two-scale station read at once: one device cannot serve both
    if (ScaleMode == QLatin1String("2") && SerialLine::sameDevice(screen.tabs[1].Port, screen.tabs[2].Port))
        return QStringLiteral("秤或仪表1和秤或仪表2的串口不能相同，请为两台秤选择不同的串口！");
    for (int n = 1; n <= kTabs; ++n) {
        QString unused;
        const QString error = ScalePorts::ApplyPortPanel(screen.tabs[size_t(n)], c.Ports[size_t(n)], unused);
        if (!error.isEmpty())
            return error;
    }
    // the time-outs are the ports' read intervals in milliseconds: the port opens only with a
    // whole number
    int timeOut1 = 0, timeOut2 = 0, readNum1 = 0, readNum2 = 0;
    for (const QString& error : {wholeInto(screen.timeOut1, 0, 60000, timeOut1), wholeInto(screen.timeOut2, 0, 60000, timeOut2),
                                 wholeInto(screen.readNum1, 0, 255, readNum1), wholeInto(screen.readNum2, 0, 255, readNum2)})
        if (!error.isEmpty())
            return error;
    c.Ports[1].TimeOut = screen.timeOut1.trimmed();
    c.Ports[1].ReadNum = std::uint8_t(readNum1);
    for (int n = 2; n <= 4; ++n) {
        c.Ports[size_t(n)].TimeOut = screen.timeOut2.trimmed();
        c.Ports[size_t(n)].ReadNum = std::uint8_t(readNum2);
    }
    c.gybbh1 = screen.indicatorNo1;
    c.gybbh2 = screen.indicatorName2.isEmpty() ? QString() : screen.indicatorNo2;
    config = c;
    return QString();
}

bool DetailedSetup::Save(const Screen& screen)
{
    TjlNodeStruct c = StationConfig;
    const QString error = Apply(screen, c);
    if (!error.isEmpty()) {
        Msg::showError(error);
        return false;
    }
    if (!dmFrm) {
        Msg::showError(QStringLiteral("参数保存失败：串口设置没有载入。"));
        return false;
    }
    const TjlNodeStruct before = StationConfig;
    const QString times[] = {InTime, OutTime, InTime2, OutTime2};
    StationConfig = c;
    InTime = screen.inTime;
    OutTime = screen.outTime;
    InTime2 = screen.inTime2;
    OutTime2 = screen.outTime2;
    QString why;
    if (!dmFrm->SavePortConfig(&why)) {
        StationConfig = before;
        InTime = times[0];
        OutTime = times[1];
        InTime2 = times[2];
        OutTime2 = times[3];
        Msg::showError(QStringLiteral("参数保存失败：") + why);
        return false;
    }
    Msg::box(QStringLiteral("提示"), QStringLiteral("参数保存成功!"), Msg::Ok);
    return true;
}

QList<DetailedSetup::Indicator> DetailedSetup::Indicators(DbConnection& c)
{
    QList<Indicator> out;
    try {
        Dataset q(&c, QStringLiteral("indicators"));
        q.setSql(QStringLiteral("select rtrim(YBH) as ybh, rtrim(YBMC) as ybmc, rtrim(COMM) as comm from JL_YBXX order by YBH"));
        q.open();
        for (q.first(); !q.eof(); q.next())
            out.append({q.fieldByName(QStringLiteral("ybh")).asString(), q.fieldByName(QStringLiteral("ybmc")).asString(),
                        q.fieldByName(QStringLiteral("comm")).asString()});
    } catch (const std::exception&) {
        return {};
    }
    return out;
}

DetailedSetup::IndicatorChoice DetailedSetup::IndicatorChoiceOf(const QList<Indicator>& indicators, const QString& stored)
{
    IndicatorChoice c;
    for (const Indicator& i : indicators) {
        c.numbers << i.number;
        c.names << (i.name.isEmpty() ? i.number : i.name);
    }
    if (stored.isEmpty())
        return c;
    c.selected = int(c.numbers.indexOf(stored));
    if (c.selected < 0) {
        c.numbers << stored;
        c.names << stored;
        c.selected = int(c.numbers.size()) - 1;
    }
    return c;
}

QString DetailedSetup::CardRegistration::message() const
{
    if (!error.isEmpty())
        return QStringLiteral("卡号没有导入，数据库中没有保存任何卡号：") + error;
    if (complete())
        return QStringLiteral("将卡号导入到数据库中保存成功!");
    QString text = QStringLiteral("以下卡号超过%1个字符，没有导入：\n").arg(kCardNumberLength) + tooLong.join(QLatin1Char('\n'));
    if (!stored.isEmpty())
        text += QStringLiteral("\n其余卡号已导入（新增%1个）。").arg(stored.size());
    return text;
}

DetailedSetup::CardRegistration DetailedSetup::RegisterCards(DbConnection& c, const QStringList& entries)
{
    CardRegistration r;
    QStringList cards;
    for (const QString& entry : entries) {
        const QString card = entry.trimmed();
        if (card.isEmpty())
            continue;
        if (card.size() > kCardNumberLength) {
            if (!r.tooLong.contains(card))
                r.tooLong << card;
            continue;
        }
        if (!cards.contains(card))
            cards << card;
    }
    try {
        Transaction t(c);
        Dataset q(&c, QStringLiteral("cards"));
        for (const QString& card : cards) {
            q.setSql(QStringLiteral("select 卡号 from dict_jhgl where 卡号=?"));
            q.addParam(card);
            q.open();
            if (!q.isEmpty()) {
                r.alreadyThere << card;
                continue;
            }
            q.setSql(QStringLiteral("insert into dict_jhgl(卡号) values(?)"));
            q.addParam(card);
            q.execSql();
            r.stored << card;
        }
        t.commit();
    } catch (const std::exception& e) {
        const auto* db = dynamic_cast<const DbError*>(&e);
        r.error = db ? db->message() : QString::fromUtf8(e.what());
        r.stored.clear();
        r.alreadyThere.clear();
    }
    return r;
}
