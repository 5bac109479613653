/*
 * Converts between the station record's port blocks and the texts of the six-tab port setup
 * screen, and between that screen and the database for indicators and cards. ScreenOf fills a
 * Screen from the record and, where given, from the texts held in ConfigFile.ini. Apply compares
 * the edited Screen with the one first shown and writes only changed fields of visible tabs into a
 * copy of the record, handing the copy back only when every changed field parses. Save runs Apply
 * on StationConfig, swaps in the result and the changed timing texts, and restores both when
 * SavePortConfig reports failure. Indicators and IndicatorChoiceOf build the indicator lists, and
 * RegisterCards adds plan rows for cards within one transaction.
 */
#include "weylan/weighing/detailedsetup.h"

#include "platform/base/msg.h"
#include "platform/db/dataset.h"
#include "platform/db/dberror.h"
#include "platform/db/transaction.h"
#include "platform/ini/inifile.h"
#include "platform/serial/serialsettings.h"
#include "weylan/core/mdpublic.h"
#include "weylan/core/dmpas.h"

#include <QSet>
#include <functional>

namespace {
// A whole number of an edit, or the message naming its text.
QString wholeInto(const QString& text, int min, int max, int& out)
{
    const std::optional<int> v = ScalePorts::WholeNumber(text);
    // When the text is no number, the caller gets ScalePorts' own message, and `out` keeps its
    // value; an out-of-range number also leaves it untouched.
    if (!v)
        return ScalePorts::NotAnIntegerMessage(text);
    // Both bounds are inclusive: with min 0 and max 255, 255 passes and 256 gives the range
    // message.
    if (*v < min || *v > max)
        return QStringLiteral("数值 %1 超出范围（%2-%3）").arg(*v).arg(min).arg(max);
    out = *v;
    return QString();
}

// The key of port n: no suffix for port 1, the port number for the others.
QString key(const char* base, int n)
{
    // For example, key("ReadNum", 1) gives "ReadNum" and key("ReadNum", 2) gives "ReadNum2", which
    // are the ini key names ScreenOf reads.
    return QString::fromLatin1(base) + (n == 1 ? QString() : QString::number(n));
}

// The entry of `entries` that `field` names without regard to case, else the field as it is.
QString entryOrText(const QString& field, const QStringList& entries)
{
    // Returns the list's own spelling, so "even" becomes "Even" and matches a combo entry; a text
    // that no entry matches, an empty one included, comes back unchanged.
    for (const QString& e : entries)
        if (e.compare(field, Qt::CaseInsensitive) == 0)
            return e;
    return field;
}

// The text ConfigFile.ini holds for a byte field when it loads as `value` (or is no number,
// which loads as the field's default); else the value as a number.
QString storedByte(const TIniFile* stored, const QString& section, const QString& k, std::uint8_t value)
{
    // Without the ini file, or without the key in it, the record's number is shown.
    if (!stored || !stored->ValueExists(section, k))
        return QString::number(value);
    const QString text = stored->ReadString(section, k, QString());
    const std::optional<int> v = ScalePorts::WholeNumber(text);
    // Only the low byte of the stored number is compared, because the field is a byte: "300" gives
    // 300 & 0xFF = 44 and is shown as "300" when the record holds 44. Text that is no number is
    // always shown as it stands.
    return !v || std::uint8_t(*v & 0xFF) == value ? text : QString::number(value);
}

// The changed fields of one tab into its block; the message of a changed number that is none.
QString applyTab(const ScalePorts::PortPanel& p, const ScalePorts::PortPanel& was, TjlPortStruct& block)
{
    // The three arrays line up by index, so entry k of the screen, of the shown screen and of the
    // block names the same frame field; their orders must stay matched.
    const QString* texts[] = {&p.ReceiveNumber, &p.StartTag, &p.SpaceNumber, &p.ValidNumber};
    const QString* shown[] = {&was.ReceiveNumber, &was.StartTag, &was.SpaceNumber, &was.ValidNumber};
    std::uint8_t* fields[] = {&block.ReceiveNumber, &block.StartTag, &block.SpaceNumber, &block.ValidNumber};
    for (int k = 0; k < 4; ++k) {
        // An untouched text is skipped even when it is no number, so a stored text such as an
        // empty entry survives a save without being rejected.
        if (*texts[k] == *shown[k])
            continue;
        int v = 0;
        // The first bad changed field ends the tab, but fields earlier in the arrays may already
        // be written into `block`; Apply's copy keeps that from reaching the record.
        const QString error = wholeInto(*texts[k], 0, DetailedSetup::kByteMax, v);
        if (!error.isEmpty())
            return error;
        *fields[k] = std::uint8_t(v);
    }
    if (p.Port != was.Port)
        block.Port = p.Port.trimmed();
    // A change to any one of the four line settings rebuilds the whole Protocl text from all four
    // screen texts, e.g. "9600,Even,8,1".
    if (p.Baud != was.Baud || p.Parity != was.Parity || p.DataBits != was.DataBits || p.StopBits != was.StopBits)
        block.Protocl = p.Baud + ',' + p.Parity + ',' + p.DataBits + ',' + p.StopBits;
    if (p.StoreFormat != was.StoreFormat)
        block.StoreFormat = std::uint8_t(p.StoreFormat == 0 ? 0 : 1);
    if (p.Serial != was.Serial)
        block.Serial = p.Serial;
    return QString();
}
}

