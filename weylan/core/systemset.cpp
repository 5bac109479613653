/*
 * Holds the parameter screen's handling of the InforCode options, the ticket cycle row, the
 * station ini files and the caption dictionaries. The option table from options() drives reading,
 * through ReadOptions and then shownValue per control, and saving. For a save the screen fills a
 * Values with the controls as they stand now and as they stood at open; CheckRanges refuses bad
 * edits, and SaveOptions writes only the changed options inside one Transaction. The station files
 * go through SaveStationFiles and ShareSwitches, and a StationFilesBackup taken beforehand lets
 * restore put both files back. The caption functions read and rename dict_sz and t_meun_t rows
 * directly.
 */
#include "weylan/core/systemset.h"

#include "platform/base/apppaths.h"
#include "platform/base/replacingfile.h"
#include "platform/db/dataset.h"
#include "platform/db/dberror.h"
#include "platform/db/transaction.h"
#include "platform/ini/inifile.h"
#include "weylan/core/mdpublic.h"

#include <QFile>

#include <algorithm>

namespace SystemSet {
namespace {
// A text option writes whatever its edit holds; whenMissing is what the edit shows when there is
// no row.
Option text(const char* code, const char* caption, const char* whenMissing)
{
    return {QString::fromLatin1(code), QString::fromUtf8(caption), Kind::Text, {}, false, QString::fromUtf8(whenMissing)};
}
// The missing value is the on or off text itself, so shownValue can hand it straight to the check
// box.
Option check(const char* code, const char* caption, const char* on, const char* off, bool tickedWhenMissing)
{
    return {QString::fromLatin1(code), QString::fromUtf8(caption), Kind::Check,
            {QString::fromLatin1(on), QString::fromLatin1(off)}, false,
            QString::fromLatin1(tickedWhenMissing ? on : off)};
}
// Buttons are valued "1" up to the count: 3 buttons give "1", "2" and "3".
Option choice(const char* code, const char* caption, int buttons, const char* whenMissing, bool alwaysWrites = false)
{
    QStringList values;
    for (int i = 1; i <= buttons; ++i)
        values << QString::number(i);
    return {QString::fromLatin1(code), QString::fromUtf8(caption), Kind::Choice, values, alwaysWrites,
            QString::fromLatin1(whenMissing)};
}

// A DbError supplies the database's own message; any other exception falls back to what(), read as
// UTF-8.
QString failure(const QString& what, const std::exception& e)
{
    const auto* db = dynamic_cast<const DbError*>(&e);
    return what + (db ? db->message() : QString::fromUtf8(e.what()));
}

// Surrounding spaces are allowed, so "  3 " gives 3. "3.0", an empty text or a number beyond int
// gives nullopt.
std::optional<int> wholeNumber(const QString& text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}
}

const QList<Option>& options()
{
    // Built once on first use. The order here is the order SaveOptions writes in, and option()
    // returns pointers into this list that stay valid for the rest of the run.
    static const QList<Option> list = {
        text("0401", "磅单类型及名称", "过称单"),
        text("0402", "本机计量点号", "01"),
        choice("0403", "结算重量单位", 2, "1", true),
        choice("0810", "单件重量单位", 2, "1", true),
        text("0404", "小数位数", "2"),
        text("0405", "本机秤号", "1#"),
        text("0406", "完整称重操作的称重次数", "2"),
        text("0407", "最大打印次数", "5"),
        check("0408", "每车称重都去皮", "1", "2", true),
        check("0409", "界面信息驻留", "1", "2", true),
        choice("0410", "结算方式", 6, "1"),
        text("0411", "单价小数位数", "2"),
        check("0412", "是否四舍五入", "1", "2", true),
        choice("0413", "结算金额到元到角到分", 3, "1"),
        choice("0414", "系统磅单内号处理方式", 3, "3"),
        choice("0415", "年+月+日+流水号或基号递增", 2, ""),
        text("0416", "基号", "1001"),
        check("0417", "串口1", "1", "0", false),
        check("0418", "串口2", "1", "0", false),
        choice("5002", "捡货箱设置", 3, "1"),
        choice("5005", "验货模式", 3, "1"),
        text("5007", "每超过几种产品增加固定重量", ""),
        text("5008", "增加的固定重量(克)", ""),
        choice("5009", "固定重量增加启用", 2, "1"),
        choice("5010", "称重方式", 2, "1"),
        check("5110", "是否打印", "1", "2", true),
        text("6001", "每吨单价（元）", "2"),
        text("6002", "收费最小金额（元）", "8"),
        choice("5100", "扣杂选择", 3, "1"),
        text("5101", "起磅点", "2"),
        text("5102", "自动稳定时间", "5"),
        text("5103", "预置扣重", "10"),
        text("5104", "预置扣率", "2"),
        choice("5105", "称重模式设置", 3, "1"),
        check("5106", "输入快捷码有效", "1", "0", true),
        check("5107", "下拉列表检索", "1", "0", true),
        check("5108", "历史皮重提示", "1", "0", true),
    };
    return list;
}

const Option* option(const QString& code)
{
    // A linear search; null for a code not in the list.
    for (const Option& o : options())
        if (o.code == code)
            return &o;
    return nullptr;
}

QMap<QString, QString> ReadOptions(DbConnection& c)
{
    Dataset q(&c, QStringLiteral("systemset"));
    q.setSql(QStringLiteral("select Code, Infor from InforCode"));
    q.open();
    QMap<QString, QString> out;
    // Codes are trimmed so that a padded Code column still matches the option codes, while Infor
    // is kept as stored. A code found twice keeps the later row, because QMap::insert replaces.
    for (q.first(); !q.eof(); q.next())
        out.insert(q.fieldByName(QStringLiteral("Code")).asString().trimmed(),
                   q.fieldByName(QStringLiteral("Infor")).asString());
    return out;
}

QString shownValue(const Option& o, const QMap<QString, QString>& stored)
{
    const auto it = stored.find(o.code);
    if (it == stored.end())
        return o.whenMissing;
    // a ticket template must be named
    if (o.code == QLatin1String("0401") && it->isEmpty())
        return o.whenMissing;
    return *it;
}

std::optional<Cycle> ReadCycle(DbConnection& c)
{
    Dataset q(&c, QStringLiteral("systemset"));
    q.setSql(QStringLiteral("select beg, en, KEYVALUES from ZY_SYSINFO where VIEWKEY=?"));
    q.addParam(QStringLiteral("5"));
    q.open();
    // Without row 5 there is no cycle: nullopt.
    if (q.isEmpty())
        return std::nullopt;
    return Cycle{q.fieldByName(QStringLiteral("beg")).asString(), q.fieldByName(QStringLiteral("en")).asString(),
                 q.fieldByName(QStringLiteral("KEYVALUES")).asString()};
}

bool Changed(const Values& v, const QString& code)
{
    const auto at = v.optionsAtOpen.find(code);
    // An option missing from optionsAtOpen counts as changed, so one absent from both maps counts
    // as changed. One missing from options reads as nullopt, so nullopt at open and absent now
    // counts as unchanged.
    return at == v.optionsAtOpen.end() || *at != v.options.value(code);
}

std::optional<Outcome> CheckRanges(const Values& v)
{
    struct Range {
        const char* code;
        int low, high;
        const char* message;
    };
    // The bounds are inclusive: "5" for 0404 passes, while "6" or "2.5" is refused.
    static const Range ranges[] = {
        {"0404", 0, 5, "“小数位数”必须是0到5之间的整数，请重新输入！"},
        {"0411", 0, 5, "“单价小数位数”必须是0到5之间的整数，请重新输入！"},
        {"0406", 1, 2, "“完整称重操作的称重次数”只能是1或2，请重新输入！"},
        {"5102", 0, 60, "“自动稳定时间”必须是0到60之间的秒数，请重新输入！"},
    };
    for (const Range& r : ranges) {
        const QString code = QString::fromLatin1(r.code);
        const auto it = v.options.find(code);
        // An option with no entry, with no button chosen, or left as it was, is not checked.
        if (it == v.options.end() || !it->has_value() || !Changed(v, code))
            continue;
        const std::optional<int> n = wholeNumber(**it);
        // The first failing range wins, and its code goes into the Outcome so the screen can point
        // at that field.
        if (!n || *n < r.low || *n > r.high)
            return Outcome{{false, QString::fromUtf8(r.message)}, code};
    }
    // the counter rule counts 0416 up: the next weighing could not be numbered from anything else
    const QString ruleCode = QStringLiteral("0415");
    const auto rule = v.options.find(ruleCode);
    const auto counter = v.options.find(kCounterCode);
    // The counter is also checked when only the rule was switched on, so an old counter is not
    // kept under the new rule unchecked.
    if (rule != v.options.end() && rule->value_or(QString()) == QLatin1String("2")
        && (Changed(v, ruleCode) || Changed(v, kCounterCode))) {
        const QString text = counter == v.options.end() ? QString() : counter->value_or(QString()).trimmed();
        bool ok = false;
        // toLongLong rejects values beyond 64 bits but accepts a sign, which the digit test
        // refuses. So "1001" passes, while "+1001", "-3", "" and "99999999999999999999" are
        // refused.
        text.toLongLong(&ok);
        const bool digits = !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar ch) { return ch.isDigit(); });
        if (!ok || !digits)
            return Outcome{{false, QStringLiteral("选择“基号递增”时，“基号”必须是整数，请重新输入！")}, kCounterCode};
    }
    return std::nullopt;
}

