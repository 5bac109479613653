/*
 * Checks, through Qt Test, the rules that BoxLabel and PackRecords apply under the packaging
 * screens. Two data-driven pairs feed rows of input and expected output: scanned box labels
 * against their short form and stored value, and typed numbers against the value read or the
 * refusal message. The concurrent test starts two threads over one TestDatabase, each with its own
 * DbConnection and PackRecords. It holds them at a spin-wait until both are ready and lets both
 * save the same 150 returnable boxes in the same order. It then counts the saved rows and the
 * audit calls.
 */
#include "platform/db/dataset.h"
#include "platform/db/dbconnection.h"
#include "tests/testkit/testdb.h"
#include "weylan/packaging/screens/packrecords.h"

#include <QtTest>
#include <atomic>
#include <thread>

// The rules under the packaging screens: the box-label rule, the strict number reading, and two
// stations scanning one returnable box at the same time.
class TstPackRecords : public QObject {
    Q_OBJECT
private slots:
    void boxLabel_data();
    void boxLabel();
    void numbers_data();
    void numbers();
    void twoStationsScanOneBoxAtOnce();
};

namespace {
// A label: 3 characters, the prefix, 5 characters, the order number, the box number, the rest.
QString label(const QString& order, const QString& box, const QString& prefix = QStringLiteral("69270431"),
              const QString& rest = QStringLiteral("ZZ"))
{
    // The parts are joined with no separator, so the length depends only on the arguments. With
    // the defaults, an 8-character order and a 4-character box, it is 3 + 8 + 5 + 8 + 4 + 2 = 30.
    // An empty rest gives 28, and a 3-character box with an empty rest gives 27.
    return QStringLiteral("AB1") + prefix + QStringLiteral("XXXXX") + order + box + rest;
}
}

void TstPackRecords::boxLabel_data()
{
    QTest::addColumn<QString>("scanned");
    QTest::addColumn<QString>("shortForm"); // "-": none
    QTest::addColumn<QString>("stored");    // "-": refused
    // An accepted label is 30 or 28 characters and carries the expected prefix. Its short form is
    // the order part and the box part joined by a hyphen, and that short form is also what is
    // stored.
    QTest::newRow("label of 30") << label("DN001234", "0012") << "DN001234-0012" << "DN001234-0012";
    QTest::newRow("label of 28") << label("DN001234", "0012", "69270431", "") << "DN001234-0012" << "DN001234-0012";
    // Blanks around the scan are dropped before the label is taken apart. The order part may hold
    // a quote and non-ASCII characters, each counted as one character: OR'中文123 is 8 of them.
    QTest::newRow("blanks around") << "  " + label("OR'中文123", "0001") + " " << "OR'中文123-0001" << "OR'中文123-0001";
    // A 27-character label and a label with another prefix are refused outright, not stored as
    // typed text.
    QTest::newRow("27 with prefix") << label("DN001234", "001", "69270431", "") << "-" << "-";
    QTest::newRow("foreign prefix") << label("DN001234", "0012", "12345678") << "-" << "-";
    // Text that is not a label gets no short form and is stored unchanged up to 25 characters; the
    // 26-character row below is refused.
    QTest::newRow("hand-typed 10") << "BOX-000123" << "-" << "BOX-000123";
    QTest::newRow("hand-typed 25") << QString(25, QLatin1Char('7')) << "-" << QString(25, QLatin1Char('7'));
    QTest::newRow("26 without label") << QString(26, QLatin1Char('7')) << "-" << "-";
    // The short form itself, typed again, is taken as ordinary text: it has no short form of its
    // own and is stored as it stands.
    QTest::newRow("short form again") << "DN001234-0012" << "-" << "DN001234-0012";
}

void TstPackRecords::boxLabel()
{
    QFETCH(QString, scanned);
    QFETCH(QString, shortForm);
    QFETCH(QString, stored);
    // value_or turns a refusal into "-", so one string column covers both an accepted scan and a
    // refused one.
    QCOMPARE(BoxLabel::shortForm(scanned).value_or(QStringLiteral("-")), shortForm);
    QCOMPARE(BoxLabel::stored(scanned).value_or(QStringLiteral("-")), stored);
}

void TstPackRecords::numbers_data()
{
    QTest::addColumn<bool>("whole");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("value");   // "" when refused
    QTest::addColumn<QString>("message"); // the refusal
    const QString notNumber = QStringLiteral("重量必须是数字，请重新输入!");
    const QString range = QStringLiteral("重量必须在0到99999999.9999之间，请重新输入!");
    const QString notWhole = QStringLiteral("重量必须是不小于1的整数，请重新输入!");
    const QString empty = QStringLiteral("重量不能为空，请输入!");
    // readNumber trims blanks and accepts plain decimals up to 99999999.9999. The value comes back
    // as a double, so 0.5000 reads as 0.5.
    QTest::newRow("decimal") << false << "12.5" << "12.5" << "";
    QTest::newRow("blanks") << false << " 7 " << "7" << "";
    QTest::newRow("fixed text") << false << "0.5000" << "0.5" << "";
    QTest::newRow("largest") << false << "99999999.9999" << "99999999.9999" << "";
    // A second decimal point, letters, an exponent, a comma or a lone minus sign all get the
    // not-a-number message.
    QTest::newRow("pasted twice") << false << "2.51.5" << "" << notNumber;
    QTest::newRow("letters") << false << "abc" << "" << notNumber;
    QTest::newRow("exponent") << false << "1e5" << "" << notNumber;
    QTest::newRow("comma") << false << "1,5" << "" << notNumber;
    QTest::newRow("minus only") << false << "-" << "" << notNumber;
    // Empty text gets its own message, not the not-a-number one.
    QTest::newRow("empty") << false << "" << "" << empty;
    // A well-formed number outside 0 to 99999999.9999 gets the range message; 100000000 is the
    // first whole number above the limit.
    QTest::newRow("negative") << false << "-1" << "" << range;
    QTest::newRow("too large") << false << "100000000" << "" << range;
    // readWhole refuses zero, fractions, negatives and an 11-digit value, all with the one
    // whole-number message and never with the range message.
    QTest::newRow("whole") << true << "4" << "4" << "";
    QTest::newRow("whole zero") << true << "0" << "" << notWhole;
    QTest::newRow("whole decimal") << true << "2.5" << "" << notWhole;
    QTest::newRow("whole negative") << true << "-3" << "" << notWhole;
    QTest::newRow("whole huge") << true << "99999999999" << "" << notWhole;
    QTest::newRow("whole empty") << true << "" << "" << empty;
}