ScalePorts::PortPanel DetailedSetup::PanelOf(const TjlPortStruct& block)
{
    ScalePorts::PortPanel p = ScalePorts::PortPanelOf(block);
    // QStringList::value gives an empty text for a missing field, so a short Protocl such as
    // "9600" leaves parity, data bits and stop bits empty.
    const QStringList f = block.Protocl.split(QLatin1Char(','));
    p.Parity = entryOrText(f.value(1), {QStringLiteral("None"), QStringLiteral("Odd"), QStringLiteral("Even"),
                                        QStringLiteral("Mark"), QStringLiteral("Space")});
    p.DataBits = entryOrText(f.value(2), {QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("8")});
    p.StopBits = entryOrText(f.value(3), {QStringLiteral("1"), QStringLiteral("1.5"), QStringLiteral("2")});
    // Assigned raw after PortPanelOf, so a stored value other than 0 or 1 stays on the panel until
    // the operator changes it.
    p.StoreFormat = block.StoreFormat;
    return p;
}

DetailedSetup::Screen DetailedSetup::ScreenOf(const TjlNodeStruct& config, const TIniFile* stored)
{
    Screen s;
    const QString df = QStringLiteral("DataFormat"), sp = QStringLiteral("SysPort");
    // Index 0 of the tabs array is unused; tabs and blocks run from 1 to kTabs.
    for (int n = 1; n <= kTabs; ++n) {
        const TjlPortStruct& b = config.Ports[size_t(n)];
        ScalePorts::PortPanel& p = s.tabs[size_t(n)];
        p = PanelOf(b);
        // Only blocks 1 to 4 take their frame texts from the ini file; tabs 5 and 6 keep the texts
        // PanelOf gave them.
        if (n > 4)
            continue;
        p.ReceiveNumber = storedByte(stored, df, key("ReceiveNumber", n), b.ReceiveNumber);
        p.StartTag = storedByte(stored, df, key("StartTag", n), b.StartTag);
        p.SpaceNumber = storedByte(stored, df, key("SpaceNumber", n), b.SpaceNumber);
        p.ValidNumber = storedByte(stored, df, key("ValidNumber", n), b.ValidNumber);
    }
    // The time-outs are texts in the record and are shown as they are, while ReadNum of blocks 1
    // and 2 is matched against the SysPort section of the ini file.
    s.timeOut1 = config.Ports[1].TimeOut;
    s.timeOut2 = config.Ports[2].TimeOut;
    s.readNum1 = storedByte(stored, sp, key("ReadNum", 1), config.Ports[1].ReadNum);
    s.readNum2 = storedByte(stored, sp, key("ReadNum", 2), config.Ports[2].ReadNum);
    // The timing texts come from the globals InTime to OutTime2 and not from the record; Save
    // writes changed ones back to those globals.
    s.inTime = InTime;
    s.outTime = OutTime;
    s.inTime2 = InTime2;
    s.outTime2 = OutTime2;
    s.indicatorNo1 = config.gybbh1;
    s.indicatorNo2 = config.gybbh2;
    s.indicatorName2 = config.gybbh2;
    return s;
}

