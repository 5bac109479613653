// The clock's date and time texts: the same as the date formatting writes them, for every kind of
// date a station or a restored file may hold.
#include "platform/base/clock.h"

#include <QtTest>

class TstClock : public QObject {
    Q_OBJECT
private slots:
    void texts_data();
    void texts();
};

void TstClock::texts_data()
{
    // Each row gives a time, the date text expected from Clock::dateText and the date-time text
    // expected from Clock::dateTimeText; the "no date" row passes an invalid QDateTime and expects
    // two empty texts.
    QTest::addColumn<QDateTime>("time");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("dateTime");
    const QDate day(2024, 3, 5);
    QTest::newRow("morning") << QDateTime(day, QTime(8, 3, 9)) << "2024-03-05" << "2024-03-05 08:03:09";
    QTest::newRow("last second of a year") << QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59)) << "1999-12-31"
                                           << "1999-12-31 23:59:59";
    QTest::newRow("midnight") << QDateTime(QDate(2000, 1, 1), QTime(0, 0)) << "2000-01-01" << "2000-01-01 00:00:00";
    // 12:30:45.999 gives "12:30:45", so the milliseconds are dropped, not rounded up to :46.
    QTest::newRow("milliseconds left out") << QDateTime(day, QTime(12, 30, 45, 999)) << "2024-03-05" << "2024-03-05 12:30:45";
    QTest::newRow("first four-digit year") << QDateTime(QDate(1000, 1, 1), QTime(1, 2, 3)) << "1000-01-01" << "1000-01-01 01:02:03";
    QTest::newRow("last four-digit year") << QDateTime(QDate(9999, 12, 31), QTime(1, 2, 3)) << "9999-12-31" << "9999-12-31 01:02:03";
    // For years outside four digits the expected texts are made by Qt's own "yyyy-MM-dd"
    // formatting rather than written out, so these rows check only that Clock agrees with Qt,
    // whatever width Qt writes.
    QTest::newRow("three-digit year") << QDateTime(QDate(999, 6, 7), QTime(1, 2, 3)) << QDate(999, 6, 7).toString(u"yyyy-MM-dd")
                                      << QDateTime(QDate(999, 6, 7), QTime(1, 2, 3)).toString(u"yyyy-MM-dd HH:mm:ss");
    QTest::newRow("five-digit year") << QDateTime(QDate(10000, 1, 2), QTime(1, 2, 3)) << QDate(10000, 1, 2).toString(u"yyyy-MM-dd")
                                     << QDateTime(QDate(10000, 1, 2), QTime(1, 2, 3)).toString(u"yyyy-MM-dd HH:mm:ss");
    QTest::newRow("no date") << QDateTime() << "" << "";
}

void TstClock::texts()
{
    QFETCH(QDateTime, time);
    QFETCH(QString, date);
    QFETCH(QString, dateTime);
    QCOMPARE(Clock::dateText(time.date()), date);
    QCOMPARE(Clock::dateTimeText(time), dateTime);
    // dateDigits is checked against Qt's "yyyyMMdd" on every row, the invalid date included.
    QCOMPARE(Clock::dateDigits(time.date()), time.date().toString(u"yyyyMMdd"));
    // the pinned clock's texts are the same
    Clock::pin(time);
    // The no-argument texts are compared only for a valid time; the "no date" row pins an invalid
    // time but checks nothing after it.
    if (time.isValid()) {
        QCOMPARE(Clock::dateText(), date);
        QCOMPARE(Clock::dateTimeText(), dateTime);
    }
    // Each row ends by pinning an empty QDateTime, so a pinned time from this row is not left in
    // place for the next.
    Clock::pin(QDateTime());
}

QTEST_GUILESS_MAIN(TstClock)
#include "tst_clock.moc"