Outcome SaveOptions(DbConnection& c, const Values& v)
{
    // The ranges are checked before the transaction opens, so a refused value writes nothing.
    if (const std::optional<Outcome> refused = CheckRanges(v))
        return *refused;
    // step names the row being written when an exception leaves, and the failure message shows it.
    QString step;
    try {
        Transaction t(c);
        Dataset q(&c, QStringLiteral("systemset"));
        // Returns execSql's count; a zero count from the customer update leads to the insert
        // below.
        auto write = [&](const QString& code, const QString& value) {
            step = code;
            q.setSql(QStringLiteral("update InforCode set Infor=? where Code=?"));
            q.setParams({value, code});
            return q.execSql();
        };
        // Short-circuit: the update runs only for a changed name, and the insert only when that
        // update touched no row.
        if (v.customerName != v.customerNameAtStart && write(kCustomerCode, v.customerName) == 0) {
            q.setSql(QStringLiteral("insert into InforCode(Code, Name, Infor) values(?,?,?)"));
            q.setParams({kCustomerCode, QStringLiteral("用户名称"), v.customerName});
            q.execSql();
        }
        for (const Option& o : options()) {
            // untouched: the stored text stays as it is (the counter rule of another station
            // may also have counted 0416 up since the screen opened)
            if (!Changed(v, o.code))
                continue;
            std::optional<QString> value = v.options.value(o.code);
            // For 0403 or 0810 with neither button chosen, values.value(1) is "2", the second
            // button's value.
            if (!value && o.alwaysWrites)
                value = o.values.value(1);
            if (value)
                write(o.code, *value); // an option without a row stays without one
        }
        // the cycle advances with every save of any station: the same as for the counter
        if (!(v.cycle == v.cycleAtOpen)) {
            step = QStringLiteral("ZY_SYSINFO 5");
            q.setSql(QStringLiteral("update ZY_SYSINFO set en=?, beg=?, KEYVALUES=? where VIEWKEY=?"));
            q.setParams({v.cycle.end.trimmed(), v.cycle.begin.trimmed(), v.cycle.now.trimmed(), QStringLiteral("5")});
            q.execSql();
        }
        // step is cleared before the commit, so a failing commit names no option code.
        step.clear();
        t.commit();
    } catch (const std::exception& e) {
        // The message shows the step in full-width brackets, for example （0404）, when an option
        // write failed. The Outcome code stays empty because no range was refused.
        const QString where = step.isEmpty() ? QString() : QStringLiteral("（") + step + QStringLiteral("）");
        return Outcome{{false, failure(QStringLiteral("系统参数保存失败") + where + QStringLiteral("，数据库中的参数都没有保存：\n"), e)},
                       QString()};
    }
    return Outcome{{true, QString()}, QString()};
}