bool DetailedSetup::InRange(const QString& text, int min, int max)
{
    const std::optional<int> v = ScalePorts::WholeNumber(text);
    return v && *v >= min && *v <= max;
}

QString DetailedSetup::Apply(const Screen& screen, const Screen& shown, const Visible& visible, TjlNodeStruct& config)
{
    // All changes go into this copy, so every error return leaves `config` exactly as it was.
    TjlNodeStruct c = config;
    // the two scales of a two-scale station read at once: one device cannot serve both
    if (ScaleMode == QLatin1String("2") && SerialLine::sameDevice(screen.tabs[1].Port, screen.tabs[2].Port))
        return QStringLiteral("秤或仪表1和秤或仪表2的串口不能相同，请为两台秤选择不同的串口！");
    // Tabs are applied in order from 1 to 6; the first tab with an error stops the loop before
    // later tabs are checked.
    for (int n = 1; n <= kTabs; ++n) {
        if (!visible[size_t(n)])
            continue; // a hidden tab's block stays as it was loaded
        const QString error = applyTab(screen.tabs[size_t(n)], shown.tabs[size_t(n)], c.Ports[size_t(n)]);
        if (!error.isEmpty())
            return error;
    }
    // a changed number of a shown tab goes to the blocks of its field whose tabs are shown
    // (Edit15 and Edit5 of tab 2 are the fields of blocks 2, 3 and 4)
    using Set = std::function<void(TjlPortStruct& block, int value)>;
    // Applies one shared edit. If the text is unchanged, or the first block's tab is hidden, it
    // writes nothing and returns no error. With tabs 2 and 4 visible and 3 hidden, a changed
    // timeOut2 of "500" is checked against 0 to 60000 and written to blocks 2 and 4 only.
    const auto number = [&](const QString& text, const QString& was, int max, std::initializer_list<int> blocks, const Set& set) {
        if (text == was || !visible[size_t(*blocks.begin())])
            return QString();
        int v = 0;
        const QString error = wholeInto(text, 0, max, v);
        if (error.isEmpty())
            for (int n : blocks)
                if (visible[size_t(n)])
                    set(c.Ports[size_t(n)], v);
        return error;
    };
    // the time-outs are the ports' read intervals in milliseconds: the port opens only with a
    // whole number
    const auto timeOut = [](const QString& text) { return [text](TjlPortStruct& b, int) { b.TimeOut = text.trimmed(); }; };
    const auto readNum = [](TjlPortStruct& b, int v) { b.ReadNum = std::uint8_t(v); };
    // All four edits are evaluated, each writing into `c`, before any message is looked at; the
    // first non-empty message in this order is returned and `config` is left alone.
    for (const QString& error : {number(screen.timeOut1, shown.timeOut1, kTimeOutMax, {1}, timeOut(screen.timeOut1)),
                                 number(screen.timeOut2, shown.timeOut2, kTimeOutMax, {2, 3, 4}, timeOut(screen.timeOut2)),
                                 number(screen.readNum1, shown.readNum1, kByteMax, {1}, readNum),
                                 number(screen.readNum2, shown.readNum2, kByteMax, {2, 3, 4}, readNum)})
        if (!error.isEmpty())
            return error;
    if (screen.indicatorNo1 != shown.indicatorNo1)
        c.gybbh1 = screen.indicatorNo1;
    if (screen.indicatorNo2 != shown.indicatorNo2 || screen.indicatorName2 != shown.indicatorName2)
        c.gybbh2 = screen.indicatorName2.isEmpty() ? QString() : screen.indicatorNo2;
    // Reached only when every check passed, so the whole copy replaces `config` at once.
    config = c;
    return QString();
}

