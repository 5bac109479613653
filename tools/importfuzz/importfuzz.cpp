#include "tools/importfuzz/importfuzz.h"

#include "platform/base/textcodec.h"
#include "platform/db/dataset.h"
#include "platform/db/dbconnection.h"
#include "platform/db/dberror.h"

#include <QFile>
#include <random>

using PackImport::Member;

namespace {
const char* seedText(Member m)
{
    switch (m) {
    case Member::DeliveryNotes:
        return "DN000123-0012,P1,4,A01,10,K1,AC1\r\nDN000124-0001,P2,1,库位二,3.5,,账户甲\r\nDN000125,P3,12,北区,200,K1,\r\n";
    case Member::Products:
        return "P1,北京烤鸭,690,A\nP2,\"啊\"　箱,691,B\nP3,产品三,,\n";
    case Member::SpecialProducts:
        return "P1,2024-01-01,2024-12-31\nP2,2024-02-29,2025-01-01\n";
    case Member::Pickers:
        return "A01,0001,张三,2024-01-01,2024-12-31\nA02,,,2024-01-01,2024-06-30\n";
    case Member::Blacklist:
        return "AC1,2024-01-01,2024-12-31\n账户乙,2023-12-31,2024-01-31\n";
    case Member::ReturnableBoxes:
        return "R1,1.5\nR2,2\n周转箱3,0.25\n";
    case Member::PickerNotes:
        return "DN1,张三\nDN2,李四\nDN3,\n";
    }
    return "";
}

const char kInteresting[] = {',', '\r', '\n', '"', ' ', '\t', '\0', '.', '-', '0', '9', 'e', '+', '\'', ':',
                             '\x80', '\xB0', '\xA1', '\xB1', '\xFF', '\xC3', '\xE4', '\x7F', '\x1B', '\xEF'};

class Mutator {
public:
    explicit Mutator(std::uint64_t seed)
        : m_rng(seed) {}
    int below(int n) { return n <= 0 ? 0 : int(m_rng() % std::uint64_t(n)); }
    char interesting() { return kInteresting[below(int(sizeof kInteresting))]; }

    QByteArray mutate(QByteArray b)
    {
        const int ops = 1 + below(4);
        for (int i = 0; i < ops; ++i)
            step(b);
        return b;
    }

private:
    QList<QByteArray> lines(const QByteArray& b) { return b.split('\n'); }
    void step(QByteArray& b)
    {
        const int pos = below(int(b.size()) + 1);
        switch (below(11)) {
        case 0: // any byte
            if (!b.isEmpty())
                b[below(int(b.size()))] = char(below(256));
            break;
        case 1:
            b.insert(pos, interesting());
            break;
        case 2:
            b.remove(pos, 1 + below(8));
            break;
        case 3: { // a line twice: a key repeated within the file
            QList<QByteArray> l = lines(b);
            l.insert(below(int(l.size()) + 1), l.value(below(int(l.size()))));
            b = l.join('\n');
            break;
        }
        case 4:
            b.truncate(pos);
            break;
        case 5:
            if (!b.isEmpty())
                b[below(int(b.size()))] = interesting();
            break;
        case 6: // a field longer than any column
            b.insert(pos, QByteArray(10 + below(100), 'X'));
            break;
        case 7:
            if (below(2))
                b.prepend("\xEF\xBB\xBF");
            else
                b = b.trimmed();
            break;
        case 8: { // Chinese text, whole or cut, in either encoding
            static const QByteArray pieces[] = {"库位", "\xBF\xE2\xCE\xBB", "\xE5\xBA", "\xB1", "\xA1\xA1", "\xE3\x80\x80"};
            b.insert(pos, pieces[below(int(std::size(pieces)))]);
            break;
        }
        case 9: { // two lines change places
            QList<QByteArray> l = lines(b);
            if (l.size() > 1)
                l.swapItemsAt(below(int(l.size())), below(int(l.size())));
            b = l.join('\n');
            break;
        }
        default: { // a number or date spelled otherwise
            static const QByteArray words[] = {"1e5", "-0", "2.51.5", "NaN", "inf", "2024-13-01", "2024-02-30", "0x10",
                                               "99999999999999999999", " 12 ", "１２"};
            b.insert(pos, words[below(int(std::size(words)))]);
        }
        }
    }
    std::mt19937_64 m_rng;
};

int count(DbConnection& c, const QString& sql)
{
    Dataset q(&c, QStringLiteral("fuzzCount"));
    q.setSql(sql);
    q.open();
    return int(q.field(0).asInteger());
}

void exec(DbConnection& c, const QString& sql)
{
    Dataset q(&c, QStringLiteral("fuzzExec"));
    q.setSql(sql);
    q.execSql();
}
}