namespace {
const QString kDb = QStringLiteral("DB");
// Ties an ini key under [DB] to its bool member of StationFiles and to the shared text that later
// screens read.
struct Switch {
    const char* key;
    bool StationFiles::*flag;
    QString* shared;
};
QList<Switch> switches()
{
    // Reading, saving and sharing all walk this one list, so each switch is handled alike in all
    // three.
    return {{"kh", &StationFiles::cardReader1, &CardReader1On},   {"kzx1", &StationFiles::controlBox1, &ControlBox1On},
            {"kzx2", &StationFiles::controlBox2, &ControlBox2On}, {"hw", &StationFiles::infrared, &InfraredOn},
            {"sx", &StationFiles::cardReader2, &CardReader2On},   {"showprint", &StationFiles::printPrompt, &PrintPromptOn}};
}
}

StationFiles ReadStationFiles()
{
    const TIniFile ini(AppPaths::file(QStringLiteral("LocPara.ini")));
    StationFiles f;
    // path is read from the file, but dbType is taken from the shared DbType value and not read
    // again from the file.
    f.path = ini.ReadString(kDb, QStringLiteral("path"), QString());
    f.dbType = DbType;
    for (const Switch& s : switches())
        f.*s.flag = ini.ReadString(kDb, QString::fromLatin1(s.key), QStringLiteral("0")) == QLatin1String("1");
    return f;
}