bool DetailedSetup::Save(const Screen& screen, const Screen& shown, const Visible& visible)
{
    // Apply works on a copy of StationConfig, so a bad field shows its message and changes neither
    // the record nor the timing texts.
    TjlNodeStruct c = StationConfig;
    const QString error = Apply(screen, shown, visible, c);
    if (!error.isEmpty()) {
        Msg::showError(error);
        return false;
    }
    // Without dmFrm there is nothing to call SavePortConfig on, so the save stops before any
    // global is touched.
    if (!dmFrm) {
        Msg::showError(QStringLiteral("参数保存失败：串口设置没有载入。"));
        return false;
    }
    // The record and the timing texts are kept so that a failed write can put back exactly what
    // was there.
    const TjlNodeStruct before = StationConfig;
    QString* const times[] = {&InTime, &OutTime, &InTime2, &OutTime2};
    const QString was[] = {InTime, OutTime, InTime2, OutTime2};
    const QString typed[] = {screen.inTime, screen.outTime, screen.inTime2, screen.outTime2};
    const QString wasShown[] = {shown.inTime, shown.outTime, shown.inTime2, shown.outTime2};
    // The new record and timing texts are in place before SavePortConfig is called, and are undone
    // if it returns false.
    StationConfig = c;
    for (int i = 0; i < 4; ++i)
        if (typed[i] != wasShown[i])
            *times[i] = typed[i];
    QString why;
    if (!dmFrm->SavePortConfig(&why)) {
        StationConfig = before;
        for (int i = 0; i < 4; ++i)
            *times[i] = was[i];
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
        // rtrim in the statement removes trailing blanks from the number, name and port, so they
        // compare equal to typed or stored texts.
        q.setSql(QStringLiteral("select rtrim(YBH) as ybh, rtrim(YBMC) as ybmc, rtrim(COMM) as comm from JL_YBXX order by YBH"));
        q.open();
        for (q.first(); !q.eof(); q.next())
            out.append({q.fieldByName(QStringLiteral("ybh")).asString(), q.fieldByName(QStringLiteral("ybmc")).asString(),
                        q.fieldByName(QStringLiteral("comm")).asString()});
    } catch (const std::exception&) {
        // Any exception, such as a missing JL_YBXX table, gives an empty list rather than the rows
        // read so far.
        return {};
    }
    return out;
}

DetailedSetup::IndicatorChoice DetailedSetup::IndicatorChoiceOf(const QList<Indicator>& indicators, const QString& stored)
{
    IndicatorChoice c;
    // numbers and names stay parallel by index; an indicator without a name is listed under its
    // number.
    for (const Indicator& i : indicators) {
        c.numbers << i.number;
        c.names << (i.name.isEmpty() ? i.number : i.name);
    }
    // An empty stored number selects nothing (-1) and adds no entry.
    if (stored.isEmpty())
        return c;
    // A stored number missing from the table is appended as both number and name and then
    // selected: three indicators and a stored "Y9" give four entries with selected 3.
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
    // A database error takes precedence over too-long cards, because in that case nothing was
    // stored.
    if (!error.isEmpty())
        return QStringLiteral("卡号没有导入，数据库中没有保存任何卡号：") + error;
    if (complete())
        return QStringLiteral("将卡号导入到数据库中保存成功!");
    // The refused cards are listed one per line, followed by the count of new rows when any were
    // added.
    QString text = QStringLiteral("以下卡号超过%1个字符，没有导入：\n").arg(kCardNumberLength) + tooLong.join(QLatin1Char('\n'));
    if (!stored.isEmpty())
        text += QStringLiteral("\n其余卡号已导入（新增%1个）。").arg(stored.size());
    return text;
}

DetailedSetup::CardRegistration DetailedSetup::RegisterCards(DbConnection& c, const QStringList& entries)
{
    CardRegistration r;
    QStringList cards;
    // Entries are trimmed before the length check, so blanks around a 30-character card do not get
    // it refused; duplicates are collapsed in list order, among both accepted and refused cards.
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
        // Every card is handled within one Transaction that is committed only after the last card;
        // an exception skips the commit.
        Transaction t(c);
        Dataset q(&c, QStringLiteral("cards"));
        for (const QString& card : cards) {
            // The same dataset alternates between select and insert, so the statement and its
            // parameter are set again for each card. A card that already has a row goes to
            // alreadyThere and is not inserted again.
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
        // A DbError carries the database's own message, and other exceptions fall back to what().
        const auto* db = dynamic_cast<const DbError*>(&e);
        r.error = db ? db->message() : QString::fromUtf8(e.what());
        // Both lists are cleared, so a failed registration reports no card as stored or already
        // present.
        r.stored.clear();
        r.alreadyThere.clear();
    }
    return r;
}
