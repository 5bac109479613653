/*
 * Builds the SQL insert statements of a deterministic packaging-line fixture and runs them.
 * statements draws every random choice from a fixed-seed QRandomGenerator, so the same note count
 * always gives the same list. It writes products, location assignments, delivery-note lines, box
 * scans, weight checks and error rows. fill executes that list in order on a TestDatabase and
 * stops at the first failure.
 */
#include "tests/weylan/packaging/stats/statsdata.h"

#include "platform/db/sqltext.h"
#include "tests/testkit/testdb.h"

#include <QDate>
#include <QRandomGenerator>

namespace StatsData {
namespace {
QString day(int i)
{
    // Day i counts from the first check day and is written as yyyy-MM-dd text, so 0 to 4 cover the
    // five days.
    return QDate(2026, 3, 1).addDays(i).toString(QStringLiteral("yyyy-MM-dd"));
}
QString q(const QString& s)
{
    return SqlText::quote(s);
}
}

QStringList statements(int notes)
{
    // Every bounded call below draws from this seed in order, so adding or reordering a draw
    // changes all later rows.
    QRandomGenerator rnd(20260301);
    QStringList out;
    const QStringList products{QStringLiteral("P1"), QStringLiteral("P2"), QStringLiteral("P3"), QStringLiteral("P'Q"),
                               QStringLiteral("P5")};
    const QStringList names{QStringLiteral("张一"), QStringLiteral("李二"), QStringLiteral("王三"), QStringLiteral("赵四"),
                            QStringLiteral("钱五")};
    // P5 has no product row: its name stays blank
    for (int i = 0; i < 4; ++i)
        out << QStringLiteral("insert into t_base_pd_t(产品编号, 产品名称) values (%1, %2)")
                   .arg(q(products[i]), q(QStringLiteral("产品") + QString::number(i + 1)));
    // Five check days and eight locations, L01 to L08.
    const int days = 5, locations = 8;
    // each location has a picker per day; picker 005 has locations but never ships
    for (int d = 0; d < days; ++d)
        for (int l = 0; l < locations; ++l) {
            // Pickers 001 to 004 rotate over locations and days. For example, location L03 on the
            // second day (l = 2, d = 1) gives (2 + 1) % 4 = 3, which is picker 004, 赵四.
            const int p = (l + d) % 4;
            // The start and end of the assignment are the same day, and the location number is
            // zero-padded to two digits.
            out << QStringLiteral("insert into t_agein_emp_t(库位, 摆货人编号, 摆货人姓名, 起始时间, 结束时间) values "
                                  "('L%1', '00%2', %3, %4, %4)")
                       .arg(l + 1, 2, 10, QLatin1Char('0'))
                       .arg(p + 1)
                       .arg(q(names[p]), q(day(d)));
        }
    // Delivery lines only draw L01 to L08, so this whole-period assignment of L09 gives picker 005
    // nothing shipped.
    out << QStringLiteral("insert into t_agein_emp_t(库位, 摆货人编号, 摆货人姓名, 起始时间, 结束时间) values "
                          "('L09', '005', '钱五', %1, %2)")
               .arg(q(day(0)), q(day(4)));
    // A multi-day assignment of L02 to 002, inside the period, beside that location's daily
    // assignments.
    out << QStringLiteral("insert into t_agein_emp_t(库位, 摆货人编号, 摆货人姓名, 起始时间, 结束时间) values "
                          "('L02', '002', '李二', %1, %2)")
               .arg(q(day(1)), q(day(3)));
    for (int n = 0; n < notes; ++n) {
        const QString note = QStringLiteral("N%1").arg(n, 6, 10, QLatin1Char('0'));
        const int d = int(rnd.bounded(days));
        // About one note in ten has a null order. Otherwise notes 2k and 2k+1 share order O<k>.
        const QString order = rnd.bounded(10) == 0 ? QStringLiteral("null") : q(QStringLiteral("O%1").arg(n / 2));
        const int lines = 1 + int(rnd.bounded(3));
        for (int i = 0; i < lines; ++i) {
            const QString product = products[(n + i) % products.size()];
            const QString loc = QStringLiteral("L%1").arg(1 + int(rnd.bounded(locations)), 2, 10, QLatin1Char('0'));
            // About one line in four is marked not passed, '0'.
            const QString passed = rnd.bounded(4) == 0 ? QStringLiteral("'0'") : QStringLiteral("'1'");
            out << QStringLiteral("insert into t_pd_packing_check_t(发货单号, 产品编号, 产品数量, 库位, 订单号, 导入时间, 合格标志) "
                                  "values (%1, %2, %3, %4, %5, %6, %7)")
                       .arg(q(note), q(product))
                       .arg(1 + rnd.bounded(20))
                       .arg(q(loc), order, q(day(d)), passed);
        }
        // checked directly, through a returnable box, twice, or not at all
        const int how = int(rnd.bounded(6));
        // how 0 and 1 check the note directly once, 2 checks it twice, 3 and 4 check it through a
        // returnable box, and 5 leaves it unchecked.
        if (how == 5)
            continue;
        QString checked = note;
        if (how >= 3) {
            checked = QStringLiteral("R%1").arg(n, 6, 10, QLatin1Char('0'));
            // The box row links the R number to the delivery note, and its 标志 is '1'.
            out << QStringLiteral("insert into t_boxsweep_t(周转箱箱号, 标准箱箱号, 扫描人员, 扫描时间, 标志) values (%1, %2, "
                                  "'0001', %3, '1')")
                       .arg(q(checked), q(note), q(day(d)));
        }
        // The check falls on the lines' day or the next one, clamped to the last day, so d = 4
        // stays 4.
        const int checkDay = qMin(days - 1, d + int(rnd.bounded(2)));
        for (int k = 0; k < (how == 2 ? 2 : 1); ++k) {
            const bool failed = rnd.bounded(3) == 0;
            // A failed check records a weight of 11 against a theoretical 10; a passed one records
            // 10.
            out << QStringLiteral("insert into t_weght_list_t(发货单号, 验货日期, 判断结果, 实际重量, 理论重量) values (%1, %2, %3, "
                                  "%4, 10)")
                       .arg(q(checked), q(day(checkDay)), failed ? QStringLiteral("'不合格'") : QStringLiteral("'合格'"))
                       .arg(failed ? 11 : 10);
            // An error row follows every failed check and about one passed check in four.
            if (failed || rnd.bounded(4) == 0)
                out << QStringLiteral("insert into t_weght_check_t(发货单号, 产品编码, 出错数量, 验货日期) values (%1, %2, %3, "
                                      "%4)")
                           .arg(q(checked), q(products[int(rnd.bounded(products.size()))]))
                           .arg(1 + rnd.bounded(3))
                           .arg(q(day(checkDay)));
        }
    }
    return out;
}

bool fill(TestDatabase& db, int notes, QString* error)
{
    // Stops at the first failing statement. Rows inserted before it stay, and error is left as
    // db.exec set it.
    for (const QString& s : statements(notes))
        if (!db.exec(s, error))
            return false;
    return true;
}
}