QByteArray ImportFuzz::SeedFile(Member member, bool gb18030)
{
    const QString text = QString::fromUtf8(seedText(member));
    return gb18030 ? TextCodec::toGb18030(text) : text.toUtf8();
}

ImportFuzz::Tally ImportFuzz::Run(DbConnection& c, Member member, qint64 files, std::uint64_t seed, const QString& dir,
                                  const std::function<void(const Tally&)>& progress)
{
    const PackImport::Description& d = PackImport::description(member);
    if (c.kind() == DbKind::Sqlite) {
        // a throwaway database: no waiting for the disk on every commit
        c.execText(QStringLiteral("pragma synchronous=off"));
        c.execText(QStringLiteral("pragma journal_mode=memory"));
    }
    // what the delivery-note lines look up: a box type, a special product's tolerance
    exec(c, QStringLiteral("delete from t_standard_set_t"));
    exec(c, QStringLiteral("insert into t_standard_set_t(空箱型号,重量,整箱重量增加) values ('K1',0.5,0.1)"));
    exec(c, QStringLiteral("delete from t_dict_tscpwc_t"));
    exec(c, QStringLiteral("insert into t_dict_tscpwc_t(特殊产品编号,准许误差,误差类型) values ('P1',5,'P')"));
    exec(c, QStringLiteral("delete from ") + d.table);
    const QString file = dir + QStringLiteral("/fuzz.txt");
    const QString ini = dir + QStringLiteral("/LocPara.ini");
    const QString rows = QStringLiteral("select count(*) from ") + d.table;
    const QString audits = QStringLiteral("select count(*) from OperateLog where TypeNo='0409'");
    exec(c, QStringLiteral("delete from OperateLog where TypeNo='0409'"));
    QFile::remove(ini);
    const PackImport::Context context{QDate(2024, 3, 15), QStringLiteral("0001"), QVariant(1),
                                      QStringLiteral("2024-03-15 08:00:00"), ini};
    const QByteArray seeds[] = {SeedFile(member, false), SeedFile(member, true)};
    Mutator m(seed);
    Tally t;
    for (qint64 i = 0; i < files; ++i) {
        const QByteArray bytes = m.mutate(seeds[m.below(2)]);
        {
            QFile f(file);
            if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
                qFatal("cannot write %s", qPrintable(file));
        }
        ++t.files;
        PackImport::Importer imp(c, member, context);
        PackImport::Outcome o;
        bool refusedByDb = false;
        QString dbMessage;
        try {
            o = imp.run(file);
        } catch (const DbError& e) {
            refusedByDb = true;
            dbMessage = e.message();
        }
        const int n = count(c, rows);
        const int audit = count(c, audits);
        const bool recorded = QFile::exists(ini);
        QString broken;
        if (o.ok) {
            ++t.imported;
            if (o.written != o.lines || n != o.lines)
                broken = QStringLiteral("成功但表中%1行，文件%2行，写入%3行").arg(n).arg(o.lines).arg(o.written);
            else if (!d.auditType.isEmpty() && audit != n)
                broken = QStringLiteral("%1行只有%2条日志").arg(n).arg(audit);
            else if (d.recordsFile && !recorded)
                broken = QStringLiteral("没有[pdfile]记录");
        } else {
            ++(refusedByDb ? t.refusedByDb : t.refused);
            if (n != 0 || audit != 0 || recorded || o.written != 0)
                broken = QStringLiteral("失败但表中%1行、%2条日志%3").arg(n).arg(audit).arg(recorded ? QStringLiteral("、有[pdfile]记录") : QString());
        }
        if (refusedByDb && t.dbRefusals.size() < 5)
            t.dbRefusals << QStringLiteral("#%1 %2 %3").arg(i).arg(dbMessage, QString::fromLatin1(bytes.toHex()));
        if (!broken.isEmpty()) {
            ++t.partial;
            if (t.examples.size() < 5)
                t.examples << QStringLiteral("#%1 %2 %3 %4").arg(i).arg(broken, dbMessage, QString::fromLatin1(bytes.toHex()));
        }
        if (n != 0)
            exec(c, QStringLiteral("delete from ") + d.table);
        if (audit != 0)
            exec(c, QStringLiteral("delete from OperateLog where TypeNo='0409'"));
        if (recorded)
            QFile::remove(ini);
        if (progress && (i + 1) % 10000 == 0)
            progress(t);
    }
    return t;
}