QString SaveStationFiles(const StationFiles& f, const StationFiles& opened, const std::optional<QString>& decimals)
{
    const QString sysSet = QStringLiteral("SysSet"), decimalKey = QStringLiteral("Decimal");
    TIniFile config(AppPaths::file(QStringLiteral("ConfigFile.ini")));
    // The previous Decimal, or nullopt when the key did not exist, is kept so that a later failure
    // can restore or delete it.
    const std::optional<QString> decimalsBefore =
        config.ValueExists(sysSet, decimalKey) ? std::optional<QString>(config.ReadString(sysSet, decimalKey, QString())) : std::nullopt;
    // A failed ConfigFile.ini write returns at once, before LocPara.ini is touched.
    if (decimals && !config.WriteString(sysSet, decimalKey, decimals->trimmed()))
        return config.errorString();
    QList<TIniFile::Value> values;
    for (const Switch& s : switches())
        if (f.*s.flag != opened.*s.flag)
            values.append({kDb, QString::fromLatin1(s.key), f.*s.flag ? QStringLiteral("1") : QStringLiteral("0")});
    // Anything but "1" is written as "2", so an opened "" and a chosen "2" count as the same and
    // nothing is written.
    const auto typeText = [](const StationFiles& x) { return x.dbType == QLatin1String("1") ? QStringLiteral("1") : QStringLiteral("2"); };
    if (typeText(f) != typeText(opened))
        values.append({kDb, QStringLiteral("dbtype"), typeText(f)});
    // With no changed key LocPara.ini is not written, and the decimals just written stay.
    if (values.isEmpty())
        return QString();
    TIniFile loc(AppPaths::file(QStringLiteral("LocPara.ini")));
    if (!loc.WriteStrings(values)) {
        const QString error = loc.errorString();
        // the decimals go back to what they were: the save reports nothing saved
        if (decimals) {
            // The outcome of putting the decimals back is not checked; the LocPara.ini error is
            // what is returned.
            if (decimalsBefore)
                config.WriteString(sysSet, decimalKey, *decimalsBefore);
            else
                config.DeleteKey(sysSet, decimalKey);
        }
        return error;
    }
    return QString();
}

void ShareSwitches(const StationFiles& f, const StationFiles& opened)
{
    // Only switches the operator changed overwrite the shared texts; the others keep what the run
    // already has.
    for (const Switch& s : switches())
        if (f.*s.flag != opened.*s.flag)
            *s.shared = f.*s.flag ? QStringLiteral("1") : QStringLiteral("0");
}

StationFilesBackup::StationFilesBackup()
{
    for (const char* name : {"ConfigFile.ini", "LocPara.ini"}) {
        File f;
        f.path = AppPaths::file(QString::fromLatin1(name));
        QFile file(f.path);
        // A file that exists but cannot be opened is kept as existing, with empty bytes.
        f.existed = file.exists();
        if (f.existed && file.open(QIODevice::ReadOnly))
            f.bytes = file.readAll();
        m_files.append(f);
    }
}

QString StationFilesBackup::restore() const
{
    QStringList failures;
    for (const File& f : m_files) {
        QFile now(f.path);
        // A file counts as unchanged when whether it opens matches whether it existed and, for an
        // existing file, its bytes are equal. A file that was missing and is still missing is
        // skipped.
        if (now.open(QIODevice::ReadOnly) == f.existed && (!f.existed || now.readAll() == f.bytes))
            continue; // as it was
        now.close();
        // A file created since the backup is deleted; a file that existed is rewritten whole with
        // the saved bytes.
        if (!f.existed) {
            if (!QFile::remove(f.path))
                failures << f.path;
        } else if (const QString error = ReplacingFile::writeWhole(f.path, f.bytes); !error.isEmpty()) {
            failures << f.path + QStringLiteral("：") + error;
        }
    }
    // One line per file that could not be put back; empty when both are as they were.
    return failures.join(QLatin1Char('\n'));
}