void TstPackRecords::numbers()
{
    QFETCH(bool, whole);
    QFETCH(QString, text);
    QFETCH(QString, value);
    QFETCH(QString, message);
    QString why;
    QString got;
    if (whole) {
        // Both readers get the field name 重量, the word that opens every expected message.
        if (const auto v = PackRecords::readWhole(text, QStringLiteral("重量"), &why))
            got = QString::number(*v);
    } else if (const auto v = PackRecords::readNumber(text, QStringLiteral("重量"), &why)) {
        // Format 'g' with precision 15 keeps all 12 significant digits of 99999999.9999, which the
        // default precision of 6 would print as 1e+08. 0.5 and 12.5 print unchanged.
        got = QString::number(*v, 'g', 15);
    }
    // Both are compared on every row, so a success must leave why empty and a refusal must leave
    // no value.
    QCOMPARE(got, value);
    QCOMPARE(why, message);
}

// Two stations scan the same returnable boxes in the same order, starting at the same moment, so
// each box is scanned by both at nearly once: no box ever has two open pairings, and every scan
// is saved.
void TstPackRecords::twoStationsScanOneBoxAtOnce()
{
    TestDatabase db;
    QVERIFY2(db.ok(), qPrintable(db.error()));
    // The result is dereferenced without a check, so PackDescriptions must hold a description for
    // Tfmunitsweep.
    const PackDescription& d = *PackDescriptions::byFormClass(QStringLiteral("Tfmunitsweep"));
    const int scans = 150;
    // ready is the start gate. Each station increments it once, after opening its connection or
    // after failing to, and then waits until it reaches 2.
    std::atomic<int> ready{0};
    std::atomic<int> inserted{0};
    // The lists are indexed by station number, so each thread appends only to its own list.
    QStringList failures[2];
    auto station = [&](int no) {
        DbConnection c(QStringLiteral("station%1").arg(no));
        c.setConnectionString(db.connectionString());
        try {
            c.open();
        } catch (const std::exception& e) {
            failures[no] << QString::fromUtf8(e.what());
            // A station that cannot connect still counts itself ready, so the other station's wait
            // loop ends.
            ++ready;
            return;
        }
        PackRecords r(c, d);
        // Both stations' callbacks count into the one atomic, so inserted totals the calls of type
        // 0409 made by the two stations together.
        r.setAudit([&](const QString& type) {
            if (type == QLatin1String("0409"))
                ++inserted;
            return true;
        });
        ++ready;
        while (ready.load() < 2) {
        }
        // Both stations save the same 周转箱箱号 RB-i but each its own 标准箱箱号, S0-i or S1-i, so for
        // every i two saves compete for box RB-i.
        for (int i = 0; i < scans; ++i) {
            const PackRecords::Outcome o =
                r.save({{QStringLiteral("周转箱箱号"), QStringLiteral("RB-%1").arg(i)},
                        {QStringLiteral("标准箱箱号"), QStringLiteral("S%1-%2").arg(no).arg(i)}},
                       {}, QStringLiteral("000%1").arg(no), QDate(2026, 12, 12));
            if (!o.ok)
                failures[no] << o.message;
        }
        c.close();
    };
    std::thread a(station, 0), b(station, 1);
    a.join();
    b.join();
    QVERIFY2(failures[0].isEmpty(), qPrintable(failures[0].join('\n')));
    QVERIFY2(failures[1].isEmpty(), qPrintable(failures[1].join('\n')));
    // 300 saves in total must leave exactly 150 rows, one per box.
    QCOMPARE(db.count(QStringLiteral("t_boxsweep_t")), scans);
    // Every box has one row with 标志='0', so no box holds two open pairings.
    QCOMPARE(db.scalar(QStringLiteral("select count(distinct 周转箱箱号) from t_boxsweep_t where 标志='0'")).toInt(), scans);
    // The audit of type 0409 is counted once per box, not once per save.
    QCOMPARE(inserted.load(), scans);
    // each open pairing holds one of the two scans of its box
    QCOMPARE(db.count(QStringLiteral("t_boxsweep_t"), QStringLiteral("标准箱箱号 not in ('S0-'||substr(周转箱箱号,4),'S1-'||substr(周转箱箱号,4))")), 0);
}

QTEST_GUILESS_MAIN(TstPackRecords)
#include "tst_packrecords.moc"