QString ReadingOfDigits(qint64 digits, int decimals)
{
    const QString text = QString::number(digits);
    // Zero, negative or more than 5 decimals return the digits unchanged.
    if (decimals <= 0 || decimals > 5)
        return text;
    // Padding to decimals + 1 keeps a digit before the point: 5 with 2 decimals becomes "005",
    // then "0.05".
    const QString padded = text.rightJustified(decimals + 1, QLatin1Char('0'));
    return padded.left(padded.size() - decimals) + QLatin1Char('.') + padded.right(decimals);
}
}

namespace SystemSet {
QList<Named> CaptionTables(DbConnection& c)
{
    Dataset q(&c, QStringLiteral("systemset"));
    // Tables with an empty zwm are left out. name takes bm and caption takes zwm, both trimmed.
    q.setSql(QStringLiteral("select bm, zwm from dict_sz where zwm<>'' order by id"));
    q.open();
    QList<Named> out;
    for (q.first(); !q.eof(); q.next())
        out.append({q.fieldByName(QStringLiteral("bm")).asString().trimmed(), q.fieldByName(QStringLiteral("zwm")).asString().trimmed()});
    return out;
}

QList<FieldCaption> FieldCaptionsOf(DbConnection& c, const QString& table)
{
    Dataset q(&c, QStringLiteral("systemset"));
    q.setSql(QStringLiteral("select jdywmc, jdzwmc, tzm from dict_sz where bm=? order by xh"));
    q.addParam(table);
    q.open();
    QList<FieldCaption> out;
    // Only the column name is trimmed; the caption and jump are kept as stored, in xh order.
    for (q.first(); !q.eof(); q.next())
        out.append({q.fieldByName(QStringLiteral("jdywmc")).asString().trimmed(), q.fieldByName(QStringLiteral("jdzwmc")).asString(),
                    q.fieldByName(QStringLiteral("tzm")).asString()});
    return out;
}

QString FieldCaptionProblem(DbConnection& c, const QString& table, const QString& column, const QString& caption)
{
    const QString wanted = caption.trimmed();
    if (wanted.isEmpty())
        return QStringLiteral("“现用名称”不能为空，请重新输入！");
    // The column itself is skipped, compared ignoring case, so keeping a column's current caption
    // passes. Captions are compared trimmed and case-sensitively.
    for (const FieldCaption& other : FieldCaptionsOf(c, table))
        if (other.column.compare(column.trimmed(), Qt::CaseInsensitive) != 0 && other.caption.trimmed() == wanted)
            return QStringLiteral("“") + wanted + QStringLiteral("”已是字段“") + other.column
                   + QStringLiteral("”的现用名称，请换一个名称！");
    return QString();
}

bool SaveFieldCaption(DbConnection& c, const QString& table, const QString& column, const QString& caption,
                      const QString& jump)
{
    Dataset q(&c, QStringLiteral("systemset"));
    // The caption and jump are written as given, untrimmed, and the row is matched by the column
    // and table exactly.
    q.setSql(QStringLiteral("update dict_sz set jdzwmc=?, tzm=? where jdywmc=? and bm=?"));
    q.setParams({caption, jump, column, table});
    // More than zero affected rows means the column's row existed.
    return q.execSql() > 0;
}

QList<Named> MenuCaptions(DbConnection& c)
{
    Dataset q(&c, QStringLiteral("systemset"));
    q.setSql(QStringLiteral("select 菜单名称, 现用名称 from t_meun_t where 操作员代码=? order by 序号"));
    // The list comes from operator "0000"'s rows only, in 序号 order.
    q.addParam(QStringLiteral("0000"));
    q.open();
    QList<Named> out;
    for (q.first(); !q.eof(); q.next())
        out.append({q.fieldByName(QStringLiteral("菜单名称")).asString().trimmed(), q.fieldByName(QStringLiteral("现用名称")).asString()});
    return out;
}

bool SaveMenuCaption(DbConnection& c, const QString& menu, const QString& caption)
{
    Dataset q(&c, QStringLiteral("systemset"));
    // There is no operator filter, so every operator's row for this menu item takes the new
    // caption.
    q.setSql(QStringLiteral("update t_meun_t set 现用名称=? where 菜单名称=?"));
    q.setParams({caption, menu});
    return q.execSql() > 0;
}
}
